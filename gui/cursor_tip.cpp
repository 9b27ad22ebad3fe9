/*
 * Draws a one-line tip straight onto its window, both when it is shown and when it is repainted.
 * Show records the point and the shown state, then DisplayToolTip measures the text, places the
 * window and draws; OnPaint repeats that last step from the recorded state. Create must run first,
 * since measuring needs the window and the font.
 */
#include "gui/cursor_tip.h"

#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"
#include "platform/ui/window_pos.h"

IMPLEMENT_DYNAMIC(CCursorTip, CWnd)

CCursorTip::CCursorTip() : m_crBack(GetSysColor(COLOR_INFOBK)), m_crText(GetSysColor(COLOR_INFOTEXT)) {}

CCursorTip::~CCursorTip() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// The parent pointer is kept and read at each placing, so the parent object must outlive the use
// of the tip.
BOOL CCursorTip::Create(CWnd* parent) {
  m_pParent = parent;
  LOGFONT lf{};
  lf.lfHeight = 15;
  lf.lfWeight = FW_NORMAL;
  std::strcpy(lf.lfFaceName, "MS Sans Serif");
  // Attach overwrites the handle it holds, so a font from an earlier Create is deleted first.
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&lf);
  return CreateEx(0, nullptr, "", WS_POPUP | WS_CHILD | WS_CLIPSIBLINGS, RECT{0, 0, 0, 0}, parent, 0);
}

void CCursorTip::SetText(const CString& text) {
  m_strText = text.GetString();
  m_strText.TrimRight();
}

BOOL CCursorTip::Show(const POINT& point) {
  if (m_strText.IsEmpty()) return FALSE;
  m_ptPoint = point;
  m_bShown = TRUE;
  DisplayToolTip(point);
  return TRUE;
}

void CCursorTip::Close() {
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  m_bShown = FALSE;
}

bool CCursorTip::GetTipSize(SIZE& size) {
  size = SIZE{0, 0};
  HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  if (!dc) return false;
  const HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject);
  SIZE extent{};
  GetTextExtentPoint32(dc, m_strText, m_strText.GetLength(), &extent);
  POINT corner{extent.cx, extent.cy};
  LPtoDP(dc, &corner, 1);
  // A text of 60 x 15 gives 67 x 17: drawn at (3, 1), it leaves room for the one-pixel border.
  size = SIZE{corner.x + 7, corner.y + 2};
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);
  return true;
}

// The colour is stored even without a window and is then used at the first drawing.
void CCursorTip::SetTextColor(COLORREF colour) {
  m_crText = colour;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CCursorTip::SetBackColor(COLORREF colour) {
  m_crBack = colour;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CCursorTip::OnPaint() {
  PAINTSTRUCT paint{};
  ::BeginPaint(m_hWnd, &paint);
  // A hidden tip stays hidden: the drawing would show it again.
  if (m_bShown) DisplayToolTip(m_ptPoint);
  ::EndPaint(m_hWnd, &paint);
}

void CCursorTip::DisplayToolTip(const POINT& point) {
  SIZE size{};
  if (!GetTipSize(size)) return;
  // Placed first: the window's image takes the new size before it is drawn.
  POINT corner = point;
  // With the parent's client origin at screen (100, 200), point (10, 20) puts the tip at (111,
  // 221).
  if (m_pParent && m_pParent->m_hWnd) ::ClientToScreen(m_pParent->m_hWnd, &corner);
  ::SetWindowPos(m_hWnd, HWND_TOP, corner.x + 1, corner.y + 1, size.cx, size.cy,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  const HGDIOBJ oldFont = ::SelectObject(dc, m_font.m_hObject);
  const HBRUSH brush = CreateSolidBrush(m_crBack);
  const HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
  const HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  const HGDIOBJ oldPen = ::SelectObject(dc, pen);
  ::SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, 0, 0, size.cx, size.cy);
  ::SetTextColor(dc, m_crText);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOut(dc, 3, 1, m_strText, m_strText.GetLength());
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldFont);
  // GDI does not delete a brush or pen that is still selected, so the old ones go back first.
  DeleteObject(brush);
  DeleteObject(pen);
  ::ReleaseDC(m_hWnd, dc);
}
