// Image files whose headers declare what the files do not hold: map file
// identification, the KIF renderers and the value query refuse each with
// their code at once, leave the file as it was and draw nothing.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/image_io.h"
#include "gis/display/map_file_id.h"
#include "gis/display/raster_render.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/value_query.h"

namespace {

using kiftest::Bytes;

// Limits of an image: columns fc..lc, rows fr..lr.
struct Limits {
  std::int32_t fc, lc, fr, lr;
};

constexpr Limits kForwards{1, 4, 1, 3};

kiftest::Head HeadOf(const Limits& l, bool tiled) {
  kiftest::Head h;
  h.first_col = l.fc, h.last_col = l.lc, h.first_row = l.fr, h.last_row = l.lr;
  h.origin_x = 0, h.origin_y = 0, h.cell_x = 1, h.cell_y = 1;
  if (tiled) h.line_bytes = 0;
  return h;
}

Bytes WithChannel(Bytes b, const char* kind) {
  kiftest::Chan ch;
  ch.kind_name = kind;
  ch.valid_min = 0, ch.valid_max = 254;
  kiftest::PutChan(b, 1, ch);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  return b;
}

// An 8-bit strip image whose header declares `declared`; its data area is
// that of a 4 x 3 image, so that only the limits are hostile.
Bytes Strip(const Limits& declared) {
  Bytes b = WithChannel(kiftest::MakeFile(HeadOf(kForwards, false)), "");
  b.i32(32, declared.fc);
  b.i32(36, declared.lc);
  b.i32(40, declared.fr);
  b.i32(44, declared.lr);
  return b;
}

// A tiled 8-bit image declaring `declared`, with one 2 x 2 tile at columns
// and rows 1..2.
Bytes Tiled(const Limits& declared) {
  Bytes b = WithChannel(kiftest::MakeFile(HeadOf(declared, true)), "");
  kiftest::AppendTile(b, 0, 1, 2, 1, 2, 2, {10, 20, 30, 40});
  return b;
}

// A seismic profile declaring `declared`, with traces at columns 1..4 of
// rows 1..3.
Bytes Seismic(const Limits& declared) {
  Bytes b = WithChannel(kiftest::MakeFile(HeadOf(declared, true)), "PROFILE SEISMIC");
  std::size_t prev = 0;
  for (int c = 1; c <= 4; ++c) prev = kiftest::AppendTile(b, prev, c, c, 1, 3, 1, {11, 22, 33});
  return b;
}

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

Bytes Version30(Bytes b) {
  b.text(16, "3.0");
  return b;
}

class HostileImages : public layertest::GisTest {
 protected:
  std::vector<unsigned char> work_ = std::vector<unsigned char>(65536);
};

TEST_F(HostileImages, RefusedAtOnceWithTheirCodesAndLeftAsTheyWere) {
  IMAGE_CONTEXT* ctx = nullptr;  // a fresh window for each case
  auto check = [](const std::string& path) {
    GIS_ENTRY e;
    return GIS_File_Check(&e, nullptr, path.c_str(), 1);
  };
  auto disp = [&](const std::string& path) { return KIF_DISP(ctx, 1, path.c_str(), 1, 0, work_.data(), 65536); };
  auto disp2 = [&](const std::string& path) {
    return KIF_DISP2(ctx, 1, path.c_str(), 1, 0, work_.data(), 65536, 0.5, 4.5, -3.5, -0.5);
  };
  auto ext = [&](const std::string& path) {
    return KIF_DISP_EXT(ctx, 1, path.c_str(), 1, 0, work_.data(), 65536, 0, 0, 0, 0);
  };
  auto seis = [&](const std::string& path) { return KIF_DISP_SEIS(ctx, 1, path.c_str(), 1, 0, 0, 0, 0, 0); };
  // The layer "img" is inserted from a sound image; the hostile bytes then
  // replace its file.
  auto pierce = [](const std::string&) {
    int out[1];
    return GIS_Pierce(out, 1, "img", 1, -1, 0);
  };

  const Limits rows_back{1, 4, 3, 1}, cols_back{4, 1, 1, 3};
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<int(const std::string&)> call;
    int code;
  };
  const Case cases[] = {
      {"strip, rows backwards: identification", Strip(rows_back), check, -22},
      {"strip, columns backwards: identification", Strip(cols_back), check, -22},
      {"strip a byte short: identification", Cut(Strip(kForwards), 1), check, -22},
      {"tiled, rows backwards: identification", Tiled(rows_back), check, -22},
      {"tiled, columns backwards: identification", Tiled(cols_back), check, -22},
      {"version 3.0, rows backwards: identification, not upgraded", Version30(Tiled(rows_back)), check, -22},
      {"version 3.0 strip a byte short: identification, not upgraded", Version30(Cut(Strip(kForwards), 1)), check, -22},
      {"tiled, rows backwards: KIF_DISP", Tiled(rows_back), disp, -22},
      {"tiled, columns backwards: KIF_DISP2", Tiled(cols_back), disp2, -22},
      {"seismic, columns backwards: KIF_DISP_EXT", Seismic(cols_back), ext, -22},
      {"seismic, rows backwards: KIF_DISP_SEIS", Seismic(rows_back), seis, -22},
      {"tiled, columns backwards: pierce", Tiled(cols_back), pierce, -22},
  };
  const std::string path = Path("img.ZRB_QIF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GIS_Delete("img");
    kiftest::WriteFile(path, Tiled(kForwards));
    ASSERT_EQ(GIS_Insert("img", path.c_str(), 1), 1);
    kiftest::WriteFile(path, c.bytes);
    // A view over the whole image, cells 4 pixels wide.
    ImageWindow win(32, 24);
    ctx = win.ctx();
    ctx->view_xmin = -0.875, ctx->view_px = 0.25, ctx->view_xmax = ctx->view_xmin + 31 * ctx->view_px;
    ctx->view_ymax = 0.875, ctx->view_py = 0.25, ctx->view_ymin = ctx->view_ymax - 23 * ctx->view_py;

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c.call(path), c.code);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
    EXPECT_TRUE(kiftest::ReadFile(path).data() == c.bytes.data()) << "the file changed";
    std::vector<PIXEL_ID> ids(static_cast<std::size_t>(ctx->width));
    int drawn = 0;
    for (int y = 0; y < ctx->height; ++y) {
      ASSERT_EQ(IMAGE_IO(ctx, IMAGE_IO_READ_IDS, 0, y, 0, ctx->width, ids.data()), ctx->width);
      for (const PIXEL_ID& id : ids) drawn += id.value != 0;
    }
    EXPECT_EQ(drawn, 0);
  }
}

// Tiled images are written sparsely: an image declaring a billion columns
// and rows with one small tile (or four traces) is identified, drawn and
// queried by what its records hold, at the cost of those records.
TEST_F(HostileImages, SparseImageOfHugeExtentIsDrawnByItsRecords) {
  const Limits huge{1, 1000000000, 1, 1000000000};
  const std::string tiled = Path("sparse.ZRB_QIF"), seismic = Path("profile.ZRB_QIF");
  kiftest::WriteFile(tiled, Tiled(huge));
  kiftest::WriteFile(seismic, Seismic(Limits{1, 1000000000, 1, 3}));
  const auto t0 = std::chrono::steady_clock::now();

  GIS_ENTRY e;
  ASSERT_EQ(GIS_File_Check(&e, nullptr, tiled.c_str(), 1), 0);
  EXPECT_EQ(e.xmax, 1e9 + 0.5);
  ASSERT_EQ(GIS_Insert("sparse", tiled.c_str(), 1), 1);
  int out[1] = {0};
  EXPECT_EQ(GIS_Pierce(out, 1, "sparse", 2, -1, 0), 1);
  EXPECT_EQ(out[0], 20);

  // Cells 4 pixels wide: the tile's four cells cover 8 x 8 pixels.
  auto draw = [&](const std::string& path, double xmin, double ymax, double p, std::vector<std::uint8_t>& values) {
    ImageWindow win(32, 24);
    IMAGE_CONTEXT* ctx = win.ctx();
    ctx->view_xmin = xmin, ctx->view_px = p, ctx->view_xmax = xmin + 31 * p;
    ctx->view_ymax = ymax, ctx->view_py = p, ctx->view_ymin = ymax - 23 * p;
    const int rc = KIF_DISP_EXT(ctx, 1, path.c_str(), 1, 0, work_.data(), 65536, 0, 0, 0, 0);
    std::vector<PIXEL_ID> ids(32);
    values.clear();
    for (int y = 0; y < 24; ++y) {
      EXPECT_EQ(IMAGE_IO(ctx, IMAGE_IO_READ_IDS, 0, y, 0, 32, ids.data()), 32);
      for (const PIXEL_ID& id : ids) values.push_back(id.value);
    }
    return rc;
  };
  auto drawn = [](const std::vector<std::uint8_t>& v) { return std::count_if(v.begin(), v.end(), [](int x) { return x != 0; }); };
  std::vector<std::uint8_t> v;
  ASSERT_EQ(draw(tiled, -0.875, 0.875, 0.25, v), 0);
  EXPECT_EQ(drawn(v), 64);
  EXPECT_EQ(v[7 * 32 + 7], 11);    // cell (1, 1)
  EXPECT_EQ(v[11 * 32 + 11], 41);  // cell (2, 2)
  // The whole declared extent: the tile is less than a pixel.
  ASSERT_EQ(draw(tiled, 0, 0, 1e9 / 31, v), 0);
  EXPECT_LE(drawn(v), 1);
  // Four traces of a profile declaring a billion.
  ASSERT_EQ(draw(seismic, 0.5625, -0.5625, 0.125, v), 0);
  EXPECT_EQ(drawn(v), 31 * 23);  // the view's last column, at view_xmax, is not drawn
  EXPECT_EQ(v[19 * 32 + 27], 34);  // trace 4, row 3
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
}

}  // namespace
