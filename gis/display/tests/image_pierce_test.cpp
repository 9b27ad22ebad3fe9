// Values of image layers at map points and window points, checked against
// an independent reader: GDAL reads the same cells through raw VRTs that
// describe the KIF files from their header fields (one per strip file, one
// per tile of a tiled file, mosaicked with gdalbuildvrt).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/image_io.h"
#include "gis/display/image_window.h"
#include "gis/display/layer_render.h"
#include "gis/display/paint.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/tests/outside_tool.h"
#include "gis/display/value_query.h"

namespace {

using kiftest::Bytes;

// The grid of the test images: 12 x 8 cells of 8 x 6 map units.
constexpr int kCol0 = 3, kCol1 = 14, kRow0 = 2, kRow1 = 9;
constexpr double kOriginX = 1000, kOriginY = 5000, kCellX = 8, kCellY = 6;

// Every cell its own value, neighbours different; valid range 1..254.
std::uint8_t CellSample(int c, int r) { return static_cast<std::uint8_t>(1 + (c * 7 + r * 13) % 250); }

kiftest::Head GridHead(bool tiled) {
  kiftest::Head h;
  h.first_col = kCol0, h.last_col = kCol1, h.first_row = kRow0, h.last_row = kRow1;
  h.origin_x = kOriginX, h.origin_y = kOriginY, h.cell_x = kCellX, h.cell_y = kCellY;
  if (tiled) h.line_bytes = 0;
  return h;
}

Bytes ImageBytes(const kiftest::Head& h, const kiftest::Chan& ch) {
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, ch);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  return b;
}

kiftest::Chan ByteChannel() {
  kiftest::Chan ch;
  ch.valid_min = 1, ch.valid_max = 254;
  return ch;
}

// The tiles of the tiled image; cells 11..14 x 6..9 stay uncovered.
struct Tile {
  int c0, c1, r0, r1;
};
constexpr Tile kTiles[] = {{3, 8, 2, 5}, {9, 14, 2, 5}, {3, 10, 6, 9}};

void WriteStripImage(const std::string& path) {
  const kiftest::Head h = GridHead(false);
  Bytes b = ImageBytes(h, ByteChannel());
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  for (int r = kRow0; r <= kRow1; ++r)
    for (int c = kCol0; c <= kCol1; ++c)
      b.u8(data + static_cast<std::size_t>((r - kRow0) * (kCol1 - kCol0 + 1) + (c - kCol0)), CellSample(c, r));
  kiftest::WriteFile(path, b);
}

void WriteTiledImage(const std::string& path) {
  Bytes b = ImageBytes(GridHead(true), ByteChannel());
  std::size_t prev = 0;
  for (const Tile& t : kTiles) {
    std::vector<std::uint8_t> data;
    for (int r = t.r0; r <= t.r1; ++r)
      for (int c = t.c0; c <= t.c1; ++c) data.push_back(CellSample(c, r));
    prev = kiftest::AppendTile(b, prev, t.c0, t.c1, t.r0, t.r1, t.c1 - t.c0 + 1, data);
  }
  kiftest::WriteFile(path, b);
}

// A raw VRT of the cells first_col..last_col x first_row..last_row stored
// row by row from `offset`, each row `line` bytes apart.
void WriteRawVrt(const std::string& vrt, const std::string& source, int c0, int c1, int r0, int r1,
                 std::int64_t offset, int line) {
  std::ostringstream s;
  s.precision(17);
  s << "<VRTDataset rasterXSize=\"" << c1 - c0 + 1 << "\" rasterYSize=\"" << r1 - r0 + 1 << "\">\n"
    << "  <GeoTransform>" << kOriginX + (c0 - 0.5) * kCellX << ", " << kCellX << ", 0, "
    << kOriginY - (r0 - 0.5) * kCellY << ", 0, " << -kCellY << "</GeoTransform>\n"
    << "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
    << "    <SourceFilename relativeToVRT=\"0\">" << source << "</SourceFilename>\n"
    << "    <ImageOffset>" << offset << "</ImageOffset>\n"
    << "    <PixelOffset>1</PixelOffset>\n"
    << "    <LineOffset>" << line << "</LineOffset>\n"
    << "  </VRTRasterBand>\n</VRTDataset>\n";
  std::ofstream(vrt) << s.str();
}

// The VRT of an image file, its description read from the file's bytes.
std::string DescribeForGdal(const std::string& path, const std::string& vrt) {
  const Bytes b = kiftest::ReadFile(path);
  const int c0 = b.get<std::int32_t>(32), c1 = b.get<std::int32_t>(36);
  const int r0 = b.get<std::int32_t>(40), r1 = b.get<std::int32_t>(44);
  const std::int32_t data = b.get<std::int32_t>(220), line = b.get<std::int32_t>(224);
  if (line != 0) {
    WriteRawVrt(vrt, path, c0, c1, r0, r1, data, line);
    return vrt;
  }
  // Tiled: one raw VRT per tile record, mosaicked in chain order.
  std::string tiles;
  for (std::int64_t at = data; at + 108 <= static_cast<std::int64_t>(b.size());) {
    const auto p = static_cast<std::size_t>(at);
    const std::string one = vrt + "." + std::to_string(at) + ".vrt";
    WriteRawVrt(one, path, b.get<std::int32_t>(p), b.get<std::int32_t>(p + 4), b.get<std::int32_t>(p + 8),
                b.get<std::int32_t>(p + 12), at + 108, b.get<std::int32_t>(p + 16));
    tiles += " " + tooltest::ShellWord(one);
    at = b.get<std::int32_t>(p + 24);
  }
  tooltest::Run("gdalbuildvrt -q " + tooltest::ShellWord(vrt) + tiles);
  return vrt;
}

// GDAL's values (0 outside the image and where no tile lies) at the points.
std::vector<int> GdalValues(const std::string& vrt, const std::vector<std::pair<double, double>>& pts,
                            const std::string& scratch) {
  std::ostringstream s;
  s.precision(17);
  for (const auto& [x, y] : pts) s << x << " " << y << "\n";
  std::ofstream(scratch) << s.str();
  const std::vector<std::string> lines = tooltest::Lines(
      tooltest::Run("gdallocationinfo -valonly -geoloc " + tooltest::ShellWord(vrt) + " < " + tooltest::ShellWord(scratch)));
  std::vector<int> out;
  for (const std::string& line : lines) out.push_back(line.empty() ? 0 : std::stoi(line));
  EXPECT_EQ(out.size(), pts.size());
  out.resize(pts.size());
  return out;
}

class ImagePierce : public layertest::GisTest {
 protected:
  void SetUp() override {
    layertest::GisTest::SetUp();
    KRV_NEED_TOOLS({"gdallocationinfo", "gdal-bin"}, {"gdalbuildvrt", "gdal-bin"});
  }
};

// Points just inside each edge of chosen cells, points on neither side of
// the image, and the cells the tiles leave uncovered.
std::vector<std::pair<double, double>> EdgePoints() {
  const int cells[][2] = {{3, 2}, {8, 5}, {9, 5}, {9, 6}, {10, 6}, {11, 6}, {14, 2}, {14, 9}, {7, 7}, {3, 9}};
  const double ex = 0.01 * kCellX, ey = 0.01 * kCellY;
  std::vector<std::pair<double, double>> pts;
  for (const auto& c : cells) {
    const double cx = kOriginX + c[0] * kCellX, cy = kOriginY - c[1] * kCellY;
    pts.push_back({cx - kCellX / 2 + ex, cy});
    pts.push_back({cx + kCellX / 2 - ex, cy});
    pts.push_back({cx, cy + kCellY / 2 - ey});
    pts.push_back({cx, cy - kCellY / 2 + ey});
  }
  // Just outside the first and last columns and rows.
  pts.push_back({kOriginX + (kCol0 - 0.5) * kCellX - ex, kOriginY - 4 * kCellY});
  pts.push_back({kOriginX + (kCol1 + 0.5) * kCellX + ex, kOriginY - 4 * kCellY});
  pts.push_back({kOriginX + 5 * kCellX, kOriginY - (kRow0 - 0.5) * kCellY + ey});
  pts.push_back({kOriginX + 5 * kCellX, kOriginY - (kRow1 + 0.5) * kCellY - ey});
  return pts;
}

TEST_F(ImagePierce, MapPointsReadTheCellGdalReads) {
  WriteStripImage(Path("strip.ZRB_QIF"));
  WriteTiledImage(Path("tiled.ZRB_QIF"));
  ASSERT_EQ(GIS_Insert("strip", Path("strip.ZRB_QIF").c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("tiled", Path("tiled.ZRB_QIF").c_str(), 1), 2);
  const std::vector<std::pair<double, double>> pts = EdgePoints();
  for (const char* name : {"strip", "tiled"}) {
    SCOPED_TRACE(name);
    const std::string file = Path(std::string(name) + ".ZRB_QIF");
    const std::vector<int> gdal = GdalValues(DescribeForGdal(file, file + ".vrt"), pts, Path("points.txt"));
    for (std::size_t i = 0; i < pts.size(); ++i) {
      int out[2] = {-7, -7};
      const int r = GIS_Pierce(out, 1, name, pts[i].first, pts[i].second, 0);
      // No data (outside the image, or no tile there): 0, nothing written.
      EXPECT_EQ(r, gdal[i] != 0 ? 1 : 0) << "point " << i << " " << pts[i].first << ", " << pts[i].second;
      EXPECT_EQ(out[0], gdal[i] != 0 ? gdal[i] : -7) << "point " << i;
      EXPECT_EQ(out[1], -7);
    }
  }
}

// Windows on the two images; pixel centres never fall on a cell edge.
TEST_F(ImagePierce, WindowPointsAgreeWithGdalAndWithThePaint) {
  WriteStripImage(Path("strip.ZRB_QIF"));
  WriteTiledImage(Path("tiled.ZRB_QIF"));
  ASSERT_EQ(GIS_Insert("strip", Path("strip.ZRB_QIF").c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("tiled", Path("tiled.ZRB_QIF").c_str(), 1), 2);
  ImageWindow strip_win(64, 40), tiled_win(64, 40);
  const struct {
    const char* name;
    int slot;
    ImageWindow* win;
  } layers[] = {{"strip", 0, &strip_win}, {"tiled", 1, &tiled_win}};
  for (const auto& l : layers) {
    ASSERT_EQ(Image_Win2(l.win->hwnd(), 1011, 1137, 4937.75, 4996.25), 0);
    ASSERT_EQ(Image_Entry_Add(l.win->hwnd(), l.name, 1, 0, 0, 0, 0, 0, 0, 0, 1), 0);
    ASSERT_GE(Image_Paint(l.win->hwnd()), 0);
  }
  std::vector<std::pair<int, int>> pixels;
  std::vector<std::pair<double, double>> map;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) {
      const int pt[2] = {x, y};
      double m[2];
      ASSERT_EQ(Client_2_Map(strip_win.hwnd(), m, pt), 0);
      pixels.push_back({x, y});
      map.push_back({m[0], m[1]});
    }
  for (const auto& l : layers) {
    SCOPED_TRACE(l.name);
    const std::string file = Path(std::string(l.name) + ".ZRB_QIF");
    const std::vector<int> gdal = GdalValues(DescribeForGdal(file, file + ".vrt"), map, Path("points.txt"));
    int with_value = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const int pt[2] = {pixels[i].first, pixels[i].second};
      GIS_ENTRY found[3];
      int count = -1;
      // Only the layer this window shows.
      ASSERT_EQ(GIS_Image_Pierce(found, &count, l.win->ctx(), pt, 1), 0);
      ASSERT_EQ(count, gdal[i] != 0 ? 1 : 0) << "pixel " << pt[0] << ", " << pt[1];
      if (count == 1) {
        EXPECT_STREQ(found[0].name, l.name);
      }
      PIXEL_VALUE v;
      const int kind = Image_Get_Value(&v, l.win->ctx(), pt[0], pt[1]);
      if (gdal[i] == 0) {
        EXPECT_EQ(kind, 0) << "pixel " << pt[0] << ", " << pt[1];
        continue;
      }
      ++with_value;
      // 8-bit classes: the text is the sample.
      ASSERT_EQ(kind, 1) << "pixel " << pt[0] << ", " << pt[1];
      char want[32];
      std::snprintf(want, sizeof want, "%3d", gdal[i]);
      EXPECT_STREQ(v.text, want) << "pixel " << pt[0] << ", " << pt[1];
      GIS_ENTRY e;
      EXPECT_EQ(Image_Get_Entry(&e, l.win->ctx(), pt[0], pt[1]), l.slot);
      EXPECT_STREQ(e.name, l.name);
    }
    EXPECT_GT(with_value, 300);
  }
  // Not restricted to the window's layers: both images where both hold data.
  const int pt[2] = {10, 10};
  GIS_ENTRY found[3];
  int count = -1;
  ASSERT_EQ(GIS_Image_Pierce(found, &count, strip_win.ctx(), pt, 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(found[0].name, "strip");
  EXPECT_STREQ(found[1].name, "tiled");
}

// Wider channels are scaled from their valid range to 0..255; values that
// cannot be told give nothing.
TEST_F(ImagePierce, WideSamplesAreScaledFromTheValidRange) {
  struct Case {
    const char* what;
    std::int16_t type, bytes;
    double valid_min, valid_max;
    double sample;
    int result;    // of GIS_Pierce
    int value;     // written when result is 1
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"unsigned 16-bit, middle of the range", 3, 2, 1000, 2020, 1510, 1, 128},      // 510 x 0.25 = 127.5
      {"unsigned 16-bit at the top", 3, 2, 1000, 2020, 2020, 1, 255},
      {"signed 16-bit below zero", 4, 2, -510, 0, -255, 1, 128},
      {"signed 8-bit is its own value", 2, 1, -100, 100, -42, 1, -42},
      {"float", 7, 4, 0, 2.55, 1.0, 1, 100},
      {"single-valued range scales by 0", 7, 4, 5, 5, 5, 1, 0},
      {"outside the valid range", 3, 2, 1000, 2020, 999, 0, 0},
      {"float that is not a number", 7, 4, -1e30, 1e30, nan, 0, 0},
      {"double", 8, 8, -1, 1, 0, 1, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kiftest::Head h;
    h.first_col = 1, h.last_col = 2, h.first_row = 1, h.last_row = 1;
    h.origin_x = 0, h.origin_y = 10, h.cell_x = 1, h.cell_y = 1;
    h.data_type = c.type, h.bytes_per_sample = c.bytes;
    kiftest::Chan ch;
    ch.data_type = c.type, ch.bytes_per_sample = c.bytes, ch.valid_min = c.valid_min, ch.valid_max = c.valid_max;
    Bytes b = ImageBytes(h, ch);
    const std::size_t at = static_cast<std::size_t>(kiftest::DataOffset(h)) + static_cast<std::size_t>(c.bytes);
    switch (c.type) {
      case 2: b.i8(at, static_cast<std::int8_t>(c.sample)); break;
      case 3: b.put<std::uint16_t>(at, static_cast<std::uint16_t>(c.sample)); break;
      case 4: b.i16(at, static_cast<std::int16_t>(c.sample)); break;
      case 7: b.f32(at, static_cast<float>(c.sample)); break;
      default: b.f64(at, c.sample); break;
    }
    GIS_Destroy(nullptr);
    ASSERT_EQ(GIS_Create(nullptr), 0);
    kiftest::WriteFile(Path("wide.ZRB_QIF"), b);
    ASSERT_EQ(GIS_Insert("wide", Path("wide.ZRB_QIF").c_str(), 1), 1);
    int out = -7;
    EXPECT_EQ(GIS_Pierce(&out, 1, "wide", 2.2, 8.9, 0), c.result);  // column 2, row 1
    EXPECT_EQ(out, c.result == 1 ? c.value : -7);
  }
}

// Layers other than KIF images: a QAF image is read through its own
// reader, a data log and a vector set are passed over, and only layers
// whose extent holds the point are opened.
TEST_F(ImagePierce, OtherLayerKindsUnderThePoint) {
  kiftest::QafHead q;
  q.first_col = 1, q.last_col = 4, q.first_row = 1, q.last_row = 3, q.n_channels = 2;
  q.sample_type = 2, q.bytes_per_sample = 2, q.origin_x = 0, q.origin_y = 40, q.cell_x = 10, q.cell_y = 10;
  Bytes b = kiftest::MakeQaf(q);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  b.put<std::uint16_t>(kiftest::QafSampleAt(q, 2, 1, 2), 900);  // channel 2 of column 2, row 1 only
  kiftest::WriteFile(Path("two.QAF"), b);
  layertest::WriteLog(Path("track.ZRB_LOG"), 7, 0, 100, 0, 100);
  ASSERT_EQ(GIS_Insert("chan1", Path("two.QAF").c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("log", Path("track.ZRB_LOG").c_str(), 0), 2);
  ASSERT_EQ(GIS_Insert("chan2", Path("two.QAF").c_str(), 2), 3);

  ImageWindow win(50, 50);
  ASSERT_EQ(Image_Win2(win.hwnd(), 0, 49, 0, 49), 0);
  const auto pierce = [&](double x, double y, std::vector<std::string>* names) {
    const double m[2] = {x, y};
    int pt[2];
    EXPECT_EQ(Map_2_Client(win.hwnd(), pt, m), 0);
    GIS_ENTRY found[4];
    int count = -1;
    const int r = GIS_Image_Pierce(found, &count, win.ctx(), pt, 0);
    names->clear();
    for (int i = 0; i < count; ++i) names->push_back(found[i].name);
    return r;
  };
  std::vector<std::string> names;
  EXPECT_EQ(pierce(20, 30, &names), 0);  // column 2, row 1
  EXPECT_EQ(names, std::vector<std::string>{"chan2"});
  EXPECT_EQ(pierce(30, 30, &names), 0);  // column 3: zero in both channels
  EXPECT_TRUE(names.empty());

  int out = 0;
  EXPECT_EQ(GIS_Pierce(&out, 1, "chan2", 20, 30, 0), -6);
  EXPECT_EQ(GIS_Pierce(&out, 1, "log", 20, 30, 0), -6);
  EXPECT_EQ(GIS_Pierce(&out, 1, "nothing", 20, 30, 0), -16);

  // A layer whose file went away ends the call with the open error.
  WriteStripImage(Path("gone.ZRB_QIF"));
  ASSERT_EQ(GIS_Insert("gone", Path("gone.ZRB_QIF").c_str(), 1), 4);
  ASSERT_EQ(::unlink(Path("gone.ZRB_QIF").c_str()), 0);
  EXPECT_EQ(pierce(20, 30, &names), 0);  // the image's extent lies elsewhere: not opened
  const double inside[2] = {1040, 4970};
  int pt[2];
  ASSERT_EQ(Image_Win2(win.hwnd(), 1000, 1049, 4950, 4999), 0);
  ASSERT_EQ(Map_2_Client(win.hwnd(), pt, inside), 0);
  GIS_ENTRY found[4];
  int count = -1;
  EXPECT_EQ(GIS_Image_Pierce(found, &count, win.ctx(), pt, 0), -21);
  EXPECT_EQ(GIS_Pierce(&out, 1, "gone", 1040, 4970, 0), -21);
}

TEST_F(ImagePierce, BadArguments) {
  WriteStripImage(Path("strip.ZRB_QIF"));
  ASSERT_EQ(GIS_Insert("strip", Path("strip.ZRB_QIF").c_str(), 1), 1);
  ImageWindow win(20, 20);
  const int pt[2] = {1, 1};
  GIS_ENTRY found[2];
  int count = 5;
  int out = -7;
  EXPECT_EQ(GIS_Pierce(nullptr, 1, "strip", 1040, 4970, 0), -6);
  EXPECT_EQ(GIS_Pierce(&out, 0, "strip", 1040, 4970, 0), -6);
  EXPECT_EQ(GIS_Pierce(&out, 1, nullptr, 1040, 4970, 0), -16);
  EXPECT_EQ(out, -7);
  EXPECT_EQ(GIS_Image_Pierce(found, &count, nullptr, pt, 0), -4);
  EXPECT_EQ(GIS_Image_Pierce(nullptr, &count, win.ctx(), pt, 0), -6);
  EXPECT_EQ(GIS_Image_Pierce(found, nullptr, win.ctx(), pt, 0), -6);
  EXPECT_EQ(GIS_Image_Pierce(found, &count, win.ctx(), nullptr, 0), -6);
  IMAGE_CONTEXT unregistered{};
  EXPECT_EQ(GIS_Image_Pierce(found, &count, &unregistered, pt, 0), -4);
  EXPECT_EQ(count, 5);
}

}  // namespace
