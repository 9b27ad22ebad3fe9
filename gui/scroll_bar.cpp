/*
 * Makes a scroll-bar child window and forwards position and range calls with SB_CTL, so they reach
 * the control itself, not a window's own bars; Create needs a parent.
 */
#include "gui/scroll_bar.h"

#include "platform/ui/scroll.h"

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  return CreateEx(0, WC_SCROLLBAR, "", style, rect, parent, id);
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
int CScrollBar::GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) { ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw); }
