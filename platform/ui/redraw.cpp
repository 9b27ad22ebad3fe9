#include "platform/ui/redraw.h"

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/window_paint.h"

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) plat::ValidateWindowPaint(hwnd);
  if ((flags & RDW_UPDATENOW) && (flags & RDW_INVALIDATE)) {
    // The queued WM_PAINT would paint a second time: it is taken back and
    // the paint is sent now instead (the host shows the new image soon
    // after, as it does for any drawing).
    plat::ValidateWindowPaint(hwnd);
    SendMessage(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}
