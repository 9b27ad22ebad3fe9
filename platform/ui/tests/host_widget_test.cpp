// Host widgets: showing platform windows and turning Qt input into messages.
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_pos.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;

// Checks both directions between a platform window and its host widget: window changes must show
// in the widget, and Qt input on the widget must reach the window procedure as Win32 messages in
// Win32 order. Window changes reach the widget when messages are pumped, so the tests pump or wait
// before they look at it. For input they clear the window's log, act on the widget and compare the
// logged messages. This list is the filter for mouse sequences, so an unexpected extra message of
// these kinds also fails a comparison.
const std::vector<UINT> kMouse = {WM_SETCURSOR,  WM_MOUSEMOVE,  WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                  WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU};

TEST(HostWidget, FollowsItsWindowAndNestsChildrenAtTheirPositions) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200);
  // The caption holds the single byte 0xE9, which is not valid UTF-8 by itself, and must show as
  // U+00E9.
  SetWindowText(top.hwnd(), "Caf\xE9");
  LoggingWindow child(WS_CHILD | WS_VISIBLE, top.hwnd(), 0, 0, 50, 40, 12);
  // The window was created at 0, 0 with size 50 by 40, so the geometry checked below can only come
  // from this move.
  MoveWindow(child.hwnd(), 20, 30, 60, 40, TRUE);
  plat::HostWidget* host = plat::HostOf(top.hwnd());
  plat::HostWidget* childHost = plat::HostOf(child.hwnd());
  ASSERT_TRUE(host && childHost);
  Pump();
  EXPECT_TRUE(host->isWindow());
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->size(), QSize(300, 200));
  EXPECT_EQ(host->windowTitle(), QString::fromUtf8("Caf\u00E9"));
  EXPECT_EQ(childHost->parentWidget(), host);
  EXPECT_EQ(childHost->geometry(), QRect(20, 30, 60, 40));

  // Hidden, disabled and resized windows show so after the next pump.
  ShowWindow(child.hwnd(), SW_HIDE);
  EnableWindow(top.hwnd(), FALSE);
  SetClientSize(top.hwnd(), 320, 210);
  // WM_NULL asks nothing of the window; it only puts a message in the queue for the pump to take.
  PostMessage(top.hwnd(), WM_NULL, 0, 0);
  Pump();
  EXPECT_FALSE(childHost->isVisible());
  EXPECT_FALSE(host->isEnabled());
  EXPECT_EQ(host->size(), QSize(320, 210));

  // A resize by the user sets the client size and sends WM_SIZE.
  EnableWindow(top.hwnd(), TRUE);
  Pump();
  // Drops the WM_SIZE of the earlier SetClientSize, so that the count of one below belongs to the
  // user's resize alone.
  top.clear();
  host->resize(280, 190);
  RECT client{};
  GetClientRect(top.hwnd(), &client);
  EXPECT_EQ(client.right, 280);
  EXPECT_EQ(client.bottom, 190);
  EXPECT_EQ(top.messages({WM_SIZE}).size(), 1u);

  // Gone with its window.
  QPointer<plat::HostWidget> watched(childHost);
  DestroyWindow(child.hwnd());
  // Qt holds deferred deletions back until control returns to an event loop, so they are flushed
  // by hand here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST(HostWidget, VisibleTopLevelWindowGetsItsHostAtTheNextPump) {
  LoggingWindow hidden(WS_OVERLAPPED, nullptr, 0, 0, 50, 40);
  LoggingWindow shown(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 50, 40);
  PostMessage(shown.hwnd(), WM_NULL, 0, 0);
  // ExistingHostOf returns null while a window has no host, as the hidden window shows below, so
  // the wait sees the host appear by itself.
  ASSERT_TRUE(uitest::WaitFor([&] { return plat::ExistingHostOf(shown.hwnd()) != nullptr; }));
  EXPECT_TRUE(plat::ExistingHostOf(shown.hwnd())->isVisible());
  EXPECT_EQ(plat::ExistingHostOf(hidden.hwnd()), nullptr);
  ShowWindow(hidden.hwnd(), SW_SHOW);
  PostMessage(hidden.hwnd(), WM_NULL, 0, 0);
  ASSERT_TRUE(uitest::WaitFor([&] { return plat::ExistingHostOf(hidden.hwnd()) != nullptr; }));
}

TEST(HostWidget, MouseInputArrivesInWin32Order) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  plat::HostWidget* host = plat::HostOf(top.hwnd());
  Pump();
  // Qt drops a move to where the pointer already is: start elsewhere.
  QTest::mouseMove(host, QPoint(3, 3));
  top.clear();
  QTest::mouseMove(host, QPoint(10, 20));
  // Tracked: the move arrives (Qt's test state may or may not hold a button).
  ASSERT_EQ(top.messages(kMouse), (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
  // Read from the unfiltered log: the last entry is the move and the one before it WM_SETCURSOR,
  // whose lParam holds the hit-test code in the low word and the triggering mouse message in the
  // high word.
  const uitest::Entry move = top.log().back();
  EXPECT_EQ(GET_X_LPARAM(move.lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(move.lParam), 20);
  const uitest::Entry cursor = top.log()[top.log().size() - 2];
  EXPECT_EQ(LOWORD(cursor.lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(cursor.lParam), WM_MOUSEMOVE);

  // A click of another button first, so that no earlier click pairs with
  // the first click below.
  QTest::mouseClick(host->windowHandle(), Qt::MiddleButton, {}, QPoint(90, 90));
  top.clear();
  // Through the window, as the system delivers a double click.
  QTest::mouseDClick(host->windowHandle(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
  const std::vector<UINT> clicks = top.messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
  // The second press arrives as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, and each
  // press has its own release.
  EXPECT_EQ(clicks, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  for (const uitest::Entry& e : top.log())
    if (e.message == WM_LBUTTONDOWN) {
      // wParam carries the held buttons and keys as bits: MK_LBUTTON is 1 and MK_SHIFT is 4, so 5
      // is expected.
      EXPECT_EQ(e.wParam, MK_LBUTTON | MK_SHIFT);
    }

  top.clear();
  QTest::mouseClick(host, Qt::RightButton, {}, QPoint(7, 8));
  // The menu request must follow the release. The filter also covers moves and cursor requests, so
  // the click may cause neither.
  EXPECT_EQ(top.messages(kMouse), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
}

TEST(HostWidget, KeysFocusAndCloseBecomeMessages) {
  LoggingWindow top(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  plat::HostWidget* host = plat::HostOf(top.hwnd());
  Pump();
  host->activateWindow();
  host->setFocus();
  // Activation can complete later than the call, and keys typed before the focus arrives might not
  // reach the window.
  ASSERT_TRUE(uitest::WaitFor([&] { return host->hasFocus(); }));
  EXPECT_FALSE(top.messages({WM_SETFOCUS}).empty());
  top.clear();
  QTest::keyClick(host, Qt::Key_A);
  QTest::keyClick(host, Qt::Key_Return);
  QTest::keyClick(host, Qt::Key_Left);
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const uitest::Entry& e : top.log())
    if (e.message == WM_KEYDOWN || e.message == WM_CHAR || e.message == WM_KEYUP) keys.emplace_back(e.message, e.wParam);
  // A key press carries the virtual key and WM_CHAR the character, so the A key gives 'A' and then
  // 'a'. The left arrow, 0x25, makes no character and has only its press and release.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, 'A'},  {WM_CHAR, 'a'},     {WM_KEYUP, 'A'},   {WM_KEYDOWN, 0x0D},
      {WM_CHAR, '\r'},    {WM_KEYUP, 0x0D},   {WM_KEYDOWN, 0x25}, {WM_KEYUP, 0x25}};
  EXPECT_EQ(keys, expected);

  // The close box asks the window, which goes (DefWindowProc destroys it).
  top.clear();
  host->close();
  EXPECT_EQ(top.messages({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(top.hwnd()));
}

}  // namespace

namespace {

TEST(HostWidget, AVisibleOwnedPopupOfItsOwnClassIsShown) {
  LoggingWindow owner(WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 200, 100);
  LoggingWindow popup(WS_POPUP | WS_VISIBLE, owner.hwnd(), 20, 20, 80, 40);
  ASSERT_NE(popup.hwnd(), nullptr);
  // With WS_POPUP the window passed at creation becomes the owner, not a parent, so the host must
  // be a top-level widget and not nested in the owner's.
  EXPECT_EQ(GetWindow(popup.hwnd(), GW_OWNER), owner.hwnd());
  ASSERT_TRUE(uitest::WaitFor([&] {
    plat::HostWidget* host = plat::ExistingHostOf(popup.hwnd());
    return host && host->isVisible() && host->isWindow();
  }));
  EXPECT_FALSE(popup.messages({WM_PAINT}).empty()) << "a shown pop-up is asked to paint";
}

}  // namespace
