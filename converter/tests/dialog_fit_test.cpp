// The converter's dialog and its two pages as a user sees them: every text
// whole in the dialog font, the folders shown from their first character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "converter/sonvert_app.h"
#include "converter/sonvert_dialog.h"
#include "platform/base/file.h"
#include "platform/base/ini.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/application.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_look.h"
#include "testing/dialog_fit.h"

namespace {

// Opens the real converter dialog headless and measures it from the inside. InitInstance shows the
// dialog, the callback checks its font and the fit of the dialog and both pages, then closes it.
// The results land in outer variables that are judged after InitInstance has returned. The folders
// must be in the ini file before that call, or the edits would not show the long paths.
TEST(SonvertDialogFit, EveryTextFitsAndTheFoldersShowFromTheirStart) {
  const auto app = plat::MakeOffscreenApplication("converter_dialog_tests");
  plat::ScopedRecordingPresenter boxes;
  plat::ScopedRecordingUiPresenter ui;
  sonvert::CJyrMSTApp program;
  const std::string ini = program.GetProfilePath().str();
  plat::RemoveFile(ini);
  // Folders longer than their edits.
  plat::WriteProfileString("Appli Settings", "Working folder", "/data/surveys/2012/harbour entrance/line 07/xvf",
                           ini.c_str());
  plat::WriteProfileString("Appli Settings", "Norvamap folder", "/opt/survey/programs/map viewer/bin",
                           ini.c_str());
  krv_testing::FitReport report;
  std::string misfits, fontProblem;
  // Nothing is measured yet: the callback runs during InitInstance below, while the locals it
  // captures by reference are still alive.
  ui.onModalDialog([&](HWND dialog) {
    plat::PumpPlatformMessages();
    plat::ProcessApplicationEvents();
    fontProblem = krv_testing::DialogFontProblem(dialog);
    auto* main = static_cast<sonvert::CJyrMSTDlg*>(GetMainWnd());
    const std::pair<const char*, HWND> dialogs[] = {
        {"dialog", dialog}, {"files page", main->page0().m_hWnd}, {"settings page", main->page1().m_hWnd}};
    for (const auto& [name, hwnd] : dialogs) {
      const krv_testing::FitReport one = krv_testing::CheckDialogFit(hwnd);
      report += one;
      misfits += one.describe(name);
    }
    // InitInstance returns only when the dialog closes.
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_FALSE(program.InitInstance());
  EXPECT_EQ(fontProblem, "");
  EXPECT_EQ(misfits, "");
  // Lower bounds, so that a check that measured nothing cannot pass.
  EXPECT_GE(report.texts, 20);
  EXPECT_GE(report.edits, 2);
}

}  // namespace
