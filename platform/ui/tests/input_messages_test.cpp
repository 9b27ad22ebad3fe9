// Key state; the clipboard shortcuts of the edit controls (Ctrl+X, C and V
// reach the edit's procedure as their control characters, and the edit
// turns them into WM_CUT, WM_COPY and WM_PASTE sent to itself); right
// clicks that ask statics and edits for their context menu; WM_NEXTDLGCTL
// in a dialog; the fonts of standard controls; the input hook.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/input_hook.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_pos.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;

// Checks keyboard, clipboard, focus, font and right-click behaviour by driving the Qt widget
// inside a control's host and comparing the Win32 messages that result. Tests that need the
// message order replace the control's procedure with Logging, which records chosen messages
// through this pointer and passes everything on to the procedure it replaced. Both globals serve
// one subclassed control at a time. The pointer must be set before the subclass is installed,
// because Logging writes through it without a null check.
std::vector<std::pair<UINT, WPARAM>>* g_log = nullptr;
WNDPROC g_previous = nullptr;

// Records only the messages the tests compare, each before the control handles it, so a WM_CHAR
// stands ahead of the WM_CUT it leads to. Everything is then forwarded, since the control would
// otherwise stop working.
LRESULT Logging(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) {
    // A context menu request takes two entries: whether wParam names this very control, as 1 or 0,
    // and then, under message 0, the raw lParam with the screen point.
    g_log->emplace_back(message, wParam == reinterpret_cast<WPARAM>(hwnd) ? 1 : 0);
    g_log->emplace_back(0, static_cast<WPARAM>(lParam));
  }
  if (message == WM_RBUTTONUP) g_log->emplace_back(message, 0);
  if (message == WM_CHAR || message == WM_CUT || message == WM_COPY || message == WM_PASTE)
    g_log->emplace_back(message, wParam);
  return CallWindowProc(g_previous, hwnd, message, wParam, lParam);
}

TEST(KeyState, OverrideIsReportedByBothFunctions) {
  plat::ui::OverrideKeyState([](int vk) { return vk == VK_SHIFT; });
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  // The override is global, so it is removed here to keep later tests from seeing Shift held down.
  plat::ui::OverrideKeyState(nullptr);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

class ClipboardKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(ClipboardKeys, ArriveAsCommandsToTheEditItself) {
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
  const HWND edit = CreateWindowEx(0, GetParam(), "abc", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 150, 24,
                                   parent.hwnd(), reinterpret_cast<HMENU>(4), nullptr, nullptr);
  std::vector<std::pair<UINT, WPARAM>> log;
  g_log = &log;
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Logging)));
  QApplication::clipboard()->setText("");
  // Selects "ab" of "abc". The cut leaves "c" with the caret at 0, and two pastes there give "ab",
  // "ab" and "c", hence "ababc".
  SendMessage(edit, EM_SETSEL, 0, 2);
  QWidget* widget = plat::HostOf(edit)->content();
  QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  Pump();
  // Ctrl turns a letter into its place in the alphabet: X is the 24th, 0x18, and V the 22nd, 0x16.
  // Each command follows its own character.
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_CHAR, 0x18}, {WM_CUT, 0}, {WM_CHAR, 0x16}, {WM_PASTE, 0}, {WM_CHAR, 0x16}, {WM_PASTE, 0}};
  EXPECT_EQ(log, expected);
  char text[32] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), "ababc");
  // The vector is local, so the global must not keep its address beyond this test.
  g_log = nullptr;
  DestroyWindow(edit);
}

INSTANTIATE_TEST_SUITE_P(Edits, ClipboardKeys, ::testing::Values(WC_EDIT, RICHEDIT_CLASS));

// Gives a plain window class the dialog handling of WM_NEXTDLGCTL, so the test can create its
// controls directly and needs no dialog template.
LRESULT DialogLike(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, message, wParam, lParam);
}

TEST(NextDialogControl, MovesFocusToNextAndPreviousTabStop) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &DialogLike;
  wc.lpszClassName = "InputMessagesDialogLike";
  RegisterClass(&wc);
  const HWND dialog = CreateWindowEx(0, "InputMessagesDialogLike", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                                     nullptr, nullptr, nullptr, nullptr);
  HWND edits[3];
  for (int i = 0; i < 3; ++i)
    edits[i] = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10 + 30 * i, 100, 24, dialog,
                              reinterpret_cast<HMENU>(static_cast<std::intptr_t>(i + 1)), nullptr, nullptr);
  SetFocus(edits[0]);
  Pump();
  // With lParam 0, wParam is a direction: 0 goes to the next tab stop and nonzero to the previous
  // one. Focus moves from the first edit to the second and back.
  SendMessage(dialog, WM_NEXTDLGCTL, 0, 0);
  Pump();
  EXPECT_EQ(GetFocus(), edits[1]);
  SendMessage(dialog, WM_NEXTDLGCTL, 1, 0);
  Pump();
  EXPECT_EQ(GetFocus(), edits[0]);
  // With a nonzero lParam, wParam is the handle of the control to focus, so this jumps from the
  // first edit straight to the third.
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edits[2]), 1);
  Pump();
  EXPECT_EQ(GetFocus(), edits[2]);
  DestroyWindow(dialog);
}

class ControlFont : public ::testing::TestWithParam<const char*> {};

TEST_P(ControlFont, IsKeptAndShown) {
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
  const HWND control = CreateWindowEx(0, GetParam(), "abc", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, parent.hwnd(),
                                      reinterpret_cast<HMENU>(4), nullptr, nullptr);
  // A null font handle means that no font was set and the control uses the system default.
  EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), 0);
  LOGFONT lf{};
  // A negative height asks for the height of the characters rather than of the line cell, so -17
  // must show as a pixel size of 17. Weight 700 is bold.
  lf.lfHeight = -17;
  lf.lfWeight = 700;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "DejaVu Sans");
  HFONT font = CreateFontIndirect(&lf);
  SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  const QFont shown = plat::HostOf(control)->content()->font();
  EXPECT_EQ(shown.pixelSize(), 17);
  EXPECT_TRUE(shown.bold());
  SendMessage(control, WM_SETFONT, 0, TRUE);
  EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), 0);
  DestroyWindow(control);
  // WM_SETFONT leaves ownership with the caller, so the font is deleted here, after the control
  // has let go of it and is destroyed.
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlFont, ::testing::Values(WC_EDIT, WC_BUTTON, WC_STATIC, RICHEDIT_CLASS));

// TRUE drops the message. Only the character is matched, so the key press of X still passes.
BOOL DropX(MSG* msg) { return msg->message == WM_CHAR && msg->wParam == 'x'; }

TEST(InputHook, DropsInputBeforeTheControlSeesIt) {
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
  const HWND edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 150, 24,
                                   parent.hwnd(), reinterpret_cast<HMENU>(4), nullptr, nullptr);
  std::vector<std::pair<UINT, WPARAM>> log;
  g_log = &log;
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Logging)));
  // The hook is global: it is in place only while the keys are typed, and the previous one is put
  // back before anything else is pumped.
  const plat::ui::InputHook previous = plat::ui::SetInputHook(&DropX);
  QTest::keyClicks(plat::HostOf(edit)->content(), "axb");
  plat::ui::SetInputHook(previous);
  Pump();
  // Logging sits in front of the edit's own procedure, so the missing 'x' shows that the hook
  // acted before the window was called at all.
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_CHAR, 'a'}, {WM_CHAR, 'b'}};
  EXPECT_EQ(log, expected);
  char text[16] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), "ab");
  g_log = nullptr;
  DestroyWindow(edit);
}

class RightClick : public ::testing::TestWithParam<const char*> {};

TEST_P(RightClick, AsksForContextMenuAtScreenPoint) {
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
  const HWND control = CreateWindowEx(0, GetParam(), "abc", WS_CHILD | WS_VISIBLE, 10, 10, 150, 24, parent.hwnd(),
                                      reinterpret_cast<HMENU>(4), nullptr, nullptr);
  std::vector<std::pair<UINT, WPARAM>> log;
  g_log = &log;
  g_previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Logging)));
  QWidget* widget = plat::HostOf(control)->content();
  QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 6));
  Pump();
  // The click is given in client coordinates but WM_CONTEXTMENU reports screen coordinates, so the
  // same point is converted in place before it is compared.
  POINT screen{5, 6};
  ClientToScreen(control, &screen);
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_RBUTTONUP, 0}, {WM_CONTEXTMENU, 1}, {0, static_cast<WPARAM>(MAKELPARAM(screen.x, screen.y))}};
  EXPECT_EQ(log, expected);
  g_log = nullptr;
  DestroyWindow(control);
}

INSTANTIATE_TEST_SUITE_P(Controls, RightClick, ::testing::Values(WC_STATIC, WC_EDIT));

}  // namespace
