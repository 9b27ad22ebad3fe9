// Run-time class records of the kit's classes: names, bases, derivation
// and dynamic creation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/color_static.h"
#include "gui/mask_data.h"
#include "gui/masked_edit.h"
#include "gui/pos_static.h"
#include "gui/restricted_edit.h"

namespace {

struct ClassCase {
  const CRuntimeClass* cls;
  const char* name;
  const CRuntimeClass* base;
  bool creatable;
};

TEST(RuntimeClass, RecordsNameBaseAndCreation) {
  const ClassCase cases[] = {
      {RUNTIME_CLASS(CMaskData), "CMaskData", RUNTIME_CLASS(CObject), true},
      {RUNTIME_CLASS(CRestrictedEdit), "CRestrictedEdit", RUNTIME_CLASS(CEdit), true},
      {RUNTIME_CLASS(CMaskedEdit), "CMaskedEdit", RUNTIME_CLASS(CEdit), false},
      {RUNTIME_CLASS(CMaskedRichEdit), "CMaskedRichEdit", RUNTIME_CLASS(CRichEditCtrl), false},
      {RUNTIME_CLASS(CColorStatic), "CColorStatic", RUNTIME_CLASS(CFontStatic), false},
      {RUNTIME_CLASS(CFontStatic), "CFontStatic", RUNTIME_CLASS(CStatic), false},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.cls->m_lpszClassName), c.name);
    EXPECT_EQ(c.cls->m_pBaseClass, c.base);
    EXPECT_EQ(c.cls->m_wSchema, 0xFFFFu);
    EXPECT_TRUE(c.cls->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    std::unique_ptr<CObject> made(c.cls->CreateObject());
    EXPECT_EQ(made != nullptr, c.creatable);
    if (made) {
      EXPECT_EQ(made->GetRuntimeClass(), c.cls);
    }
  }
}

TEST(RuntimeClass, ObjectsReportTheirClass) {
  CMaskedRichEdit rich;
  EXPECT_TRUE(rich.IsKindOf(RUNTIME_CLASS(CRichEditCtrl)));
  EXPECT_FALSE(rich.IsKindOf(RUNTIME_CLASS(CEdit)));
  CPosStatic display;
  display.EnableSaving(false);
  // The display carries the record of its base.
  EXPECT_EQ(display.GetRuntimeClass(), RUNTIME_CLASS(CColorStatic));
  EXPECT_TRUE(display.IsKindOf(RUNTIME_CLASS(CWnd)));
}

}  // namespace
