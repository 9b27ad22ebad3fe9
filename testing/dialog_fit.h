// Whether the texts of a dialog fit their controls, as they are drawn.
//
// CheckDialogFit looks at the shown controls of one dialog (not into the
// child dialogs it holds): every static text, push button, check box, radio
// button and group box title is measured in the font its control draws
// with and must fit the control's text area (wrapping statics: each line
// fits its width and all lines fit its height); every single-line or
// multi-line edit that holds text must show it from its first character.
// DialogFontProblem tells whether the dialog's font is drawn in the family
// that stands in for its face (empty when it is), so that a missing font
// fails loudly instead of being measured in whatever fontconfig offers.
#pragma once

#include <string>
#include <vector>

#include "platform/messages/msg_types.h"

namespace krv_testing {

struct Misfit {
  std::string control;  // kind and id, e.g. "radio button 1602"
  std::string text;
  std::string problem;  // e.g. "needs 155 px, has 124"
};

struct FitReport {
  int texts = 0;  // texts measured
  int edits = 0;  // edits with text looked at
  std::vector<Misfit> textMisfits;
  std::vector<Misfit> editMisfits;

  FitReport& operator+=(const FitReport& other);
  // One line a misfit, each with `where` in front.
  std::string describe(const std::string& where = "") const;
};

FitReport CheckDialogFit(HWND dialog);
std::string DialogFontProblem(HWND dialog);

}  // namespace krv_testing
