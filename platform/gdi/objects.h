// Pens, brushes, fonts and bitmaps, and selecting them into contexts.
//
// Objects stay usable while selected: DeleteObject releases the handle at
// once and the object itself when no context holds it any more. Stock objects
// are never deleted.
#pragma once

#include "platform/gdi/gdi_types.h"

// Width 0 or 1 gives a cosmetic pen (one pixel, styles drawn with fixed
// dash patterns); wider pens are solid with round caps and joins.
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// The pattern is the bitmap's pixels, repeated from the device origin (plus
// the brush origin). A monochrome pattern is drawn in the text colour where
// its bits are 0 and in the background colour where they are 1.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                 DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face);
HGDIOBJ GetStockObject(int index);

// Selecting a region sets the clip region (returns the region type as a
// pointer-sized value); any other object replaces the current one of its kind
// and the previous one is returned.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL DeleteObject(HGDIOBJ object);
UINT GetObjectType(HGDIOBJ object);
// LOGPEN, LOGBRUSH, LOGFONT, BITMAP or a WORD count of palette entries;
// returns the bytes written, or the bytes needed when `out` is null.
int GetObject(HGDIOBJ object, int size, void* out);

// Bitmaps. CreateBitmap takes 1 (monochrome, rows padded to 16 bits, most
// significant bit leftmost) or 32 bits per pixel (one 0x00RRGGBB word per
// pixel) or no initial bits at all. A compatible bitmap matches the surface
// the context draws into now (monochrome in a fresh memory context).
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
// A 32-bit top-down section (biHeight < 0, biBitCount 32, BI_RGB): *bits
// points at the pixels, one 0x00RRGGBB word each, rows of 4 x width bytes.
// Other layouts are refused (null).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
