// Run-time class records of the kit's classes: names, bases, derivation
// and dynamic creation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/color_static.h"
#include "gui/control_bar.h"
#include "gui/cursor_tip.h"
#include "gui/mask_data.h"
#include "gui/masked_edit.h"
#include "gui/pos_static.h"
#include "gui/restricted_edit.h"
#include "gui/sizing_toolbar.h"

namespace {

// Every class of the kit that carries its own record: its name, its base,
// whether the record makes objects, and the schema where the class has one.
struct ClassCase {
  const CRuntimeClass* cls;
  const char* name;
  const CRuntimeClass* base;
  bool creatable;
  std::optional<UINT> schema;
  std::function<CObject*()> make;  // an object of the class, made directly
};

template <typename T>
CObject* Make() {
  return new T;
}

TEST(RuntimeClass, RecordsNameBaseAndCreation) {
  const ClassCase cases[] = {
      {RUNTIME_CLASS(CMaskData), "CMaskData", RUNTIME_CLASS(CObject), true, 0xFFFF, Make<CMaskData>},
      {RUNTIME_CLASS(CRestrictedEdit), "CRestrictedEdit", RUNTIME_CLASS(CEdit), true, 0xFFFF, Make<CRestrictedEdit>},
      {RUNTIME_CLASS(CMaskedEdit), "CMaskedEdit", RUNTIME_CLASS(CEdit), false, {}, Make<CMaskedEdit>},
      {RUNTIME_CLASS(CMaskedRichEdit), "CMaskedRichEdit", RUNTIME_CLASS(CRichEditCtrl), false, {},
       Make<CMaskedRichEdit>},
      {RUNTIME_CLASS(CColorStatic), "CColorStatic", RUNTIME_CLASS(CFontStatic), false, {}, Make<CColorStatic>},
      {RUNTIME_CLASS(CFontStatic), "CFontStatic", RUNTIME_CLASS(CStatic), false, {}, Make<CFontStatic>},
      {RUNTIME_CLASS(CCursorTip), "CCursorTip", RUNTIME_CLASS(CWnd), false, {}, Make<CCursorTip>},
      {RUNTIME_CLASS(CSizingToolBar), "CSizingToolBar", RUNTIME_CLASS(CToolBar), false, {}, Make<CSizingToolBar>},
      {RUNTIME_CLASS(CToolBar), "CToolBar", RUNTIME_CLASS(CControlBar), false, {}, Make<CToolBar>},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(c.cls->m_lpszClassName), c.name);
    EXPECT_EQ(c.cls->m_pBaseClass, c.base);
    if (c.schema) {
      EXPECT_EQ(c.cls->m_wSchema, *c.schema);
    }
    EXPECT_TRUE(c.cls->IsDerivedFrom(c.base));
    EXPECT_TRUE(c.cls->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(c.base->IsDerivedFrom(c.cls));

    // An object made directly reports the class and is a kind of its base
    // (and, for the windows, of CWnd).
    const std::unique_ptr<CObject> object(c.make());
    EXPECT_EQ(object->GetRuntimeClass(), c.cls);
    EXPECT_TRUE(object->IsKindOf(c.cls));
    EXPECT_TRUE(object->IsKindOf(c.base));
    EXPECT_EQ(object->IsKindOf(RUNTIME_CLASS(CWnd)), c.base != RUNTIME_CLASS(CObject));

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
