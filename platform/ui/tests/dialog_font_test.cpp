// Dialogs sized by their font: the base units come from the template's font
// as it is drawn, the controls draw in that font, texts set into edits show
// from their first character, and the fit check finds texts that do not fit.
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/window_pos.h"
#include "testing/dialog_fit.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::Pump;

constexpr int kLabel = 100;
constexpr int kEdit = 101;
constexpr int kRadio = 102;

INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// A dialog whose label lies at (4, 8) and is 40 x 16 dialog units.
HWND MakeDialog(const char* face, int points) {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.fontName = face;
  t.pointSize = points;
  t.cx = 100;
  t.cy = 80;
  t.items = {
      {WC_STATIC, "Depth", kLabel, WS_VISIBLE | SS_LEFT, 4, 8, 40, 16},
      {WC_EDIT, "", kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 30, 40, 12},
  };
  return CreateDialogIndirectParam(nullptr, &t, nullptr, &QuietProc, 0);
}

RECT PlacedIn(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  RECT origin{};
  GetWindowRect(dialog, &origin);
  return RECT{r.left - origin.left, r.top - origin.top, r.right - origin.left, r.bottom - origin.top};
}

QFont Shown(HWND control) { return plat::ExistingHostOf(control)->content()->font(); }

// Base units measured from the fonts themselves (Qt's metrics of the family
// each face is drawn in at the point size's pixel height): the 52 letters'
// width over 52, rounded, and ascent plus descent.
struct UnitCase {
  const char* face;
  int points;
  int pixels;  // the character height of the font
  int baseX, baseY;
};
constexpr UnitCase kUnitCases[] = {
    {"MS Sans Serif", 8, 11, 7, 13},    // DejaVu Sans: 353 / 52 = 6.8; 10 + 3
    {"MS Sans Serif", 12, 16, 10, 19},  // DejaVu Sans: 514 / 52 = 9.9; 15 + 4
    {"Courier New", 10, 13, 8, 15},     // DejaVu Sans Mono: 406 / 52 = 7.8; 12 + 3
    {"Times New Roman", 9, 12, 8, 14},  // DejaVu Serif: 409 / 52 = 7.9; 11 + 3
};

class DialogFont : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DialogFont, BaseUnitsLayoutAndControlsFollowTheTemplatesFont) {
  const UnitCase& c = GetParam();
  const HWND dialog = MakeDialog(c.face, c.points);
  ASSERT_NE(dialog, nullptr);
  RECT unit{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &unit));
  EXPECT_EQ(unit.right, c.baseX);
  EXPECT_EQ(unit.bottom, c.baseY);
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, (100 * c.baseX + 2) / 4);
  EXPECT_EQ(client.bottom, (80 * c.baseY + 4) / 8);
  const HWND label = GetDlgItem(dialog, kLabel);
  const RECT placed = PlacedIn(dialog, label);
  EXPECT_EQ(placed.left, c.baseX);
  EXPECT_EQ(placed.top, c.baseY);
  EXPECT_EQ(placed.right, (44 * c.baseX + 2) / 4);
  EXPECT_EQ(placed.bottom, (24 * c.baseY + 4) / 8);

  // The dialog and its controls have the template's font and draw in it.
  const auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONT lf{};
  ASSERT_GT(GetObject(font, sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, c.face);
  EXPECT_EQ(lf.lfHeight, -c.pixels);
  const plat::FontSubstitute* drawnIn = plat::KnownSubstitute(c.face);
  ASSERT_NE(drawnIn, nullptr);
  for (int id : {kLabel, kEdit}) {
    SCOPED_TRACE(id);
    const HWND control = GetDlgItem(dialog, id);
    EXPECT_EQ(SendMessage(control, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    EXPECT_EQ(QFontInfo(Shown(control)).family().toStdString(), drawnIn->family)
        << "install the Debian package " << drawnIn->package;
    EXPECT_EQ(Shown(control).pixelSize(), c.pixels);
  }
  DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Faces, DialogFont, ::testing::ValuesIn(kUnitCases));

TEST(DialogFontDefault, DialogBaseUnitsAreThoseOfTheDefaultTemplateFont) {
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(7, 13));
}

// ---- edits with text set by the program ----------------------------------

constexpr const char* kLong = "6378137.00000000";

INT_PTR FillingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemText(dialog, kEdit, kLong);
  return TRUE;
}

// The edit, 40 dialog units wide, holds a number wider than itself.
HWND MakeEditDialog(const char* text, DLGPROC proc) {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
  t.cx = 100;
  t.cy = 40;
  t.items = {{WC_EDIT, text, kEdit, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 40, 12}};
  return CreateDialogIndirectParam(nullptr, &t, nullptr, proc, 0);
}

QLineEdit* LineEdit(HWND edit) { return qobject_cast<QLineEdit*>(plat::ExistingHostOf(edit)->content()); }

TEST(FilledEdit, ShowsItsTextFromTheFirstCharacterUntilTheUserMovesInIt) {
  struct Case {
    const char* how;
    const char* templateText;
    DLGPROC proc;
    bool setLater;
  };
  const Case cases[] = {
      {"in the template", kLong, &QuietProc, false},
      {"when the dialog starts", "", &FillingProc, false},
      {"once it is shown", "", &QuietProc, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const HWND dialog = MakeEditDialog(c.templateText, c.proc);
    ASSERT_NE(dialog, nullptr);
    const HWND edit = GetDlgItem(dialog, kEdit);
    Pump();
    if (c.setLater) {
      SendMessage(edit, EM_SETSEL, 3, 3);  // the caret elsewhere first
      SetWindowText(edit, kLong);
    }
    Pump();
    ASSERT_GT(QFontMetrics(LineEdit(edit)->font()).horizontalAdvance(kLong), LineEdit(edit)->width());
    const krv_testing::FitReport report = krv_testing::CheckDialogFit(dialog);
    EXPECT_EQ(report.edits, 1);
    EXPECT_EQ(report.describe(), "");
    DWORD start = 99, end = 99;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    // The user goes to the end of the text: the edit scrolls to show it.
    QTest::keyClick(LineEdit(edit), Qt::Key_End);
    Pump();
    EXPECT_EQ(krv_testing::CheckDialogFit(dialog).editMisfits.size(), 1u);
    DestroyWindow(dialog);
  }
}

// ---- the fit check itself --------------------------------------------------

// Controls too small for their texts, each in its own way.
TEST(FitCheck, ReportsEachTextThatDoesNotFitAndPassesThoseThatDo) {
  plat::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
  t.cx = 200;
  t.cy = 120;
  t.items = {
      {WC_STATIC, "Fits", -1, WS_VISIBLE | SS_LEFT, 4, 4, 60, 8},
      {WC_STATIC, "Longitude of the central meridian", 10, WS_VISIBLE | SS_LEFT, 4, 14, 60, 8},  // wraps
      {WC_STATIC, "Two lines fit here", -1, WS_VISIBLE | SS_LEFT, 4, 24, 40, 16},
      {WC_STATIC, "Unbreakable_text_label", 11, WS_VISIBLE | SS_LEFT, 4, 42, 40, 16},
      {WC_BUTTON, "North American Datum (1927)", kRadio, WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 60, 60, 10},
      {WC_BUTTON, "Degrees", -1, WS_VISIBLE | BS_AUTORADIOBUTTON, 70, 60, 60, 10},
      {WC_BUTTON, "Apply all the changes", 12, WS_VISIBLE | BS_PUSHBUTTON, 4, 74, 30, 14},
      {WC_BUTTON, "&Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON, 40, 74, 50, 14},
      {WC_BUTTON, "Ellipsoid parameters of the datum", 13, WS_VISIBLE | BS_GROUPBOX, 4, 92, 50, 24},
      {WC_STATIC, "Hidden texts are not shown", -1, SS_LEFT, 100, 4, 20, 8},
      {WC_STATIC, "Sunken title", -1, WS_VISIBLE | SS_CENTER | SS_SUNKEN, 100, 20, 90, 10},
  };
  const HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, &QuietProc, 0);
  ASSERT_NE(dialog, nullptr);
  Pump();
  const krv_testing::FitReport report = krv_testing::CheckDialogFit(dialog);
  EXPECT_EQ(report.texts, 10);
  std::vector<std::string> misfits;
  for (const krv_testing::Misfit& m : report.textMisfits) misfits.push_back(m.control);
  EXPECT_EQ(misfits, (std::vector<std::string>{"static 10", "static 11", "radio button 102", "push button 12",
                                               "group box 13"}));
  EXPECT_TRUE(report.editMisfits.empty());
  DestroyWindow(dialog);
}

}  // namespace
