// Rich edit: text and positions, search, character formats, event mask.
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace {

using uitest::LoggingWindow;

// Drives a rich edit control by messages and reads back its text, selection, formats and the
// commands its parent got. SetUp gives every test the text "one", a paragraph break and "two", on
// which the expected numbers rest: the break counts as one position, so "one" is 0 to 2, the break
// 3, "two" 4 to 6, and 7 is the end. formatAt moves the selection to the range it reads, so a test
// that needs a certain selection afterwards must set it again.
class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 100, parent.hwnd(),
                          reinterpret_cast<HMENU>(1060), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SetWindowText(edit, "one\r\ntwo");
  }
  // Returns the start of the match or -1. The range of the match itself comes back in chrgText,
  // apart from the range searched.
  LRESULT find(const char* text, CHARRANGE range, WPARAM flags, CHARRANGE* found = nullptr) {
    FINDTEXTEX info{range, text, {}};
    const LRESULT at = SendMessage(edit, EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&info));
    if (found) *found = info.chrgText;
    return at;
  }
  CHARFORMAT formatAt(LONG from, LONG to) {
    CHARRANGE range{from, to};
    SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    SendMessage(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
  }
  LoggingWindow parent{WS_OVERLAPPED | WS_VISIBLE, nullptr, 0, 0, 300, 200};
  HWND edit = nullptr;
};

TEST_F(RichEdit, PositionsCountAParagraphBreakOnce) {
  char text[32];
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "one\r\ntwo");
  CHARRANGE select{4, 7};
  SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&select));
  CHARRANGE got{};
  SendMessage(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.cpMin, 4);
  EXPECT_EQ(got.cpMax, 7);
  TEXTRANGE range{{2, -1}, text};
  // From 2 to the end there are "e", the break as a lone carriage return and "two": 5 characters,
  // though GetWindowText gives the break as two.
  EXPECT_EQ(SendMessage(edit, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)), 5);
  EXPECT_STREQ(text, "e\rtwo");
}

TEST_F(RichEdit, FindsTextDownwardsUpwardsByCaseAndWord) {
  struct Case {
    const char* text;
    CHARRANGE range;
    WPARAM flags;
    LRESULT at;
  };
  const Case cases[] = {
      {"TWO", {0, -1}, FR_DOWN, 4},
      {"TWO", {0, -1}, FR_DOWN | FR_MATCHCASE, -1},
      {"on", {0, -1}, FR_DOWN, 0},
      {"on", {0, -1}, FR_DOWN | FR_WHOLEWORD, -1},
      {"o", {1, -1}, FR_DOWN, 6},
      {"o", {5, 0}, 0, 0},  // upwards from 5
      {"two", {0, 6}, FR_DOWN, -1},  // must end inside the range
  };
  // Searching "o" from 1 passes over the one at 0 and finds the one at 6. "two" starts at 4 but
  // ends at 7, beyond the limit of 6, so it counts as not found.
  for (const Case& c : cases) EXPECT_EQ(find(c.text, c.range, c.flags), c.at) << c.text << " " << c.flags;
  CHARRANGE found{};
  find("tw", {0, -1}, FR_DOWN, &found);
  EXPECT_EQ(found.cpMin, 4);
  EXPECT_EQ(found.cpMax, 6);
}

TEST_F(RichEdit, CharacterFormatsApplyToTheSelectionOrAll) {
  CHARRANGE select{4, 7};
  SendMessage(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&select));
  CHARFORMAT bold{};
  bold.cbSize = sizeof bold;
  // Only attributes named in dwMask change: without CFM_COLOR the colour below would be ignored.
  bold.dwMask = CFM_BOLD | CFM_COLOR;
  bold.dwEffects = CFE_BOLD;
  bold.crTextColor = RGB(200, 0, 0);
  EXPECT_EQ(SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold)), TRUE);
  const CHARFORMAT two = formatAt(4, 7);
  EXPECT_TRUE(two.dwEffects & CFE_BOLD);
  EXPECT_EQ(two.crTextColor, RGB(200, 0, 0));
  const CHARFORMAT one = formatAt(0, 3);
  EXPECT_FALSE(one.dwEffects & CFE_BOLD);
  EXPECT_TRUE(one.dwEffects & CFE_AUTOCOLOR);

  CHARFORMAT italic{};
  italic.cbSize = sizeof italic;
  italic.dwMask = CFM_ITALIC;
  italic.dwEffects = CFE_ITALIC;
  SendMessage(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&italic));
  EXPECT_TRUE(formatAt(0, 3).dwEffects & CFE_ITALIC);
  // The italic format named only CFM_ITALIC in its mask, so SCF_ALL leaves the bold of "two"
  // standing.
  EXPECT_TRUE(formatAt(4, 7).dwEffects & CFE_BOLD);
  EXPECT_TRUE(parent.commands().empty());
}

TEST_F(RichEdit, TypingIsReportedOnlyForTheEventsInTheMask) {
  auto* widget = qobject_cast<QTextEdit*>(plat::HostOf(edit)->content());
  QTest::keyClicks(widget, "a");
  EXPECT_TRUE(parent.commands().empty());
  // The result is the mask being replaced, 0 for a new control.
  EXPECT_EQ(SendMessage(edit, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE), 0);
  QTest::keyClicks(widget, "b");
  EXPECT_EQ(parent.commands(), (std::vector<std::pair<int, int>>{{1060, EN_UPDATE}, {1060, EN_CHANGE}}));
  EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), TRUE);
  // The length counts the break as two characters: 3 + 2 + 3 is 8, and the typed "a" and "b" make
  // 10.
  EXPECT_EQ(GetWindowTextLength(edit), 10);
}

}  // namespace
