// Smooth curves through the vertices of a polyline: natural cubic splines
// parametrised by accumulated chord length, in single precision, drawn one
// pixel per pixel of each chord.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

extern "C" {

// The curve through the points, closed when the first point equals the
// last; repeated points count once; fewer than three distinct points draw
// nothing. Always 0.
KRV_API int DrawSpline(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour);
// Open curve through n points; 0, or -1 when memory cannot be had (after an
// error box owned by the window).
KRV_API int DrawSplineCurve(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour);
// Closed curve through the ring of n points (closing point not repeated).
KRV_API int DrawSplineCurveClosed(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour);

// Coefficients {a, b, c, d} of the m segments of the natural spline through
// (t[0], f[0]) .. (t[m], f[m]).
KRV_API void Spline_Setup(const float t[], const float f[], int m, float coef[][4]);
// Solves the k rows {sub-diagonal, diagonal, super-diagonal, right side}
// for c[1] .. c[k]; the rows are changed.
KRV_API void Spline_Tridiag(float rows[][4], int k, float c[]);
// The spline at s: the segment that holds s, the last one (index last - 1)
// beyond t[last].
KRV_API void Spline_Eval(const float t[], const float coef[][4], int last, float s, float* out);
// One segment's polynomial at u (Horner).
KRV_API float Spline_Cubic(const float coef[4], float u);

}  // extern "C"
