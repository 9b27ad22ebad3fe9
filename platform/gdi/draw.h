// Lines, shapes and pixels.
//
// Cosmetic lines (pens of width 0 or 1) are stepped one pixel per unit of
// the longer axis, each pixel the one nearest the ideal line (ties go to the
// upper pixel of a mostly horizontal line and to the left pixel of a mostly
// vertical one), and stop before their end point. A line drawn either way
// thus sets the same pixels but for its two end points, a polyline sets
// every pixel once, and inverting raster operations cancel when a path is
// drawn again, forwards or backwards. Dash styles follow fixed patterns (dash 18 on 6 off, dot 3/3,
// dash-dot 9/6/3/6, dash-dot-dot 9/3/3/3/3/3) that continue along a polyline
// and restart at MoveToEx; the gaps take the background colour in OPAQUE mode.
// Wide pens are stroked with round caps and joins and include the end point.
//
// Closed shapes (Rectangle, RoundRect, Ellipse, Pie) take the pixels of the
// box [left, right) x [top, bottom); their outline lies inside the shape
// (the shape's boundary pixels, as many deep as the pen is wide) and the
// brush fills the rest. Polygons fill the pixels whose centres lie inside
// (ALTERNATE or WINDING) and then draw their outline with the pen.
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL Polygon(HDC dc, const POINT* pts, int count);
BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerW, int cornerH);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Arcs run counter-clockwise (as seen on the screen) from the ray towards
// (xs, ys) to the ray towards (xe, ye); equal rays give the full ellipse.
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);

// FillRect and FrameRect paint with the brush (pattern copy, whatever the
// raster operation); FrameRect's frame is one pixel wide inside the
// rectangle. InvertRect inverts [left, right) x [top, bottom).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
// A dotted frame drawn by inversion (drawing it twice removes it).
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// SetPixel returns the colour set, or CLR_INVALID outside the clip area;
// GetPixel returns CLR_INVALID outside the surface or the clip area.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// Calls `proc` for every pixel a cosmetic line from (x0, y0) to (x1, y1)
// would set, the end pixel excluded.
BOOL LineDDA(int x0, int y0, int x1, int y1, LINEDDAPROC proc, LPARAM data);

// Fills with the current brush the 4-connected area around (x, y): pixels
// other than `colour` (FLOODFILLBORDER) or equal to it (FLOODFILLSURFACE).
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type);
BOOL FloodFill(HDC dc, int x, int y, COLORREF border);
