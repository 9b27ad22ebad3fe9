// Import tools: the registry values written as bytes at their literal
// offsets, the enumeration over them and running the plug-ins built with the
// tests.
#include "gis/core/import_tools.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gis/core/tests/import_plugin.h"
#include "gis/core/tests/temp_folder.h"
#include "platform/base/msgbox.h"
#include "platform/base/registry.h"
#include "platform/base/tests/test_support.h"
#include "testing/byte_writer.h"

namespace {

// Checks the listing and running of import tools that are registered as binary values under one
// registry key. The fixture points the registry at a temporary folder, SetValue stores values
// built by ToolValue, and the tests then call GetDLLImportTools to list them or LoadDLLImportTool
// to run one. An enumeration starts with next = 0 and goes on with next = 1, so its position is
// kept between calls. Running a tool hands an ImportProbe to a plug-in, which counts its calls and
// answers from the probe, so a test can tell whether the entry really ran.
constexpr const char* kKey = "SOFTWARE\\Brasko\\Imports";

// An 80-byte tool value: library at 0, entry at 32, display text at 64.
krv_testing::Bytes ToolValue(const std::string& library, const std::string& entry, const std::string& text) {
  krv_testing::Bytes b(80);
  b.text(0, library);
  b.text(32, entry);
  b.text(64, text);
  return b;
}

void SetValue(const std::string& name, const krv_testing::Bytes& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, name.c_str(), 0, REG_BINARY, bytes.data().data(),
                          static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

struct Listed {
  std::string name, text;
  bool operator==(const Listed&) const = default;
};

// Names and texts from `next` on until the enumeration answers 0; the
// buffers carry guard bytes that must stay untouched.
std::vector<Listed> ListTools(int first_next = 0) {
  std::vector<Listed> tools;
  // Only the first call uses first_next; after it the loop passes 1, because another 0 would
  // restart the enumeration and never reach its end.
  for (int next = first_next;; next = 1) {
    // 32 characters and a NUL make 33 bytes; the 8 bytes behind them are the guard.
    char name[33 + 8];
    char text[17 + 8];
    std::memset(name, '#', sizeof name);
    std::memset(text, '#', sizeof text);
    const int result = GetDLLImportTools(next, name, text);
    EXPECT_EQ(std::string(name + 33, 8), std::string(8, '#')) << "written past the name's 33 bytes";
    EXPECT_EQ(std::string(text + 17, 8), std::string(8, '#')) << "written past the text's 17 bytes";
    if (result != 1) {
      // An error code such as -8 also ends the loop, but it is reported as a failure here. A
      // proper end answers 0 and empties both buffers.
      EXPECT_EQ(result, 0);
      EXPECT_STREQ(name, "");
      EXPECT_STREQ(text, "");
      return tools;
    }
    tools.push_back({name, text});
    if (tools.size() > 100) {
      ADD_FAILURE() << "the enumeration does not end";
      return tools;
    }
  }
}

bool Loaded(const char* path) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so the check itself
  // loads nothing. A successful call still adds a reference, which dlclose must give back or the
  // library would stay loaded because of this check.
  void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

class ImportTools : public ::testing::Test {
 protected:
  // root_ reads folder_ in its initialiser and members are built in declaration order, so folder_
  // has to come first.
  krv_test::TempFolder folder_;
  testsupport::ScopedEnv root_{"KRV_REGISTRY_ROOT", folder_.path() + "/registry"};
  plat::ScopedRecordingPresenter presenter_;
};

TEST_F(ImportTools, NoKeyGivesMinus8) {
  char name[33] = "x", text[17] = "y";
  EXPECT_EQ(GetDLLImportTools(0, name, text), -8);
  EXPECT_EQ(LoadDLLImportTool(nullptr, "Any", nullptr), -8);
}

TEST_F(ImportTools, EnumerationSkipsValuesThatAreNoToolsAndRestarts) {
  // 33 characters are one more than the name buffer can hold beside its NUL, so this value must be
  // skipped, while the name of 32 characters further down is listed.
  const std::string long_name(33, 'L');
  // This text is exactly 16 characters and fills bytes 64 to 79, leaving no room for a NUL in the
  // value. It must still come back whole, which is why callers supply 17 bytes.
  SetValue("First", ToolValue("a.so", "A", "Sixteen chars ok"));
  SetValue("Short79", [] { auto b = ToolValue("b.so", "B", "short"); b.data().resize(79); return b; }());
  SetValue("Long81", [] { auto b = ToolValue("c.so", "C", "long"); b.resize(81); return b; }());
  SetValue(long_name, ToolValue("d.so", "D", "long name"));
  SetValue(std::string(32, 'N'), ToolValue("e.so", "E", "32 chars"));
  SetValue("Last", ToolValue("f.so", "F", "last"));

  const std::vector<Listed> expected = {
      {"First", "Sixteen chars ok"}, {std::string(32, 'N'), "32 chars"}, {"Last", "last"}};
  EXPECT_EQ(ListTools(), expected);
  // After the end a continuation answers 0 again; next 0 starts over.
  char name[33], text[17];
  EXPECT_EQ(GetDLLImportTools(1, name, text), 0);
  EXPECT_EQ(ListTools(0), expected);
  // A restart in the middle of an enumeration begins at the first tool.
  ASSERT_EQ(GetDLLImportTools(0, name, text), 1);
  ASSERT_EQ(GetDLLImportTools(1, name, text), 1);
  ASSERT_EQ(GetDLLImportTools(0, name, text), 1);
  EXPECT_STREQ(name, "First");
}

TEST_F(ImportTools, ContinuationWithoutAStartAnswersZero) {
  SetValue("Tool", ToolValue("a.so", "A", "text"));
  char name[33], text[17];
  ASSERT_EQ(GetDLLImportTools(0, name, text), 1);
  ASSERT_EQ(GetDLLImportTools(1, name, text), 0);
  // Reaching the end must not reset the position: a further continuation still answers 0 and does
  // not begin again with "Tool".
  EXPECT_EQ(GetDLLImportTools(1, name, text), 0);
}

TEST_F(ImportTools, RunsTheEntryAndUnloadsTheLibrary) {
  SetValue("Probe", ToolValue(KRV_IMPORT_PLUGIN, "ImportProbeEntry", "Probe format"));
  int parent_stand_in = 0;
  // The entry only compares this pointer with expectedParent, so the address of a local int serves
  // as well as that of a real window.
  auto* parent = reinterpret_cast<CWnd*>(&parent_stand_in);
  ImportProbe probe{parent, 14, 0};
  // The entry computes input * 3 + 1, so 14 gives 43. The result of the entry must come back
  // unchanged.
  EXPECT_EQ(LoadDLLImportTool(parent, "Probe", &probe), 14 * 3 + 1);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_FALSE(Loaded(KRV_IMPORT_PLUGIN_PATH)) << "the plug-in stays loaded";
  // The entry sees the parent it was given.
  probe.expectedParent = nullptr;
  EXPECT_EQ(LoadDLLImportTool(parent, "Probe", &probe), kImportProbeBadCall);
  EXPECT_TRUE(presenter_.calls().empty());
}

struct BadTool {
  const char* label;
  krv_testing::Bytes value;
  int expected;
};

TEST_F(ImportTools, ValuesThatCannotRunATool) {
  // 32 characters fill the whole field that starts at the given offset, so offset 0 leaves no NUL
  // in the library name and offset 32 none in the entry name.
  auto unterminated = [](int offset) {
    auto b = ToolValue(KRV_IMPORT_PLUGIN, "ImportProbeEntry", "t");
    b.text(static_cast<std::size_t>(offset), std::string(32, 'x'));
    return b;
  };
  // Resizing goes both ways, cutting the value to 79 bytes or growing it to 81; any size but 80 is
  // refused.
  auto sized = [](std::size_t n) {
    auto b = ToolValue(KRV_IMPORT_PLUGIN, "ImportProbeEntry", "t");
    b.data().resize(n);
    return b;
  };
  const std::vector<BadTool> cases = {
      {"missing library", ToolValue("/nonexistent/libnothing.so", "ImportProbeEntry", "t"), -101},
      {"library without the entry", ToolValue(KRV_IMPORT_PLUGIN_NO_ENTRY, "ImportProbeEntry", "t"), -101},
      {"empty entry name", ToolValue(KRV_IMPORT_PLUGIN, "", "t"), -101},
      {"empty library name", ToolValue("", "ImportProbeEntry", "t"), -101},
      {"library name without NUL", unterminated(0), -8},
      {"entry name without NUL", unterminated(32), -8},
      {"79 bytes", sized(79), -8},
      {"81 bytes", sized(81), -8},
  };
  for (const BadTool& c : cases) {
    SCOPED_TRACE(c.label);
    // The same value name is overwritten on each turn, so only the current case is in the
    // registry.
    SetValue("Bad", c.value);
    ImportProbe probe{nullptr, 1, 0};
    // -101 answers a well-formed value whose library or entry cannot be loaded, while -8 answers a
    // value that is no valid tool record or is absent.
    EXPECT_EQ(LoadDLLImportTool(nullptr, "Bad", &probe), c.expected);
    EXPECT_EQ(probe.calls, 0);
  }
  EXPECT_FALSE(Loaded(KRV_IMPORT_PLUGIN_NO_ENTRY_PATH)) << "a library without the entry stays loaded";
  EXPECT_EQ(LoadDLLImportTool(nullptr, "Absent", nullptr), -8);
  EXPECT_EQ(LoadDLLImportTool(nullptr, nullptr, nullptr), -8);
  EXPECT_TRUE(presenter_.calls().empty()) << "a failure showed a message box";
}

}  // namespace
