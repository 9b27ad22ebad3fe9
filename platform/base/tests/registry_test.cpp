/*
 * Checks the Win32 registry calls against a store kept as folders and text files. The fixture
 * points the store at a fresh temporary folder, so no test sees keys of another or of the user.
 * The tests go through handles: create or open a key, read, write or enumerate with it, then close
 * it. Sizes passed by pointer carry the buffer size in and the needed or used size out, so they
 * are set again before each call that relies on them. One test reads and edits the value file
 * directly, which fixes its text format.
 */
#include "platform/base/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/file.h"
#include "platform/base/tests/test_support.h"

using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// Every test works in a fresh store under a temporary folder.
class RegistryTest : public testing::Test {
 protected:
  TempDir dir_;
  // Must stay below dir_: members are built in declaration order and this one needs the folder's
  // path. They go in reverse order, so the variable's scope ends before the folder's.
  ScopedEnv root_{"KRV_REGISTRY_ROOT", dir_.file("reg")};

  std::string Root() const { return dir_.file("reg"); }
};

const BYTE* Bytes(const char* s) { return reinterpret_cast<const BYTE*>(s); }

// Lists the names in the store's order, asking index after index until ERROR_NO_MORE_ITEMS. The
// default value appears as an empty name.
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Set anew in each round, since the call replaces the buffer size with the length of the name,
    // not counting the NUL.
    DWORD length = sizeof name;
    LSTATUS st = RegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_NO_MORE_ITEMS) break;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
    // be used in a function with a result.
    EXPECT_EQ(st, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    names.emplace_back(name);
  }
  return names;
}

}  // namespace

TEST_F(RegistryTest, RootComesFromTheEnvironment) {
  EXPECT_EQ(plat::RegistryRoot(), Root());
  ScopedEnv none("KRV_REGISTRY_ROOT", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", dir_.file("cfg"));
  // With the variable removed, the store moves to a folder below the user's configuration folder.
  EXPECT_EQ(plat::RegistryRoot(), dir_.file("cfg/krv-registry"));
}

TEST_F(RegistryTest, CreateOpenAndValuesOfEveryKind) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Brasko\\Nevira Units", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD disposition = 0;
  // An array and not a literal, because the class parameter is a pointer to non-const char.
  char cls[] = "RegClass";
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Brasko\\Nevira Units", 0, cls, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const BYTE linear[3] = {1, 0, 2};
  EXPECT_EQ(RegSetValueEx(key, "Linear", 0, REG_BINARY, linear, 3), ERROR_SUCCESS);
  DWORD count = 42;
  EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
  // Backslash, quotes, a byte above 0x7F and a line break are the characters that a line-based,
  // quoted text format could damage.
  const char* text = "C:\\Programs\\Veltra \"X\" \xB0\n";
  // The size of a REG_SZ includes the NUL, hence the + 1.
  EXPECT_EQ(RegSetValueEx(key, "Path", 0, REG_SZ, Bytes(text), static_cast<DWORD>(std::strlen(text) + 1)), ERROR_SUCCESS);
  const BYTE raw[2] = {'a', 0};
  EXPECT_EQ(RegSetValueEx(key, "Multi", 0, REG_MULTI_SZ, raw, 2), ERROR_SUCCESS);
  // A null name means the default value of the key; it is read back below with an empty name.
  // Seven characters and the NUL make 8.
  EXPECT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, Bytes("default"), 8), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\BRASKO\\nevira units", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &key, &disposition),
            ERROR_SUCCESS);
  // The other spelling must find the key made above rather than create a second one beside it.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  // Key and value names compare without case.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\brasko\\NEVIRA UNITS", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  BYTE buf[64];
  DWORD type = 0, size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "linear", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(buf, linear, 3), 0);
  // The query above left 3 here, which would be too small a buffer size for the next value.
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  DWORD back;
  // Copied out because the byte buffer need not be aligned for a DWORD.
  std::memcpy(&back, buf, 4);
  EXPECT_EQ(back, 42u);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "PATH", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, std::strlen(text) + 1);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), text);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "Multi", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  EXPECT_EQ(size, 2u);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueEx(key, "", nullptr, &type, buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(buf), "default");
  // Size only, and a buffer too small.
  size = 0;
  // With a null data pointer the call succeeds and reports only the size, so a caller can allocate
  // first and ask again.
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, std::strlen(text) + 1);
  size = 2;
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, nullptr, buf, &size), ERROR_MORE_DATA);
  // The failed call still reports the full size that is needed.
  EXPECT_EQ(size, std::strlen(text) + 1);
  EXPECT_EQ(RegQueryValueEx(key, "Nope", nullptr, nullptr, buf, &size), ERROR_FILE_NOT_FOUND);
  // A data buffer without a size pointer is refused, as its length would be unknown.
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  // The key was opened for reading only.
  EXPECT_EQ(RegSetValueEx(key, "x", 0, REG_DWORD, buf, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is recognised as such, so closing twice gives an error.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ValuesEnumerateInInsertionOrder) {
  HKEY key;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Brasko\\Nevira Units\\Project A", &key), ERROR_SUCCESS);
  const char* names[] = {"Linear", "Area", "Volume", "Angle", "Weight", "Flow By Weight", "Flow By Volume",
                         "Velocity", "Yield", "Map", "Density"};
  for (int i = 0; i < 11; ++i) {
    BYTE v[3] = {static_cast<BYTE>(i), 0, 2};
    ASSERT_EQ(RegSetValueEx(key, names[i], 0, REG_BINARY, v, 3), ERROR_SUCCESS);
  }
  // Replacing keeps the place.
  BYTE v[3] = {9, 9, 9};
  // Only the data changes: the value stays second in the list and keeps its first spelling,
  // "Area".
  ASSERT_EQ(RegSetValueEx(key, "AREA", 0, REG_BINARY, v, 3), ERROR_SUCCESS);
  std::vector<std::string> expected(names, names + 11);
  EXPECT_EQ(ValueNames(key), expected);
  char name[4];
  DWORD length = sizeof name;
  // "Linear" needs 7 bytes with its NUL and the buffer has 4.
  EXPECT_EQ(RegEnumValue(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  char longName[32];
  length = sizeof longName;
  BYTE data[2];
  DWORD size = sizeof data;
  DWORD type = 0;
  EXPECT_EQ(RegEnumValue(key, 1, longName, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);
  // The name fits but the data does not: 2 bytes are offered and the needed 3 are reported.
  EXPECT_EQ(size, 3u);
  BYTE data3[3];
  size = 3;
  // Both sizes were overwritten by the failed call, so both are set again before the retry.
  length = sizeof longName;
  EXPECT_EQ(RegEnumValue(key, 1, longName, &length, nullptr, &type, data3, &size), ERROR_SUCCESS);
  EXPECT_STREQ(longName, "Area");
  EXPECT_EQ(type, REG_BINARY);
  // 9 comes from the replacement; the loop had stored 1 for this value.
  EXPECT_EQ(data3[0], 9);
  EXPECT_EQ(RegDeleteValue(key, "volume"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "volume"), ERROR_FILE_NOT_FOUND);
  // Index 2 is "Volume", the value deleted above through its lower-case name.
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(ValueNames(key), expected);
  // The count starts at 9 so that the 0 expected below must have been written by the call.
  DWORD subKeys = 9, values = 0, maxName = 0, maxData = 0;
  EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &maxName, &maxData,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 10u);
  EXPECT_EQ(maxName, 14u);  // "Flow By Weight"
  EXPECT_EQ(maxData, 3u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, SubKeysEnumerateAndDelete) {
  HKEY base;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brasko\\Imports", &base), ERROR_SUCCESS);
  HKEY k;
  // Only the backslash separates keys, so "gamma/delta" is one key. As plain folder names the
  // slash and ".." would lead elsewhere, yet they must come back unchanged from the enumeration.
  for (const char* n : {"beta", "Alpha", "gamma/delta", "%odd", ".."}) {
    ASSERT_EQ(RegCreateKey(base, n, &k), ERROR_SUCCESS) << n;
    RegCloseKey(k);
  }
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD length = sizeof name;
    LSTATUS st = RegEnumKeyEx(base, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (st == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(st, ERROR_SUCCESS);
    names.emplace_back(name);
  }
  // Sub-keys come sorted by name, not in creation order as values do: '%' (0x25), then '.' (0x2E),
  // then the letters.
  EXPECT_EQ(names, (std::vector<std::string>{"%odd", "..", "Alpha", "beta", "gamma/delta"}));
  char name[64];
  EXPECT_EQ(RegEnumKey(base, 2, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Alpha");
  ASSERT_EQ(RegOpenKeyEx(base, "GAMMA/DELTA", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // A key with sub-keys is not deleted by RegDeleteKey.
  ASSERT_EQ(RegCreateKey(base, "Alpha\\Child", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // "Child" still exists below it. Once the child is deleted, the same call succeeds, so keys have
  // to go from the bottom up.
  EXPECT_EQ(RegDeleteKey(base, "alpha"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(base, "alpha\\child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(base, "alpha"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(base, "alpha"), ERROR_FILE_NOT_FOUND);
  // k stays open on purpose: the tree above it is deleted next, and the handle must then report
  // ERROR_KEY_DELETED.
  ASSERT_EQ(RegCreateKey(base, "beta\\x\\y", &k), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(base, "Beta"), ERROR_SUCCESS);
  // A handle to a deleted key.
  EXPECT_EQ(RegSetValueEx(k, "v", 0, REG_BINARY, reinterpret_cast<const BYTE*>("x"), 1), ERROR_KEY_DELETED);
  RegCloseKey(k);
  // A null name deletes everything below base, and the handle can still be used to enumerate
  // afterwards.
  EXPECT_EQ(RegDeleteTree(base, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegEnumKey(base, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(base);
  // Hives are separate.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Brasko\\Imports", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DefaultValuesOfSubKeys) {
  // HKEY_CLASSES_ROOT\.htm and its shell command, as the hyperlink reads them.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "htmlfile", 0), ERROR_SUCCESS);
  // The keys on the way to "command" are created too. The length argument is 0, yet the whole text
  // is stored, so the end is found by the NUL.
  ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", REG_SZ, "browser \"%1\"", 0), ERROR_SUCCESS);
  HKEY key;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".htm", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  char data[MAX_PATH];
  LONG size = MAX_PATH;
  EXPECT_EQ(RegQueryValue(key, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, "htmlfile");
  // "htmlfile" has 8 characters, and the size counts the NUL.
  EXPECT_EQ(size, 9);
  RegCloseKey(key);
  size = MAX_PATH;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", data, &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, "browser \"%1\"");
  size = MAX_PATH;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "htmlfile\\shell", data, &size), ERROR_SUCCESS);  // not set: ""
  EXPECT_STREQ(data, "");
  // A missing key is an error, unlike the existing key without a default value just above, which
  // gives an empty text.
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, "nothing", data, &size), ERROR_FILE_NOT_FOUND);
  size = 3;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".htm", data, &size), ERROR_MORE_DATA);
  // The needed size replaces the 3 that was passed in.
  EXPECT_EQ(size, 9);
}

TEST_F(RegistryTest, StoreIsTextFilesThatSurviveReopening) {
  HKEY key;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Test", &key), ERROR_SUCCESS);
  DWORD dw = 0x2A;
  RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), 4);
  // The literal is a, backslash, b; with the NUL that makes 4 bytes. The file holds the backslash
  // doubled.
  RegSetValueEx(key, "Name", 0, REG_SZ, Bytes("a\\b"), 4);
  const BYTE bin[3] = {1, 0xAB, 2};
  RegSetValueEx(key, "Bin", 0, REG_BINARY, bin, 3);
  RegSetValueEx(key, "Raw", 0, REG_SZ, Bytes("no-nul"), 6);  // no terminator: kept as bytes
  RegCloseKey(key);
  std::string file = Root() + "/HKEY_CURRENT_USER/SOFTWARE/Test/%values";
  // Values stand in insertion order, one on each line. Numbers are written as eight hex digits, so
  // 0x2A becomes 0000002a. The (1) after hex keeps the type REG_SZ for text that can't be written
  // in quotes without gaining a terminator.
  EXPECT_EQ(ReadBytes(file),
            "\"Count\"=dword:0000002a\n"
            "\"Name\"=\"a\\\\b\"\n"
            "\"Bin\"=hex:01,ab,02\n"
            "\"Raw\"=hex(1):6e,6f,2d,6e,75,6c\n");
  // A hand-edited file with a broken line: the rest still reads.
  WriteBytes(file, "\"Count\"=dword:00000007\r\ngarbage\n\"Bin\"=hex:zz\n@=\"def\"\n");
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  // "Count" is read despite its CR LF ending, the lines with "garbage" and the invalid hex digits
  // are dropped, and @ is the default value with its empty name.
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Count", ""}));
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&dw), &size), ERROR_SUCCESS);
  EXPECT_EQ(dw, 7u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, BadHandlesAndArguments) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyEx(nullptr, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  int dummy = 0;
  // The address of a local variable is non-null but was never handed out as a key, so it has to be
  // turned down.
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&dummy)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  // The predefined key itself.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(key, HKEY_CURRENT_USER);
  // Closing a predefined key succeeds, so callers can close whatever an open call gave them.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // Values straight on a hive create its folder.
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "Top", 0, REG_SZ, Bytes("t"), 2), ERROR_SUCCESS);
  // The hive's own values use the same file name as those of any key below it.
  EXPECT_TRUE(plat::FileExists(Root() + "/HKEY_CURRENT_USER/%values"));
}
