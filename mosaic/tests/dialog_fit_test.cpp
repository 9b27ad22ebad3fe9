// The pitch offset dialog as a user sees it: its buttons' texts whole in the
// dialog font and the offset shown from its first digit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mosaic/mosaic_dialogs.h"
#include "mosaic/mosaic_run.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"
#include "testing/dialog_fit.h"

namespace mosaic {
namespace {

TEST(PitchOffsetDialogFit, TextsFitAndTheOffsetShowsFromItsFirstDigit) {
  const auto app = plat::MakeOffscreenApplication("mosaic_tests");
  plat::ScopedRecordingUiPresenter ui;
  auto run = std::make_unique<MosaicRun>();
  run->context.pitch_offset = -1.0e25;  // 30 characters, wider than its edit
  krv_testing::FitReport report;
  std::string fontProblem;
  ui.onModalDialog([&](HWND dialog) {
    fontProblem = krv_testing::DialogFontProblem(dialog);
    report = krv_testing::CheckDialogFit(dialog);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  ChoosePitchOffset(run.get(), nullptr);
  EXPECT_EQ(ui.modalRuns(), 1);
  EXPECT_EQ(fontProblem, "");
  EXPECT_EQ(report.describe(), "");
  EXPECT_EQ(report.texts, 2);  // OK and Cancel
  EXPECT_EQ(report.edits, 1);
}

}  // namespace
}  // namespace mosaic
