// Numbers in dialog items, radio-button ranges and keystroke filters.
#include "gis/core/dialog_helpers.h"

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "gis/core/err_code.h"
#include "platform/base/msgbox.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"

namespace {

// An item's text holds at most this many characters for reading numbers.
constexpr int kNumberRoom = 64;

// Reads the item's text into buf: its length, or -1 without an item.
int ItemText(HWND dlg, int id, char (&buf)[kNumberRoom]) {
  // Leaves a valid empty string even when the item does not exist.
  buf[0] = '\0';
  const HWND item = GetDlgItem(dlg, id);
  if (!item) return -1;
  return GetWindowText(item, buf, kNumberRoom);
}

// A result of 0 says that the item exists; whether SetWindowText succeeded is not checked.
int SetItemText(HWND dlg, int id, const char* text) {
  const HWND item = GetDlgItem(dlg, id);
  if (!item) return krv::kErrBadParam;
  SetWindowText(item, text);
  return 0;
}

// Parses the leading number of text as strtod does in the C locale: digits
// and the point only, whatever the process's locale says.
double ParseDouble(const char* text) {
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  // Without a locale object the number is still read, but with the decimal point of the current
  // locale.
  if (!c) return std::atof(text);
  const double value = strtod_l(text, nullptr, c);
  freelocale(c);
  return value;
}

}  // namespace

// A missing item (-1) and an empty one (0) are treated alike. As *empty is never cleared here, the
// caller sets it to 0 beforehand. Text without a number, such as "abc", gives 0.0 and does not
// count as empty.
double GetDlgItemFloat(HWND dlg, int id, int* empty) {
  char buf[kNumberRoom];
  if (ItemText(dlg, id, buf) <= 0) {
    if (empty) *empty = 1;
    return 0.0;
  }
  return ParseDouble(buf);
}

int SetDlgItemFloat(HWND dlg, int id, double value, int decimals) {
  // The largest double has 309 digits before the point; with sign, point and NUL that leaves 88
  // decimals. snprintf cuts off anything longer.
  char buf[400];
  const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  // uselocale switches the calling thread only, so number formatting in other threads is not
  // disturbed.
  const locale_t previous = c ? uselocale(c) : nullptr;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  if (c) {
    // The former locale goes back first, because a locale still in use must not be freed.
    uselocale(previous);
    freelocale(c);
  }
  return SetItemText(dlg, id, buf);
}

int GetRadioButton(HWND dlg, int first, int last) {
  for (int id = first; id <= last; ++id) {
    const HWND button = GetDlgItem(dlg, id);
    // An id without a control counts as unchecked, so the range may have gaps.
    const LRESULT state = button ? SendMessage(button, BM_GETCHECK, 0, 0) : 0;
    // Ends the search at once, even if a later button is checked.
    if (state == -1) return -1;
    if (state == BST_CHECKED) return id;
  }
  return 0;
}

namespace krv {

long GetDlgItemLong(HWND dlg, int id, int* empty) {
  char buf[kNumberRoom];
  if (ItemText(dlg, id, buf) <= 0) {
    if (empty) *empty = 1;
    return 0;
  }
  // Base 10 is fixed, so "010" gives 10 rather than an octal 8, and "12.7" gives 12.
  return std::strtol(buf, nullptr, 10);
}

int SetDlgItemLong(HWND dlg, int id, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  return SetItemText(dlg, id, buf);
}

}  // namespace krv

// ---- keystroke filters ----------------------------------------------------------

namespace {

// Sizes both the rule table and the procedure table and bounds the type checks, so a new type
// needs this count raised and a rule added.
constexpr int kFilterTypes = 10;
constexpr unsigned char kBackspace = 0x08;
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The characters each filter accepts besides backspace (type 5 accepts all).
struct FilterRule {
  bool digits;
  bool letters;
  std::string_view others;
  bool everything;
  bool upperCase;
};
// The position in the table is the type number that callers pass, so the order must not change.
constexpr std::array<FilterRule, kFilterTypes> kRules = {{
    {true, false, "", false, false},
    {true, false, "-", false, false},
    {true, false, " .", false, false},
    {true, false, " -.", false, false},
    {true, true, "_", false, false},
    {false, false, "", true, false},
    {true, true, " #$%&'()*+,-/:;<=>?\\^_{|}~@\"", false, false},
    {false, false, "FNTYfnty", false, false},
    {true, true, " ,-/:", false, false},
    {true, true, "_", false, true},
}};

bool In(std::string_view set, unsigned char c) { return c != 0 && set.find(static_cast<char>(c)) != set.npos; }

// The procedure each edit had before its first filter, kept with the edit.
constexpr const char* kPreviousProc = "KrvKeyFilterPrevious";

WNDPROC PreviousProc(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetProp(hwnd, kPreviousProc)); }

// A window procedure has no parameter for the filter type, so each type gets its own instance with
// the number compiled in.
template <int Type>
LRESULT FilterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Fetched before anything else, since WM_NCDESTROY removes the property but must still be passed
  // on.
  const WNDPROC previous = PreviousProc(hwnd);
  if (message == WM_CHAR) {
    switch (krv::FilterKey(Type, static_cast<unsigned char>(wParam))) {
      case krv::KeyVerdict::kDrop:
        MessageBeep(MB_OK);
        // Returning without a call to the previous procedure keeps the character from the edit.
        return 0;
      case krv::KeyVerdict::kPassUpper:
        // Moves the code from the lower to the upper case range: 'g' is 0x67 - 0x61 + 0x41 = 0x47,
        // 'G'.
        wParam = static_cast<WPARAM>(wParam - 'a' + 'A');
        break;
      case krv::KeyVerdict::kPass:
        break;
    }
  } else if (message == WM_NCDESTROY) {
    // The window is going away: the property is released and the original procedure put back
    // before the message is forwarded.
    RemoveProp(hwnd, kPreviousProc);
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return previous ? CallWindowProc(previous, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

template <std::size_t... T>
constexpr std::array<WNDPROC, kFilterTypes> MakeFilters(std::index_sequence<T...>) {
  // Expands to one procedure per index, so entry T is FilterProc<T> and matches rule T.
  return {&FilterProc<static_cast<int>(T)>...};
}
constexpr std::array<WNDPROC, kFilterTypes> kFilters = MakeFilters(std::make_index_sequence<kFilterTypes>());

}  // namespace

krv::KeyVerdict krv::FilterKey(int type, unsigned char c) {
  if (type < 0 || type >= kFilterTypes) return KeyVerdict::kPass;
  const FilterRule& rule = kRules[static_cast<std::size_t>(type)];
  // Control characters other than backspace, such as 0x0D from Enter, are in no set, so of the ten
  // types only type 5 lets them through.
  const bool accepted = c == kBackspace || rule.everything || (rule.digits && In(kDigits, c)) ||
                        (rule.letters && In(kLetters, c)) || In(rule.others, c);
  if (!accepted) return KeyVerdict::kDrop;
  return rule.upperCase && c >= 'a' && c <= 'z' ? KeyVerdict::kPassUpper : KeyVerdict::kPass;
}

int SetEditBoxType(HWND dlg, int id, int type) {
  if (type < 0 || type >= kFilterTypes) return krv::kErrBadParam;
  const HWND edit = GetDlgItem(dlg, id);
  if (!edit) return krv::kErrBadParam;
  const WNDPROC filter = kFilters[static_cast<std::size_t>(type)];
  // Saving the current procedure again would record a filter as the original, and the same type
  // set twice would then call itself without end.
  if (PreviousProc(edit)) {
    // Already filtered: the new filter replaces the old one and passes on
    // to the edit's original procedure.
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(filter));
    return 0;
  }
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
  // The property is stored before the procedure is switched, because the filter looks it up on its
  // first message. If storing fails, the edit stays as it was.
  if (!previous || !SetProp(edit, kPreviousProc, reinterpret_cast<HANDLE>(previous))) return krv::kErrBadParam;
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(filter));
  return 0;
}
