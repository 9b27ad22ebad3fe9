// Reading and writing numbers in dialog edits.
#include "projtools/dialog_fields.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "platform/base/numbers.h"
#include "platform/ui/dialog.h"

namespace projtools {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text`, 0 when none.
std::size_t DecimalLength(const char* text) {
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (IsDigit(text[i])) ++i, ++digits;
  if (text[i] == '.') {
    ++i;
    while (IsDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point has no digits and is no number.
  if (digits == 0) return 0;
  if (text[i] == 'e' || text[i] == 'E') {
    // The exponent is taken only if a digit follows it, so "1.5e+" has length 3 and reads as 1.5.
    std::size_t j = i + 1;
    if (text[j] == '+' || text[j] == '-') ++j;
    if (IsDigit(text[j])) {
      while (IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double LeadingDecimal(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  const std::size_t length = DecimalLength(text);
  if (length == 0) return 0.0;
  // Only the measured part is converted, so the converter never sees other notations: "0x10" is
  // cut to "0".
  const double value = plat::StrToDoubleC(std::string(text, length).c_str());
  // Keeps infinity away from callers; "1e999" becomes DBL_MAX.
  if (std::isinf(value)) return std::signbit(value) ? -DBL_MAX : DBL_MAX;
  return value;
}

double Dlg_Get_Double(HWND dialog, int id, int* empty) {
  char text[64];
  GetDlgItemText(dialog, id, text, sizeof text);
  // Only a text without characters counts as empty; blanks alone read as 0.0 and leave *empty
  // unchanged.
  if (text[0] == '\0' && empty) *empty = 1;
  return LeadingDecimal(text);
}

BOOL Dlg_Set_Double(HWND dialog, int id, double value, int decimals) {
  return SetDlgItemText(dialog, id, plat::FormatC("%.*f", decimals, value).c_str());
}

}  // namespace projtools
