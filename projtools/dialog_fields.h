// Numbers in dialog edits, read and written without regard to the locale.
#pragma once

#include "platform/messages/msg_types.h"

namespace projtools {

// The leading decimal number of the control's text (at most 63 characters):
// optional blanks and sign, digits with an optional point, an optional
// exponent. Anything else (hexadecimal, "inf", "nan", no digits) is 0.0;
// characters after the number are ignored; a number beyond the range of a
// double gives the largest double of its sign. An empty control sets
// *empty to 1 when `empty` is given (it is never cleared).
double Dlg_Get_Double(HWND dialog, int id, int* empty);

// Writes the value with `decimals` decimals ("%.*f") into the control.
BOOL Dlg_Set_Double(HWND dialog, int id, double value, int decimals);

// The leading decimal number of `text` as Dlg_Get_Double reads it.
double LeadingDecimal(const char* text);

}  // namespace projtools
