/*
 * Checks the outlines, fills, flood fills and single-pixel calls by looking at the pixels they
 * leave. Pen and brush have different colours, so after a call the outline and the interior can be
 * collected separately from the image. They are then compared with Frame and RectPixels, or with
 * properties such as symmetry and staying inside a box. Stock null pens and brushes switch off the
 * half that a test does not want to see.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/gdi/region.h"
#include "platform/gdi/tests/test_image.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kPen = RGB(200, 0, 0), kBrush = RGB(0, 0, 180);

// The border of width w inside the rectangle. When w uses up the whole width or height, the inner
// rectangle is empty and the full one is returned.
PixelSet Frame(int l, int t, int r, int b, int w) {
  PixelSet s = RectPixels(l, t, r, b);
  for (const Pixel& p : RectPixels(l + w, t + w, r - w, b - w)) s.erase(p);
  return s;
}

// 4-neighbours of `p` outside the set.
bool OnEdge(const PixelSet& s, Pixel p) {
  return !s.count({p.first - 1, p.second}) || !s.count({p.first + 1, p.second}) ||
         !s.count({p.first, p.second - 1}) || !s.count({p.first, p.second + 1});
}
}  // namespace

TEST(Shapes, RectangleOutlineLiesInsideAndTheBrushFillsTheRest) {
  struct Case {
    int penWidth;
    bool nullPen;
  } cases[] = {{0, false}, {1, false}, {3, false}, {0, true}};
  for (const Case& c : cases) {
    TestImage img(20, 20);
    Selected pen(img.dc, c.nullPen ? CreatePen(PS_NULL, 0, 0) : CreatePen(PS_SOLID, c.penWidth, kPen));
    Selected brush(img.dc, CreateSolidBrush(kBrush));
    Rectangle(img.dc, 3, 4, 15, 17);
    if (c.nullPen) {
      // Without an outline the figure loses its last column and row.
      EXPECT_EQ(img.Where(kBrush), RectPixels(3, 4, 14, 16));
      EXPECT_TRUE(img.Where(kPen).empty());
      continue;
    }
    // Pen width 0 still draws one pixel. With width 3 the outline takes columns 3 to 5 and 12 to
    // 14, which leaves 6 to 11 for the brush.
    int w = std::max(c.penWidth, 1);
    EXPECT_EQ(img.Where(kPen), Frame(3, 4, 15, 17, w)) << c.penWidth;
    EXPECT_EQ(img.Where(kBrush), RectPixels(3 + w, 4 + w, 15 - w, 17 - w)) << c.penWidth;
  }
}

TEST(Shapes, DottedRectangleFrameFollowsTheEdge) {
  TestImage img(12, 12);
  Selected pen(img.dc, CreatePen(PS_DOT, 1, kPen));
  SelectObject(img.dc, GetStockObject(NULL_BRUSH));
  SetBkMode(img.dc, TRANSPARENT);
  Rectangle(img.dc, 0, 0, 10, 10);
  PixelSet on = img.Where(kPen);
  PixelSet frame = Frame(0, 0, 10, 10, 1);
  for (const Pixel& p : on) EXPECT_TRUE(frame.count(p));
  // Three pixels on and three off: 0 to 2 are drawn, 3 to 5 are a gap, and 6 starts the next dot.
  EXPECT_TRUE(on.count({0, 0}) && on.count({2, 0}) && !on.count({3, 0}) && on.count({6, 0}));
  EXPECT_EQ(img.Where(kWhite).size(), 144u - on.size());
}

TEST(Shapes, EllipsesAndRoundRectsStayInTheirBoxWithAThinClosedOutline) {
  struct Case {
    bool ellipse;
    int l, t, r, b, cw, ch;
  } cases[] = {{true, 2, 3, 30, 19, 0, 0}, {true, 5, 5, 16, 16, 0, 0},
               {false, 1, 2, 28, 20, 10, 6}, {false, 3, 3, 20, 12, 2, 2}};
  for (const Case& c : cases) {
    TestImage img(32, 24);
    Selected pen(img.dc, CreatePen(PS_SOLID, 1, kPen));
    Selected brush(img.dc, CreateSolidBrush(kBrush));
    if (c.ellipse) Ellipse(img.dc, c.l, c.t, c.r, c.b);
    else RoundRect(img.dc, c.l, c.t, c.r, c.b, c.cw, c.ch);
    PixelSet outline = img.Where(kPen), inside = img.Where(kBrush);
    PixelSet shape = outline;
    shape.insert(inside.begin(), inside.end());
    PixelSet box = RectPixels(c.l, c.t, c.r, c.b);
    // Inside the box, touching all four of its sides.
    int minx = 99, maxx = -1, miny = 99, maxy = -1;
    for (const Pixel& p : shape) {
      EXPECT_TRUE(box.count(p));
      minx = std::min(minx, p.first);
      maxx = std::max(maxx, p.first);
      miny = std::min(miny, p.second);
      maxy = std::max(maxy, p.second);
    }
    EXPECT_EQ(minx, c.l);
    EXPECT_EQ(maxx, c.r - 1);
    EXPECT_EQ(miny, c.t);
    EXPECT_EQ(maxy, c.b - 1);
    // The outline is exactly the shape's edge; the brush never reaches it.
    for (const Pixel& p : shape) EXPECT_EQ(outline.count(p) == 1, OnEdge(shape, p)) << p.first << "," << p.second;
    // Mirror symmetric about the box's centre lines.
    for (const Pixel& p : shape) {
      // The box's right edge is excluded, hence the - 1: with l = 2 and r = 30, column 2 mirrors
      // to 29.
      EXPECT_TRUE(shape.count({c.l + c.r - 1 - p.first, p.second}));
      EXPECT_TRUE(shape.count({p.first, c.t + c.b - 1 - p.second}));
    }
    if (c.ellipse) {
      EXPECT_FALSE(shape.count({c.l, c.t}));
      EXPECT_TRUE(shape.count({(c.l + c.r) / 2, c.t}));
    } else {
      // A 10 x 6 corner ellipse cuts the corner pixel away; one of 2 x 2 is too small to do so.
      EXPECT_EQ(shape.count({c.l, c.t}), c.cw > 2 ? 0u : 1u);
      EXPECT_TRUE(shape.count({c.l, (c.t + c.b) / 2}));
    }
  }
}

TEST(Shapes, ArcsAndPiesCoverTheirCounterClockwiseSweep) {
  TestImage img(40, 40);
  Selected pen(img.dc, CreatePen(PS_SOLID, 1, kPen));
  Selected brush(img.dc, CreateSolidBrush(kBrush));
  // Upper-right quarter: from the ray to the right to the ray upwards.
  Arc(img.dc, 0, 0, 40, 40, 39, 20, 20, 0);
  PixelSet arc = img.Where(kPen);
  ASSERT_FALSE(arc.empty());
  // The centre lies on the boundary between pixels 19 and 20, so the bounds here and the end
  // checks below accept either.
  for (const Pixel& p : arc) {
    EXPECT_GE(p.first, 19);
    EXPECT_LE(p.second, 20);
  }
  EXPECT_TRUE(arc.count({39, 19}) || arc.count({39, 20}));
  EXPECT_TRUE(arc.count({19, 0}) || arc.count({20, 0}));
  img.Fill(kWhite);
  // Lower half as a pie: filled below the centre, empty above.
  Pie(img.dc, 0, 0, 40, 40, 0, 20, 40, 20);
  // The sweep starts at the left ray and turns counter-clockwise through the bottom to the right
  // one. The box's bottom, 40, is excluded, so the outline's lowest row is 39.
  EXPECT_EQ(img.At(20, 30), kBrush);
  EXPECT_EQ(img.At(20, 10), kWhite);
  EXPECT_EQ(img.At(20, 39), kPen);
  EXPECT_EQ(img.At(10, 20), kPen);  // the radius along the diameter
}

TEST(Shapes, PolygonFillModesDecideTheCentreOfAStar) {
  POINT star[] = {{20, 0}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
  for (int mode : {ALTERNATE, WINDING}) {
    TestImage img(40, 40);
    SelectObject(img.dc, GetStockObject(NULL_PEN));
    Selected brush(img.dc, CreateSolidBrush(kBrush));
    SetPolyFillMode(img.dc, mode);
    Polygon(img.dc, star, 5);
    // The star's lines go round the centre twice: not zero, so WINDING fills it, but an even
    // count, so ALTERNATE leaves it. The tip at (20, 5) is enclosed once and filled in both modes.
    EXPECT_EQ(img.At(20, 20), mode == WINDING ? kBrush : kWhite);
    EXPECT_EQ(img.At(20, 5), kBrush);
    EXPECT_EQ(img.At(2, 30), kWhite);
  }
}

TEST(Shapes, PolygonTakesThePixelsWhoseCentresAreInside) {
  // A right triangle with legs along the axes and its hypotenuse x + y = 10.
  TestImage img(14, 14);
  SelectObject(img.dc, GetStockObject(NULL_PEN));
  Selected brush(img.dc, CreateSolidBrush(kBrush));
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  Polygon(img.dc, tri, 3);
  // In row 0 the last pixel taken is x = 8, whose sum is 9; x = 9 gives exactly 10 and is left
  // out.
  PixelSet expected;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x)
      if (x + 0.5 + y + 0.5 < 10) expected.insert({x, y});  // no centre lies on the edge
  EXPECT_EQ(img.Where(kBrush), expected);
  // With a pen the closed outline is drawn on top.
  Selected pen(img.dc, CreatePen(PS_SOLID, 0, kPen));
  Polygon(img.dc, tri, 3);
  EXPECT_EQ(img.At(0, 0), kPen);
  EXPECT_EQ(img.At(0, 9), kPen);  // the closing edge back to the start
  EXPECT_EQ(img.At(1, 1), kBrush);
}

TEST(Shapes, FillFrameAndInvertRectangles) {
  TestImage img(10, 10);
  HBRUSH red = CreateSolidBrush(kPen);
  SetROP2(img.dc, R2_XORPEN);  // FillRect and FrameRect copy whatever the mix mode
  RECT r{1, 2, 8, 9};
  FillRect(img.dc, &r, red);
  EXPECT_EQ(img.Where(kPen), RectPixels(1, 2, 8, 9));
  img.Fill(kWhite);
  FrameRect(img.dc, &r, red);
  EXPECT_EQ(img.Where(kPen), Frame(1, 2, 8, 9, 1));
  InvertRect(img.dc, &r);
  // A COLORREF uses 24 bits, so the inverted top byte is masked off: RGB(200, 0, 0) turns into
  // RGB(55, 255, 255).
  EXPECT_EQ(img.At(1, 2), ~kPen & 0xFFFFFF);
  EXPECT_EQ(img.At(3, 4), 0u);
  EXPECT_EQ(img.At(0, 0), kWhite);
  DeleteObject(red);
}

TEST(Shapes, FloodFillStopsAtTheBorderColour) {
  TestImage img(16, 16);
  Selected pen(img.dc, CreatePen(PS_SOLID, 1, kPen));
  SelectObject(img.dc, GetStockObject(NULL_BRUSH));
  Rectangle(img.dc, 2, 2, 12, 12);
  Selected brush(img.dc, CreateSolidBrush(kBrush));
  EXPECT_TRUE(FloodFill(img.dc, 6, 6, kPen));
  EXPECT_EQ(img.Where(kBrush), RectPixels(3, 3, 11, 11));
  EXPECT_FALSE(FloodFill(img.dc, 2, 2, kPen));  // starting on the border
  // This mode spreads over pixels that are white and stops at any other colour. The ground outside
  // the frame is one connected piece and the inside already has the brush colour, so no white
  // remains.
  EXPECT_TRUE(ExtFloodFill(img.dc, 0, 0, kWhite, FLOODFILLSURFACE));
  EXPECT_TRUE(img.Where(kWhite).empty());
}

TEST(Pixels, SetAndGetHonourClippingAndTheSurface) {
  TestImage img(8, 8);
  EXPECT_EQ(SetPixel(img.dc, 3, 3, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(img.dc, 3, 3), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(img.dc, 8, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(img.dc, -1, 0, 0), CLR_INVALID);
  // From here the clip is 4 x 4: (5, 5) is on the surface, yet it can be neither written nor read.
  IntersectClipRect(img.dc, 0, 0, 4, 4);
  EXPECT_EQ(SetPixel(img.dc, 5, 5, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(img.dc, 5, 5), CLR_INVALID);
  // SetPixelV reports success and not the colour, so writing black, which is 0, still yields true.
  EXPECT_TRUE(SetPixelV(img.dc, 1, 1, 0));
  EXPECT_EQ(GetPixel(img.dc, 1, 1), 0u);
}

TEST(Pixels, FocusRectangleIsDottedAndDrawnTwiceVanishes) {
  TestImage img(10, 10);
  std::vector<COLORREF> before = img.Pixels();
  RECT r{1, 1, 9, 7};
  DrawFocusRect(img.dc, &r);
  PixelSet changed = img.Not(RGB(255, 255, 255));
  for (const Pixel& p : changed) EXPECT_TRUE(Frame(1, 1, 9, 7, 1).count(p));
  // The frame of this 8 x 6 rectangle has 24 pixels, of which 12 change.
  EXPECT_EQ(changed.size(), Frame(1, 1, 9, 7, 1).size() / 2);
  DrawFocusRect(img.dc, &r);
  EXPECT_EQ(img.Pixels(), before);
}

TEST(Shapes, FarOffCoordinatesDrawOnlyTheVisiblePart) {
  TestImage img(16, 16);
  // Reaches far beyond the image, while the whole length of 2 * far still fits a 32-bit int.
  const int far = 1000000000;
  MoveToEx(img.dc, -far, 5, nullptr);
  LineTo(img.dc, far, 5);
  EXPECT_EQ(img.Where(0), RectPixels(0, 5, 16, 6));
  // A dotted line keeps its phase from where it really starts.
  img.Fill(kWhite);
  {
    Selected pen(img.dc, CreatePen(PS_DOT, 0, 0));
    SetBkMode(img.dc, TRANSPARENT);
    MoveToEx(img.dc, -1000, 1, nullptr);
    LineTo(img.dc, 16, 1);
    // The distance from the real start, modulo the six-pixel period. 1000 % 6 is 4, so x = 0 and 1
    // fall in a gap and 2 to 4 are drawn.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(img.At(x, 1) == 0, (x + 1000) % 6 < 3) << x;
  }
  Selected brush(img.dc, CreateSolidBrush(kBrush));
  Selected pen(img.dc, CreatePen(PS_SOLID, 1, kPen));
  Ellipse(img.dc, -far / 4, -far / 4, far / 4, far / 4);
  EXPECT_EQ(img.Where(kBrush), RectPixels(0, 0, 16, 16));
  img.Fill(kWhite);
  POINT huge[] = {{-far, -far}, {far, -far}, {0, far}};
  Polygon(img.dc, huge, 3);
  EXPECT_EQ(img.Where(kBrush), RectPixels(0, 0, 16, 16));
  img.Fill(kWhite);
  // Turns from the ray to the right to the ray upwards, so the filled part has negative y. The pen
  // may still touch the image's border, which is why brush pixels are counted.
  Pie(img.dc, -far / 4, -far / 4, far / 4, far / 4, far, 0, 0, -far);
  EXPECT_EQ(img.Where(kBrush).size(), 0u);  // the upper-right quarter lies outside
  Pie(img.dc, -far / 4, -far / 4, far / 4, far / 4, 0, far, far, 0);
  EXPECT_EQ(img.At(8, 8), kBrush);  // the lower-right quarter covers the image
}
