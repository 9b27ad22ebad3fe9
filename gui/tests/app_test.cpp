// The application base: its settings file, "/rtfd" and the reset to factory
// settings, in process and through a small program that uses it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/app_ext.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/ini.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "platform/base/paths.h"

namespace {

namespace fs = std::filesystem;
using guitest::ScopedEnv;

// The temporary stream is closed at the end of the statement, so the text is on disk when the
// caller goes on. An existing file is replaced. A missing folder is not created and no failure is
// reported, so the folder must exist beforehand.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Expected names are built from the path of the running test program, so the test holds whatever
// the test binary is called.
TEST(AppExt, SettingsLiveInTheDocumentsFolderUnderTheProgramTitle) {
  const std::string documents = guitest::FreshFolder("app-docs");
  ScopedEnv env("KRV_DOCUMENTS_DIR", documents);
  const std::string title = plat::TitleOf(plat::ProgramPath());
  {
    // A null name makes the app take its title from the program file. The inner scope ends the
    // app's life before the check that no current app remains.
    CWinAppExt app(nullptr);
    EXPECT_EQ(GetCurrentApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, title.c_str());
    const std::string folder = documents + "/Veltracorp/" + title + "/";
    EXPECT_EQ(app.GetProfilePath(), (folder + title + ".ini").c_str());
    // The folder has to be there once the path has been handed out, before any setting is written.
    EXPECT_TRUE(fs::is_directory(folder));

    // The profile functions use that file.
    EXPECT_TRUE(app.WriteProfileInt("Tvg Settings", "Darkness Value", 33));
    EXPECT_TRUE(app.WriteProfileString("Appli Settings", "Working folder", "/data/out/"));
    // Reads through the free function with the full path, which shows that the value went into
    // this very file. The default of 0 differs from 33, so a failed read cannot pass.
    EXPECT_EQ(GetPrivateProfileInt("Tvg Settings", "Darkness Value", 0, (folder + title + ".ini").c_str()), 33);
    EXPECT_EQ(app.GetProfileInt("Tvg Settings", "Darkness Value", 0), 33u);
    EXPECT_EQ(app.GetProfileString("Appli Settings", "Working folder"), "/data/out/");
    EXPECT_EQ(app.GetProfileString("Appli Settings", "Missing", "dflt"), "dflt");
    EXPECT_EQ(app.GetProfileInt("Tvg Settings", "Missing", 5), 5u);
  }
  // Destroying the app object also takes it away as the current app.
  EXPECT_EQ(GetCurrentApp(), nullptr);
  CWinAppExt named("Veltra MST");
  EXPECT_STREQ(named.m_pszAppName, "Veltra MST");
}

// The switch has to equal one argument exactly, case included, and may stand at any position. A
// path that merely contains or ends in "/rtfd" must not cost the user the settings.
TEST(AppExt, ResetSwitchDeletesTheSettingsOnlyAsAWholeArgument) {
  ScopedEnv env("KRV_DOCUMENTS_DIR", guitest::FreshFolder("app-rtfd"));
  struct Case {
    std::vector<std::string> args;
    bool deleted;
  };
  const Case cases[] = {
      {{"/rtfd"}, true},
      {{"run1.mst", "-x", "/rtfd"}, true},
      {{"/RTFD"}, false},
      {{"/rtfdx"}, false},
      {{"/data/rtfd/run1.mst"}, false},
      {{"/home/x/rtfd"}, false},
      {{}, false},
  };
  // The cases share one documents folder. Each pass makes a new app and writes the file again, so
  // a deletion in one case does not reach into the next.
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    CWinAppExt app(nullptr);
    // WriteFile makes no folders, so it relies on the app having made this one by the time the
    // path is returned.
    const std::string ini = app.GetProfilePath().str();
    WriteFile(ini, "[Tvg Settings]\nDarkness Value=40\n");
    app.SetCommandArgs(c.args);
    // Start-up goes on normally after a deletion: the result is TRUE in both kinds of case.
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(!fs::exists(ini), c.deleted);
    // A kept file gives the stored 40. A deleted one gives the caller's default of 33, so no old
    // value survives in the app.
    EXPECT_EQ(app.GetProfileInt("Tvg Settings", "Darkness Value", 33), c.deleted ? 33u : 40u);
  }
  // Without a settings file the switch does nothing.
  CWinAppExt app(nullptr);
  app.SetCommandArgs({"/rtfd"});
  EXPECT_TRUE(app.InitInstance());
  EXPECT_FALSE(fs::exists(app.GetProfilePath().str()));
}

// The first argument is the new state, the second says whether to ask. Without a question the
// state simply follows the first argument, in both directions.
TEST(AppExt, ResetWithoutQuestionOnlySetsTheState) {
  plat::ScopedRecordingPresenter boxes;
  CWinAppExt app(nullptr);
  EXPECT_FALSE(app.GetResetToFactoryState());
  app.ResetToFactory(true, false);
  EXPECT_TRUE(app.GetResetToFactoryState());
  app.ResetToFactory(false, false);
  EXPECT_FALSE(app.GetResetToFactoryState());
  app.ResetToFactory(true, false);
  // Taking a reset back needs no consent, even with the question switched on.
  app.ResetToFactory(false, true);
  EXPECT_FALSE(app.GetResetToFactoryState());
  // Without a main window there is nothing to close and nobody is asked.
  app.ResetToFactory(true, true);
  EXPECT_TRUE(app.GetResetToFactoryState());
  // Covers the whole test, including the two calls that allowed a question.
  EXPECT_TRUE(boxes.calls().empty());
}

TEST(AppExt, ResetWithQuestionClosesTheMainWindowOnOk) {
  plat::ScopedRecordingPresenter boxes;
  guitest::RecordingWindow main;
  main.answer = [](UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_CLOSE;  // stays open, so that the test sees it asked
  };
  CWnd mainWnd;
  // The CWnd only borrows the window that the recording window made, hence the Detach at the end.
  // It is declared before the app, so m_pMainWnd stays valid for as long as the app lives.
  mainWnd.Attach(main.hwnd());
  CWinAppExt app("Veltra MST");
  app.m_pMainWnd = &mainWnd;

  // The answer is set before the call, because the box is answered while ResetToFactory runs.
  // Pumping afterwards gives a wrongly posted WM_CLOSE the chance to arrive and be noticed.
  boxes.answer(IDCANCEL);
  app.ResetToFactory(true, true);
  guitest::PumpAll();
  EXPECT_FALSE(app.GetResetToFactoryState());
  EXPECT_TRUE(main.received(WM_CLOSE).empty());

  boxes.answer(IDOK);
  // On OK the state is already set when the call returns, while the close still waits in the
  // queue. The window sees it only when messages are pumped.
  app.ResetToFactory(true, true);
  EXPECT_TRUE(app.GetResetToFactoryState());
  EXPECT_TRUE(main.received(WM_CLOSE).empty());  // posted, not sent
  guitest::PumpAll();
  EXPECT_EQ(main.received(WM_CLOSE).size(), 1u);

  const auto calls = boxes.calls();
  // One box for the cancelled call and one for the accepted call. Both must belong to the main
  // window and carry the app's name as caption.
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.owner, main.hwnd());
    EXPECT_EQ(call.text, "To Restore its Default's Configuration, the Application will be Restarted.");
    EXPECT_EQ(call.caption, "Veltra MST");
    EXPECT_EQ(call.flags, MB_OKCANCEL | MB_ICONQUESTION);
  }
  app.ResetToFactory(false, false);  // no restart when the test's app object goes
  mainWnd.Detach();
}

// ---- the probe program ---------------------------------------------------------------

class AppProgram : public ::testing::Test {
 protected:
  // Each test has its own documents folder: tests may run side by side.
  void SetUp() override {
    // The test's name becomes part of the folder's name, for example
    // "probe-ResetSwitchAmongOtherArguments".
    documents_ = guitest::FreshFolder(std::string("probe-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Title is used twice, as folder and as file name: "Scan Tool" gives Veltracorp/Scan Tool/Scan
  // Tool.ini under the documents folder.
  std::string Settings(const std::string& title) const {
    return documents_ + "/Veltracorp/" + title + "/" + title + ".ini";
  }
  // The probe's settings file, with a setting in it.
  std::string SeedSettings() const {
    const std::string ini = Settings("gui_app_probe");
    // The probe has not run yet, so its folder has to be made here before the file can be written.
    fs::create_directories(fs::path(ini).parent_path());
    WriteFile(ini, "[Window Position]\nTop=10\n");
    return ini;
  }
  int Run(const std::string& program, const std::vector<std::string>& args, std::string* out = nullptr) {
    // The program learns its documents folder from the environment. The variable is set just for
    // the length of this call, so the run has to finish inside it.
    ScopedEnv env("KRV_DOCUMENTS_DIR", documents_);
    return guitest::RunProgram(program, args, out);
  }

  std::string documents_;
};

TEST_F(AppProgram, SettingsFileIsNamedAfterTheProgramFile) {
  const std::string folder = guitest::FreshFolder("probe-bin");
  const std::string program = folder + "/Scan Tool";
  // The copy goes to a new folder because copy_file fails if the target exists. The space in the
  // name checks that the title is taken over whole.
  fs::copy_file(GUI_APP_PROBE, program);
  std::string out;
  ASSERT_EQ(Run(program, {"path"}, &out), 0);
  EXPECT_EQ(out, Settings("Scan Tool") + "\n");
  // The "path" run writes no setting, yet it leaves the folder behind.
  EXPECT_TRUE(fs::is_directory(documents_ + "/Veltracorp/Scan Tool"));
}

// One seeded file serves all three runs, so the two that must keep it come first and the deleting
// run last.
TEST_F(AppProgram, ResetSwitchAmongOtherArguments) {
  const std::string ini = SeedSettings();
  ASSERT_EQ(Run(GUI_APP_PROBE, {"/RTFD"}), 0);
  EXPECT_TRUE(fs::exists(ini));
  ASSERT_EQ(Run(GUI_APP_PROBE, {"/data/rtfd/run1.mst"}), 0);
  EXPECT_TRUE(fs::exists(ini));
  ASSERT_EQ(Run(GUI_APP_PROBE, {"run1.mst", "/rtfd"}), 0);
  EXPECT_FALSE(fs::exists(ini));
}

TEST_F(AppProgram, ResetRestartsTheProgramWhichDeletesItsSettings) {
  // The probe is started without "/rtfd" and only asks for the reset, so the deletion checked
  // below has to come from the program it restarts.
  const std::string ini = SeedSettings();
  // The restarted program inherits the output pipe, so the run ends when
  // it has ended too.
  ASSERT_EQ(Run(GUI_APP_PROBE, {"reset"}), 0);
  EXPECT_FALSE(fs::exists(ini));
}

}  // namespace
