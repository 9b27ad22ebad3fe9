/*
 * Checks module handles, library loading and string tables through the Win32-style calls and the
 * plat helpers beneath them. The test program registers a table of its own, and a separate test
 * library brings another, so lookups by program, by library and by null handle can be told apart.
 * Library tests load through LoadLibrary, look up functions by name, and give back each reference
 * they took. That balance matters because one test expects the library to be gone after its last
 * FreeLibrary.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/base/dynload.h"
#include "platform/base/module.h"
#include "platform/base/strtable.h"

namespace {
// Id 1 also exists in the test library with another text, which shows whose table answered. Id 13
// has an empty text, to tell it from an id that is not there.
const plat::StringEntry kProgramStrings[] = {
    {1, "program one"},
    {11, "Processings"},
    {12, "Settings"},
    {13, ""},
};
KRV_STRING_TABLE(kProgramStrings);

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Loads the test library for one test.
struct TestLib {
  TestLib() : module(LoadLibrary(KRV_BASE_TESTLIB)) {}
  ~TestLib() {
    // FreeLibrary(nullptr) reports failure, so a load that failed is not released.
    if (module) FreeLibrary(module);
  }
  HMODULE module;
};
}  // namespace

TEST(ModuleTest, ProgramModuleAndPath) {
  HMODULE self = plat::ThisModule();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self, plat::ProgramModule());
  EXPECT_EQ(GetModuleHandle(nullptr), self);
  std::string exe = plat::ProgramPath();
  EXPECT_EQ(FileName(exe), "platform_base_tests");
  EXPECT_EQ(exe[0], '/');
  EXPECT_EQ(plat::ModulePath(self), exe);
  // A null handle stands for the program, as it does for GetModuleHandle.
  EXPECT_EQ(plat::ModulePath(nullptr), exe);
  EXPECT_EQ(GetModuleHandle("platform_base_tests"), self);
}

TEST(ModuleTest, LibraryModuleAndPath) {
  // platform_base itself: the module that holds one of its functions.
  HMODULE base = plat::ModuleFromAddress(reinterpret_cast<const void*>(&plat::ProgramPath));
  ASSERT_NE(base, nullptr);
  EXPECT_NE(base, plat::ProgramModule());
  std::string path = plat::ModulePath(base);
  EXPECT_EQ(FileName(path), "libplatform_base.so");
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(GetModuleHandle("libplatform_base.so"), base);
  EXPECT_EQ(GetModuleHandle("PLATFORM_BASE.DLL"), base);  // Win32-style name
  EXPECT_EQ(GetModuleHandle("C:\\bin\\platform_base.dll"), base);
  EXPECT_EQ(GetModuleHandle("no_such_module.dll"), nullptr);
  EXPECT_EQ(plat::ModuleFromAddress(nullptr), nullptr);
}

TEST(ModuleTest, GetModuleFileNameCopiesAndCuts) {
  std::string exe = plat::ProgramPath();
  char buf[PATH_MAX];
  EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), exe.size());
  EXPECT_EQ(std::string(buf), exe);
  char small[8];
  // The fill leaves no NUL in the array, so the string read back below ends only if the call wrote
  // a terminator itself.
  std::memset(small, 'x', sizeof small);
  // A cut copy returns the buffer size: 7 characters and a NUL fill the 8 bytes. An uncut copy
  // returns the length without the NUL.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 8u);
  EXPECT_EQ(std::string(small), exe.substr(0, 7));
  EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);
  int local = 0;
  EXPECT_EQ(plat::ModuleFromAddress(&local), nullptr);  // the stack is no module
}

TEST(ModuleTest, LoadedLibraryKnowsItselfAndItsPath) {
  TestLib lib;
  ASSERT_NE(lib.module, nullptr) << plat::LastLoadError();
  auto self = plat::GetProc<HMODULE (*)()>(lib.module, "TestLib_ThisModule");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), lib.module);  // LoadLibrary's handle is the module's own handle
  EXPECT_NE(self(), plat::ThisModule());
  char path[PATH_MAX];
  ASSERT_GT(GetModuleFileName(lib.module, path, sizeof path), 0u);
  char real[PATH_MAX];
  // realpath resolves links and relative parts, so the module path is compared in its absolute
  // form.
  ASSERT_NE(realpath(KRV_BASE_TESTLIB, real), nullptr);
  EXPECT_STREQ(path, real);
  EXPECT_EQ(GetModuleHandle("libplatform_base_testlib.so"), lib.module);
  EXPECT_EQ(GetProcAddress(lib.module, "NoSuchFunction"), nullptr);
  // The failed symbol lookup above leaves a message too, not just a failed load.
  EXPECT_FALSE(plat::LastLoadError().empty());
  // The program's symbols through the null module.
  EXPECT_EQ(GetProcAddress(nullptr, "NoSuchFunction"), nullptr);
}

TEST(DynLoadTest, FailuresAndBackslashes) {
  EXPECT_EQ(LoadLibrary("/no/such/lib.so"), nullptr);
  EXPECT_NE(plat::LastLoadError().find("lib.so"), std::string::npos);
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  std::string backslashed = KRV_BASE_TESTLIB;
  for (char& c : backslashed) if (c == '/') c = '\\';
  HMODULE m = LoadLibrary(backslashed.c_str());
  ASSERT_NE(m, nullptr) << plat::LastLoadError();
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLoadTest, LoadingTwiceGivesTheSameHandleAndCountsReferences) {
  HMODULE a = LoadLibrary(KRV_BASE_TESTLIB);
  HMODULE b = LoadLibrary(KRV_BASE_TESTLIB);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(FreeLibrary(a));
  // Two loads count 2 and the first FreeLibrary leaves 1, so the handle can still be found by
  // name.
  EXPECT_EQ(GetModuleHandle("libplatform_base_testlib.so"), a);  // one reference left
  EXPECT_TRUE(FreeLibrary(b));
  // This holds only if no earlier test kept a reference to the library.
  EXPECT_EQ(GetModuleHandle("libplatform_base_testlib.so"), nullptr);  // unloaded
}

TEST(StringTableTest, LoadStringHasWin32Semantics) {
  char buf[32];
  // The result is the text length, which here happens to equal the id. The next lookup separates
  // the two: id 12 gives 8.
  EXPECT_EQ(LoadString(plat::ThisModule(), 11, buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "Processings");
  EXPECT_EQ(LoadString(nullptr, 12, buf, sizeof buf), 8);  // nullptr = the program
  EXPECT_STREQ(buf, "Settings");
  // At most max-1 bytes plus NUL.
  std::memset(buf, 'x', sizeof buf);
  // With max 5, "Proc" takes buf[0] to buf[3] and the NUL buf[4], so buf[5] must keep its fill.
  EXPECT_EQ(LoadString(nullptr, 11, buf, 5), 4);
  EXPECT_STREQ(buf, "Proc");
  EXPECT_EQ(buf[5], 'x');
  EXPECT_EQ(LoadString(nullptr, 11, buf, 1), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(nullptr, 11, buf, 0), 0);
  EXPECT_EQ(LoadString(nullptr, 11, nullptr, 10), 0);
  // Missing ids give 0 and an empty buffer.
  std::strcpy(buf, "old");
  EXPECT_EQ(LoadString(nullptr, 4242, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(nullptr, 13, buf, sizeof buf), 0);  // an empty text
  // LoadString gives 0 for both an empty text and a missing id; FindString tells them apart by an
  // empty string against nullopt.
  EXPECT_EQ(plat::FindString(nullptr, 13), std::string());
  EXPECT_EQ(plat::FindString(nullptr, 4242), std::nullopt);
}

TEST(StringTableTest, TablesArePerModuleAndGoWithTheModule) {
  // Declared outside the block so that the handle value outlives the library and can still be used
  // as a lookup key.
  HMODULE module;
  {
    TestLib lib;
    ASSERT_NE(lib.module, nullptr) << plat::LastLoadError();
    module = lib.module;
    char buf[64];
    EXPECT_EQ(LoadString(lib.module, 1, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "library one");
    EXPECT_EQ(LoadString(nullptr, 1, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "program one");
    auto libLoad = plat::GetProc<int (*)(UINT, char*, int)>(lib.module, "TestLib_LoadString");
    ASSERT_NE(libLoad, nullptr);
    EXPECT_EQ(libLoad(8014, buf, 32), 16);
    EXPECT_STREQ(buf, "LL_NE_DATA Error");
    EXPECT_EQ(libLoad(9, buf, 32), 13);
    // Plain char may be signed, where 0xB0 would compare as -80; the cast avoids that.
    EXPECT_EQ(static_cast<unsigned char>(buf[7]), 0xB0);
    EXPECT_EQ(LoadString(lib.module, 11, buf, sizeof buf), 0);  // the program's id, not the library's
  }
  EXPECT_EQ(plat::FindString(module, 1), std::nullopt);  // unregistered at unload
}

TEST(StringTableTest, SeveralTablesPerModule) {
  static const plat::StringEntry extra[] = {{11, "shadowed"}, {500, "extra"}};
  {
    // The registration lasts for the inner block only, after which id 500 must be gone again.
    plat::StringTableRegistration reg(plat::ThisModule(), extra);
    EXPECT_EQ(plat::FindString(nullptr, 500), "extra");
    EXPECT_EQ(plat::FindString(nullptr, 11), "Processings");  // the first table wins
  }
  EXPECT_EQ(plat::FindString(nullptr, 500), std::nullopt);
}
