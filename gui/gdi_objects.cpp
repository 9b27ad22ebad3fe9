/*
 * Wraps GDI handles in objects that release them on destruction. The Create methods of font,
 * brush, pen and bitmap hand the new handle to Attach, which rejects null, so a failed creation
 * returns FALSE. A CDC passes its drawing calls on with the handle it holds, and deletes that
 * context only if it made it itself.
 */
#include "gui/gdi_objects.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  // The earlier handle is overwritten, not deleted: call DeleteObject or Detach first when reusing
  // the object.
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach clears the member first, so a second call, or the destructor, finds nothing to delete.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* out) const { return m_hObject ? ::GetObject(m_hObject, size, out) : 0; }

BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CDC::~CDC() { DeleteDC(); }

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // A context already held would be lost if a new one replaced it.
  if (m_hDC) return FALSE;
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  ownsDc_ = m_hDC != nullptr;
  return ownsDc_ ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
  // A context put into m_hDC without ownsDc_ set is left to its owner.
  if (!ownsDc_ || !m_hDC) return FALSE;
  ownsDc_ = false;
  const BOOL done = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  return done;
}

int CDC::GetClipBox(RECT* box) const { return ::GetClipBox(m_hDC, box); }

POINT CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xs, int ys, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xs, ys, rop);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
  // The brush goes to FillRect directly, so the brush selected in the context stays.
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
// Callers keep the returned object and select it back before deleting their own.
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
int CDC::FillRect(const RECT* rect, HBRUSH brush) { return ::FillRect(m_hDC, rect, brush); }
int CDC::DrawText(const char* text, int length, RECT* rect, UINT format) {
  return ::DrawText(m_hDC, text, length, rect, format);
}
