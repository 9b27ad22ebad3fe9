#include "gui/scroll_bar.h"

#include <cstdint>

#include "platform/messages/window.h"
#include "platform/ui/scroll.h"

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd || !parent) return FALSE;
  HWND hwnd = CreateWindowEx(0, WC_SCROLLBAR, "", style, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, parent->GetSafeHwnd(),
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (!hwnd) return FALSE;
  if (!SubclassWindow(hwnd)) {
    ::DestroyWindow(hwnd);
    return FALSE;
  }
  return TRUE;
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) { ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw); }
