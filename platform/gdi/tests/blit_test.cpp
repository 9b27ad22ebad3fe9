#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/internal.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/tests/test_image.h"

namespace {
const COLORREF kWhite = RGB(255, 255, 255);

// The raster operation's truth table applied bit by bit (bit i of the code
// is the result for pattern, source, destination bits i>>2, i>>1, i).
COLORREF Ternary(int code, COLORREF p, COLORREF s, COLORREF d) {
  COLORREF out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    int i = ((p >> bit & 1) << 2) | ((s >> bit & 1) << 1) | (d >> bit & 1);
    out |= static_cast<COLORREF>((code >> i) & 1) << bit;
  }
  return out;
}
}  // namespace

TEST(Blits, RasterOperationsCombinePatternSourceAndDestination) {
  const DWORD rops[] = {SRCCOPY,   SRCPAINT,   SRCAND,   SRCINVERT, SRCERASE,  NOTSRCCOPY,
                        NOTSRCERASE, MERGECOPY, MERGEPAINT, PATCOPY,  PATPAINT, PATINVERT,
                        DSTINVERT, BLACKNESS,  WHITENESS, 0x00B8074A, 0x00E20746};
  const COLORREF src[4] = {RGB(0x12, 0x34, 0x56), RGB(0xFF, 0x00, 0x0F), 0, kWhite};
  const COLORREF dst[4] = {RGB(0xA5, 0x5A, 0xC3), 0, kWhite, RGB(0x0F, 0xF0, 0x33)};
  const COLORREF pat = RGB(0x3C, 0x99, 0x66);
  for (DWORD rop : rops) {
    TestImage s(4, 1), d(4, 1);
    for (int x = 0; x < 4; ++x) {
      SetPixel(s.dc, x, 0, src[x]);
      SetPixel(d.dc, x, 0, dst[x]);
    }
    Selected brush(d.dc, CreateSolidBrush(pat));
    EXPECT_TRUE(BitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, rop));
    int code = static_cast<int>(rop >> 16 & 0xFF);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.At(x, 0), Ternary(code, pat, src[x], dst[x])) << std::hex << rop << " x" << x;
  }
}

TEST(Blits, CopiesLandWhereAskedAndStopAtTheSourceEdge) {
  TestImage s(6, 5), d(10, 10);
  s.Noise(7);
  EXPECT_TRUE(BitBlt(d.dc, 5, 6, 8, 8, s.dc, 2, 1, SRCCOPY));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      int sx = x - 5 + 2, sy = y - 6 + 1;
      bool copied = x >= 5 && y >= 6 && sx < 6 && sy < 5;
      ASSERT_EQ(d.At(x, y), copied ? s.At(sx, sy) : kWhite) << x << "," << y;
    }
  // Within one surface, overlapping copies read the pixels as they were.
  TestImage img(8, 1);
  for (int x = 0; x < 8; ++x) SetPixel(img.dc, x, 0, RGB(x, 0, 0));
  BitBlt(img.dc, 2, 0, 6, 1, img.dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(img.At(x, 0), RGB(x - 2, 0, 0));
  TestImage column(1, 8);
  for (int y = 0; y < 8; ++y) SetPixel(column.dc, 0, y, RGB(0, y, 0));
  BitBlt(column.dc, 0, 0, 1, 6, column.dc, 0, 2, SRCCOPY);  // up by two rows
  for (int y = 0; y < 6; ++y) EXPECT_EQ(column.At(0, y), RGB(0, y + 2, 0));
  EXPECT_EQ(column.At(0, 7), RGB(0, 7, 0));
}

TEST(Blits, StretchTakesTheNearestSourcePixelAndMirrors) {
  TestImage s(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(s.dc, x, y, RGB(x * 50, y * 50, 7));
  struct Case {
    int w, h;
  } cases[] = {{6, 4}, {-6, 4}, {6, -4}, {2, 1}, {7, 3}};
  for (const Case& c : cases) {
    TestImage d(8, 8);
    int x0 = c.w < 0 ? 7 : 1, y0 = c.h < 0 ? 6 : 2;
    StretchBlt(d.dc, x0, y0, c.w, c.h, s.dc, 0, 0, 3, 2, SRCCOPY);
    int aw = std::abs(c.w), ah = std::abs(c.h);
    int left = c.w < 0 ? x0 + c.w : x0, top = c.h < 0 ? y0 + c.h : y0;
    for (int i = 0; i < aw; ++i)
      for (int j = 0; j < ah; ++j) {
        // Centre of the destination pixel mapped into the source.
        int sx = static_cast<int>((i + 0.5) * 3 / aw), sy = static_cast<int>((j + 0.5) * 2 / ah);
        if (c.w < 0) sx = 2 - sx;
        if (c.h < 0) sy = 1 - sy;
        EXPECT_EQ(d.At(left + i, top + j), s.At(sx, sy)) << c.w << "x" << c.h << " " << i << "," << j;
      }
    EXPECT_EQ(d.Not(kWhite).size(), static_cast<size_t>(aw * ah));
  }
}

TEST(Blits, MonochromeConversionsFollowTextAndBackgroundColours) {
  const COLORREF key = RGB(1, 2, 3), other = RGB(200, 0, 0);
  TestImage colour(4, 1), mono(4, 1, 0, true);
  for (int x = 0; x < 4; ++x) SetPixel(colour.dc, x, 0, x % 2 ? key : other);
  // Colour to mono: the source's background colour becomes white.
  SetBkColor(colour.dc, key);
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(mono.At(x, 0), x % 2 ? kWhite : 0u);
  // Mono to colour: white takes the background colour, black the text colour.
  TestImage out(4, 1);
  SetTextColor(out.dc, RGB(0, 0, 90));
  SetBkColor(out.dc, RGB(0, 90, 0));
  BitBlt(out.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out.At(x, 0), x % 2 ? RGB(0, 90, 0) : RGB(0, 0, 90));
  // Drawing in colour on a mono surface takes the nearer of black and white.
  SetPixel(mono.dc, 0, 0, RGB(200, 200, 0));
  SetPixel(mono.dc, 1, 0, RGB(100, 100, 100));
  EXPECT_EQ(mono.At(0, 0), kWhite);
  EXPECT_EQ(mono.At(1, 0), 0u);
  EXPECT_EQ(GetDeviceCaps(mono.dc, BITSPIXEL), 1);
}

TEST(Blits, BlackKeyedLineCompositeLeavesBlackTransparent) {
  // A line is laid over a picture with black transparent: mask = (line is
  // black), AND the mask (white background, black text), OR the line.
  const COLORREF line[6] = {0, RGB(9, 8, 7), 0, RGB(255, 255, 255), RGB(0, 0, 1), 0};
  TestImage lineImg(6, 1), mask(6, 1, 0, true), pic(6, 3);
  pic.Noise(3);
  std::vector<COLORREF> before = pic.Pixels();
  for (int x = 0; x < 6; ++x) SetPixel(lineImg.dc, x, 0, line[x]);
  SetBkColor(lineImg.dc, 0);
  BitBlt(mask.dc, 0, 0, 6, 1, lineImg.dc, 0, 0, SRCCOPY);
  SetBkColor(pic.dc, kWhite);
  SetTextColor(pic.dc, 0);
  BitBlt(pic.dc, 0, 1, 6, 1, mask.dc, 0, 0, SRCAND);
  BitBlt(pic.dc, 0, 1, 6, 1, lineImg.dc, 0, 0, SRCPAINT);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(pic.At(x, 1), line[x] ? line[x] : before[static_cast<size_t>(6 + x)]) << x;
    EXPECT_EQ(pic.At(x, 0), before[static_cast<size_t>(x)]);
  }
}

TEST(Blits, PatBltUsesTheSelectedBrush) {
  TestImage img(6, 6);
  img.Noise(5);
  std::vector<COLORREF> before = img.Pixels();
  Selected brush(img.dc, CreateSolidBrush(RGB(0, 0, 0xF0)));
  EXPECT_TRUE(PatBlt(img.dc, 1, 1, 3, 2, PATINVERT));
  EXPECT_EQ(img.At(1, 1), before[7] ^ RGB(0, 0, 0xF0));
  EXPECT_TRUE(PatBlt(img.dc, 1, 1, 3, 2, PATINVERT));
  EXPECT_EQ(img.Pixels(), before);
  EXPECT_TRUE(PatBlt(img.dc, 4, 4, -2, -2, PATCOPY));  // negative extents go left and up
  EXPECT_EQ(img.Where(RGB(0, 0, 0xF0)), RectPixels(2, 2, 4, 4));
  EXPECT_FALSE(PatBlt(img.dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
}

namespace {

// A one-line or multi-line DIB built byte by byte.
struct Dib {
  std::vector<unsigned char> header;  // BITMAPINFO with its colour table
  std::vector<unsigned char> bits;
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

Dib MakeDib(int w, int h, int bpp, const std::vector<unsigned char>& rows, int colours = 0,
            const std::vector<unsigned char>& table = {}) {
  Dib d;
  d.header.assign(40 + table.size(), 0);
  auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&d.header[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(w));
  put32(8, static_cast<std::uint32_t>(h));
  d.header[12] = 1;
  d.header[14] = static_cast<unsigned char>(bpp);
  put32(32, static_cast<std::uint32_t>(colours));
  std::copy(table.begin(), table.end(), d.header.begin() + 40);
  d.bits = rows;
  return d;
}

}  // namespace

TEST(DibTransfers, OneLineInEachDepth) {
  // 8-bit: indices into a three-entry table (blue, green, red, reserved).
  Dib d8 = MakeDib(4, 1, 8, {2, 0, 1, 2}, 3, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0});
  // 16-bit X1R5G5B5: full red, full green, full blue, (1, 16, 31).
  Dib d16 = MakeDib(4, 1, 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x1F, 0x06});
  // 24-bit blue, green, red per pixel, row padded to 12 bytes.
  Dib d24 = MakeDib(3, 1, 24, {1, 2, 3, 40, 50, 60, 255, 254, 253, 0, 0, 0});
  struct Case {
    const Dib* dib;
    std::vector<COLORREF> want;
  } cases[] = {
      {&d8, {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}},
      {&d16, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(8, 132, 255)}},
      {&d24, {RGB(3, 2, 1), RGB(60, 50, 40), RGB(253, 254, 255)}},
  };
  for (const Case& c : cases) {
    int w = static_cast<int>(c.want.size());
    TestImage img(8, 3);
    EXPECT_EQ(SetDIBitsToDevice(img.dc, 2, 1, static_cast<DWORD>(w), 1, 0, 0, 0, 1, c.dib->bits.data(), c.dib->info(), DIB_RGB_COLORS), 1);
    for (int x = 0; x < w; ++x) EXPECT_EQ(img.At(2 + x, 1), c.want[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(img.Not(kWhite).size(), static_cast<size_t>(w));
    // Part of the line, from a source offset.
    img.Fill(kWhite);
    SetDIBitsToDevice(img.dc, 0, 0, 2, 1, 1, 0, 0, 1, c.dib->bits.data(), c.dib->info(), DIB_RGB_COLORS);
    EXPECT_EQ(img.At(0, 0), c.want[1]);
    EXPECT_EQ(img.At(1, 0), c.want[2]);
    EXPECT_EQ(img.At(2, 0), kWhite);
  }
  Dib rle = MakeDib(4, 1, 8, {0, 0, 0, 0}, 1, {0, 0, 0, 0});
  rle.header[16] = 1;  // compressed
  TestImage img(4, 1);
  EXPECT_EQ(SetDIBitsToDevice(img.dc, 0, 0, 4, 1, 0, 0, 0, 1, rle.bits.data(), rle.info(), DIB_RGB_COLORS), 0);
}

TEST(DibTransfers, RowOrderAndStretching) {
  // Two rows of 32-bit pixels; bottom-up, the first row in memory is the bottom.
  std::vector<unsigned char> rows = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
  Dib up = MakeDib(2, 2, 32, rows), down = MakeDib(2, -2, 32, rows);
  TestImage img(4, 4);
  StretchDIBits(img.dc, 0, 0, 2, 2, 0, 0, 2, 2, up.bits.data(), up.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(img.At(0, 0), RGB(0, 0, 30));
  EXPECT_EQ(img.At(1, 1), RGB(0, 0, 20));
  StretchDIBits(img.dc, 0, 0, 4, 4, 0, 0, 2, 2, down.bits.data(), down.info(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(img.At(0, 0), RGB(0, 0, 10));
  EXPECT_EQ(img.At(1, 1), RGB(0, 0, 10));
  EXPECT_EQ(img.At(3, 1), RGB(0, 0, 20));
  EXPECT_EQ(img.At(2, 3), RGB(0, 0, 40));
  // Only the scan lines handed over are drawn: here the bottom one alone.
  img.Fill(kWhite);
  EXPECT_EQ(SetDIBitsToDevice(img.dc, 0, 0, 2, 2, 0, 0, 0, 1, up.bits.data(), up.info(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(img.At(0, 1), RGB(0, 0, 10));
  EXPECT_EQ(img.At(0, 0), kWhite);
}

TEST(DibTransfers, IndexedDepthsLookUpTheirTableAndIndicesPastItAreBlack) {
  // Two colours used of the table: red, green; every other index is black.
  const std::vector<unsigned char> table = {0, 0, 255, 0, 0, 255, 0, 0};
  // 1 bit: 1 0 1 1 0 0 0 1 (left pixel in the high bit).
  Dib d1 = MakeDib(8, 1, 1, {0xB1, 0, 0, 0}, 2, table);
  // 4 bits: indices 1 0 3 2 15 1, two per byte, high nibble first.
  Dib d4 = MakeDib(6, 1, 4, {0x10, 0x32, 0xF1, 0}, 2, table);
  // 8 bits: indices 0 1 2 200 255 1.
  Dib d8 = MakeDib(6, 1, 8, {0, 1, 2, 200, 255, 1, 0, 0}, 2, table);
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
  struct Case {
    const Dib* dib;
    std::vector<COLORREF> want;
  } cases[] = {
      {&d1, {green, red, green, green, red, red, red, green}},
      {&d4, {green, red, 0, 0, 0, green}},
      {&d8, {red, green, 0, 0, 0, green}},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.want.size());
    TestImage img(10, 2), mono(10, 2, kWhite, true);
    ASSERT_EQ(SetDIBitsToDevice(img.dc, 1, 1, static_cast<DWORD>(w), 1, 0, 0, 0, 1, c.dib->bits.data(), c.dib->info(), DIB_RGB_COLORS), 1);
    ASSERT_EQ(SetDIBitsToDevice(mono.dc, 1, 1, static_cast<DWORD>(w), 1, 0, 0, 0, 1, c.dib->bits.data(), c.dib->info(), DIB_RGB_COLORS), 1);
    for (int x = 0; x < w; ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(img.At(1 + x, 1), c.want[static_cast<size_t>(x)]);
      // Red and green are nearer black than white.
      EXPECT_EQ(mono.At(1 + x, 1), 0u);
    }
    EXPECT_EQ(img.Not(kWhite).size(), static_cast<size_t>(w));
    // From a source offset, stretched to twice the width.
    img.Fill(kWhite);
    StretchDIBits(img.dc, 0, 0, 4, 1, 2, 0, 2, 1, c.dib->bits.data(), c.dib->info(), DIB_RGB_COLORS, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(img.At(x, 0), c.want[static_cast<size_t>(2 + x / 2)]) << x;
    EXPECT_EQ(img.At(4, 0), kWhite);
  }
}

// One-to-one transfers take whole spans at a time, converting source pixels
// on the way; the tests below run each such transfer twice on the same
// random pixels, with spans and pixel by pixel, and want every word the same.
namespace {

constexpr int kW = 37, kH = 9;

// Every word of the surface behind a context, the unused top byte included.
std::vector<std::uint32_t> Words(HDC dc) {
  auto surface = plat::SurfaceOfDC(dc);
  std::lock_guard lock(surface->mutex());
  const QImage& img = surface->image();
  std::vector<std::uint32_t> out;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    out.insert(out.end(), row, row + img.width());
  }
  return out;
}

// Random colours, often one of a few special ones, so that the colour
// keys and the black and white of monochrome conversions all turn up.
COLORREF RandomColour(std::mt19937& rng) {
  static const COLORREF special[] = {0, RGB(255, 255, 255), RGB(1, 2, 3), RGB(200, 10, 30)};
  const std::uint32_t r = rng();
  return r % 3 == 0 ? special[(r >> 8) % 4] : (r >> 8) & 0xFFFFFF;
}

void Scramble(TestImage& img, std::mt19937& rng) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) SetPixel(img.dc, x, y, RandomColour(rng));
}

// Runs transfers the given way for its lifetime.
struct Loops {
  explicit Loops(plat::gdi::SpanLoops loops) : was(plat::gdi::SetSpanLoops(loops)) {}
  ~Loops() { plat::gdi::SetSpanLoops(was); }
  plat::gdi::SpanLoops was;
};

// Two destinations with the same random pixels and colours: `draw` runs on
// one a span at a time and on the other pixel by pixel; their words must
// agree. With the widest loops and with the baseline ones, each once over
// the whole surface and once through a clip region of two rectangles that
// cuts rows into spans.
void ExpectSameBothWays(bool mono, unsigned seed, const std::function<void(HDC)>& draw) {
  using plat::gdi::SpanLoops;
  for (SpanLoops loops : {SpanLoops::Widest, SpanLoops::Baseline}) {
    for (bool clipped : {false, true}) {
      SCOPED_TRACE(std::string(loops == SpanLoops::Widest ? "widest" : "baseline") + (clipped ? " clipped" : ""));
      std::mt19937 rng(seed);
      TestImage fast(kW, kH, 0, mono), slow(kW, kH, 0, mono);
      Scramble(fast, rng);
      rng.seed(seed);
      Scramble(slow, rng);
      const COLORREF text = RandomColour(rng), bk = RandomColour(rng);
      HRGN clip = CreateRectRgn(0, 0, 14, 6);
      HRGN more = CreateRectRgn(20, 2, kW, kH);
      CombineRgn(clip, clip, more, RGN_OR);
      for (HDC dc : {fast.dc, slow.dc}) {
        SetTextColor(dc, text);
        SetBkColor(dc, bk);
        if (clipped) SelectClipRgn(dc, clip);
      }
      DeleteObject(clip);
      DeleteObject(more);
      ASSERT_EQ(Words(fast.dc), Words(slow.dc));
      const std::vector<std::uint32_t> before = Words(fast.dc);
      {
        Loops spans(loops);
        draw(fast.dc);
      }
      {
        Loops pixels(SpanLoops::None);
        draw(slow.dc);
      }
      const std::vector<std::uint32_t> a = Words(fast.dc), b = Words(slow.dc);
      for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "pixel " << i % kW << "," << i / kW << std::hex << " was " << before[i];
    }
  }
}

// Raster operations: those done a span at a time and one with a pattern
// that is always done pixel by pixel.
const DWORD kRops[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, MERGECOPY};

// Placements of a kW x kH transfer: inside, partly outside the source on
// either side, and partly outside the destination.
struct Placement {
  int x, y, w, h, xs, ys;
};
const Placement kPlacements[] = {
    {0, 0, kW, kH, 0, 0}, {3, 1, 25, 5, 7, 2}, {-4, 2, 30, 9, 0, -3}, {10, -2, 40, 20, -6, 1}, {5, 3, 35, 4, 20, 6},
};

}  // namespace

TEST(SpanTransfers, BlitsBetweenSurfacesMatchThePixelByPixelPath) {
  struct Case {
    const char* name;
    bool srcMono, dstMono;
  } cases[] = {
      {"colour to colour", false, false},
      {"monochrome to colour", true, false},
      {"colour to monochrome", false, true},
      {"monochrome to monochrome", true, true},
  };
  unsigned seed = 1;
  for (const Case& c : cases)
    for (DWORD rop : kRops)
      for (const Placement& p : kPlacements) {
        SCOPED_TRACE(std::string(c.name) + " rop " + std::to_string(rop >> 16) + " at " + std::to_string(p.x) +
                     "," + std::to_string(p.y));
        std::mt19937 rng(++seed * 7919u);
        TestImage src(kW - 5, kH - 2, 0, c.srcMono);
        Scramble(src, rng);
        SetBkColor(src.dc, RandomColour(rng));  // the key of colour to monochrome
        SetPixel(src.dc, 1, 1, GetBkColor(src.dc));
        ExpectSameBothWays(c.dstMono, seed, [&](HDC dst) {
          HBRUSH b = CreateSolidBrush(RGB(0x3C, 0x99, 0x66));
          HGDIOBJ old = SelectObject(dst, b);
          ASSERT_TRUE(BitBlt(dst, p.x, p.y, p.w, p.h, src.dc, p.xs, p.ys, rop));
          SelectObject(dst, old);
          DeleteObject(b);
        });
      }
}

TEST(SpanTransfers, BlitsWithinOneSurfaceAndThroughOriginsMatchThePixelByPixelPath) {
  unsigned seed = 100;
  for (DWORD rop : kRops)
    for (const Placement& p : kPlacements) {
      SCOPED_TRACE("rop " + std::to_string(rop >> 16) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      // Overlapping moves read the pixels as they were.
      ExpectSameBothWays(false, ++seed, [&](HDC dst) { BitBlt(dst, p.x, p.y, p.w, p.h, dst, p.xs, p.ys, rop); });
      // Logical coordinates on both sides.
      TestImage src(kW, kH);
      std::mt19937 rng(seed);
      Scramble(src, rng);
      SetWindowOrgEx(src.dc, 2, -1, nullptr);
      ExpectSameBothWays(false, seed, [&](HDC dst) {
        SetViewportOrgEx(dst, -3, 2, nullptr);
        BitBlt(dst, p.x, p.y, p.w, p.h, src.dc, p.xs, p.ys, rop);
        SetViewportOrgEx(dst, 0, 0, nullptr);
      });
    }
}

namespace {

// A DIB of random rows; indexed depths get a random table of `colours`
// entries (fewer than the depth allows, so that some indices are past it).
struct RandomDib {
  RandomDib(int w, int h, int bpp, int colours, std::mt19937& rng) {
    header.assign(40 + 4 * static_cast<size_t>(colours), 0);
    auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&header[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(w));
    put32(8, static_cast<std::uint32_t>(h));
    header[12] = 1;
    header[14] = static_cast<unsigned char>(bpp);
    put32(32, static_cast<std::uint32_t>(colours));
    for (size_t i = 40; i < header.size(); ++i) header[i] = static_cast<unsigned char>(rng());
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    bits.resize(stride * static_cast<size_t>(h < 0 ? -h : h));
    for (unsigned char& b : bits) b = static_cast<unsigned char>(rng());
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
  std::vector<unsigned char> header, bits;
};

}  // namespace

TEST(SpanTransfers, DibTransfersMatchThePixelByPixelPath) {
  struct Case {
    int bpp, colours, height;  // a negative height is a top-down bitmap
    bool dstMono;
  } cases[] = {
      {8, 200, 7, false}, {8, 256, -7, false}, {8, 200, 7, true}, {4, 11, 7, false},
      {1, 2, -7, true},   {24, 0, 7, false},   {32, 0, -7, true},
  };
  unsigned seed = 500;
  for (const Case& c : cases)
    for (const Placement& p : kPlacements) {
      SCOPED_TRACE(std::to_string(c.bpp) + " bits, height " + std::to_string(c.height) + (c.dstMono ? " to mono" : "") +
                   " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      std::mt19937 rng(++seed);
      RandomDib dib(kW - 3, c.height, c.bpp, c.colours, rng);
      const int rows = c.height < 0 ? -c.height : c.height;
      // Some scan lines only, as line transfers hand them over.
      ExpectSameBothWays(c.dstMono, seed, [&](HDC dst) {
        const UINT start = 1, lines = static_cast<UINT>(rows - 3);
        const size_t stride = dib.bits.size() / static_cast<size_t>(rows);
        ASSERT_EQ(SetDIBitsToDevice(dst, p.x, p.y, static_cast<DWORD>(p.w), static_cast<DWORD>(p.h), p.xs, p.ys, start,
                                    lines, dib.bits.data() + start * stride, dib.info(), DIB_RGB_COLORS),
                  static_cast<int>(lines));
      });
      for (DWORD rop : kRops)
        ExpectSameBothWays(c.dstMono, seed + rop, [&](HDC dst) {
          StretchDIBits(dst, p.x, p.y, p.w, p.h, p.xs, p.ys, p.w, p.h, dib.bits.data(), dib.info(), DIB_RGB_COLORS,
                        rop);
        });
    }
}
