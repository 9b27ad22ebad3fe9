// The folder chooser object through the recording presenter.
#include <gtest/gtest.h>

#include "gui/folder_dialog.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/ui/presenters.h"

namespace {

TEST(FolderDialog, ChosenFolderEndsWithOneSeparator) {
  plat::ScopedRecordingUiPresenter ui;
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"/data", "/data/"},
      {"/data/", "/data/"},
      {"/data/My Runs", "/data/My Runs/"},
  };
  for (const auto& [chosen, expected] : cases) {
    CFolderDialog dialog(nullptr, nullptr, "Browse for an Output Folder", 0, "/start", nullptr);
    ui.answerFolder(std::string(chosen));
    EXPECT_EQ(dialog.DoModal(), IDOK) << chosen;
    EXPECT_STREQ(dialog.GetPathName(), expected);
  }
}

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

}  // namespace
