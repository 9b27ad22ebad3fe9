// The platform queue pumped by the Qt event loop, modal loops, the locale.
#include <clocale>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/qt_app.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::WaitFor;

constexpr UINT kPing = WM_APP + 1;

std::size_t Count(const LoggingWindow& w, UINT message) { return w.messages({message}).size(); }

TEST(QtIntegration, QtLoopRunsPostedSentAndTimerMessagesFromAnyThread) {
  LoggingWindow window;
  window.react = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPing) return static_cast<LRESULT>(wParam * 2);
    return std::nullopt;
  };
  // Posted on the GUI thread: runs once Qt gets its turn, not before.
  PostMessage(window.hwnd(), kPing, 1, 0);
  EXPECT_EQ(Count(window, kPing), 0u);
  ASSERT_TRUE(WaitFor([&] { return Count(window, kPing) == 1; }));

  // Posted and sent from a worker: the send blocks until the Qt loop ran it.
  LRESULT sentResult = 0;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    PostMessage(window.hwnd(), kPing, 2, 0);
    sentResult = SendMessage(window.hwnd(), kPing, 21, 0);
    workerDone = true;
  });
  ASSERT_TRUE(WaitFor([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_EQ(sentResult, 42);
  EXPECT_EQ(Count(window, kPing), 3u);

  // A timer comes due while only Qt runs.
  SetTimer(window.hwnd(), 7, 10, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Count(window, WM_TIMER) >= 2; }));
  KillTimer(window.hwnd(), 7);
}

TEST(QtIntegration, ModalLoopPumpsAndEndsOnItsConditionOrOnQuit) {
  LoggingWindow window;
  bool done = false;
  window.react = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kPing) done = true;
    return std::nullopt;
  };
  PostMessage(window.hwnd(), kPing, 0, 0);
  EXPECT_TRUE(plat::RunModalLoop([](void* flag) { return *static_cast<bool*>(flag); }, &done));
  EXPECT_TRUE(done);

  // Quit posted inside the loop ends it and is posted again for the loops
  // outside.
  bool never = false;
  PostMessage(window.hwnd(), kPing, 0, 0);
  window.react = [&](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == kPing) PostQuitMessage(5);
    return std::nullopt;
  };
  EXPECT_FALSE(plat::RunModalLoop([](void* flag) { return *static_cast<bool*>(flag); }, &never));
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST(QtIntegration, NumbersAreFormattedWithoutTheLocale) {
  // The test runs with LC_ALL=C.UTF-8, which Qt applies; numbers stay "C".
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

}  // namespace
