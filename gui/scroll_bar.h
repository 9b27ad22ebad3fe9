// The kit's scroll-bar control: Create makes a "ScrollBar" child window and
// takes its messages.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

// Size boxes: a scroll bar with SBS_SIZEBOX or SBS_SIZEGRIP shows a grip.
inline constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004;
inline constexpr DWORD SBS_SIZEBOX = 0x0008;
inline constexpr DWORD SBS_SIZEGRIP = 0x0010;

class VGX_API CScrollBar : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  int GetScrollPos() const;
  void SetScrollRange(int min, int max, BOOL redraw = TRUE);
};
