// KIF and QAF renderers: images computed here (the nearest cell of every
// window pixel of the draw area) are compared with the identify records the
// renderers leave in 8-bit windows. Files are built at literal offsets.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_io.h"
#include "gis/display/qaf_render.h"
#include "gis/display/raster_render.h"
#include "gis/display/tests/display_window.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::Bytes;

// A view of the window: left x, top y and pixel sizes.
struct View {
  // Pixel (i, j) stands for the map point (xmin + i * px, ymax - j * py), so xmin and ymax belong
  // to the first pixel's own point and not to its outer edge.
  double xmin, ymax, px, py;
};

// Writes the view fields directly, which allows pixel sizes that differ in x and y. The far limits
// belong to the last pixel, hence width - 1 steps: 24 pixels of 0.5 from 101.25 end at 112.75.
void SetView(IMAGE_CONTEXT* ctx, const View& v) {
  ctx->view_xmin = v.xmin;
  ctx->view_xmax = v.xmin + (ctx->width - 1) * v.px;
  ctx->view_px = v.px;
  ctx->view_ymax = v.ymax;
  ctx->view_ymin = v.ymax - (ctx->height - 1) * v.py;
  ctx->view_py = v.py;
}

// Identify records of the whole window, row by row from the top.
std::vector<PIXEL_ID> Records(IMAGE_CONTEXT* ctx) {
  std::vector<PIXEL_ID> ids(static_cast<std::size_t>(ctx->width) * ctx->height);
  for (int y = 0; y < ctx->height; ++y) {
    // A read returns the number of pixels delivered, so anything below the width means part of the
    // row was not filled.
    EXPECT_EQ(IMAGE_IO(ctx, IMAGE_IO_READ_IDS, 0, y, 0, ctx->width, &ids[static_cast<std::size_t>(y) * ctx->width]),
              ctx->width);
  }
  return ids;
}

// Keeps just the display value of each record, in the same top-down order that Expected uses, so
// the two vectors can be compared directly.
std::vector<std::uint8_t> Values(IMAGE_CONTEXT* ctx) {
  std::vector<std::uint8_t> v;
  for (const PIXEL_ID& id : Records(ctx)) v.push_back(id.value);
  return v;
}

// Grid of a file on the map and the nearest cell of a map point.
struct Grid {
  // Map position of column 0 and row 0, then the cell sizes; fc..lc and fr..lr are the columns and
  // rows present in the file, both ends included.
  double ox, oy, cx, cy;
  int fc, lc, fr, lr;
  // c and r are set even when the result is false; Expected relies on r to tell whether a pixel
  // beside the file still lies on one of its rows.
  bool Cell(double x, double y, int& c, int& r) const {
    // Cells are centred on ox + c * cx, so adding 0.5 before floor picks the nearest: with ox 100
    // and cx 2, x 104.25 gives 2.625, column 2. floor is needed because a cast would round
    // negative positions towards zero.
    c = static_cast<int>(std::floor((x - ox) / cx + 0.5));
    r = static_cast<int>(std::floor((oy - y) / cy + 0.5));
    return c >= fc && c <= lc && r >= fr && r <= lr;
  }
};

// The image the view should show: value(c, r) for pixels on cells,
// beside(r) for pixels beside the file on row r's window rows (-1: the
// pixel is not written). The window's last row lies outside the draw area.
std::vector<std::uint8_t> Expected(IMAGE_CONTEXT* ctx, const Grid& g, const std::function<int(int, int)>& value,
                                   const std::function<int(int, int)>& beside = nullptr) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(ctx->width) * ctx->height, 0);
  // Stops one row early, so the last window row keeps its zeros.
  for (int j = 0; j + 1 < ctx->height; ++j) {
    for (int i = 0; i < ctx->width; ++i) {
      const double x = ctx->view_xmin + i * ctx->view_px;
      const double y = ctx->view_ymax - j * ctx->view_py;
      int c, r;
      const bool on = g.Cell(x, y, c, r);
      int v = on ? value(c, r) : 0;
      if (beside) {
        const bool file_row = r >= g.fr && r <= g.lr;
        // With a background, the window's last column shows it too, even where a cell lies under
        // that pixel. beside receives the window column and the file row.
        if (file_row && (!on || i == ctx->width - 1)) v = beside(i, r);
        if (!file_row) v = 0;
      }
      // A negative value means the renderer leaves the pixel alone, which in a fresh window reads
      // back as 0.
      out[static_cast<std::size_t>(j) * ctx->width + i] = static_cast<std::uint8_t>(v < 0 ? 0 : v);
    }
  }
  return out;
}

// Prints one window row per line, so that a failed comparison can be read as a picture.
std::string Show(const std::vector<std::uint8_t>& img, int w) {
  std::string s;
  for (std::size_t i = 0; i < img.size(); ++i) {
    s += std::to_string(img[i]) + (i % w == static_cast<std::size_t>(w - 1) ? "\n" : " ");
  }
  return s;
}

// The expected argument is expanded more than once and so must have no side effects. The two dumps
// are built only when the comparison fails, because googletest evaluates the streamed message only
// then.
#define EXPECT_IMAGE(ctx, expected)                                                        \
  do {                                                                                     \
    const auto got_ = Values(ctx);                                                         \
    EXPECT_EQ(got_, expected) << "got\n" << Show(got_, (ctx)->width) << "expected\n" << Show(expected, (ctx)->width); \
  } while (0)

// ---------------------------------------------------------------------------
// KIF files

std::size_t KifSampleAt(const kiftest::Head& h, int c, int r, int n = 1) {
  // Channels are stored line by line within a row: with two channels and first row 1, channel 2 of
  // row 3 is line (3 - 1) x 2 + 1 = 5 of the data.
  return static_cast<std::size_t>(kiftest::DataOffset(h)) +
         static_cast<std::size_t>((r - h.first_row) * h.n_channels + (n - 1)) * kiftest::LineBytes(h) +
         static_cast<std::size_t>(c - h.first_col) * h.bytes_per_sample;
}

// The sample stored in the test files at cell (c, r): distinct per cell.
int Sample8(int c, int r) { return (c * 37 + r * 11) % 256; }

class RasterRender : public kiftest::TempDir {
 protected:
  // Tests that need a smaller work buffer pass this one with a smaller size, so the renderer has
  // to respect the size it is given.
  std::vector<unsigned char> work_ = std::vector<unsigned char>(65536);
};

// A one-channel 8-bit strip file of 5 x 4 cells whose samples include 0,
// 254 and 255.
Bytes Strip8(kiftest::Head& h, double vmin, double vmax) {
  // Cell centres lie at x 104..112 in steps of 2 and y 47..44 in steps of 1. The columns and rows
  // do not start at 1, so a renderer that ignored the first column or row would show shifted
  // cells.
  h.first_col = 2, h.last_col = 6, h.first_row = 3, h.last_row = 6;
  h.origin_x = 100, h.origin_y = 50, h.cell_x = 2, h.cell_y = 1;
  Bytes b = kiftest::MakeFile(h);
  kiftest::Chan ch;
  ch.valid_min = vmin, ch.valid_max = vmax;
  kiftest::PutChan(b, 1, ch);
  for (int r = h.first_row; r <= h.last_row; ++r)
    for (int c = h.first_col; c <= h.last_col; ++c) b.u8(KifSampleAt(h, c, r), static_cast<std::uint8_t>(Sample8(c, r)));
  // These replace the first three samples of row 3 with the limits of the mapping. With a valid
  // range of 0..254 they show as 1, 255 and 0, the last because 255 is out of range.
  b.u8(KifSampleAt(h, 2, 3), 0);
  b.u8(KifSampleAt(h, 3, 3), 254);
  b.u8(KifSampleAt(h, 4, 3), 255);
  return b;
}

Grid GridOf(const kiftest::Head& h) {
  return Grid{h.origin_x, h.origin_y, h.cell_x, h.cell_y, h.first_col, h.last_col, h.first_row, h.last_row};
}

TEST_F(RasterRender, EightBitStripNearestCellsAtSeveralScales) {
  kiftest::Head h;
  const Bytes b = Strip8(h, 0, 254);
  kiftest::WriteFile(Path("s.ZRB_QIF"), b);
  // A display value is the sample plus one, with 0 kept for nothing drawn: 0 gives 1, 254 gives
  // 255, and 255 wraps to 0.
  auto value = [&](int c, int r) { return (b.get<std::uint8_t>(KifSampleAt(h, c, r)) + 1) & 0xFF; };
  // Finer than the file (cells repeat), about equal, and coarser; pixel
  // points never fall on cell edges.
  const View views[] = {{101.25, 47.875, 0.5, 0.25}, {102.25, 48.125, 2.0, 1.0}, {99.75, 49.375, 4.0, 2.0}};
  for (const View& v : views) {
    ImageWindow win(24, 18);
    SetView(win.ctx(), v);
    // 7 is the entry number to be stored in the identify records, checked below together with kind
    // 1 for an unscaled 8-bit channel.
    ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("s.ZRB_QIF").c_str(), 1, 7, work_.data(), 65536), 0) << v.px;
    EXPECT_IMAGE(win.ctx(), Expected(win.ctx(), GridOf(h), value));
    for (const PIXEL_ID& id : Records(win.ctx())) {
      ASSERT_TRUE(id.value == 0 || (id.entry == 7 && id.kind == 1));
    }
  }
}

// The second channel of a two-channel strip file seen coarser than its
// rows, so that the rows drawn lie a few lines apart in the file and reads
// take several of them at once: every work buffer size, from pieces of a
// row up to many rows a read, gives the same image, above, over and below
// the file.
TEST_F(RasterRender, RowsReadTogetherWithEveryWorkBufferSize) {
  kiftest::Head h;
  h.first_col = 1, h.last_col = 30, h.first_row = 1, h.last_row = 90, h.n_channels = 2;
  h.origin_x = 0, h.origin_y = 100;
  Bytes b = kiftest::MakeFile(h);
  kiftest::Chan ch;
  ch.valid_min = 0, ch.valid_max = 254;
  kiftest::PutChan(b, 1, ch);
  kiftest::PutChan(b, 2, ch);
  for (int r = h.first_row; r <= h.last_row; ++r) {
    for (int c = h.first_col; c <= h.last_col; ++c) {
      // Channel 1 holds a constant 7, so a read that lands on the wrong channel's line shows up as
      // 8s instead of the pattern.
      b.u8(KifSampleAt(h, c, r, 1), 7);
      b.u8(KifSampleAt(h, c, r, 2), static_cast<std::uint8_t>(Sample8(c, r)));
    }
  }
  kiftest::WriteFile(Path("two.ZRB_QIF"), b);
  auto value = [&](int c, int r) { return (Sample8(c, r) + 1) & 0xFF; };
  // The file covers y 99 down to 10. The first view starts above it and runs past its end, the
  // second starts inside and skips about seven rows per pixel, and the third starts above and left
  // of it.
  const View views[] = {{3.25, 103.25, 1.5, 2.5}, {3.25, 95.75, 1.0, 7.25}, {-1.75, 101.75, 2.25, 1.25}};
  for (const View& v : views) {
    ImageWindow win(16, 48);
    SetView(win.ctx(), v);
    // win is never drawn on; it only carries the view and size from which the expected image is
    // computed once for all buffer sizes.
    const auto expected = Expected(win.ctx(), GridOf(h), value);
    // A row holds 30 one-byte samples per channel, so 8 bytes take only a piece of one, while 400
    // and more can take lines of several rows, including the other channel's lines in between.
    for (int size : {8, 16, 24, 40, 64, 100, 160, 400, 65536}) {
      SCOPED_TRACE(testing::Message() << "view step " << v.py << ", work buffer " << size);
      ImageWindow w(16, 48);
      SetView(w.ctx(), v);
      ASSERT_EQ(KIF_DISP(w.ctx(), 1, Path("two.ZRB_QIF").c_str(), 2, 0, work_.data(), size), 0);
      EXPECT_IMAGE(w.ctx(), expected);
    }
  }
}

TEST_F(RasterRender, ScreenColoursComeFromTheLookUpTablesAndPlanesFromTheCaller) {
  kiftest::Head h;
  const Bytes b = Strip8(h, 0, 254);
  kiftest::WriteFile(Path("c.ZRB_QIF"), b);
  const View v{102.25, 48.125, 2.0, 1.0};
  ImageWindow win(8, 6);
  SetView(win.ctx(), v);
  std::int16_t red[256], green[256], blue[256];
  // The three tables differ, so exchanged colour channels would be noticed: display value 10 must
  // appear as RGB(245, 6, 30).
  for (int i = 0; i < 256; ++i) {
    red[i] = static_cast<std::int16_t>(255 - i), green[i] = static_cast<std::int16_t>(i / 2 + 1);
    blue[i] = static_cast<std::int16_t>((i * 3) & 0xFF);
  }
  // The tables have to be in place before the draw, which turns display values into colours as it
  // paints. A load returns the number of entries taken.
  ASSERT_EQ(IMAGE_IO(win.ctx(), IMAGE_IO_LOAD_LUT, 1, 0, 0, 0, red), 256);
  ASSERT_EQ(IMAGE_IO(win.ctx(), IMAGE_IO_LOAD_LUT, 2, 0, 0, 0, green), 256);
  ASSERT_EQ(IMAGE_IO(win.ctx(), IMAGE_IO_LOAD_LUT, 3, 0, 0, 0, blue), 256);
  ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("c.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), 0);
  const auto values = Values(win.ctx());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int d = values[static_cast<std::size_t>(y * 8 + x)];
      // Where nothing was drawn there is no table colour to compare.
      if (d == 0) continue;
      EXPECT_EQ(win.Screen(x, y), RGB(red[d], green[d], blue[d])) << x << "," << y;
      EXPECT_EQ(win.Cache(x, y), RGB(red[d], green[d], blue[d])) << x << "," << y;
    }
  }

  // An RGB window: the caller's plane receives the display values.
  ImageWindow rgb(8, 6, 24);
  ASSERT_EQ(rgb.result(), 0);
  SetView(rgb.ctx(), v);
  ASSERT_EQ(KIF_DISP(rgb.ctx(), 2, Path("c.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), 0);
  // The bitmap holds three planes of 48 bytes one after the other. Plane 2 was asked for, so the
  // middle one receives the display values as they are, without the look-up tables, and its
  // neighbours stay 0.
  const std::size_t plane = 8 * 6;
  const IMAGE_CONTEXT* c = rgb.ctx();
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::size_t at = static_cast<std::size_t>(5 - y) * 8 + x;  // rows run bottom-up
      EXPECT_EQ(c->pixels[at], 0);
      EXPECT_EQ(c->pixels[plane + at], values[static_cast<std::size_t>(y * 8 + x)]) << x << "," << y;
      EXPECT_EQ(c->pixels[2 * plane + at], 0);
    }
  }
}

TEST_F(RasterRender, KifValueMappingPerType) {
  struct Case {
    int type, bytes;
    double vmin, vmax;
    std::vector<double> samples;
    std::vector<int> expected;
  };
  // Type 1 shows sample + 1. The other types stretch the valid range over 1..255 and round: 0.25
  // in -1..1 gives 1.25 / 2 x 254 + 1 = 159.75, shown as 160. Samples outside the range give 0,
  // and a range of no width gives 1 for its one valid value.
  const Case cases[] = {
      {1, 1, 0, 254, {0, 1, 254, 255}, {1, 2, 255, 0}},
      {1, 1, 0.9, 2.9, {0, 1, 2, 3}, {1, 2, 3, 0}},  // bounds are the truncations
      {2, 1, -100, 100, {-128, -100, 0, 100}, {0, 1, 128, 255}},
      {3, 2, 100, 100, {99, 100, 101, 0}, {0, 1, 0, 0}},
      {4, 2, -254, 0, {-254, -127, 0, 1}, {1, 128, 255, 0}},
      {5, 4, 0, 4e9, {0, 2e9, 4e9, 4294967295.0}, {1, 128, 255, 0}},
      {6, 4, -1000, 1000, {-1001, -1000, 0, 1000}, {0, 1, 128, 255}},
      {7, 4, 0.5, 1.5, {0.5, 1.0, 1.5, 1.6}, {1, 128, 255, 0}},
      {8, 8, -1, 1, {-1, 0.25, 1, -1.5}, {1, 160, 255, 0}},
  };
  for (const Case& cs : cases) {
    kiftest::Head h;
    h.first_col = 1, h.last_col = 4, h.first_row = 1, h.last_row = 1;
    h.data_type = static_cast<std::int16_t>(cs.type), h.bytes_per_sample = static_cast<std::int16_t>(cs.bytes);
    Bytes b = kiftest::MakeFile(h);
    kiftest::Chan ch;
    ch.data_type = h.data_type, ch.bytes_per_sample = h.bytes_per_sample;
    ch.valid_min = cs.vmin, ch.valid_max = cs.vmax;
    kiftest::PutChan(b, 1, ch);
    for (int c = 1; c <= 4; ++c) {
      const double s = cs.samples[c - 1];
      const std::size_t at = KifSampleAt(h, c, 1);
      // Each sample is written in the width and signedness of its type, so that for instance
      // 4294967295 tests an unsigned 32-bit read; taken as signed it would be -1.
      switch (cs.type) {
        case 1: b.u8(at, static_cast<std::uint8_t>(s)); break;
        case 2: b.i8(at, static_cast<std::int8_t>(s)); break;
        case 3: b.put(at, static_cast<std::uint16_t>(s)); break;
        case 4: b.i16(at, static_cast<std::int16_t>(s)); break;
        case 5: b.put(at, static_cast<std::uint32_t>(s)); break;
        case 6: b.i32(at, static_cast<std::int32_t>(s)); break;
        case 7: b.f32(at, static_cast<float>(s)); break;
        default: b.f64(at, s); break;
      }
    }
    kiftest::WriteFile(Path("t.ZRB_QIF"), b);
    ImageWindow win(4, 2);
    // One pixel per cell, with window pixel 0 on cell 1. The window is 2 rows high because its
    // last row is outside the draw area, leaving row 0 for the file's single row.
    SetView(win.ctx(), View{1, -1, 1, 1});
    ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("t.ZRB_QIF").c_str(), 1, 3, work_.data(), 65536), 0);
    const auto ids = Records(win.ctx());
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(ids[static_cast<std::size_t>(c)].value, cs.expected[static_cast<std::size_t>(c)])
          << "type " << cs.type << " sample " << cs.samples[static_cast<std::size_t>(c)];
      // Kind 1 marks the unscaled unsigned 8-bit channel and kind 2 the others. Pixels with value
      // 0 are left out, as nothing was drawn there.
      EXPECT_TRUE(cs.expected[static_cast<std::size_t>(c)] == 0 || ids[static_cast<std::size_t>(c)].kind == (cs.type == 1 ? 1 : 2));
    }
  }
}

TEST_F(RasterRender, KindOfLinkedAndScaledChannels) {
  const struct {
    std::uint8_t database;
    std::int16_t scaled;
    double divisor;
    int kind;
  } cases[] = {{0, 0, 0, 1}, {0, 1, 2, 2}, {0, 1, 0, 1}, {1, 0, 0, 3}};
  // The database byte gives kind 3. Without it, a scaled flag gives kind 2 only together with a
  // divisor other than 0; the third case, flagged but with divisor 0, falls back to kind 1.
  for (const auto& cs : cases) {
    kiftest::Head h;
    Bytes b = Strip8(h, 0, 255);
    b.u8(kiftest::ChanAt(1) + 133, cs.database);
    b.i16(kiftest::ChanAt(1) + 142, cs.scaled);
    b.f64(kiftest::ChanAt(1) + 152, cs.divisor);
    kiftest::WriteFile(Path("k.ZRB_QIF"), b);
    ImageWindow win(4, 3);
    // Puts pixel (0, 0) on the centre of cell (2, 3). Its sample 0 is valid and shows as 1, so a
    // record is certain to be written there.
    SetView(win.ctx(), View{104, 47, 2, 1});
    ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("k.ZRB_QIF").c_str(), 1, 9, work_.data(), 65536), 0);
    const PIXEL_ID id = Records(win.ctx())[0];
    EXPECT_EQ(id.kind, cs.kind) << int(cs.database) << cs.scaled << cs.divisor;
    EXPECT_EQ(id.entry, 9);
  }
}

// A tiled 8-bit file of 6 x 5 cells, valid range 1..255, with two
// overlapping tiles and a gap: tile A columns 1..3 rows 1..3, tile B columns
// 3..5 rows 2..5 (its sample 0 at column 3 row 2 leaves A's value), no tile
// over column 6 or rows 4..5 of columns 1..2.
struct TiledFile {
  kiftest::Head h;
  Bytes b;
  // The -1 fits the mapping used by the test: (-1 + 1) & 0xFF is 0, the value of a pixel that was
  // not drawn.
  std::vector<int> cells;  // the visible value of each cell, -1 for none
  int& Cell(int c, int r) { return cells[static_cast<std::size_t>((r - 1) * 6 + (c - 1))]; }

  TiledFile() {
    h.first_col = 1, h.last_col = 6, h.first_row = 1, h.last_row = 5;
    // A line size of 0 makes this a tiled file, whose samples lie in the tile records appended
    // below instead of in fixed lines.
    h.line_bytes = 0, h.origin_x = 0, h.origin_y = 10, h.cell_x = 1, h.cell_y = 1;
    b = kiftest::MakeFile(h);
    kiftest::Chan ch;
    ch.valid_min = 1, ch.valid_max = 255;
    kiftest::PutChan(b, 1, ch);
    cells.assign(30, -1);
    std::vector<std::uint8_t> a(9), t(12);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) a[static_cast<std::size_t>((r - 1) * 3 + (c - 1))] = static_cast<std::uint8_t>(10 * c + r), Cell(c, r) = 10 * c + r;
    // AppendTile gets the position of the previous record, 0 for the first tile, and returns its
    // own position. The chain gives the drawing order, so tile B, linked after A, is drawn over
    // it.
    const std::size_t first = kiftest::AppendTile(b, 0, 1, 3, 1, 3, 3, a);
    for (int r = 2; r <= 5; ++r)
      for (int c = 3; c <= 5; ++c) t[static_cast<std::size_t>((r - 2) * 3 + (c - 3))] = static_cast<std::uint8_t>(100 + 10 * c + r), Cell(c, r) = 100 + 10 * c + r;
    // Sample 0 is below the valid minimum of 1, so at (3, 2) tile A's 10 x 3 + 2 = 32 stays
    // visible in place of the 132 noted by the loop.
    t[0] = 0, Cell(3, 2) = 32;
    kiftest::AppendTile(b, first, 3, 5, 2, 5, 3, t);
  }
};

TEST_F(RasterRender, TiledFileOverlapsAndGaps) {
  TiledFile f;
  kiftest::WriteFile(Path("t.ZRB_QIF"), f.b);
  ImageWindow win(28, 22);
  // Four pixels to a cell, shifted by half a pixel so that no pixel point falls on a cell edge,
  // where the nearest cell would depend on rounding. The view also reaches a little past the file
  // on each side.
  SetView(win.ctx(), View{-0.125, 10.375, 0.25, 0.25});
  ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("t.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), 0);
  const Grid g{0, 10, 1, 1, 1, 6, 1, 5};
  EXPECT_IMAGE(win.ctx(), Expected(win.ctx(), g, [&](int c, int r) { return (f.Cell(c, r) + 1) & 0xFF; }));
  // The same through pieces of one sample.
  ImageWindow small(28, 22);
  SetView(small.ctx(), View{-0.125, 10.375, 0.25, 0.25});
  ASSERT_EQ(KIF_DISP(small.ctx(), 1, Path("t.ZRB_QIF").c_str(), 1, 0, work_.data(), 8), 0);
  EXPECT_EQ(Values(small.ctx()), Values(win.ctx()));
}

// Samples of every width drawn from overlapping tiles: a later tile's
// valid samples cover the earlier tile, its samples outside the valid range
// leave what lies below, and beside the tiles nothing is drawn. Tile A
// covers columns 1..3 of rows 1..3, tile B columns 2..4 of rows 2..4 with
// samples out of range at (2, 2), (3, 3) over A and at (4, 4) over nothing.
TEST_F(RasterRender, OverlappingTilesOfEverySampleSize) {
  struct Case {
    int type, bytes;  // bytes per sample, 2 for an 8-bit channel stored in 2-byte samples
    double invalid;   // a sample outside the valid range 0..254
  };
  // Each invalid sample can be stored in its own type and lies just or well outside 0..254; 254.5
  // and -0.5 check that the bounds are compared without truncating the sample.
  const Case cases[] = {{1, 1, 255}, {1, 2, 255}, {3, 2, 300}, {4, 2, -3}, {6, 4, 1000}, {7, 4, 254.5}, {8, 8, -0.5}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(testing::Message() << "type " << cs.type << ", " << cs.bytes << "-byte samples");
    kiftest::Head h;
    h.first_col = 1, h.last_col = 4, h.first_row = 1, h.last_row = 4;
    h.line_bytes = 0, h.origin_x = 0, h.origin_y = 10, h.cell_x = 1, h.cell_y = 1;
    h.data_type = static_cast<std::int16_t>(cs.type), h.bytes_per_sample = static_cast<std::int16_t>(cs.bytes);
    Bytes b = kiftest::MakeFile(h);
    kiftest::Chan ch;
    ch.data_type = h.data_type, ch.bytes_per_sample = h.bytes_per_sample;
    ch.valid_min = 0, ch.valid_max = 254;
    kiftest::PutChan(b, 1, ch);
    // Valid samples s show as s + 1 for every type with this range.
    auto sample = [&](bool b_tile, int c, int r) -> double {
      // Tile A holds values from 11 to 33 and tile B from 122 to 144, so a pixel shows at once
      // which tile it came from.
      if (!b_tile) return 10 * c + r;
      return (c == 2 && r == 2) || (c == 3 && r == 3) || (c == 4 && r == 4) ? cs.invalid : 100 + 10 * c + r;
    };
    auto tile = [&](bool b_tile, int fc, int fr) {
      // The filler matters for 8-bit samples stored in 2 bytes: only the first byte is set, and
      // the 0x77 left in the second would spoil the value if both were read.
      std::vector<std::uint8_t> data(static_cast<std::size_t>(9 * cs.bytes), 0x77);
      for (int r = fr; r < fr + 3; ++r) {
        for (int c = fc; c < fc + 3; ++c) {
          const double v = sample(b_tile, c, r);
          std::uint8_t* at = &data[static_cast<std::size_t>(((r - fr) * 3 + (c - fc)) * cs.bytes)];
          auto put = [at](auto x) { std::memcpy(at, &x, sizeof x); };
          switch (cs.type) {
            case 1: put(static_cast<std::uint8_t>(v)); break;
            case 3: put(static_cast<std::uint16_t>(v)); break;
            case 4: put(static_cast<std::int16_t>(v)); break;
            case 6: put(static_cast<std::int32_t>(v)); break;
            case 7: put(static_cast<float>(v)); break;
            default: put(v); break;
          }
        }
      }
      return data;
    };
    // The line size of a tile is in bytes, so the three columns are multiplied by the sample size.
    const std::size_t first = kiftest::AppendTile(b, 0, 1, 3, 1, 3, 3 * cs.bytes, tile(false, 1, 1));
    kiftest::AppendTile(b, first, 2, 4, 2, 4, 3 * cs.bytes, tile(true, 2, 2));
    kiftest::WriteFile(Path("o.ZRB_QIF"), b);

    auto value = [&](int c, int r) {
      const bool in_a = c <= 3 && r <= 3, in_b = c >= 2 && r >= 2;
      // Tile B decides first and A shows where B's sample is invalid: (3, 2) gives 132 + 1 = 133,
      // (2, 2) falls back to 22 + 1 = 23, and (4, 4), which A does not cover, gives 0.
      if (in_b && sample(true, c, r) != cs.invalid) return static_cast<int>(sample(true, c, r)) + 1;
      return in_a ? static_cast<int>(sample(false, c, r)) + 1 : 0;
    };
    const Grid g{0, 10, 1, 1, 1, 4, 1, 4};
    ImageWindow win(24, 20);
    SetView(win.ctx(), View{-0.125, 10.375, 0.25, 0.25});
    ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("o.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), 0);
    EXPECT_IMAGE(win.ctx(), Expected(win.ctx(), g, value));
    // The same through pieces of one sample.
    ImageWindow small(24, 20);
    SetView(small.ctx(), View{-0.125, 10.375, 0.25, 0.25});
    ASSERT_EQ(KIF_DISP(small.ctx(), 1, Path("o.ZRB_QIF").c_str(), 1, 0, work_.data(), 8), 0);
    EXPECT_EQ(Values(small.ctx()), Values(win.ctx()));
  }
}

TEST_F(RasterRender, RectangleLimitsAndRendererChoice) {
  kiftest::Head h;
  const Bytes b = Strip8(h, 0, 255);
  const std::string path = Path("r.ZRB_QIF");
  kiftest::WriteFile(path, b);
  const View v{101.25, 47.875, 0.5, 0.25};
  auto value = [&](int c, int r) { return (b.get<std::uint8_t>(KifSampleAt(h, c, r)) + 1) & 0xFF; };

  ImageWindow whole(24, 18);
  SetView(whole.ctx(), v);
  // Four zeros stand for no rectangle, so the image must be the same as an unrestricted draw.
  ASSERT_EQ(KIF_DISP_EXT(whole.ctx(), 1, path.c_str(), 1, 0, work_.data(), 65536, 0, 0, 0, 0), 0);
  EXPECT_IMAGE(whole.ctx(), Expected(whole.ctx(), GridOf(h), value));

  // x in [105, 109), y in [45.5, 47].
  ImageWindow part(24, 18);
  SetView(part.ctx(), v);
  ASSERT_EQ(KIF_DISP_EXT(part.ctx(), 1, path.c_str(), 1, 0, work_.data(), 65536, 105, 109, 45.5, 47), 0);
  std::vector<std::uint8_t> expected = Expected(part.ctx(), GridOf(h), value);
  for (int j = 0; j < 18; ++j) {
    for (int i = 0; i < 24; ++i) {
      const double x = v.xmin + i * v.px, y = v.ymax - j * v.py;
      // The rectangle selects by pixel point, not by cell: pixels outside it are cleared even when
      // their cell is partly inside.
      if (x < 105 || x >= 109 || y < 45.5 || y > 47) expected[static_cast<std::size_t>(j * 24 + i)] = 0;
    }
  }
  EXPECT_IMAGE(part.ctx(), expected);
}

// A seismic profile file: traces at columns 5..8, each a tile record of one
// column; the records have the first record's size but their own rows.
Bytes SeismicFile(kiftest::Head& h) {
  h.first_col = 5, h.last_col = 8, h.first_row = 1, h.last_row = 6;
  h.line_bytes = 0, h.origin_x = 0, h.origin_y = 0, h.cell_x = 1, h.cell_y = 1;
  Bytes b = kiftest::MakeFile(h);
  kiftest::Chan ch;
  // This kind name is what sets the file apart from an ordinary tiled one: CheckSeismicFileFormat
  // returns 1 for it and 0 for the plain strip file.
  ch.kind_name = "PROFILE SEISMIC";
  ch.valid_min = 0, ch.valid_max = 254;
  kiftest::PutChan(b, 1, ch);
  std::size_t prev = 0;
  for (int c = 5; c <= 8; ++c) {
    // Trace 6 starts one row late and trace 7 ends two rows early, so a renderer that took the
    // first record's rows for all traces would draw them wrongly.
    const int fr = c == 6 ? 2 : 1, lr = c == 7 ? 4 : 6;
    // Six bytes are stored for each trace, which keeps the records equal in size. Samples start at
    // index 0 with the trace's own first row: for trace 6, s[0] is row 2 with the value 62, and
    // the last byte stays unused.
    std::vector<std::uint8_t> s(6, 0);
    for (int r = fr; r <= lr; ++r) s[static_cast<std::size_t>(r - fr)] = static_cast<std::uint8_t>(10 * c + r);
    prev = kiftest::AppendTile(b, prev, c, c, fr, lr, 1, s);
  }
  return b;
}

TEST_F(RasterRender, SeismicDrawsEveryTraceRowByRow) {
  kiftest::Head h;
  const Bytes b = SeismicFile(h);
  const std::string path = Path("p.ZRB_QIF");
  kiftest::WriteFile(path, b);
  EXPECT_EQ(CheckSeismicFileFormat(path.c_str()), 1);

  ImageWindow win(10, 16);
  SetView(win.ctx(), View{4.25, -0.25, 0.5, 0.5});
  // The general entry point is given a seismic file here and must produce the trace image; the
  // part below calls KIF_DISP_SEIS directly.
  ASSERT_EQ(KIF_DISP_EXT(win.ctx(), 1, path.c_str(), 1, 2, work_.data(), 65536, 0, 0, 0, 0), 0);
  auto value = [&](int c, int r) {
    const int fr = c == 6 ? 2 : 1, lr = c == 7 ? 4 : 6;
    return r >= fr && r <= lr ? 10 * c + r + 1 : 0;
  };
  std::vector<std::uint8_t> expected = Expected(win.ctx(), GridOf(h), value);
  EXPECT_IMAGE(win.ctx(), expected);

  // With a rectangle: traces 6..7 only, rows down to y -3.
  ImageWindow part(10, 16);
  SetView(part.ctx(), View{4.25, -0.25, 0.5, 0.5});
  ASSERT_EQ(KIF_DISP_SEIS(part.ctx(), 1, path.c_str(), 1, 2, 5.5, 7.5, -3, -0.5), 0);
  for (int j = 0; j < 16; ++j) {
    for (int i = 0; i < 10; ++i) {
      const double x = 4.25 + 0.5 * i, y = -0.25 - 0.5 * j;
      // Narrows the image already checked: the pixel points left are x 5.75..7.25, traces 6 and 7,
      // and y -0.75..-2.75, rows 1 to 3.
      if (x < 5.5 || x >= 7.5 || y < -3 || y > -0.5) expected[static_cast<std::size_t>(j * 10 + i)] = 0;
    }
  }
  EXPECT_IMAGE(part.ctx(), expected);
}

TEST_F(RasterRender, FileWithoutGeoreferenceIsDrawnUpright) {
  kiftest::Head h;
  Bytes b = Strip8(h, 0, 255);
  b.u8(216, 0);  // coordinate kind 0: origin and cell sizes are not used
  kiftest::WriteFile(Path("n.ZRB_QIF"), b);
  ImageWindow win(16, 12);
  SetView(win.ctx(), View{1.25, -2.25, 0.5, 0.5});
  ASSERT_EQ(KIF_DISP(win.ctx(), 1, Path("n.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), 0);
  // Without a georeference, column c lies at x = c and row r at y = -r, so row numbers grow
  // downwards as in the file.
  const Grid upright{0, 0, 1, 1, h.first_col, h.last_col, h.first_row, h.last_row};
  const auto expected =
      Expected(win.ctx(), upright, [&](int c, int r) { return (b.get<std::uint8_t>(KifSampleAt(h, c, r)) + 1) & 0xFF; });
  EXPECT_IMAGE(win.ctx(), expected);
  // First row (row 3) at the top: window row 1 shows y -2.75, row 3.
  EXPECT_EQ(Values(win.ctx())[16 * 1 + 4], (b.get<std::uint8_t>(KifSampleAt(h, 3, 3)) + 1) & 0xFF);
}

TEST_F(RasterRender, KifErrorsAndCancel) {
  kiftest::Head h;
  Bytes b = Strip8(h, 0, 255);
  kiftest::WriteFile(Path("ok.ZRB_QIF"), b);
  ImageWindow win(8, 6);
  SetView(win.ctx(), View{101, 48, 2, 1});
  IMAGE_CONTEXT* ctx = win.ctx();
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("none.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), -21);
  EXPECT_EQ(CheckSeismicFileFormat(Path("none.ZRB_QIF").c_str()), -21);
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("ok.ZRB_QIF").c_str(), 2, 0, work_.data(), 65536), -6);
  // Four bytes of work buffer are refused, while the tests above draw with 8.
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("ok.ZRB_QIF").c_str(), 1, 0, work_.data(), 4), -6);
  EXPECT_EQ(CheckSeismicFileFormat(Path("ok.ZRB_QIF").c_str()), 0);

  Bytes old = b;
  // Changes the text at offset 16 of the header; the file is then reported as unsupported with
  // -23, apart from -21 for a missing and -22 for a damaged one.
  old.text(16, "3.0");
  kiftest::WriteFile(Path("old.ZRB_QIF"), old);
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("old.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), -23);
  Bytes cut = b;
  // Removes the end of the last row. The view reaches down to y 44, which is row 6, so the draw
  // needs those bytes and notices that they are gone.
  cut.data().resize(cut.size() - 3);
  kiftest::WriteFile(Path("cut.ZRB_QIF"), cut);
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("cut.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), -22);
  kiftest::WriteFile(Path("head.ZRB_QIF"), Bytes(100));
  EXPECT_EQ(CheckSeismicFileFormat(Path("head.ZRB_QIF").c_str()), -22);

  // A tile whose samples do not fit its record.
  TiledFile t;
  // The value goes into the first tile's record. The current view starts at x 101, far right of
  // this file's columns 1..6, so the error must come even though none of the tile would be
  // visible.
  t.b.i32(static_cast<std::size_t>(kiftest::DataOffset(t.h)) + 16, 40);
  kiftest::WriteFile(Path("bad.ZRB_QIF"), t.b);
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("bad.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), -22);

  // A cancel before the render: nothing reaches the window.
  ctx->escape = 1;
  EXPECT_EQ(KIF_DISP(ctx, 1, Path("ok.ZRB_QIF").c_str(), 1, 0, work_.data(), 65536), -2);
  EXPECT_EQ(ctx->escape, 0);
  // The window is shared by the failed draws above, so this also shows that they left no records
  // behind.
  for (std::uint8_t v : Values(ctx)) ASSERT_EQ(v, 0);
  kiftest::Head sh;
  kiftest::WriteFile(Path("p.ZRB_QIF"), SeismicFile(sh));
  SetView(ctx, View{4.25, -0.25, 0.5, 0.5});
  ctx->escape = 1;
  EXPECT_EQ(KIF_DISP_SEIS(ctx, 1, Path("p.ZRB_QIF").c_str(), 1, 0, 0, 0, 0, 0), -2);
}

// ---------------------------------------------------------------------------
// QAF files

// A QAF file of 4 x 3 cells (columns 3..6, rows 2..4) on the grid of
// origin (10, 20), cells 2 x 1.
Bytes Qaf(kiftest::QafHead& h, int type, int bytes, int channels = 1) {
  // Cell centres lie at x 16..22 and y 18..16.
  h.first_col = 3, h.last_col = 6, h.first_row = 2, h.last_row = 4;
  h.origin_x = 10, h.origin_y = 20, h.cell_x = 2, h.cell_y = 1;
  h.sample_type = static_cast<std::int16_t>(type), h.bytes_per_sample = static_cast<std::int16_t>(bytes);
  h.n_channels = channels;
  return kiftest::MakeQaf(h);
}

Grid GridOf(const kiftest::QafHead& h) {
  return Grid{h.origin_x, h.origin_y, h.cell_x, h.cell_y, h.first_col, h.last_col, h.first_row, h.last_row};
}

// In a window 24 pixels wide the view spans x 14.25..25.75 around the file's edges at 15 and 23.
// It starts just above the edge of row 2 at y 18.5, so one window row shows no file row at all.
const View kQafView{14.25, 18.625, 0.5, 0.25};  // from left of the file to right of it

TEST_F(RasterRender, QafEightBitWithBackgroundBesideTheFile) {
  kiftest::QafHead h;
  Bytes b = Qaf(h, 1, 1);
  kiftest::PutQafRange(b, 1, 0, 254);
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) b.u8(kiftest::QafSampleAt(h, c, r, 1), static_cast<std::uint8_t>(Sample8(c, r)));
  // Three cells get the limits: 254 shows as 255, 255 is out of range and shows as 0 rather than
  // as background, and 0 shows as 1, the same as the background.
  b.u8(kiftest::QafSampleAt(h, 4, 2, 1), 254);
  b.u8(kiftest::QafSampleAt(h, 5, 3, 1), 255);
  b.u8(kiftest::QafSampleAt(h, 6, 4, 1), 0);
  kiftest::WriteFile(Path("a.QAF"), b);
  ImageWindow win(24, 16);
  SetView(win.ctx(), kQafView);
  ASSERT_EQ(QAF_DISP(win.ctx(), 1, Path("a.QAF").c_str(), 1, 5, work_.data(), 65536), 0);
  // Background 0 in range: display value 1 beside the file on its rows.
  EXPECT_IMAGE(win.ctx(), Expected(
                              win.ctx(), GridOf(h),
                              [&](int c, int r) { return (b.get<std::uint8_t>(kiftest::QafSampleAt(h, c, r, 1)) + 1) & 0xFF; },
                              [](int, int) { return 1; }));
  // A QAF channel leaves kind 2 even for plain 8-bit samples, where an unscaled KIF channel leaves
  // kind 1.
  for (const PIXEL_ID& id : Records(win.ctx())) {
    ASSERT_TRUE(id.value == 0 || (id.entry == 5 && id.kind == 2));
  }
  // The draw area is recorded in the context: with 16 window rows it ends at row 14, since the
  // last row is not part of it.
  EXPECT_EQ(win.ctx()->area_x0, 0);
  EXPECT_EQ(win.ctx()->area_y1, 14);
}

TEST_F(RasterRender, QafValueMappingPerSampleType) {
  struct Case {
    int type, bytes;
    double vmin, vmax;
    std::vector<double> samples;  // columns 3..6
    std::vector<int> expected;
    // For the signed types the background is not the number 0: with -100..100 a 0 shows as 128,
    // yet the pixels beside the file show 0, and with -128..0 they show 1, as -128 does.
    int beside;  // display value of the background
  };
  // In the range 300..301.9 validity uses the truncated bounds, so 302 is out, while the stretch
  // uses the full width: 301 gives 1 / 1.9 x 254 + 1 = 134.7, shown as 135. A truncated width of 1
  // would have given 255.
  const Case cases[] = {
      {11, 1, -100, 100, {-128, -100, 0, 100}, {0, 1, 128, 255}, 0},
      {11, 1, -128, 0, {-128, -64, 0, 1}, {1, 128, 255, 0}, 1},
      {2, 2, 300, 301.9, {300, 301, 302, 0}, {1, 135, 0, 0}, 0},  // bounds 300..301
      {12, 2, -100, 100, {-32768, -100, 0, 100}, {0, 1, 128, 255}, 0},
      {4, 4, 0, 4e9, {0, 2e9, 4e9, 4294967295.0}, {1, 128, 255, 0}, 1},  // unsigned samples
      {14, 4, -1000, 1000, {-1001, -1000, 0, 1000}, {0, 1, 128, 255}, 0},
      {-4, 4, 5, 5, {5, 4.9, 5.1, 5}, {1, 0, 0, 1}, 0},
      {-8, 8, -1, 1, {-1, 0.25, 1, 2}, {1, 160, 255, 0}, 0},
  };
  for (const Case& cs : cases) {
    kiftest::QafHead h;
    Bytes b = Qaf(h, cs.type, cs.bytes);
    kiftest::PutQafRange(b, 1, cs.vmin, cs.vmax);
    // All rows repeat the same four samples, so the expected value depends on the column alone.
    for (int r = 2; r <= 4; ++r) {
      for (int c = 3; c <= 6; ++c) {
        const double s = cs.samples[static_cast<std::size_t>(c - 3)];
        const std::size_t at = kiftest::QafSampleAt(h, c, r, 1);
        switch (cs.type) {
          case 11: b.i8(at, static_cast<std::int8_t>(s)); break;
          case 2: b.put(at, static_cast<std::uint16_t>(s)); break;
          case 12: b.i16(at, static_cast<std::int16_t>(s)); break;
          case 4: b.put(at, static_cast<std::uint32_t>(s)); break;
          case 14: b.i32(at, static_cast<std::int32_t>(s)); break;
          case -4: b.f32(at, static_cast<float>(s)); break;
          default: b.f64(at, s); break;
        }
      }
    }
    kiftest::WriteFile(Path("v.QAF"), b);
    ImageWindow win(24, 16);
    SetView(win.ctx(), kQafView);
    ASSERT_EQ(QAF_DISP(win.ctx(), 1, Path("v.QAF").c_str(), 1, 0, work_.data(), 65536), 0) << cs.type;
    EXPECT_IMAGE(win.ctx(), Expected(
                                win.ctx(), GridOf(h), [&](int c, int) { return cs.expected[static_cast<std::size_t>(c - 3)]; },
                                [&](int, int) { return cs.beside; }));
  }
}

TEST_F(RasterRender, QafSecondChannelAndPieces) {
  // Four-channel doubles, 2,100 cells per row: a 65,536-byte buffer cannot
  // hold the visible part of a row.
  kiftest::QafHead h;
  // A row takes 2100 x 4 x 8 = 67,200 bytes, more than the 65,536 of the work buffer, so it has to
  // be read in pieces. The larger buffer below holds a whole row, and both images must agree.
  h.first_col = 1, h.last_col = 2100, h.first_row = 1, h.last_row = 3;
  h.n_channels = 4, h.sample_type = -8, h.bytes_per_sample = 8, h.cell_x = 1, h.cell_y = 1;
  Bytes b = kiftest::MakeQaf(h);
  kiftest::PutQafRange(b, 2, 0, 254);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2100; ++c)
      for (int n = 1; n <= 4; ++n) b.f64(kiftest::QafSampleAt(h, c, r, n), n == 2 ? (c + r) % 255 : 999);
  kiftest::WriteFile(Path("d.QAF"), b);
  const View v{0.75, -0.25, 1, 0.5};
  std::vector<unsigned char> big(1 << 20);
  ImageWindow whole(2104, 8), pieces(2104, 8);
  SetView(whole.ctx(), v);
  SetView(pieces.ctx(), v);
  ASSERT_EQ(QAF_DISP(whole.ctx(), 1, Path("d.QAF").c_str(), 2, 0, big.data(), static_cast<int>(big.size())), 0);
  ASSERT_EQ(QAF_DISP(pieces.ctx(), 1, Path("d.QAF").c_str(), 2, 0, work_.data(), 65536), 0);
  // The background shows as 0 here although the range starts at 0, as it does for the 8-byte type
  // in the table of sample types.
  const auto expected = Expected(
      whole.ctx(), GridOf(h), [](int c, int r) { return (c + r) % 255 + 1; }, [](int, int) { return 0; });
  EXPECT_EQ(Values(whole.ctx()), expected);
  EXPECT_EQ(Values(pieces.ctx()), expected);
}

TEST_F(RasterRender, QafRepeatedRowsCompositeFromTheFileValues) {
  // Mean compositing: each file row covers two window rows whose old values
  // differ; both must be combined with the file's display value.
  kiftest::QafHead h;
  Bytes b = Qaf(h, 1, 1);
  kiftest::PutQafRange(b, 1, 0, 254);
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) b.u8(kiftest::QafSampleAt(h, c, r, 1), 100);
  kiftest::WriteFile(Path("m.QAF"), b);
  ImageWindow win(6, 8);
  IMAGE_CONTEXT* ctx = win.ctx();
  // Mode 32 combines a new value with the one already in the window by taking their mean, so the
  // order of reading and writing rows affects the result.
  ctx->mode = 32;
  SetView(ctx, View{15.5, 18.25, 2, 0.5});  // window rows 0, 1 show file row 2
  // The two window rows that share file row 2 start from different values, 1 and 200, so each
  // result shows which old value went into it.
  std::vector<std::uint8_t> old(6, 1);
  ASSERT_EQ(IMAGE_IO(ctx, IMAGE_IO_WRITE_RAW, 0, 0, 0, 6, old.data()), 6);
  std::fill(old.begin(), old.end(), 200);
  ASSERT_EQ(IMAGE_IO(ctx, IMAGE_IO_WRITE_RAW, 0, 1, 0, 6, old.data()), 6);
  ASSERT_EQ(QAF_DISP(ctx, 1, Path("m.QAF").c_str(), 1, 0, work_.data(), 65536), 0);
  const auto v = Values(ctx);
  EXPECT_EQ(v[1], 51);       // (101 + 1) / 2
  // 150.5 is rounded up. If the second row had started from the first one's result, it would hold
  // (51 + 200) / 2 = 125.
  EXPECT_EQ(v[6 + 1], 151);  // (101 + 200) / 2, not from the row above's result
}

TEST_F(RasterRender, QafFileWithoutGeoreferenceIsDrawnUpright) {
  kiftest::QafHead h;
  Bytes b = Qaf(h, 1, 1);
  b.i16(216, 0);
  // A minimum of 1 puts the background 0 out of range, so the pixels beside the file stay 0.
  // Samples are not stretched: the 32 of cell (3, 2) shows as 33 even with this narrower range.
  kiftest::PutQafRange(b, 1, 1, 254);
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) b.u8(kiftest::QafSampleAt(h, c, r, 1), static_cast<std::uint8_t>(10 * c + r));
  kiftest::WriteFile(Path("n.QAF"), b);
  ImageWindow win(12, 10);
  SetView(win.ctx(), View{2.25, -1.25, 0.5, 0.5});
  ASSERT_EQ(QAF_DISP(win.ctx(), 1, Path("n.QAF").c_str(), 1, 0, work_.data(), 65536), 0);
  const Grid upright{0, 0, 1, 1, 3, 6, 2, 4};
  EXPECT_IMAGE(win.ctx(), Expected(
                              win.ctx(), upright, [](int c, int r) { return 10 * c + r + 1; },
                              [](int, int) { return 0; }));
}

TEST_F(RasterRender, QafNothingVisibleErrorsAndCancel) {
  kiftest::QafHead h;
  Bytes b = Qaf(h, 1, 1, 2);
  kiftest::PutQafRange(b, 1, 0, 254);
  kiftest::WriteFile(Path("q.QAF"), b);
  ImageWindow win(8, 6);
  IMAGE_CONTEXT* ctx = win.ctx();
  const std::string path = Path("q.QAF");
  // Wholly left and wholly right of the view.
  for (double xmin : {-100.0, 100.0}) {
    SetView(ctx, View{xmin, 18.625, 1, 1});
    EXPECT_EQ(QAF_DISP(ctx, 1, path.c_str(), 1, 0, work_.data(), 65536), 0);
  }
  for (std::uint8_t v : Values(ctx)) ASSERT_EQ(v, 0);
  SetView(ctx, kQafView);
  EXPECT_EQ(QAF_DISP(ctx, 1, Path("none.QAF").c_str(), 1, 0, work_.data(), 65536), -121);
  EXPECT_EQ(QAF_DISP(ctx, 1, path.c_str(), 3, 0, work_.data(), 65536), -6);
  // One byte is less than a cell of this two-channel file takes.
  EXPECT_EQ(QAF_DISP(ctx, 1, path.c_str(), 1, 0, work_.data(), 1), -6);
  // QAF errors are the KIF codes less 100: -121 for a missing file, -122 for one that ends too
  // early, and -123 when the text at its start is not the expected one.
  kiftest::WriteFile(Path("short.QAF"), Bytes(200));
  EXPECT_EQ(QAF_DISP(ctx, 1, Path("short.QAF").c_str(), 1, 0, work_.data(), 65536), -122);
  Bytes other = b;
  other.text(0, "Kor-V Image");
  kiftest::WriteFile(Path("o.QAF"), other);
  EXPECT_EQ(QAF_DISP(ctx, 1, Path("o.QAF").c_str(), 1, 0, work_.data(), 65536), -123);
  Bytes cut = b;
  // A row is 4 cells of 2 one-byte channels, so exactly row 4 is missing.
  cut.data().resize(cut.size() - 8);  // the last row
  kiftest::WriteFile(Path("cut.QAF"), cut);
  // The step of 1.0 is needed to reach the missing row: with kQafView's 0.25 these 6 window rows
  // would end at file row 2 and the draw would not touch the cut.
  SetView(ctx, View{14.25, 18.625, 0.5, 1.0});
  EXPECT_EQ(QAF_DISP(ctx, 1, Path("cut.QAF").c_str(), 1, 0, work_.data(), 65536), -122);
  Bytes odd = b;
  // A 3 in the 16-bit field at offset 52 does not make the file invalid; the call returns 0.
  odd.i16(52, 3);
  kiftest::WriteFile(Path("odd.QAF"), odd);
  EXPECT_EQ(QAF_DISP(ctx, 1, Path("odd.QAF").c_str(), 1, 0, work_.data(), 65536), 0);

  // A cancel before the first line: nothing is written.
  ImageWindow fresh(8, 6);
  SetView(fresh.ctx(), kQafView);
  fresh.ctx()->escape = 1;
  EXPECT_EQ(QAF_DISP(fresh.ctx(), 1, path.c_str(), 1, 0, work_.data(), 65536), -2);
  for (std::uint8_t v : Values(fresh.ctx())) ASSERT_EQ(v, 0);
}

}  // namespace
