// Window objects: subclassing, handing messages on, and letting go.
#include <gtest/gtest.h>

#include "gui/tests/gui_test_support.h"
#include "gui/wnd.h"
#include "platform/ui/controls.h"

namespace {

// Counts what reaches the object and answers one message itself.
class CountingWnd : public CWnd {
 public:
  int seen = 0;
  int timers = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    ++seen;
    if (message == WM_USER + 1) return 42;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnTimer(UINT_PTR id) override {
    if (id == 9) ++timers;
    Default();
  }
};

TEST(Wnd, SubclassedWindowPassesMessagesThroughTheObject) {
  guitest::RecordingWindow window;
  CountingWnd object;
  ASSERT_TRUE(object.SubclassWindow(window.hwnd()));
  EXPECT_EQ(object.m_hWnd, window.hwnd());
  EXPECT_EQ(CWnd::FromHandlePermanent(window.hwnd()), &object);

  // Taken by the object, or handed on to the window's own procedure.
  EXPECT_EQ(SendMessage(window.hwnd(), WM_USER + 1, 0, 0), 42);
  EXPECT_TRUE(window.received(WM_USER + 1).empty());
  SendMessage(window.hwnd(), WM_USER + 2, 5, 6);
  ASSERT_EQ(window.received(WM_USER + 2).size(), 1u);
  EXPECT_EQ(window.received(WM_USER + 2)[0].wParam, 5u);
  EXPECT_EQ(window.received(WM_USER + 2)[0].lParam, 6);

  // Window timers reach the handler.
  EXPECT_NE(object.SetTimer(9, 10), 0u);
  ASSERT_TRUE(guitest::PumpUntil([&] { return object.timers > 0; }));
  object.KillTimer(9);

  // Only one object takes a window.
  CountingWnd second;
  EXPECT_FALSE(second.SubclassWindow(window.hwnd()));
  EXPECT_FALSE(second.SubclassWindow(nullptr));

  // Letting go gives the window its own procedure back.
  EXPECT_EQ(object.UnsubclassWindow(), window.hwnd());
  EXPECT_EQ(CWnd::FromHandlePermanent(window.hwnd()), nullptr);
  const int seen = object.seen;
  EXPECT_EQ(SendMessage(window.hwnd(), WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(object.seen, seen);
  EXPECT_EQ(window.received(WM_USER + 1).size(), 1u);
}

TEST(Wnd, ObjectLetsGoWhenTheWindowOrTheObjectGoes) {
  guitest::RecordingWindow window;
  {
    CountingWnd object;
    ASSERT_TRUE(object.SubclassWindow(window.hwnd()));
  }
  EXPECT_EQ(CWnd::FromHandlePermanent(window.hwnd()), nullptr);
  SendMessage(window.hwnd(), WM_USER + 2, 0, 0);
  EXPECT_EQ(window.received(WM_USER + 2).size(), 1u);

  CountingWnd object;
  ASSERT_TRUE(object.SubclassWindow(window.hwnd()));
  EXPECT_TRUE(object.DestroyWindow());
  EXPECT_EQ(object.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(window.hwnd()), nullptr);

  // Attaching only names a window.
  guitest::RecordingWindow other;
  CountingWnd named;
  EXPECT_TRUE(named.Attach(other.hwnd()));
  EXPECT_EQ(CWnd::FromHandlePermanent(other.hwnd()), nullptr);
  SendMessage(other.hwnd(), WM_USER + 1, 0, 0);
  EXPECT_EQ(named.seen, 0);
  EXPECT_EQ(named.Detach(), other.hwnd());
}

}  // namespace
