// The shipped library's own handle and version: built against
// libkrv_llne.so itself, not the core the other tests link.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/llne_library.h"
#include "geodesy/projection.h"
#include "platform/base/module.h"

namespace {

TEST(LlneLibrary, HandleAndVersion) {
  const HINSTANCE self = LLNE_Instance();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, plat::ModuleFromAddress(reinterpret_cast<const void*>(&LL_2_NE)));
  const std::string path = plat::ModulePath(self);
  EXPECT_NE(path.find("libkrv_llne.so"), std::string::npos) << path;
  EXPECT_STREQ(LLNE_Version(), KRV_PROJECT_VERSION);
}

}  // namespace
