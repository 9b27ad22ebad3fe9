// Regions and clipping.
//
// A region is a set of pixels in device coordinates. Rectangles cover
// [left, right) x [top, bottom); polygon regions take the pixels whose
// centres lie inside (ALTERNATE: even-odd, WINDING: non-zero).
#pragma once

#include "platform/gdi/gdi_types.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int fillMode);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// dest = a op b (RGN_COPY: a); returns the type of the result.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int op);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);

// FillRgn and PaintRgn use the context's raster operation; FrameRgn paints
// the region's pixels that lie within w columns or h rows of its outside.
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);

// The clip region is a copy of `rgn` (null removes clipping). Returns the
// type of the new clip region.
int SelectClipRgn(HDC dc, HRGN rgn);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounds of what can be drawn, in logical coordinates.
int GetClipBox(HDC dc, RECT* box);
