// Keys, mouse buttons and focus of the standard controls pass through their
// window procedures (a subclass sees, changes or swallows them), and the
// dialog keys that depend on the focused control.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_paint.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;
using Commands = std::vector<std::pair<int, int>>;
using Sequence = std::vector<std::pair<UINT, WPARAM>>;

// Id of the control under test; it is passed as the menu handle at creation and comes back in the
// parent's WM_COMMAND.
constexpr int kId = 50;

// The subclass of the tests: logs the input messages with their wParam,
// swallows `swallow`, and turns a typed 'a' into 'A'.
struct Subclass {
  // The procedure that was in place before; SubclassProc forwards to it whatever it does not
  // swallow.
  WNDPROC previous = nullptr;
  // One message to stop; the default 0 matches none of the logged input messages.
  UINT swallow = 0;
  bool upperCase = false;
  Sequence log;
};
// A window procedure is a plain function and cannot carry a fixture pointer, so SetUp publishes
// the subclass here. SubclassProc uses it unchecked, which is why the tests destroy their control
// before TearDown clears it.
Subclass* g_subclass = nullptr;

// The range covers down, up and double click of the left, right and middle buttons. WM_MOUSEMOVE
// lies just below it and stays out, so pointer movement cannot disturb the exact sequences.
bool IsInput(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SETFOCUS || m == WM_KILLFOCUS ||
         (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK);
}

// Logs before it swallows or changes anything: a swallowed message still shows in the log, and a
// changed 'a' is logged as 'a' though the control receives 'A'.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsInput(message)) g_subclass->log.emplace_back(message, wParam);
  if (message == g_subclass->swallow) return 0;
  if (message == WM_CHAR && wParam == 'a' && g_subclass->upperCase) wParam = 'A';
  return CallWindowProc(g_subclass->previous, hwnd, message, wParam, lParam);
}

class ControlInput : public ::testing::Test {
 protected:
  void SetUp() override {
    g_subclass = &subclass;
    // Lets the messages from creating the parent arrive before its log is cleared, so that they
    // are not taken for results of the test.
    Pump();
    parent.clear();
  }
  void TearDown() override { g_subclass = nullptr; }

  // Creates the control and then puts SubclassProc in front of its procedure, so messages sent
  // during creation are not logged. There is one `previous` only: a second control may be made
  // only after the first is destroyed.
  HWND make(const char* cls, DWORD style, int width = 150, int height = 24) {
    const HWND control = CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, width,
                                        height, parent.hwnd(), reinterpret_cast<HMENU>(kId), nullptr, nullptr);
    subclass.previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    return control;
  }
  // The Qt widget inside the control; events sent to it take the path of real user input.
  static QWidget* content(HWND control) { return plat::HostOf(control)->content(); }
  static std::string text(HWND hwnd) {
    char buffer[256];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }

  Subclass subclass;
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 400, 300};
};

// ---- keys into an edit --------------------------------------------------------------

struct KeyCase {
  const char* name;
  const char* cls;
  UINT swallow;
  bool upperCase;
  // Performs the input, on the Qt widget or by sending messages to the window.
  std::function<void(QWidget*, HWND)> act;
  // The logged input messages in order, with focus changes left out.
  Sequence expected;
  std::string text;
};

const auto kType5 = [](QWidget* w, HWND) { QTest::keyClick(w, Qt::Key_5); };
// Without Shift the key code is still 'A' while the character is 'a', so the two messages of one
// key press differ.
const auto kTypeA = [](QWidget* w, HWND) { QTest::keyClick(w, Qt::Key_A, Qt::NoModifier); };
const Sequence kTyped5 = {{WM_KEYDOWN, '5'}, {WM_CHAR, '5'}, {WM_KEYUP, '5'}};

// The rows separate the key from its character. Swallowing WM_CHAR leaves the edit empty, while
// swallowing WM_KEYDOWN still lets the "5" through, because the character comes as a message of
// its own. In each case all three messages reach the log. The rows that send WM_CHAR themselves
// expect just that message, with no key messages made up around it.
const KeyCase kKeyCases[] = {
    {"TypedKeyPassesAsKeyDownCharKeyUp", WC_EDIT, 0, false, kType5, kTyped5, "5"},
    {"SwallowedCharTypesNothing", WC_EDIT, WM_CHAR, false, kType5, kTyped5, ""},
    {"SwallowedKeyDownStillTypesTheChar", WC_EDIT, WM_KEYDOWN, false, kType5, kTyped5, "5"},
    {"ChangedCharIsTyped", WC_EDIT, 0, true, kTypeA, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}, "A"},
    {"SentCharInserts", WC_EDIT, 0, false,
     [](QWidget*, HWND h) { SendMessage(h, WM_CHAR, '5', 1); }, {{WM_CHAR, '5'}}, "5"},
    {"SentBackspaceDeletes", WC_EDIT, 0, false,
     [](QWidget*, HWND h) {
       SendMessage(h, WM_CHAR, '5', 1);
       SendMessage(h, WM_CHAR, '6', 1);
       // Backspace arrives as the character 0x08 and removes the "6", so "5" remains.
       SendMessage(h, WM_CHAR, 0x08, 1);
     },
     {{WM_CHAR, '5'}, {WM_CHAR, '6'}, {WM_CHAR, 0x08}}, "5"},
    // Text set by the program leaves the caret before its first character.
    {"SwallowedArrowKeepsTheCaret", WC_EDIT, WM_KEYDOWN, false,
     [](QWidget* w, HWND h) {
       // With the arrow's WM_KEYDOWN swallowed the caret stays at the start, and x gives "xab".
       // The key-down of X is swallowed as well, yet its WM_CHAR still types.
       SetWindowText(h, "ab");
       QTest::keyClick(w, Qt::Key_Right);
       QTest::keyClick(w, Qt::Key_X);
     },
     {{WM_KEYDOWN, 0x27}, {WM_KEYUP, 0x27}, {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}}, "xab"},
    {"ArrowMovesTheCaret", WC_EDIT, 0, false,
     [](QWidget* w, HWND h) {
       // Here the arrow gets through, the caret passes the "a", and x gives "axb".
       SetWindowText(h, "ab");
       QTest::keyClick(w, Qt::Key_Right);
       QTest::keyClick(w, Qt::Key_X);
     },
     {{WM_KEYDOWN, 0x27}, {WM_KEYUP, 0x27}, {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYUP, 'X'}}, "axb"},
    {"RichEditTypes", RICHEDIT_CLASS, 0, false, kType5, kTyped5, "5"},
    {"RichEditSwallowedChar", RICHEDIT_CLASS, WM_CHAR, false, kType5, kTyped5, ""},
};

class ControlKeyTable : public ControlInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ControlKeyTable, Sequence) {
  const KeyCase& c = GetParam();
  const HWND edit = make(c.cls, ES_AUTOHSCROLL);
  ASSERT_NE(edit, nullptr);
  // Set after make(), so that creating the control is not affected by the row's settings.
  subclass.swallow = c.swallow;
  subclass.upperCase = c.upperCase;
  QWidget* widget = content(edit);
  c.act(widget, edit);
  // Focus may come and go with the clicks and keys and is not what the rows describe, so its
  // messages are dropped before comparing.
  Sequence keys;
  for (const auto& entry : subclass.log)
    if (entry.first != WM_SETFOCUS && entry.first != WM_KILLFOCUS) keys.push_back(entry);
  EXPECT_EQ(keys, c.expected);
  EXPECT_EQ(text(edit), c.text);
  DestroyWindow(edit);
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, ControlKeyTable, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- mouse buttons into a button, a list box and a static ----------------------------

struct MouseCase {
  const char* name;
  const char* cls;
  DWORD style;
  UINT swallow;
  Sequence expected;
  Commands commands;  // the parent's WM_COMMAND after the click
};

// wParam tells which buttons are down at that moment: the left one during the press, none after
// the release.
const Sequence kClick = {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}};

// Each control is clicked once normally and once with half of the click swallowed. Both button
// messages are logged either way, but the parent must hear no command when the control gets only
// one of them.
const MouseCase kMouseCases[] = {
    {"ButtonClick", WC_BUTTON, BS_PUSHBUTTON, 0, kClick, {{kId, BN_CLICKED}}},
    {"ButtonSwallowedDown", WC_BUTTON, BS_PUSHBUTTON, WM_LBUTTONDOWN, kClick, {}},
    {"ListBoxClick", WC_LISTBOX, LBS_NOTIFY, 0, kClick, {{kId, LBN_SELCHANGE}}},
    {"ListBoxSwallowedDown", WC_LISTBOX, LBS_NOTIFY, WM_LBUTTONDOWN, kClick, {}},
    {"StaticClick", WC_STATIC, SS_NOTIFY, 0, kClick, {{kId, STN_CLICKED}}},
    {"StaticSwallowedUp", WC_STATIC, SS_NOTIFY, WM_LBUTTONUP, kClick, {}},
};

class ControlMouseTable : public ControlInput, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(ControlMouseTable, Sequence) {
  const MouseCase& c = GetParam();
  const HWND control = make(c.cls, c.style, 150, 80);
  ASSERT_NE(control, nullptr);
  QWidget* widget = content(control);
  QPoint at(20, 10);
  // A list box receives its mouse events in the viewport, not in the list widget itself. Two items
  // are added and the second is clicked; nothing is selected before, so the click is a change and
  // LBN_SELCHANGE is due.
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    for (const char* item : {"one", "two"}) SendMessage(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    widget = list->viewport();
    at = list->visualItemRect(list->item(1)).center();
  }
  // Drops whatever the parent heard during setup, so only commands caused by the click are
  // compared.
  parent.clear();
  subclass.swallow = c.swallow;
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  Sequence buttons;
  for (const auto& entry : subclass.log)
    if (entry.first != WM_SETFOCUS && entry.first != WM_KILLFOCUS) buttons.push_back(entry);
  EXPECT_EQ(buttons, c.expected);
  EXPECT_EQ(parent.commands(), c.commands);
  DestroyWindow(control);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ControlMouseTable, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same click made from sent messages, without a Qt event. The log is compared unfiltered: each
// message must pass the procedure exactly once, and no focus message may join them.
TEST_F(ControlInput, SentButtonMessagesClick) {
  const HWND button = make(WC_BUTTON, BS_PUSHBUTTON, 100, 30);
  SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(subclass.log, kClick);
  EXPECT_EQ(parent.commands(), (Commands{{kId, BN_CLICKED}}));
  DestroyWindow(button);
}

TEST_F(ControlInput, FocusPassesThroughTheProcedure) {
  const HWND edit = make(WC_EDIT, ES_AUTOHSCROLL);
  subclass.swallow = WM_SETFOCUS;
  SetFocus(edit);
  // Focus can arrive later than the SetFocus call, so the test waits for the first logged message
  // instead of checking at once.
  ASSERT_TRUE(uitest::WaitFor([&] { return !subclass.log.empty(); }));
  // wParam names the window that lost the focus; 0 means there was none.
  EXPECT_EQ(subclass.log.front(), std::make_pair(WM_SETFOCUS, WPARAM{0}));
  EXPECT_EQ(parent.commands(), Commands{}) << "a swallowed WM_SETFOCUS reports no EN_SETFOCUS";
  DestroyWindow(edit);
}

// ---- WM_SETTEXT on edits -----------------------------------------------------------------

TEST_F(ControlInput, SetTextNotifiesFromASingleLineEditOnly) {
  const HWND line = make(WC_EDIT, ES_AUTOHSCROLL);
  SetWindowText(line, "12.5");
  // EN_UPDATE must come before EN_CHANGE. Text set by the program notifies the parent but does not
  // count as a user's edit, so the modify flag checked next stays off.
  EXPECT_EQ(parent.commands(), (Commands{{kId, EN_UPDATE}, {kId, EN_CHANGE}}));
  EXPECT_EQ(SendMessage(line, EM_GETMODIFY, 0, 0), FALSE);
  DestroyWindow(line);
  parent.clear();
  const HWND multi = make(WC_EDIT, ES_MULTILINE);
  SetWindowText(multi, "a\r\nb");
  EXPECT_EQ(parent.commands(), Commands{});
  DestroyWindow(multi);
}

// ---- dialog keys -----------------------------------------------------------------------------

constexpr int kOther = 60, kDefault = 61, kNotes = 62;
// Where KeysProc puts the ids of clicked buttons. It must point to a live vector before the dialog
// can report a click, and it is reset only after the dialog is destroyed.
std::vector<int>* g_clicked = nullptr;

// Answers TRUE to WM_INITDIALOG, which leaves the choice of the first focus to the dialog. Clicks
// made with Enter and with the mouse both arrive as BN_CLICKED, so this one record serves for
// either.
INT_PTR KeysProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    g_clicked->push_back(LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

struct DialogKeyCase {
  const char* name;
  int focus;
  // Added to the multi-line style of the notes edit; ES_WANTRETURN is the case of interest.
  DWORD notesStyle;
  std::vector<int> clicked;
  std::string notes;
};

// Enter goes to the focused push button first and otherwise to the default one. Only an edit with
// ES_WANTRETURN keeps the key: it gains a line break, reported as "\r\n", and no button is
// clicked.
const DialogKeyCase kDialogKeyCases[] = {
    {"EnterOnAFocusedPushButtonClicksIt", kOther, 0, {kOther}, ""},
    {"EnterOnTheDefaultButtonClicksIt", kDefault, 0, {kDefault}, ""},
    {"EnterInAMultiLineEditPressesTheDefault", kNotes, 0, {kDefault}, ""},
    {"EnterInAWantReturnEditTypesALineBreak", kNotes, ES_WANTRETURN, {}, "\r\n"},
};

class DialogKeyTable : public ::testing::TestWithParam<DialogKeyCase> {};

TEST_P(DialogKeyTable, Enter) {
  const DialogKeyCase& c = GetParam();
  std::vector<int> clicked;
  g_clicked = &clicked;
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  t.items = {
      {WC_BUTTON, "Other", kOther, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 50, 14},
      {WC_BUTTON, "Default", kDefault, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 5, 50, 14},
      {WC_EDIT, "", kNotes, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | c.notesStyle, 5, 25, 150, 40},
  };
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &KeysProc, 0);
  ASSERT_NE(dialog, nullptr);
  const HWND focus = GetDlgItem(dialog, c.focus);
  SetFocus(focus);
  // The key below is sent to whichever widget has the focus, so the focus must have arrived before
  // it is typed.
  ASSERT_TRUE(uitest::WaitFor([&] { return GetFocus() == focus; }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(clicked, c.clicked);
  char notes[32];
  GetDlgItemText(dialog, kNotes, notes, sizeof notes);
  EXPECT_EQ(std::string(notes), c.notes);
  DestroyWindow(dialog);
  g_clicked = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTable, ::testing::ValuesIn(kDialogKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- a modeless dialog's own loop ------------------------------------------------------------

TEST(DialogLoop, TabOrderAndIsDialogMessage) {
  std::vector<int> clicked;
  g_clicked = &clicked;
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 200;
  t.cy = 100;
  // The label has no WS_TABSTOP and the hidden button no WS_VISIBLE. Both stand between real
  // stops, so the order is right only if they are skipped.
  t.items = {
      {WC_BUTTON, "Other", kOther, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 5, 5, 50, 14},
      {WC_STATIC, "label", -1, WS_VISIBLE, 5, 20, 50, 8},
      {WC_BUTTON, "Hidden", 63, WS_TABSTOP | BS_PUSHBUTTON, 5, 30, 50, 14},
      {WC_BUTTON, "Default", kDefault, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 5, 50, 14},
      {WC_EDIT, "", kNotes, WS_VISIBLE | WS_TABSTOP, 5, 50, 150, 14},
  };
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &KeysProc, 0);
  ASSERT_NE(dialog, nullptr);
  const HWND other = GetDlgItem(dialog, kOther), def = GetDlgItem(dialog, kDefault), notes = GetDlgItem(dialog, kNotes);
  // Each entry is a start, a backward flag and the expected stop. The stops are other, default and
  // notes in template order. A null start gives the first stop, or the last one when going
  // backward, and both ends wrap around.
  const std::tuple<HWND, BOOL, HWND> order[] = {
      {nullptr, FALSE, other}, {nullptr, TRUE, notes}, {other, FALSE, def},
      {def, FALSE, notes},     {notes, FALSE, other},  {other, TRUE, notes},
  };
  for (const auto& [from, back, to] : order) EXPECT_EQ(GetNextDlgTabItem(dialog, from, back), to);

  HWND elsewhere = CreateWindowEx(0, WC_STATIC, "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The same Enter key, but for a window that is not part of the dialog: it must be refused and
  // left to the caller's loop.
  MSG outside{elsewhere, WM_KEYDOWN, 0x0D, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(dialog, &outside));
  // Enter in a single-line edit presses the default button, so exactly one click with kDefault is
  // recorded.
  MSG enter{notes, WM_KEYDOWN, 0x0D, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(dialog, &enter));
  EXPECT_EQ(clicked, std::vector<int>{kDefault});
  // TRUE means that the message has been dealt with, so the caller must not dispatch it again;
  // otherwise the "q" would be typed twice.
  MSG typed{notes, WM_CHAR, 'q', 1, 0, {}};
  EXPECT_TRUE(IsDialogMessage(dialog, &typed));
  char text[8];
  GetWindowText(notes, text, sizeof text);
  EXPECT_STREQ(text, "q") << "other messages are dispatched";
  DestroyWindow(elsewhere);
  DestroyWindow(dialog);
  g_clicked = nullptr;
}

}  // namespace
