// The run's dialogs through a recording presenter, alone and from a start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mosaic/mosaic_dialogs.h"
#include "mosaic/mosaic_run.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace mosaic {
namespace {

using namespace mosaictest;

// Two tests call the choosers directly on run_. The other two go through DLLOrvoMosaic, which
// works on the run that TheMosaicRun() returns, so run_ says nothing about them. The presenters
// take effect for as long as they exist, which is why they are members: dialogs and message boxes
// are then recorded or answered instead of shown.
class DialogsTest : public ::testing::Test {
 protected:
  // gtest calls this before the members are destroyed, so the shared run gets its code 6 while the
  // folder and presenters still exist. It also follows tests that started nothing.
  void TearDown() override { DLLOrvoMosaic(nullptr, 6, 0, nullptr); }
  TempDir dir_;
  plat::ScopedRecordingUiPresenter ui_;
  plat::ScopedRecordingPresenter boxes_;
  std::unique_ptr<MosaicRun> run_ = std::make_unique<MosaicRun>();
};

TEST_F(DialogsTest, OutputChoiceTakesTheCheckBoxAndForcesTheExtension) {
  // Starts at 1 so that the 0 checked below can only come from the unticked box.
  run_->dialog.overwrite = 1;
  // The dot in the folder name must not be taken for an extension: line7 has none, so one is
  // appended.
  ui_.answerFiles({"/data/survey.1/line7"}, false);
  EXPECT_EQ(ChooseMosaicFile(run_.get(), nullptr), 0);
  EXPECT_STREQ(run_->output_path, "/data/survey.1/line7.ZRB_QIF");
  EXPECT_EQ(run_->dialog.overwrite, 0);
  const auto calls = ui_.fileCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].save);
  EXPECT_EQ(calls[0].title, "Select geoencoded image output file name");
  ASSERT_EQ(calls[0].filters.size(), 1u);
  EXPECT_EQ(calls[0].filters[0].description, "Geoencoded files (*.ZRB_QIF)");
  EXPECT_EQ(calls[0].filters[0].patterns, std::vector<std::string>{"*.ZRB_QIF"});
  EXPECT_EQ(calls[0].checkBoxText, "Overwrite existing image file (no merge)");

  // Here the name has an extension, and .xtf is replaced rather than kept in front of the new one.
  ui_.answerFiles({"/data/line8.xtf"}, true);
  EXPECT_EQ(ChooseMosaicFile(run_.get(), nullptr), 0);
  EXPECT_STREQ(run_->output_path, "/data/line8.ZRB_QIF");
  EXPECT_EQ(run_->dialog.overwrite, 1);

  // No answer is queued any more, which the presenter plays as a cancelled dialog.
  EXPECT_EQ(ChooseMosaicFile(run_.get(), nullptr), kDialogCancelled);
  // A path of 301 characters has to fail instead of being cut short.
  ui_.answerFiles({"/" + std::string(300, 'a')});
  EXPECT_EQ(ChooseMosaicFile(run_.get(), nullptr), kDialogFailed);
}

TEST_F(DialogsTest, TerrainChoice) {
  ui_.answerFiles({"/data/dtm.ZRB_QIF"});
  EXPECT_EQ(ChooseBathyFile(run_.get(), nullptr), 0);
  EXPECT_STREQ(run_->bathy_path, "/data/dtm.ZRB_QIF");
  const auto calls = ui_.fileCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].save);
  EXPECT_EQ(calls[0].title, "Select the bathymetry file");
  EXPECT_EQ(calls[0].defaultExtension, "ZRB_QIF");
  EXPECT_EQ(calls[0].filters[0].description, "Veltramap Files (*.ZRB_QIF)");
  // The one queued answer is used up, so this dialog counts as cancelled.
  EXPECT_EQ(ChooseBathyFile(run_.get(), nullptr), kBathyCancelled);
}

TEST_F(DialogsTest, PitchOffsetIsEditedOnOkAndKeptOnCancel) {
  // Dialog windows are shown through Qt.
  const auto app = plat::MakeOffscreenApplication("mosaic_tests");
  auto setup = MakeSetup(0.5f);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, 5, 2, setup.get()), 0);
  std::string shown, caption;
  // The handler runs inside the DLLOrvoMosaic call below, while the dialog is open. It must end
  // the dialog itself, here with IDOK, or the call would not return.
  ui_.onModalDialog([&](HWND dlg) {
    char text[64];
    GetDlgItemText(dlg, kPitchOffsetEdit, text, sizeof text);
    shown = text;
    GetWindowText(dlg, text, sizeof text);
    caption = text;
    SetDlgItemText(dlg, kPitchOffsetEdit, "-2.75");
    SendMessage(dlg, WM_COMMAND, IDOK, 0);
  });
  std::int32_t on = 1;
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 5, 3, &on), 0);
  EXPECT_EQ(shown, "0.00");
  EXPECT_EQ(caption, "Select Pitch Offset in degre (>0 nose up)");
  EXPECT_EQ(TheMosaicRun().context.pitch_offset, -2.75);
  EXPECT_EQ(TheMosaicRun().context.pitch_enabled, 1);

  // Types a new value before cancelling, so a dialog that stored its edit on any exit would leave
  // 9 instead of -2.75.
  ui_.onModalDialog([](HWND dlg) {
    SetDlgItemText(dlg, kPitchOffsetEdit, "9");
    SendMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 5, 3, &on), 0);
  EXPECT_EQ(TheMosaicRun().context.pitch_offset, -2.75);
  // Switching it off shows nothing.
  on = 0;
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 5, 3, &on), 0);
  // Still the two dialogs from above: the call with on = 0 opened none.
  EXPECT_EQ(ui_.modalRuns(), 2);
}

TEST_F(DialogsTest, StartsAskThroughTheDialogs) {
  auto setup = MakeSetup(0.5f);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, 5, 2, setup.get()), 0);
  // Output chosen in the save dialog; a terrain file that is no model gives
  // -1 and the run goes on without correction.
  const std::string junk = dir_.file("junk.ZRB_QIF");
  WriteFile(junk, Bytes(100, 7));
  // Answers are used in the order queued: the save dialog takes the first, the terrain dialog the
  // second.
  ui_.answerFiles({dir_.file("chosen")}, true);
  ui_.answerFiles({junk});
  std::string name(260, '\0');
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 1, 1, name.data()), kNoBathyFile);
  // Going through c_str() drops the unused zero bytes of the 260-byte buffer, which would
  // otherwise make the strings differ.
  EXPECT_EQ(std::string(name.c_str()), dir_.file("chosen.ZRB_QIF"));
  EXPECT_EQ(TheMosaicRun().running, 1);
  EXPECT_EQ(TheMosaicRun().context.bathy_on, 0);
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 6, 0, nullptr), 0);

  // A cancelled terrain dialog: -2, running.
  ui_.answerFiles({dir_.file("chosen")}, true);
  // With one answer queued, the terrain dialog finds none. The temporary name buffer lives until
  // the whole statement ends, so it outlasts the call.
  EXPECT_EQ(DLLOrvoMosaic(nullptr, 2, 1, std::string(260, '\0').data()), kBathyCancelled);
  EXPECT_EQ(TheMosaicRun().running, 1);
}

}  // namespace
}  // namespace mosaic
