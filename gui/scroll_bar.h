// The kit's scroll-bar control: Create makes a "ScrollBar" child window and
// takes its messages.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/ui/scroll.h"

class VGX_API CScrollBar : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  int GetScrollPos() const;
  void SetScrollRange(int min, int max, BOOL redraw = TRUE);
};
