/*
 * Creates the edit, rich edit and button controls and turns their calls into platform messages.
 * All three are made through CreateChildControl; the two edits reach it by CreateOwnControl, which
 * holds m_bCreating true for the length of the call so that code run during creation can tell it
 * from attaching to an existing window. Selection, read-only state and bitmap stay in the window
 * and are read or set by message.
 */
#include "gui/std_controls.h"

#include "platform/messages/window.h"
#include "platform/ui/controls.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CreateChildControl(CWnd& object, const char* className, DWORD exStyle, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, const char* text) {
  // WS_CHILD is added here, so callers may leave it out of their style.
  return object.CreateEx(exStyle, className, text, style | WS_CHILD, rect, parent, id);
}

namespace {
// Creates a control made by its object: `creating` tells the object's
// PreSubclassWindow so while it runs.
BOOL CreateOwnControl(CWnd& object, bool& creating, const char* className, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id) {
  creating = true;
  const BOOL created = CreateChildControl(object, className, 0, style, rect, parent, id);
  // Cleared on failure too, since CreateEx reports it by its result.
  creating = false;
  return created;
}
}  // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateOwnControl(*this, m_bCreating, WC_EDIT, style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0;
  DWORD e = 0;
  // The pointers fetch full 32-bit positions; the message's own result packs them into 16 bits
  // each.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

// Start 0 with end -1 selects all the text.
void CEdit::SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }

BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }

void CEdit::PlaceCaret(int position) {
  SetSel(position, position);
  // EM_SETSEL does not scroll, so this comes after it.
  SendMessage(EM_SCROLLCARET);
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateOwnControl(*this, m_bCreating, RICHEDIT_CLASS, style, rect, parent, id);
}

void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE range{0, 0};
  SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  start = range.cpMin;
  end = range.cpMax;
}

void CRichEditCtrl::GetSel(int& start, int& end) const {
  long s = 0;
  long e = 0;
  // The long arguments pick the overload above, not this one.
  GetSel(s, e);
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}

void CRichEditCtrl::SetSel(long start, long end) {
  CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
  SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// Returns the previous mask, so a caller can restore it.
DWORD CRichEditCtrl::SetEventMask(DWORD mask) { return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, mask)); }

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }

void CRichEditCtrl::PlaceCaret(int position) { SetSel(position, position); }

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateChildControl(*this, WC_BUTTON, 0, style, rect, parent, id, caption ? caption : "");
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  // The previous bitmap is handed back and not deleted here.
  return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0)); }
