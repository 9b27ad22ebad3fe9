#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/tests/test_image.h"

namespace {

// The pixels of a cosmetic line as the layer promises them: one per step of
// the longer axis, nearest the ideal line, ties towards the start, the end
// excluded. Computed here in floating point.
PixelSet IdealLine(int x0, int y0, int x1, int y1) {
  PixelSet out;
  int dx = x1 - x0, dy = y1 - y0, n = std::max(std::abs(dx), std::abs(dy));
  bool xMajor = std::abs(dx) >= std::abs(dy);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double m0 = xMajor ? y0 : x0, dm = xMajor ? dy : dx;
    double v = m0 + t * dm;
    double f = v - std::floor(v);
    double minor = std::fabs(f - 0.5) < 1e-9 ? (dm > 0 ? std::floor(v) : std::ceil(v)) : std::floor(v + 0.5);
    int major = (xMajor ? x0 : y0) + (xMajor ? (dx > 0 ? i : -i) : (dy > 0 ? i : -i));
    if (xMajor) out.insert({major, static_cast<int>(minor)});
    else out.insert({static_cast<int>(minor), major});
  }
  return out;
}

struct LineCase {
  int x0, y0, x1, y1;
};
const LineCase kLines[] = {
    {2, 5, 12, 5},  {12, 6, 2, 6},  {4, 1, 4, 11}, {5, 11, 5, 1},  {1, 1, 9, 9},  {9, 1, 1, 9},
    {1, 9, 9, 1},   {9, 9, 1, 1},   {0, 0, 7, 2},  {7, 2, 0, 0},   {3, 1, 1, 8},  {0, 0, 4, 2},
    {4, 2, 0, 0},   {0, 4, 13, 0},  {2, 3, 2, 3},  {-5, 3, 6, 7},  {10, -4, 3, 13},
};

}  // namespace

TEST(CosmeticLines, SetTheNearestPixelsAndStopBeforeTheEnd) {
  for (const LineCase& c : kLines) {
    TestImage img(16, 16);
    MoveToEx(img.dc, c.x0, c.y0, nullptr);
    LineTo(img.dc, c.x1, c.y1);
    PixelSet expected;
    for (const Pixel& p : IdealLine(c.x0, c.y0, c.x1, c.y1))
      if (p.first >= 0 && p.first < 16 && p.second >= 0 && p.second < 16) expected.insert(p);
    EXPECT_EQ(img.Where(0), expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    POINT cur;
    GetCurrentPositionEx(img.dc, &cur);
    EXPECT_EQ(cur.x, c.x1);
    EXPECT_EQ(cur.y, c.y1);
  }
}

TEST(CosmeticLines, LineDDAVisitsThePixelsLineToSets) {
  for (const LineCase& c : kLines) {
    PixelSet visited;
    LineDDA(c.x0, c.y0, c.x1, c.y1,
            [](int x, int y, LPARAM data) { reinterpret_cast<PixelSet*>(data)->insert({x, y}); },
            reinterpret_cast<LPARAM>(&visited));
    EXPECT_EQ(visited, IdealLine(c.x0, c.y0, c.x1, c.y1));
  }
}

TEST(CosmeticLines, PolylineSetsEachPixelOnceSoXorShowsEveryCorner) {
  TestImage img(12, 12, 0);
  SetROP2(img.dc, R2_XORPEN);
  Selected pen(img.dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
  POINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  Polyline(img.dc, square, 5);
  PixelSet frame = RectPixels(2, 2, 9, 9);
  for (const Pixel& p : RectPixels(3, 3, 8, 8)) frame.erase(p);
  EXPECT_EQ(img.Where(RGB(255, 255, 255)), frame);
  Polyline(img.dc, square, 5);
  EXPECT_TRUE(img.Where(RGB(255, 255, 255)).empty());
}

TEST(CosmeticLines, InvertingTwiceRestoresWhateverThePen) {
  struct PenCase {
    int style, width;
  } pens[] = {{PS_SOLID, 0}, {PS_SOLID, 1}, {PS_DOT, 1}, {PS_DASHDOTDOT, 0}, {PS_SOLID, 7}};
  POINT path[] = {{1, 1}, {30, 4}, {18, 25}, {3, 20}, {28, 28}};
  for (const PenCase& c : pens) {
    TestImage img(32, 32);
    img.Noise();
    std::vector<COLORREF> before = img.Pixels();
    Selected pen(img.dc, CreatePen(c.style, c.width, RGB(10, 20, 30)));
    SetROP2(img.dc, R2_NOT);
    Polyline(img.dc, path, 5);
    EXPECT_NE(img.Pixels(), before) << c.style << "/" << c.width;
    Polyline(img.dc, path, 5);
    EXPECT_EQ(img.Pixels(), before) << c.style << "/" << c.width;
    // Inverted pixels are the complement of what was there.
    MoveToEx(img.dc, 0, 31, nullptr);
    COLORREF was = img.At(0, 31);
    LineTo(img.dc, 5, 31);
    EXPECT_EQ(img.At(0, 31), ~was & 0xFFFFFF);
  }
}

TEST(CosmeticLines, DashStylesFollowTheirFixedPatterns) {
  struct DashCase {
    int style;
    std::vector<int> runs;  // on, off, on, off, ...
  } cases[] = {{PS_DASH, {18, 6}}, {PS_DOT, {3, 3}}, {PS_DASHDOT, {9, 6, 3, 6}},
               {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}}};
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
  for (const DashCase& c : cases)
    for (int mode : {TRANSPARENT, OPAQUE}) {
      TestImage img(60, 3);
      Selected pen(img.dc, CreatePen(c.style, 1, red));
      SetBkColor(img.dc, blue);
      SetBkMode(img.dc, mode);
      MoveToEx(img.dc, 0, 1, nullptr);
      LineTo(img.dc, 50, 1);
      std::string expected, got;
      for (size_t k = 0; expected.size() < 50; k = (k + 1) % c.runs.size())
        expected.append(static_cast<size_t>(c.runs[k]), k % 2 == 0 ? 'x' : (mode == OPAQUE ? 'o' : '.'));
      expected.resize(50);
      for (int x = 0; x < 50; ++x) {
        COLORREF p = img.At(x, 1);
        got.push_back(p == red ? 'x' : p == blue ? 'o' : p == white ? '.' : '?');
      }
      EXPECT_EQ(got, expected) << c.style << " mode " << mode;
      EXPECT_EQ(img.At(50, 1), white);
    }
}

TEST(CosmeticLines, DashesRunOnAcrossCornersAndRestartAtMoveTo) {
  TestImage img(20, 20);
  Selected pen(img.dc, CreatePen(PS_DOT, 0, 0));
  SetBkMode(img.dc, TRANSPARENT);
  MoveToEx(img.dc, 0, 0, nullptr);
  LineTo(img.dc, 10, 0);
  LineTo(img.dc, 10, 10);
  // Along the path, pixel k is on when k mod 6 < 3: (10, 0) is k = 10.
  for (int k = 0; k < 20; ++k) {
    int x = k <= 10 ? k : 10, y = k <= 10 ? 0 : k - 10;
    EXPECT_EQ(img.At(x, y) == 0, k % 6 < 3) << k;
  }
  MoveToEx(img.dc, 0, 5, nullptr);
  LineTo(img.dc, 4, 5);
  // Restarted: 0, 1 and 2 on, 3 off (run on, pixel 1 would be position 21, off).
  EXPECT_EQ(img.At(0, 5), 0u);
  EXPECT_EQ(img.At(1, 5), 0u);
  EXPECT_EQ(img.At(2, 5), 0u);
  EXPECT_EQ(img.At(3, 5), RGB(255, 255, 255));
}

TEST(WidePens, StrokeTheSegmentWithRoundEndsInclusive) {
  struct WideCase {
    int width, x0, y0, x1, y1;
  } cases[] = {{5, 10, 20, 40, 20}, {9, 12, 8, 30, 40}, {16, 40, 40, 14, 30}};
  for (const WideCase& c : cases) {
    TestImage img(56, 56);
    Selected pen(img.dc, CreatePen(PS_SOLID, c.width, 0));
    MoveToEx(img.dc, c.x0, c.y0, nullptr);
    LineTo(img.dc, c.x1, c.y1);
    // Distance of a pixel centre from the segment between the point centres.
    auto dist = [&](double px, double py) {
      double ax = c.x0 + 0.5, ay = c.y0 + 0.5, bx = c.x1 + 0.5, by = c.y1 + 0.5;
      double vx = bx - ax, vy = by - ay, t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy);
      t = std::clamp(t, 0.0, 1.0);
      return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
    };
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 56; ++x) {
        double d = dist(x + 0.5, y + 0.5), r = c.width / 2.0;
        if (d < r - 1) {
          EXPECT_EQ(img.At(x, y), 0u) << x << "," << y << " w" << c.width;
        }
        if (d > r + 1) {
          EXPECT_NE(img.At(x, y), 0u) << x << "," << y << " w" << c.width;
        }
      }
  }
}
