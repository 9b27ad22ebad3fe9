// Owner-drawn statics, list boxes and buttons: what the owner is asked to
// measure and draw, in order, from the dialog's creation on.
#include <utility>
#include <vector>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"

namespace {

// Runs dialogs with owner-drawn controls and checks the exact sequence of questions their owner
// receives. The dialog procedure turns each measuring, drawing, initialising and button message
// into a plain record, appended to the running test's vector through a global pointer; helper
// functions build the same records for the expected lists. The table-driven test performs one
// action per case and compares the sequences, and two further tests cover hovering and list boxes
// without strings. The pointer must be set before a dialog is created, because creation already
// asks the owner to measure.
constexpr int kStatic = 70, kFixed = 71, kVariable = 72, kButton = 73;
constexpr LPARAM kFirstData = 0xABC, kSecondData = 0xDEF;

// One message to the owner: WM_MEASUREITEM, WM_DRAWITEM or WM_INITDIALOG.
struct Asked {
  UINT message;
  UINT type;
  UINT id;
  UINT item;
  UINT action;
  UINT state;  // ODS_SELECTED only; WM_COMMAND: the notification code
  ULONG_PTR data;
  bool operator==(const Asked&) const = default;
};

// Lets the test framework print a record field by field when two sequences differ.
void PrintTo(const Asked& a, std::ostream* os) {
  *os << "{msg " << a.message << " type " << a.type << " id " << a.id << " item " << a.item << " action "
      << a.action << " state " << a.state << " data " << a.data << "}";
}

std::vector<Asked>* g_asked = nullptr;

// Plays the owner for every dialog here: it records each question, answers it with TRUE and draws
// nothing, since only the asking is tested. It also fills both list boxes on WM_INITDIALOG, so the
// tests add no items themselves.
INT_PTR OwnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    g_asked->push_back({WM_INITDIALOG, 0, 0, 0, 0, 0, 0});
    // This list box has no LBS_HASSTRINGS, so the value in lParam is stored as the item's data and
    // is not taken for a pointer to text. The strings for the variable list below are real ones.
    SendDlgItemMessage(dialog, kFixed, LB_ADDSTRING, 0, kFirstData);
    SendDlgItemMessage(dialog, kFixed, LB_ADDSTRING, 0, kSecondData);
    for (const char* text : {"alpha", "beta"})
      SendDlgItemMessage(dialog, kVariable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    g_asked->push_back({message, m->CtlType, m->CtlID, m->itemID, 0, 0, m->itemData});
    // Only the height is answered; the other fields stay as they came.
    m->itemHeight = 20;
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kButton) {
    g_asked->push_back({WM_COMMAND, 0, kButton, 0, 0, HIWORD(wParam), 0});
    return TRUE;
  }
  if (message == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The state is reduced to the selection bit, so that focus and other flags do not disturb the
    // comparison.
    g_asked->push_back({message, d->CtlType, d->CtlID, d->itemID, d->itemAction, d->itemState & ODS_SELECTED,
                        d->itemData});
    return TRUE;
  }
  return FALSE;
}

Asked Command(WORD code) { return {WM_COMMAND, 0, kButton, 0, 0, code, 0}; }
// Expects item data of 0, which holds for the string items, added without any data, and for the
// fixed list, measured before it has items.
Asked Measure(UINT id, UINT item) { return {WM_MEASUREITEM, ODT_LISTBOX, id, item, 0, 0, 0}; }
Asked Draw(UINT type, UINT id, UINT item, UINT action, UINT state, ULONG_PTR data) {
  return {WM_DRAWITEM, type, id, item, action, state, data};
}

struct OwnerCase {
  const char* name;
  std::function<void(HWND dialog)> act;  // null: the creation itself
  std::vector<Asked> expected;
};

QWidget* Content(HWND dialog, int id) { return plat::HostOf(GetDlgItem(dialog, id))->content(); }

// The first case shows the difference between the two list styles: the fixed one is measured once
// while it is created, before WM_INITDIALOG and whatever number of items follows, and the variable
// one once per item as the items are added. In the button cases a press and a release each cause
// one drawing with ODA_SELECT, and the command comes after the second.
const OwnerCase kOwnerCases[] = {
    {"CreationMeasuresBeforeInitDialog",
     nullptr,
     {Measure(kFixed, 0), {WM_INITDIALOG, 0, 0, 0, 0, 0, 0}, Measure(kVariable, 0), Measure(kVariable, 1)}},
    {"StaticIsDrawnByItsOwner",
     [](HWND d) { Content(d, kStatic)->repaint(); },
     {Draw(ODT_STATIC, kStatic, 0, ODA_DRAWENTIRE, 0, 0)}},
    {"ListBoxItemsAreDrawnWithTheirData",
     [](HWND d) {
       // Selecting item 1 makes the repaint below show both states: item 0 unselected and item 1
       // with ODS_SELECTED, each with its own data.
       SendDlgItemMessage(d, kFixed, LB_SETCURSEL, 1, 0);
       qobject_cast<QListWidget*>(Content(d, kFixed))->viewport()->repaint();
     },
     {Draw(ODT_LISTBOX, kFixed, 0, ODA_DRAWENTIRE, 0, kFirstData),
      Draw(ODT_LISTBOX, kFixed, 1, ODA_DRAWENTIRE, ODS_SELECTED, kSecondData)}},
    {"PressedButtonIsDrawnSelected",
     [](HWND d) {
       QWidget* button = Content(d, kButton);
       QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
       QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
     },
     {Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, ODS_SELECTED, 0), Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, 0, 0),
      Command(BN_CLICKED)}},
    {"DoubleClickClicksOnceAndReportsTheDoubleClick",
     [](HWND d) {
       // As Qt delivers a double click: press, release, double click, release.
       QWidget* button = Content(d, kButton);
       QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
       // The second press adds BN_DOUBLECLICKED but neither another pair of drawings nor a second
       // BN_CLICKED.
       QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(5, 5));
       QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
     },
     {Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, ODS_SELECTED, 0), Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, 0, 0),
      Command(BN_CLICKED), Command(BN_DOUBLECLICKED)}},
    {"ReleaseOutsideDoesNotClick",
     [](HWND d) {
       const HWND button = GetDlgItem(d, kButton);
       SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
       // At x 500 the pointer is far outside the button while it is still held. The button is
       // drawn unselected once, and the release out there sends no command.
       SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));
       SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
     },
     {Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, ODS_SELECTED, 0), Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, 0, 0)}},
    {"SpaceClicks",
     [](HWND d) {
       const HWND button = GetDlgItem(d, kButton);
       SendMessage(button, WM_KEYDOWN, 0x20, 1);
       // The lParam of a key release has the two top bits set, for a key that was down and is now
       // going up, and a repeat count of 1.
       SendMessage(button, WM_KEYUP, 0x20, static_cast<LPARAM>(0xC0000001u));
     },
     {Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, ODS_SELECTED, 0), Draw(ODT_BUTTON, kButton, 0, ODA_SELECT, 0, 0),
      Command(BN_CLICKED)}},
};

// A shown dialog of `cx` x `cy` dialog units, run by OwnerProc.
HWND OwnerDialog(int cx, int cy, std::vector<plat::DialogItem> items) {
  plat::DialogTemplate t;
  // Adds to the template's default style instead of replacing it.
  t.style |= WS_VISIBLE;
  t.cx = cx;
  t.cy = cy;
  t.items = std::move(items);
  return CreateDialogIndirectParam(nullptr, &t, nullptr, &OwnerProc, 0);
}

class OwnerDrawTable : public ::testing::TestWithParam<OwnerCase> {};

// Works in two ways. With an action, the questions asked during creation are discarded and only
// those the action causes are compared; without one, creation itself is the subject and nothing is
// cleared.
TEST_P(OwnerDrawTable, Sequence) {
  std::vector<Asked> asked;
  g_asked = &asked;
  const HWND dialog =
      OwnerDialog(220, 120,
                  {
                      {WC_STATIC, "", kStatic, WS_VISIBLE | SS_OWNERDRAW, 5, 5, 50, 20},
                      {WC_LISTBOX, "", kFixed, WS_VISIBLE | LBS_OWNERDRAWFIXED, 60, 5, 70, 60},
                      {WC_LISTBOX, "", kVariable, WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 140, 5, 70, 60},
                      {WC_BUTTON, "", kButton, WS_VISIBLE | BS_OWNERDRAW, 5, 80, 50, 20},
                  });
  ASSERT_NE(dialog, nullptr);
  if (GetParam().act) {
    // Lets the first painting finish before the log is cleared; otherwise its drawings would be
    // counted as the action's.
    uitest::Pump();
    asked.clear();
    GetParam().act(dialog);
    // Full repaints of the button depend on when painting happens, so they are dropped and only
    // the changes of selection remain. Those of the static and the list boxes stay, because their
    // cases expect them.
    std::erase_if(asked, [](const Asked& a) { return a.action == ODA_DRAWENTIRE && a.type == ODT_BUTTON; });
  } else {
    // What is compared here is the order of measuring and initialising; a drawing may or may not
    // have happened by now.
    std::erase_if(asked, [](const Asked& a) { return a.message == WM_DRAWITEM; });
  }
  EXPECT_EQ(asked, GetParam().expected);
  DestroyWindow(dialog);
  // Reset only after the dialog is destroyed, since OwnerProc may still be called while the window
  // goes away.
  g_asked = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Owner, OwnerDrawTable, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt's own hover look must not reach the owner: the pointer entering,
// moving over and leaving the button asks for no drawing at all, while an
// invalidation asks for exactly one.
TEST(OwnerDrawnButton, IsDrawnOnlyWhenInvalidated) {
  std::vector<Asked> asked;
  g_asked = &asked;
  const HWND dialog = OwnerDialog(120, 60, {{WC_BUTTON, "", kButton, WS_VISIBLE | BS_OWNERDRAW, 5, 5, 50, 20}});
  ASSERT_NE(dialog, nullptr);
  // The first drawing has to have been seen before the log is cleared, or it would be taken for
  // one caused by the pointer.
  ASSERT_TRUE(uitest::WaitFor([&] { return !asked.empty(); }));
  uitest::Pump();
  asked.clear();
  QWidget* button = Content(dialog, kButton);
  for (int x : {5, 20, 40}) QTest::mouseMove(button, QPoint(x, 5));
  // Moving to a point of the surrounding window, near its corner, makes the pointer leave the
  // button.
  QTest::mouseMove(button->window(), QPoint(2, 2));
  uitest::Pump();
  EXPECT_TRUE(asked.empty());
  InvalidateRect(GetDlgItem(dialog, kButton), nullptr, TRUE);
  ASSERT_TRUE(uitest::WaitFor([&] { return !asked.empty(); }));
  // Processes what is still pending, so that a second drawing would show up in the comparison.
  uitest::Pump();
  EXPECT_EQ(asked, (std::vector<Asked>{Draw(ODT_BUTTON, kButton, 0, ODA_DRAWENTIRE, 0, 0)}));
  DestroyWindow(dialog);
  g_asked = nullptr;
}

TEST(OwnerDrawnListBox, ItemsWithoutStringsKeepTheirDataAsText) {
  std::vector<Asked> asked;
  g_asked = &asked;
  plat::DialogTemplate t;
  t.cx = 100;
  t.cy = 80;
  t.items = {{WC_LISTBOX, "", kFixed, WS_VISIBLE | LBS_OWNERDRAWFIXED, 5, 5, 70, 60},
             {WC_LISTBOX, "", kVariable, WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 5, 5, 70, 60}};
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &OwnerProc, 0);
  ASSERT_NE(dialog, nullptr);
  ULONG_PTR data = 0;
  // Without strings an item's "text" is its data value, so the length is the size of a ULONG_PTR,
  // and LB_GETTEXT copies that many bytes with no terminator. The receiving variable must be at
  // least that large.
  EXPECT_EQ(SendDlgItemMessage(dialog, kFixed, LB_GETTEXTLEN, 1, 0), static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(SendDlgItemMessage(dialog, kFixed, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data)),
            static_cast<LRESULT>(sizeof data));
  EXPECT_EQ(data, static_cast<ULONG_PTR>(kSecondData));
  EXPECT_EQ(SendDlgItemMessage(dialog, kFixed, LB_GETITEMDATA, 0, 0), kFirstData);
  // The search compares the value itself, not a text, and finds the second item at index 1.
  EXPECT_EQ(SendDlgItemMessage(dialog, kFixed, LB_FINDSTRING, static_cast<WPARAM>(-1), kSecondData), 1);
  char text[16] = {};
  // With LBS_HASSTRINGS the same message returns real text, and its length, 4 for "beta", leaves
  // out the terminator.
  EXPECT_EQ(SendDlgItemMessage(dialog, kVariable, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, "beta");
  DestroyWindow(dialog);
  g_asked = nullptr;
}

}  // namespace
