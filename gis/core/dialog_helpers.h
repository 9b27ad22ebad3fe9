// Helpers for dialog code of host programs: numbers in dialog items, the
// checked radio button of a range, and keystroke filters for edit controls.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/win_types.h"

extern "C" {

// The number in the item's text (at most its first 63 characters, read as
// atof does in the C locale: a number followed by other characters gives the
// number). An item without text gives 0.0 and sets *empty to 1; otherwise
// *empty is left alone. `empty` may be null.
KRV_API double GetDlgItemFloat(HWND dlg, int id, int* empty);
// Writes the value with `decimals` digits after the point ("%.*f"): 0, or
// -6 when the item is missing.
KRV_API int SetDlgItemFloat(HWND dlg, int id, double value, int decimals);
// The id of the first checked button from `first` to `last`; 0 when none is
// (or first > last); -1 when a button's state query answers -1.
KRV_API int GetRadioButton(HWND dlg, int first, int last);

// Restricts what can be typed into the edit control `id`: every character
// other than the type's own (and backspace) is dropped with a beep.
//   0 digits                      5 everything
//   1 digits, '-'                 6 letters, digits, blank and printable
//   2 digits, blank, '.'            punctuation except ! . [ ] `
//   3 digits, blank, '-', '.'     7 F N T Y f n t y
//   4 digits, letters, '_'        8 letters, digits, blank , - / :
//                                 9 letters, digits, '_'; lower case typed
//                                   as upper case
// Letters are A-Z and a-z, digits 0-9. Messages other than WM_CHAR go on
// unchanged to the procedure the edit had before. A second filter on the
// same edit replaces the first. 0, or -6 for a type outside 0..9 or when
// there is no such control.
KRV_API int SetEditBoxType(HWND dlg, int id, int type);

}  // extern "C"

namespace krv {

// Whole numbers in dialog items, as GetDlgItemFloat / SetDlgItemFloat
// ("%ld"; atol of at most 63 characters). Not exported.
long GetDlgItemLong(HWND dlg, int id, int* empty);
int SetDlgItemLong(HWND dlg, int id, long value);

// What keystroke filter `type` does with a typed character.
enum class KeyVerdict { kPass, kPassUpper, kDrop };
KeyVerdict FilterKey(int type, unsigned char c);

}  // namespace krv
