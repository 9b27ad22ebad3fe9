// Key state and the clipboard shortcuts of the edit controls: Ctrl+X, C and
// V reach the edit's procedure as their control characters, and the edit
// turns them into WM_CUT, WM_COPY and WM_PASTE sent to itself.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/keyboard.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;

// Sends Ctrl+X and Ctrl+V as Qt key events to an edit control and checks both the messages its
// procedure receives and the text that is left; a separate test checks that a key-state override
// is seen by both query functions. A subclass procedure records into a vector owned by the running
// test, reached through a global pointer. That pointer has to be set before the first recorded
// message arrives, since the procedure uses it unchecked.
std::vector<std::pair<UINT, WPARAM>>* g_log = nullptr;
WNDPROC g_previous = nullptr;

// Records before forwarding, so the log is in order of arrival: a WM_CHAR stands ahead of the
// WM_CUT or WM_PASTE that the edit sends itself while handling it.
LRESULT Logging(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR || message == WM_CUT || message == WM_COPY || message == WM_PASTE)
    g_log->emplace_back(message, wParam);
  return CallWindowProc(g_previous, hwnd, message, wParam, lParam);
}

TEST(KeyState, OverrideIsReportedByBothFunctions) {
  plat::ui::OverrideKeyState([](int vk) { return vk == VK_SHIFT; });
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  // Null removes the override, so Shift no longer reads as held for whatever runs next.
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
  // Selects "ab" of "abc": the cut leaves "c" with the caret in front of it, and the two pastes
  // then give "abc" and "ababc".
  SendMessage(edit, EM_SETSEL, 0, 2);
  QWidget* widget = plat::HostOf(edit)->content();
  QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
  Pump();
  // A control character is the letter's place in the alphabet: X is 24 (0x18) and V is 22 (0x16).
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_CHAR, 0x18}, {WM_CUT, 0}, {WM_CHAR, 0x16}, {WM_PASTE, 0}, {WM_CHAR, 0x16}, {WM_PASTE, 0}};
  EXPECT_EQ(log, expected);
  char text[32] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_EQ(std::string(text), "ababc");
  g_log = nullptr;
  DestroyWindow(edit);
}

INSTANTIATE_TEST_SUITE_P(Edits, ClipboardKeys, ::testing::Values(WC_EDIT, RICHEDIT_CLASS));

}  // namespace
