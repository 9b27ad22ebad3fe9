// Progress slots, message spinning and the cancel test, seen from recording
// windows.
#include "gis/core/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "platform/messages/message_queue.h"
#include "testing/recording_window.h"
#include "platform/messages/window.h"

namespace {

// The messages a status window or a progress bar received, as text. The
// progress-bar and status-bar messages share numbers, so each window's log
// is read with its own names.
std::vector<std::string> BarLog(const msgtest::Recorder& rec) {
  std::vector<std::string> out;
  for (const msgtest::Received& r : rec.log()) {
    switch (r.message) {
      case WM_USER + 1:
        // The two limits share lParam, the lower in the low word and the upper in the high word.
        out.push_back("range " + std::to_string(r.wParam) + " " + std::to_string(LOWORD(r.lParam)) + ".." +
                      std::to_string(HIWORD(r.lParam)));
        break;
      case WM_USER + 2: out.push_back("pos " + std::to_string(r.wParam)); break;
      case WM_USER + 4: out.push_back("step " + std::to_string(r.wParam)); break;
      default: out.push_back("message " + std::to_string(r.message));
    }
  }
  return out;
}

std::vector<std::string> StatusLog(const msgtest::Recorder& rec) {
  std::vector<std::string> out;
  for (const msgtest::Received& r : rec.log()) {
    // The text is read through the recorded pointer only when the log is turned into strings, so
    // what it points to must still be alive then; the tests pass literals. For other messages the
    // pointer is not read.
    const char* text = reinterpret_cast<const char*>(r.lParam);
    if (r.message == WM_SETTEXT) out.push_back(std::string("text ") + text);
    else if (r.message == WM_USER + 1) out.push_back("part " + std::to_string(r.wParam) + " " + text);
    else out.push_back("message " + std::to_string(r.message));
  }
  return out;
}

std::vector<std::string> Positions(std::initializer_list<int> values) {
  std::vector<std::string> out;
  for (int v : values) out.push_back("pos " + std::to_string(v));
  return out;
}

// What the start of a progress sends to the bar. The order counts, because the logs are compared
// as whole vectors.
const std::vector<std::string> kReset = {"range 0 0..100", "step 1", "pos 0"};

class ProgressTest : public ::testing::Test {
 protected:
  ProgressTest() {
    status_ = msgtest::CreateRecordingWindow(status_rec_, "status");
    bar_ = msgtest::CreateRecordingWindow(bar_rec_, "bar");
    // Creating a window sends it messages of its own, so both logs are emptied before a test
    // begins.
    status_rec_.clear();
    bar_rec_.clear();
  }
  ~ProgressTest() override {
    // The slots, the spin setting and the escape flag outlive the fixture. They are cleared before
    // the windows are destroyed, so no slot keeps a dead handle and the next test starts from a
    // known state.
    for (int slot = 1; slot <= 10; ++slot) SetPrcntHandles(slot, nullptr, nullptr, 0);
    SPIN_MSG_ON(0);
    GIS_Escape(0);
    DestroyWindow(status_);
    DestroyWindow(bar_);
    MSG msg;
    // Messages a test has left waiting are thrown away, so they cannot reach the spinning checks
    // of a later test.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void Clear() {
    status_rec_.clear();
    bar_rec_.clear();
  }

  msgtest::Recorder status_rec_;
  msgtest::Recorder bar_rec_;
  HWND status_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(ProgressTest, CountedProgressShowsTheTextResetsTheBarAndSteps) {
  SetPrcntHandles(1, status_, bar_, -1);
  // For PRCENT the sign of the first argument chooses the action: 0 starts slot 1, a negative
  // number starts the slot of its absolute value, and a positive number advances that slot.
  // PCT_LONG ignores the sign and starts on a percentage of -1.
  PRCENT(0, 1, 10, 1, "Copying");
  EXPECT_EQ(StatusLog(status_rec_), std::vector<std::string>{"text Copying"});
  EXPECT_EQ(BarLog(bar_rec_), kReset);
  Clear();
  for (int i = 0; i < 5; ++i) PRCENT(1, 0, 0, 0, nullptr);
  EXPECT_EQ(BarLog(bar_rec_), Positions({10, 20, 30, 40, 50}));
  EXPECT_TRUE(StatusLog(status_rec_).empty());
}

TEST_F(ProgressTest, NumberOfCallsIsTheCountDividedByTheStepRoundedUp) {
  struct Case {
    int first, last, step;
    int advances;
    std::vector<std::string> expected;
  };
  // The number of items is |last - first| + 1, so 9 to 0 by 5 is 10 items in 2 calls, giving 50
  // and 100. Advancing past the final call sends 100 again, whereas PCT_LONG sends only changes.
  const std::vector<Case> cases = {
      {0, 9, 3, 5, Positions({25, 50, 75, 100, 100})},  // 10 items in 4 calls
      {0, 0, 5, 2, Positions({100, 100})},              // step beyond the count
      {0, 2, 5, 1, Positions({100})},
      {1, 4, 0, 4, Positions({25, 50, 75, 100})},       // step 0 counts as 1
      {9, 0, 5, 2, Positions({50, 100})},               // last before first
      {0, 2, 1, 3, Positions({33, 67, 100})},           // rounded to nearest
  };
  SetPrcntHandles(2, status_, bar_, 2);
  for (const Case& c : cases) {
    PRCENT(-2, c.first, c.last, c.step, "Working");
    EXPECT_EQ(StatusLog(status_rec_), std::vector<std::string>{"part 2 Working"});
    Clear();
    for (int i = 0; i < c.advances; ++i) PRCENT(2, 0, 0, 0, nullptr);
    EXPECT_EQ(BarLog(bar_rec_), c.expected) << c.first << ".." << c.last << " step " << c.step;
    Clear();
  }
}

TEST_F(ProgressTest, StatusPartZeroIsWindowTextForCountsAndAPartForPercentages) {
  SetPrcntHandles(4, status_, bar_, 0);
  PRCENT(-4, 0, 1, 1, "Counting");
  PCT_LONG(4, -1, "Percent");
  EXPECT_EQ(StatusLog(status_rec_), (std::vector<std::string>{"text Counting", "part 0 Percent"}));
  Clear();
  // Part -1 stands for no part at all, so the text goes to the window itself for percentages as
  // well.
  SetPrcntHandles(4, status_, bar_, -1);
  PCT_LONG(-4, -1, "Plain");
  EXPECT_EQ(StatusLog(status_rec_), std::vector<std::string>{"text Plain"});
}

TEST_F(ProgressTest, PercentProgressSendsOnlyChanges) {
  // Without a status window the start text has nowhere to go, but the bar must still be reset.
  SetPrcntHandles(3, nullptr, bar_, -1);
  PCT_LONG(3, -1, "ignored without a status window");
  EXPECT_EQ(BarLog(bar_rec_), kReset);
  Clear();
  PCT_LONG(3, 0, nullptr);    // the start showed 0 already
  PCT_LONG(3, 150, nullptr);  // limited to 100
  PCT_LONG(3, 100, nullptr);  // no change
  PCT_LONG(3, 42, nullptr);
  PCT_LONG(-3, 42, nullptr);  // the slot number's sign does not matter
  EXPECT_EQ(BarLog(bar_rec_), Positions({100, 42}));
}

TEST_F(ProgressTest, SlotsOutOfRangeUnregisteredOrWithoutABarDoNothing) {
  SetPrcntHandles(0, status_, bar_, -1);
  SetPrcntHandles(11, status_, bar_, -1);
  // This slot has a status window but no bar, and even its text must not be shown.
  SetPrcntHandles(5, status_, nullptr, -1);
  // Valid slots run from 1 to 10: 0, 11 and -11 are out of range, 5 has no bar and 6 was never
  // registered.
  for (int slot : {0, 5, 6, 11, -11}) {
    PRCENT(slot, 0, 9, 1, "x");
    // A positive number makes this an advance. For 0 and -11 it advances slot 1, which is not
    // registered here, so handles given for slot 0 would show up if they had landed in slot 1.
    PRCENT(slot > 0 ? slot : 1, 0, 9, 1, "x");
    PCT_LONG(slot, -1, "x");
    PCT_LONG(slot, 50, "x");
  }
  EXPECT_TRUE(StatusLog(status_rec_).empty());
  EXPECT_TRUE(BarLog(bar_rec_).empty());
}

TEST_F(ProgressTest, WithoutSpinningStopitNeverPumpsAndReportsTheEscapeFlag) {
  // The message stays queued for the whole test, and the count of 0 at the end shows that no call
  // in between dispatched it.
  ASSERT_TRUE(PostMessage(bar_, WM_USER + 100, 0, 0));
  EXPECT_EQ(STOPIT(nullptr), 0);
  EXPECT_EQ(SPIN_ALL(), 0);
  EXPECT_EQ(bar_rec_.count(WM_USER + 100), 0u);

  EXPECT_EQ(GIS_Escape(1), 0);
  EXPECT_EQ(STOPIT(nullptr), -2);
  EXPECT_EQ(STOPIT(nullptr), -2);  // the flag stays set
  EXPECT_EQ(GIS_Escape(static_cast<char>(255)), 1);
  EXPECT_EQ(GIS_Escape(0), -1);  // the previous value, sign-extended
  EXPECT_EQ(STOPIT(nullptr), 0);
  EXPECT_EQ(bar_rec_.count(WM_USER + 100), 0u);
}

TEST_F(ProgressTest, SpinningDispatchesWaitingMessagesAndPassesQuitOn) {
  SPIN_MSG_ON(1);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessage(bar_, WM_USER + 100, i, 0));
  EXPECT_EQ(SPIN_MSG(), 0);
  // SPIN_MSG dispatches a single message per call, while STOPIT empties the queue: the count goes
  // from 1 to 3.
  EXPECT_EQ(bar_rec_.count(WM_USER + 100), 1u);
  EXPECT_EQ(STOPIT(nullptr), 0);
  EXPECT_EQ(bar_rec_.count(WM_USER + 100), 3u);

  // Quit comes first, before the escape flag, and is posted again.
  GIS_Escape(1);
  PostQuitMessage(7);
  EXPECT_EQ(STOPIT(nullptr), -1);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // The exit code is lost on the way: quit was posted with 7 and comes back with 0.
  EXPECT_EQ(msg.wParam, 0u);
  // PeekMessage has taken the quit message out of the queue, so the escape flag set before it now
  // gets its turn.
  EXPECT_EQ(STOPIT(nullptr), -2);

  // Starting a progress lets waiting messages through.
  GIS_Escape(0);
  SetPrcntHandles(1, nullptr, bar_, -1);
  ASSERT_TRUE(PostMessage(status_, WM_USER + 101, 0, 0));
  PCT_LONG(1, -1, nullptr);
  EXPECT_EQ(status_rec_.count(WM_USER + 101), 1u);
}

struct FakeImageContext {
  // This member puts the escape byte at a nonzero offset, so STOPIT must use the address the
  // callback returns and not the start of the context.
  int other;
  unsigned char escape;
};

unsigned char* FakeEscapeByte(IMAGE_CONTEXT* ctx) { return &reinterpret_cast<FakeImageContext*>(ctx)->escape; }

TEST_F(ProgressTest, AnImageWindowsEscapeByteStopsOnce) {
  // STOPIT finds the escape byte of an image context through this callback. The fixture does not
  // reset it, so the test has to set it back to null at its end.
  krv::SetImageEscapeByteFn(FakeEscapeByte);
  FakeImageContext window{0, 1};
  auto* ctx = reinterpret_cast<IMAGE_CONTEXT*>(&window);
  EXPECT_EQ(STOPIT(ctx), -2);
  // Reporting the stop clears the byte, which is why the next STOPIT answers 0. The global flag,
  // in contrast, stays set until GIS_Escape changes it.
  EXPECT_EQ(window.escape, 0);
  EXPECT_EQ(STOPIT(ctx), 0);
  window.escape = 255;
  GIS_Escape(1);
  EXPECT_EQ(STOPIT(ctx), -2);  // the escape flag answers first
  // The byte was not consulted, so it is not cleared either and could still stop a later call.
  EXPECT_EQ(window.escape, 255);
  krv::SetImageEscapeByteFn(nullptr);
}

TEST_F(ProgressTest, SpinScopeRestoresSpinningAndClearsTheEscapeFlag) {
  SPIN_MSG_ON(0x102);  // the low byte counts
  // SPIN_MSG_ON returns the previous setting: 0x102 keeps only its low byte, which is 2. This call
  // also leaves spinning off for the scopes below.
  EXPECT_EQ(SPIN_MSG_ON(0), 2);
  {
    CSpin_Msg spin;
    GIS_Escape(1);
    // Setting 1 where 1 is already in force reads the value without changing it, and shows that
    // the default scope has switched spinning on.
    EXPECT_EQ(SPIN_MSG_ON(1), 0x01);
    {
      CSpin_Msg off(0);
      EXPECT_EQ(SPIN_MSG_ON(0), 0);
    }
    EXPECT_EQ(STOPIT(nullptr), 0);  // the inner scope cleared the flag
  }
  // The outer scope has put back the 0 that was in force before it.
  EXPECT_EQ(SPIN_MSG_ON(0), 0);
}

}  // namespace
