/*
 * Checks brush fills pixel by pixel: monochrome and colour patterns, a mask that is ORed into a
 * picture, and the hatch styles. The pictures are drawn into an in-memory TestImage, and the
 * pixels read back are compared with colours worked out from their coordinates. Colours,
 * background mode and origins are set on the device context before the fill, because the fill
 * takes them from there. A changed window origin is put back to zero before reading, since pixel
 * reads go through it too.
 */
#include <gtest/gtest.h>

#include "platform/gdi/region.h"
#include "platform/gdi/tests/test_image.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255);

// An 8 x 8 monochrome bitmap from 8 row bytes (rows padded to 16 bits).
HBITMAP PatternBitmap(const unsigned char rows[8]) {
  unsigned char words[16];
  for (int i = 0; i < 8; ++i) {
    words[2 * i] = rows[i];
    words[2 * i + 1] = 0;
  }
  return CreateBitmap(8, 8, 1, 1, words);
}

// The leftmost pixel is the top bit. Masking with 7 also wraps offsets left of or above the
// origin: x = -1 gives column 7, which is bit 0.
bool Bit(const unsigned char rows[8], int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; }

const unsigned char kArrow[8] = {0x00, 0x08, 0x1C, 0x36, 0x63, 0x41, 0x00, 0x00};
const unsigned char kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
}  // namespace

TEST(PatternBrushes, OpaqueModeUsesTextColourOnZeroBitsFromTheDeviceOrigin) {
  HBITMAP pat = PatternBitmap(kArrow);
  const COLORREF text = RGB(10, 20, 30), bk = RGB(200, 210, 220);
  struct Case {
    int orgX, orgY, brushX, brushY;
  } cases[] = {{0, 0, 0, 0}, {3, 5, 0, 0}, {0, 0, 2, 7}};
  for (const Case& c : cases) {
    TestImage img(21, 19);
    SetTextColor(img.dc, text);
    SetBkColor(img.dc, bk);
    SetWindowOrgEx(img.dc, c.orgX, c.orgY, nullptr);
    SetBrushOrgEx(img.dc, c.brushX, c.brushY, nullptr);
    HBRUSH brush = CreatePatternBrush(pat);
    // Adding the window origin cancels it: with orgX = 3 the logical span 4 to 23 starts at device
    // column 1, so all cases paint the same pixels.
    RECT r{1 + c.orgX, 2 + c.orgY, 20 + c.orgX, 17 + c.orgY};
    FillRect(img.dc, &r, brush);
    SetWindowOrgEx(img.dc, 0, 0, nullptr);
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 21; ++x) {
        COLORREF want = kWhite;
        // The phase counts from the brush origin in device pixels, and c.orgX plays no part in it.
        // With brushX = 2, image column 1 reads pattern column 7.
        if (x >= 1 && x < 20 && y >= 2 && y < 17) want = Bit(kArrow, x - c.brushX, y - c.brushY) ? bk : text;
        ASSERT_EQ(img.At(x, y), want) << x << "," << y << " case " << c.orgX << c.brushX;
      }
    DeleteObject(brush);
  }
  DeleteObject(pat);
}

TEST(PatternBrushes, MaskAndOrCompositeAddsTheColourWherePatternBitsAreZero) {
  // The two-step fill: the pattern goes into a monochrome mask (white text,
  // black background), and the mask is ORed into the picture with the fill
  // colour as background colour and black as text colour.
  const COLORREF fill = RGB(0, 0, 255);
  HBITMAP pat = PatternBitmap(kChecker);
  POINT tri[] = {{2, 1}, {17, 3}, {8, 15}};
  for (COLORREF ground : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 100, 0)}) {
    TestImage img(20, 18, ground);
    HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
    RECT box;
    GetRgnBox(rgn, &box);
    // One pixel larger than the box each way; the extra column and row stay black and add nothing
    // in the OR.
    TestImage mask(box.right - box.left + 1, box.bottom - box.top + 1, 0, true);
    // The mask has its own corner at (0, 0), so the region moves there for the fill and back
    // afterwards for the check in image coordinates.
    OffsetRgn(rgn, -box.left, -box.top);
    SetTextColor(mask.dc, kWhite);
    SetBkColor(mask.dc, 0);
    HBRUSH brush = CreatePatternBrush(pat);
    FillRgn(mask.dc, rgn, brush);
    // White mask pixels become the background colour in the blit and black ones the text colour.
    // Text colour 0 leaves the ground as it was under SRCPAINT, while a painted RGB(200, 100, 0)
    // becomes RGB(200, 100, 255).
    SetBkColor(img.dc, fill);
    SetTextColor(img.dc, 0);
    BitBlt(img.dc, box.left, box.top, mask.w, mask.h, mask.dc, 0, 0, SRCPAINT);
    OffsetRgn(rgn, box.left, box.top);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 20; ++x) {
        // Pattern phase from the mask's origin, the region box's corner.
        bool painted = PtInRegion(rgn, x, y) && !Bit(kChecker, x - box.left, y - box.top);
        ASSERT_EQ(img.At(x, y), painted ? (ground | fill) : ground) << x << "," << y;
      }
    DeleteObject(brush);
    DeleteObject(rgn);
  }
  DeleteObject(pat);
}

TEST(PatternBrushes, ColourPatternsRepeatAsTheyAre) {
  std::uint32_t px[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // 0x00RRGGBB words
  HBITMAP bm = CreateBitmap(2, 2, 1, 32, px);
  HBRUSH brush = CreatePatternBrush(bm);
  TestImage img(5, 5);
  RECT r{0, 0, 5, 5};
  FillRect(img.dc, &r, brush);
  EXPECT_EQ(img.At(0, 0), RGB(255, 0, 0));
  // The 2 x 2 pattern wraps, so (3, 0) shows pattern pixel (1, 0) and (4, 1) below shows (0, 1).
  EXPECT_EQ(img.At(3, 0), RGB(0, 255, 0));
  EXPECT_EQ(img.At(4, 1), RGB(0, 0, 255));
  EXPECT_EQ(img.At(1, 3), kWhite);
  DeleteObject(brush);
  DeleteObject(bm);
}

TEST(HatchBrushes, LinesRunTheirWayAndGapsFollowTheBackgroundMode) {
  const COLORREF line = RGB(0, 150, 0), bk = RGB(255, 0, 255), ground = RGB(9, 9, 9);
  // Each hatch as a predicate on the pixel's offset within its 8 x 8 cell.
  struct Case {
    int hatch;
    bool (*on)(int, int);
  } cases[] = {
      {HS_HORIZONTAL, [](int, int y) { return y == 0; }},
      {HS_VERTICAL, [](int x, int) { return x == 0; }},
      {HS_FDIAGONAL, [](int x, int y) { return x == y; }},
      {HS_BDIAGONAL, [](int x, int y) { return x + y == 7; }},
      {HS_CROSS, [](int x, int y) { return x == 0 || y == 0; }},
      {HS_DIAGCROSS, [](int x, int y) { return x == y || x + y == 7; }},
  };
  for (const Case& c : cases)
    for (int mode : {TRANSPARENT, OPAQUE}) {
      // The ground differs from both line and bk, so a gap left alone can be told from a painted
      // one.
      TestImage img(16, 16, ground);
      SetBkMode(img.dc, mode);
      SetBkColor(img.dc, bk);
      HBRUSH brush = CreateHatchBrush(c.hatch, line);
      HRGN r = CreateRectRgn(0, 0, 16, 16);
      FillRgn(img.dc, r, brush);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          ASSERT_EQ(img.At(x, y), c.on(x & 7, y & 7) ? line : (mode == OPAQUE ? bk : ground))
              << c.hatch << " " << x << "," << y;
      DeleteObject(r);
      DeleteObject(brush);
    }
  // HS_DIAGCROSS, 5, is the last style; a number past it gives no brush.
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}
