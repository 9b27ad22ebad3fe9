// The folder chooser object through the recording presenter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/folder_dialog.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/ui/presenters.h"
#include "testing/temp_folder.h"

namespace {

// The recording presenter answers in place of a real chooser, so each answer has to be set before
// the DoModal call that uses it.
TEST(FolderDialog, ChosenFolderEndsWithOneSeparator) {
  plat::ScopedRecordingUiPresenter ui;
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/data", "/data/"},
      {"/data/", "/data/"},
      {"/data/My Runs", "/data/My Runs/"},
  };
  for (const auto& [chosen, expected] : cases) {
    // A new dialog for each case keeps a path chosen earlier from passing as this result.
    CFolderDialog dialog(nullptr, nullptr, "Browse for an Output Folder", 0, "/start", nullptr);
    ui.answerFolder(std::string(chosen));
    EXPECT_EQ(dialog.DoModal(), IDOK) << chosen;
    EXPECT_STREQ(dialog.GetPathName(), expected);
  }
}

// Both runs are cancelled, because only the request that reaches the chooser matters here. A null
// title arrives as an empty string.
TEST(FolderDialog, ChooserGetsOwnerTitleAndStartingFolder) {
  plat::ScopedRecordingUiPresenter ui;
  guitest::RecordingWindow owner;
  CFolderDialog started(owner.hwnd(), nullptr, "Browse for an Output Folder", 0, "/data/out/", "");
  ui.answerFolder(std::nullopt);
  started.DoModal();
  CFolderDialog unstarted(nullptr, nullptr, nullptr, 0, "", nullptr);
  ui.answerFolder(std::nullopt);
  unstarted.DoModal();

  const auto calls = ui.folderCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, owner.hwnd());
  EXPECT_EQ(calls[0].title, "Browse for an Output Folder");
  EXPECT_EQ(calls[0].initialFolder, "/data/out/");
  EXPECT_EQ(calls[1].title, "");
  EXPECT_EQ(calls[1].initialFolder, "");  // the chooser's own default
}

// The stored path changes only when DoModal returns IDOK. A cancelled chooser and an empty answer
// both give IDCANCEL and leave it as it was.
TEST(FolderDialog, CancelOrNoFolderKeepsThePreviousPath) {
  plat::ScopedRecordingUiPresenter ui;
  CFolderDialog dialog(nullptr, nullptr, "t", 0, nullptr, nullptr);
  ui.answerFolder(std::nullopt);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_STREQ(dialog.GetPathName(), "");

  ui.answerFolder(std::string("/data/a"));
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ui.answerFolder(std::nullopt);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_STREQ(dialog.GetPathName(), "/data/a/");
  ui.answerFolder(std::string());  // a place without a file-system path
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_STREQ(dialog.GetPathName(), "/data/a/");

  // Copies keep the chosen path and run on their own.
  CFolderDialog copy = dialog;
  EXPECT_STREQ(copy.GetPathName(), "/data/a/");
  ui.answerFolder(std::string("/b"));
  ASSERT_EQ(copy.DoModal(), IDOK);
  EXPECT_STREQ(copy.GetPathName(), "/b/");
  EXPECT_STREQ(dialog.GetPathName(), "/data/a/");
}

// Browsing is limited to the root folder: the chooser gets it, and a
// folder outside it is not taken. A root that is not a folder is none.
TEST(FolderDialog, ChoiceIsLimitedToTheRoot) {
  const krv_testing::TempFolder temp;
  const std::string root = temp / "root";
  std::filesystem::create_directories(root + "/inside");
  std::filesystem::create_directories(temp / "outside");
  // By its name the link lies inside the root, but it leads outside. Comparing the path text alone
  // would accept it.
  std::filesystem::create_directory_symlink(temp / "outside", root + "/link");
  plat::ScopedRecordingUiPresenter ui;
  struct Case {
    std::string root;
    std::string chosen;
    int result;
    std::string path;  // after the run
    std::string callRoot;
  };
  // The path with ".." also begins with the root's text yet ends outside, and the root's own
  // parent is refused as well. In the last case the root does not exist, so the chooser gets an
  // empty root and the outside folder is accepted.
  const Case cases[] = {
      {root, root + "/inside", IDOK, root + "/inside/", root},
      {root, root, IDOK, root + "/", root},
      {root, temp / "outside", IDCANCEL, "", root},
      {root, root + "/../outside", IDCANCEL, "", root},
      {root, root + "/link", IDCANCEL, "", root},
      {root, temp.path(), IDCANCEL, "", root},
      {temp / "no such folder", temp / "outside", IDOK, temp / "outside/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The starting folder is the same in each case, so it must reach the chooser unchanged whether
    // or not the root is usable.
    CFolderDialog dialog(nullptr, nullptr, "Browse", 0, (root + "/inside").c_str(), c.root.c_str());
    ui.answerFolder(c.chosen);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_STREQ(dialog.GetPathName(), c.path.c_str());
    // The presenter collects calls over the whole loop, so the last entry belongs to this case.
    EXPECT_EQ(ui.folderCalls().back().root, c.callRoot);
    EXPECT_EQ(ui.folderCalls().back().initialFolder, root + "/inside");
  }
}

}  // namespace
