// Tool tips: tools, relayed and watched mouse moves, the shown tip.
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Checks when a tooltip control takes up a tool, shows its text and lets go of it. Tool fills the
// structure that adds, finds or changes a tool, Relay hands the tip a mouse message as an owner's
// message loop would, and CurrentTool asks which tool is current afterwards. The first test relays
// by hand; in the second the tip watches a button itself. A window and an id together name a tool,
// so later messages must repeat both.
TOOLINFO Tool(HWND hwnd, UINT_PTR id, RECT rect, const char* text, UINT flags = 0) {
  TOOLINFO info{};
  info.cbSize = sizeof info;
  info.uFlags = flags;
  info.hwnd = hwnd;
  info.uId = id;
  info.rect = rect;
  info.lpszText = const_cast<char*>(text);
  return info;
}

// The position is in client coordinates of hwnd, like the rectangles of the tools.
LRESULT Relay(HWND tip, HWND hwnd, UINT message, int x, int y) {
  MSG msg{hwnd, message, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)), 0, {}};
  return SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// 0 stands for no current tool, so a tool under test needs another id.
UINT_PTR CurrentTool(HWND tip) {
  TOOLINFO info{};
  return SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&info)) ? info.uId : 0;
}

TEST(ToolTip, ShowsTheToolUnderTheRelayedMouseAfterTheDelay) {
  LoggingWindow owner(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  plat::HostOf(owner.hwnd());
  const HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, owner.hwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(tip, nullptr);
  TOOLINFO first = Tool(owner.hwnd(), 1, RECT{0, 0, 50, 50}, "C:/data/");
  TOOLINFO second = Tool(owner.hwnd(), 2, RECT{100, 0, 150, 50}, "second");
  EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&first)));
  EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&second)));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 10);

  Relay(tip, owner.hwnd(), WM_MOUSEMOVE, 10, 10);
  // The tool is current as soon as the mouse is over it; the tip window follows only after the
  // delay.
  EXPECT_EQ(CurrentTool(tip), 1u);
  // The tip window shows with the tool's text (and so does a Qt tip).
  ASSERT_TRUE(uitest::WaitFor([&] { return IsWindowVisible(tip) != FALSE; }));
  char shown[32];
  GetWindowText(tip, shown, sizeof shown);
  EXPECT_STREQ(shown, "C:/data/");
  Relay(tip, owner.hwnd(), WM_LBUTTONDOWN, 10, 10);
  // A button press hides the tip and leaves no tool current until the mouse moves again.
  EXPECT_EQ(CurrentTool(tip), 0u);
  EXPECT_FALSE(IsWindowVisible(tip));
  Relay(tip, owner.hwnd(), WM_MOUSEMOVE, 120, 10);
  EXPECT_EQ(CurrentTool(tip), 2u);
  Relay(tip, owner.hwnd(), WM_MOUSEMOVE, 70, 10);  // between the tools
  EXPECT_EQ(CurrentTool(tip), 0u);

  // Inactive tips follow nothing; texts can change.
  SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
  Relay(tip, owner.hwnd(), WM_MOUSEMOVE, 10, 10);
  EXPECT_EQ(CurrentTool(tip), 0u);
  // The empty rectangle does no harm: this message finds the tool by window and id and changes
  // only its text.
  TOOLINFO update = Tool(owner.hwnd(), 1, RECT{}, "D:/other/");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&update));
  char text[32] = "";
  // Here the text pointer is the buffer that TTM_GETTEXT fills, with its size passed in wParam.
  TOOLINFO read = Tool(owner.hwnd(), 1, RECT{}, text);
  SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&read));
  EXPECT_STREQ(text, "D:/other/");
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&update));
  // The deleted structure named id 1, so the tool with id 2 is the one left.
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  DestroyWindow(tip);
}

TEST(ToolTip, SubclassedToolWatchesItsWindowItself) {
  LoggingWindow owner(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  const HWND button = CreateWindowEx(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE, 10, 10, 60, 24, owner.hwnd(),
                                     reinterpret_cast<HMENU>(5), nullptr, nullptr);
  const HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP, 0, 0, 0, 0, button, nullptr, nullptr, nullptr);
  // With TTF_IDISHWND the id is the button's handle and the whole button is the tool, so the
  // rectangle plays no part. TTF_SUBCLASS lets the tip see the button's mouse messages, which is
  // why Relay is not used here.
  TOOLINFO info = Tool(button, reinterpret_cast<UINT_PTR>(button), RECT{}, "Start", TTF_IDISHWND | TTF_SUBCLASS);
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
  // Two moves: Qt drops a move to where the pointer already is.
  QTest::mouseMove(plat::HostOf(button)->content(), QPoint(5, 5));
  QTest::mouseMove(plat::HostOf(button)->content(), QPoint(7, 6));
  EXPECT_EQ(CurrentTool(tip), reinterpret_cast<UINT_PTR>(button));
  DestroyWindow(tip);
}

}  // namespace
