/*
 * Checks how regions are built, combined and drawn, and how they clip drawing, by comparing sets
 * of pixels. A region becomes a PixelSet either by probing it with PtInRegion or by painting it
 * into a TestImage and collecting the pixels of one colour. The expected set comes from
 * RectPixels, with pieces erased where needed, or from a boolean rule applied to each pixel.
 * Rectangles are half-open: their right and bottom edges lie outside.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/gdi/region.h"
#include "platform/gdi/tests/test_image.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255), kFill = RGB(0, 120, 0);

// Starts at -2 so that members left of or above the origin are noticed too; w and h themselves are
// excluded.
PixelSet Members(HRGN rgn, int w, int h) {
  PixelSet s;
  for (int y = -2; y < h; ++y)
    for (int x = -2; x < w; ++x)
      if (PtInRegion(rgn, x, y)) s.insert({x, y});
  return s;
}
}  // namespace

TEST(Regions, CombineMatchesPixelwiseSetOperations) {
  // Three overlapping shapes, combined two at a time with every operation.
  POINT tri[] = {{0, 0}, {20, 4}, {6, 18}};
  // The polygon maker captures tri, and a capturing lambda does not convert to a function pointer,
  // hence std::function. Each call makes a new region, which the loop body deletes.
  std::function<HRGN()> makers[] = {
      [] { return CreateRectRgn(2, 3, 14, 11); },
      [] { return CreateRectRgn(8, 0, 20, 6); },
      [&] { return CreatePolygonRgn(tri, 3, ALTERNATE); },
      [] { return CreateEllipticRgn(4, 4, 18, 16); },
  };
  struct Op {
    int op;
    bool (*f)(bool, bool);
  } ops[] = {{RGN_AND, [](bool a, bool b) { return a && b; }},
             {RGN_OR, [](bool a, bool b) { return a || b; }},
             {RGN_XOR, [](bool a, bool b) { return a != b; }},
             {RGN_DIFF, [](bool a, bool b) { return a && !b; }}};
  for (auto& ma : makers)
    for (auto& mb : makers)
      for (const Op& op : ops) {
        // CombineRgn writes into a region that already exists, so d starts as an empty one.
        HRGN a = ma(), b = mb(), d = CreateRectRgn(0, 0, 0, 0);
        int type = CombineRgn(d, a, b, op.op);
        PixelSet expected;
        for (int y = -2; y < 22; ++y)
          for (int x = -2; x < 22; ++x)
            if (op.f(PtInRegion(a, x, y), PtInRegion(b, x, y))) expected.insert({x, y});
        EXPECT_EQ(Members(d, 22, 22), expected) << op.op;
        // A shape combined with its own twin is empty under XOR and DIFF, and that must be
        // reported as NULLREGION.
        EXPECT_EQ(type, expected.empty() ? NULLREGION : type);
        EXPECT_NE(type, RGN_ERROR);
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
      }
}

TEST(Regions, TypesBoxesAndOffsets) {
  HRGN a = CreateRectRgn(10, 10, 2, 4);  // corners in any order
  RECT box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 10);
  HRGN b = CreateRectRgn(20, 4, 22, 6);
  // Here a is source and destination at once. The gap from x = 10 to 20 keeps the two rectangles
  // apart, hence COMPLEXREGION.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(OffsetRgn(a, -2, 1), COMPLEXREGION);
  // After the shift the large piece spans x 0 to 7 and y 5 to 10, the small one x 18 to 19 and y 5
  // to 6. So (8, 5) is just past the right edge and (19, 6) is the small piece's last pixel.
  EXPECT_TRUE(PtInRegion(a, 0, 5));
  EXPECT_FALSE(PtInRegion(a, 8, 5));
  EXPECT_TRUE(PtInRegion(a, 19, 6));
  EXPECT_EQ(CombineRgn(a, b, b, RGN_DIFF), NULLREGION);
  HRGN c = CreateRectRgn(20, 4, 22, 6);
  EXPECT_TRUE(EqualRgn(b, c));
  EXPECT_EQ(CombineRgn(a, nullptr, b, RGN_OR), RGN_ERROR);
  EXPECT_EQ(CreatePolygonRgn(nullptr, 3, ALTERNATE), nullptr);
  for (HRGN r : {a, b, c}) DeleteObject(r);
}

TEST(Regions, PolyPolygonHolesAndFills) {
  // An outer square with an inner square: alternate leaves a hole, winding
  // fills it when both rings turn the same way and leaves it when they don't.
  POINT same[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  POINT opposite[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {5, 15}, {15, 15}, {15, 5}};
  // Splits the eight points into two rings of four.
  int counts[] = {4, 4};
  PixelSet ring = RectPixels(0, 0, 20, 20);
  for (const Pixel& p : RectPixels(5, 5, 15, 15)) ring.erase(p);
  struct Case {
    POINT* pts;
    int mode;
    bool holed;
  } cases[] = {{same, ALTERNATE, true}, {same, WINDING, false}, {opposite, WINDING, true}};
  for (const Case& c : cases) {
    TestImage img(24, 24);
    HRGN r = CreatePolyPolygonRgn(c.pts, counts, 2, c.mode);
    HBRUSH b = CreateSolidBrush(kFill);
    FillRgn(img.dc, r, b);
    EXPECT_EQ(img.Where(kFill), c.holed ? ring : RectPixels(0, 0, 20, 20)) << c.mode;
    img.Fill(kWhite);
    FrameRgn(img.dc, r, b, 1, 1);
    PixelSet edge = img.Where(kFill);
    EXPECT_TRUE(edge.count({0, 0}) && edge.count({19, 19}));
    EXPECT_EQ(edge.count({4, 7}) == 1, c.holed);  // the hole has an edge of its own
    EXPECT_FALSE(edge.count({2, 2}));
    DeleteObject(r);
    DeleteObject(b);
  }
}

TEST(Regions, FrameWidthAndHeightAreSeparate) {
  TestImage img(20, 20);
  HRGN r = CreateRectRgn(2, 2, 18, 14);
  HBRUSH b = CreateSolidBrush(kFill);
  FrameRgn(img.dc, r, b, 3, 1);
  PixelSet expected = RectPixels(2, 2, 18, 14);
  // The upright sides are 3 thick and the level ones 1, so the untouched inside runs from 2 + 3 to
  // 18 - 3 across and from 2 + 1 to 14 - 1 down.
  for (const Pixel& p : RectPixels(5, 3, 15, 13)) expected.erase(p);
  EXPECT_EQ(img.Where(kFill), expected);
  img.Fill(kWhite);
  InvertRgn(img.dc, r);
  EXPECT_EQ(img.Where(0), RectPixels(2, 2, 18, 14));
  DeleteObject(r);
  DeleteObject(b);
}

TEST(Clipping, DrawingStaysInsideTheClipRegionInDevicePixels) {
  TestImage img(20, 20);
  HBRUSH b = CreateSolidBrush(kFill);
  RECT all{-5, -5, 30, 30};
  // A region in device pixels: unaffected by the window origin.
  HRGN clip = CreateRectRgn(4, 4, 12, 10);
  SelectClipRgn(img.dc, clip);
  SetWindowOrgEx(img.dc, 3, 0, nullptr);
  FillRect(img.dc, &all, b);
  // GetPixel takes logical coordinates, so the origin must be zero again before Where reads the
  // image.
  SetWindowOrgEx(img.dc, 0, 0, nullptr);
  EXPECT_EQ(img.Where(kFill), RectPixels(4, 4, 12, 10));
  // Logical clip rectangles go through the origin.
  img.Fill(kWhite);
  // A null region removes the clip, so the two rectangles below start from the whole surface.
  SelectClipRgn(img.dc, nullptr);
  SetWindowOrgEx(img.dc, 3, 0, nullptr);
  ExcludeClipRect(img.dc, 3, 3, 6, 6);  // device 0..3
  IntersectClipRect(img.dc, 0, 0, 13, 13);  // device -3..10
  FillRect(img.dc, &all, b);
  SetWindowOrgEx(img.dc, 0, 0, nullptr);
  // Device x would start at -3, but the image cuts it off at 0. The excluded corner piece is what
  // makes the clip box call report COMPLEXREGION.
  PixelSet expected = RectPixels(0, 0, 10, 13);
  for (const Pixel& p : RectPixels(0, 3, 3, 6)) expected.erase(p);
  EXPECT_EQ(img.Where(kFill), expected);
  RECT box;
  EXPECT_EQ(GetClipBox(img.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(box.bottom, 13);
  // Lines, shapes and blits respect it too.
  img.Fill(kWhite);
  HRGN band = CreateRectRgn(0, 5, 20, 8);
  SelectClipRgn(img.dc, band);
  MoveToEx(img.dc, 0, 0, nullptr);
  LineTo(img.dc, 19, 19);
  // Of the diagonal, rows 5 to 7 pass; 8 is the band's excluded bottom.
  EXPECT_EQ(img.Where(0), (PixelSet{{5, 5}, {6, 6}, {7, 7}}));
  PatBlt(img.dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(img.Where(0), RectPixels(0, 5, 20, 8));
  // The context keeps a copy: changing the region later changes nothing.
  OffsetRgn(band, 0, 10);
  img.Fill(kWhite);
  // Had the context followed the moved region, the black rows would now be 15 to 17.
  PatBlt(img.dc, 0, 0, 20, 20, BLACKNESS);
  EXPECT_EQ(img.Where(0), RectPixels(0, 5, 20, 8));
  SelectClipRgn(img.dc, nullptr);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(b), static_cast<HGDIOBJ>(clip), static_cast<HGDIOBJ>(band)}) DeleteObject(o);
}
