// Dialog helpers on real controls of the GUI thread: every typed byte through
// each keystroke filter against the table that tools/gis_keystroke_filters.py
// writes, filters on edits that were subclassed before, numbers in items and
// radio-button ranges.
#include "gis/core/dialog_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_paint.h"
#include "testing/ui_test_support.h"

namespace {

// Creates real edit and button controls under one parent window and drives the dialog helpers
// through them by control id. The filter tests send WM_CHAR or click keys, then read back the
// edit's text and the beeps that the fixture's presenter recorded. The number and radio-button
// tests prepare an item's text or state and check what the helper returns or writes. Window
// procedures are plain functions without a context argument, so the two installed here keep the
// procedure they replaced in file-scope variables, which must be set before a message is
// forwarded.
constexpr int kFiltered = 10, kPlain = 11, kNumber = 12;

std::string Text(HWND hwnd) {
  char buffer[512];
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

class DialogHelpers : public ::testing::Test {
 protected:
  // For a child window the menu argument carries the control id, by which the helpers find the
  // control later. The id also picks the row: id 10 gives 10 + 30 * 2 = 70, and ids that differ by
  // a multiple of 8 land on each other.
  HWND make(const char* cls, int id, DWORD style = 0) {
    return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * (id % 8), 200, 24,
                          parent.hwnd(), reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
  }
  HWND dlg() const { return parent.hwnd(); }

  uitest::LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 400, 400};
  plat::ScopedRecordingPresenter presenter;
};

// ---- keystroke filters --------------------------------------------------------------

// type -> byte -> "pass" / "upper" / "beep", from the committed table.
std::map<int, std::map<int, std::string>> FilterTable() {
  // A file that cannot be opened gives an empty table, not an error; the size check in the test
  // catches that.
  std::ifstream in(KRV_SOURCE_DIR "/tools/gis_keystroke_filters.csv");
  std::map<int, std::map<int, std::string>> table;
  std::string line;
  while (std::getline(in, line)) {
    // The header row has to be skipped because std::stoi would throw on the word "type".
    if (line.empty() || line[0] == '#' || line.rfind("type", 0) == 0) continue;
    std::istringstream fields(line);
    std::string type, byte, result;
    std::getline(fields, type, ',');
    std::getline(fields, byte, ',');
    std::getline(fields, result, ',');
    // A repeated row replaces the earlier one, so duplicates cannot make up for an absent byte in
    // the size checks.
    table[std::stoi(type)][std::stoi(byte)] = result;
  }
  return table;
}

class KeystrokeFilter : public DialogHelpers, public ::testing::WithParamInterface<int> {};

// Each byte is sent as WM_CHAR to the filtered edit and, as the table says
// it should arrive, to a plain edit; both started as "x".
TEST_P(KeystrokeFilter, EveryByteAsTheTableSays) {
  const int type = GetParam();
  const auto table = FilterTable();
  ASSERT_EQ(table.size(), 10u) << "tools/gis_keystroke_filters.csv missing or short";
  const auto& expected = table.at(type);
  ASSERT_EQ(expected.size(), 255u);
  const HWND filtered = make(WC_EDIT, kFiltered);
  const HWND plain = make(WC_EDIT, kPlain);
  ASSERT_EQ(SetEditBoxType(dlg(), kFiltered, type), 0);
  for (const auto& [byte, result] : expected) {
    SCOPED_TRACE("byte " + std::to_string(byte) + " expected " + result);
    // The reset also puts the caret back at the start, so one byte's effect does not leak into the
    // next comparison.
    SetWindowText(filtered, "x");
    SetWindowText(plain, "x");
    presenter.clear();
    SendMessage(filtered, WM_CHAR, static_cast<WPARAM>(byte), 1);
    if (result == "beep") {
      EXPECT_EQ(Text(filtered), "x");
      EXPECT_EQ(presenter.beeps(), std::vector<UINT>{MB_OK});
      continue;
    }
    // The filtered edit gets the raw byte and the plain edit the converted one: for "upper", 97
    // ('a') goes to the first and 65 ('A') to the second, and both must then read "Ax".
    const int typed = result == "upper" ? std::toupper(byte) : byte;
    // The plain edit serves as the model, so control characters such as backspace need no expected
    // text of their own.
    SendMessage(plain, WM_CHAR, static_cast<WPARAM>(typed), 1);
    EXPECT_EQ(Text(filtered), Text(plain));
    // Equal texts alone would also pass if both edits ignored the key; this proves that a
    // printable character was inserted.
    if (typed >= 0x20 && typed < 0x7F) {  // typed at the caret, which setting the text put first
      EXPECT_EQ(Text(filtered), std::string(1, static_cast<char>(typed)) + "x");
    }
    EXPECT_TRUE(presenter.beeps().empty());
  }
}

// The upper bound is exclusive: types 0 to 9, matching the ten types demanded of the table.
INSTANTIATE_TEST_SUITE_P(Types, KeystrokeFilter, ::testing::Range(0, 10));

// Keys typed on the keyboard reach the filter as WM_CHAR before the edit
// applies them.
TEST_F(DialogHelpers, TypedKeysPassThroughTheFilter) {
  const HWND upper = make(WC_EDIT, kFiltered, WS_TABSTOP);
  const HWND digits = make(WC_EDIT, kPlain, WS_TABSTOP);
  ASSERT_EQ(SetEditBoxType(dlg(), kFiltered, 9), 0);
  ASSERT_EQ(SetEditBoxType(dlg(), kPlain, 0), 0);
  const std::vector<std::pair<HWND, std::string>> cases = {{upper, "A5_"}, {digits, "5"}};
  for (const auto& [edit, expected] : cases) {
    // The clicks go to the widget Qt reports as focused, so the focus change has to be complete
    // before focusWidget() is read.
    SetFocus(edit);
    uitest::Pump();
    QWidget* widget = QApplication::focusWidget();
    ASSERT_NE(widget, nullptr);
    QTest::keyClick(widget, Qt::Key_A);
    QTest::keyClick(widget, Qt::Key_5);
    QTest::keyClick(widget, Qt::Key_Underscore, Qt::ShiftModifier);
    uitest::Pump();
    EXPECT_EQ(Text(edit), expected);
  }
  EXPECT_EQ(presenter.beeps().size(), 2u);  // 'a' and '_' in the digits-only edit
}

// A procedure put in front of an edit before any filter: records the
// characters that reach it.
struct Recorder {
  WNDPROC previous = nullptr;
  std::string chars;
};
Recorder g_recorder;  // outlives the edits, which hear it until destroyed

LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before forwarding, so the string shows what got past the filter even if the edit
  // itself does nothing with it.
  if (message == WM_CHAR) g_recorder.chars += static_cast<char>(wParam);
  return CallWindowProc(g_recorder.previous, hwnd, message, wParam, lParam);
}

TEST_F(DialogHelpers, FilterPassesOnToTheEditsOwnPreviousProcedure) {
  Recorder& recorder = g_recorder;
  // The recorder is global, so characters from an earlier run of this test would otherwise still
  // be in it.
  recorder = {};
  const HWND first = make(WC_EDIT, kPlain);
  const HWND subclassed = make(WC_EDIT, kFiltered);
  recorder.previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecorderProc)));
  // The two edits have different previous procedures. Filtering the ordinary one first exposes a
  // helper that remembers a single procedure for all edits.
  ASSERT_EQ(SetEditBoxType(dlg(), kPlain, 0), 0);
  ASSERT_EQ(SetEditBoxType(dlg(), kFiltered, 0), 0);
  for (char c : std::string("5a7")) {
    SendMessage(subclassed, WM_CHAR, static_cast<unsigned char>(c), 1);
    SendMessage(first, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
  EXPECT_EQ(recorder.chars, "57") << "the subclassed edit's procedure was passed over";
  EXPECT_EQ(Text(subclassed), "57");
  EXPECT_EQ(Text(first), "57");

  // A second filter replaces the first and still ends at the recorder.
  ASSERT_EQ(SetEditBoxType(dlg(), kFiltered, 9), 0);
  // Had the digits-only filter stayed underneath, it would have refused 'B' and '_'; only '-' may
  // be dropped here.
  for (char c : std::string("b_-")) SendMessage(subclassed, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ(recorder.chars, "57B_");
  EXPECT_EQ(Text(subclassed), "57B_");
  EXPECT_EQ(presenter.beeps().size(), 3u);  // 'a' twice under filter 0, '-' under filter 9
}

TEST_F(DialogHelpers, FilterRefusesBadTypesAndMissingControls) {
  make(WC_EDIT, kFiltered);
  // The control exists, so the type alone causes the refusal; -1 and 10 lie just outside the valid
  // range.
  for (int type : {-1, 10, 1000}) EXPECT_EQ(SetEditBoxType(dlg(), kFiltered, type), -6) << type;
  EXPECT_EQ(SetEditBoxType(dlg(), 99, 0), -6);
  EXPECT_EQ(SetEditBoxType(nullptr, kFiltered, 0), -6);
}

// ---- numbers -------------------------------------------------------------------------

struct FloatCase {
  const char* label;
  std::string text;
  double value;
  int empty;  // *empty after the call; it starts as 7
};

TEST_F(DialogHelpers, GetDlgItemFloatReadsTheLeadingNumberOf63Characters) {
  // In the 64-character case the first 63 are a 1 and 62 zeros, hence 1e62; reading the final 5 as
  // well would give about 1e63.
  const std::vector<FloatCase> cases = {
      {"empty item", "", 0.0, 1},
      {"plain number", "12.5", 12.5, 7},
      {"number followed by letters", "12.5abc", 12.5, 7},
      {"blanks and exponent", "  -3e2", -300.0, 7},
      {"letters only", "abc", 0.0, 7},
      {"64 characters: the last is not read", "1" + std::string(62, '0') + "5", 1e62, 7},
      {"point only in the C locale", "2,5", 2.0, 7},
  };
  const HWND item = make(WC_EDIT, kNumber);
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetWindowText(item, c.text.c_str());
    // 7 stands for "not written". The helper stores 1 for an empty item and otherwise leaves the
    // variable alone, even for "abc", so callers must initialize it.
    int empty = 7;
    EXPECT_DOUBLE_EQ(GetDlgItemFloat(dlg(), kNumber, &empty), c.value);
    EXPECT_EQ(empty, c.empty);
    EXPECT_DOUBLE_EQ(GetDlgItemFloat(dlg(), kNumber, nullptr), c.value);
  }
}

TEST_F(DialogHelpers, SetDlgItemFloatWritesFixedDecimals) {
  // The results follow printf: 2.5 is an exact tie and rounds to the even 2, and a negative
  // precision counts as none given, which means six decimals.
  const std::vector<std::tuple<double, int, std::string>> cases = {
      {3.14159, 2, "3.14"}, {2.5, 0, "2"}, {-0.5, 3, "-0.500"}, {1234.5, -1, "1234.500000"}, {1e6, 1, "1000000.0"}};
  const HWND item = make(WC_EDIT, kNumber);
  for (const auto& [value, decimals, text] : cases) {
    EXPECT_EQ(SetDlgItemFloat(dlg(), kNumber, value, decimals), 0);
    EXPECT_EQ(Text(item), text) << value << " with " << decimals;
  }
  EXPECT_EQ(SetDlgItemFloat(dlg(), 99, 1.0, 1), -6);
}

TEST_F(DialogHelpers, WholeNumbersTwins) {
  const HWND item = make(WC_EDIT, kNumber);
  EXPECT_EQ(krv::SetDlgItemLong(dlg(), kNumber, -70000), 0);
  EXPECT_EQ(Text(item), "-70000");
  SetWindowText(item, "42xyz");
  int empty = 7;
  EXPECT_EQ(krv::GetDlgItemLong(dlg(), kNumber, &empty), 42);
  EXPECT_EQ(empty, 7);
  SetWindowText(item, "");
  EXPECT_EQ(krv::GetDlgItemLong(dlg(), kNumber, &empty), 0);
  EXPECT_EQ(empty, 1);
}

// ---- radio buttons ---------------------------------------------------------------

// A button whose state query answers -1.
WNDPROC g_buttonProc = nullptr;
LRESULT BrokenStateProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the state query is falsified; everything else still reaches the button's real procedure.
  if (message == BM_GETCHECK) return -1;
  return CallWindowProc(g_buttonProc, hwnd, message, wParam, lParam);
}

TEST_F(DialogHelpers, GetRadioButtonOverRanges) {
  for (int id = 100; id <= 103; ++id) make(WC_BUTTON, id, BS_AUTORADIOBUTTON);
  SendMessage(GetDlgItem(dlg(), 102), BM_SETCHECK, BST_CHECKED, 0);
  // A reversed range such as 103..100 is empty and gives 0, the same as a range with no checked
  // button. 100..110 runs past the last button and still finds 102.
  const std::vector<std::tuple<int, int, int>> cases = {
      {100, 103, 102}, {100, 101, 0}, {102, 102, 102}, {103, 100, 0}, {100, 99, 0}, {100, 110, 102}};
  for (const auto& [first, last, expected] : cases) {
    EXPECT_EQ(GetRadioButton(dlg(), first, last), expected) << first << ".." << last;
  }
  g_buttonProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(GetDlgItem(dlg(), 101), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BrokenStateProc)));
  // The scan meets 101 and its -1 before it gets to the checked 102, so the failure wins. Starting
  // at 102 leaves the broken button out.
  EXPECT_EQ(GetRadioButton(dlg(), 100, 103), -1);
  EXPECT_EQ(GetRadioButton(dlg(), 102, 103), 102);
}

}  // namespace
