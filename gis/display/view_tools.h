// Interactive view tools. The host collects the user's clicks in client
// pixels of an image window and calls a tool with all of them at once.
//
// Every interactive tool has the form
//   int Tool(HWND hwnd, int mode, CDWordArray* clicks, <params>* params)
// with the clicks as x0, y0, x1, y1, ... (signed 32-bit values, x to the
// right, y downward). A tool reads every value it needs before it changes
// anything; too few values throw CInvalidArgException. The view tools need
// one point (ZoomIn, ZoomOut) or two (Window, Pan), ignore mode and params
// and return 0; an unregistered window or a view beyond the map bounds
// changes nothing.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// Centres the view on the point with half (ZoomIn) or twice (ZoomOut) the
// pixel size.
KRV_API int ZoomIn(HWND hwnd, int mode, CDWordArray* clicks, void* params);
KRV_API int ZoomOut(HWND hwnd, int mode, CDWordArray* clicks, void* params);
// The rectangle between the two points fills the window.
KRV_API int Window(HWND hwnd, int mode, CDWordArray* clicks, void* params);
// The map follows the drag from point 0 to point 1.
KRV_API int Pan(HWND hwnd, int mode, CDWordArray* clicks, void* params);
