// Device contexts on platform windows.
//
// Each window that is drawn into gets a screen image: a surface the size of
// its client area, created at the first GetDC and kept until the window is
// destroyed. Library code draws into it at any time and from any thread
// (every drawing call holds the surface's mutex); the user-interface layer
// shows it. The image follows the client size: a GetDC after a resize
// resizes it, keeping the pixels of the area both sizes share.
#pragma once

#include <memory>

#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// A device context on the window's screen image; null for a window that
// does not exist. Without a window (null): a memory context for measuring.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);  // the same: windows have no frame
int ReleaseDC(HWND hwnd, HDC dc);

// The whole client area is the area to paint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

namespace plat {

// The window's screen image, created (at the client size) when `create` is
// set and it does not exist yet, and brought to the client size. Null for no
// window, or when it does not exist and `create` is false.
std::shared_ptr<GdiSurface> WindowScreenImage(HWND hwnd, bool create = true);

}  // namespace plat
