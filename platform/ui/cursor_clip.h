// Confining the mouse.
//
// The pointer itself is never held: while a clip rectangle is set, the
// mouse positions that windows are told of are brought into it, so a drag
// that leaves the rectangle carries on as if it stopped at its edge.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/messages/msg_types.h"

// Screen coordinates; null removes the clip. Always TRUE.
BOOL ClipCursor(const RECT* rect);
// The clip rectangle, or a very large one when none is set.
BOOL GetClipCursor(RECT* rect);

namespace plat {
// Brings a point in the window's client coordinates into the clip
// rectangle.
POINT ClipReportedPoint(HWND hwnd, POINT client);
}  // namespace plat
