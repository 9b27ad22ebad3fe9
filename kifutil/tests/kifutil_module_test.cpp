// The shipped library's own module handle: built against libkifutil.so
// itself, not the core the other tests link.
#include <gtest/gtest.h>

#include "kifutil/kif_records.h"
#include "platform/base/module.h"

namespace {

TEST(KifutilModule, HandleIsTheLibrarysOwn) {
  EXPECT_NE(get_kifutilhinstance(), nullptr);
  EXPECT_EQ(get_kifutilhinstance(), GetModuleHandle("libkifutil.so"));
}

}  // namespace
