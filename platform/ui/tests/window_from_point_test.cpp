// Finding windows by screen point, the active window, and mouse moves that
// go to the window holding the capture.
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "platform/messages/capture.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Converts a client point of `hwnd` to screen coordinates. The result of ClientToScreen is not
// checked: when it fails, the point comes back unconverted.
POINT Screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

// Each row gives a client point of `top`, which Screen shifts by that window's origin: {5, 5}
// becomes (3005, 2005) before the lookup.
TEST(WindowFromPoint, FindsTheDeepestVisibleEnabledWindow) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 3000, 2000, 300, 200);
  LoggingWindow first(WS_CHILD | WS_VISIBLE, top.hwnd(), 10, 10, 50, 40, 1);
  // `first` covers 10..59 by 10..49 in `top` and this one 30..79 by 20..59. The row {59, 49} is
  // the last pixel of `first` and lies in both, so it shows that the later sibling wins.
  LoggingWindow later(WS_CHILD | WS_VISIBLE, top.hwnd(), 30, 20, 50, 40, 2);  // over `first`
  // Placed relative to `later`, so in `top` it starts at (30 + 40, 20 + 30) = (70, 50) and ends at
  // (74, 54); the row {72, 52} hits it.
  LoggingWindow inner(WS_CHILD | WS_VISIBLE, later.hwnd(), 40, 30, 5, 5, 3);
  // Covers 150..179 by 100..129. The row {160, 110} lies inside, yet expects `top`, because a
  // disabled child is passed over.
  LoggingWindow disabled(WS_CHILD | WS_VISIBLE | WS_DISABLED, top.hwnd(), 150, 100, 30, 30, 4);
  LoggingWindow hidden(WS_CHILD, top.hwnd(), 200, 10, 30, 30, 5);
  // Every window stands where it was created: none is moved afterwards.
  uitest::Pump();
  struct Row {
    POINT client;  // in `top`
    HWND expected;
  } rows[] = {
      {{5, 5}, top.hwnd()},          {{15, 15}, first.hwnd()},       {{35, 25}, later.hwnd()},
      {{59, 49}, later.hwnd()},      {{72, 52}, inner.hwnd()},       {{160, 110}, top.hwnd()},
      {{210, 20}, top.hwnd()},       {{299, 199}, top.hwnd()},
  };
  for (const Row& row : rows)
    EXPECT_EQ(WindowFromPoint(Screen(top.hwnd(), row.client.x, row.client.y)), row.expected)
        << row.client.x << "," << row.client.y;
  // The right edge is exclusive: with a width of 300, x = 299 still belongs to `top` and x = 300
  // does not.
  EXPECT_EQ(WindowFromPoint(Screen(top.hwnd(), 300, 100)), nullptr);
  EXPECT_EQ(WindowFromPoint(Screen(top.hwnd(), -1, 100)), nullptr);
}

TEST(MouseCapture, MovesOverOtherWindowsGoToTheHolder) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200);
  LoggingWindow holder(WS_CHILD | WS_VISIBLE, top.hwnd(), 100, 50, 40, 40, 1);
  uitest::Pump();
  // SetCapture returns the previous holder, so null also confirms that the test starts with no
  // capture.
  ASSERT_EQ(SetCapture(holder.hwnd()), nullptr);
  top.clear();
  holder.clear();
  plat::HostWidget* host = plat::HostOf(top.hwnd());
  ASSERT_NE(host, nullptr);
  // (20, 30) lies outside `holder`, which starts at (100, 50). In its coordinates the move is (20
  // - 100, 30 - 50) = (-80, -20).
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), host->mapToGlobal(QPointF(20, 30)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(host, &move);
  // While another window holds the capture, the window under the mouse gets neither the move nor a
  // cursor request.
  EXPECT_EQ(top.messages({WM_MOUSEMOVE, WM_SETCURSOR}), std::vector<UINT>{});
  const std::vector<UINT> moves = holder.messages({WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  for (const auto& e : holder.log())
    if (e.message == WM_MOUSEMOVE) {
      // The coordinates must be read as signed 16-bit values; taken as unsigned, -80 would come
      // out as 65456.
      EXPECT_EQ(GET_X_LPARAM(e.lParam), -80);
      EXPECT_EQ(GET_Y_LPARAM(e.lParam), -20);
    }
  // Over a standard control, whose Qt widget would take the move itself.
  const HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE, 10, 100, 80, 20, top.hwnd(), nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  QWidget* content = plat::HostOf(edit)->content();
  ASSERT_NE(content, nullptr);
  holder.clear();
  // Sent straight to the control's Qt widget, so the position is relative to the edit and not to
  // `top`.
  QMouseEvent overEdit(QEvent::MouseMove, QPointF(5, 6), content->mapToGlobal(QPointF(5, 6)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(content, &overEdit);
  ASSERT_EQ(holder.messages({WM_MOUSEMOVE}).size(), 1u);
  for (const auto& e : holder.log())
    if (e.message == WM_MOUSEMOVE) {
      // Up from the edit to `top`, then down into `holder`: x is 10 + 5 - 100 = -85 and y is 100 +
      // 6 - 50 = 56.
      EXPECT_EQ(GET_X_LPARAM(e.lParam), 10 + 5 - 100);
      EXPECT_EQ(GET_Y_LPARAM(e.lParam), 100 + 6 - 50);
    }
  DestroyWindow(edit);
  // Emptied just before the release, so that the log shows only what ReleaseCapture causes.
  holder.clear();
  ReleaseCapture();
  EXPECT_EQ(holder.messages({WM_CAPTURECHANGED}), std::vector<UINT>{WM_CAPTURECHANGED});
  // The same event again, now without a capture: it goes to the window under the mouse.
  QApplication::sendEvent(host, &move);
  EXPECT_EQ(top.messages({WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSEMOVE});
}

TEST(ActiveWindow, IsTheWindowWhoseHostIsActive) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  uitest::Pump();
  plat::HostWidget* host = plat::HostOf(top.hwnd());
  ASSERT_NE(host, nullptr);
  host->activateWindow();
  // Activation is a request that the window system answers later, so the test waits for it before
  // comparing.
  ASSERT_TRUE(uitest::WaitFor([&] { return host->isActiveWindow(); }));
  EXPECT_EQ(GetActiveWindow(), top.hwnd());
}

}  // namespace
