// A library loaded by the platform/base tests at run time.
#include "platform/base/module.h"
#include "platform/base/strtable.h"

namespace {
const plat::StringEntry kStrings[] = {
    {1, "library one"},
    {8014, "LL_NE_DATA Error"},
    {9, "Degree \xB0 sign"},
};
KRV_STRING_TABLE(kStrings);
}  // namespace

#define TESTLIB_EXPORT extern "C" __attribute__((visibility("default")))

TESTLIB_EXPORT HMODULE TestLib_ThisModule() { return plat::ThisModule(); }

TESTLIB_EXPORT int TestLib_LoadString(UINT id, char* buffer, int max) {
  return LoadString(plat::ThisModule(), id, buffer, max);
}
