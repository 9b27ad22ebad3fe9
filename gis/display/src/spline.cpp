// Natural cubic splines through polyline vertices, drawn pixel by pixel
// along the chords.
#include "gis/display/spline.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "gis/display/src/display_internal.h"
#include "platform/base/msgbox.h"
#include "platform/gdi/draw.h"

namespace {

// Fits x and y separately as cubics of one shared parameter, the accumulated chord length, and
// plots the result. DrawSpline drops repeated vertices and picks the open or the closed routine;
// both fill a Work through AllocateWork and Prepare, then hand each chord to LineDDA, whose
// callback evaluates the two splines at every chord pixel. Spline_Setup has to fill the
// coefficients before Spline_Eval reads them. Neighbouring points must differ, because the
// distance between them is a divisor in the setup.
constexpr char kAllocText[] = "Memory allocation error";
constexpr char kAllocCaption[] = "Krv_Main (in DrawSplineCurve) Error";

// The nothrow form gives null instead of an exception, which lets the callers show the error box
// and return -1. Elements of plain types are left uninitialised.
template <typename T>
std::unique_ptr<T[]> Allocate(std::size_t n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// State of one chord walk.
struct ChordWalk {
  HDC dc;
  COLORREF colour;
  // The knot and coefficient pointers are borrowed from a Work, which must outlive the walk.
  const float* t;
  const float (*cx)[4];
  const float (*cy)[4];
  int last;
  float t0;  // parameter of the chord's start point
  float x0, y0;
};

void PlotAt(const ChordWalk& w, int x, int y) {
  const float dx = static_cast<float>(x) - w.x0, dy = static_cast<float>(y) - w.y0;
  // Knots are spaced by chord length, so a pixel's distance from the chord's start is its offset
  // in the parameter. With t0 = 5, a pixel 3 across and 4 down from the start is evaluated at s =
  // 10.
  const float s = w.t0 + std::sqrt(dx * dx + dy * dy);
  float fx = 0, fy = 0;
  Spline_Eval(w.t, w.cx, w.last, s, &fx);
  Spline_Eval(w.t, w.cy, w.last, s, &fy);
  SetPixel(w.dc, krv::display::SaturatedPixel(fx + 0.5f), krv::display::SaturatedPixel(fy + 0.5f), w.colour);
}

// Per-pixel callbacks of the open and the closed curve's chord walks.
void Spline_DDAProc(int x, int y, LPARAM data) { PlotAt(*reinterpret_cast<const ChordWalk*>(data), x, y); }
void Spline_DDAProcClosed(int x, int y, LPARAM data) { PlotAt(*reinterpret_cast<const ChordWalk*>(data), x, y); }

// Work arrays of one curve of n points.
struct Work {
  std::unique_ptr<float[]> t, x, y;
  std::unique_ptr<float[][4]> cx, cy;
};

// Allocates the work arrays; false (after the error box, except for the
// parameter array when `box_for_t` is false) when one cannot be had.
bool AllocateWork(HWND window, int n, bool box_for_t, Work* w) {
  auto fail = [window](bool box) {
    if (box) MessageBox(window, kAllocText, kAllocCaption, MB_OK | MB_ICONERROR);
    return false;
  };
  // Callers ensure n is at least 2, so the n - 1 segments need at least one coefficient row.
  // Arrays obtained before a failure stay in w and are freed with it.
  const auto points = static_cast<std::size_t>(n);
  if (!(w->t = Allocate<float>(points))) return fail(box_for_t);
  if (!(w->x = Allocate<float>(points))) return fail(true);
  if (!(w->y = Allocate<float>(points))) return fail(true);
  if (!(w->cx = Allocate<float[4]>(points - 1))) return fail(true);
  if (!(w->cy = Allocate<float[4]>(points - 1))) return fail(true);
  return true;
}

// Parameters (accumulated chord lengths), coordinates and both splines of
// the points.
void Prepare(const POINT* pts, int n, Work* w) {
  for (int i = 0; i < n; ++i) {
    w->x[i] = static_cast<float>(pts[i].x);
    w->y[i] = static_cast<float>(pts[i].y);
    if (i == 0) {
      w->t[i] = 0;
    } else {
      // Points (0,0), (3,4) and (3,10) get the parameters 0, 5 and 11.
      const float dx = w->x[i] - w->x[i - 1], dy = w->y[i] - w->y[i - 1];
      w->t[i] = w->t[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
  }
  Spline_Setup(w->t.get(), w->y.get(), n - 1, w->cy.get());
  Spline_Setup(w->t.get(), w->x.get(), n - 1, w->cx.get());
}

void WalkChord(const Work& w, HDC dc, COLORREF colour, int last, int from, const POINT& a, const POINT& b,
               LINEDDAPROC proc) {
  // LineDDA makes all its callbacks before it returns, so passing the address of this local is
  // valid. It leaves out the end pixel b, which the next chord, if there is one, plots as its
  // start.
  ChordWalk walk{dc, colour, w.t.get(), w.cx.get(), w.cy.get(), last, w.t[from],
                 static_cast<float>(a.x), static_cast<float>(a.y)};
  LineDDA(a.x, a.y, b.x, b.y, proc, reinterpret_cast<LPARAM>(&walk));
}

}  // namespace

extern "C" {

KRV_API float Spline_Cubic(const float coef[4], float u) {
  return coef[0] + u * (coef[1] + u * (coef[2] + u * coef[3]));
}

KRV_API void Spline_Eval(const float t[], const float coef[][4], int last, float s, float* out) {
  // A parameter at or past the last knot uses the last segment and one before the first knot uses
  // segment 0, so both ends extrapolate. With knots 0, 5 and 11, s = 5 selects segment 1 at u = 0.
  int seg = last - 1;
  if (s < t[last]) {
    seg = 0;
    while (seg < last - 1 && s >= t[seg + 1]) ++seg;
  }
  *out = Spline_Cubic(coef[seg], s - t[seg]);
}

// Each row holds the lower, diagonal and upper coefficient and the right-hand side, and row i - 1
// belongs to unknown c[i]. Forward elimination overwrites the rows, then back substitution fills
// c[k] down to c[1]; c[0] is left alone.
KRV_API void Spline_Tridiag(float rows[][4], int k, float c[]) {
  if (k < 1) return;
  for (int i = 1; i < k; ++i) {
    const float mu = rows[i][0] / rows[i - 1][1];
    if (std::fabs(mu) > 1e-20f) {
      rows[i][1] -= mu * rows[i - 1][2];
      rows[i][3] -= mu * rows[i - 1][3];
    }
  }
  c[k] = rows[k - 1][3] / rows[k - 1][1];
  for (int i = k - 1; i >= 1; --i) c[i] = (rows[i - 1][3] - rows[i - 1][2] * c[i + 1]) / rows[i - 1][1];
}

// Finds the quadratic coefficients c at the m - 1 inner knots first and derives the others from
// them. For t = 0, 1, 2 and f = 0, 1, 0 the single row gives c[1] = -6 / 4 = -1.5, so the segments
// are {0, 1.5, 0, -0.5} and {1, 0, -1.5, 0.5}. With m = 1 no system is solved and the segment is a
// straight line.
KRV_API void Spline_Setup(const float t[], const float f[], int m, float coef[][4]) {
  if (m < 1) return;
  std::vector<float> h(static_cast<std::size_t>(m)), c(static_cast<std::size_t>(m) + 1, 0.0f);
  for (int i = 0; i < m; ++i) h[i] = t[i + 1] - t[i];
  if (m > 1) {
    std::vector<float> rows(static_cast<std::size_t>(m - 1) * 4);
    auto* r = reinterpret_cast<float(*)[4]>(rows.data());
    for (int i = 1; i < m; ++i) {
      r[i - 1][0] = h[i - 1];
      r[i - 1][1] = 2 * (h[i - 1] + h[i]);
      r[i - 1][2] = h[i];
      r[i - 1][3] = 3 * ((f[i + 1] - f[i]) / h[i] - (f[i] - f[i - 1]) / h[i - 1]);
    }
    Spline_Tridiag(r, m - 1, c.data());
  }
  // Zero second derivatives at both ends are what make the spline natural.
  c[0] = c[m] = 0;
  coef[0][0] = f[0];
  coef[0][1] = (f[1] - f[0]) / h[0] - h[0] * c[1] / 3;
  coef[0][2] = 0;
  for (int i = 1; i < m; ++i) {
    coef[i][0] = f[i];
    coef[i][2] = c[i];
    // The slope carries over from the previous segment, so the rows must be filled in ascending
    // order.
    coef[i][1] = coef[i - 1][1] + h[i - 1] * (c[i - 1] + c[i]);
    coef[i - 1][3] = (c[i] - c[i - 1]) / (3 * h[i - 1]);
  }
  coef[m - 1][3] = -c[m - 1] / (3 * h[m - 1]);
}

KRV_API int DrawSplineCurve(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour) {
  if (pts == nullptr || n < 2) return 0;
  Work w;
  if (!AllocateWork(window, n, false, &w)) return -1;
  Prepare(pts, n, &w);
  for (int i = 0; i + 1 < n; ++i) WalkChord(w, dc, colour, n - 1, i, pts[i], pts[i + 1], &Spline_DDAProc);
  return 0;
}

KRV_API int DrawSplineCurveClosed(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour) {
  if (pts == nullptr || n < 2) return 0;
  // One point before the ring and two after it, so that the curve runs
  // smoothly through the closing point.
  const int total = n + 3;
  auto ring = Allocate<POINT>(static_cast<std::size_t>(total));
  if (!ring) {
    MessageBox(window, kAllocText, kAllocCaption, MB_OK | MB_ICONERROR);
    return -1;
  }
  // Points A, B, C become C, A, B, C, A, B, and only the chords A-B, B-C and C-A are walked. The
  // caller must not repeat the first point at the end, since that would put a zero-length chord in
  // the ring.
  ring[0] = pts[n - 1];
  for (int i = 0; i < n; ++i) ring[i + 1] = pts[i];
  ring[n + 1] = pts[0];
  ring[n + 2] = pts[1];
  Work w;
  if (!AllocateWork(window, total, true, &w)) return -1;
  Prepare(ring.get(), total, &w);
  for (int i = 0; i < n; ++i)
    WalkChord(w, dc, colour, n + 2, i + 1, ring[i + 1], ring[i + 2], &Spline_DDAProcClosed);
  return 0;
}

KRV_API int DrawSpline(HWND window, HDC dc, const POINT* pts, int n, COLORREF colour) {
  if (pts == nullptr || n <= 2) return 0;
  const bool closed = pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y;
  std::vector<POINT> list;
  list.reserve(static_cast<std::size_t>(n) + 1);
  // Only consecutive duplicates are dropped, so a curve may still cross itself at a vertex. A, A,
  // B, C, A becomes A, B, C, A, and the closed routine then gets the first three points.
  for (int i = 0; i < n; ++i)
    if (list.empty() || list.back().x != pts[i].x || list.back().y != pts[i].y) list.push_back(pts[i]);
  if (closed && (list.back().x != list.front().x || list.back().y != list.front().y)) list.push_back(list.front());
  const int m = static_cast<int>(list.size());
  if (m <= 2) return 0;
  if (closed)
    DrawSplineCurveClosed(window, dc, list.data(), m - 1, colour);
  else
    DrawSplineCurve(window, dc, list.data(), m, colour);
  return 0;
}

}  // extern "C"
