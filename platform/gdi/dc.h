// Device contexts: creation, state and coordinates.
//
// A device context draws into one surface (see surface.h). A memory context
// starts with a 1 x 1 monochrome bitmap and draws into whatever bitmap is
// selected into it. Coordinates given to drawing calls are logical:
// device = logical - window origin + viewport origin (one pixel per unit).
// Clip regions, brush origins and pattern phases are in device pixels.
#pragma once

#include "platform/gdi/gdi_types.h"

// A memory context compatible with `dc` (null: with the display).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Saves the whole state (objects, colours, modes, origins, clip region);
// returns the new save level, 0 on failure. RestoreDC with a negative level
// goes back that many saves, with a positive level to that save.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // TRANSPARENT or OPAQUE; 0 on failure
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);     // R2_*; 0 on failure
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);  // GDI_ERROR on failure
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);  // returns the previous value
int GetTextCharacterExtra(HDC dc);
int SetPolyFillMode(HDC dc, int mode);  // ALTERNATE or WINDING
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);  // stored; stretching is always nearest
int GetStretchBltMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* org);

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
BOOL DPtoLP(HDC dc, POINT* pts, int count);

// HORZRES/VERTRES give the surface size; LOGPIXELSX/Y 96; BITSPIXEL 32;
// RASTERCAPS without RC_PALETTE (this is never a palette device).
int GetDeviceCaps(HDC dc, int index);

// Palettes are accepted and do nothing: colours are always exact.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
