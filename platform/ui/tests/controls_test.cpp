// Standard controls: their messages, and the notifications the parent gets
// for what the user does through Qt.
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;
using Commands = std::vector<std::pair<int, int>>;

// Checks each control from two sides: messages sent to its HWND, and Qt events sent to the widget
// that draws it. Tests create controls as children of one logging parent and reach the widget
// through the control's host. What the parent receives is compared as (control id, notification
// code) pairs, or as bare codes for the tab control. That record grows until clear() is called, so
// an expected list covers everything since the last clear, including notifications that must not
// have come.
class Controls : public ::testing::Test {
 protected:
  // The id travels in the menu argument, as CreateWindowEx takes it for child windows, and comes
  // back as the first half of each pair in parent.commands().
  HWND make(const char* cls, const char* text, DWORD style, int id, int width = 120, int height = 24) {
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, width, height,
                          parent.hwnd(), reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  // Gives null when the control has no host and also when its content is another widget class, so
  // a null check on the result tests the widget type too.
  template <typename W>
  W* qt(HWND control) {
    plat::HostWidget* host = plat::HostOf(control);
    return host ? qobject_cast<W*>(host->content()) : nullptr;
  }
  // Returns the raw cp1252 bytes; the buffer cuts texts longer than 255 characters.
  std::string text(HWND hwnd) {
    char buffer[256];
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
  }
  // The order matters: clearing after the pump drops what the parent logged while being shown, so
  // tests can compare whole lists.
  void SetUp() override {
    Pump();
    parent.clear();
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's controls or log.
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 400, 300};
};

// ---- buttons and statics -----------------------------------------------------

TEST_F(Controls, PushButtonReportsClicksByUserAndByMessageOnlyWhileEnabled) {
  const HWND button = make(WC_BUTTON, "&Start", BS_PUSHBUTTON, 5);
  ASSERT_NE(button, nullptr);
  auto* push = qt<QPushButton>(button);
  ASSERT_NE(push, nullptr);
  // Both Win32 and Qt mark the shortcut letter with an ampersand, so the text passes through
  // unchanged.
  EXPECT_EQ(push->text(), "&Start");
  QTest::mouseClick(push, Qt::LeftButton);
  EXPECT_EQ(parent.commands(), (Commands{{5, BN_CLICKED}}));
  // The command carries the control's handle in lParam. back() works here because the command is
  // the last message logged by the click.
  EXPECT_EQ(reinterpret_cast<HWND>(parent.log().back().lParam), button);

  // The log still holds the mouse click, so a second entry means that the message notified the
  // parent as well.
  SendMessage(button, BM_CLICK, 0, 0);
  EXPECT_EQ(parent.commands().size(), 2u);

  parent.clear();
  // Disabling has to reach the Qt widget, and it must silence the message as well as the mouse.
  EnableWindow(button, FALSE);
  EXPECT_FALSE(push->isEnabled());
  QTest::mouseClick(push, Qt::LeftButton);
  SendMessage(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(parent.commands().empty());

  SetWindowText(button, "Stop Processing");
  EXPECT_EQ(push->text(), "Stop Processing");
  EXPECT_EQ(text(button), "Stop Processing");
}

TEST_F(Controls, CheckBoxesChangeStateAsTheirStyleSays) {
  struct Case {
    DWORD style;
    // One entry for each click, so the size is also the number of notifications expected.
    std::vector<UINT> statesAfterClicks;
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_AUTOCHECKBOX | BS_PUSHLIKE, {BST_CHECKED, BST_UNCHECKED}},
  };
  for (const Case& c : cases) {
    parent.clear();
    const HWND box = make(WC_BUTTON, "Option", c.style, 7);
    // The common base class is used because push-like boxes are QPushButtons and the others are
    // not.
    auto* button = qt<QAbstractButton>(box);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(button) != nullptr, (c.style & BS_PUSHLIKE) != 0);
    for (UINT expected : c.statesAfterClicks) {
      // The click goes near the left edge, on the indicator: Qt may ignore clicks on the empty
      // space to the right of a short caption.
      QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
      EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected)) << c.style;
      // Qt counts a partly checked box as checked, so BST_INDETERMINATE expects true here too.
      EXPECT_EQ(button->isChecked(), expected != BST_UNCHECKED) << c.style;
    }
    EXPECT_EQ(parent.commands().size(), c.statesAfterClicks.size());
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(parent.commands().size(), c.statesAfterClicks.size());  // no notification
    DestroyWindow(box);
  }
}

TEST_F(Controls, AutomaticRadioButtonClearsOnlyItsOwnGroup) {
  // WS_GROUP starts a new group, so creation order decides membership: A, B and C belong together
  // and D stands alone.
  const HWND a = make(WC_BUTTON, "A", BS_AUTORADIOBUTTON | WS_GROUP, 11);
  const HWND b = make(WC_BUTTON, "B", BS_AUTORADIOBUTTON, 12);
  const HWND c = make(WC_BUTTON, "C", BS_AUTORADIOBUTTON, 13);
  const HWND d = make(WC_BUTTON, "D", BS_AUTORADIOBUTTON | WS_GROUP, 14);
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  // D is checked beforehand to show that a click in the first group leaves the second untouched.
  SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
  auto* radio = qt<QAbstractButton>(b);
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(qt<QAbstractButton>(a)->isChecked());
  // Neither the two BM_SETCHECK messages nor the automatic clearing of A notifies the parent; only
  // the click on B does.
  EXPECT_EQ(parent.commands(), (Commands{{12, BN_CLICKED}}));
}

TEST_F(Controls, StaticShowsItsTextAligned) {
  const HWND label = make(WC_STATIC, "100 %", SS_RIGHT, 21);
  auto* qlabel = qt<QLabel>(label);
  ASSERT_NE(qlabel, nullptr);
  EXPECT_TRUE(qlabel->alignment() & Qt::AlignRight);
  // The byte 0xB0 is the degree sign in cp1252. It becomes U+00B0 in the label and a single byte
  // again when read back.
  SetWindowText(label, "45\xB0");
  EXPECT_EQ(qlabel->text(), QString::fromUtf8("45\u00B0"));
  EXPECT_EQ(text(label), "45\xB0");
}

// ---- edit ----------------------------------------------------------------------

TEST_F(Controls, EditReportsTypingAndSetText) {
  const HWND edit = make(WC_EDIT, "", WS_BORDER | ES_AUTOHSCROLL, 30);
  auto* line = qt<QLineEdit>(edit);
  ASSERT_NE(line, nullptr);
  QTest::keyClicks(line, "ab");
  // Each typed character brings EN_UPDATE and then EN_CHANGE, so two keys make four entries.
  EXPECT_EQ(parent.commands(), (Commands{{30, EN_UPDATE}, {30, EN_CHANGE}, {30, EN_UPDATE}, {30, EN_CHANGE}}));
  EXPECT_EQ(text(edit), "ab");
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
  // Another thread reads the stored text without waiting for this one.
  std::string seen;
  // join() blocks this thread, which handles no messages meanwhile. A read that had to ask the
  // control's own thread would hang here.
  std::thread([&] { seen = text(edit); }).join();
  EXPECT_EQ(seen, "ab");
  // Typed characters come back as cp1252.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\u00E9"));
  QApplication::sendEvent(line, &accented);
  EXPECT_EQ(text(edit), "ab\xE9");

  parent.clear();
  // Text set by the program is reported once as a whole, not for each character, and it resets the
  // modified flag that typing had set.
  SetWindowText(edit, "C:/data/");
  EXPECT_EQ(parent.commands(), (Commands{{30, EN_UPDATE}, {30, EN_CHANGE}}));
  EXPECT_EQ(line->text(), "C:/data/");
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), FALSE);
  SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
}

TEST_F(Controls, EditSelectionAndReplacement) {
  const HWND edit = make(WC_EDIT, "abcdef", ES_AUTOHSCROLL, 31);
  struct Case {
    int start, end;
    DWORD wantStart, wantEnd;
  };
  // The rows share one edit and depend on their order: the last expects 6 because the row before
  // it left the selection ending there.
  const Case cases[] = {
      {1, 3, 1, 3},   // a range
      {0, -1, 0, 6},  // -1 selects to the end
      {2, 99, 2, 6},  // past the end is the end
      {-1, 0, 6, 6},  // -1 removes the selection; the caret stays at its end
  };
  for (const Case& c : cases) {
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    // Starting at 99, which no row expects, shows up an output that was never written.
    DWORD start = 99, end = 99;
    const LRESULT packed = SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, c.wantStart) << c.start << "," << c.end;
    EXPECT_EQ(end, c.wantEnd) << c.start << "," << c.end;
    // The same positions also come back packed, start in the low word and end in the high word: 1
    // and 3 give 0x00030001.
    EXPECT_EQ(packed, static_cast<LRESULT>(MAKELONG(static_cast<WORD>(c.wantStart), static_cast<WORD>(c.wantEnd))));
  }
  SendMessage(edit, EM_SETSEL, 1, 3);
  // Positions 1 to 3 cover "bc", which becomes "XY". This notifies the parent, while the initial
  // text and the selections above added nothing to the log.
  SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XY"));
  EXPECT_EQ(text(edit), "aXYdef");
  EXPECT_EQ(parent.commands(), (Commands{{31, EN_UPDATE}, {31, EN_CHANGE}}));
}

TEST_F(Controls, MultiLineEditKeepsCrLfAndCountsItsBytes) {
  const HWND edit = make(WC_EDIT, "one\r\ntwo", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 32, 200, 80);
  auto* plain = qt<QPlainTextEdit>(edit);
  ASSERT_NE(plain, nullptr);
  // Qt holds a line break as one character, the window text as two, so positions after the first
  // line differ between them.
  EXPECT_EQ(plain->toPlainText(), "one\ntwo");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  // Positions count the CR and LF: "one\r\n" takes 0 to 4, so "two" is 5 to 8, where Qt itself has
  // 4 to 7.
  SendMessage(edit, EM_SETSEL, 5, 8);
  EXPECT_EQ(plain->textCursor().selectedText(), "two");
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 8u);
  SendMessage(edit, EM_SETSEL, 8, 8);
  QTest::keyClick(plain, Qt::Key_Return);
  QTest::keyClicks(plain, "3");
  EXPECT_EQ(text(edit), "one\r\ntwo\r\n3");
  // 3 + 2 + 3 + 2 + 1 = 11: the break made by the Return key also counts as two.
  EXPECT_EQ(GetWindowTextLength(edit), 11);
}

TEST_F(Controls, ReadOnlyEditIgnoresTypingUntilMadeWritable) {
  const HWND edit = make(WC_EDIT, "fixed", ES_READONLY, 33);
  auto* line = qt<QLineEdit>(edit);
  QTest::keyClicks(line, "x");
  EXPECT_EQ(text(edit), "fixed");
  EXPECT_TRUE(parent.commands().empty());
  SendMessage(edit, EM_SETREADONLY, FALSE, 0);
  // The message must update the window's style bit along with the widget.
  EXPECT_FALSE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
  // Moves the caret to the end without selecting, so that the next character is appended.
  line->end(false);
  QTest::keyClicks(line, "x");
  EXPECT_EQ(text(edit), "fixedx");
}

// ---- list box ----------------------------------------------------------------------

TEST_F(Controls, ListBoxKeepsItemsSortedWithTheirData) {
  const HWND list = make(WC_LISTBOX, "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 40, 150, 100);
  for (const char* item : {"beta", "Alpha", "gamma", "alpha2"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 4);
  const char* expected[] = {"Alpha", "alpha2", "beta", "gamma"};
  char buffer[32];
  for (int i = 0; i < 4; ++i) {
    // The returned length leaves out the terminating null.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer)),
              static_cast<LRESULT>(std::strlen(expected[i])));
    EXPECT_STREQ(buffer, expected[i]);
  }
  EXPECT_EQ(SendMessage(list, LB_SETITEMDATA, 2, 777), TRUE);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 777);
  // Item data must move with its item. "beta" has 777 at index 2; inserting "zz" at 1 pushes it to
  // 3, and deleting "Alpha" at 0 brings it back to 2. The delete returns the 4 items left.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);  // no sorting
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 777);
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 9, 0), LB_ERR);
  // "zz" is the first item now, hence a length of 2.
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 0, 0), 2);
}

TEST_F(Controls, ListBoxFindsPrefixesAndWholeStringsRoundFromTheStart) {
  const HWND list = make(WC_LISTBOX, "", 0, 41, 150, 100);
  for (const char* item : {"apple", "Banana", "apricot"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  struct Case {
    UINT message;
    // The search begins after this index and wraps round: from 0, "ap" skips "apple" and finds 2;
    // from 2 it wraps to 0. With -1 it begins at the first item.
    int start;
    const char* text;
    LRESULT found;
  };
  const Case cases[] = {
      {LB_FINDSTRING, -1, "AP", 0},  {LB_FINDSTRING, 0, "ap", 2},         {LB_FINDSTRING, 2, "ap", 0},
      {LB_FINDSTRING, -1, "ban", 1}, {LB_FINDSTRING, -1, "cherry", LB_ERR}, {LB_FINDSTRINGEXACT, -1, "BANANA", 1},
      {LB_FINDSTRINGEXACT, -1, "ban", LB_ERR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(list, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
        << c.text << " from " << c.start;
}

TEST_F(Controls, ListBoxReportsOnlyTheUsersSelection) {
  const HWND list = make(WC_LISTBOX, "", LBS_NOTIFY, 42, 150, 100);
  for (const char* item : {"one", "two", "three"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(parent.commands().empty());
  // Index -1 clears the selection; LB_ERR is the normal result of that, not a failure.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);

  auto* widget = qt<QListWidget>(list);
  const QPoint third = widget->visualItemRect(widget->item(2)).center();
  // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not to
  // the list widget.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, third);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(parent.commands(), (Commands{{42, LBN_SELCHANGE}}));
  QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, third);
  // Only the last entry is compared, whatever else the clicks of a double click report before it.
  EXPECT_EQ(parent.commands().back(), std::make_pair(42, static_cast<int>(LBN_DBLCLK)));
}

TEST_F(Controls, MultipleSelectionListBox) {
  const HWND list = make(WC_LISTBOX, "", LBS_MULTIPLESEL, 43, 150, 100);
  for (const char* item : {"a", "b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);  // single selection only
  // LB_SETSEL takes the state in wParam and the index in lParam.
  SendMessage(list, LB_SETSEL, TRUE, 1);
  SendMessage(list, LB_SETSEL, TRUE, 3);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  int items[4] = {};
  // wParam is the room in the array; the result is the number of indices written.
  EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 3);
  // Index -1 stands for all items.
  SendMessage(list, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 3, 0), 0);
}

TEST_F(Controls, ListBoxShowsTabsAtItsTabStops) {
  const HWND list = make(WC_LISTBOX, "", LBS_USETABSTOPS, 44, 200, 100);
  // Stops are in dialog units, four to an average character width: 40 / 4 = 10.
  const int stops[] = {40};  // every ten characters
  EXPECT_EQ(SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)), TRUE);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ab\tc\td"));
  EXPECT_EQ(qt<QListWidget>(list)->item(0)->text(), "ab\tc\td");  // the tabs are placed as the item is drawn
  char buffer[16];
  SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_STREQ(buffer, "ab\tc\td");
}

// ---- tab control and progress bar -----------------------------------------------------

TEST_F(Controls, TabControlSelectsRenamesAndAsksBeforeAUserChange) {
  const HWND tabs = make(WC_TABCONTROL, "", 0, 50, 300, 200);
  for (const char* caption : {"Processings", "Settings"}) {
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(caption);
    // Inserting at the current count appends, so the captions get indices 0 and 1.
    SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
                reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  // The first tab inserted becomes the selected one without being asked for.
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
  // The result is the index selected before, so 0 and then 1.
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_TRUE(parent.notifications().empty());

  // The control's content is a container; the tab bar is a widget inside it.
  auto* bar = qt<QWidget>(tabs)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(parent.notifications(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);

  // A parent that answers TRUE to TCN_SELCHANGING keeps the selection.
  parent.clear();
  // Only TCN_SELCHANGING gets an answer of its own; nullopt gives none for other messages.
  parent.react = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGING) return TRUE;
    return std::nullopt;
  };
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  // TCN_SELCHANGE is missing because the refused change never took place.
  EXPECT_EQ(parent.notifications(), (std::vector<UINT>{TCN_SELCHANGING}));
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
  // Removed before the disabled case below, where a refusal would otherwise also explain an
  // unchanged selection.
  parent.react = nullptr;

  TCITEM rename{};
  rename.mask = TCIF_TEXT;
  rename.pszText = const_cast<char*>("Disabled");
  EXPECT_EQ(SendMessage(tabs, TCM_SETITEM, 1, reinterpret_cast<LPARAM>(&rename)), TRUE);
  char caption[32];
  TCITEM read{};
  read.mask = TCIF_TEXT;
  read.pszText = caption;
  // The caller states the size of its buffer for the returned caption.
  read.cchTextMax = sizeof caption;
  SendMessage(tabs, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&read));
  EXPECT_STREQ(caption, "Disabled");
  EXPECT_EQ(bar->tabText(1), "Disabled");

  // A disabled tab control takes no clicks.
  parent.clear();
  EnableWindow(tabs, FALSE);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  EXPECT_TRUE(parent.notifications().empty());
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);

  // The page area lies inside the control, below the tabs.
  RECT area{0, 0, 300, 200};
  SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  EXPECT_GT(area.top, 10);
  EXPECT_GT(area.left, 0);
  EXPECT_LT(area.right, 300);
  // TRUE reverses the calculation, from page area back to control rectangle, so the round trip
  // must restore the edges.
  SendMessage(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.right, 300);
}

TEST_F(Controls, ProgressBarKeepsItsPositionInRange) {
  const HWND progress = make(PROGRESS_CLASS, "", 0, 60, 200, 20);
  auto* bar = qt<QProgressBar>(progress);
  ASSERT_NE(bar, nullptr);
  // The old range comes back packed; a new bar runs from 0 to 100.
  EXPECT_EQ(SendMessage(progress, PBM_SETRANGE, 0, MAKELPARAM(0, 200)), static_cast<LRESULT>(MAKELONG(0, 100)));
  EXPECT_EQ(SendMessage(progress, PBM_SETPOS, 150, 0), 0);
  EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 150);
  EXPECT_EQ(bar->value(), 150);
  // 500 is cut to the upper limit, 200.
  SendMessage(progress, PBM_SETPOS, 500, 0);
  EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 200);
  // Narrowing the range moves the position too: 200 drops to 20.
  SendMessage(progress, PBM_SETRANGE32, 10, 20);
  EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 20);
  PBRANGE range{};
  EXPECT_EQ(SendMessage(progress, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
  EXPECT_EQ(range.iHigh, 20);
  // Returns the previous step, which is 10 by default; that it equals the lower limit is a
  // coincidence.
  EXPECT_EQ(SendMessage(progress, PBM_SETSTEP, 4, 0), 10);
  SendMessage(progress, PBM_STEPIT, 0, 0);  // 24 passes 20: starts over
  // The 4 by which 24 passes the upper limit count on from the lower one: 10 + 4 = 14.
  EXPECT_EQ(SendMessage(progress, PBM_GETPOS, 0, 0), 14);
  // Returns the position before the move; the bar then stands at 14 + 3 = 17.
  EXPECT_EQ(SendMessage(progress, PBM_DELTAPOS, 3, 0), 14);
  EXPECT_EQ(bar->value(), 17);
}

}  // namespace
