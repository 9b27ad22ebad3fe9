// Masked edits typed into through Qt key events on the control's widget:
// window text, caret, beeps and what the parent hears, for the edit and the
// rich edit alike.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "gui/masked_edit.h"
#include "gui/tests/gui_test_support.h"
#include "platform/base/msgbox.h"
#include "platform/ui/controls.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_paint.h"
#include "testing/machine_needs.h"

namespace {

using guitest::PumpAll;
// Exercises masked controls both as live windows and as bare objects whose mask and positions are
// queried without a window. A live test builds a Fixture, creates the control under its recording
// parent, sends keys or messages, pumps the queue and then compares text, caret, beeps and
// notification codes. Shared templates run the same steps on CMaskedEdit and CMaskedRichEdit.
// Recorders gather events from creation on, so tests clear them or note their size before the step
// they measure. This id is how Fixture::commands tells the control's notifications from others.
constexpr UINT kId = 77;

// Keys of the scripts: printable characters type themselves; these bytes
// stand for the editing keys.
constexpr char kBack = '\b';
// This byte and the other key codes lie outside printable ASCII (0x20 to 0x7e), so a script can
// mix them freely with typed text.
constexpr char kDel = '\x7f';
constexpr char kIns = '\x01';
constexpr char kLeft = '\x02';
constexpr char kRight = '\x03';
constexpr char kHome = '\x04';
constexpr char kPaste = '\x16';

// Turns one script byte into one key click. The script "\x01" "9", for example, presses Insert and
// then types 9.
void Press(QWidget* widget, char key) {
  switch (key) {
    case kBack: QTest::keyClick(widget, Qt::Key_Backspace); break;
    case kDel: QTest::keyClick(widget, Qt::Key_Delete); break;
    case kIns: QTest::keyClick(widget, Qt::Key_Insert); break;
    case kLeft: QTest::keyClick(widget, Qt::Key_Left); break;
    case kRight: QTest::keyClick(widget, Qt::Key_Right); break;
    case kHome: QTest::keyClick(widget, Qt::Key_Home); break;
    // Pasting goes through the Ctrl+V shortcut here; the clipboard tests send WM_PASTE themselves.
    case kPaste: QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier); break;
    default: QTest::keyClick(widget, key); break;
  }
}

// Opens the protected members the tests look at.
template <class Control>
class Probe : public Control {
 public:
  explicit Probe(const char* mask) : Control(mask) {}
  using Control::GetEmptyInputLocation;
  using Control::GetNextInputLocation;
  using Control::GetPreviousInputLocation;
  using Control::m_listData;
};

// Sets the separators for the life of the object.
class ScopedSeparators {
 public:
  // Changes the date separator alone; the others keep the values a new UserSeparators starts with.
  explicit ScopedSeparators(char date) {
    UserSeparators s;
    s.date = date;
    OverrideUserSeparators(&s);
  }
  // A null pointer ends the override, so later tests see the separators of their environment
  // again.
  ~ScopedSeparators() { OverrideUserSeparators(nullptr); }
};

// Must be declared before the control in a test: locals are destroyed in reverse order, so the
// control goes while its parent window still exists.
struct Fixture {
  guitest::RecordingWindow parent{400, 200};
  CWnd parentWnd;
  plat::ScopedRecordingPresenter beeps;
  Fixture() { parentWnd.Attach(parent.hwnd()); }
  // The window belongs to parent and parentWnd merely borrows the handle. Detaching before the
  // members are destroyed keeps the CWnd destructor from destroying a window it does not own.
  ~Fixture() { parentWnd.Detach(); }

  template <class Control>
  void create(Control& control) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(control.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 210, 34}, &parentWnd, kId));
    PumpAll();
  }
  // The parent's WM_COMMAND codes from the control, in order.
  std::vector<WORD> commands() const {
    std::vector<WORD> codes;
    // WM_COMMAND carries the control id in the low word of wParam and the notification code in the
    // high word.
    for (const auto& r : parent.received(WM_COMMAND))
      if (LOWORD(static_cast<DWORD>(r.wParam)) == kId) codes.push_back(HIWORD(static_cast<DWORD>(r.wParam)));
    return codes;
  }
};

// Returns start and end as a pair; equal values mean a bare caret with nothing selected.
template <class Control>
std::pair<int, int> Selection(const Control& control) {
  int s = 0;
  int e = 0;
  control.GetSel(s, e);
  return {s, e};
}

// One script with its starting state and expected outcome. The text is the whole window text, with
// literals and prompt spaces, so an empty "###" reads as three spaces.
struct KeyCase {
  const char* name;
  const char* mask;
  const char* content;  // written with SetInputData
  bool insert;
  int selStart;         // -1: where the control put the caret
  int selEnd;
  const char* keys;
  const char* text;     // window text afterwards
  int caret;
  int beeps;
};

// In "##/##", typing 123 fills positions 0 and 1, steps over the slash and puts 3 at position 3:
// "12/3 " with the caret at 4. Delete at position 2 of "12/34" passes over the slash, removes the
// 3 and pulls the 4 back: "12/4 ". Backspace at 3 removes the 2 in front of the slash, and the
// later digits close up across it: "13/4 ". The "\x01" "9" literal is split because a hex escape
// would otherwise swallow the 9.
const KeyCase kKeyCases[] = {
    {"letter_into_digit_beeps", "###", "", true, 0, 0, "a", "   ", 0, 1},
    {"digits_fill_in_order", "##/##", "", true, -1, -1, "123", "12/3 ", 4, 0},
    {"literal_caret_jumps_on", "(###)", "", true, 0, 0, "5", "(   )", 1, 1},
    {"upper_case_holder", ">>>", "", true, -1, -1, "abc", "ABC", 3, 0},
    {"lower_case_holder", "<<<", "", true, -1, -1, "ABC", "abc", 3, 0},
    {"insert_before_prompt", "###", "12", true, 0, 0, "9", "912", 1, 0},
    {"insert_drops_last", "###", "123", true, 0, 0, "9", "912", 1, 0},
    {"overwrite_after_insert_key", "###", "123", true, 0, 0, "\x01" "9", "923", 1, 0},
    {"overwrite_mode", "###", "123", false, 1, 1, "9", "193", 2, 0},
    {"delete_on_literal_takes_next", "##/##", "1234", true, 2, 2, "\x7f", "12/4 ", 3, 0},
    {"delete_behind_end_does_nothing", "##/##", "1234", true, 5, 5, "\x7f", "12/34", 5, 0},
    {"delete_selection", "####", "1234", true, 1, 3, "\x7f", "14  ", 1, 0},
    {"backspace_behind_literal", "##/##", "1234", true, 3, 3, "\b", "13/4 ", 1, 0},
    {"backspace_at_start_does_nothing", "##/##", "1234", true, 0, 0, "\b", "12/34", 0, 0},
    {"backspace_selection", "####", "1234", true, 0, 2, "\b", "34  ", 0, 0},
    {"typing_replaces_selection", "####", "1234", true, 1, 3, "9", "194 ", 2, 0},
    {"selection_of_literals_beeps", "##/##", "1234", true, 2, 3, "9", "12/34", 3, 1},
    {"shifted_digit_refused_by_upper", "#>", "1A", true, 0, 0, "2", "1A", 0, 1},
    {"alphanumeric_takes_both", "AA", "", true, -1, -1, "a1", "a1", 2, 0},
    {"ctrl_v_pastes_usable_characters", "####", "", true, 0, 0, "\x16", "12  ", 2, 0},
    {"escaped_holder_is_literal", "\\##", "", true, -1, -1, "7", "#7", 2, 0},
};

// Plays one table row on a fresh control. Content and selection are set through the API first, so
// the script starts from a known state and its keys are the sole thing measured.
template <class Control>
void RunKeyCase(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  Fixture f;
  Control control(c.mask);
  f.create(control);
  control.SetInsertMode(c.insert);
  control.SetInputData(c.content, 0, true);
  // A start of -1 leaves the caret where SetInputData put it, which is what the fill-in-order rows
  // rely on.
  if (c.selStart >= 0) control.SetSel(c.selStart, c.selEnd);
  // Drops beeps from the setup, so the count below belongs to the script.
  f.beeps.clear();
  // Set for each row, though a script reads it only if it pastes. In a "####" mask the letters are
  // refused and "12" remains.
  QApplication::clipboard()->setText("ab12");
  // Keys must go to the inner content widget, which exists once the control has been created.
  QWidget* widget = plat::HostOf(control.m_hWnd)->content();
  for (const char* k = c.keys; *k; ++k) Press(widget, *k);
  PumpAll();
  EXPECT_EQ(std::string(control.GetWindowText()), c.text);
  EXPECT_EQ(Selection(control), std::make_pair(c.caret, c.caret));
  EXPECT_EQ(static_cast<int>(f.beeps.beeps().size()), c.beeps);
  for (UINT type : f.beeps.beeps()) EXPECT_EQ(type, MB_ICONEXCLAMATION);
}

class MaskedKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MaskedKeys, Edit) { RunKeyCase<CMaskedEdit>(GetParam()); }
TEST_P(MaskedKeys, RichEdit) { RunKeyCase<CMaskedRichEdit>(GetParam()); }

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, MaskedKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- notifications ---------------------------------------------------------------

template <class Control>
void TypingNotifiesAndSetTextOnlyUpdates(bool richWithoutChangeMask) {
  Fixture f;
  Control control("##/##/####");
  f.create(control);
  // SetEventMask is called on the rich edit alone; if constexpr keeps the call out of the
  // CMaskedEdit instantiation. With the mask at 0, the parent must still hear the same codes.
  if constexpr (std::is_same_v<Control, CMaskedRichEdit>)
    if (richWithoutChangeMask) control.SetEventMask(0);
  // Creation may already have sent codes, so the comparison below starts behind this count.
  const auto before = f.commands().size();
  QTest::keyClick(plat::HostOf(control.m_hWnd)->content(), '4');
  PumpAll();
  auto codes = f.commands();
  // The content is written, then shown again with the caret behind it.
  EXPECT_EQ(std::vector<WORD>(codes.begin() + static_cast<long>(before), codes.end()),
            (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

  const auto afterTyping = f.commands().size();
  // Setting text from the program reports EN_UPDATE once and no EN_CHANGE, unlike typing.
  control.SetWindowText("12/05/2014");
  codes = f.commands();
  EXPECT_EQ(std::vector<WORD>(codes.begin() + static_cast<long>(afterTyping), codes.end()),
            (std::vector<WORD>{EN_UPDATE}));
  EXPECT_EQ(std::string(control.GetWindowText()), "12/05/2014");
  // Digits alone give the same result as text with slashes, because the mask supplies its own
  // literals.
  control.SetWindowText("12052014");
  EXPECT_EQ(std::string(control.GetWindowText()), "12/05/2014");
}

TEST(MaskedNotify, EditTypingAndSetText) { TypingNotifiesAndSetTextOnlyUpdates<CMaskedEdit>(false); }
TEST(MaskedNotify, RichEditWithoutChangeEventMask) { TypingNotifiesAndSetTextOnlyUpdates<CMaskedRichEdit>(true); }

// ---- mask language and positions ----------------------------------------------------

TEST(MaskedMask, SeparatorsShowTheUsersAndMaskKeepsItsOwn) {
  // Declared first, so the override is in force when the control is built and stays until the
  // control is gone.
  ScopedSeparators dots('.');
  Fixture f;
  CMaskedEdit control("##/##/####");
  f.create(control);
  EXPECT_EQ(std::string(control.GetWindowText()), "  .  .    ");
  EXPECT_EQ(std::string(control.GetMask()), "##/##/####");
  // Slashes are not the mask's literals here: they are dropped as input.
  control.SetWindowText("12/05/2014");
  EXPECT_EQ(std::string(control.GetWindowText()), "12.05.2014");
}

TEST(MaskedMask, SeparatorsFromTheEnvironmentsLocale) {
  {
    // The inner block ends this setting before the German locale is chosen below.
    guitest::ScopedEnv c("LC_ALL", "C.UTF-8");
    const UserSeparators s = GetUserSeparators();
    // The characters stand in the order decimal, thousands, time, date.
    EXPECT_EQ(std::string({s.decimal, s.thousands, s.time, s.date}), ".,:/");
  }
  KRV_NEED_LOCALE("de_DE.UTF-8", "locales");
  guitest::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
  const UserSeparators s = GetUserSeparators();
  EXPECT_EQ(std::string({s.decimal, s.thousands, s.time, s.date}), ",.:.");
  // The program's own numbers stay in the C locale.
  EXPECT_EQ(std::string(localeconv()->decimal_point), ".");
}

TEST(MaskedMask, EscapesAndTrailingBackslash) {
  Probe<CMaskedEdit> escaped("\\#(###)");
  EXPECT_EQ(std::string(escaped.GetMask()), "\\#(###)");
  // The mask has seven characters but six entries, as the backslash and the "#" behind it become
  // one literal.
  ASSERT_EQ(escaped.m_listData.size(), 6u);
  EXPECT_EQ(escaped.m_listData[0].m_eType, MaskDataLiteralEscape);
  EXPECT_EQ(escaped.m_listData[0].m_chValue, '#');

  // The mask ends after one NUL literal; nothing behind the string is read.
  const std::string text = "#\\";
  Probe<CMaskedEdit> trailing(text.c_str());
  ASSERT_EQ(trailing.m_listData.size(), 2u);
  EXPECT_EQ(trailing.m_listData[1].m_eType, MaskDataLiteral);
  EXPECT_EQ(trailing.m_listData[1].m_chValue, '\0');

  // A null mask counts as an empty one, and null input is accepted without a mask.
  CMaskedEdit none(nullptr);
  EXPECT_EQ(std::string(none.GetMask()), "");
  EXPECT_TRUE(none.SetInputData(nullptr, 0, true));
}

// Logical positions count input places alone, real positions count every character. In "(###)"
// logical 0 to 2 are real 1 to 3; a literal or an index out of range gives -1.
TEST(MaskedMask, LocationsAndLogicalPositions) {
  Probe<CMaskedEdit> m("(###)");
  EXPECT_EQ(m.LPtoRP(0), 1);
  EXPECT_EQ(m.LPtoRP(2), 3);
  EXPECT_EQ(m.LPtoRP(3), -1);
  EXPECT_EQ(m.LPtoRP(-1), -1);
  EXPECT_EQ(m.RPtoLP(0), -1);
  EXPECT_EQ(m.RPtoLP(3), 2);
  EXPECT_EQ(m.RPtoLP(5), -1);
  EXPECT_EQ(m.GetNextInputLocation(-4), 1);
  // No input place is left from 4 on, so the result is 5, the length of the mask. A start beyond
  // the end, such as 9, comes back unchanged.
  EXPECT_EQ(m.GetNextInputLocation(4), 5);
  EXPECT_EQ(m.GetNextInputLocation(9), 9);
  EXPECT_EQ(m.GetPreviousInputLocation(4), 4);
  EXPECT_EQ(m.GetPreviousInputLocation(2), 2);
  // Nothing can be typed before position 1, so the search falls back to the first input place
  // instead of failing.
  EXPECT_EQ(m.GetPreviousInputLocation(0), 1);
  EXPECT_EQ(m.GetEmptyInputLocation(0), 1);
  m.SetInputData("12", 0, true);
  // "12" fills real positions 1 and 2, which makes 3 the first empty one.
  EXPECT_EQ(m.GetEmptyInputLocation(0), 3);
  EXPECT_EQ(m.GetEmptyInputLocation(7), 7);
}

TEST(MaskedMask, InputDataAndPrompt) {
  CMaskedEdit m("##-##");
  EXPECT_EQ(std::string(m.GetInputData("12-34")), "1234");
  // A character is stripped only where it equals the mask's literal at that place; "+" does not
  // match "-".
  EXPECT_EQ(std::string(m.GetInputData("12+34")), "12+34");  // other literals stay
  // False says that something was refused, yet the usable characters are still stored: the 1 and
  // the 2 stay and the x is skipped.
  EXPECT_FALSE(m.SetInputData("1x2", 0, true));
  EXPECT_EQ(std::string(m.ShowMask()), "12-  ");
  EXPECT_TRUE(m.SetInputData("9", 1, true));  // keeps the first input character
  EXPECT_EQ(std::string(m.ShowMask()), "19-  ");
  m.SetPromptSymbol('_');
  EXPECT_EQ(std::string(m.ShowMask()), "19-__");
  // NUL is not taken as a prompt, so the underscore stays in use.
  m.SetPromptSymbol('\0');
  EXPECT_EQ(m.GetPromptSymbol(), '_');
  EXPECT_FALSE(m.IsInputEmpty());
  m.EmptyData(true);
  EXPECT_EQ(std::string(m.ShowMask()), "__-__");
  EXPECT_TRUE(m.IsInputEmpty());
  // With true the mask survives and its input is emptied; with false the mask goes too.
  m.EmptyData(false);
  EXPECT_EQ(std::string(m.GetMask()), "");
}

TEST(MaskedMask, UnmaskedActsAsPlainEdit) {
  Fixture f;
  // Built without a mask, so letters and punctuation pass through and the input data is the window
  // text itself.
  CMaskedEdit control;
  f.create(control);
  QWidget* widget = plat::HostOf(control.m_hWnd)->content();
  QTest::keyClicks(widget, "ab!");
  PumpAll();
  EXPECT_EQ(std::string(control.GetWindowText()), "ab!");
  EXPECT_EQ(std::string(control.GetInputData()), "ab!");
  EXPECT_FALSE(control.IsInputEmpty());
  control.EmptyData();
  EXPECT_EQ(std::string(control.GetWindowText()), "");
  EXPECT_TRUE(control.IsInputEmpty());
}

// ---- clipboard, focus and validation --------------------------------------------------

TEST(MaskedClipboard, PasteKeepsUsableCharactersAndFindsEmptyPosition) {
  Fixture f;
  CMaskedEdit control("####");
  f.create(control);
  QApplication::clipboard()->setText("ab12");
  control.SetSel(0, 0);
  control.SendMessage(WM_PASTE);
  EXPECT_EQ(std::string(control.GetWindowText()), "12  ");
  EXPECT_EQ(Selection(control), std::make_pair(2, 2));
}

TEST(MaskedClipboard, CutRemovesInputAndKeepsLiterals) {
  Fixture f;
  CMaskedEdit control("##/##");
  f.create(control);
  control.SetInputData("1234", 0, true);
  // Selects "2/3". The clipboard gets the slash as well, but in the control only the digits go and
  // the 4 moves up beside the 1.
  control.SetSel(1, 4);
  control.SendMessage(WM_CUT);
  EXPECT_EQ(std::string(control.GetWindowText()), "14/  ");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "2/3");
}

// A parent that rejects every validation of the given controls and
// answers with the given caret position.
struct Rejecting {
  // Windows whose content is refused. The handler holds a reference to this object, so the list
  // can be filled after the controls have been created.
  std::vector<HWND> rejected;
  int position = 0;
  int notifications = 0;
};

TEST(MaskedValidation, RejectedContentKeepsFocusAndPlacesCaret) {
  Fixture f;
  Rejecting reject{{}, 3};
  f.parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    // Returning false marks a message as not answered here; only the validation notice is handled.
    if (message != WM_NOTIFY) return false;
    auto* info = reinterpret_cast<MASKEDIT_VALIDATE_INFO*>(lParam);
    if (info->hdr.code != MASKEDIT_VALIDATE) return false;
    ++reject.notifications;
    for (HWND h : reject.rejected)
      if (info->hdr.hwndFrom == h) {
        info->bValid = false;
        info->nPosition = reject.position;
      }
    *result = 0;
    return true;
  };
  CMaskedEdit first("(###) ###");
  CMaskedRichEdit second("##");
  f.create(first);
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 40, 210, 64}, &f.parentWnd, kId + 1));
  reject.rejected = {first.m_hWnd, second.m_hWnd};
  SetFocus(first.m_hWnd);
  PumpAll();
  f.beeps.clear();
  // Clears what the first focus change may have caused, so the counts cover the move to the second
  // field alone.
  reject.notifications = 0;
  // The focus goes to the second field (a rich edit): the first one
  // rejects and takes it back; the second, losing it so, is not asked, so
  // the two never pass the focus back and forth.
  SetFocus(second.m_hWnd);
  PumpAll();
  EXPECT_EQ(GetFocus(), first.m_hWnd);
  // Both fields are on the rejected list, so a single notice proves that the second one was not
  // asked.
  EXPECT_EQ(reject.notifications, 1);
  EXPECT_EQ(f.beeps.beeps().size(), 1u);
  EXPECT_EQ(Selection(first), std::make_pair(3, 3));
}

TEST(MaskedValidation, RichEditAsksItsParentToo) {
  Fixture f;
  int notifications = 0;
  f.parent.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY) return false;
    auto* info = reinterpret_cast<MASKEDIT_VALIDATE_INFO*>(lParam);
    // Counts each WM_NOTIFY without looking at its code, so the expected 1 also rules out other
    // notices.
    ++notifications;
    info->bValid = false;
    *result = 0;
    return true;
  };
  CMaskedRichEdit rich("##");
  f.create(rich);
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 40, 210, 64}, &f.parentWnd, kId + 1));
  SetFocus(rich.m_hWnd);
  PumpAll();
  SetFocus(plain.m_hWnd);
  PumpAll();
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(GetFocus(), rich.m_hWnd);
}

TEST(MaskedAutoTab, LastInputMovesFocusOn) {
  Fixture f;
  // The mask ends in a literal, so focus must move on after the last input place and not after the
  // last character.
  CMaskedEdit first("##)");
  CMaskedEdit second("##");
  f.create(first);
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 40, 210, 64}, &f.parentWnd, kId + 1));
  first.SetAutoTab(true);
  SetFocus(first.m_hWnd);
  PumpAll();
  QWidget* widget = plat::HostOf(first.m_hWnd)->content();
  QTest::keyClick(widget, '1');
  PumpAll();
  // One input place is still empty, so focus has to stay.
  EXPECT_EQ(GetFocus(), first.m_hWnd);
  QTest::keyClick(widget, '2');
  PumpAll();
  EXPECT_EQ(GetFocus(), second.m_hWnd);
  EXPECT_EQ(std::string(first.GetWindowText()), "12)");
}

}  // namespace
