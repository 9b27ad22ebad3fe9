/*
 * Checks how timers queue, repeat, merge, dispatch and stop on this message layer. The tests arm a
 * timer with SetTimer, take its WM_TIMER messages through GetMessage, PeekMessage or a pumping
 * worker thread, and then kill it. Deliveries to a window are counted by a Recorder; those to a
 * timer procedure go to file-level atomics, because the procedure is a plain function with no
 * place for context. Everything runs on the real clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/messages/message_queue.h"
#include "testing/recording_window.h"
#include "platform/messages/window.h"

using msgtest::CreateRecordingWindow;
using msgtest::PumpUntil;
using msgtest::Recorder;
using msgtest::WindowThread;

namespace {

constexpr UINT kGuardMessage = WM_APP + 99;

// Posts kGuardMessage to `hwnd` after a generous time unless cancelled, so
// that a GetMessage loop waiting for a timer cannot hang the test.
class Guard {
 public:
  explicit Guard(HWND hwnd)
      : thread_([this, hwnd] {
          std::unique_lock lock(mu_);
          // wait_for returns the predicate's value, so the post happens only when five seconds
          // pass without a cancel. The predicate also catches a cancel that came before the wait
          // began.
          if (!cv_.wait_for(lock, std::chrono::seconds(5), [&] { return cancelled_; }))
            PostMessage(hwnd, kGuardMessage, 0, 0);
        }) {}
  ~Guard() {
    {
      std::lock_guard lock(mu_);
      cancelled_ = true;
    }
    cv_.notify_all();
    // The thread uses this object's members, so they must outlive it.
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool cancelled_ = false;
  // Declared last: members are built in this order, and the thread uses the three above as soon as
  // it starts.
  std::thread thread_;
};

}  // namespace

TEST(TimerTest, AWindowTimerRepeatsThroughGetMessageUntilKilled) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec);
  ASSERT_EQ(SetTimer(hwnd, 9, 10, nullptr), 9u);
  {
    Guard guard(hwnd);
    MSG msg;
    int timers = 0;
    // GetMessage gives 0 for WM_QUIT and -1 on failure, so both end the loop. The guard posts to
    // this same window, so its message passes the filter.
    while (timers < 3 && GetMessage(&msg, hwnd, 0, 0) > 0) {
      ASSERT_NE(msg.message, kGuardMessage) << "the timer never came";
      if (msg.message != WM_TIMER) continue;
      EXPECT_EQ(msg.hwnd, hwnd);
      EXPECT_EQ(msg.wParam, 9u);
      DispatchMessage(&msg);
      ++timers;
    }
  }
  EXPECT_EQ(rec.count(WM_TIMER), 3u);
  EXPECT_TRUE(KillTimer(hwnd, 9));
  EXPECT_FALSE(KillTimer(hwnd, 9));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // several periods
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST(TimerTest, TimersYieldToPostedMessagesAndMissedPeriodsMergeIntoOne) {
  Recorder rec;
  HWND hwnd = CreateRecordingWindow(rec);
  ASSERT_NE(SetTimer(hwnd, 1, 500, nullptr), 0u);
  // Periods end at 500 and 1000 ms and the next at 1500, which leaves about 300 ms for the peeks
  // below.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // two periods pass
  PostMessage(hwnd, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));  // NOREMOVE left it
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_FALSE(PeekMessage(&msg, hwnd, WM_TIMER, WM_TIMER, PM_REMOVE));  // next period not yet
  KillTimer(hwnd, 1);
  DestroyWindow(hwnd);
}

namespace {
std::atomic<int> g_procCalls{0};
std::atomic<UINT_PTR> g_procId{0};
void CountingTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(message, WM_TIMER);
  g_procId = id;
  g_procCalls++;
}
}  // namespace

TEST(TimerTest, AThreadTimerGetsItsOwnIdAndDispatchCallsItsProcedure) {
  const UINT_PTR id = SetTimer(nullptr, 0, 10, CountingTimerProc);
  const UINT_PTR other = SetTimer(nullptr, 0, 1000, nullptr);
  ASSERT_NE(id, 0u);
  ASSERT_NE(other, 0u);
  EXPECT_NE(id, other);
  EXPECT_EQ(SetTimer(nullptr, id, 10, CountingTimerProc), id);  // restarts the same timer

  // A window filter of -1 picks only messages that belong to the thread and to no window.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
  MSG msg{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!PeekMessage(&msg, threadOnly, WM_TIMER, WM_TIMER, PM_REMOVE) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, id);
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&CountingTimerProc));
  DispatchMessage(&msg);
  EXPECT_EQ(g_procCalls.load(), 1);
  EXPECT_EQ(g_procId.load(), id);

  // A forged timer message with a procedure no timer holds calls nothing.
  MSG forged{nullptr, WM_TIMER, other, reinterpret_cast<LPARAM>(&CountingTimerProc), 0, {0, 0}};
  // The timer `other` is alive but was set without a procedure, so id and procedure do not match.
  EXPECT_EQ(DispatchMessage(&forged), 0);
  EXPECT_EQ(g_procCalls.load(), 1);

  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_TRUE(KillTimer(nullptr, other));
  EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST(TimerTest, TimersRunOnTheWindowsOwnThreadAndStopWhenKilledThere) {
  Recorder rec;
  rec.react = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* result) {
    // The comma stores the answer for the sender first and then returns true, which marks the
    // message as handled.
    if (m == WM_USER + 1) return *result = static_cast<LRESULT>(SetTimer(h, 4, 10, nullptr)), true;
    if (m == WM_USER + 2) return *result = KillTimer(h, 4), true;
    return false;
  };
  WindowThread worker(rec);
  EXPECT_EQ(SetTimer(worker.hwnd(), 4, 10, nullptr), 0u);  // not this thread's window
  EXPECT_FALSE(KillTimer(worker.hwnd(), 4));

  EXPECT_EQ(SendMessage(worker.hwnd(), WM_USER + 1, 0, 0), 4);
  EXPECT_TRUE(PumpUntil([&] { return rec.count(WM_TIMER) >= 3; }));
  EXPECT_EQ(SendMessage(worker.hwnd(), WM_USER + 2, 0, 0), TRUE);
  // SendMessage returned after the worker had killed the timer, so this count is final.
  const std::size_t stopped = rec.count(WM_TIMER);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  SendMessage(worker.hwnd(), WM_NULL, 0, 0);  // the worker has pumped since
  EXPECT_EQ(rec.count(WM_TIMER), stopped);
  for (const auto& r : rec.log()) {
    if (r.message == WM_TIMER) {
      EXPECT_EQ(r.thread, worker.threadId());
    }
  }
}
