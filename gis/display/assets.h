// Assets: up to 64 moving things (vessels, towfish, vehicles) that a host
// tracks on its maps. The host keeps their positions with GIS_Asset_Add,
// GIS_Asset_Mov and GIS_Asset_Del, and chooses per image window whether and
// how each is shown with Image_Asset_Add, Image_Asset_Mod and
// Image_Asset_Del. An asset is a glyph of the asset library
// (stroke_symbols.h), scaled in map units and turned to the asset's
// heading, drawn on the window only and erased by copying the pixels back
// from the off-screen bitmap.
//
// Keys are the host's; 0 is never an asset. Results: 0, or -6 unknown,
// duplicate or zero key, full table, bad size, colour or symbol; -4 window
// not registered or without a window; -5 no device context; -81 asset
// library unavailable.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "platform/base/win_types.h"

extern "C" {

// Adds an asset at (x, y), heading east.
KRV_API int GIS_Asset_Add(int key, double x, double y);
// Forgets the asset in every window (which is invalidated) and frees its slot.
KRV_API int GIS_Asset_Del(int key);
// Moves the asset, heading from the old position to the new one, and
// redraws it in every window that shows it. A failure leaves it where it was.
KRV_API int GIS_Asset_Mov(int key, double x, double y);

// Shows the asset in the window: size in map units per glyph unit (> 0),
// colour 0x00BBGGRR, symbol 1..count of the asset library.
KRV_API int Image_Asset_Add(HWND hwnd, double size, int key, int colour, int symbol);
// Erases the asset's old look and shows it with the new settings.
KRV_API int Image_Asset_Mod(HWND hwnd, double size, int key, int colour, int symbol);
// Stops showing the asset in the window and erases it.
KRV_API int Image_Asset_Del(HWND hwnd, int key);

// Draws one glyph onto the window (not into the off-screen bitmap); 0 also
// when (x, y) lies outside the view.
KRV_API int Asset_Draw(IMAGE_CONTEXT* ctx, double x, double y, double size, double heading, int colour, int symbol);
// Restores from the off-screen bitmap exactly the pixels that Asset_Draw
// sets with the same arguments.
KRV_API int Asset_Erase(IMAGE_CONTEXT* ctx, double x, double y, double size, double heading, int symbol);

}  // extern "C"
