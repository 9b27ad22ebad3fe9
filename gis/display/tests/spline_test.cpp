/*
 * Checks the spline drawing code against an independent double-precision natural spline. Vertices
 * become chord-length parameters, one NaturalSpline is fitted to x and one to y, and LineDDA walks
 * the chords while Visit carries each walked pixel onto the curve. The resulting set is compared,
 * within one pixel, with the ink read back from a Canvas or an image window. The numeric routines
 * are tested separately on small float arrays.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/primitives.h"
#include "gis/display/spline.h"
#include "gis/display/tests/display_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Natural cubic spline in double precision: second derivatives M solved
// with the Thomas algorithm, evaluated in the usual form.
struct NaturalSpline {
  std::vector<double> t, f, m;
  NaturalSpline(std::vector<double> ts, std::vector<double> fs) : t(std::move(ts)), f(std::move(fs)) {
    const std::size_t n = t.size();
    m.assign(n, 0.0);
    // Two points leave no interior equation, so m stays zero and evaluation gives the straight
    // line between them.
    if (n < 3) return;
    std::vector<double> a(n), b(n), c(n), d(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
      a[i] = h0;
      b[i] = 2 * (h0 + h1);
      c[i] = h1;
      d[i] = 6 * ((f[i + 1] - f[i]) / h1 - (f[i] - f[i - 1]) / h0);
    }
    // Elimination starts at row 2 because row 1 has no unknown on its left: m[0] is fixed at zero.
    // Row n - 2 drops its right-hand term in the back substitution for the same reason, m[n - 1]
    // being zero.
    for (std::size_t i = 2; i + 1 < n; ++i) {
      const double w = a[i] / b[i - 1];
      b[i] -= w * c[i - 1];
      d[i] -= w * d[i - 1];
    }
    for (std::size_t i = n - 2; i >= 1; --i) {
      m[i] = (d[i] - (i + 2 < n ? c[i] * m[i + 1] : 0)) / b[i];
      if (i == 1) break;
    }
  }
  double operator()(double s) const {
    // The search begins at the first segment and stops at the last, so a parameter outside the
    // range is extrapolated with the end segment's cubic. A parameter equal to an inner knot uses
    // the segment that starts there.
    std::size_t i = 0;
    while (i + 2 < t.size() && s >= t[i + 1]) ++i;
    const double h = t[i + 1] - t[i], u = s - t[i];
    const double slope = (f[i + 1] - f[i]) / h - h * (2 * m[i] + m[i + 1]) / 6;
    return f[i] + slope * u + m[i] / 2 * u * u + (m[i + 1] - m[i]) / (6 * h) * u * u * u;
  }
};

// Each parameter is the summed straight-line length up to that point: (5,30), (15,20), (25,30)
// give 0, 14.14, 28.28. Neighbouring points must differ, since equal parameters would make a zero
// step that NaturalSpline divides by.
std::vector<double> ChordParameters(const std::vector<POINT>& pts) {
  std::vector<double> t{0.0};
  for (std::size_t i = 1; i < pts.size(); ++i)
    t.push_back(t.back() + std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y));
  return t;
}

// State handed to Visit through LineDDA's LPARAM. The pointers are borrowed from locals of
// Expected, which outlive the synchronous walk.
struct Walk {
  PixelSet* out;
  const NaturalSpline* x;
  const NaturalSpline* y;
  double t0;
  POINT from;
};

void Visit(int px, int py, LPARAM data) {
  const Walk& w = *reinterpret_cast<const Walk*>(data);
  const double s = w.t0 + std::hypot(px - w.from.x, py - w.from.y);
  w.out->insert({static_cast<int>(std::floor((*w.x)(s) + 0.5)), static_cast<int>(std::floor((*w.y)(s) + 0.5))});
}

// The pixels the curve should set: every pixel of every chord carried onto
// the double-precision spline at the same distance along the parameter.
PixelSet Expected(const std::vector<POINT>& seq, std::size_t first_chord, std::size_t chords) {
  const std::vector<double> t = ChordParameters(seq);
  std::vector<double> xs, ys;
  for (const POINT& p : seq) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  const NaturalSpline sx(t, xs), sy(t, ys);
  PixelSet out;
  // Needs seq[first_chord + chords] to exist. LineDDA leaves out a chord's end pixel, which the
  // next chord supplies as its start, so only the final end point goes unvisited.
  for (std::size_t i = first_chord; i < first_chord + chords; ++i) {
    Walk w{&out, &sx, &sy, t[i], seq[i]};
    LineDDA(seq[i].x, seq[i].y, seq[i + 1].x, seq[i + 1].y, &Visit, reinterpret_cast<LPARAM>(&w));
  }
  return out;
}

PixelSet ExpectedOpen(const std::vector<POINT>& pts) { return Expected(pts, 0, pts.size() - 1); }

// The ring with one point before it and two after it.
PixelSet ExpectedClosed(const std::vector<POINT>& ring) {
  // For a ring a b c d this builds d a b c d a b, and Expected walks chords 1 to 4, a-b to d-a.
  // The outer chords are not walked; they only shape the curve, keeping the natural ends away from
  // the closing point.
  std::vector<POINT> seq{ring.back()};
  seq.insert(seq.end(), ring.begin(), ring.end());
  seq.push_back(ring[0]);
  seq.push_back(ring[1]);
  return Expected(seq, 1, ring.size());
}

// Every pixel of one set lies within one pixel of a pixel of the other.
void ExpectWithinOnePixel(const PixelSet& drawn, const PixelSet& expected) {
  auto near = [](const PixelSet& s, const Pixel& p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (s.count({p.first + dx, p.second + dy})) return true;
    return false;
  };
  ASSERT_FALSE(drawn.empty());
  // Both directions are needed: the first loop finds stray ink, the second finds gaps.
  for (const Pixel& p : drawn) EXPECT_TRUE(near(expected, p)) << "drawn " << p.first << "," << p.second;
  for (const Pixel& p : expected) EXPECT_TRUE(near(drawn, p)) << "missing " << p.first << "," << p.second;
}

// A memory context on a white 64 x 64 bitmap.
struct Canvas {
  Canvas() {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(64, 64, 1, 32, nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 64, 64, WHITENESS);
  }
  ~Canvas() {
    // A bitmap must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  PixelSet Where(COLORREF c) const {
    PixelSet s;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (GetPixel(dc, x, y) == c) s.insert({x, y});
    return s;
  }
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

constexpr COLORREF kInk = RGB(200, 0, 50);

}  // namespace

TEST(SplineMath, SetupMatchesTheDoublePrecisionNaturalSpline) {
  const std::vector<double> td = {0, 3, 4.5, 9, 10};
  const std::vector<double> fd = {2, -1, 4, 4.5, 0};
  const NaturalSpline reference(td, fd);
  const float t[5] = {0, 3, 4.5f, 9, 10};
  const float f[5] = {2, -1, 4, 4.5f, 0};
  float coef[4][4];
  Spline_Setup(t, f, 4, coef);
  // The range runs past both ends of 0 to 10 to compare extrapolation too, and steps of 0.25 land
  // exactly on knots such as 4.5.
  for (double s = -1; s <= 12; s += 0.25) {
    float v = 0;
    Spline_Eval(t, coef, 4, static_cast<float>(s), &v);
    EXPECT_NEAR(v, reference(s), 1e-3) << s;
  }
  // Each segment starts at its point; the ends are natural (c = 0).
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(coef[i][0], f[i]);
  EXPECT_FLOAT_EQ(coef[0][2], 0.0f);
  const float poly[4] = {1, 2, 3, 4};
  EXPECT_FLOAT_EQ(Spline_Cubic(poly, 2), 1 + 2 * 2 + 3 * 4 + 4 * 8);
  float end = 0;
  Spline_Eval(t, coef, 4, 10, &end);
  EXPECT_NEAR(end, 0.0f, 1e-4);
}

TEST(SplineMath, TridiagonalSolveAgreesWithAKnownSolution) {
  // A diagonally dominant system; rows {sub, diagonal, super, right side}.
  float rows[3][4] = {{0, 4, 1, 6}, {1, 4, 1, 12}, {1, 4, 0, 14}};
  // Results are read from c[1] to c[3]; the exact solution is 1, 2, 3, for example 1 + 4 * 2 + 3 =
  // 12 in the middle row.
  float c[4] = {};
  Spline_Tridiag(rows, 3, c);
  const double x = c[1], y = c[2], z = c[3];
  EXPECT_NEAR(4 * x + y, 6, 1e-5);
  EXPECT_NEAR(x + 4 * y + z, 12, 1e-5);
  EXPECT_NEAR(y + 4 * z, 14, 1e-5);
}

TEST(DrawSpline, OpenCurveFollowsTheNaturalSplineWithinOnePixel) {
  const std::vector<std::vector<POINT>> curves = {
      {{5, 30}, {15, 20}, {25, 30}},
      {{4, 50}, {20, 10}, {30, 40}, {55, 12}, {60, 60}},
  };
  for (const auto& pts : curves) {
    SCOPED_TRACE(pts.size());
    Canvas canvas;
    EXPECT_EQ(DrawSpline(nullptr, canvas.dc, pts.data(), static_cast<int>(pts.size()), kInk), 0);
    const PixelSet drawn = canvas.Where(kInk);
    ExpectWithinOnePixel(drawn, ExpectedOpen(pts));
    // The curve runs through every vertex but the last (chord walks stop
    // before their end pixel).
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) EXPECT_TRUE(drawn.count({pts[i].x, pts[i].y})) << i;
  }
}

TEST(DrawSpline, RepeatedPointsCountOnceAndTooFewPointsDrawNothing) {
  const POINT three[3] = {{5, 30}, {15, 20}, {25, 30}};
  const POINT repeated[5] = {{5, 30}, {5, 30}, {15, 20}, {15, 20}, {25, 30}};
  Canvas a, b;
  DrawSpline(nullptr, a.dc, three, 3, kInk);
  DrawSpline(nullptr, b.dc, repeated, 5, kInk);
  EXPECT_EQ(a.Where(kInk), b.Where(kInk));

  // Four points that collapse to two, a pair of equal points and a null array all return 0 and
  // leave the canvas without ink.
  const POINT two[4] = {{5, 5}, {5, 5}, {40, 40}, {40, 40}};
  Canvas c;
  EXPECT_EQ(DrawSpline(nullptr, c.dc, two, 4, kInk), 0);
  EXPECT_EQ(DrawSpline(nullptr, c.dc, two, 2, kInk), 0);
  EXPECT_EQ(DrawSpline(nullptr, c.dc, nullptr, 5, kInk), 0);
  EXPECT_TRUE(c.Where(kInk).empty());
}

TEST(DrawSpline, ClosedRingRunsSmoothlyThroughTheClosingPoint) {
  const std::vector<POINT> ring = {{10, 10}, {50, 12}, {54, 50}, {12, 48}};
  std::vector<POINT> given = ring;
  // Repeating the first point at the end gives the closed form; ExpectedClosed takes the ring
  // without the repeat and adds its own neighbours.
  given.push_back(ring[0]);
  Canvas canvas;
  EXPECT_EQ(DrawSpline(nullptr, canvas.dc, given.data(), static_cast<int>(given.size()), kInk), 0);
  const PixelSet drawn = canvas.Where(kInk);
  ExpectWithinOnePixel(drawn, ExpectedClosed(ring));
  for (const POINT& p : ring) EXPECT_TRUE(drawn.count({p.x, p.y})) << p.x << "," << p.y;
  // The closed form differs from the open curve through the same points.
  EXPECT_NE(drawn, ExpectedOpen(given));
}

TEST(DrawSpline, SmoothPenDrawsOnTheWindowOnly) {
  ImageWindow win(40, 40);
  win.FillScreen(RGB(255, 255, 255));
  const POINT pts[3] = {{5, 30}, {15, 20}, {25, 30}};
  ASSERT_EQ(IMAGE_POLY(win.ctx(), static_cast<int>(kInk), 6, 3, 3, pts), 0);
  PixelSet screen, cache;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if (win.Screen(x, y) == kInk) screen.insert({x, y});
      // Any non-black cache pixel counts, not just ink, so a stray write in another colour would
      // show as well.
      if (win.Cache(x, y) != RGB(0, 0, 0)) cache.insert({x, y});
    }
  ExpectWithinOnePixel(screen, ExpectedOpen({pts[0], pts[1], pts[2]}));
  EXPECT_TRUE(cache.empty());
}
