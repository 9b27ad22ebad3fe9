// Dialogs from templates, modal and modeless runs, dialog keys and the
// dialog item helpers.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/menu.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"
#include "platform/ui/window_pos.h"

namespace {

using uitest::LoggingWindow;
using uitest::Pump;

// Creates dialogs from templates built in memory and checks their layout, modal runs, keys, child
// pages, system menu and item helpers. SampleProc is the procedure of the dialogs here: it logs
// what it hears in the Script that g_script points to, and the test reads that log or asks the
// dialog itself. The Dialogs fixture sets g_script before a test body and clears it afterwards, so
// a dialog has to be gone before the body ends. For a modeless dialog that takes a DestroyWindow
// in the test.
constexpr int kEdit = 1030;
constexpr int kStart = 1029;
constexpr int kFrame = 1008;

// A dialog with an edit, a hidden frame, a default Start button and Cancel.
plat::DialogTemplate SampleTemplate() {
  // A test that wants its modeless dialog on screen adds WS_VISIBLE to the style itself. The order
  // of the items matters: the edit comes before the two buttons and is therefore the first tab
  // stop.
  plat::DialogTemplate t;
  t.caption = "Converter";
  t.cx = 197;
  t.cy = 306;
  t.items = {
      {WC_STATIC, "Current File", -1, WS_VISIBLE | SS_LEFT, 7, 10, 60, 8},
      {WC_EDIT, "", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 8, 120, 14},
      {WC_STATIC, "", kFrame, SS_BLACKFRAME, 7, 30, 183, 150},
      {WC_BUTTON, "Start Processing", kStart, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 190, 80, 14},
      {WC_BUTTON, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 110, 190, 80, 14},
  };
  return t;
}

// What the dialog procedure of the tests saw and does.
struct Script {
  // WM_SYSCOMMAND is logged here as well; the system menu test reads it from the end of the list.
  std::vector<std::pair<UINT, WPARAM>> seen;  // WM_INITDIALOG and WM_COMMAND
  LPARAM initParam = 0;
  HWND initFocus = nullptr;
  std::string editText;
  // False keeps the dialog open when Start is pressed, for tests that go on sending keys.
  bool endOnStart = true;
  bool postOkAtInit = false;
};
Script* g_script = nullptr;

INT_PTR SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    g_script->seen.emplace_back(message, wParam);
    g_script->initParam = lParam;
    g_script->initFocus = reinterpret_cast<HWND>(wParam);
    // Posted, not sent, so that the command arrives once the modal loop runs, after this message
    // has been answered. No button of the sample has the id IDOK.
    if (g_script->postOkAtInit) PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  if (message == WM_SYSCOMMAND) {
    g_script->seen.emplace_back(message, wParam);
    return FALSE;  // the default handling runs too
  }
  if (message == WM_COMMAND) {
    g_script->seen.emplace_back(message, wParam);
    const int id = LOWORD(wParam);
    if (id == kStart && g_script->endOnStart) {
      char text[64];
      // The text is read before EndDialog, while the edit still exists; more than 63 characters
      // would be cut to fit the buffer.
      GetDlgItemText(dialog, kEdit, text, sizeof text);
      g_script->editText = text;
      EndDialog(dialog, kStart);
    }
    if (id == IDCANCEL || id == IDOK) EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { g_script = &script; }
  void TearDown() override { g_script = nullptr; }
  // The commands, without the edit's notifications.
  std::vector<WPARAM> commands() const {
    // Whole wParams are returned, so a comparison covers the notification code in the high word as
    // well as the id in the low word.
    std::vector<WPARAM> out;
    for (const auto& [message, wParam] : script.seen)
      if (message == WM_COMMAND && LOWORD(wParam) != kEdit) out.push_back(wParam);
    return out;
  }
  Script script;
};

TEST_F(Dialogs, ModelessDialogIsLaidOutInDialogUnits) {
  plat::DialogTemplate t = SampleTemplate();
  t.style |= WS_VISIBLE;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 77);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(script.initParam, 77);
  EXPECT_EQ(script.initFocus, GetDlgItem(dialog, kEdit));  // the first tab stop
  RECT client{};
  GetClientRect(dialog, &client);
  // The 8-point dialog font's base units are 7 x 13 pixels.
  EXPECT_EQ(client.right, 345);  // 197 * 7 / 4, rounded
  // 306 * 13 / 8 is 497.25 and goes down, while the width above, 344.75, goes up: together they
  // show rounding to the nearest pixel.
  EXPECT_EQ(client.bottom, 497);  // 306 * 13 / 8, rounded
  // MapDialogRect converts edges, not sizes, so right and bottom are given as position plus
  // extent.
  RECT frame{7, 30, 7 + 183, 30 + 150};
  ASSERT_TRUE(MapDialogRect(dialog, &frame));
  RECT placed{};
  GetWindowRect(GetDlgItem(dialog, kFrame), &placed);
  RECT origin{};
  GetWindowRect(dialog, &origin);
  // Both rectangles are in screen coordinates. Subtracting the dialog's corner gives a client
  // position only because its window rectangle starts where its client area does.
  EXPECT_EQ(placed.left - origin.left, frame.left);
  EXPECT_EQ(placed.top - origin.top, frame.top);
  EXPECT_EQ(placed.right - placed.left, frame.right - frame.left);
  EXPECT_EQ(placed.bottom - placed.top, frame.bottom - frame.top);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFrame)));
  // The default id comes back in the low word, and DC_HASDEFID in the high word says that there is
  // one.
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(kStart, DC_HASDEFID));

  Pump();
  plat::HostWidget* host = plat::ExistingHostOf(dialog);
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->windowTitle(), "Converter");
  EXPECT_EQ(plat::ExistingHostOf(GetDlgItem(dialog, kEdit))->parentWidget(), host);

  // EndDialog only hides a modeless dialog.
  EndDialog(dialog, IDOK);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));
  // EndDialog has left the window alive, so it must be destroyed here.
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ModalRunDrivenByAScriptedPresenterDisablesItsOwner) {
  plat::ScopedRecordingUiPresenter presenter;
  LoggingWindow owner;
  // Both flags start with the value the test does not expect, so a callback that never ran would
  // fail the checks.
  bool ownerEnabledDuringRun = true;
  bool shownDuringRun = false;
  // Plays the user while DialogBoxIndirectParam is running. The text is typed before the click,
  // because the click on Start makes SampleProc read the edit and end the dialog with kStart. The
  // callback serves one run: the second call at the end of the test returns IDCANCEL, not kStart.
  presenter.onModalDialog([&](HWND dialog) {
    ownerEnabledDuringRun = IsWindowEnabled(owner.hwnd());
    shownDuringRun = IsWindowVisible(dialog);
    auto* edit = qobject_cast<QLineEdit*>(plat::HostOf(GetDlgItem(dialog, kEdit))->content());
    QTest::keyClicks(edit, "survey.mst");
    QTest::mouseClick(plat::HostOf(GetDlgItem(dialog, kStart))->content(), Qt::LeftButton);
  });
  const plat::DialogTemplate t = SampleTemplate();
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner.hwnd(), &SampleProc, 0), kStart);
  EXPECT_EQ(presenter.modalRuns(), 1);
  EXPECT_FALSE(ownerEnabledDuringRun);
  EXPECT_TRUE(shownDuringRun);
  // The owner was disabled for the run and has to be usable again as soon as the call returns.
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(script.editText, "survey.mst");

  // A dialog the script leaves open ends with IDCANCEL.
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, owner.hwnd(), &SampleProc, 0), IDCANCEL);
}

TEST_F(Dialogs, ModalRunWithoutPresenterPumpsTheQtLoop) {
  // Keeps the presenter that was set, to put it back at the end for the tests that follow.
  plat::UiPresenter* previous = plat::SetUiPresenter(nullptr);
  // With no presenter to act, the posted IDOK is what ends the loop; without it the call would not
  // return.
  script.postOkAtInit = true;
  plat::RegisterDialogTemplate(nullptr, 102, SampleTemplate());
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(102), nullptr, &SampleProc, 0), IDOK);
  // No template is registered here under 999, so the call fails with -1 instead of starting a
  // loop.
  EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(999), nullptr, &SampleProc, 0), -1);
  plat::SetUiPresenter(previous);
}

TEST_F(Dialogs, EnterEscapeAndCloseBoxReachTheDialogAsCommands) {
  plat::DialogTemplate t = SampleTemplate();
  t.style |= WS_VISIBLE;
  // Otherwise the first Enter would press Start and end the dialog before the other keys are
  // tried.
  script.endOnStart = false;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  Pump();
  QWidget* edit = plat::HostOf(GetDlgItem(dialog, kEdit))->content();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(kStart, BN_CLICKED)}));

  // DM_SETDEFID moves the default; a disabled default button takes no Enter.
  script.seen.clear();
  SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0)), IDCANCEL);
  EXPECT_TRUE(qobject_cast<QPushButton*>(plat::HostOf(GetDlgItem(dialog, IDCANCEL))->content())->isDefault());
  EXPECT_FALSE(qobject_cast<QPushButton*>(plat::HostOf(GetDlgItem(dialog, kStart))->content())->isDefault());
  // With Cancel as the default and disabled, Enter must do nothing at all; it must not fall back
  // to Start, the earlier default.
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(commands().empty());
  EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);

  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
  script.seen.clear();
  // The IDCANCEL from Escape has already made SampleProc call EndDialog. That only hid the dialog,
  // so its host is still there to receive the close.
  plat::ExistingHostOf(dialog)->close();
  EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
  DestroyWindow(dialog);
}

TEST_F(Dialogs, ChildPagesNestAndMoveOverTheirFrame) {
  plat::DialogTemplate t = SampleTemplate();
  t.style |= WS_VISIBLE;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  plat::DialogTemplate page;
  // Without WS_VISIBLE the page starts hidden; SWP_SHOWWINDOW shows it below, once it has its
  // place.
  page.style = DS_CONTROL | WS_CHILD;
  page.cx = 100;
  page.cy = 80;
  page.items = {{WC_BUTTON, "Apply", 1016, WS_VISIBLE | BS_AUTOCHECKBOX, 4, 4, 80, 10}};
  const HWND child = CreateDialogIndirectParam(nullptr, &page, dialog, &SampleProc, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), dialog);
  RECT frame{};
  GetWindowRect(GetDlgItem(dialog, kFrame), &frame);
  POINT topLeft{frame.left, frame.top};
  // GetWindowRect gives screen coordinates, but a child is placed in the client coordinates of its
  // parent. Only the corner needs converting, since width and height are the same in both.
  ScreenToClient(dialog, &topLeft);
  SetWindowPos(child, HWND_TOP, topLeft.x, topLeft.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_SHOWWINDOW);
  Pump();
  plat::HostWidget* pageHost = plat::ExistingHostOf(child);
  ASSERT_NE(pageHost, nullptr);
  EXPECT_EQ(pageHost->parentWidget(), plat::ExistingHostOf(dialog));
  EXPECT_EQ(pageHost->geometry(), QRect(topLeft.x, topLeft.y, frame.right - frame.left, frame.bottom - frame.top));
  EXPECT_TRUE(pageHost->isVisible());
  // On top of its siblings: the last child of the dialog's host.
  EXPECT_EQ(plat::ExistingHostOf(dialog)->children().back(), pageHost);
  // Destroying the frame takes its page along, so the child needs no call of its own.
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(Dialogs, ItemHelpers) {
  const plat::DialogTemplate t = SampleTemplate();
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL translated;
    UINT value;
  };
  // Blanks around a number are accepted, but a trailing letter, an empty text or a minus sign read
  // as unsigned is not. The limits follow the type: 4294967295 is the largest 32-bit unsigned
  // value, and 2147483648 is one more than the largest signed one.
  const Case cases[] = {
      {"42", FALSE, TRUE, 42},     {" -7 ", TRUE, TRUE, static_cast<UINT>(-7)}, {"-7", FALSE, FALSE, 0},
      {"12a", TRUE, FALSE, 0},     {"", TRUE, FALSE, 0},                          {"4294967295", FALSE, TRUE, 4294967295u},
      {"2147483648", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    SetDlgItemText(dialog, kEdit, c.text);
    // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the check.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, kEdit, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  SetDlgItemInt(dialog, kEdit, static_cast<UINT>(-12), TRUE);
  char text[16];
  EXPECT_EQ(GetDlgItemText(dialog, kEdit, text, sizeof text), 3u);
  EXPECT_STREQ(text, "-12");
  // For an id that does not exist the buffer is emptied too; it still held "-12" from the read
  // above.
  EXPECT_EQ(GetDlgItemText(dialog, 4242, text, sizeof text), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(SendDlgItemMessage(dialog, kEdit, WM_GETTEXTLENGTH, 0, 0), 3);
  DestroyWindow(dialog);
}

TEST_F(Dialogs, CheckAndRadioHelpers) {
  plat::DialogTemplate t;
  t.cx = 100;
  t.cy = 60;
  t.items = {
      {WC_BUTTON, "A", 1, WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 2, 2, 40, 10},
      {WC_BUTTON, "B", 2, WS_VISIBLE | BS_AUTORADIOBUTTON, 2, 14, 40, 10},
      {WC_BUTTON, "C", 3, WS_VISIBLE | BS_AUTOCHECKBOX | WS_GROUP, 2, 26, 40, 10},
  };
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  // Arguments two and three are the first and last id of the range, the fourth is the one to
  // check. The check box with id 3 is outside the range.
  CheckRadioButton(dialog, 1, 2, 2);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 1), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 2), BST_CHECKED);
  CheckDlgButton(dialog, 3, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 3), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 99), 0u);
  DestroyWindow(dialog);
}

}  // namespace

namespace {

TEST_F(Dialogs, TabMovesTheFocusAlongTheTabStopsAndEditsReportIt) {
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 150;
  t.cy = 80;
  t.items = {
      {WC_EDIT, "", 11, WS_VISIBLE | WS_TABSTOP, 4, 4, 60, 12},
      {WC_STATIC, "label", -1, WS_VISIBLE, 4, 20, 60, 10},
      {WC_BUTTON, "Go", 12, WS_VISIBLE, 4, 34, 60, 14},  // no tab stop
      {WC_EDIT, "", 13, WS_VISIBLE | WS_TABSTOP, 4, 52, 60, 12},
  };
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  uitest::Pump();
  SetFocus(GetDlgItem(dialog, 11));
  // The focus may arrive only after events have been processed, so the test waits for it before
  // pressing Tab.
  ASSERT_TRUE(uitest::WaitFor([&] { return GetFocus() == GetDlgItem(dialog, 11); }));
  // Drops the notifications from opening the dialog and setting the focus, leaving just those that
  // Tab causes.
  script.seen.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 13));
  std::vector<WPARAM> focus;
  for (const auto& [message, wParam] : script.seen)
    if (message == WM_COMMAND) focus.push_back(wParam);
  // The order counts: the edit that loses the focus reports before the one that gains it, and the
  // items in between, the label and Go, send nothing.
  EXPECT_EQ(focus, (std::vector<WPARAM>{MAKEWPARAM(11, EN_KILLFOCUS), MAKEWPARAM(13, EN_SETFOCUS)}));
  DestroyWindow(dialog);
}

}  // namespace

namespace {

TEST_F(Dialogs, SystemMenuShowsOnAltSpaceAndReportsTheChoice) {
  plat::ScopedRecordingUiPresenter presenter;
  plat::DialogTemplate t = SampleTemplate();
  t.style |= WS_VISIBLE;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  const HMENU menu = GetSystemMenu(dialog, FALSE);
  ASSERT_TRUE(IsMenu(menu));
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // By Win32 convention an added system menu id keeps its four low bits clear and stays below
  // 0xF000; 16 does both.
  AppendMenu(menu, MF_STRING, 16, "&About");
  EXPECT_EQ(GetSystemMenu(dialog, FALSE), menu);

  plat::HostWidget* host = plat::HostOf(dialog);
  host->activateWindow();
  ASSERT_TRUE(uitest::WaitFor([&] { return host->isActiveWindow(); }));
  // The answer is set up before the key press, because the menu is shown and answered while the
  // key is being handled.
  presenter.answerMenu(16);
  QTest::keyClick(host, Qt::Key_Space, Qt::AltModifier);
  ASSERT_EQ(presenter.menuCalls().size(), 1u);
  // Close, which the menu starts with, plus the separator and About added above.
  EXPECT_EQ(presenter.menuCalls()[0].items.size(), 3u);
  EXPECT_EQ(script.seen.back(), std::make_pair(UINT{WM_SYSCOMMAND}, WPARAM{16}));
  EXPECT_TRUE(IsWindowVisible(dialog));

  // Close from the system menu: the dialog hears IDCANCEL.
  presenter.answerMenu(SC_CLOSE);
  QTest::keyClick(host, Qt::Key_Space, Qt::AltModifier);
  // SampleProc answers FALSE to the WM_SYSCOMMAND, so the default handling goes on and turns
  // SC_CLOSE into the Cancel command.
  EXPECT_EQ(commands().back(), MAKEWPARAM(IDCANCEL, BN_CLICKED));

  // TRUE resets the menu: the old handle dies with its additions, and the next request gives a new
  // menu with one item.
  EXPECT_EQ(GetSystemMenu(dialog, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dialog, FALSE)), 1);
  DestroyWindow(dialog);
}

}  // namespace

namespace {

TEST_F(Dialogs, ItemsOfOtherClassesAreHostedAtTheirPlace) {
  // The object has to exist before the dialog is created, since the template names its window
  // class.
  const uitest::LoggingWindow registersTheClass;
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = 100;
  t.cy = 60;
  t.items = {{"UiTestLoggingWindow", "", 20, WS_VISIBLE, 10, 8, 40, 16}};
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &SampleProc, 0);
  const HWND custom = GetDlgItem(dialog, 20);
  ASSERT_NE(custom, nullptr);
  plat::HostWidget* host = plat::ExistingHostOf(custom);
  ASSERT_NE(host, nullptr);
  // Right and bottom are the item's position plus its size, 10 + 40 and 8 + 16. With base units of
  // 7 x 13, top 8 becomes 13 and bottom 24 becomes 39, a height of 26 pixels.
  RECT place{10, 8, 50, 24};
  MapDialogRect(dialog, &place);
  EXPECT_EQ(host->geometry(), QRect(place.left, place.top, place.right - place.left, place.bottom - place.top));
  EXPECT_EQ(host->parentWidget(), plat::ExistingHostOf(dialog));
  DestroyWindow(dialog);
}

}  // namespace
