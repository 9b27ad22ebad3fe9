#include "gui/static_text.h"

#include "platform/gdi/colour.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/controls.h"

namespace {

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
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

}  // namespace

LRESULT CStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      Default();
      if (LOWORD(static_cast<std::uintptr_t>(lParam))) Invalidate();
      return 0;
    case WM_GETFONT:
      return font_ ? reinterpret_cast<LRESULT>(font_) : Default();
    case WM_SETTEXT: {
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

bool CStatic::ReflectCtlColor(CDC*, HBRUSH*) { return false; }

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

  CBrush faceBrush;
  HBRUSH brush = nullptr;
  if (!ReflectCtlColor(&dc, &brush)) {
    brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(GetParent(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hWnd)));
    if (!brush) {
      dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
      dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
      faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      brush = faceBrush;
    }
  }
  if (brush) dc.FillRect(&client, brush);
  const CString text = GetWindowText();
  dc.DrawText(text, text.GetLength(), &client, TextFormat(style));
  if (oldFont) dc.SelectObject(oldFont);
  ::ReleaseDC(m_hWnd, hdc);
}
