// Position display and position entry control: texts against the table of
// tools/position_texts.py, the values read back, the format menu, linked
// controls, the typing filter and the profile entry; mask place holders
// against the cp1252 table of tools/cp1252_char_classes.py.
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/app.h"
#include "gui/mask_data.h"
#include "gui/pos_edit.h"
#include "gui/pos_static.h"
#include "gui/restricted_edit.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/ini.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/presenters.h"
#include "platform/ui/window_pos.h"
#include "testing/machine_needs.h"

namespace {

using guitest::PumpAll;

// Splits at white space, whatever the table's extension says, and skips empty lines and those
// starting with '#'. A missing table is only a non-fatal failure here and yields no rows, so the
// loops of the callers then run zero times. Callers read r[0] without a check, so a table must not
// hold a line made of blanks alone.
std::vector<std::vector<std::string>> Rows(const char* table) {
  std::ifstream in(std::string(KRV_SOURCE_DIR) + "/tools/" + table);
  EXPECT_TRUE(in.good()) << table;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string f; fields >> f;) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

// from_chars ignores the locale, so the point is the decimal sign everywhere. Text that does not
// parse, a leading '+' included, gives 0.
double Number(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// Two hex digits make one byte, so "4142" gives "AB"; an odd last digit is dropped. Hex lets an
// expected text hold blanks and the byte 0xB0 and still pass through Rows as one field.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The using declarations only make inherited members callable from the tests; behaviour stays that
// of CPosStatic.
class TestPosStatic : public CPosStatic {
 public:
  using CPosStatic::ChangeFormat;
  using CPosStatic::SetSymbols;
};

// Opens the child windows and message numbers, so tests can type into the edit and read the button
// and label directly.
class TestPosEdit : public CPosEditCtrl {
 public:
  using CPosEditCtrl::m_button;
  using CPosEditCtrl::m_edit;
  using CPosEditCtrl::m_label;
  using CPosEditCtrl::m_messages;
};

// A plain window class for the entry control to build itself in.
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeHost(HWND parent, const char* cls, int id, int y = 10) {
  // A static initialiser runs once per process. A second RegisterClass with the same name would
  // fail, and many tests call this function.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "GuiTestPosHost";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  // For a child window the menu argument carries the control id, hence the cast. The id comes back
  // in the WM_COMMAND that the parent receives.
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, 10, y, 220, 24, parent,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

UserSeparators Defaults() { return UserSeparators{}; }

// Fixes the separators for the life of a test, so expected texts do not depend on the settings of
// the machine; the destructor ends the override. Declare it before the controls: locals die in
// reverse order, so the controls go while their parent window still exists.
struct Dialog {
  guitest::RecordingWindow parent{400, 300};
  Dialog() {
    const UserSeparators separators = Defaults();
    OverrideUserSeparators(&separators);
  }
  ~Dialog() { OverrideUserSeparators(nullptr); }
};

// ---- texts -----------------------------------------------------------------------

TEST(PosTexts, DisplayMatchesTable) {
  Dialog d;
  TestPosStatic control;
  // With saving on, the destructor of the control would write its format to the profile.
  control.EnableSaving(false);
  ASSERT_TRUE(control.SubclassWindow(MakeHost(d.parent.hwnd(), WC_STATIC, 1)));
  int checked = 0;
  for (const auto& r : Rows("position_texts.csv")) {
    const std::string& kind = r[0];
    // The tests share one table and each picks its rows by the start of the kind; rfind with
    // position 0 is a prefix test.
    if (kind.rfind("static_", 0) != 0) continue;
    const double v = Number(r[1]);
    SCOPED_TRACE(kind + " " + r[1]);
    if (kind == "static_Metric") {
      control.SetSymbols('E', 'W');
      control.SetCurValue(v, PosTypeMetric);
    } else {
      control.SetLatitude(true);
      control.ChangeFormat(kind == "static_DXX" ? DXX : kind == "static_DMX" ? DMX : DMS, true);
      control.SetCurValue(v, PosTypeGeographic);
    }
    EXPECT_EQ(std::string(control.GetWindowText()), Unhex(r[2]));
    // Exact comparison is intended: the display hands back the number it was given, not one parsed
    // from its rounded text.
    EXPECT_EQ(control.GetCurValue(), v);
    ++checked;
  }
  // Without a minimum count the test would pass on an empty table or after the kinds were renamed.
  EXPECT_GT(checked, 30);
}

TEST(PosTexts, EntryMatchesTableAndReadsBack) {
  Dialog d;
  TestPosEdit control;
  ASSERT_TRUE(control.SubclassWindow(MakeHost(d.parent.hwnd(), "GuiTestPosHost", 2)));
  control.SetRange(-180.0, 180.0);
  int checked = 0;
  for (const auto& r : Rows("position_texts.csv")) {
    const std::string& kind = r[0];
    const double v = Number(r[1]);
    SCOPED_TRACE(kind + " " + r[1]);
    // The ending of the kind picks the format for both edit_ and readback_ rows. Kinds with no
    // known ending fall through to Metric, which matters only if they also start with one of those
    // two prefixes.
    const PosFormat format = kind.ends_with("DXX")   ? DXX
                             : kind.ends_with("DMX") ? DMX
                             : kind.ends_with("DMS") ? DMS
                                                     : Metric;
    if (kind.rfind("edit_", 0) == 0) {
      control.SetCurValue(v, format);
      EXPECT_EQ(std::string(control.m_edit.GetWindowText()), Unhex(r[2]));
      ++checked;
    } else if (kind.rfind("readback_", 0) == 0) {
      control.SetCurValue(v, format);
      // Here the third column is a plain number, not hex. It can differ from the value set,
      // because the text shown has limited digits.
      EXPECT_EQ(control.GetCurValue(), Number(r[2]));
      // Zero counts as north.
      EXPECT_EQ(std::string(control.m_button.GetWindowText()), v >= 0 ? "N" : "S");
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

TEST(PosTexts, ConvertPositionMatchesTable) {
  for (const auto& r : Rows("position_texts.csv")) {
    const bool dmx = r[0] == "convert_DMX";
    if (!dmx && r[0] != "convert_DMS") continue;
    SCOPED_TRACE(r[0] + " " + r[1]);
    double deg = 0, min = 0, sec = 0;
    CString text;
    const double v = Number(r[1]);
    // The result tells the sign, true only for v > 0, so 0 gives false. SplitDegreesToDms differs:
    // the next test expects true for 0.0.
    EXPECT_EQ(ConvertPosition(0, dmx ? 1 : 2, v, 0, 0, &deg, &min, &sec, &text, 2, true), v > 0);
    EXPECT_EQ(std::string(text), Unhex(r[2]));
  }
}

TEST(PosTexts, DegreeFunctions) {
  double d = 0, m = 0, s = 0;
  // The sign is returned and the parts are magnitudes: -12.5 gives false, 12 degrees and 0.5 * 60
  // = 30 minutes.
  EXPECT_FALSE(SplitDecimalDegrees(-12.5, &d, &m, &s));
  EXPECT_EQ(d, 12.0);
  EXPECT_EQ(m, 30.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_TRUE(SplitDegreesToDms(0.0, &d, &m, &s));
  // 10 + 30/60 + 36/3600 = 10.51.
  EXPECT_EQ(DmsToDegrees(10.0, 30.0, 36.0), 10.51);
  CString text;
  EXPECT_FALSE(FormatDmsText(-10.51, &text, true, 2));
  // 10.51 degrees is 30.6 minutes, so 36 seconds in exact arithmetic; the double falls just short
  // and cutting gives 35.99. The literal is split after \xB0 because a hex escape would otherwise
  // swallow the digits of "30".
  EXPECT_EQ(std::string(text), "10\xB0" "30'35.99\" S");  // the fraction is truncated
  EXPECT_TRUE(FormatDmText(7.25, &text, false, 3));
  // 0.25 * 60 = 15.0 minutes; the false argument selects E and W instead of N and S.
  EXPECT_EQ(std::string(text), "07\xB0" "15.0' E");
}

// Position texts keep the decimal point under a locale with a decimal
// comma: the entry control reads them back in the C locale.
TEST(PosTexts, DecimalPointUnderACommaLocale) {
  KRV_NEED_LOCALE("de_DE.UTF-8", "locales");
  // Copied into a string because the next setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
      << "locale de_DE.UTF-8 is missing (locale-gen de_DE.UTF-8)";
  const std::string printed = PosPrintf("%.07lf", 12.5);
  double d = 0, m = 0, s = 0;
  CString dmx;
  ConvertPosition(0, 1, 12.5, 0, 0, &d, &m, &s, &dmx, 2, false);
  // Restored before the expectations, so nothing after this point formats numbers with a comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(printed, "12.5000000");
  // 12.5 is 012 degrees and 30.0000 minutes, written without a gap.
  EXPECT_EQ(std::string(dmx), "01230.0000");
}

// ---- place holders against the cp1252 table --------------------------------------------

TEST(PosTexts, PlaceHoldersFollowCp1252Table) {
  int rows = 0;
  for (const auto& r : Rows("cp1252_char_classes.csv")) {
    // A fatal check, because the fields up to r[5] are indexed below.
    ASSERT_EQ(r.size(), 6u);
    const char c = static_cast<char>(std::stoi(r[0], nullptr, 16));
    const bool digit = r[1] == "1", letter = r[2] == "1", alnum = r[3] == "1";
    const char upper = static_cast<char>(std::stoi(r[4], nullptr, 16));
    const char lower = static_cast<char>(std::stoi(r[5], nullptr, 16));
    SCOPED_TRACE(r[0]);
    const auto holder = [](MaskDataType t) { return CMaskData(t, ' '); };
    EXPECT_EQ(holder(MaskDataDigit).IsValidInput(c), digit);
    EXPECT_EQ(holder(MaskDataAlphaNumeric).IsValidInput(c), alnum);
    EXPECT_EQ(holder(MaskDataAlpha).IsValidInput(c), letter);
    EXPECT_EQ(holder(MaskDataAlphaUpper).IsValidInput(c), letter);
    EXPECT_EQ(holder(MaskDataAlphaLower).IsValidInput(c), letter);
    // Plain char may be signed; codes from 128 up would then be negative and fail the comparison
    // with 32.
    const auto code = static_cast<unsigned char>(c);
    EXPECT_EQ(holder(MaskDataCharacter).IsValidInput(c), code >= 32 && code != 127);
    // The case columns count only for letters; other characters must pass through unchanged.
    EXPECT_EQ(holder(MaskDataAlphaUpper).PreProcessChar(c), letter ? upper : c);
    EXPECT_EQ(holder(MaskDataAlphaLower).PreProcessChar(c), letter ? lower : c);
    EXPECT_EQ(holder(MaskDataDigit).PreProcessChar(c), c);
    EXPECT_FALSE(holder(MaskDataLiteral).IsValidInput(c));
    ++rows;
  }
  // One row for each byte value, so a gap in the table cannot go unnoticed.
  EXPECT_EQ(rows, 256);
}

// ---- menu and linking ----------------------------------------------------------------------

std::vector<std::string> Labels(const plat::PopupMenuCall& call) {
  // Folds the flag bit 0x0008 into the text as a star, so one comparison covers the order, the
  // labels and the marked item. In the expected lists the star sits on the format in use.
  std::vector<std::string> labels;
  for (const auto& item : call.items) labels.push_back(item.text + ((item.flags & 0x0008) ? "*" : ""));
  return labels;
}

TEST(PosMenu, DisplayOffersMetricOnlyUntilLockedOrWhenAllAllowed) {
  Dialog d;
  plat::ScopedRecordingUiPresenter menus;
  TestPosStatic control;
  control.EnableSaving(false);
  ASSERT_TRUE(control.SubclassWindow(MakeHost(d.parent.hwnd(), WC_STATIC, 1)));
  const PosMessages messages = RegisterPosMessages(false);
  // The answer has to be in place before the menu opens. This one picks DMX, so the star moves
  // from DMS in the first call to DMX in the second, and Metric is gone from the list.
  menus.answerMenu(messages.menuDmx);
  SendMessage(control.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control.m_hWnd), MAKELPARAM(5, 6));
  PumpAll();
  // 0 answers without a choice, so DMX still carries the star in the third call.
  menus.answerMenu(0);
  SendMessage(control.m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control.m_hWnd), MAKELPARAM(5, 6));
  PumpAll();
  control.UseAllPosFormat(true);
  control.ShowFormatMenu(POINT{1, 2});
  const auto calls = menus.menuCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(Labels(calls[0]), (std::vector<std::string>{"DMS*", "DMX", "DXX", "Metric"}));
  EXPECT_EQ(calls[0].x, 5);
  EXPECT_EQ(calls[0].owner, control.m_hWnd);
  EXPECT_EQ(Labels(calls[1]), (std::vector<std::string>{"DMS", "DMX*", "DXX"}));
  EXPECT_EQ(Labels(calls[2]), (std::vector<std::string>{"DMS", "DMX*", "DXX", "Metric"}));
  EXPECT_EQ(control.GetPosFormat(), DMX);

  // A metric display without all formats shows no menu.
  control.UseAllPosFormat(false);
  control.SetCurValue(5.0, PosTypeMetric);
  control.ShowFormatMenu(POINT{1, 2});
  // The count stays at 3, which shows that no menu was opened at all.
  EXPECT_EQ(menus.menuCalls().size(), 3u);
}

TEST(PosMenu, RightClicksOpenTheMenus) {
  Dialog d;
  plat::ScopedRecordingUiPresenter menus;
  TestPosStatic display;
  display.EnableSaving(false);
  ASSERT_TRUE(display.SubclassWindow(MakeHost(d.parent.hwnd(), WC_STATIC, 1)));
  TestPosEdit entry;
  entry.SetRange(-180.0, 180.0);
  ASSERT_TRUE(entry.SubclassWindow(MakeHost(d.parent.hwnd(), "GuiTestPosHost", 2, 40)));
  QTest::mouseClick(plat::HostOf(display.m_hWnd)->content(), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  // The click lands on the inner edit, yet the menu must belong to the entry control around it.
  QTest::mouseClick(plat::HostOf(entry.m_edit.m_hWnd)->content(), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  PumpAll();
  const auto calls = menus.menuCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, display.m_hWnd);
  EXPECT_EQ(calls[1].owner, entry.m_hWnd);
}

TEST(PosMenu, EntryOffersMetricOnlyWithoutTypeLock) {
  Dialog d;
  plat::ScopedRecordingUiPresenter menus;
  TestPosEdit control;
  ASSERT_TRUE(control.SubclassWindow(MakeHost(d.parent.hwnd(), "GuiTestPosHost", 2)));
  SendMessage(control.m_hWnd, WM_CONTEXTMENU, 0, MAKELPARAM(1, 1));
  control.ForcePosType(PosTypeGeographic);
  SendMessage(control.m_hWnd, WM_CONTEXTMENU, 0, MAKELPARAM(1, 1));
  control.ForcePosType(PosTypeMetric);
  // Forced to metric there is no other format to offer, so three messages lead to only two menus.
  SendMessage(control.m_hWnd, WM_CONTEXTMENU, 0, MAKELPARAM(1, 1));
  const auto calls = menus.menuCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(Labels(calls[0]), (std::vector<std::string>{"DMS*", "DMX", "DXX", "Metric"}));
  EXPECT_EQ(Labels(calls[1]), (std::vector<std::string>{"DMS*", "DMX", "DXX"}));
}

// Each control is linked to the other, so a change made by one comes back to it from its partner;
// the pair must come to rest instead of passing the change on forever. The parameter only picks
// the window class, the plain host for entries and a static for displays.
template <class Control>
void LinkedPairSettles(bool posted) {
  Dialog d;
  Control a;
  Control b;
  if constexpr (std::is_same_v<Control, TestPosEdit>) {
    a.SetRange(-180.0, 180.0);
    b.SetRange(-180.0, 180.0);
  }
  ASSERT_TRUE(a.SubclassWindow(MakeHost(d.parent.hwnd(), posted ? "GuiTestPosHost" : WC_STATIC, 1)));
  ASSERT_TRUE(b.SubclassWindow(MakeHost(d.parent.hwnd(), posted ? "GuiTestPosHost" : WC_STATIC, 2, 40)));
  if constexpr (std::is_same_v<Control, TestPosStatic>) {
    a.EnableSaving(false);
    b.EnableSaving(false);
  }
  a.SynchroWith(&b);
  b.SynchroWith(&a);
  const PosMessages messages = RegisterPosMessages(false);
  // Sent as if DXX had been picked from the menu of a; b must follow through the link alone.
  SendMessage(a.m_hWnd, WM_COMMAND, messages.menuDxx, 0);
  PumpAll();
  EXPECT_EQ(a.GetPosFormat(), DXX);
  EXPECT_EQ(b.GetPosFormat(), DXX);
  // A format outside the four is ignored.
  SendMessage(b.m_hWnd, messages.synchro, 7, 0);
  // -1 becomes the largest WPARAM. Read as signed it lies below the valid formats, where 7 lies
  // above them.
  SendMessage(b.m_hWnd, messages.synchro, static_cast<WPARAM>(-1), 0);
  PumpAll();
  EXPECT_EQ(b.GetPosFormat(), DXX);
}

TEST(PosLink, DisplaysSettleAfterOneExchange) { LinkedPairSettles<TestPosStatic>(false); }
TEST(PosLink, EntriesSettleAfterPostedExchange) { LinkedPairSettles<TestPosEdit>(true); }

// ---- entry control -----------------------------------------------------------------------------

struct Entry {
  Dialog d;
  TestPosEdit control;
  // The range comes first: with the default range (-180, -180) nothing
  // geographic can be shown, so the text of the set-up stays "modified".
  explicit Entry(double min = -180.0, double max = 180.0) {
    control.SetRange(min, max);
    EXPECT_TRUE(control.SubclassWindow(MakeHost(d.parent.hwnd(), "GuiTestPosHost", 3)));
  }
  QWidget* edit() { return plat::HostOf(control.m_edit.m_hWnd)->content(); }
  // The caret goes to the start, so a masked edit fills from its first place. In an unmasked edit
  // the keys land in front of existing text, which is why tests clear it first. The keys go to the
  // Qt widget and take the same way as real typing.
  void type(const char* keys) {
    control.m_edit.SetSel(0, 0);
    for (const char* k = keys; *k; ++k) QTest::keyClick(edit(), *k);
    PumpAll();
  }
};

TEST(PosEntry, DefaultRangeShowsNothingUntilSet) {
  Entry e(-180.0, -180.0);
  e.control.SetCurValue(45.0, PosTypeGeographic);
  // 45 lies outside a range of -180 to -180, so it is not taken over and 0 is read. Widening the
  // range does not bring it back; the value is set again below.
  EXPECT_EQ(e.control.GetCurValue(), 0.0);
  e.control.SetRange(-90.0, 90.0);
  e.control.SetCurValue(45.0, PosTypeGeographic);
  EXPECT_EQ(std::string(e.control.m_edit.GetWindowText()), "045 \xB0 00 ' 00.000 \" ");
  EXPECT_EQ(e.control.GetCurValue(), 45.0);
}

TEST(PosEntry, TypedDigitsSignedByButton) {
  Entry e;
  e.control.SetRange(-180.0, 180.0);
  e.control.ChangeFormat(DMX, true);
  // Ten digits fill the mask: 045 degrees, then 12.30000 minutes, which gives 45 + 12.3 / 60.
  e.type("0451230000");
  EXPECT_EQ(std::string(e.control.m_edit.GetInputData()), "0451230000");
  EXPECT_EQ(e.control.GetCurValue(), 45.0 + 12.3 / 60.0);
  // The hemisphere button toggles the sign; a typed sign does not count.
  SendMessage(e.control.m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(e.control.m_messages.buttonId), BN_CLICKED),
              0);
  // The digits typed before are read again, now with a negative sign because the button says S.
  EXPECT_EQ(std::string(e.control.m_button.GetWindowText()), "S");
  EXPECT_EQ(e.control.GetCurValue(), -(45.0 + 12.3 / 60.0));
}

struct FilterCase {
  PosFormat format;
  const char* keys;
  const char* text;  // DXX and Metric: the edit text; DMS: the input data
};

TEST(PosEntry, TypingFilterByFormat) {
  // DXX drops the letter and keeps the point; Metric also takes a minus. In DMS the point is part
  // of the mask, so "0.1" leaves "01" and eight blanks for the ten places.
  const FilterCase cases[] = {
      {DXX, "1.5a", "1.5"},
      {Metric, "-2.5x", "-2.5"},
      {DMS, "0.1", "01        "},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new control for each case, so no format or text carries over.
    Entry e;
    e.control.ChangeFormat(c.format, true);
    e.control.m_edit.SetWindowText("");
    e.type(c.keys);
    const std::string got = c.format == DMS ? std::string(e.control.m_edit.GetInputData())
                                            : std::string(e.control.m_edit.GetWindowText());
    EXPECT_EQ(got, c.text);
  }
}

TEST(PosEntry, ModifiedOutOfRangeBlocksGeographicChangeOnly) {
  Entry e(-90.0, 90.0);
  e.control.ChangeFormat(DXX, true);
  e.control.m_edit.SetWindowText("");
  // Typing marks the text as modified, and 95 is above the limit of 90. Changing to DMS must then
  // fail and leave DXX, while Metric, which is not geographic, is let through.
  e.type("95");
  e.control.ChangeFormat(DMS, false);
  EXPECT_EQ(e.control.GetPosFormat(), DXX);
  e.control.ChangeFormat(Metric, false);
  EXPECT_EQ(e.control.GetPosFormat(), Metric);
  // The typed value was kept as the geographic value.
  e.control.SetRange(-180.0, 180.0);
  // Works only after the range was widened; 95 would not be shown within -90 to 90.
  e.control.ChangeFormat(DXX, false);
  EXPECT_EQ(std::string(e.control.m_edit.GetWindowText()), "95.0000000");
}

TEST(PosEntry, FeetAndReadOnly) {
  Entry e;
  e.control.DisplayFeet(true);
  // The value goes in as metres and is shown in feet: 304.8 / 0.3048 = 1000.
  e.control.SetCurValue(304.8, Metric);
  EXPECT_EQ(std::string(e.control.m_edit.GetWindowText()), "1000.000");
  EXPECT_EQ(std::string(e.control.m_label.GetWindowText()), "ft");
  e.control.m_edit.SetWindowText("");
  e.type("1000");
  // Reading converts the typed feet back to metres, where rounding may touch the last bits, hence
  // the tolerance.
  EXPECT_NEAR(e.control.GetCurValue(), 304.8, 1e-12);
  e.control.SetReadOnly(true);
  EXPECT_FALSE(IsWindowEnabled(e.control.m_button.m_hWnd));
  e.type("5");
  // Had the key been accepted, the text would read "51000", since type starts at the front.
  EXPECT_EQ(std::string(e.control.m_edit.GetWindowText()), "1000");
}

TEST(PosEntry, TabReleaseTellsParentAndMovesOn) {
  Entry e;
  // Only the release is sent, with no press before it, so the release alone must trigger both
  // messages.
  QTest::keyRelease(e.edit(), Qt::Key_Tab);
  PumpAll();
  bool notified = false;
  // The low word is the id 3 given by Entry and the high word the notification code. The parent
  // may have received other commands, so the list is searched instead of counted.
  for (const auto& r : e.d.parent.received(WM_COMMAND))
    if (r.wParam == MAKEWPARAM(3, 0x0400) && reinterpret_cast<HWND>(r.lParam) == e.control.m_hWnd) notified = true;
  EXPECT_TRUE(notified);
  // Exactly one, or the focus would skip a control.
  EXPECT_EQ(e.d.parent.received(WM_NEXTDLGCTL).size(), 1u);
}

// ---- profile entry -----------------------------------------------------------------------------

class ProfileApp : public CWinApp {
 public:
  // Points the profile at the given file, so the settings of the user stay untouched. The object
  // must outlive the controls, which write their format when they are destroyed.
  explicit ProfileApp(const std::string& ini) : CWinApp("PosTest") { SetProfileName(ini.c_str()); }
};

TEST(PosProfile, FormatWrittenOnDestruction) {
  const std::string ini = guitest::FreshFolder("pos_profile") + "/settings.ini";
  {
    ProfileApp app(ini);
    Dialog d;
    {
      TestPosStatic display;
      ASSERT_TRUE(display.SubclassWindow(MakeHost(d.parent.hwnd(), WC_STATIC, 1)));
      // The inner block ends right after this change, and the destructor of the display writes the
      // format.
      display.ChangeFormat(DMX, true);
    }
    // DMX is stored as 1. The default -1 comes back as the largest unsigned value, so a missing
    // entry cannot pass for a format.
    EXPECT_EQ(app.GetProfileInt("Position Control", "Format", -1), 1u);
    {
      TestPosStatic quiet;
      quiet.EnableSaving(false);
      quiet.ChangeFormat(DXX, true);
    }
    // Still 1: with saving off, the change to DXX did not reach the file.
    EXPECT_EQ(app.GetProfileInt("Position Control", "Format", -1), 1u);
    {
      TestPosEdit entry;
      ASSERT_TRUE(entry.SubclassWindow(MakeHost(d.parent.hwnd(), "GuiTestPosHost", 2)));
      entry.ChangeFormat(Metric, true);
    }
    // The entry control writes to the same key as the display, so the last one destroyed decides;
    // Metric is 3.
    EXPECT_EQ(app.GetProfileInt("Position Control", "Format", -1), 3u);
  }
  // Without an application object nothing is written, and nothing fails.
  TestPosStatic orphan;
  // Saving is still on here, so the destructor at the end of the test meets the case with no
  // application object.
  orphan.ChangeFormat(DXX, true);
}

}  // namespace

// ---- picture ---------------------------------------------------------------------------------

#include <QPixmap>

namespace {

// A dialog with the edits and the position controls in each format, saved
// as a picture in the build folder (copied to docs/ by hand when the look
// changes).
TEST(PosPicture, DialogWithEachFormat) {
  Dialog d;
  guitest::RecordingWindow dialog(620, 250);
  CWnd dialogWnd;
  // dialogWnd only borrows the window, which belongs to dialog; the Detach at the end gives it
  // back.
  dialogWnd.Attach(dialog.hwnd());
  CMaskedEdit date("##/##/####");
  ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 34}, &dialogWnd, 10));
  date.SetInputData("17122026", 0, true);
  CMaskedRichEdit code(">>-###");
  ASSERT_TRUE(code.Create(WS_CHILD | WS_VISIBLE, RECT{210, 10, 400, 34}, &dialogWnd, 11));
  code.SetInputData("ab12", 0, true);
  CRestrictedEdit digits;
  ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE, RECT{410, 10, 600, 34}, &dialogWnd, 12));
  digits.SetWindowText("12345");
  const PosFormat formats[] = {DXX, DMX, DMS, Metric};
  // Held by pointer, so the address of a control stays the same when the vector grows; its window
  // remains tied to that object.
  std::vector<std::unique_ptr<TestPosStatic>> displays;
  std::vector<std::unique_ptr<TestPosEdit>> entries;
  for (int i = 0; i < 4; ++i) {
    // Rows start at 50, 95, 140 and 185, so the last one, 26 high, ends at 211 within the height
    // of 250.
    const int y = 50 + 45 * i;
    auto display = std::make_unique<TestPosStatic>();
    display->EnableSaving(false);
    HWND label = CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, 10, y, 280, 24, dialog.hwnd(),
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(20 + i)), nullptr, nullptr);
    ASSERT_TRUE(display->SubclassWindow(label));
    display->SetTextColor(RGB(255, 255, 255));
    display->SetBkColor(RGB(0, 0, 150));
    if (formats[i] == Metric) {
      display->SetSymbols('E', 'W');
      display->SetCurValue(654321.125, PosTypeMetric);
    } else {
      display->ChangeFormat(formats[i], true);
      // Just short of a whole degree (-45.99999999, -44.99999999, -43.99999999), so the picture
      // shows how each format treats a fraction close to carrying over.
      display->SetCurValue(-45.99999999 + i, PosTypeGeographic);
    }
    auto entry = std::make_unique<TestPosEdit>();
    entry->SetRange(-180.0, 180.0);
    HWND host = MakeHost(dialog.hwnd(), "GuiTestPosHost", 30 + i, y);
    MoveWindow(host, 310, y, 290, 26, TRUE);
    ASSERT_TRUE(entry->SubclassWindow(host));
    entry->SetCurValue(formats[i] == Metric ? 654321.125 : 12.3456789 - 3 * i, formats[i]);
    displays.push_back(std::move(display));
    entries.push_back(std::move(entry));
  }
  // Lets pending messages and paints finish before the picture is taken.
  PumpAll();
  const std::string path = std::string(KRV_BINARY_DIR) + "/gui_position_controls.png";
  QWidget* shown = plat::HostOf(dialog.hwnd());
  const QPixmap picture = shown->grab();
  ASSERT_FALSE(picture.isNull()) << shown->width() << "x" << shown->height();
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  EXPECT_GT(picture.width(), 0);
  // The controls go first, while the windows they are attached to still exist.
  entries.clear();
  displays.clear();
  // Without this the destructor of dialogWnd would destroy a window it does not own.
  dialogWnd.Detach();
}

}  // namespace
