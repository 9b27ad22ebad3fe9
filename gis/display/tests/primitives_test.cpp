/*
 * Draws with the polyline, clip, circle and text primitives into small windows and compares what
 * appears with sets computed by hand. Shapes are checked by collecting the pixels of one colour,
 * separately from the screen image and the off-screen bitmap, because the colour word decides
 * which of the two is drawn on. Text is checked through a log on the memory DC, which has to be
 * enabled before drawing and is cleared between draws so that its entries belong to one call.
 * Where a primitive takes map coordinates, Image_Win sets the view first, usually at a scale that
 * can be followed by hand.
 */
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/primitives.h"
#include "gis/display/tests/display_window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Its three channels differ and are not zero, so it can be told from the black of an untouched
// cache and from its own inverse: as a COLORREF it is 0x604020, inverted 0x9FBFDF.
constexpr COLORREF kBase = RGB(0x20, 0x40, 0x60);

// Pixels of one colour on the screen image or in the off-screen bitmap.
PixelSet Where(const ImageWindow& win, COLORREF c, bool cache) {
  PixelSet out;
  // The whole surface is scanned, so the size of the set is also an area: a 20 x 10 window of one
  // colour gives 200 entries, which the tests use to show that nothing else was drawn.
  for (int y = 0; y < win.ctx()->height; ++y)
    for (int x = 0; x < win.ctx()->width; ++x)
      if ((cache ? win.Cache(x, y) : win.Screen(x, y)) == c) out.insert({x, y});
  return out;
}
PixelSet ScreenWhere(const ImageWindow& win, COLORREF c) { return Where(win, c, false); }
PixelSet CacheWhere(const ImageWindow& win, COLORREF c) { return Where(win, c, true); }

// Pixels of a straight run from (x0, y0) by (dx, dy) per step, n steps.
void AddRun(PixelSet& s, int x0, int y0, int dx, int dy, int n) {
  // n counts pixels and includes the start: from (2, 3) with step (1, 0), ten steps give x 2..11.
  // Runs may cross, since the set keeps a shared pixel once.
  for (int i = 0; i < n; ++i) s.insert({x0 + i * dx, y0 + i * dy});
}

TEXT_SPEC Format(int x, int y, int colour, const char* face = "Arial") {
  TEXT_SPEC s{};
  // strncpy pads with zeros, so a face name shorter than the field stays terminated.
  std::strncpy(s.face, face, sizeof s.face);
  s.weight = 400;
  s.colour = colour;
  s.height = 20;
  s.x = x;
  s.y = y;
  return s;
}

// size is in map units, unlike the pixel height in Format. The fields not set here, such as x2,
// y2, angle and slant, stay zero until a test fills them in.
VL_HEAD Label(double x, double y, double size, std::int32_t flags, std::int32_t colour) {
  VL_HEAD l{};
  std::strncpy(l.font, "Arial", sizeof l.font);
  l.fontWeight = 400;
  l.flags = flags;
  l.colour = colour;
  l.height = size;
  l.x = x;
  l.y = y;
  return l;
}

}  // namespace

// The colour word selects the surfaces: a plain 24-bit colour draws on both, 0x1000000 added to it
// draws on the screen alone, and -1 inverts the screen. Other values draw nothing and still return
// 0. Each block opens its own window so that no pixels carry over.
TEST(ImagePoly, ColourWordChoosesTheSurfaces) {
  const COLORREF red = RGB(255, 0, 0);
  const POINT line[2] = {{2, 3}, {12, 3}};
  PixelSet expected;
  AddRun(expected, 2, 3, 1, 0, 10);  // the end point is not drawn

  {
    ImageWindow win(20, 10);
    // The fill touches the screen and leaves the cache black, which is why the cache checks
    // further down look for RGB(0, 0, 0).
    win.FillScreen(kBase);
    ASSERT_EQ(IMAGE_POLY(win.ctx(), static_cast<int>(red), 1, 0, 2, line), 0);
    EXPECT_EQ(ScreenWhere(win, red), expected);
    EXPECT_EQ(CacheWhere(win, red), expected);
  }
  {
    ImageWindow win(20, 10);
    win.FillScreen(kBase);
    ASSERT_EQ(IMAGE_POLY(win.ctx(), 0x1000000 | static_cast<int>(red), 1, 0, 2, line), 0);
    EXPECT_EQ(ScreenWhere(win, red), expected);
    EXPECT_TRUE(CacheWhere(win, red).empty());
  }
  {
    ImageWindow win(20, 10);
    win.FillScreen(kBase);
    // The zigzag turns back on itself with a pen 5 wide, so its strokes overlap near the bends.
    // The check covers the pixels that ended up changed; one inverted an even number of times
    // would count as unchanged.
    const POINT zigzag[4] = {{1, 1}, {15, 8}, {3, 8}, {18, 2}};
    ASSERT_EQ(IMAGE_POLY(win.ctx(), -1, 1, 5, 4, zigzag), 0);
    const PixelSet changed = [&] {
      PixelSet s;
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
          if (win.Screen(x, y) != kBase) s.insert({x, y});
      return s;
    }();
    EXPECT_FALSE(changed.empty());
    // The mask drops the high byte that ~ sets, because a colour read back has zero there:
    // ~0x604020 becomes 0x9FBFDF.
    for (const Pixel& p : changed) EXPECT_EQ(win.Screen(p.first, p.second), (~kBase) & 0xFFFFFF);
    // The same points again restore the screen; the cache never changed.
    ASSERT_EQ(IMAGE_POLY(win.ctx(), -1, 1, 5, 4, zigzag), 0);
    EXPECT_EQ(ScreenWhere(win, kBase).size(), 200u);
    EXPECT_EQ(CacheWhere(win, RGB(0, 0, 0)).size(), 200u);
  }
  {
    ImageWindow win(20, 10);
    win.FillScreen(kBase);
    // The values lie just beyond the accepted words: 0x2000000 is the first above the screen-only
    // range, -2 the neighbour of the inverting -1.
    for (int colour : {0x2000000, 0x7FFFFFFF, -2})
      EXPECT_EQ(IMAGE_POLY(win.ctx(), colour, 1, 0, 2, line), 0) << colour;
    EXPECT_EQ(ScreenWhere(win, kBase).size(), 200u);
    EXPECT_EQ(CacheWhere(win, RGB(0, 0, 0)).size(), 200u);
  }
}

TEST(ImagePoly, RefusesTooFewPointsAndNegativeWidths) {
  ImageWindow win(10, 10);
  const POINT pts[2] = {{0, 0}, {5, 5}};
  EXPECT_EQ(IMAGE_POLY(win.ctx(), 0xFF, 1, 0, 1, pts), -6);
  EXPECT_EQ(IMAGE_POLY(win.ctx(), 0xFF, 1, -1, 2, pts), -6);
  EXPECT_EQ(IMAGE_POLY(win.ctx(), 0xFF, 1, 0, 2, nullptr), -6);
  // A zeroed context has no window handle and gives the same -5 as a null context, while bad
  // points or widths give -6.
  IMAGE_CONTEXT no_window{};
  EXPECT_EQ(IMAGE_POLY(&no_window, 0xFF, 1, 0, 2, pts), -5);
  EXPECT_EQ(IMAGE_POLY(nullptr, 0xFF, 1, 0, 2, pts), -5);
}

TEST(ImagePoly, PenCodesGiveStylesAndWidths) {
  const COLORREF blue = RGB(0, 0, 255);
  {
    // Dotted: one pixel wide whatever the width, 3 on 3 off.
    ImageWindow win(30, 12);
    const POINT line[2] = {{0, 5}, {24, 5}};
    ASSERT_EQ(IMAGE_POLY(win.ctx(), static_cast<int>(blue), 3, 9, 2, line), 0);
    // The expected dots start at the line's first point: x 0..2 on, 3..5 off, 6..8 on, and so on
    // up to 18..20. They lie in row 5 alone although a width of 9 was asked for.
    PixelSet expected;
    for (int x = 0; x < 24; ++x)
      if ((x / 3) % 2 == 0) expected.insert({x, 5});
    EXPECT_EQ(ScreenWhere(win, blue), expected);
    EXPECT_EQ(CacheWhere(win, blue), expected);
  }
  {
    // A wide solid pen is capped at 512 pixels.
    ImageWindow win(100, 700);
    // Around row 350 a pen of 600 would cover about rows 50 to 649 and still fit in the window, so
    // a height near 512 comes from the cap and not from the window's edge.
    const POINT line[2] = {{0, 350}, {99, 350}};
    ASSERT_EQ(IMAGE_POLY(win.ctx(), static_cast<int>(blue), 1, 600, 2, line), 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < 700; ++y)
      if (win.Cache(50, y) == blue) {
        if (top < 0) top = y;
        bottom = y;
      }
    // The tolerance allows for how a wide pen is rounded around its centre line.
    EXPECT_NEAR(bottom - top + 1, 512, 2);
  }
}

TEST(ImageClip, BoundsBothSurfacesAndRefusesBadRectangles) {
  ImageWindow win(20, 12);
  IMAGE_CONTEXT* ctx = win.ctx();
  EXPECT_EQ(IMAGE_CLIP(ctx, 5, 2, 4, 8), -6);  // x1 < x0
  EXPECT_EQ(IMAGE_CLIP(ctx, 0, 0, 20, 5), -6);
  EXPECT_EQ(IMAGE_CLIP(ctx, -1, 0, 5, 5), -6);
  // The refused calls must leave the old rectangle in place; 19 is the last column of the 20-pixel
  // window.
  EXPECT_EQ(ctx->clip_x1, 19);
  EXPECT_EQ(IMAGE_CLIP(nullptr, 0, 0, 1, 1), -5);

  ASSERT_EQ(IMAGE_CLIP(ctx, 4, 3, 9, 7), 0);
  EXPECT_EQ(ctx->clip_x0, 4);
  EXPECT_EQ(ctx->clip_x1, 9);
  EXPECT_EQ(ctx->clip_y0, 3);
  EXPECT_EQ(ctx->clip_y1, 7);
  const COLORREF green = RGB(0, 255, 0);
  const POINT across[2] = {{0, 5}, {20, 5}};
  const POINT down[2] = {{6, 0}, {6, 12}};
  ASSERT_EQ(IMAGE_POLY(ctx, static_cast<int>(green), 1, 0, 2, across), 0);
  ASSERT_EQ(IMAGE_POLY(ctx, static_cast<int>(green), 1, 0, 2, down), 0);
  // Both corners of the rectangle are inside it.
  PixelSet expected;
  // The lines cross the whole window, so what remains is the rectangle with both limits included:
  // x 4..9 is 6 pixels, y 3..7 is 5.
  AddRun(expected, 4, 5, 1, 0, 6);
  AddRun(expected, 6, 3, 0, 1, 5);
  EXPECT_EQ(ScreenWhere(win, green), expected);
  EXPECT_EQ(CacheWhere(win, green), expected);

  // The whole window again.
  ASSERT_EQ(IMAGE_CLIP(ctx, 0, 0, 19, 11), 0);
  // The line starts in the last corner, since a start point is drawn and an end point is not. That
  // pixel appears only if the clip again reaches column 19 and row 11.
  const POINT corner[2] = {{19, 11}, {19, 0}};
  const COLORREF white = RGB(255, 255, 255);
  ASSERT_EQ(IMAGE_POLY(ctx, static_cast<int>(white), 1, 0, 2, corner), 0);
  EXPECT_EQ(win.Screen(19, 11), white);
  EXPECT_EQ(win.Cache(19, 11), white);
}

TEST(VDraw, PointMarkerIsAnEightArmedStar) {
  ImageWindow win(31, 31);
  // 31 pixels over 0..30 make one map unit per pixel, and with the y axis turned over, map (15,
  // 15) falls on pixel (15, 15).
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 30, 0, 30), 0);
  const double at[1][2] = {{15, 15}};
  const COLORREF c = RGB(200, 100, 0);
  ASSERT_EQ(V_DRAW(win.ctx(), static_cast<int>(c), 1, at), 0);
  // Arms of 5 pixels across and down, 4 on the diagonals; the polyline's
  // last segment stops before its end point (19, 11).
  PixelSet expected;
  AddRun(expected, 10, 15, 1, 0, 11);
  AddRun(expected, 15, 10, 0, 1, 11);
  AddRun(expected, 11, 11, 1, 1, 9);
  AddRun(expected, 11, 19, 1, -1, 8);
  EXPECT_EQ(ScreenWhere(win, c), expected);
  EXPECT_EQ(CacheWhere(win, c), expected);
}

TEST(VDraw, StringsOutsideTheViewDrawNothingAndFarPointsSaturate) {
  ImageWindow win(21, 21);
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 20, 0, 20), 0);
  const COLORREF c = RGB(0, 200, 200);
  // Both points lie right of the view's limit of 20, so the string is skipped; that counts as
  // success, not as an error.
  const double outside[2][2] = {{30, 5}, {40, 25}};
  EXPECT_EQ(V_DRAW(win.ctx(), static_cast<int>(c), 2, outside), 0);
  EXPECT_TRUE(ScreenWhere(win, c).empty());

  // Map y 10 is row 10; a far-off end still gives the visible part.
  const double far[2][2] = {{5, 10}, {1e200, 10}};
  ASSERT_EQ(V_DRAW(win.ctx(), static_cast<int>(c), 2, far), 0);
  PixelSet expected;
  AddRun(expected, 5, 10, 1, 0, 16);
  EXPECT_EQ(ScreenWhere(win, c), expected);
  EXPECT_EQ(V_DRAW(win.ctx(), static_cast<int>(c), 0, far), -6);
}

TEST(ImageCircle, DrawsTheEllipseThroughItsAxisPoints) {
  ImageWindow win(41, 41);
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 40, 0, 40), 0);
  const COLORREF c = RGB(255, 255, 0);
  // The arguments are the centre and a corner of the enclosing box: |35 - 20| = 15 and |10 - 20| =
  // 10 give the half-axes.
  ASSERT_EQ(IMAGE_CIRCLE(win.ctx(), static_cast<int>(c), 20, 20, 35, 10), 0);
  const PixelSet drawn = CacheWhere(win, c);
  // Half-axes 15 and 10: every drawn pixel lies near the ellipse.
  for (const Pixel& p : drawn) {
    const double x = p.first - 20.0, y = 20.0 - p.second;
    const double r = std::sqrt((x / 15) * (x / 15) + (y / 10) * (y / 10));
    EXPECT_NEAR(r, 1.0, 0.15) << p.first << "," << p.second;
  }
  // Each axis end may also lie one pixel to the left or above, because a box whose right and
  // bottom edges are excluded moves the outline by that much.
  for (const Pixel& p : {Pixel{35, 20}, Pixel{20, 10}, Pixel{5, 20}, Pixel{20, 30}})
    EXPECT_TRUE(drawn.count(p) || drawn.count({p.first - 1, p.second}) || drawn.count({p.first, p.second - 1}))
        << p.first << "," << p.second;
  // This count is needed because the loop over drawn pixels passes on an empty set, and a short
  // arc could satisfy it too.
  EXPECT_GT(drawn.size(), 60u);
}

TEST(ImagePrint, WritesOneLineWithTheGivenFontAndAlignment) {
  ImageWindow win(200, 100);
  IMAGE_CONTEXT* ctx = win.ctx();
  plat::EnableTextLog(ctx->mem_dc, true);
  struct Case {
    std::int32_t align;
    UINT expected;
  };
  // Two cases set competing bits: 0x8000 (left) wins over 0x4000 (centre), and 0x1000 (top) wins
  // over 0x400 (bottom). With no bits set the text is left and top aligned.
  for (const Case& c : {Case{0, TA_LEFT | TA_TOP}, Case{0x8000 | 0x4000, TA_LEFT | TA_TOP},
                        Case{0x4000 | 0x400, TA_CENTER | TA_BOTTOM}, Case{0x2000 | 0x800, TA_RIGHT | TA_BASELINE},
                        Case{0x2000 | 0x1000 | 0x400, TA_RIGHT | TA_TOP}}) {
    plat::ClearTextLog(ctx->mem_dc);
    TEXT_SPEC format = Format(50, 40, RGB(10, 20, 30));
    format.align = c.align;
    // LOGFONT angles are in tenths of a degree, so 12.5 becomes 125 in both escapement and
    // orientation. Style 1 | 4 below sets italic and strike-out and leaves underline off.
    format.angle = 12.5f;
    format.style = 1 | 4;
    format.weight = 700;
    ASSERT_EQ(IMAGE_PRINT(ctx, &format, "Wreck"), 0);
    const auto log = plat::TextLog(ctx->mem_dc);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Wreck");
    EXPECT_EQ(log[0].x, 50);
    EXPECT_EQ(log[0].y, 40);
    EXPECT_EQ(log[0].align, c.expected) << std::hex << c.align;
    EXPECT_EQ(log[0].textColour, RGB(10, 20, 30));
    EXPECT_EQ(log[0].bkMode, TRANSPARENT);
    EXPECT_EQ(log[0].font.lfHeight, 20);
    EXPECT_EQ(log[0].font.lfEscapement, 125);
    EXPECT_EQ(log[0].font.lfOrientation, 125);
    EXPECT_EQ(log[0].font.lfWeight, 700);
    EXPECT_EQ(log[0].font.lfItalic, 1);
    EXPECT_EQ(log[0].font.lfUnderline, 0);
    EXPECT_EQ(log[0].font.lfStrikeOut, 1);
    EXPECT_EQ(log[0].font.lfOutPrecision, 7);
    EXPECT_EQ(log[0].font.lfClipPrecision, 16);
    EXPECT_EQ(log[0].font.lfQuality, 1);
    EXPECT_STREQ(log[0].font.lfFaceName, "Arial");
  }
  // Afterwards the cache's state is as before: alignment, opaque background.
  EXPECT_EQ(GetTextAlign(ctx->mem_dc), TA_LEFT | TA_TOP);
  EXPECT_EQ(GetBkMode(ctx->mem_dc), OPAQUE);

  // Points: 12 pt at 96 dpi is a 16-pixel cell.
  plat::ClearTextLog(ctx->mem_dc);
  TEXT_SPEC points = Format(10, 10, 0);
  // A negative height is in points: 12 x 96 / 72 = 16. A positive one, like the 20 above, goes
  // into the font unchanged.
  points.height = -12;
  ASSERT_EQ(IMAGE_PRINT(ctx, &points, "A"), 0);
  ASSERT_EQ(plat::TextLog(ctx->mem_dc).size(), 1u);
  EXPECT_EQ(plat::TextLog(ctx->mem_dc)[0].font.lfHeight, 16);
}

TEST(ImagePrint, ScreenOnlyColoursAndFarAnchors) {
  ImageWindow win(100, 50);
  IMAGE_CONTEXT* ctx = win.ctx();
  plat::EnableTextLog(ctx->mem_dc, true);
  win.FillScreen(RGB(0, 0, 0));
  TEXT_SPEC format = Format(10, 10, 0x1000000 | RGB(255, 255, 255));
  ASSERT_EQ(IMAGE_PRINT(ctx, &format, "Buoy"), 0);
  EXPECT_TRUE(plat::TextLog(ctx->mem_dc).empty());
  EXPECT_LT(ScreenWhere(win, RGB(0, 0, 0)).size(), 5000u);  // text shows on the screen
  EXPECT_EQ(CacheWhere(win, RGB(0, 0, 0)).size(), 5000u);   // and not in the cache
  // For text, -1 does not invert the cache either: the call succeeds and the log stays empty.
  TEXT_SPEC keep = Format(10, 10, -1);
  ASSERT_EQ(IMAGE_PRINT(ctx, &keep, "Buoy"), 0);
  EXPECT_TRUE(plat::TextLog(ctx->mem_dc).empty());

  struct Case {
    int x, y, result;
  };
  // An anchor may lie up to 1000 pixels outside the window. For a width of 100, x 1099 is still
  // accepted, while x 1100 returns 1, which tells skipped text from drawn text (0) and from errors
  // (negative).
  for (const Case& c : {Case{-999, 10, 0}, Case{-1001, 10, 1}, Case{99 + 1000, 10, 0}, Case{99 + 1001, 10, 1},
                        Case{10, -1001, 1}, Case{10, 49 + 1001, 1}}) {
    TEXT_SPEC s = Format(c.x, c.y, RGB(1, 1, 1));
    EXPECT_EQ(IMAGE_PRINT(ctx, &s, "X"), c.result) << c.x << "," << c.y;
  }
  TEXT_SPEC zero = Format(10, 10, 0);
  zero.height = 0;
  EXPECT_EQ(IMAGE_PRINT(ctx, &zero, "X"), -6);
  EXPECT_EQ(IMAGE_PRINT(ctx, &format, ""), -6);
  EXPECT_EQ(IMAGE_PRINT(ctx, &format, nullptr), -6);
  // A copy that is valid except for its window handle. IMAGE_PRINT answers -4 here, where
  // IMAGE_POLY gives -5 for a context without a window.
  IMAGE_CONTEXT no_window = *ctx;
  no_window.hwnd = nullptr;
  EXPECT_EQ(IMAGE_PRINT(&no_window, &format, "X"), -4);
}

TEST(ImageText, PlacesStraightLabelsInTheView) {
  ImageWindow win(201, 101);
  IMAGE_CONTEXT* ctx = win.ctx();
  ASSERT_EQ(Image_Win(win.hwnd(), 0, 400, 0, 200), 0);  // 2 map units per pixel
  plat::EnableTextLog(ctx->mem_dc, true);

  VL_HEAD plain = Label(101, 50, 15, 0x4000 | 0x800, RGB(5, 6, 7));
  plain.angle = 30;
  // Slant adds to the orientation but not to the escapement: the line runs at 30 degrees (300)
  // while the characters are turned by 30 + 5 degrees (350).
  plain.slant = 5;
  ASSERT_EQ(IMAGE_TEXT(ctx, &plain, "Pier"), 0);
  auto log = plat::TextLog(ctx->mem_dc);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Pier");
  EXPECT_EQ(log[0].x, 50);   // trunc(101 / 2)
  EXPECT_EQ(log[0].y, 75);   // trunc((200 - 50) / 2)
  EXPECT_EQ(log[0].align, TA_CENTER | TA_BASELINE);
  EXPECT_EQ(log[0].font.lfHeight, -8);  // -ceil(15 / 2)
  EXPECT_EQ(log[0].font.lfEscapement, 300);
  EXPECT_EQ(log[0].font.lfOrientation, 350);
  EXPECT_EQ(log[0].textColour, RGB(5, 6, 7));

  // Scaled by the window's label scale.
  plat::ClearTextLog(ctx->mem_dc);
  // The scale is applied before rounding up: 15 / 2 x 2 = 15. Rounding first would give 8 x 2 =
  // 16.
  ctx->label_scale = 2;
  VL_HEAD scaled = Label(100, 100, 15, 0x80, 0);
  ASSERT_EQ(IMAGE_TEXT(ctx, &scaled, "Pier"), 0);
  ASSERT_EQ(plat::TextLog(ctx->mem_dc).size(), 1u);
  EXPECT_EQ(plat::TextLog(ctx->mem_dc)[0].font.lfHeight, -15);

  // A fitted label of 5 characters over 100 map units: height 20 map units,
  // turned along the line, left-aligned, spacing reset afterwards.
  plat::ClearTextLog(ctx->mem_dc);
  // The size of 1 and the right-align bit 0x2000 are both overruled by the fit. label_scale is
  // still 2, yet the height is 20 / 2 = 10 pixels, so the fit ignores it as well.
  VL_HEAD fitted = Label(100, 100, 1, LABEL_FIT | 0x2000, 0);
  fitted.x2 = 100;
  fitted.y2 = 200;
  ASSERT_EQ(IMAGE_TEXT(ctx, &fitted, "Quays"), 0);
  log = plat::TextLog(ctx->mem_dc);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].font.lfHeight, -10);
  EXPECT_EQ(log[0].font.lfEscapement, 900);
  EXPECT_EQ(log[0].font.lfOrientation, 900);
  EXPECT_EQ(log[0].align & (TA_CENTER | TA_RIGHT), TA_LEFT);
  EXPECT_EQ(GetTextCharacterExtra(ctx->mem_dc), 0);

  // A second point far off (or not a number) still ends the widening.
  for (double far : {1e12, std::nan("")}) {
    plat::ClearTextLog(ctx->mem_dc);
    VL_HEAD stretched = Label(100, 100, 1, LABEL_FIT, 0);
    stretched.x2 = far;
    ASSERT_EQ(IMAGE_TEXT(ctx, &stretched, "Quays"), 0);
    ASSERT_EQ(plat::TextLog(ctx->mem_dc).size(), 1u);
    EXPECT_EQ(GetTextCharacterExtra(ctx->mem_dc), 0);
  }

  // Anchors outside the view draw nothing, even when text would show.
  plat::ClearTextLog(ctx->mem_dc);
  // Half a unit left of the view is already outside. Unlike IMAGE_PRINT with its 1000-pixel
  // margin, IMAGE_TEXT skips such a label at once and returns 0.
  VL_HEAD outside = Label(-0.5, 100, 15, 0, 0);
  EXPECT_EQ(IMAGE_TEXT(ctx, &outside, "Pier"), 0);
  EXPECT_TRUE(plat::TextLog(ctx->mem_dc).empty());

  VL_HEAD bad = Label(10, 10, 0, 0, 0);
  EXPECT_EQ(IMAGE_TEXT(ctx, &bad, "Pier"), -6);
  EXPECT_EQ(IMAGE_TEXT(ctx, &plain, ""), -6);
  VL_HEAD screen = Label(10, 10, 4, 0, 0x1000000 | RGB(9, 9, 9));
  EXPECT_EQ(IMAGE_TEXT(ctx, &screen, "Pier"), 0);
  EXPECT_TRUE(plat::TextLog(ctx->mem_dc).empty());
}

TEST(ImageText, ArcLabelsTurnEachCharacter) {
  ImageWindow win(201, 201);
  IMAGE_CONTEXT* ctx = win.ctx();
  ASSERT_EQ(Image_Win(win.hwnd(), -100, 100, -100, 100), 0);  // 1 unit per pixel
  plat::EnableTextLog(ctx->mem_dc, true);
  // x2 and y2 stay 0, so the arc is centred on the map origin, pixel (100, 100), with the anchor
  // 50 units to its right.
  VL_HEAD arc = Label(50, 0, 10, LABEL_ARC | LABEL_ARC_DIRECTION, RGB(1, 2, 3));
  ASSERT_EQ(IMAGE_TEXT(ctx, &arc, "ABC"), 0);
  const auto log = plat::TextLog(ctx->mem_dc);
  ASSERT_EQ(log.size(), 3u);
  // Counter-clockwise from the anchor, the first character already one
  // step on; each character stands square to the radius.
  const double step = std::atan2(10.0, 50.0);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const double a = step * (i + 1);
    EXPECT_EQ(log[i].text, std::string(1, static_cast<char>('A' + i)));
    EXPECT_NEAR(log[i].x, 100 + 50 * std::cos(a), 1.0);
    EXPECT_NEAR(log[i].y, 100 - 50 * std::sin(a), 1.0);
    EXPECT_NEAR(log[i].font.lfEscapement, (a + std::acos(0.0)) * 1800 / std::acos(-1.0), 1.0);
    EXPECT_EQ(log[i].font.lfHeight, -10);
  }
  // Anchor and centre coincide, so there is no radius to place characters on.
  VL_HEAD degenerate = Label(0, 0, 10, LABEL_ARC, 0);
  EXPECT_EQ(IMAGE_TEXT(ctx, &degenerate, "ABC"), -6);

  // A cancel request ends the arc between characters.
  ctx->escape = 1;
  EXPECT_EQ(IMAGE_TEXT(ctx, &arc, "ABC"), -2);
  EXPECT_EQ(ctx->escape, 0);
}
