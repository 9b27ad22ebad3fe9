#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/gdi/tests/test_image.h"

namespace {

// The pixels of a cosmetic line as the layer promises them: one per step of
// the longer axis, nearest the ideal line, ties to the upper or left pixel
// (the smaller minor coordinate), the end excluded. Computed here in
// floating point.
PixelSet IdealLine(int x0, int y0, int x1, int y1) {
  PixelSet out;
  int dx = x1 - x0, dy = y1 - y0, n = std::max(std::abs(dx), std::abs(dy));
  bool xMajor = std::abs(dx) >= std::abs(dy);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double m0 = xMajor ? y0 : x0, dm = xMajor ? dy : dx;
    double v = m0 + t * dm;
    double f = v - std::floor(v);
    double minor = std::fabs(f - 0.5) < 1e-9 ? std::floor(v) : std::floor(v + 0.5);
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

// The pixels LineDDA visits, in order.
std::vector<Pixel> Visited(int x0, int y0, int x1, int y1) {
  std::vector<Pixel> out;
  LineDDA(x0, y0, x1, y1,
          [](int x, int y, LPARAM data) { reinterpret_cast<std::vector<Pixel>*>(data)->push_back({x, y}); },
          reinterpret_cast<LPARAM>(&out));
  return out;
}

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

TEST(CosmeticLines, ALineAndItsReverseSetTheSamePixelsButTheirEnds) {
  // Random lines, many with ties (an even major and an odd minor length),
  // every direction: both ways give the same pixels once the start pixel
  // of each is left out, which is the end point the other excludes.
  std::mt19937 rng(30);
  std::uniform_int_distribution<int> coord(-20, 60);
  for (int k = 0; k < 3000; ++k) {
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    std::vector<Pixel> there = Visited(x0, y0, x1, y1), back = Visited(x1, y1, x0, y0);
    ASSERT_EQ(there.size(), back.size());
    if (there.empty()) continue;
    ASSERT_EQ(there.front(), Pixel(x0, y0));
    ASSERT_EQ(back.front(), Pixel(x1, y1));
    PixelSet a(there.begin() + 1, there.end()), b(back.begin() + 1, back.end());
    ASSERT_EQ(a, b) << x0 << "," << y0 << " - " << x1 << "," << y1;
    // Drawn lines, clipped to the image, agree with what LineDDA visits.
    if (k % 30 != 0) continue;
    TestImage img(40, 40);
    MoveToEx(img.dc, x1, y1, nullptr);
    LineTo(img.dc, x0, y0);
    PixelSet inside;
    for (const Pixel& p : back)
      if (p.first >= 0 && p.first < 40 && p.second >= 0 && p.second < 40) inside.insert(p);
    EXPECT_EQ(img.Where(0), inside) << x1 << "," << y1 << " -> " << x0 << "," << y0;
  }
}

TEST(CosmeticLines, FarOffLinesCrossTheImageNearestTheirIdealLine) {
  // Lines whose ends lie billions of pixels away: the pixels inside the
  // image are the ones nearest the line, and the reverse line sets them too.
  struct Far {
    int x0, y0, x1, y1;
  } cases[] = {{-2000000000, -999999999, 2000000000, 1000000003},
               {2100000000, 7, -2100000000, 9},
               {-3, -2000000001, 11, 2000000000},
               {1999999999, 2000000000, -1999999999, -1999999998}};
  for (const Far& c : cases) {
    TestImage there(16, 16), back(16, 16);
    MoveToEx(there.dc, c.x0, c.y0, nullptr);
    LineTo(there.dc, c.x1, c.y1);
    MoveToEx(back.dc, c.x1, c.y1, nullptr);
    LineTo(back.dc, c.x0, c.y0);
    const PixelSet set = there.Where(0);
    EXPECT_EQ(set, back.Where(0)) << c.x0 << "," << c.y0;
    const __int128 dx = static_cast<__int128>(c.x1) - c.x0, dy = static_cast<__int128>(c.y1) - c.y0;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    for (const Pixel& p : set) {
      // Twice the minor distance from the ideal line, over the major length.
      const __int128 px = static_cast<__int128>(p.first) - c.x0, py = static_cast<__int128>(p.second) - c.y0;
      __int128 off = 2 * (xMajor ? py * dx - px * dy : px * dy - py * dx);
      __int128 major = xMajor ? dx : dy;
      if (off < 0) off = -off;
      if (major < 0) major = -major;
      EXPECT_LE(off, major) << p.first << "," << p.second;
    }
    EXPECT_GE(set.size(), 15u) << c.x0 << "," << c.y0;
  }
}

TEST(CosmeticLines, AnXorRingDrawnBackwardsErasesItself) {
  // A closed ring through random points, drawn with XOR and then drawn
  // again through the same points in reverse order.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 47);
  std::vector<POINT> ring(40);
  for (POINT& p : ring) p = POINT{coord(rng), coord(rng)};
  ring.push_back(ring.front());
  TestImage img(48, 48, 0);
  SetROP2(img.dc, R2_XORPEN);
  Selected pen(img.dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
  Polyline(img.dc, ring.data(), static_cast<int>(ring.size()));
  ASSERT_FALSE(img.Where(RGB(255, 255, 255)).empty());
  std::vector<POINT> reversed(ring.rbegin(), ring.rend());
  MoveToEx(img.dc, reversed[0].x, reversed[0].y, nullptr);
  for (size_t i = 1; i < reversed.size(); ++i) LineTo(img.dc, reversed[i].x, reversed[i].y);
  EXPECT_EQ(img.Not(0), PixelSet{});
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
