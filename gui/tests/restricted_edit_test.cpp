// The restricted edit typed into through Qt key events: the lists it
// filters with, the editing keys and shortcuts that stay usable.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/restricted_edit.h"
#include "gui/tests/gui_test_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"

namespace {

using guitest::PumpAll;

// One row of the table: setUp installs the character lists, start is put in as window text, keys
// are typed one by one, and text is what the edit must hold afterwards.
struct RestrictedCase {
  const char* name;
  std::function<void(CRestrictedEdit&)> setUp;
  const char* start;  // window text before typing; the caret at its end
  const char* keys;   // '\b' is backspace, '\x16' Ctrl+V
  const char* text;
};

// Setting the invalid list after the valid one drops the valid list, so in the last row "a/1"
// loses only its slash and the letter gets through.
const RestrictedCase kCases[] = {
    {"accepts_everything_without_lists", [](CRestrictedEdit&) {}, "", "a/1", "a/1"},
    {"valid_digits_refuse_letters", [](CRestrictedEdit& e) { e.SetValidChars("0123456789"); }, "", "a5b6", "56"},
    {"valid_list_keeps_backspace", [](CRestrictedEdit& e) { e.SetValidChars("0123456789"); }, "123", "\b", "12"},
    {"paste_is_not_filtered", [](CRestrictedEdit& e) { e.SetValidChars("0123456789"); }, "1", "\x16", "1x/y"},
    {"invalid_slashes_refused", [](CRestrictedEdit& e) { e.SetInvalidChars("\\/"); }, "", "a/b\\c", "abc"},
    {"invalid_list_without_backspace_keeps_it", [](CRestrictedEdit& e) { e.SetInvalidChars("/"); }, "ab", "\b", "a"},
    {"backspace_in_invalid_list_refused", [](CRestrictedEdit& e) { e.SetInvalidChars("\b"); }, "ab", "\b", "ab"},
    {"invalid_after_valid_replaces_it",
     [](CRestrictedEdit& e) {
       e.SetValidChars("0123456789");
       e.SetInvalidChars("/");
     },
     "", "a/1", "a1"},
};

class Restricted : public ::testing::TestWithParam<RestrictedCase> {};

// The lists are set before the start text, so a row would also show it if SetWindowText were
// filtered.
TEST_P(Restricted, Typing) {
  const RestrictedCase& c = GetParam();
  guitest::RecordingWindow parent;
  CWnd parentWnd;
  parentWnd.Attach(parent.hwnd());
  CRestrictedEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 200, 34}, &parentWnd, 5));
  c.setUp(edit);
  edit.SetWindowText(c.start);  // never filtered
  // The caret goes behind the last character, so that backspace has something to delete: "123"
  // gives position 3 and "\b" leaves "12".
  const int end = static_cast<int>(std::string(c.start).size());
  edit.SetSel(end, end);
  // Neither the letters nor the slash are in the digit list, so the paste row can end as "1x/y"
  // only if pasting bypasses the filter.
  QApplication::clipboard()->setText("x/y");
  // Keys go to the Qt widget inside the host, so they take the path of real typing instead of
  // being sent as window messages.
  QWidget* widget = plat::HostOf(edit.m_hWnd)->content();
  for (const char* k = c.keys; *k; ++k) {
    if (*k == '\b')
      QTest::keyClick(widget, Qt::Key_Backspace);
    else if (*k == '\x16')
      QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    else
      QTest::keyClick(widget, *k);
  }
  PumpAll();
  EXPECT_EQ(std::string(edit.GetWindowText()), c.text);
  // The window belongs to the RecordingWindow; parentWnd only borrowed the handle and gives it
  // back before it goes out of scope.
  parentWnd.Detach();
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Restricted, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
