// A host's map with its furniture: a KIF image of UTM zone 31 in a project,
// shown in an image window whose draw callback adds the grid, the
// graticule and the world lines before the copy to the screen. The result
// is written to map_furniture.png in the build folder for people to look
// at.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/layer_render.h"
#include "gis/display/map_grids.h"
#include "gis/display/paint.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/tests/world_line_bytes.h"
#include "gis/display/world_lines.h"
#include "platform/gdi/gui_app.h"

namespace {

// The test counts pixels of exactly these colours. No component of any of them is 20, while the
// image palette holds 20 in its first table throughout, so palette colours cannot be mistaken for
// lines.
constexpr COLORREF kGridColour = RGB(255, 210, 0), kGratColour = RGB(240, 240, 240), kCoastColour = RGB(255, 60, 60);

// What the callback draws, copied into the window's callback data.
struct Furniture {
  // The path is stored inside the block and not as a pointer or string object, since the block is
  // handed over as plain bytes with its size.
  char world_lines[260];
  alignas(8) unsigned char buf[1024];
};

// Draws grid, graticule and world lines in turn, later ones over earlier ones, and stops at the
// first non-zero code, which it returns. GRATINIT must come before WDB_DRAW, which takes its
// projection from the graticule's spec.
int DrawFurniture(IMAGE_CONTEXT* ctx, void* data) {
  auto* f = static_cast<Furniture*>(data);
  GRID_SPEC grid{};
  grid.colour = static_cast<std::int32_t>(kGridColour);
  grid.major_labels = 1;
  GRAT_SPEC grat;
  std::memset(&grat, 0, sizeof grat);
  grat.colour = static_cast<std::int32_t>(kGratColour);
  int r = GRIDINIT(ctx, &grid);
  if (r == 0) r = GRID_DRW(ctx, &grid);
  if (r == 0) r = GRATINIT(ctx, &grat);
  if (r == 0) r = GRAT_DRW(ctx, &grat);
  if (r == 0)
    r = WDB_DRAW(ctx, &grat.forward, &grat.inverse, grat.proj_type, static_cast<int>(kCoastColour), f->world_lines,
                 f->buf, sizeof f->buf);
  return r;
}

// 160 x 120 cells of 2500 m from (300000, 5800000): deeper towards the
// south-east.
void WriteSeabed(const std::string& path) {
  kiftest::Head h;
  h.first_col = 0, h.last_col = 159, h.first_row = 0, h.last_row = 119;
  // The origin is the centre of the first cell, half a cell (1250 m) in from the corner at 300000,
  // 5800000.
  h.origin_x = 301250, h.origin_y = 5798750, h.cell_x = 2500, h.cell_y = 2500;
  kiftest::Bytes b = kiftest::MakeFile(h);
  kiftest::Chan ch;
  ch.title = "Depth";
  ch.valid_min = 0, ch.valid_max = 254;
  kiftest::PutChan(b, 1, ch);
  layertest::Bytes geo(512);
  geo.text(36, "UTM Zone 31");
  geo.i32(80, 2);
  geo.i32(84, 31);
  geo.i32(92, 3503);
  layertest::PutBytes(b, 1280, geo);
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  for (int r = 0; r < 120; ++r)
    for (int c = 0; c < 160; ++c) b.u8(data + static_cast<std::size_t>(r * 160 + c), static_cast<std::uint8_t>(20 + (r + c) / 2));
  // Three tables of 256 two-byte entries follow one another, hence the steps of 512 bytes. Samples
  // run from 20 to 20 + 278 / 2 = 159, so the second table falls from 190 to 121 and the third
  // from 249 to 202 across the picture.
  const std::size_t lut = kiftest::ChanAt(1) + 256;
  for (int v = 0; v < 256; ++v) {
    b.i16(lut + 2 * static_cast<std::size_t>(v), static_cast<std::int16_t>(20));
    b.i16(lut + 512 + 2 * static_cast<std::size_t>(v), static_cast<std::int16_t>(200 - v / 2));
    b.i16(lut + 1024 + 2 * static_cast<std::size_t>(v), static_cast<std::int16_t>(255 - v / 3));
  }
  kiftest::WriteFile(path, b);
}

class MapFurnitureScene : public layertest::GisTest {};

TEST_F(MapFurnitureScene, GridGraticuleAndWorldLinesOverAnImage) {
  WriteSeabed(Path("seabed.ZRB_QIF"));
  wdbtest::File lines;
  std::vector<wdbtest::LonLat> coast;
  // Thirteen points zigzag from 1.2, 52.3 to 4.8, 50.62, with each odd point raised by 0.05. The
  // other lines are a closed ring, whose first point is repeated at the end, and a line of a
  // single point.
  for (int k = 0; k <= 12; ++k) coast.push_back({1.2 + 0.3 * k, 52.3 - 0.14 * k + (k % 2 ? 0.05 : 0.0)});
  lines.lines = {wdbtest::Line(coast), wdbtest::Line({{2.7, 51.3}, {3.3, 51.1}, {3.1, 50.9}, {2.7, 51.3}}),
                 wdbtest::Line({{2.2, 50.4}})};
  kiftest::WriteFile(Path("coast.wdb"), lines.Build());

  ImageWindow win(400, 300);
  const HWND h = win.hwnd();
  ASSERT_EQ(win.result(), 0);
  ASSERT_EQ(GIS_Insert("seabed", Path("seabed.ZRB_QIF").c_str(), 1), 1);
  // The view equals the image's extent, 400 x 300 km on 400 x 300 pixels, so a pixel is 1000 m
  // both ways and the image fills the window.
  ASSERT_EQ(Image_Win(h, 300000, 700000, 5500000, 5800000), 0);
  ASSERT_EQ(Image_Entry_Add(h, "seabed", 1, 0, 0, 0, 0, 0, 0, 0, 1), 0);
  Furniture data{};
  std::snprintf(data.world_lines, sizeof data.world_lines, "%s", Path("coast.wdb").c_str());
  ASSERT_EQ(Image_Function_Add(h, DrawFurniture, 0, &data, sizeof data), 0);
  ASSERT_EQ(Image_Paint(h), 1);

  int grid = 0, grat = 0, coast_pixels = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const COLORREF c = win.Cache(x, y);
      grid += c == kGridColour;
      grat += c == kGratColour;
      coast_pixels += c == kCoastColour;
      // Equal pixels on screen and in the cache show that the callback's drawing was finished
      // before the copy.
      ASSERT_EQ(win.Screen(x, y), c) << x << "," << y;
    }
  EXPECT_GT(grid, 1000);
  EXPECT_GT(grat, 1000);
  EXPECT_GT(coast_pixels, 150);
  ASSERT_NE(plat::WindowScreenImage(h, false), nullptr);
  EXPECT_TRUE(plat::SaveScreenImage(h, KRV_BINARY_DIR "/map_furniture.png"));
}

}  // namespace
