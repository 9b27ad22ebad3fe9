// Block transfers between contexts and from device-independent bitmaps.
//
// Raster operations are the ternary ones (SRCCOPY, SRCPAINT, SRCAND,
// SRCINVERT, PATCOPY, DSTINVERT, ... or any other code) with the
// destination's brush as pattern. From a colour to a monochrome surface,
// pixels equal to the source's background colour become white (1) and all
// others black (0); from monochrome to colour, 0 becomes the destination's
// text colour and 1 its background colour. Stretching takes the nearest
// source pixel; a negative width or height mirrors.
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

// Device-independent bitmaps of 1, 4 or 8 bits (with their colour table),
// 16 bits (X1R5G5B5), 24 bits (blue, green, red) or 32 bits per pixel,
// uncompressed, rows padded to 4 bytes. Source rows count from the bottom
// of a bottom-up bitmap, from the top of a top-down one. SetDIBitsToDevice
// gets the scan lines start .. start + lines - 1 (in the bitmap's row order)
// in `bits`; it returns the number of lines given, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Returns the number of scan lines copied, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
