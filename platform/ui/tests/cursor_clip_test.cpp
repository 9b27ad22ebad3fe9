// Confining the mouse: positions reported to a window while a clip
// rectangle is set.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/cursor_clip.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Sets a clip rectangle in screen coordinates and checks the client positions a window is told,
// first by asking for the reported point directly and then through a Qt mouse move. Removing the
// clip must let positions through unchanged.
TEST(ClipCursor, MovesAreReportedInsideTheRectangle) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200);
  uitest::Pump();
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(window.hwnd(), &origin));
  const RECT clip{origin.x + 50, origin.y + 40, origin.x + 150, origin.y + 90};
  ASSERT_TRUE(ClipCursor(&clip));
  RECT read{};
  ASSERT_TRUE(GetClipCursor(&read));
  EXPECT_EQ(read.left, clip.left);
  EXPECT_EQ(read.bottom, clip.bottom);

  // In client coordinates the clip is 50 to 150 by 40 to 90, right and bottom excluded, so (200,
  // 150) is reported as (149, 89).
  struct Row {
    POINT at;
    POINT reported;
  } rows[] = {{{100, 60}, {100, 60}}, {{10, 60}, {50, 60}}, {{200, 150}, {149, 89}}, {{60, 0}, {60, 40}}};
  for (const Row& row : rows) {
    EXPECT_EQ(plat::ClipReportedPoint(window.hwnd(), row.at).x, row.reported.x);
    EXPECT_EQ(plat::ClipReportedPoint(window.hwnd(), row.at).y, row.reported.y);
  }

  // A move of the user's mouse on the window's host.
  plat::HostWidget* host = plat::HostOf(window.hwnd());
  ASSERT_NE(host, nullptr);
  window.clear();
  QMouseEvent move(QEvent::MouseMove, QPointF(250, 10), host->mapToGlobal(QPointF(250, 10)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(host, &move);
  const auto moves = window.log();
  // Without this flag the loop would pass even if no move arrived.
  bool seen = false;
  for (const auto& e : moves)
    if (e.message == WM_MOUSEMOVE) {
      seen = true;
      EXPECT_EQ(GET_X_LPARAM(e.lParam), 149);
      EXPECT_EQ(GET_Y_LPARAM(e.lParam), 40);
    }
  EXPECT_TRUE(seen);

  ASSERT_TRUE(ClipCursor(nullptr));
  EXPECT_EQ(plat::ClipReportedPoint(window.hwnd(), POINT{400, -5}).x, 400);
  ASSERT_TRUE(GetClipCursor(&read));
  // With no clip set, the rectangle read back reaches far beyond any real screen.
  EXPECT_LT(read.left, -100000);
}

}  // namespace
