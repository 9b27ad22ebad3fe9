// Scroll bars of windows and scroll-bar controls; scrolling child windows.
#include <QScrollBar>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/scroll.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_pos.h"

namespace {

using uitest::LoggingWindow;
using Scrolls = std::vector<std::pair<WORD, WORD>>;

// Checks that the scroll state a program sets and the Qt bar the user moves stay in step. The
// tests act on the bar as a user would, then compare the messages sent with the position kept.
// ScrollsOf reduces a log to pairs of scroll code and position; its sender is 0 for a window's own
// bars and the control's handle for a scroll-bar control. A user action on a window's bar only
// reports: the position changes when the window answers with SetScrollPos.
Scrolls ScrollsOf(const LoggingWindow& w, UINT message, LPARAM from = 0) {
  Scrolls out;
  for (const uitest::Entry& e : w.log())
    if (e.message == message && e.lParam == from) out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
  return out;
}

// Looks at direct children only, so a bar inside a child control is not taken for the window's
// own. Null if there is none of that orientation.
QScrollBar* BarOf(QWidget* host, Qt::Orientation orientation) {
  for (QScrollBar* bar : host->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (bar->orientation() == orientation) return bar;
  return nullptr;
}

TEST(ScrollBar, WindowBarTakesRoomFromTheClientAreaWhileItIsNeeded) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  plat::HostWidget* host = plat::HostOf(window.hwnd());
  window.clear();
  // Range 0 to 99, page 10, position 5. The last position that still shows a full page is 99 - 10
  // + 1 = 90, the bar's maximum below.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
  EXPECT_EQ(SetScrollInfo(window.hwnd(), SB_VERT, &info, TRUE), 5);
  EXPECT_TRUE(GetWindowLong(window.hwnd(), GWL_STYLE) & WS_VSCROLL);
  RECT client{};
  GetClientRect(window.hwnd(), &client);
  EXPECT_LT(client.right, 200);
  // The client area shrinks once to make room, hence a single WM_SIZE.
  EXPECT_EQ(window.messages({WM_SIZE}).size(), 1u);
  EXPECT_EQ(host->width(), 200);  // the window keeps its size
  QScrollBar* bar = BarOf(host, Qt::Vertical);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 5);
  EXPECT_EQ(bar->maximum(), 90);

  // SetScrollPos returns the position before the call, while SetScrollInfo returned the one in
  // force after it. The 200 is cut to 90.
  EXPECT_EQ(SetScrollPos(window.hwnd(), SB_VERT, 200, TRUE), 5);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_VERT), 90);  // the last page
  int min = -1, max = -1;
  GetScrollRange(window.hwnd(), SB_VERT, &min, &max);
  EXPECT_EQ(min, 0);
  // The range comes back as it was set; the page shortens the reachable positions, not the range.
  EXPECT_EQ(max, 99);

  // A page that covers the range: the bar goes and gives its room back.
  SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  SetScrollInfo(window.hwnd(), SB_VERT, &fits, TRUE);
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_FALSE(GetWindowLong(window.hwnd(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(bar->isVisible());
}

TEST(ScrollBar, UserActionsAreReportedAndTheWindowSetsThePosition) {
  LoggingWindow window(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  plat::HostWidget* host = plat::HostOf(window.hwnd());
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 5, 0};
  SetScrollInfo(window.hwnd(), SB_HORZ, &info, TRUE);
  QScrollBar* bar = BarOf(host, Qt::Horizontal);
  ASSERT_NE(bar, nullptr);
  window.clear();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // SB_LINEDOWN and SB_LINERIGHT are the same value, so the code serves horizontal bars too.
  EXPECT_EQ(ScrollsOf(window, WM_HSCROLL), (Scrolls{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_HORZ), 5);  // nobody moved it
  EXPECT_EQ(bar->value(), 5);

  window.react = [&](UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // The window has to add the page itself: 5 + 10 = 15.
    if (message == WM_HSCROLL && LOWORD(wParam) == SB_PAGEDOWN)
      SetScrollPos(window.hwnd(), SB_HORZ, GetScrollPos(window.hwnd(), SB_HORZ) + 10, TRUE);
    return std::nullopt;
  };
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(GetScrollPos(window.hwnd(), SB_HORZ), 15);
  EXPECT_EQ(bar->value(), 15);

  window.clear();
  // Holding the slider down makes the move to 40 a drag: it shows in nTrackPos while nPos stays
  // 15.
  bar->setSliderDown(true);
  bar->setSliderPosition(40);
  SCROLLINFO track{sizeof track, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(window.hwnd(), SB_HORZ, &track);
  EXPECT_EQ(track.nTrackPos, 40);
  EXPECT_EQ(track.nPos, 15);
  bar->setSliderDown(false);
  // Releasing the thumb reports 40 as the final place, but the handler answers only SB_PAGEDOWN,
  // so the bar returns to 15.
  EXPECT_EQ(ScrollsOf(window, WM_HSCROLL), (Scrolls{{SB_THUMBTRACK, 40}, {SB_THUMBPOSITION, 40}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(bar->value(), 15);
}

TEST(ScrollBar, ControlReportsToItsParent) {
  LoggingWindow parent(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  const HWND control = CreateWindowEx(0, WC_SCROLLBAR, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 180, 0, 16, 100,
                                      parent.hwnd(), reinterpret_cast<HMENU>(7), nullptr, nullptr);
  // Without a page the whole range can be reached, so 30 is cut to the maximum of 20.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS, 0, 20, 0, 30, 0};
  EXPECT_EQ(SetScrollInfo(control, SB_CTL, &info, TRUE), 20);
  EXPECT_EQ(SendMessage(control, SBM_GETPOS, 0, 0), 20);
  auto* bar = qobject_cast<QScrollBar*>(plat::HostOf(control)->content());
  ASSERT_NE(bar, nullptr);
  parent.clear();
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(ScrollsOf(parent, WM_VSCROLL, reinterpret_cast<LPARAM>(control)), (Scrolls{{SB_TOP, 0}, {SB_ENDSCROLL, 0}}));
}

TEST(ScrollBar, ScrollWindowMovesTheChildren) {
  LoggingWindow parent(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  const HWND a = CreateWindowEx(0, WC_STATIC, "a", WS_CHILD | WS_VISIBLE, 10, 20, 50, 10, parent.hwnd(), nullptr,
                                nullptr, nullptr);
  const HWND b = CreateWindowEx(0, WC_EDIT, "b", WS_CHILD | WS_VISIBLE, 10, 40, 50, 10, parent.hwnd(), nullptr,
                                nullptr, nullptr);
  // Both children shift by the same offset: the first from (10, 20) to (2, 4), the second from
  // (10, 40) to (2, 24).
  ScrollWindow(parent.hwnd(), -8, -16, nullptr, nullptr);
  RECT ra{}, rb{};
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(ra.left, 2);
  EXPECT_EQ(ra.top, 4);
  EXPECT_EQ(rb.top, 24);
  EXPECT_EQ(plat::HostOf(b)->pos(), QPoint(2, 24));
}

}  // namespace
