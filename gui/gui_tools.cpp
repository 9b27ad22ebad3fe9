/*
 * Copies window classes under a new name and turns tag mark-up in a rich edit into character
 * formatting. kTags drives the mark-up: a flag is an index into it, AddStringStyle writes a row's
 * tags and ParseRichEdit walks the rows from first to last. The control is changed through its
 * selection: a range is selected, its format read, altered and written back, so parsing loses the
 * user's selection and leaves the caret at the start.
 */
#include "gui/gui_tools.h"

#include <cstring>

#include "platform/base/module.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/icon.h"
#include "platform/messages/class_info.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

struct Tag {
  const char* open;
  const char* close;
  DWORD effect;     // added effect, 0 for a colour
  COLORREF colour;  // text colour of a colour tag
};

// Indexed by enum_re_flag, so the rows must stay in the order of that enum.
constexpr Tag kTags[] = {
    {"<u>", "</u>", CFE_UNDERLINE, 0},          {"<b>", "</b>", CFE_BOLD, 0},
    {"<i>", "</i>", CFE_ITALIC, 0},             {"<red>", "</red>", 0, RGB(255, 0, 0)},
    {"<green>", "</green>", 0, RGB(0, 128, 0)}, {"<blue>", "</blue>", 0, RGB(0, 0, 255)},
    {"<orange>", "</orange>", 0, RGB(255, 128, 0)},
};

// Guards the table index and also ends the loop in ParseRichEdit, which counts up until a flag has
// no row.
bool Known(int flag) { return flag >= 0 && flag < static_cast<int>(std::size(kTags)); }

void Select(CWnd& control, LONG from, LONG to) {
  CHARRANGE range{from, to};
  control.SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

CHARFORMAT2 SelectionFormat(CWnd& control) {
  CHARFORMAT2 format{};
  format.cbSize = sizeof format;
  control.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return format;
}

void SetSelectionFormat(CWnd& control, CHARFORMAT2& format) {
  control.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// The whole-text range of the first occurrence, {-1, -1} when none.
CHARRANGE Find(CWnd& control, const char* text) {
  FINDTEXTEX find{{0, -1}, text, {-1, -1}};
  if (control.SendMessage(EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, reinterpret_cast<LPARAM>(&find)) < 0)
    return CHARRANGE{-1, -1};
  return find.chrgText;
}

LONG TextLength(CWnd& control) { return static_cast<LONG>(control.SendMessage(WM_GETTEXTLENGTH)); }

void Remove(CWnd& control, const CHARRANGE& range) {
  Select(control, range.cpMin, range.cpMax);
  control.SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

}  // namespace

const char* CGUITools::RegisterSimilarClass(const char* newClassName, const char* oldClassName, UINT iconId) {
  // The icon is a resource of the module the kit runs for: the program.
  const HINSTANCE module = GetModuleHandle(nullptr);
  WNDCLASS wc{};
  if (!newClassName || !GetClassInfo(module, oldClassName, &wc)) return nullptr;
  // The rest of the old class is kept, window procedure included, so windows of the new class
  // behave like those of the old one.
  wc.lpszClassName = newClassName;
  wc.hIcon = LoadIcon(module, MAKEINTRESOURCE(static_cast<int>(iconId)));
  return RegisterClass(&wc) ? newClassName : nullptr;
}

void CGUITools::AddStringStyle(CString& text, enum_re_flag flag) {
  if (!Known(flag)) return;
  text = CString(kTags[flag].open) + text + kTags[flag].close;
}

void CGUITools::ParseRichEdit(CRichEditCtrl& control) {
  Select(control, 0, TextLength(control));
  CHARFORMAT2 format = SelectionFormat(control);
  format.dwEffects = CFE_PROTECTED;
  format.crTextColor = RGB(0, 0, 0);
  format.crBackColor = RGB(255, 255, 255);
  SetSelectionFormat(control, format);
  for (int flag = 0; Known(flag); ++flag) ParseRichEditFlag(control, static_cast<enum_re_flag>(flag));
}

void CGUITools::ParseRichEditFlag(CRichEditCtrl& control, enum_re_flag flag) {
  if (!Known(flag)) return;
  const Tag& tag = kTags[flag];
  // Each round handles one pair. In "<b>hi</b>" the tags are at 0 to 3 and 5 to 9; characters 0 to
  // 9 get the format, then cutting both tags leaves "hi". The loop ends when a tag is missing or
  // the first closing tag stands ahead of the first opening one.
  for (;;) {
    Select(control, 0, 0);
    const CHARRANGE open = Find(control, tag.open);
    const CHARRANGE close = Find(control, tag.close);
    if (open.cpMin < 0 || close.cpMin < 0 || open.cpMin >= close.cpMin) break;
    Select(control, open.cpMin, close.cpMax);
    CHARFORMAT2 format = SelectionFormat(control);
    if (tag.effect) {
      format.dwEffects |= tag.effect;
    } else {
      // With CFE_AUTOCOLOR set the control ignores crTextColor and uses the system text colour.
      format.dwEffects &= ~CFE_AUTOCOLOR;
      format.crTextColor = tag.colour;
    }
    SetSelectionFormat(control, format);
    const LONG before = TextLength(control);
    Remove(control, close);  // the closing tag first: the opening one keeps its place
    Remove(control, open);
    // A control that would not give up the tags would be asked for ever.
    if (TextLength(control) >= before) break;
  }
  Select(control, 0, 0);
}
