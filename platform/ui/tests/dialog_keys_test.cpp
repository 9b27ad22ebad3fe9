// The dialog manager's keyboard: which control has the focus when a dialog
// opens, what Enter presses when the focus is in a child dialog (a page),
// and the arrow keys in a group of buttons.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::Pump;
using uitest::WaitFor;

// (window, control id) of each BN_CLICKED the dialogs of a test heard.
using Clicks = std::vector<std::pair<HWND, int>>;
Clicks* g_clicks = nullptr;
// Set by a procedure that places the focus itself.
int g_focusAtInit = 0;

INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (!g_focusAtInit) return TRUE;
    SetFocus(GetDlgItem(dialog, g_focusAtInit));
    return FALSE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (g_clicks) g_clicks->emplace_back(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The template of a dialog shown as it is created.
plat::DialogTemplate Shown(int cx, int cy, std::vector<plat::DialogItem> items) {
  plat::DialogTemplate t;
  t.style |= WS_VISIBLE;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  return t;
}

// A key pressed where the user's keys go.
void Press(Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "no widget has the focus";
  QTest::keyClick(focus, key);
  Pump();
}

void FocusOn(HWND control) {
  SetFocus(control);
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == control; }));
}

// ---- the focus when a dialog opens ---------------------------------------------------

constexpr int kPanel = 9, kLabel = 10, kPlain = 11, kFirstStop = 12, kSecondStop = 13;

// A window of the program's own class: it could take the focus, but it is
// no tab stop.
const char* PanelClass() {
  static const char* const name = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "KeysTestPanel";
    RegisterClass(&wc);
    return "KeysTestPanel";
  }();
  return name;
}

plat::DialogTemplate FocusTemplate() {
  plat::DialogTemplate t;
  t.cx = 160;
  t.cy = 80;
  t.items = {
      {PanelClass(), "", kPanel, WS_VISIBLE, 120, 4, 30, 30},
      {WC_STATIC, "Name", kLabel, WS_VISIBLE, 4, 4, 40, 8},
      {WC_BUTTON, "Plain", kPlain, WS_VISIBLE | BS_PUSHBUTTON, 4, 16, 40, 14},  // no tab stop
      {WC_EDIT, "", kFirstStop, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 50, 16, 60, 12},
      {WC_EDIT, "", kSecondStop, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 50, 34, 60, 12},
  };
  return t;
}

struct OpenCase {
  const char* name;
  int focusAtInit;  // 0: the procedure answers TRUE
  int want;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

const OpenCase kOpenCases[] = {
    {"TrueFocusesTheFirstTabStop", 0, kFirstStop},
    {"FalseLeavesTheFocusWhereTheProcedurePutIt", kSecondStop, kSecondStop},
};

class DialogOpens : public ::testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override { g_focusAtInit = GetParam().focusAtInit; }
  void TearDown() override { g_focusAtInit = 0; }
};

TEST_P(DialogOpens, Modeless) {
  plat::DialogTemplate t = FocusTemplate();
  t.style |= WS_VISIBLE;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, 0);
  ASSERT_NE(dialog, nullptr);
  const HWND want = GetDlgItem(dialog, GetParam().want);
  EXPECT_TRUE(WaitFor([&] { return GetFocus() == want; })) << "focus on " << GetDlgCtrlID(GetFocus());
  DestroyWindow(dialog);
}

TEST_P(DialogOpens, Modal) {
  plat::ScopedRecordingUiPresenter ui;
  int focused = -1;
  ui.onModalDialog([&](HWND dialog) {
    const HWND want = GetDlgItem(dialog, GetParam().want);
    WaitFor([&] { return GetFocus() == want; });
    focused = GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
  });
  const plat::DialogTemplate t = FocusTemplate();
  DialogBoxIndirectParam(nullptr, &t, nullptr, &RecordingProc, 0);
  EXPECT_EQ(focused, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Focus, DialogOpens, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A page created hidden inside an open dialog leaves the focus alone.
TEST(DialogOpensPage, AHiddenChildDialogTakesNoFocus) {
  plat::DialogTemplate t = FocusTemplate();
  t.style |= WS_VISIBLE;
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, 0);
  const HWND first = GetDlgItem(dialog, kFirstStop);
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == first; }));
  plat::DialogTemplate page = FocusTemplate();
  page.style = DS_CONTROL | WS_CHILD;
  const HWND child = CreateDialogIndirectParam(nullptr, &page, dialog, &RecordingProc, 0);
  ASSERT_NE(child, nullptr);
  Pump();
  EXPECT_EQ(GetFocus(), first);
  DestroyWindow(dialog);
}

// ---- Enter with the focus in a page ------------------------------------------------------

constexpr int kFrameDefault = 20, kFrameOther = 21;
constexpr int kPageEdit = 30, kPageCheck = 31, kPageList = 32, kPageButton = 33, kPageDefault = 34, kPageNotes = 35;

// A frame with its default button and a visible page whose controls the
// cases focus; the page has a default button of its own, which Enter never
// reaches (the keys of a page are its frame's).
class PageEnter : public ::testing::Test {
 protected:
  void SetUp() override {
    g_clicks = &clicks;
    const plat::DialogTemplate t = Shown(
        220, 140,
        {{WC_BUTTON, "Other", kFrameOther, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 110, 120, 50, 14},
         {WC_BUTTON, "Next >", kFrameDefault, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 165, 120, 50, 14}});
    frame = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, 0);
    plat::DialogTemplate p;
    p.style = DS_CONTROL | WS_CHILD | WS_VISIBLE;
    p.cx = 220;
    p.cy = 110;
    p.items = {
        {WC_EDIT, "", kPageEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4, 4, 80, 12},
        {WC_BUTTON, "Apply", kPageCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 20, 80, 10},
        {WC_LISTBOX, "", kPageList, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 4, 34, 80, 40},
        {WC_BUTTON, "Browse", kPageButton, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 4, 50, 14},
        {WC_BUTTON, "Page OK", kPageDefault, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 22, 50, 14},
        {WC_EDIT, "", kPageNotes, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, 100, 40, 100,
         40},
    };
    page = CreateDialogIndirectParam(nullptr, &p, frame, &RecordingProc, 0);
    SendDlgItemMessage(page, kPageList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha"));
    Pump();
  }
  void TearDown() override {
    DestroyWindow(frame);
    g_clicks = nullptr;
  }

  Clicks clicks;
  HWND frame = nullptr;
  HWND page = nullptr;
};

TEST_F(PageEnter, PressesTheFrameDefaultUnlessTheFocusedControlTakesIt) {
  const Clicks frameDefault{{frame, kFrameDefault}};
  struct Case {
    int focus;
    Clicks want;
  };
  const Case cases[] = {
      {kPageEdit, frameDefault},
      {kPageCheck, frameDefault},
      {kPageList, frameDefault},
      {kPageButton, {{page, kPageButton}}},   // a focused push button clicks itself
      {kPageNotes, {}},                       // a multi-line edit with ES_WANTRETURN types a line break
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    clicks.clear();
    FocusOn(GetDlgItem(page, c.focus));
    Press(Qt::Key_Return);
    EXPECT_EQ(clicks, c.want);
  }
}

// A control that answers DLGC_WANTALLKEYS keeps Enter and Escape.
WNDPROC g_editProc = nullptr;
LRESULT WantsAllKeys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  return CallWindowProc(g_editProc, hwnd, message, wParam, lParam);
}

TEST_F(PageEnter, AControlThatWantsAllKeysKeepsEnterAndEscape) {
  const HWND edit = GetDlgItem(page, kPageEdit);
  g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WantsAllKeys)));
  FocusOn(edit);
  Press(Qt::Key_Return);
  Press(Qt::Key_Escape);
  EXPECT_EQ(clicks, Clicks{});
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
  Press(Qt::Key_Escape);
  EXPECT_EQ(clicks, (Clicks{{frame, IDCANCEL}})) << "without the answer the dialog takes Escape";
}

// ---- arrow keys in a group ----------------------------------------------------------------

constexpr int kA = 40, kB = 41, kC = 42, kD = 43;   // automatic radio buttons, C disabled
constexpr int kR1 = 44, kR2 = 45;                   // radio buttons the program checks
constexpr int kP1 = 46, kLabel2 = 47, kP2 = 48;     // push buttons around a label
constexpr int kAfter = 49;                          // the next group

plat::DialogTemplate GroupTemplate() {
  constexpr DWORD kShown = WS_VISIBLE | WS_TABSTOP;
  return Shown(200, 120, {
      {WC_BUTTON, "A", kA, kShown | BS_AUTORADIOBUTTON | WS_GROUP, 4, 4, 30, 10},
      {WC_BUTTON, "B", kB, kShown | BS_AUTORADIOBUTTON, 40, 4, 30, 10},
      {WC_BUTTON, "C", kC, kShown | BS_AUTORADIOBUTTON | WS_DISABLED, 76, 4, 30, 10},
      {WC_BUTTON, "D", kD, kShown | BS_AUTORADIOBUTTON, 112, 4, 30, 10},
      {WC_BUTTON, "R1", kR1, kShown | BS_RADIOBUTTON | WS_GROUP, 4, 20, 30, 10},
      {WC_BUTTON, "R2", kR2, kShown | BS_RADIOBUTTON, 40, 20, 30, 10},
      {WC_BUTTON, "P1", kP1, kShown | BS_PUSHBUTTON | WS_GROUP, 4, 36, 40, 14},
      {WC_STATIC, "label", kLabel2, WS_VISIBLE, 50, 38, 30, 8},
      {WC_BUTTON, "P2", kP2, kShown | BS_PUSHBUTTON, 84, 36, 40, 14},
      {WC_EDIT, "", kAfter, kShown | WS_BORDER | WS_GROUP, 4, 60, 60, 12},
  });
}

struct ArrowCase {
  const char* name;
  int from;
  Qt::Key key;
  int focus;           // where the focus goes
  std::vector<int> checked;  // checked afterwards, among A..D and R1, R2 (A before)
  Clicks clicked;      // the BN_CLICKED heard (the dialog filled in)
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

const ArrowCase kArrowCases[] = {
    {"RightChecksTheNextRadio", kA, Qt::Key_Right, kB, {kB}, {{nullptr, kB}}},
    {"DownSkipsADisabledRadio", kB, Qt::Key_Down, kD, {kD}, {{nullptr, kD}}},
    {"UpGoesBackRoundTheGroup", kA, Qt::Key_Up, kD, {kD}, {{nullptr, kD}}},
    {"TheCheckedRadioIsNotClickedAgain", kD, Qt::Key_Right, kA, {kA}, {}},
    {"ARadioTheProgramChecksOnlyTakesTheFocus", kR1, Qt::Key_Right, kR2, {kA}, {}},
    {"PushButtonsTakeTheFocusPastALabel", kP1, Qt::Key_Right, kP2, {kA}, {}},
};

class ArrowKeys : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowKeys, MoveWithinTheGroup) {
  const ArrowCase& c = GetParam();
  Clicks clicks;
  g_clicks = &clicks;
  const plat::DialogTemplate t = GroupTemplate();
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &RecordingProc, 0);
  ASSERT_NE(dialog, nullptr);
  CheckRadioButton(dialog, kA, kD, kA);
  Pump();
  FocusOn(GetDlgItem(dialog, c.from));
  Press(c.key);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focus)) << "focus on " << GetDlgCtrlID(GetFocus());
  std::vector<int> checked;
  for (int id : {kA, kB, kC, kD, kR1, kR2})
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked.push_back(id);
  EXPECT_EQ(checked, c.checked);
  Clicks want = c.clicked;
  for (auto& click : want) click.first = dialog;
  EXPECT_EQ(clicks, want);
  DestroyWindow(dialog);
  g_clicks = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Groups, ArrowKeys, ::testing::ValuesIn(kArrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
