// System measures, edges, the maximised state and measuring without a
// window.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/metrics.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Reads back pixels, sizes and states to check system measures against what windows really do: the
// room a scroll bar takes, the colours of edge lines, the messages of maximising and restoring,
// the default hit test, and text measured on the screen's context. Pixels are taken from the
// window's screen image under its lock and converted from Qt's channel order to COLORREF, so they
// compare directly with system colours. Each test creates the windows it needs and shares no state
// with the others.
COLORREF Pixel(HWND hwnd, int x, int y) {
  const auto image = plat::WindowScreenImage(hwnd, false);
  std::lock_guard lock(image->mutex());
  const QRgb rgb = image->image().pixel(x, y);
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TEST(SystemMetrics, ScrollBarMeasureIsTheRoomAShownBarTakes) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  SetScrollRange(window.hwnd(), SB_VERT, 0, 10, TRUE);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  // The window has no frame here, so the bar is the only thing that narrows the 200 pixel client
  // area.
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GT(GetSystemMetrics(SM_CXMENUCHECK), 0);
  // An unknown index gives 0.
  EXPECT_EQ(GetSystemMetrics(9999), 0);
}

TEST(DrawEdge, SunkenAndRaisedLinesInTheSystemColours) {
  struct Case {
    UINT edge;
    COLORREF outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
  };
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF lightInner = GetSysColor(COLOR_3DLIGHT);
  // Raised is sunken with the colours of opposite sides exchanged, on the outer and the inner line
  // alike.
  const Case cases[] = {
      {EDGE_SUNKEN, shadow, light, dark, lightInner},
      {EDGE_RAISED, light, shadow, lightInner, dark},
  };
  for (const Case& c : cases) {
    LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 60, 40);
    HDC dc = GetDC(window.hwnd());
    // The right and bottom edges are exclusive, so the outer lines lie at x 10 and 49 and y 10 and
    // 29, the inner ones a pixel further in. BF_ADJUST shrinks the rectangle by both lines: left
    // goes from 10 to 12, bottom from 30 to 28.
    RECT rect{10, 10, 50, 30};
    ASSERT_TRUE(DrawEdge(dc, &rect, c.edge, BF_RECT | BF_ADJUST));
    EXPECT_EQ(rect.left, 12);
    EXPECT_EQ(rect.bottom, 28);
    EXPECT_EQ(Pixel(window.hwnd(), 20, 10), c.outerTopLeft);
    EXPECT_EQ(Pixel(window.hwnd(), 10, 20), c.outerTopLeft);
    EXPECT_EQ(Pixel(window.hwnd(), 20, 29), c.outerBottomRight);
    EXPECT_EQ(Pixel(window.hwnd(), 49, 20), c.outerBottomRight);
    EXPECT_EQ(Pixel(window.hwnd(), 20, 11), c.innerTopLeft);
    EXPECT_EQ(Pixel(window.hwnd(), 48, 20), c.innerBottomRight);
    ReleaseDC(window.hwnd(), dc);
  }
}

TEST(WindowPlacement, MaximisedStateIsKeptAndReported) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  WINDOWPLACEMENT placement{};
  ASSERT_TRUE(GetWindowPlacement(window.hwnd(), &placement));
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  // Drops the messages of creation, so that the sizes gathered below come only from the state
  // changes.
  window.clear();
  ShowWindow(window.hwnd(), SW_MAXIMIZE);
  ShowWindow(window.hwnd(), SW_SHOWMAXIMIZED);  // no second change
  EXPECT_TRUE(IsZoomed(window.hwnd()));
  GetWindowPlacement(window.hwnd(), &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  ShowWindow(window.hwnd(), SW_RESTORE);
  EXPECT_FALSE(IsZoomed(window.hwnd()));
  std::vector<WPARAM> sizes;
  for (const uitest::Entry& e : window.log())
    if (e.message == WM_SIZE) sizes.push_back(e.wParam);
  // Two entries for three calls: maximising a maximised window sends no WM_SIZE.
  EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED, SIZE_RESTORED}));
  EXPECT_FALSE(GetWindowPlacement(nullptr, &placement));
}

TEST(WindowHitTest, DefaultAnswerIsTheClientArea) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 50, 50);
  EXPECT_EQ(SendMessage(window.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTCLIENT);
}

TEST(ScreenContext, MeasuresTextWithoutAWindow) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // Text is measured with the selected font. A stock object belongs to the system and is not
  // deleted afterwards.
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32(dc, "Depth", 5, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  // A context from GetDC(nullptr) is released with the same null window; 1 means it was released.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

}  // namespace
