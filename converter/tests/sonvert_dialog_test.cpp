// The converter's main dialog, headless: files added through the chooser,
// the output folder through the folder chooser, a run started with the
// Start button, the status fields, the XVF files and the saved settings.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "converter/sonvert_app.h"
#include "converter/sonvert_dialog.h"
#include "converter/tests/run_fixture.h"
#include "platform/ui/application.h"
#include "platform/base/file.h"
#include "platform/base/ini.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_pos.h"

namespace {

using namespace run_test;
using mst_test::TempDir;
using sonvert::CJyrMSTApp;
using sonvert::CJyrMSTDlg;
using sonvert::CMstProcessThread;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = plat::MakeOffscreenApplication("converter_dialog_tests"); }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<plat::ApplicationScope> app_;
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment());

// Runs Qt events (and with them the platform queue) until `done`; false
// when it is not done after a generous guard time.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::ProcessApplicationEvents(20);
    plat::PumpPlatformMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string Text(HWND window, int id) {
  char text[4096] = "";
  GetWindowText(GetDlgItem(window, id), text, sizeof text);
  return text;
}

void Click(HWND window, int id) { SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0); }

std::size_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Holds the worker in one of its progress pictures until the run's stop flag
// is set, so that the run stops at a ping the test chose however the two
// threads are scheduled. Every picture still reaches the dialog's canvas.
// The worker's pictures are the empty bar at the start (1), then one every
// tenth ping: picture 3 is drawn after ping 10 and before the worker looks
// at the stop flag there. Installed once the dialog has installed its own
// canvas; it must outlive the worker.
class StopGate : public sonvert::ProgressCanvas {
 public:
  explicit StopGate(std::size_t picture) : picture_(picture) {}
  ~StopGate() override {
    if (installed_) sonvert::SetProgressCanvas(previous_);
  }
  StopGate(const StopGate&) = delete;
  StopGate& operator=(const StopGate&) = delete;

  // Before the run starts.
  void install() {
    previous_ = sonvert::SetProgressCanvas(this);
    installed_ = true;
  }
  // The run's thread object, known once Start has returned; the worker may
  // reach the picture before.
  void watch(const CMstProcessThread* thread) { thread_ = thread; }
  // The worker has reached the picture (and is held there until the stop).
  bool reached() const { return reached_; }

  void paint(HWND window, const sonvert::ProgressPicture& picture) override {
    if (previous_) previous_->paint(window, picture);
    if (++pictures_ != picture_) return;
    reached_ = true;
    // A run that is never stopped fails on its output instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const CMstProcessThread* thread = thread_;
      if ((thread && thread->stop == 1) || std::chrono::steady_clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  const std::size_t picture_;
  sonvert::ProgressCanvas* previous_ = nullptr;
  bool installed_ = false;
  std::size_t pictures_ = 0;  // worker thread
  std::atomic<const CMstProcessThread*> thread_{nullptr};
  std::atomic<bool> reached_{false};
};

class SonvertDialogTest : public ::testing::Test {
 protected:
  SonvertDialogTest() : utc_("UTC") {
    ini_ = app_.GetProfilePath().str();
    plat::RemoveFile(ini_);
  }

  // Runs the program's dialog; `step` drives it once it is shown.
  void runDialog(std::function<void(HWND dialog, HWND page)> step) {
    ui_.onModalDialog([&, step](HWND dialog) {
      auto* main = static_cast<CJyrMSTDlg*>(GetMainWnd());
      ASSERT_NE(main, nullptr);
      step(dialog, main->page0().m_hWnd);
    });
    EXPECT_FALSE(app_.InitInstance());
  }

  // Adds the files through the file chooser and sets the output folder
  // through the folder chooser.
  void chooseFilesAndOutputFolder(HWND page, std::vector<std::string> paths) {
    ui_.answerFiles(std::move(paths));
    Click(page, sonvert::IDC_ADD_FILES);
    ui_.answerFolder(out_.path());
    Click(page, sonvert::IDC_BROWSE_OUTPUT);
  }

  std::string survey(const std::string& name, int pings, int hour) { return in_.write(name, SurveyFile(pings, hour)); }

  // Starts a run of `path` and returns once the worker is held in `gate`.
  void startRunHeldIn(StopGate& gate, HWND dialog, HWND page, const std::string& path) {
    gate.install();
    chooseFilesAndOutputFolder(page, {path});
    Click(dialog, sonvert::IDC_START);
    const CMstProcessThread* thread = static_cast<CJyrMSTDlg*>(GetMainWnd())->runningThread();
    ASSERT_NE(thread, nullptr);
    gate.watch(thread);
    ASSERT_TRUE(WaitFor([&] { return gate.reached(); }));
  }

  mst_test::ScopedTimeZone utc_;
  plat::ScopedRecordingPresenter boxes_;
  plat::ScopedRecordingUiPresenter ui_;
  TempDir in_, out_;
  CJyrMSTApp app_;
  std::string ini_;
};

TEST_F(SonvertDialogTest, RunFromStartToProcessComplete) {
  const std::string late = survey("Survey_A.MST", 30, 10);
  const std::string early = survey("Survey_B.mst", 12, 9);
  std::vector<std::string> statusAfterRun;
  runDialog([&](HWND dialog, HWND page) {
    EXPECT_EQ(Text(dialog, sonvert::IDC_START), "Start Processing");
    // Right after start the second page cannot be reached.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(GetDlgItem(dialog, sonvert::IDC_TAB)); }));
    char caption[32] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = sizeof caption;
    SendDlgItemMessage(dialog, sonvert::IDC_TAB, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(caption, "Disabled");

    chooseFilesAndOutputFolder(page, {late, early});
    EXPECT_EQ(Text(page, sonvert::IDC_OUTPUT_FOLDER), out_.path() + "/");

    Click(dialog, sonvert::IDC_START);
    ASSERT_TRUE(WaitFor([&] { return Text(dialog, sonvert::IDC_PROGRESS) == "Process Complete"; }));
    for (int id : {sonvert::IDC_STATUS_MST, sonvert::IDC_STATUS_XVF, sonvert::IDC_STATUS_MAP,
                   sonvert::IDC_STATUS_COUNT, sonvert::IDC_START})
      statusAfterRun.push_back(Text(dialog, id));

    // What a user sees after the run.
    plat::PumpPlatformMessages();
    plat::ProcessApplicationEvents();
    EXPECT_TRUE(plat::SaveWindowPicture(dialog, KRV_BINARY_DIR "/sonvert_dialog.png"));
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });

  // The earlier survey went first, so the later one is shown last.
  EXPECT_EQ(statusAfterRun,
            (std::vector<std::string>{"Survey_A.MST", "Survey_A.XVF", "", "file 2/2", "Start Processing"}));
  const std::vector<plat::FileChooserCall> choosers = ui_.fileCalls();
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_NE(choosers[0].flags & OFN_ALLOWMULTISELECT, 0u);
  ASSERT_EQ(ui_.folderCalls().size(), 1u);
  EXPECT_EQ(ui_.folderCalls()[0].title, "Browse for an Output Folder");
  EXPECT_TRUE(boxes_.calls().empty());

  ASSERT_EQ(FileSize(out_.file("Survey_B.XVF")), XvfSize(12));
  ASSERT_EQ(FileSize(out_.file("Survey_A.XVF")), XvfSize(30));
  const mst_test::Bytes header = out_.read("Survey_B.XVF");
  EXPECT_EQ(header[0], 0x7B);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&header[18])), "MST to XVF");
  EXPECT_EQ(mst_test::Get16(header.data(), 166), 2);  // channels
  struct stat a {}, b {};
  ::stat(out_.file("Survey_A.XVF").c_str(), &a);
  ::stat(out_.file("Survey_B.XVF").c_str(), &b);
  EXPECT_LT(b.st_mtime, a.st_mtime);  // each carries its survey's date

  // The settings were saved when the dialog closed.
  EXPECT_EQ(plat::GetProfileString("Appli Settings", "Working folder", "", ini_.c_str()), out_.path() + "/");
  EXPECT_EQ(plat::GetProfileInt("Appli Settings", "TimeFromRange", -1, ini_.c_str()), 1);
  EXPECT_EQ(plat::GetProfileInt("Tvg Settings", "Strenght Value", -1, ini_.c_str()), 5);
  EXPECT_EQ(plat::GetProfileInt("Tvg Settings", "Darkness Value", -1, ini_.c_str()), 33);
  EXPECT_GE(plat::GetProfileInt("Window Position", "Top", -1, ini_.c_str()), 0);
}

TEST_F(SonvertDialogTest, ClosingDuringARunStopsTheWorkerAndSavesTheSettings) {
  const std::string path = survey("Long.MST", 40, 9);
  app_.m_params.m_run.outputFolder = out_.path();
  // The dialog closes while the worker draws ping 10: the close stops it
  // there and waits for it, so the file ends after ping 10, whole.
  StopGate gate(3);
  runDialog([&](HWND dialog, HWND page) {
    ASSERT_NO_FATAL_FAILURE(startRunHeldIn(gate, dialog, page, path));
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(FileSize(out_.file("Long.XVF")), XvfSize(11));
  EXPECT_EQ(plat::GetProfileString("Appli Settings", "Working folder", "", ini_.c_str()), out_.path() + "/");
}

TEST_F(SonvertDialogTest, StopButtonEndsTheRunAsAborted) {
  const std::string path = survey("Long.MST", 40, 9);
  // Stop is pressed while the worker draws ping 10; the worker sees it
  // right after that ping and writes no more.
  StopGate gate(3);
  runDialog([&](HWND dialog, HWND page) {
    ASSERT_NO_FATAL_FAILURE(startRunHeldIn(gate, dialog, page, path));
    // The worker's start message (posted before its first picture) reaches
    // the dialog once Start has returned: the button now stops the run.
    plat::PumpPlatformMessages();
    EXPECT_EQ(Text(dialog, sonvert::IDC_START), "Stop Processing");
    Click(dialog, sonvert::IDC_START);
    ASSERT_TRUE(WaitFor([&] { return !Text(dialog, sonvert::IDC_PROGRESS).empty(); }));
    EXPECT_EQ(Text(dialog, sonvert::IDC_PROGRESS), "Process Aborted");
    EXPECT_EQ(Text(dialog, sonvert::IDC_START), "Start Processing");
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(FileSize(out_.file("Long.XVF")), XvfSize(11));
}

TEST_F(SonvertDialogTest, AWorkerThatCannotStartIsReportedAndStartWorksAgain) {
  const std::string path = survey("Short.MST", 3, 9);
  runDialog([&](HWND dialog, HWND page) {
    chooseFilesAndOutputFolder(page, {path});

    sonvert::CMstProcessThread::FailThreadStartForTesting(true);
    Click(dialog, sonvert::IDC_START);
    sonvert::CMstProcessThread::FailThreadStartForTesting(false);
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, "Can't start the conversion thread!");
    EXPECT_EQ(boxes_.calls()[0].caption, "Veltra MST");
    EXPECT_EQ(Text(dialog, sonvert::IDC_START), "Start Processing");
    EXPECT_EQ(app_.m_params.m_mst.packetBuffer, nullptr);
    EXPECT_EQ(app_.m_params.m_run.paths[0], nullptr);

    Click(dialog, sonvert::IDC_START);
    ASSERT_TRUE(WaitFor([&] { return Text(dialog, sonvert::IDC_PROGRESS) == "Process Complete"; }));
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(FileSize(out_.file("Short.XVF")), XvfSize(3));
}

TEST_F(SonvertDialogTest, FileListTakesEachMstFileOnceUpToItsLimit) {
  const std::string upper = "/data/A/X.MST";
  runDialog([&](HWND dialog, HWND page) {
    HWND list = GetDlgItem(page, sonvert::IDC_FILE_LIST);
    const auto rows = [&] { return SendMessage(list, LVM_GETITEMCOUNT, 0, 0); };
    // Start with an empty list changes nothing.
    Click(dialog, sonvert::IDC_START);
    EXPECT_EQ(Text(dialog, sonvert::IDC_START), "Start Processing");
    EXPECT_EQ(GetMainWnd() ? static_cast<CJyrMSTDlg*>(GetMainWnd())->runningThread() : nullptr, nullptr);

    // The same file in another case is listed once; only ".MST" in any case
    // is taken.
    ui_.answerFiles({upper});
    Click(page, sonvert::IDC_ADD_FILES);
    ui_.answerFiles({"/data/a/x.mst", "/data/a/y.mst", "/data/a/z.MSTX"});
    Click(page, sonvert::IDC_ADD_FILES);
    EXPECT_EQ(rows(), 2);
    ASSERT_EQ(app_.m_params.m_files.GetSize(), 2);
    EXPECT_EQ(std::string(app_.m_params.m_files[0]), upper);
    EXPECT_EQ(std::string(app_.m_params.m_files[1]), "/data/a/y.mst");
    char text[256] = "";
    LVITEM item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessage(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, "/data/A/");

    // Removing the selected row removes exactly its path.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, sonvert::IDC_REMOVE_FILES)));
    LVITEM select{};
    select.state = LVIS_SELECTED;
    select.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(page, sonvert::IDC_REMOVE_FILES)) != FALSE; }));
    Click(page, sonvert::IDC_REMOVE_FILES);
    EXPECT_EQ(rows(), 1);
    ASSERT_EQ(app_.m_params.m_files.GetSize(), 1);
    EXPECT_EQ(std::string(app_.m_params.m_files[0]), upper);

    // The list stops at 1000 files.
    std::vector<std::string> many;
    for (int i = 0; i < 1001; ++i) many.push_back("/data/many/f" + std::to_string(i) + ".MST");
    ui_.answerFiles(many);
    Click(page, sonvert::IDC_ADD_FILES);
    EXPECT_EQ(rows(), 1000);
    EXPECT_EQ(app_.m_params.m_files.GetSize(), 1000);
    ASSERT_EQ(boxes_.calls().size(), 1u);
    EXPECT_EQ(boxes_.calls()[0].text, "File limit of 1000 files has been reached.");
    EXPECT_EQ(boxes_.calls()[0].caption, "Veltra MST");

    // The about entry shows the outside about box.
    SendMessage(dialog, WM_SYSCOMMAND, sonvert::IDM_ABOUTBOX, 0);
    ASSERT_EQ(boxes_.calls().size(), 2u);
    EXPECT_EQ(boxes_.calls()[1].caption, "About converter_dialog_tests");
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
}

TEST_F(SonvertDialogTest, SavedSettingsComeBackInTheControls) {
  plat::WriteProfileInt("Window Position", "Left", 60, ini_.c_str());
  plat::WriteProfileInt("Window Position", "Top", 50, ini_.c_str());
  plat::WriteProfileString("Appli Settings", "Working folder", "/data/out", ini_.c_str());
  plat::WriteProfileInt("Appli Settings", "TimeFromRange", 0, ini_.c_str());
  plat::WriteProfileInt("Tvg Settings", "Contrast Value", 0, ini_.c_str());
  plat::WriteProfileInt("Tvg Settings", "Min Value", -30, ini_.c_str());
  runDialog([&](HWND dialog, HWND page) {
    RECT window{};
    GetWindowRect(dialog, &window);
    EXPECT_EQ(window.left, 60);
    EXPECT_EQ(window.top, 50);
    EXPECT_EQ(Text(page, sonvert::IDC_OUTPUT_FOLDER), "/data/out");
    EXPECT_EQ(IsDlgButtonChecked(page, sonvert::IDC_TIME_FROM_RANGE), static_cast<UINT>(BST_UNCHECKED));
    HWND settings = static_cast<CJyrMSTDlg*>(GetMainWnd())->page1().m_hWnd;
    EXPECT_EQ(SendDlgItemMessage(settings, sonvert::IDC_CONTRAST, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessage(settings, sonvert::IDC_OFFSET, TBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(Text(settings, sonvert::IDC_OFFSET_VALUE), "-30 %");
    EXPECT_EQ(Text(settings, sonvert::IDC_STRENGTH_VALUE), "5 %");
    // The time setting follows its check box.
    Click(page, sonvert::IDC_TIME_FROM_RANGE);
    EXPECT_EQ(IsDlgButtonChecked(page, sonvert::IDC_TIME_FROM_RANGE), static_cast<UINT>(BST_CHECKED));
    SendMessage(dialog, WM_CLOSE, 0, 0);
  });
  // The contrast of 0 switches the normalisation off once the sliders are read.
  EXPECT_EQ(plat::GetProfileInt("Tvg Settings", "Type of normaliszation", -1, ini_.c_str()), 0);
  EXPECT_EQ(plat::GetProfileInt("Tvg Settings", "Min Value", 0, ini_.c_str()), -30);
  EXPECT_EQ(plat::GetProfileInt("Appli Settings", "TimeFromRange", -1, ini_.c_str()), 1);
  EXPECT_EQ(plat::GetProfileInt("Window Position", "Left", -1, ini_.c_str()), 60);
  EXPECT_EQ(plat::GetProfileInt("Window Position", "Top", -1, ini_.c_str()), 50);
}

}  // namespace
