// Helpers for client programs: registering a window class that copies an
// existing one under a new name, and a small mark-up for rich edits (tags
// such as "<b>" and "</b>" in the text become formatting and are removed).
#pragma once

#include "gui/std_controls.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

class VGX_API CGUITools {
 public:
  // The mark-up tags, processed in this order.
  enum enum_re_flag {
    re_underline = 0,  // <u> </u>
    re_bold = 1,       // <b> </b>
    re_italic = 2,     // <i> </i>
    re_red = 3,        // <red> </red>
    re_green = 4,      // <green> </green>
    re_blue = 5,       // <blue> </blue>
    re_orange = 6      // <orange> </orange>
  };

  CGUITools() = default;
  CGUITools(const CGUITools&) = default;
  CGUITools& operator=(const CGUITools&) = default;
  virtual ~CGUITools() = default;

  // Registers `newClassName` as a copy of the class `oldClassName` with the
  // program's icon resource `iconId` in place of the old class's icon (none
  // when the program has no such icon); returns `newClassName`, or null when the old
  // class does not exist or the new one cannot be registered.
  static const char* RegisterSimilarClass(const char* newClassName, const char* oldClassName, UINT iconId);
  // Puts the flag's tags around the text; other flags leave it unchanged.
  static void AddStringStyle(CString& text, enum_re_flag flag);
  // Resets the control's text to plain black on white, then applies every
  // pair of tags, kind by kind in the order above, and removes them.
  static void ParseRichEdit(CRichEditCtrl& control);

 protected:
  // Applies and removes the pairs of one kind of tag, each time from the
  // start of the text.
  static void ParseRichEditFlag(CRichEditCtrl& control, enum_re_flag flag);
};
