/*
 * Paints text statics itself and leaves the other static types to the platform's control.
 * WindowProc keeps the font and invalidates the window once a new text, size or redrawn font is in
 * place; OnPaint then asks for a brush, fills or copies the background and draws the text over it.
 * The colour request goes back through WindowProc to CtlColorReflect, which derived classes can
 * override to answer before the parent does.
 */
#include "gui/static_text.h"

#include <cstdint>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_look.h"
#include "platform/ui/window_pos.h"

namespace {

constexpr UINT kCtlColorStatic = 0x0138;  // WM_CTLCOLORSTATIC
constexpr DWORD kNoPrefix = 0x0080;       // SS_NOPREFIX

bool IsTextStyle(DWORD type) {
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
         type == SS_LEFTNOWORDWRAP;
}

UINT TextFormat(DWORD style) {
  UINT format = DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
  }
  // DT_VCENTER works only with DT_SINGLELINE, so wrapping is dropped: a right-aligned style with
  // SS_CENTERIMAGE ends as right, single line, vertically centred.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & kNoPrefix) format |= DT_NOPREFIX;
  return format;
}

}  // namespace

IMPLEMENT_DYNAMIC(CStatic, CWnd)

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      // Only the handle is kept and nothing here deletes it, so the font must outlive its use by
      // this control.
      font_ = reinterpret_cast<HFONT>(wParam);
      Default();
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) Invalidate();
      return 0;
    case WM_GETFONT:
      return font_ ? reinterpret_cast<LRESULT>(font_) : Default();
    case OCM_CTLCOLORSTATIC: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      if (HBRUSH brush = CtlColorReflect(&dc)) return reinterpret_cast<LRESULT>(brush);
      return Default();
    }
    case WM_SETTEXT: {
      // The default procedure stores the text first, as OnPaint reads it back with GetWindowText.
      const LRESULT result = Default();
      Invalidate();
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      Invalidate();
      return result;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, WC_STATIC, text, style, rect, parent, id)) return FALSE;
  Invalidate();  // the first paint of what the object draws itself
  return TRUE;
}

HBRUSH CStatic::CtlColorReflect(CDC*) { return nullptr; }

void CStatic::PaintParentBackground(CDC& dc, const RECT& client) {
  const HWND parent = GetParent();
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // The control's screen corner becomes the copy's source point: a control at 130, 80 over a
  // parent whose client area starts at 100, 50 copies from 30, 30.
  POINT origin{window.left, window.top};
  if (parent) ScreenToClient(parent, &origin);
  if (parent && plat::WindowScreenImage(parent, false)) {
    HDC parentDc = ::GetDC(parent);
    BitBlt(dc.m_hDC, 0, 0, client.right, client.bottom, parentDc, origin.x, origin.y, SRCCOPY);
    ::ReleaseDC(parent, parentDc);
    return;
  }
  // A parent without a screen image shows its host's background.
  COLORREF colour = plat::HostBackgroundColor(parent);
  if (colour == CLR_INVALID) colour = GetSysColor(COLOR_BTNFACE);
  CBrush brush;
  brush.CreateSolidBrush(colour);
  dc.FillRect(&client, brush);
}

void CStatic::OnPaint() {
  const DWORD style = GetStyle();
  if (!IsTextStyle(style & SS_TYPEMASK)) {
    Default();
    return;
  }
  HDC hdc = ::GetDC(m_hWnd);
  if (!hdc) return;
  CDC dc(hdc);
  SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  RECT client{};
  GetClientRect(&client);
  HGDIOBJ oldFont = font_ ? dc.SelectObject(font_) : nullptr;

  const auto hdcParam = reinterpret_cast<WPARAM>(hdc);
  const auto selfParam = reinterpret_cast<LPARAM>(m_hWnd);
  // The request carries the context used for drawing, so a text colour set by whoever answers
  // applies to DrawText below.
  auto brush = reinterpret_cast<HBRUSH>(SendMessage(OCM_CTLCOLORSTATIC, hdcParam, selfParam));
  if (!brush) brush = reinterpret_cast<HBRUSH>(::SendMessage(GetParent(), kCtlColorStatic, hdcParam, selfParam));
  LOGBRUSH logBrush{};
  // Filling with a hollow brush paints nothing, so it counts as no brush.
  const bool hollow = brush && ::GetObject(brush, sizeof logBrush, &logBrush) > 0 && logBrush.lbStyle == BS_NULL;
  if (brush && !hollow) {
    dc.FillRect(&client, brush);
  } else {
    // No brush, or a hollow one: what lies behind shows through.
    dc.SetBkMode(TRANSPARENT);
    PaintParentBackground(dc, client);
  }
  const CString text = GetWindowText();
  dc.DrawText(text, text.GetLength(), &client, TextFormat(style));
  // The old font goes back before the context is released.
  if (oldFont) dc.SelectObject(oldFont);
  ::ReleaseDC(m_hWnd, hdc);
}
