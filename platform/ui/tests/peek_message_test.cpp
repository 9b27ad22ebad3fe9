// PeekMessage and GetMessage on the GUI thread run Qt events while they look
// for a message, and still retrieve as Win32 does: they run the messages
// sent to the thread and hand back posted messages and input for the
// caller to dispatch, never dispatching them themselves. Loops nested in
// such a wait (a modal loop) pump and take input as always.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/qt_app.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

constexpr UINT kPosted = WM_APP + 3;
constexpr UINT kSent = WM_APP + 4;
constexpr int kButtonId = 21;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// A wait that runs only the messages sent to the thread: its filter takes
// no message anybody posts.
BOOL PeekSentOnly() {
  MSG msg;
  return PeekMessage(&msg, kThreadMessagesOnly, WM_CREATE, WM_CREATE, PM_NOREMOVE);
}

// Dispatches what the queue holds now.
void DispatchWaiting() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// A shown top-level window with a push button.
struct Shown {
  Shown() {
    button = CreateWindowEx(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, top.hwnd(),
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kButtonId)), nullptr, nullptr);
    host = plat::HostOf(top.hwnd());
    buttonWidget = plat::HostOf(button)->content();
    uitest::Pump();
    DispatchWaiting();
    top.clear();
  }
  LoggingWindow top{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100};
  HWND button = nullptr;
  QWidget* host = nullptr;
  QWidget* buttonWidget = nullptr;
};

TEST(PeekMessageOnGuiThread, AFilteredPeekRunsSentMessagesAndLeavesPostedOnesQueued) {
  LoggingWindow window;
  window.react = [](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kSent) return static_cast<LRESULT>(wParam * 2);
    return std::nullopt;
  };
  PostMessage(window.hwnd(), kPosted, 0, 0);
  bool qtRan = false;
  QObject scope;  // ends the timers with the test
  QTimer::singleShot(0, &scope, [&] { qtRan = true; });
  std::atomic<bool> answered{false};
  LRESULT answer = 0;
  std::thread sender([&] {
    answer = SendMessage(window.hwnd(), kSent, 21, 0);
    answered = true;
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool returnedOne = false;
  while (!answered && std::chrono::steady_clock::now() < end) {
    returnedOne |= PeekSentOnly() != FALSE;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  EXPECT_EQ(answer, 42);
  EXPECT_FALSE(returnedOne);
  EXPECT_TRUE(qtRan) << "the peek runs Qt events";
  EXPECT_TRUE(window.messages({kPosted}).empty()) << "a filtered peek dispatched a posted message";

  // The caller's own retrieval gets the posted message, once.
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, window.hwnd(), kPosted, kPosted, PM_NOREMOVE));
  ASSERT_EQ(GetMessage(&msg, window.hwnd(), 0, 0), 1);
  EXPECT_EQ(msg.message, kPosted);
  DispatchMessage(&msg);
  EXPECT_EQ(window.messages({kPosted}).size(), 1u);
  EXPECT_FALSE(PeekMessage(&msg, window.hwnd(), kPosted, kPosted, PM_NOREMOVE));
}

// Input the user gives while a filtered peek runs Qt events: what it stands
// for reaches the windows only when the caller dispatches, after the
// message posted before it.
struct InputCase {
  const char* name;
  std::function<void(Shown&)> give;
  std::vector<UINT> watched;  // besides kPosted
  std::vector<UINT> expected;
};

const InputCase kInputCases[] = {
    {"ClickThroughTheWindow",
     [](Shown& s) { QTest::mouseClick(s.host->windowHandle(), Qt::LeftButton, {}, QPoint(150, 60)); },
     {WM_LBUTTONDOWN, WM_LBUTTONUP},
     {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"ClickOnAButton", [](Shown& s) { QTest::mouseClick(s.buttonWidget, Qt::LeftButton); }, {WM_COMMAND},
     {WM_COMMAND}},
    {"KeyToTheFocusedWindow",
     [](Shown& s) { QTest::keyClick(s.host, Qt::Key_A); },
     {WM_KEYDOWN, WM_CHAR, WM_KEYUP},
     {WM_KEYDOWN, WM_CHAR, WM_KEYUP}},
    {"CloseBox", [](Shown& s) { s.host->windowHandle()->close(); }, {WM_CLOSE}, {WM_CLOSE}},
};

class HeldInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(HeldInput, WaitsForTheCallersDispatch) {
  const InputCase& c = GetParam();
  Shown shown;
  // The window stays when asked to close.
  shown.top.react = [](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CLOSE) return 0;
    return std::nullopt;
  };
  shown.host->activateWindow();
  shown.host->setFocus();
  ASSERT_TRUE(uitest::WaitFor([&] { return shown.host->hasFocus(); }));
  DispatchWaiting();
  shown.top.clear();

  PostMessage(shown.top.hwnd(), kPosted, 0, 0);
  bool given = false;
  QObject scope;
  QTimer::singleShot(0, &scope, [&] {
    c.give(shown);
    given = true;
  });
  EXPECT_FALSE(PeekSentOnly());
  ASSERT_TRUE(given) << "the input came while the peek ran Qt events";
  std::vector<UINT> watched = c.watched;
  watched.push_back(kPosted);
  EXPECT_EQ(shown.top.messages(watched), std::vector<UINT>{}) << "nothing was dispatched during the peek";

  DispatchWaiting();
  std::vector<UINT> expected{kPosted};
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(shown.top.messages(watched), expected);
  if (c.watched == std::vector<UINT>{WM_COMMAND}) {
    EXPECT_EQ(shown.top.commands(), (std::vector<std::pair<int, int>>{{kButtonId, BN_CLICKED}}));
  }
  EXPECT_TRUE(IsWindow(shown.top.hwnd()));
}

INSTANTIATE_TEST_SUITE_P(Input, HeldInput, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PeekMessageOnGuiThread, GetMessageWaitsForInputThroughQtAndEachMessageHandsOnItsOwn) {
  Shown shown;
  // A guard: GetMessage gives this timer's message if the click never comes.
  const UINT_PTR guard = SetTimer(nullptr, 0, 3000, nullptr);
  QObject scope;
  QTimer::singleShot(20, &scope, [&] {
    QTest::mouseClick(shown.host->windowHandle(), Qt::LeftButton, {}, QPoint(150, 60));
  });
  std::vector<MSG> taken(1);
  ASSERT_EQ(GetMessage(&taken[0], nullptr, 0, 0), 1);
  KillTimer(nullptr, guard);
  EXPECT_NE(taken[0].message, WM_TIMER) << "GetMessage did not take the click";
  for (MSG msg; PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);) taken.push_back(msg);
  EXPECT_TRUE(shown.top.messages({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty()) << "the click was dispatched";
  // Only the last message (the release) is dispatched: the press, taken and
  // dropped, never arrives.
  ASSERT_GE(taken.size(), 2u);
  DispatchMessage(&taken.back());
  EXPECT_EQ(shown.top.messages({WM_LBUTTONDOWN, WM_LBUTTONUP}), std::vector<UINT>{WM_LBUTTONUP});
}

TEST(PeekMessageOnGuiThread, AModalLoopInsideTheWaitPumpsAndTakesInput) {
  Shown shown;
  bool posted = false, clicked = false, gaveUp = false;
  shown.top.react = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == kPosted) posted = true;
    if (message == WM_COMMAND && LOWORD(wParam) == kButtonId) clicked = true;
    plat::WakeModalLoop();
    return std::nullopt;
  };
  struct Flags {
    bool* posted;
    bool* clicked;
    bool* gaveUp;
  } flags{&posted, &clicked, &gaveUp};
  // Qt work of the wait (a message box of a timer, say) runs a modal loop;
  // the message and the click arrive while it runs.
  QObject scope;
  QTimer::singleShot(0, &scope, [&] {
    QTimer::singleShot(0, &scope, [&] {
      PostMessage(shown.top.hwnd(), kPosted, 0, 0);
      QTest::mouseClick(shown.buttonWidget, Qt::LeftButton);
    });
    QTimer::singleShot(3000, &scope, [&] {
      gaveUp = true;
      plat::WakeModalLoop();
    });
    plat::RunModalLoop(
        [](void* context) {
          const auto* f = static_cast<Flags*>(context);
          return (*f->posted && *f->clicked) || *f->gaveUp;
        },
        &flags);
  });
  EXPECT_FALSE(PeekSentOnly());
  EXPECT_TRUE(posted);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(gaveUp);
}

}  // namespace
