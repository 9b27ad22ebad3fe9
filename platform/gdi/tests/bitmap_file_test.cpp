// BMP files written here byte by byte at their literal offsets, read back
// pixel by pixel; damaged files of every kind fail.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"

namespace {

// Builds BMP files in memory and checks what DecodeBmp and LoadImage make of them. Bmp lays out
// headers, colour table and pixel rows using Put16 and Put32, and the tests either compare the
// decoded pixels with the function that produced them or spoil the file and expect failure. Put16
// and Put32 store the low byte first and do not check the position, so the buffer must already be
// large enough.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A file of w x h pixels, `bits` deep, bottom-up unless `topDown`;
// `pixel(x, y)` gives the index (up to 8 bits) or 0x00RRGGBB.
template <typename Pixel>
std::vector<std::uint8_t> Bmp(int w, int h, unsigned bits, const std::vector<std::uint32_t>& table, Pixel pixel,
                              bool topDown = false) {
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 15 bytes and take 16.
  const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
  // A file header of 14 bytes, an info header of 40 and four bytes per table entry come before the
  // pixels.
  const std::size_t off = 14 + 40 + table.size() * 4;
  std::vector<std::uint8_t> b(off + stride * static_cast<std::size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(off));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(w));
  // A negative height marks rows stored from the top down; the cast keeps its two's complement
  // bits.
  Put32(b, 22, static_cast<std::uint32_t>(topDown ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 46, static_cast<std::uint32_t>(table.size()));
  for (std::size_t i = 0; i < table.size(); ++i) Put32(b, 54 + 4 * i, table[i]);
  for (int y = 0; y < h; ++y) {
    // In a bottom-up file the last row comes first, so y = 0 lands at the end of the pixel data.
    const std::size_t row = off + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = pixel(x, y);
      if (bits >= 24) {
        const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        b[at + 2] = static_cast<std::uint8_t>(v >> 16);
      } else {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Packs indexes with the leftmost pixel in the highest bits: at 4 bits, x = 0 is shifted
        // by 4 and x = 1 by 0 within the same byte. The OR needs the zeroed buffer and an index
        // that fits in `bits`.
        b[row + bit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
      }
    }
  }
  return b;
}

// Gives each position its own colour as long as x stays below 7 and y below 6; beyond that a
// product passes 255 and spills into the next channel.
std::uint32_t Rgb(int x, int y) { return static_cast<std::uint32_t>(((x * 40) << 16) | ((y * 50) << 8) | 0x33); }

struct DepthCase {
  unsigned bits;
  bool topDown;
};

// Runs the same round trip for each depth and row order listed below.
class BmpDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepthTest, EveryPixelReadsBack) {
  const unsigned bits = GetParam().bits;
  const bool topDown = GetParam().topDown;
  constexpr int w = 5, h = 3;
  std::vector<std::uint32_t> table;
  // The index itself is the lowest byte of each entry, so no two entries are equal and a wrong
  // index shows up as a wrong colour.
  if (bits <= 8)
    for (unsigned i = 0; i < (1u << bits); ++i) table.push_back((i * 37 % 256) << 16 | (i * 11 % 256) << 8 | i);
  auto value = [&](int x, int y) {
    // Indexes are taken modulo the table size, so the 1-bit case alternates between its two
    // entries.
    return bits <= 8 ? static_cast<std::uint32_t>(x + 2 * y) % (1u << bits) : Rgb(x, y);
  };
  const auto file = Bmp(w, h, bits, table, value, topDown);
  const auto image = plat::DecodeBmp(file.data(), file.size(), false);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), w);
  ASSERT_EQ(image->height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t want = bits <= 8 ? table[value(x, y)] : value(x, y);
      // Only the colour bits are compared; the top byte is masked off.
      EXPECT_EQ(image->pixel(x, y) & 0xFFFFFFu, want) << bits << " " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepthTest,
                         ::testing::Values(DepthCase{1, false}, DepthCase{4, false}, DepthCase{8, false},
                                           DepthCase{24, false}, DepthCase{32, false}, DepthCase{24, true},
                                           DepthCase{8, true}));

TEST(BmpFile, ThreeDGreysOfTheTableTakeTheSystemColours) {
  const std::vector<std::uint32_t> table{0x808080, 0xC0C0C0, 0xDFDFDF, 0x123456};
  const auto file = Bmp(4, 1, 8, table, [](int x, int) { return static_cast<std::uint32_t>(x); });
  const auto plain = plat::DecodeBmp(file.data(), file.size(), false);
  const auto mapped = plat::DecodeBmp(file.data(), file.size(), true);
  ASSERT_TRUE(plain && mapped);
  EXPECT_EQ(plain->pixel(0, 0) & 0xFFFFFFu, 0x808080u);
  // In the order of the first three table entries, because pixel i uses index i.
  const int sys[3] = {COLOR_3DSHADOW, COLOR_3DFACE, COLOR_3DLIGHT};
  for (int i = 0; i < 3; ++i) {
    const COLORREF c = GetSysColor(sys[i]);
    // A COLORREF keeps red in its lowest byte and the pixel word has it in the highest colour
    // byte, so the value is put together again from its channels.
    EXPECT_EQ(mapped->pixel(i, 0) & 0xFFFFFFu,
              static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)));
  }
  // A colour that is not one of the three greys must come through the mapping unchanged.
  EXPECT_EQ(mapped->pixel(3, 0) & 0xFFFFFFu, 0x123456u);
}

struct DamageCase {
  const char* name;
  std::size_t at;  // where to write; SIZE_MAX: cut the file to `value` bytes
  std::uint32_t value;
  int width;  // 2 or 4 bytes written
};

// Each case spoils one field, or the length, of an otherwise regular file.
class BmpDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BmpDamageTest, Fails) {
  const DamageCase& c = GetParam();
  // The file is 102 bytes: 54 of headers, 16 of table and 4 rows of 8. The case values build on
  // that: cutting at 80 loses pixel data, and a pixel offset of 80 would need 112 bytes.
  auto file = Bmp(6, 4, 8, std::vector<std::uint32_t>(4, 0x112233), [](int x, int) { return x % 4u; });
  if (c.at == SIZE_MAX)
    file.resize(c.value);
  else if (c.width == 2)
    Put16(file, c.at, c.value);
  else
    Put32(file, c.at, c.value);
  EXPECT_FALSE(plat::DecodeBmp(file.data(), file.size(), false)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpDamageTest,
    ::testing::Values(DamageCase{"magic", 0, 0x4D43, 2}, DamageCase{"header size small", 14, 12, 4},
                      DamageCase{"header size past end", 14, 100000, 4}, DamageCase{"width 0", 18, 0, 4},
                      DamageCase{"width negative", 18, 0xFFFFFFF0u, 4}, DamageCase{"height 0", 22, 0, 4},
                      DamageCase{"huge", 18, 0x7FFFFFFF, 4}, DamageCase{"planes", 26, 2, 2},
                      DamageCase{"depth 16", 28, 16, 2}, DamageCase{"compressed", 30, 1, 4},
                      DamageCase{"colours above depth", 46, 257, 4},
                      DamageCase{"table past end", 46, 200, 4}, DamageCase{"pixels past end", 10, 80, 4},
                      DamageCase{"pixels inside header", 10, 20, 4}, DamageCase{"offset past end", 10, 0xFFFFFF00u, 4},
                      DamageCase{"truncated pixels", SIZE_MAX, 80, 0}, DamageCase{"truncated header", SIZE_MAX, 30, 0},
                      DamageCase{"empty", SIZE_MAX, 0, 0}));

TEST(BmpFile, IndexesPastTheTableReadBlack) {
  // The indexes are 0, 100 and 200 while the table has two entries, so the second pixel already
  // points past it.
  const auto file = Bmp(3, 1, 8, {0xFF0000, 0x00FF00}, [](int x, int) { return static_cast<std::uint32_t>(x * 100); });
  const auto image = plat::DecodeBmp(file.data(), file.size(), false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(image->pixel(1, 0) & 0xFFFFFFu, 0u);
}

TEST(BmpFile, LoadImageMakesABitmapOrNothing) {
  const std::string path = ::testing::TempDir() + "bitmap_file_test.bmp";
  const auto file = Bmp(7, 5, 24, {}, Rgb);
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // LoadImage opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_GT(GetObject(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 5);
  const auto surface = plat::SurfaceOfBitmap(bitmap);
  ASSERT_TRUE(surface);
  // The far corner is right only if row padding and row order were both handled; its colour is
  // 0xF0C833.
  EXPECT_EQ(surface->image().pixel(6, 4) & 0xFFFFFFu, Rgb(6, 4));
  DeleteObject(bitmap);
  // The file still exists at this point, so the null result comes from the absent LR_LOADFROMFILE
  // flag.
  EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, 0), nullptr);  // not from a file: no resources
  EXPECT_EQ(LoadImage(nullptr, (path + ".missing").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  std::remove(path.c_str());
}

}  // namespace
