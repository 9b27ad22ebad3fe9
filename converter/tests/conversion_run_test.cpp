// The conversion run driven by a recording host window on the test thread:
// the messages and status texts in their order, the XVF files, the progress
// pictures, stopping, the file limit and the error texts.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/conversion_run.h"
#include "converter/tests/run_fixture.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace {

using namespace run_test;
using mst_test::TempDir;
using sonvert::CAppParams;
using sonvert::CMstProcessThread;

// What the host heard, in order: "start", "finish", or "<field>:<text>".
class RecordingHost {
 public:
  RecordingHost() {
    static const ATOM registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "ConverterRunTestHost";
      return RegisterClass(&wc);
    }();
    (void)registered;
    hwnd_ = CreateWindow("ConverterRunTestHost", "", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         this);
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
    bar_ = CreateWindow("ConverterRunTestHost", "", WS_CHILD, 0, 0, 510, 20, hwnd_,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(sonvert::kProgressBarId)), nullptr,
                        nullptr);
  }
  ~RecordingHost() { DestroyWindow(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  HWND bar() const { return bar_; }
  const std::vector<std::string>& events() const { return events_; }
  // The status texts alone.
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const std::string& e : events_)
      if (e != "start" && e != "finish") t.push_back(e);
    return t;
  }
  // One start message and one finish message, the finish last. (A status
  // text that is sent may overtake the start message, which is posted.)
  bool startedThenFinished() const {
    return std::count(events_.begin(), events_.end(), "start") == 1 &&
           std::count(events_.begin(), events_.end(), "finish") == 1 && events_.back() == "finish";
  }

  void reset() {
    events_.clear();
    finished_ = false;
  }
  // Runs the thread's messages until the finish message arrived.
  void runUntilFinished() {
    MSG msg;
    while (!finished_ && GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  }

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static thread_local RecordingHost* creating = nullptr;
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs->lpCreateParams) creating = static_cast<RecordingHost*>(cs->lpCreateParams);
      return TRUE;
    }
    RecordingHost* self = creating;
    if (self && hwnd == self->hwnd_) {
      const UINT start = RegisterWindowMessage("Thread Message 0 - {77B68DE4-5742-465f-B0AF-956E441BEEF0}");
      const UINT finish = RegisterWindowMessage("Thread Message 2 - {77B68DE4-5742-465f-B0AF-956E441BEEF0}");
      if (message == WM_COMMAND && wParam == sonvert::ID_SHOW_STATUS) {
        const auto* text = reinterpret_cast<const char*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        self->events_.push_back(std::to_string(lParam) + ":" + (text ? text : "(null)"));
        return 0;
      }
      if (message == start) self->events_.push_back("start");
      if (message == finish) {
        self->events_.push_back("finish");
        self->finished_ = true;
      }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  HWND hwnd_ = nullptr;
  HWND bar_ = nullptr;
  std::vector<std::string> events_;
  bool finished_ = false;
};

// Records the progress pictures; may act on the n-th one.
class RecordingCanvas : public sonvert::ProgressCanvas {
 public:
  RecordingCanvas() : previous_(sonvert::SetProgressCanvas(this)) {}
  ~RecordingCanvas() override { sonvert::SetProgressCanvas(previous_); }

  void paint(HWND window, const sonvert::ProgressPicture& picture) override {
    windows.push_back(window);
    pictures.push_back(picture);
    if (onPicture) onPicture(pictures.size());
  }
  // The text of each picture ("" for none), "(empty)" for a picture that is
  // all background.
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& p : pictures) t.push_back(p.text);
    return t;
  }

  std::vector<HWND> windows;
  std::vector<sonvert::ProgressPicture> pictures;
  std::function<void(std::size_t count)> onPicture;

 private:
  sonvert::ProgressCanvas* previous_;
};

class ConversionRunTest : public ::testing::Test {
 public:
  ConversionRunTest() : utc_("UTC") {
    params_.m_run.hostWindow = host_.hwnd();
    params_.m_run.outputFolder = out_.path();  // no trailing separator
    params_.m_run.timeFromRange = 1;
  }

  std::string addSurvey(const std::string& name, int pings, int hour) {
    const std::string path = in_.write(name, SurveyFile(pings, hour));
    params_.m_files.Add(path.c_str());
    return path;
  }

  // Prepares, starts and runs until the finish message; returns the stop flag.
  int run(const std::function<void(CMstProcessThread&)>& whileRunning = nullptr) {
    host_.reset();
    EXPECT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
    auto thread = std::make_unique<CMstProcessThread>(params_, host_.hwnd());
    EXPECT_TRUE(thread->started());
    EXPECT_EQ(thread->running, 1);
    if (whileRunning) whileRunning(*thread);
    host_.runUntilFinished();
    const int stop = thread->stop;
    thread.reset();
    return stop;
  }

  std::size_t outputSize(const std::string& name) const {
    struct stat st {};
    return ::stat(out_.file(name).c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  }
  bool outputExists(const std::string& name) const {
    struct stat st {};
    return ::stat(out_.file(name).c_str(), &st) == 0;
  }

  mst_test::ScopedTimeZone utc_;
  plat::ScopedRecordingPresenter boxes_;
  TempDir in_, out_;
  RecordingHost host_;
  RecordingCanvas canvas_;
  CAppParams params_;
};

TEST_F(ConversionRunTest, TwoFilesConvertInAcquisitionOrderWithTheirStatusTexts) {
  const std::string late = addSurvey("a_late.MST", 25, 10);
  const std::string early = addSurvey("b_early.mst", 12, 9);

  EXPECT_EQ(run(), 0);

  EXPECT_EQ(host_.texts(), (std::vector<std::string>{"0:" + early, "3:file 1/2", "1:b_early.XVF",  //
                                                     "0:" + late, "3:file 2/2", "1:a_late.XVF"}));
  EXPECT_TRUE(host_.startedThenFinished());
  EXPECT_TRUE(boxes_.calls().empty());
  // The list itself is now in conversion order.
  EXPECT_EQ(std::string(params_.m_files[0]), early);

  // Inside the output folder although its name lacks the separator.
  ASSERT_EQ(outputSize("b_early.XVF"), XvfSize(12));
  ASSERT_EQ(outputSize("a_late.XVF"), XvfSize(25));
  const mst_test::Bytes xvf = out_.read("a_late.XVF");
  EXPECT_EQ(xvf[0], 0x7B);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&xvf[2])), "SONVERT");
  EXPECT_EQ(mst_test::Get16(xvf.data(), kXvfHeaderSize), 0xFACE);
  EXPECT_EQ(mst_test::Get32(xvf.data(), kXvfHeaderSize + 28), 1u);  // ping number

  // The file carries the survey's date: 2012-03-01 10:00:00 as UTC.
  struct stat st {};
  ASSERT_EQ(::stat(out_.file("a_late.XVF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1330596000);

  // Everything the run held is released.
  EXPECT_EQ(params_.m_run.state, sonvert::kRunIdle);
  EXPECT_EQ(params_.m_run.fileCount, 0);
  EXPECT_EQ(params_.m_mst.packetBuffer, nullptr);
  EXPECT_EQ(params_.m_run.paths[0], nullptr);
  EXPECT_FALSE(params_.m_run.xvfFile.isOpen());

  // Progress: into control 1019; 0 % at the start, then every tenth ping and
  // the last of each file, then an empty bar without text.
  for (HWND w : canvas_.windows) EXPECT_EQ(w, host_.bar());
  EXPECT_EQ(canvas_.texts(), (std::vector<std::string>{"0%", "0%", "90%", "100%",  //
                                                       "0%", "41%", "83%", "100%", ""}));
  const sonvert::ProgressPicture& empty = canvas_.pictures.back();
  ASSERT_EQ(empty.fills.size(), 1u);
  EXPECT_EQ(empty.fills[0].colour, RGB(150, 150, 150));
  EXPECT_EQ(empty.fills[0].rect.right, 510);
}

TEST_F(ConversionRunTest, ProgressBarRunsFromRedTowardsBlueUpToThePercentage) {
  addSurvey("one.MST", 1, 9);
  EXPECT_EQ(run(), 0);
  // A file with one ping draws 100 % once.
  EXPECT_EQ(canvas_.texts(), (std::vector<std::string>{"0%", "100%", ""}));

  // 510 pixels: two pixels a step, red falling and blue rising by one.
  const sonvert::ProgressPicture& full = canvas_.pictures[1];
  ASSERT_EQ(full.fills.size(), 255u);
  EXPECT_EQ(full.fills[0].colour, RGB(255, 0, 0));
  EXPECT_EQ(full.fills[0].rect.left, 0);
  EXPECT_EQ(full.fills[0].rect.right, 2);
  EXPECT_EQ(full.fills[0].rect.bottom, 20);
  EXPECT_EQ(full.fills[100].colour, RGB(155, 0, 100));
  EXPECT_EQ(full.fills.back().colour, RGB(1, 0, 254));
  EXPECT_EQ(full.fills.back().rect.right, 510);

  // 0 % is all background.
  ASSERT_EQ(canvas_.pictures[0].fills.size(), 1u);
  EXPECT_EQ(canvas_.pictures[0].fills[0].colour, RGB(150, 150, 150));
}

TEST_F(ConversionRunTest, StopEndsTheRunAtTheNextTenthPing) {
  addSurvey("first.MST", 40, 9);
  addSurvey("second.MST", 40, 10);
  CMstProcessThread* running = nullptr;
  // Stop asked for while ping 10 is drawn (pictures: the start, ping 0,
  // ping 10): the worker sees it after ping 10 and writes no more.
  canvas_.onPicture = [&](std::size_t count) {
    if (count == 3) running->RequestStop();
  };
  EXPECT_EQ(run([&](CMstProcessThread& t) { running = &t; }), 1);

  EXPECT_EQ(outputSize("first.XVF"), XvfSize(11));
  EXPECT_FALSE(outputExists("second.XVF"));
  EXPECT_TRUE(host_.startedThenFinished());
  EXPECT_EQ(host_.texts().size(), 3u);  // those of the first file
  EXPECT_TRUE(boxes_.calls().empty());
  // The second path was never taken; the next prepare frees it.
  EXPECT_NE(params_.m_run.paths[1], nullptr);
  EXPECT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  EXPECT_EQ(params_.m_run.fileCount, 2);
}

TEST_F(ConversionRunTest, DeletingTheThreadObjectStopsTheWorkerBlockedInAStatusText) {
  addSurvey("long.MST", 200, 9);
  ASSERT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  auto thread = std::make_unique<CMstProcessThread>(params_, host_.hwnd());
  ASSERT_TRUE(thread->started());
  // The worker waits in its first status text until this thread runs sent
  // messages, which the destructor's wait does after setting the stop flag.
  thread.reset();
  host_.runUntilFinished();
  EXPECT_EQ(outputSize("long.XVF"), XvfSize(1));
  EXPECT_TRUE(host_.startedThenFinished());
}

TEST_F(ConversionRunTest, UnreadableFileGivesNoXvfFileAndTheRunGoesOn) {
  const std::string bad = in_.write("bad.MST", mst_test::Bytes{'N', 'O', 'P', 'E', 0, 0, 0, 0});
  params_.m_files.Add(bad.c_str());
  addSurvey("good.MST", 3, 9);
  EXPECT_EQ(run(), 1);  // the run ends as aborted
  EXPECT_FALSE(outputExists("bad.XVF"));
  EXPECT_EQ(outputSize("good.XVF"), XvfSize(3));
  ASSERT_FALSE(boxes_.calls().empty());
  for (const auto& call : boxes_.calls()) EXPECT_NE(call.text.find("not MSTL format"), std::string::npos);
}

TEST_F(ConversionRunTest, ErrorTextsEndTheRunAsAborted) {
  struct Case {
    const char* name;
    std::function<void(ConversionRunTest&)> arrange;
    const char* text;
    std::size_t firstFileSize;
  };
  const Case cases[] = {
      {"the output folder does not exist",
       [](ConversionRunTest& t) { t.params_.m_run.outputFolder = t.out_.file("missing/"); }, "Error Creating XVF file!",
       0},
      {"the XVF file's name is a folder",
       [](ConversionRunTest& t) { ::mkdir(t.out_.file("first.XVF").c_str(), 0777); }, "Error Creating XVF file!", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionRunTest& t = *this;
    t.params_.m_files.RemoveAll();
    t.addSurvey("first.MST", 5, 9);
    t.addSurvey("second.MST", 5, 10);
    c.arrange(t);
    t.boxes_.clear();
    EXPECT_EQ(t.run(), 1);
    ASSERT_EQ(t.boxes_.calls().size(), 1u);
    EXPECT_EQ(t.boxes_.calls()[0].text, c.text);
    EXPECT_EQ(t.boxes_.calls()[0].caption, "Veltra MST");
    EXPECT_FALSE(outputExists("second.XVF"));
    ::rmdir(t.out_.file("first.XVF").c_str());
    t.params_.m_run.outputFolder = t.out_.path();
  }
}

// Only so many bytes may be written to any file of the process for one scope;
// a write past the limit fails (EFBIG) instead of raising SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(ConversionRunTest, AFileThatCannotBeWrittenWholeIsCutToItsWholeRecordsAndReported) {
  addSurvey("full.MST", 30, 9);
  addSurvey("after.MST", 3, 10);
  {
    // Room for the header and ten pings and a half: the pings reach the file
    // when it is closed, and all but the half one fit.
    ScopedFileSizeLimit limit(XvfSize(10) + kPacketSize / 2);
    EXPECT_EQ(run(), 1);
  }
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "Can't write to output file.  Disk full?");
  EXPECT_EQ(outputSize("full.XVF"), XvfSize(10));
  EXPECT_FALSE(outputExists("after.XVF"));
}

TEST_F(ConversionRunTest, AHeaderThatCannotBeWrittenIsReported) {
  addSurvey("first.MST", 3, 9);
  {
    ScopedFileSizeLimit limit(100);
    EXPECT_EQ(run(), 1);
  }
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "Can't write XVF header");
  EXPECT_EQ(outputSize("first.XVF"), 0u);
}

TEST_F(ConversionRunTest, OnlyTheFirstThousandFilesAreCopiedIntoTheRun) {
  const std::string path = in_.write("same.MST", SurveyFile(1, 9));
  for (int i = 0; i < sonvert::kMaxRunFiles + 1; ++i) params_.m_files.Add(path.c_str());
  ASSERT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  ASSERT_EQ(boxes_.calls().size(), 1u);
  EXPECT_EQ(boxes_.calls()[0].text, "File limit has been reached!  Only 1000 files will be processed.");
  EXPECT_EQ(boxes_.calls()[0].owner, host_.hwnd());
  EXPECT_EQ(params_.m_run.fileCount, 1000);
  EXPECT_NE(params_.m_run.paths[999], nullptr);
  EXPECT_EQ(params_.m_files.GetSize(), 1001);  // the list keeps every file
}

TEST_F(ConversionRunTest, PrepareWithAnEmptyListStartsNothingAndTheNextReleasesItsBuffer) {
  ASSERT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  EXPECT_EQ(params_.m_run.state, sonvert::kRunPrepared);
  EXPECT_EQ(params_.m_run.fileCount, 0);
  EXPECT_NE(params_.m_mst.packetBuffer, nullptr);
  // The leak checker sees whether this releases the first buffer.
  ASSERT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  EXPECT_NE(params_.m_mst.packetBuffer, nullptr);
}

TEST_F(ConversionRunTest, AWorkerThatCannotStartLeavesNothingRunning) {
  addSurvey("first.MST", 3, 9);
  ASSERT_TRUE(sonvert::PrepareRun(params_, host_.hwnd()));
  CMstProcessThread::FailThreadStartForTesting(true);
  {
    CMstProcessThread thread(params_, host_.hwnd());
    EXPECT_FALSE(thread.started());
    EXPECT_EQ(thread.running, 0);
  }
  CMstProcessThread::FailThreadStartForTesting(false);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // no start or finish message
  EXPECT_TRUE(host_.events().empty());
}

TEST(SortFilesByAcquisitionTime, UnreadableTimesSortFirstAndEqualTimesKeepTheirOrder) {
  mst_test::ScopedTimeZone utc("UTC");
  plat::ScopedRecordingPresenter boxes;
  TempDir dir;
  const std::string ten = dir.write("ten.MST", SurveyFile(1, 10));
  const std::string nine = dir.write("nine.MST", SurveyFile(1, 9));
  const std::string nineToo = dir.write("nine_too.MST", SurveyFile(1, 9));
  const std::string missing = dir.file("missing.MST");
  const std::string noDate = dir.write("no_date.MST", mst_test::MstBuilder().value(mst_test::kPings, 0).finish());
  CStringArray files;
  for (const std::string& f : {ten, nine, missing, nineToo, noDate}) files.Add(f.c_str());
  sonvert::SortFilesByAcquisitionTime(files);
  std::vector<std::string> sorted;
  for (INT_PTR i = 0; i < files.GetSize(); ++i) sorted.emplace_back(files[i]);
  EXPECT_EQ(sorted, (std::vector<std::string>{missing, noDate, nine, nineToo, ten}));
}

}  // namespace
