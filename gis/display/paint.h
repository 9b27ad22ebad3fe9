// Painting an image window. A paint renders every shown layer anew only
// when something changed (the context's redraw flag); otherwise it copies
// the off-screen bitmap, which caches the last render, to the screen. The
// host hooks its own drawing in through up to 64 draw callbacks per window:
// those registered to run before the copy draw into the cache when it is
// rebuilt, the others draw on top at every paint. Assets and the cross-hair
// cursor come last.
//
// Results: 0, or -3 memory, -4 window not registered, -6 bad argument,
// -7 a bitmap cannot be made, -8 callback table full.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

extern "C" {

// WM_PAINT: paints the whole client area; the result of Image_Paint_Dc.
KRV_API int Image_Paint(HWND hwnd);
// Paints the window into hdc: 1 when the layers were rendered, 0 when the
// cache was only copied (or nothing was done, also during a paint of the
// same window), or the negative result of a renderer or callback. With
// transparent set black pixels of the cache leave hdc as it is.
KRV_API int Image_Paint_Dc(HWND hwnd, HDC hdc, int transparent);

// Registers a draw callback: when 0 runs it before the copy (into the
// cache, only when the layers are rendered), non-zero after it (at every
// paint). data (size bytes) is copied; the callback gets the copy.
KRV_API int Image_Function_Add(HWND hwnd, IMAGE_DRAW_FN fn, int when, const void* data, int size);
// Replaces the data copy of a registered callback.
KRV_API int Image_Function_Mod(HWND hwnd, IMAGE_DRAW_FN fn, const void* data, int size);
// Removes a callback; the later ones keep their order.
KRV_API int Image_Function_Del(HWND hwnd, IMAGE_DRAW_FN fn);

// Copies what the window shows into the off-screen bitmap.
KRV_API int Image_Save(HWND hwnd);
// Colour of the off-screen bitmap and the window when the cache is reset.
KRV_API int Set_Image_BackgroundColor(COLORREF colour);

// Cross-hair cursor: mode -1 erases it and turns it off; otherwise the
// position is stored, a non-zero mode turns it on, and it is drawn there
// when on.
KRV_API int Image_Cursor(HWND hwnd, int x, int y, int mode);
// Inverts the old cross-hair back (when shown) and, unless erase is set,
// draws it at (cursor_x, cursor_y). Does nothing while cursor_on is 0.
KRV_API int CUR_DRAW(IMAGE_CONTEXT* ctx, int erase);

}  // extern "C"
