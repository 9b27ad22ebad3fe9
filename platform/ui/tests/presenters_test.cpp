// File and folder choosers through the recording presenter.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/presenters.h"
#include "platform/ui/tests/folder_tree.h"

namespace {

struct OpenCall {
  char buffer[256] = "*.MST";
  OPENFILENAME ofn{};
  OpenCall(DWORD flags, DWORD size = sizeof(buffer)) {
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "MST File (*.MST)\0*.MST;*.mst\0All files\0*.*\0\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = "/data/in";
    ofn.lpstrTitle = "Add files";
    ofn.lpstrDefExt = "*.MST";
    ofn.Flags = flags;
  }
};

// The NUL-separated strings of a multi-selection answer.
std::vector<std::string> Split(const char* buffer) {
  std::vector<std::string> parts;
  for (const char* p = buffer; *p; p += std::strlen(p) + 1) parts.emplace_back(p);
  return parts;
}

TEST(FileChooser, OpenRecordsTheCallAndWritesOneOrSeveralPaths) {
  plat::ScopedRecordingUiPresenter presenter;
  presenter.answerFiles({"/data/in/A.MST", "/data/in/b.mst"});
  OpenCall multi(OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileName(&multi.ofn));
  EXPECT_EQ(Split(multi.buffer), (std::vector<std::string>{"/data/in", "A.MST", "b.mst"}));
  EXPECT_EQ(multi.ofn.nFileOffset, 9);

  const auto calls = presenter.fileCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].save);
  EXPECT_EQ(calls[0].title, "Add files");
  EXPECT_EQ(calls[0].initialFolder, "/data/in");
  EXPECT_EQ(calls[0].initialName, "*.MST");
  EXPECT_EQ(calls[0].defaultExtension, "MST");
  ASSERT_EQ(calls[0].filters.size(), 2u);
  EXPECT_EQ(calls[0].filters[0].description, "MST File (*.MST)");
  EXPECT_EQ(calls[0].filters[0].patterns, (std::vector<std::string>{"*.MST", "*.mst"}));
  EXPECT_EQ(calls[0].filters[1].patterns, (std::vector<std::string>{"*.*"}));
  EXPECT_TRUE(calls[0].flags & OFN_ALLOWMULTISELECT);

  // One file: the full path with the offsets of its name and extension.
  presenter.answerFiles({"/data/in/line1.MST"});
  OpenCall single(OFN_ALLOWMULTISELECT | OFN_EXPLORER);
  ASSERT_TRUE(GetOpenFileName(&single.ofn));
  EXPECT_STREQ(single.buffer, "/data/in/line1.MST");
  EXPECT_EQ(single.ofn.nFileOffset, 9);
  EXPECT_EQ(single.ofn.nFileExtension, 15);
  EXPECT_EQ(single.buffer[std::strlen(single.buffer) + 1], '\0');
}

TEST(FileChooser, CancelAndTooSmallABufferFail) {
  plat::ScopedRecordingUiPresenter presenter;
  OpenCall cancelled(OFN_EXPLORER);
  EXPECT_FALSE(GetOpenFileName(&cancelled.ofn));  // nothing scripted: Cancel

  presenter.answerFiles({"/a/very/long/folder/name.MST"});
  OpenCall small(OFN_EXPLORER, 10);
  EXPECT_FALSE(GetOpenFileName(&small.ofn));
  const int needed = static_cast<unsigned char>(small.buffer[0]) | (static_cast<unsigned char>(small.buffer[1]) << 8);
  EXPECT_EQ(needed, 30);  // 28 bytes, the NUL and the closing NUL

  // Without a presenter nothing is shown and the answer is Cancel.
  plat::UiPresenter* previous = plat::SetUiPresenter(nullptr);
  OpenCall none(OFN_EXPLORER);
  EXPECT_FALSE(GetOpenFileName(&none.ofn));
  plat::SetUiPresenter(previous);
}

TEST(FileChooser, SaveAddsTheDefaultExtensionToANameWithoutOne) {
  plat::ScopedRecordingUiPresenter presenter;
  presenter.answerFiles({"/out/Merge1"});
  presenter.answerFiles({"/out/Merge2.qif"});
  for (const char* expected : {"/out/Merge1.MST", "/out/Merge2.qif"}) {
    OpenCall save(OFN_OVERWRITEPROMPT);
    ASSERT_TRUE(GetSaveFileName(&save.ofn));
    EXPECT_STREQ(save.buffer, expected);
  }
  EXPECT_TRUE(presenter.fileCalls().back().save);

  // The extra check box of a chooser call reports its answer.
  presenter.answerFiles({"/out/x.MST"}, true);
  plat::FileChooserCall call;
  call.checkBoxText = "Open read-only";
  EXPECT_EQ(plat::ChooseFiles(call), (std::vector<std::string>{"/out/x.MST"}));
  EXPECT_TRUE(call.checked);
}

TEST(FolderChooser, ReturnsTheFolderWithoutItsTrailingSeparator) {
  plat::ScopedRecordingUiPresenter presenter;
  presenter.answerFolder("/data/out/");
  presenter.answerFolder("/");
  presenter.answerFolder(std::nullopt);
  std::string folder = "unchanged";
  EXPECT_TRUE(plat::BrowseForFolder(nullptr, "Browse for an Output Folder", "/data", &folder));
  EXPECT_EQ(folder, "/data/out");
  EXPECT_TRUE(plat::BrowseForFolder(nullptr, "", "", &folder));
  EXPECT_EQ(folder, "/");
  folder = "unchanged";
  EXPECT_FALSE(plat::BrowseForFolder(nullptr, "", "", &folder));
  EXPECT_EQ(folder, "unchanged");
  const auto calls = presenter.folderCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].title, "Browse for an Output Folder");
  EXPECT_EQ(calls[0].initialFolder, "/data");
}

// Limited to a root, the chooser gets the root, and an answer counts only
// when it really is the root or a folder below it, however it is written.
TEST(FolderChooser, AnswerOutsideTheRootCountsAsCancel) {
  const uitest::FolderTree tree;
  plat::ScopedRecordingUiPresenter presenter;
  struct Case {
    std::string answer;
    bool taken;
  };
  const Case cases[] = {
      {tree.root, true},
      {tree.root + "/", true},
      {tree.root + "/a/deep", true},
      {tree.root + "/a/../b", true},
      {tree.outside, false},
      {tree.root + "/../outside", false},
      {tree.root + "/a/../../outside", false},
      {tree.root + "/escape", false},  // a link that leads out
      {tree.root + "/escape/", false},
      {tree.root + "/missing", false},
      {tree.temp.path(), false},  // above the root
      {"/", false},
      {tree.root + "x", false},  // a sibling whose name begins like the root's
  };
  std::filesystem::create_directory(tree.root + "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    presenter.answerFolder(c.answer);
    std::string folder = "unchanged";
    EXPECT_EQ(plat::BrowseForFolder(nullptr, "Browse", tree.root.c_str(), &folder, tree.root.c_str()), c.taken);
    std::string expected = c.answer;
    if (expected.size() > 1 && expected.back() == '/') expected.pop_back();
    EXPECT_EQ(folder, c.taken ? expected : "unchanged");
    EXPECT_EQ(presenter.folderCalls().back().root, tree.root);
  }
  // Without a root every answer counts; an empty root is none.
  presenter.answerFolder(tree.outside);
  std::string folder;
  EXPECT_TRUE(plat::BrowseForFolder(nullptr, "Browse", nullptr, &folder, ""));
  EXPECT_EQ(folder, tree.outside);
  EXPECT_EQ(presenter.folderCalls().back().root, "");
}

}  // namespace
