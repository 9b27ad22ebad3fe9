// The run driven through DLLOrvoMosaic as the acquisition host drives it:
// the state table and its result codes, the worker windows, wait and
// no-wait modes with the named event, notices to a map program's window on
// its own thread, and the track line.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gis/raster/kif_access.h"
#include "gis/vector/vector_access.h"
#include "mosaic/map_notices.h"
#include "mosaic/mosaic_run.h"
#include "mosaic/tests/run_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"

namespace mosaic {
namespace {

using namespace mosaictest;

// Drives whole mosaic runs through one entry point and judges them from outside: by result codes,
// by cells and track objects read back from disk, and by the notices a window on another thread
// recorded. The RunTest fixture wraps the commands, whose working order is settings, start, input
// header, pings, close. Pings are painted in batches on a worker thread and the last batch is
// painted only at the close, so painted cells, tracks and notices are checked after the close has
// returned. The library keeps its state for the whole process, so the fixture closes any run a
// test leaves open.
constexpr double kX = 500000, kY = 6000000;

// A stand-in of the map program: a titled window on its own thread that
// records the notices it gets. While `hold` is set it keeps each notice
// waiting, which keeps the painter busy.
class FakeMapProgram {
 public:
  struct Notice {
    std::int32_t type, sender, file_flag;
    std::string path;
    double x_min, x_max, y_min, y_max;
    std::uint32_t from;  // wParam: the sending window
  };

  // Returns only once the window exists: the new thread hands its handle back through the promise,
  // and the constructor waits on the future. That wait also keeps `title` valid while the thread
  // uses it. The thread starts in the body, when the mutex, the condition variable and the flags
  // are already constructed, since Proc uses them.
  explicit FakeMapProgram(const char* title, bool hold = false) : hold_(hold) {
    std::promise<HWND> ready;
    auto window = ready.get_future();
    thread_ = std::thread([this, title, r = std::move(ready)]() mutable {
      WNDCLASS wc{};
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "FakeMapProgram";
      RegisterClass(&wc);
      HWND w = CreateWindow("FakeMapProgram", title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      // Messages sent during CreateWindow arrive before this pointer is stored, which is why Proc
      // has to cope with a null `self`.
      SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      r.set_value(w);
      MSG m;
      while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
      DestroyWindow(w);
    });
    window_ = window.get();
  }
  // The order matters: a Proc still holding a notice would not return to the message loop, so the
  // quit message would stay unread and join would hang. Release comes first for that reason.
  ~FakeMapProgram() {
    Release();
    // PostQuitMessage acts on the calling thread's queue, so the request goes through a private
    // message that Proc handles on the window's own thread. The loop then ends, and the window is
    // destroyed by the thread that created it.
    PostMessage(window_, WM_CLOSE + 0x300, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  void Release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    cv_.notify_all();
  }
  // Waits until a notice is being held.
  void WaitHeld() {
    // `held_` is set by the first notice and not cleared again, so this returns at once if a
    // notice has already arrived, even one that has since been released.
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return held_; });
  }
  // Returns a copy taken under the lock, because the window's thread may be appending at the same
  // moment.
  std::vector<Notice> notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  // Runs on the window's thread. WM_COPYDATA is a sent message, so its sender stays blocked until
  // this returns; waiting in here is what holds the painter up.
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<FakeMapProgram*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (m == WM_CLOSE + 0x300) {
      PostQuitMessage(0);
      return 0;
    }
    if (m != WM_COPYDATA || self == nullptr) return DefWindowProc(h, m, w, l);
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
    EXPECT_EQ(copy->dwData, 1u);
    EXPECT_EQ(copy->cbData, 308u);
    const auto* p = static_cast<const std::uint8_t*>(copy->lpData);
    // The record is read by byte offset: size at 0, type at 4, sender at 8, 260 bytes of path from
    // 12, the flag at 272, then four doubles from 276. That adds up to the 308 bytes checked
    // above: 276 + 4 * 8 = 308.
    Notice n{le::i32(p, 4), le::i32(p, 8), le::i32(p, 272), Text(Bytes(p, p + 308), 12, 260),
             le::f64(p, 276), le::f64(p, 284), le::f64(p, 292), le::f64(p, 300),
             IdFromHwnd(reinterpret_cast<HWND>(w))};
    EXPECT_EQ(le::i32(p, 0), 308);
    std::unique_lock lock(self->mutex_);
    self->notices_.push_back(n);
    self->held_ = true;
    self->cv_.notify_all();
    // The wait gives up the mutex while it blocks, so notices(), WaitHeld() and Release() can
    // still get in. Without `hold_` the condition is true at once and the notice passes straight
    // through.
    self->cv_.wait(lock, [&] { return !self->hold_; });
    return 0;
  }

  std::thread thread_;
  HWND window_ = nullptr;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool hold_;
  bool held_ = false;
  std::vector<Notice> notices_;
};

// Fixture shared by the run tests. TearDown runs before the members are destroyed, so a run still
// open is closed while the identity conversion and the recording presenter are in place and the
// temporary directory still exists.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = MakeSetup(0.5f);
    header_ = XvfFileHeader(0, {{1, 1, 100}, {2, 1, 100}});
  }
  void TearDown() override {
    // The result is ignored on purpose: after a test that closed its own run this returns
    // kWrongState.
    DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr);
    SetMosaicDialogs(nullptr);
  }

  int Settings() { return DLLOrvoMosaic(nullptr, kCmdSetParameter, kParamSetup, setup_.get()); }
  int Param(int subtype, std::int32_t v) { return DLLOrvoMosaic(nullptr, kCmdSetParameter, subtype, &v); }
  // Passes the name in a 260-byte buffer because the library writes the path it settled on back
  // into it. The text up to the first NUL is kept in `returned_`, so a test can compare it with
  // what it asked for.
  int Start(int command, int subtype, std::string name) {
    name.resize(260, '\0');
    const int rc = DLLOrvoMosaic(nullptr, command, subtype, name.data());
    returned_ = name.c_str();
    return rc;
  }
  int Header() { return DLLOrvoMosaic(nullptr, kCmdInputHeader, 0, header_.data()); }
  // Ping k of a line due north, half a cell apart, every sample `value`.
  static Bytes PingAt(int k, std::uint8_t value = 120) {
    Ping p;
    p.sensor_x = kX;
    p.sensor_y = kY + 0.5 * k;
    p.heading = 360;
    p.chans = TwoChannels(100, value, 25);
    return p.Write();
  }
  int AddPing(int k) {
    Bytes b = PingAt(k);
    return DLLOrvoMosaic(nullptr, kCmdAddPing, 0, b.data());
  }
  // Reads one painted cell from the finished file. A failed open or read gives 0, which differs
  // from the 120 the tests paint, so it shows up as a failed comparison.
  std::uint8_t CellAt(const std::string& path, double x, double y) {
    C_KIF kif;
    if (kif.Open(path.c_str(), 1, 0, nullptr) != 0) return 0;
    const double ox = GridOriginX(0.5), oy = GridOriginY(0.5);
    // Rounds to the nearest cell by adding a half before truncating: a point 10.3 east of the
    // origin gives 20.6 + 0.5 = 21.1, hence column 21. Rows count southwards, so y is subtracted
    // from the origin.
    const int col = static_cast<int>(std::trunc((x - ox) / 0.5 + 0.5));
    const int row = static_cast<int>(std::trunc((oy - y) / 0.5 + 0.5));
    char v = 0;
    if (kif.GetLine(col, row, &v, 1) != 0) return 0;
    return static_cast<std::uint8_t>(v);
  }

  TempDir dir_;
  IdentityConversion conversion_;
  plat::ScopedRecordingPresenter boxes_;
  std::unique_ptr<MOSAIC_SETUP> setup_;
  Bytes header_;
  std::string returned_;
};

TEST_F(RunTest, CommandsOutOfTurnGiveTheirCodes) {
  struct Case {
    int command, subtype, want;
    const char* what;
  };
  std::int32_t value = 0;
  const Case unconfigured[] = {
      {7, 0, 0, "unknown command"},          {0, 0, 0, "command 0"},
      {kCmdStartWait, 0, kNoSettings, "start without settings"},
      {kCmdStartNoWait, 2, kNoSettings, "no-wait start without settings"},
      {kCmdAddPing, 0, kWrongState, "ping without a run"},
      {kCmdInputHeader, 0, kWrongState, "input file before settings"},
      {kCmdClose, 0, kWrongState, "close without a run"},
      {kCmdSetParameter, 7, kBadInputHeader, "unknown parameter"},
  };
  // A cancelled save dialog leaves the library unconfigured, whatever ran
  // before in this process.
  ASSERT_EQ(Settings(), 0);
  // An empty name with kStartNamed goes to the save dialog, and with no dialogs installed that
  // counts as a cancel. The cancel drops the settings just given, which is the state the table
  // needs.
  ASSERT_EQ(Start(kCmdStartWait, kStartNamed, ""), kDialogCancelled);
  for (const Case& c : unconfigured) {
    std::string name = dir_.file("a.ZRB_QIF");
    name.resize(260, '\0');
    // The data pointer has to suit the command: a 32-bit value for a parameter, the 1024-byte
    // header for an input file, and a full 260-byte name buffer for the rest.
    void* data = c.command == kCmdSetParameter ? static_cast<void*>(&value)
                 : c.command == kCmdInputHeader ? static_cast<void*>(header_.data())
                                                : static_cast<void*>(name.data());
    EXPECT_EQ(DLLOrvoMosaic(nullptr, c.command, c.subtype, data), c.want) << c.what;
  }
  ASSERT_EQ(Settings(), 0);
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdInputHeader, 1, header_.data()), kBadInputHeader);
  ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("a.ZRB_QIF")), 0);
  // The run has started, but pings are refused until an input header has been accepted.
  EXPECT_EQ(AddPing(0), kWrongState) << "ping before the input file";
  // Settings while running are refused and leave the run's copy alone.
  setup_->cell_x = 3;
  EXPECT_EQ(Settings(), kNoSettings);
  EXPECT_EQ(TheMosaicRun().setup.cell_x, 0.5f);
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdStartWait, 2, returned_.data()), kWrongState) << "second start";
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), kWrongState);
  // The settings survive the close.
  EXPECT_EQ(Start(kCmdStartNoWait, kStartExactPath, dir_.file("b.ZRB_QIF")), 0);
}

TEST_F(RunTest, StartNamesTheOutputAndBringsUpBothWorkerWindows) {
  ASSERT_EQ(Settings(), 0);
  ASSERT_EQ(Start(kCmdStartWait, kStartNamed, dir_.file("line7.dat")), 0);
  EXPECT_EQ(returned_, dir_.file("line7.ZRB_QIF"));
  EXPECT_EQ(ReadFile(returned_).size() > 0, true);
  HWND geo = FindWindow(nullptr, "GEOWINDOW");
  HWND gis = FindWindow(nullptr, "GISWINDOW");
  ASSERT_NE(geo, nullptr);
  ASSERT_NE(gis, nullptr);
  EXPECT_NE(GetWindowThreadProcessId(geo, nullptr), GetCurrentThreadId());
  EXPECT_NE(GetWindowThreadProcessId(geo, nullptr), GetWindowThreadProcessId(gis, nullptr));
  char cls[32];
  GetClassName(geo, cls, sizeof cls);
  EXPECT_STREQ(cls, "GEOCLASS");
  EXPECT_FALSE(IsWindowVisible(geo));
  // No map program: the start beeps.
  EXPECT_EQ(boxes_.beeps(), std::vector<UINT>{0xFFFFFFFF});
  // While the painter is idle the named event is signalled.
  HANDLE observer = OpenEvent(SYNCHRONIZE, FALSE, kMosaicEventName);
  ASSERT_NE(observer, nullptr);
  // A zero timeout only samples the state, so a reset event fails the check instead of blocking
  // the test.
  EXPECT_EQ(WaitForSingleObject(observer, 0), WAIT_OBJECT_0);
  // A named event exists as long as any handle to it is open. This one must be closed first, or
  // the OpenEvent after the close would succeed whatever the run did with its own handle.
  CloseHandle(observer);
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  EXPECT_FALSE(IsWindow(geo));
  EXPECT_FALSE(IsWindow(gis));
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, kMosaicEventName), nullptr);

  // An exact path is used as it stands.
  ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("line8.dat")), 0);
  EXPECT_EQ(returned_, dir_.file("line8.dat"));
}

TEST_F(RunTest, OutputExtensionIsForcedOnTheFileNameOnly) {
  char out[260];
  // Only a dot after the last separator counts, with either kind of slash. The dot in
  // "/s.v2/line7" belongs to a directory, so the extension is appended; "a.b.c" loses just its
  // last part.
  const std::pair<const char*, const char*> cases[] = {
      {"/s/line7.dat", "/s/line7.ZRB_QIF"},
      {"/s.v2/line7", "/s.v2/line7.ZRB_QIF"},
      {"D:\\survey.1\\line7", "D:\\survey.1\\line7.ZRB_QIF"},
      {"a.b.c", "a.b.ZRB_QIF"},
  };
  for (const auto& [in, want] : cases) {
    ForceMosaicExtension(in, out);
    EXPECT_STREQ(out, want) << in;
  }
}

TEST_F(RunTest, CancelledSaveDialogRequiresTheSettingsAgain) {
  ASSERT_EQ(Settings(), 0);
  EXPECT_EQ(Start(kCmdStartWait, kStartNamed, ""), kDialogCancelled);
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, kMosaicEventName), nullptr);
  // A valid name does not help here: the cancel has put the library back to unconfigured, so
  // kNoSettings is the answer until the settings are given again.
  EXPECT_EQ(Start(kCmdStartWait, kStartNamed, dir_.file("x")), kNoSettings);
}

// A class of the worker's name whose windows refuse to be created.
LRESULT RefuseCreation(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Answering FALSE to WM_NCCREATE makes CreateWindow fail and return null, although the class
  // itself is registered properly.
  return m == WM_NCCREATE ? FALSE : DefWindowProc(h, m, w, l);
}

TEST_F(RunTest, StartFailsWhenAWorkerWindowDoesNotComeUp) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &RefuseCreation;
  wc.lpszClassName = "GISCLASS";
  // The name must be free or RegisterClass below fails. The result is not checked, since no such
  // class exists when this test runs first.
  UnregisterClass("GISCLASS", nullptr);  // an earlier run's class
  ASSERT_NE(RegisterClass(&wc), 0);
  ASSERT_EQ(Settings(), 0);
  EXPECT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("w.ZRB_QIF")), kNoWorker);
  // Nothing runs on: no painter window, no event left reset behind.
  EXPECT_EQ(FindWindow(nullptr, "GEOWINDOW"), nullptr);
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, kMosaicEventName), nullptr);
  EXPECT_EQ(AddPing(0), kWrongState);
  // The refusing class has to go before the next start, which needs a GISCLASS whose windows can
  // be created.
  ASSERT_TRUE(UnregisterClass("GISCLASS", nullptr));
  // Still configured.
  EXPECT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("w.ZRB_QIF")), 0);
}

TEST_F(RunTest, EventHeldResetElsewhereDoesNotHangTheRun) {
  // Manual-reset and initially unsignalled, created before the run starts. Creating a named event
  // that already exists just opens it and ignores the initial state, so the run has to signal it
  // itself; otherwise a wait for the idle painter would have nothing to end it.
  HANDLE stale = CreateEvent(nullptr, TRUE, FALSE, kMosaicEventName);
  ASSERT_EQ(Settings(), 0);
  ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("e.ZRB_QIF")), 0);
  EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_OBJECT_0);
  ASSERT_EQ(Header(), 0);
  for (int k = 0; k < 60; ++k) ASSERT_EQ(AddPing(k), 0) << k;
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  CloseHandle(stale);
}

TEST_F(RunTest, BothModesPaintEveryPingAndSendNotices) {
  for (int command : {kCmdStartWait, kCmdStartNoWait}) {
    SCOPED_TRACE(command);
    FakeMapProgram map("Survey - VeltraMap [line 7]");
    ASSERT_EQ(Settings(), 0);
    ASSERT_EQ(Param(kParamNotifyMap, 1), 0);
    const std::string path = dir_.file("m" + std::to_string(command) + ".ZRB_QIF");
    ASSERT_EQ(Start(command, kStartExactPath, path), 0);
    EXPECT_EQ(TheMosaicRun().map_window, map.window());
    ASSERT_EQ(Header(), 0);
    const HWND geo = FindWindow(nullptr, "GEOWINDOW");
    // The painter answers the map program's 20-byte record.
    std::int32_t ack[5] = {20, 3, 0, 0, 0};
    COPYDATASTRUCT cds{0, 20, ack};
    EXPECT_EQ(SendMessage(geo, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    cds.cbData = 16;
    EXPECT_EQ(SendMessage(geo, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);

    int busy = 0;
    for (int k = 0; k < 80;) {
      const int rc = AddPing(k);
      // kBusy is accepted only in no-wait mode. A refused ping is offered again with the same k,
      // so both modes end up delivering the same 80 pings and the checks below can be shared.
      ASSERT_TRUE(rc == 0 || (rc == kBusy && command == kCmdStartNoWait)) << rc;
      if (rc == kBusy) {
        ++busy;
        std::this_thread::yield();
      } else {
        ++k;
      }
    }
    ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
    // Both ends of the line are painted.
    EXPECT_EQ(CellAt(path, kX - 5, kY + 1), 120);
    EXPECT_EQ(CellAt(path, kX + 5, kY + 39), 120);

    const auto notices = map.notices();
    // The file notice comes first and names the painter's window both in the record and in wParam.
    // The area notices that follow carry sender 0 and an empty path.
    ASSERT_GE(notices.size(), 3u);  // the file, then at least two batches
    EXPECT_EQ(notices[0].type, kFileNotice);
    EXPECT_EQ(notices[0].path, path);
    EXPECT_EQ(notices[0].file_flag, 1);
    EXPECT_EQ(static_cast<std::uint32_t>(notices[0].sender), IdFromHwnd(geo));
    EXPECT_EQ(notices[0].from, IdFromHwnd(geo));
    double north = 0;
    for (std::size_t i = 1; i < notices.size(); ++i) {
      EXPECT_EQ(notices[i].type, kAreaNotice);
      EXPECT_EQ(notices[i].sender, 0);
      EXPECT_EQ(notices[i].path, "");
      EXPECT_LT(notices[i].x_min, kX - 20);
      EXPECT_GT(notices[i].x_max, kX + 20);
      EXPECT_LT(notices[i].y_min, notices[i].y_max);
      north = std::max(north, notices[i].y_max);
    }
    // The last batch, painted at the close, was announced too.
    EXPECT_GE(north, kY + 39.5);
  }
}

TEST_F(RunTest, NoNoticesWhenSwitchedOffOrNoWindowMatches) {
  FakeMapProgram other("Survey chart");
  FakeMapProgram map("veltramap");
  ASSERT_EQ(Settings(), 0);
  ASSERT_EQ(Param(kParamNotifyMap, 0), 0);
  ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, dir_.file("n.ZRB_QIF")), 0);
  // Switching the notices off does not stop the search for the window: it is still found, and the
  // start therefore does not beep.
  EXPECT_EQ(TheMosaicRun().map_window, map.window()) << "found in any case";
  EXPECT_TRUE(boxes_.beeps().empty());
  ASSERT_EQ(Header(), 0);
  for (int k = 0; k < 40; ++k) ASSERT_EQ(AddPing(k), 0);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  EXPECT_TRUE(map.notices().empty());
  EXPECT_TRUE(other.notices().empty());
}

TEST_F(RunTest, NoWaitCloseWaitsForABusyPainterAndLosesNoBatch) {
  FakeMapProgram map("VELTRAMAP", /*hold=*/true);
  ASSERT_EQ(Settings(), 0);
  ASSERT_EQ(Param(kParamNotifyMap, 1), 0);
  const std::string path = dir_.file("busy.ZRB_QIF");
  ASSERT_EQ(Start(kCmdStartNoWait, kStartExactPath, path), 0);
  ASSERT_EQ(Header(), 0);
  // The first full batch is posted; the painter then waits on the map
  // program, so a later batch finds it busy.
  int k = 0, rc = 0;
  // The loop increments k once more after the refused call. If ping 40 is refused, k ends at 41,
  // so the refused ping is k - 1 and the last one accepted is k - 2.
  for (; k < 200 && rc != kBusy; ++k) rc = AddPing(k);
  ASSERT_EQ(rc, kBusy);
  // kBusy alone does not show that the painter has reached the map window. Once a notice is held
  // the painter cannot finish, so the next ping is certain to be refused too.
  map.WaitHeld();
  EXPECT_EQ(AddPing(k), kBusy);
  // Released only once the close is under way (or done: the close does not
  // depend on when).
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    map.Release();
  });
  // The close blocks until the painter is free, so the release has to come from another thread;
  // calling it after the close on this one would deadlock.
  EXPECT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  release.join();
  EXPECT_EQ(FindWindow(nullptr, "GEOWINDOW"), nullptr);
  // The pings taken before the busy one are all painted.
  EXPECT_EQ(CellAt(path, kX - 5, kY + 1), 120);
  // The last accepted ping sits at kY + 0.5 * (k - 2). Finding it painted shows that the close
  // also flushed the pings still waiting in the unfinished batch.
  EXPECT_EQ(CellAt(path, kX + 5, kY + 0.5 * (k - 2)), 120);
}

// Object strings of a track set, in file order.
std::vector<std::vector<std::pair<double, double>>> TrackSegments(const std::string& object_path) {
  std::vector<std::vector<std::pair<double, double>>> out;
  CVector vec;
  // A set that cannot be opened gives an empty list, which the callers' size checks then report.
  if (vec.Open(object_path.c_str(), 0) != 0) return out;
  do {
    EXPECT_EQ(vec.GetObjectHeader()->type, 2);
    const int n = vec.CheckObjectString(0);
    // Holds n points as x, y pairs, point i at 2 * i and 2 * i + 1. A negative count from
    // CheckObjectString is treated as no points instead of becoming a huge size.
    std::vector<double> pts(2 * static_cast<std::size_t>(std::max(n, 0)));
    VV_HEAD head;
    vec.GetObjectString(0, &head, reinterpret_cast<double(*)[2]>(pts.data()));
    std::vector<std::pair<double, double>> s;
    for (int i = 0; i < n; ++i) s.emplace_back(pts[2 * i], pts[2 * i + 1]);
    out.push_back(s);
  } while (vec.SetNextObject() == 0);
  return out;
}

TEST_F(RunTest, TrackLineGetsASegmentEveryTenthPingAndOneAtTheClose) {
  char vob[256], vtx[256], vlb[256];
  TrackSetNames("D:\\survey\\line7.ZRB_QIF", vob, vtx, vlb);
  EXPECT_STREQ(vob, "D:\\survey\\line7_track.ZRB_VOB");
  EXPECT_STREQ(vtx, "D:\\survey\\line7_track.ZRB_VTX");
  EXPECT_STREQ(vlb, "D:\\survey\\line7_track.ZRB_VLB");

  const std::string path = dir_.file("line7.ZRB_QIF");
  WriteFile(dir_.file("line7_track.ZRB_VOB"), Bytes(10, 1));  // replaced
  ASSERT_EQ(Settings(), 0);
  // The second pass writes to the same path. Had it appended to the first track, there would be
  // six segments instead of three.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, path), 0);
    ASSERT_EQ(Header(), 0);
    for (int k = 0; k < 25; ++k) ASSERT_EQ(AddPing(k), 0);
    ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
    // A new run replaces the track of the last one.
    const auto segs = TrackSegments(dir_.file("line7_track.ZRB_VOB"));
    ASSERT_EQ(segs.size(), 3u);
    // Ping numbers at the ends of each segment. Pings 0 to 24 give segments at pings 10 and 20,
    // and the close joins 20 to 24; in northing the last one runs from kY + 10 to kY + 12.
    const double ends[3][2] = {{0, 10}, {10, 20}, {20, 24}};
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(segs[i].size(), 2u);
      EXPECT_NEAR(segs[i][0].second, kY + 0.5 * ends[i][0], 1e-6) << i;
      EXPECT_NEAR(segs[i][1].second, kY + 0.5 * ends[i][1], 1e-6) << i;
      EXPECT_NEAR(segs[i][0].first, kX, 1e-6);
    }
  }
}

// The dialog table holds plain function pointers that cannot capture anything, so the path goes in
// and the call count comes out through these globals.
int g_merge_calls = 0;
std::string g_merge_path;
int ChooseMergeOutput(MosaicRun* run, HWND) {
  ++g_merge_calls;
  run->dialog.overwrite = 0;
  std::snprintf(run->output_path, sizeof run->output_path, "%s", g_merge_path.c_str());
  return 0;
}

TEST_F(RunTest, RunMergingIntoAMosaicAppendsToItsTrack) {
  const std::string path = dir_.file("merge.ZRB_QIF");
  ASSERT_EQ(Settings(), 0);
  ASSERT_EQ(Start(kCmdStartWait, kStartExactPath, path), 0);
  ASSERT_EQ(Header(), 0);
  // Eleven pings, 0 to 10, end exactly on a segment boundary. The close has nothing left to add,
  // hence the single segment expected below.
  for (int k = 0; k < 11; ++k) ASSERT_EQ(AddPing(k), 0);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  ASSERT_EQ(TrackSegments(dir_.file("merge_track.ZRB_VOB")).size(), 1u);

  // The save dialog's choice "merge" (overwrite unchecked).
  static const MosaicDialogs dialogs{&ChooseMergeOutput, nullptr, nullptr};
  SetMosaicDialogs(&dialogs);
  g_merge_path = path;
  g_merge_calls = 0;
  ASSERT_EQ(Start(kCmdStartWait, kStartNamed, ""), 0);
  EXPECT_EQ(g_merge_calls, 1);
  ASSERT_EQ(Header(), 0);
  for (int k = 20; k < 31; ++k) ASSERT_EQ(AddPing(k), 0);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  const auto segs = TrackSegments(dir_.file("merge_track.ZRB_VOB"));
  ASSERT_EQ(segs.size(), 2u);
  // The second run begins at ping 20, so its segment starts at kY + 0.5 * 20 = kY + 10. It is not
  // joined to the first run's end at kY + 5.
  EXPECT_NEAR(segs[1][0].second, kY + 10, 1e-6);
  // Both runs' pings are in the mosaic.
  EXPECT_EQ(CellAt(path, kX - 5, kY + 1), 120);
  // Only the second run, covering kY + 10 to kY + 15, reaches this cell, and only the first
  // reaches the one at kY + 1. Together they show that the merge kept the old cells and added the
  // new ones.
  EXPECT_EQ(CellAt(path, kX - 5, kY + 14), 120);
}

}  // namespace
}  // namespace mosaic
