// Image windows: the host registers a window of its own and the library
// keeps an IMAGE_CONTEXT for it (off-screen bitmap, pixel buffer, colour
// table, view, per-layer settings). Up to ten windows at once.
//
// View convention: pixel column i (0 = left) shows map x view_xmin + i x
// view_px, pixel row j (0 = top) shows map y view_ymax - j x view_py. A view
// whose pixel size is not above 0 is unset and nothing is drawn.
//
// Results: 0, or -3 memory, -4 window not registered, -5 no free record,
// -6 bad argument, -7 bitmap creation failed.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "platform/base/win_types.h"

extern "C" {

// Registers the window: bits 4, 8 or 16 give an 8-bit palette window, 24 an
// RGB window. Nothing stays allocated on failure.
KRV_API int Image_Create(HWND hwnd, int bits);
// Releases everything the window's context owns; the record is free again
// and keeps only its escape byte set to 255.
KRV_API int Image_Destroy(HWND hwnd);
// The window's context, or null. The record does not move while registered.
KRV_API IMAGE_CONTEXT* Image_Get_Context(HWND hwnd);
// Sets the window's escape byte to the low byte of value.
KRV_API void Image_Escape(HWND hwnd, int value);

// Centres the view on (x, y) so that a square of half-side r fits.
KRV_API int Image_Draw(HWND hwnd, double x, double y, double r);
// Left edge x, top edge y; half-extents sx, sy; pixel sizes not below a
// quarter of the GIS's smallest cell.
KRV_API int Image_Draw2(HWND hwnd, double x, double y, double sx, double sy);
// Shows the rectangle centred, one pixel size for both axes.
KRV_API int Image_Win(HWND hwnd, double xmin, double xmax, double ymin, double ymax);
// Left and top edges fixed; pixel sizes per axis.
KRV_API int Image_Win2(HWND hwnd, double xmin, double xmax, double ymin, double ymax);
// Centres on (x, y) with pixel size p (at least 1e-6).
KRV_API int Image_Zoom(HWND hwnd, double x, double y, double p);
KRV_API int Image_Zoom2(HWND hwnd, double x, double y, double px, double py);
// Moves the view by (dx, dy) map units.
KRV_API int Image_Pan(HWND hwnd, double dx, double dy);
// Adapt the view to a new client size (WM_SIZE).
KRV_API int Image_Size(HWND hwnd);
KRV_API int Image_Size2(HWND hwnd);

// Client pixels (x right, y down) to map coordinates and back.
KRV_API int Client_2_Map(HWND hwnd, double out[2], const int pt[2]);
KRV_API int Map_2_Client(HWND hwnd, int out[2], const double pt[2]);

// WM_PALETTECHANGED and WM_QUERYNEWPALETTE; always 0.
KRV_API int Image_PaletteChanged(HWND hwnd);
KRV_API int Image_QueryNewPalette(HWND hwnd);

}  // extern "C"
