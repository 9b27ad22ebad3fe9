// Mouse capture and the application's wait cursor.
//
// One window of the process holds the mouse capture at a time; a window
// that is destroyed loses it. The wait cursor is a nesting count: the
// presenter that shows windows installs a hook that turns the count into the
// cursor it shows; without one (headless) the count is only recorded.
#pragma once

#include "platform/messages/msg_types.h"

// Gives the capture to the window and returns the window that held it
// (null when none). The window that loses it gets WM_CAPTURECHANGED with
// lParam = the new holder.
HWND SetCapture(HWND hwnd);
// Ends the capture: the holder gets WM_CAPTURECHANGED with lParam 0.
BOOL ReleaseCapture();
// The window holding the capture, or null.
HWND GetCapture();

namespace plat {

// Shows the wait cursor until the matching EndWaitCursor.
void BeginWaitCursor();
void EndWaitCursor();
// How many BeginWaitCursor calls are not yet ended.
int WaitCursorDepth();
// Called with the new depth whenever it changes; nullptr removes the hook.
using WaitCursorHook = void (*)(int depth);
void SetWaitCursorHook(WaitCursorHook hook);

}  // namespace plat

// The wait cursor for the life of the object.
class CWaitCursor {
 public:
  CWaitCursor() { plat::BeginWaitCursor(); }
  ~CWaitCursor() { plat::EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
