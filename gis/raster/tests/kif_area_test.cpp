// Class counts and areas of a channel: the class rules, polygons, geographic
// cell areas, the stored tables, bad input, and gdalinfo -hist on a raw VRT
// of the same file as the independent count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_area.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/kif_vrt.h"
#include "gis/raster/tests/raster_ops_fixture.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::Head;
using kiftest::MakeStrip;
using kiftest::PutSample;
using kiftest::ReadFile;
using kiftest::WriteFile;

// Square of the sphere radius that the expected areas of geographic cells below are built on.
constexpr double kR2 = 6372148.8 * 6372148.8;
constexpr double kDeg = M_PI / 180;

// Runs each count on a small file built in a temporary directory. The result tables are members,
// so a test can inspect them after Area returns and can fill them beforehand to see whether a call
// wrote to them.
class KifArea : public kiftest::TempDir {
 protected:
  // Runs KIF_AREA over the whole channel (or the polygon) of `path`.
  int Area(const std::string& path, double lo, double hi, const std::vector<double>& poly = {}, int bufsize = 64) {
    // The vector gets at least one byte so that data() is usable, while KIF_AREA still receives
    // bufsize unchanged and can judge a size that is too small.
    std::vector<char> buf(static_cast<std::size_t>(std::max(bufsize, 1)));
    // The polygon is a flat list of x, y pairs, so its point count is half the size. Zero points
    // with a null pointer stand for the whole channel.
    return KIF_AREA(area_, hist_, lo, hi, path.c_str(), 1, static_cast<int>(poly.size() / 2),
                    poly.empty() ? nullptr : poly.data(), buf.data(), bufsize);
  }
  // Rows and columns count from 1 and a cell covers 2 * 0.5 = 1 unit of area, so in these grids a
  // class's area equals its cell count.
  static Head Grid(int cols, int rows) {
    Head h;
    h.first_col = 1, h.last_col = cols, h.first_row = 1, h.last_row = rows;
    h.origin_x = 0, h.origin_y = 0, h.cell_x = 2, h.cell_y = 0.5;
    return h;
  }
  double area_[256];
  ULONG hist_[256];
};

TEST_F(KifArea, EightBitClassesAreTheStoredValues) {
  // The valid range 1 to 255 leaves out the untouched background. Only classes 7 and 255 receive
  // cells, and the expected return value of 2 is the number of classes found.
  Bytes b = MakeStrip(Grid(5, 3), 1, 1, 255);
  PutSample(b, 1, 1, 1, 7);
  PutSample(b, 1, 2, 1, 7);
  PutSample(b, 1, 5, 3, 7);
  PutSample(b, 1, 3, 2, 255);
  WriteFile(Path("a.kif"), b);
  // A buffer of 3 bytes reads each row of 5 in two pieces.
  ASSERT_EQ(Area(Path("a.kif"), 0, 0, {}, 3), 2);
  EXPECT_EQ(hist_[0], 0u) << "cells holding 0 lie outside the valid range";
  EXPECT_EQ(hist_[7], 3u);
  EXPECT_EQ(hist_[255], 1u);
  EXPECT_DOUBLE_EQ(area_[7], 3 * 2 * 0.5);
  EXPECT_DOUBLE_EQ(area_[255], 2 * 0.5);
}

// A value v within lo..hi falls in class 1 + 254 * (v - lo) / (hi - lo): 15 over 10..20 gives 1 +
// 127 = 128. Valid values outside lo..hi go to class 0, and values outside the channel's own range
// are not counted at all. Passing lo above hi, as in 1, -1, selects the channel's range.
TEST_F(KifArea, OtherTypesAreClassedOverTheRange) {
  struct Case {
    const char* what;
    int type;
    double vmin, vmax, lo, hi;
    std::vector<std::pair<double, int>> value_class;  // value, class (-1: not counted)
  } cases[] = {
      {"float over its valid range", 7, 0, 254, 1, -1, {{0, 1}, {254, 255}, {127, 128}, {300, -1}}},
      {"double over the caller's range", 8, -1e9, 1e9, 10, 20, {{10, 1}, {20, 255}, {15, 128}, {9.9, 0}, {25, 0}}},
      {"signed 16-bit, out of range to class 0", 4, -32767, 32767, -100, 154, {{-100, 1}, {0, 101}, {-32767, 0}}},
      {"unsigned 32-bit far above the range", 5, 0, 4294967295.0, 0, 254, {{4294967295.0, 0}, {3, 4}}},
      {"a one-value range puts everything in class 1", 6, -5, 5, 3, 3, {{-5, 1}, {5, 1}}},
      {"signed 8-bit, the background outside the range", 2, -127, 127, -127, 127, {{-128, -1}, {127, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One column per listed value leaves no background cell to disturb the expected table.
    Bytes b = MakeStrip(Grid(static_cast<int>(c.value_class.size()), 1), c.type, c.vmin, c.vmax);
    int col = 1;
    for (const auto& [v, cls] : c.value_class) PutSample(b, 1, col++, 1, v);
    WriteFile(Path("t.kif"), b);
    ASSERT_GE(Area(Path("t.kif"), c.lo, c.hi), 1);
    std::vector<ULONG> expected(256, 0);
    for (const auto& [v, cls] : c.value_class)
      if (cls >= 0) ++expected[static_cast<std::size_t>(cls)];
    // Comparing all 256 entries also catches a value that should have been skipped but was put in
    // some class, including class 0.
    EXPECT_EQ(std::vector<ULONG>(hist_, hist_ + 256), expected);
  }
}

TEST_F(KifArea, RefusesBadArguments) {
  Bytes b = MakeStrip(Grid(4, 4), 7, 0, 10);
  WriteFile(Path("f.kif"), b);
  Bytes inverted = MakeStrip(Grid(4, 4), 7, 10, 0);
  WriteFile(Path("inverted.kif"), inverted);
  Bytes scaled = MakeStrip(Grid(4, 4), 7, 0, 10);
  scaled.i16(ChanAt(1) + 142, 2);
  WriteFile(Path("scaled.kif"), scaled);
  // Five points with the last repeating the first. The y values are negative because rows run
  // downwards from origin y = 0.
  const std::vector<double> square = {1, -1, 5, -1, 5, -2, 1, -2, 1, -1};
  // Most cases pass 1, -1 so that the channel's own range applies and only the named defect can
  // cause the refusal. The 3-byte buffer fails here because a float sample takes 4 bytes, though
  // it suffices for the 8-bit test above.
  struct Case {
    const char* what;
    std::string file;
    double lo, hi;
    std::vector<double> poly;
    int bufsize;
    int result;
  } cases[] = {
      {"three points", "f.kif", 1, -1, {1, -1, 5, -1, 1, -1}, 64, -6},
      {"not closed", "f.kif", 1, -1, {1, -1, 5, -1, 5, -2, 1, -3}, 64, -6},
      {"a point not finite", "f.kif", 1, -1, {1, -1, 5, NAN, 5, -2, 1, -1}, 64, -6},
      {"buffer below one sample", "f.kif", 1, -1, {}, 3, -6},
      {"caller's range not finite", "f.kif", 0, INFINITY, {}, 64, -6},
      {"channel range inverted", "inverted.kif", 1, -1, {}, 64, -6},
      {"scaled above 1", "scaled.kif", 1, -1, {}, 64, -6},
      {"no such file", "none.kif", 1, -1, {}, 64, -21},
      {"the closed square is fine", "f.kif", 1, -1, square, 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Area(Path(c.file), c.lo, c.hi, c.poly, c.bufsize), c.result);
  }
}

TEST_F(KifArea, PolygonCountsTheCellsOfItsIntervals) {
  // Cells are 2 wide and 0.5 high; row r's centre line lies at y = -0.5 r.
  Bytes b = MakeStrip(Grid(10, 8), 1, 1, 255);
  // With the same valid value in every cell, hist_[9] depends on the polygon alone.
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 10; ++c) PutSample(b, 1, c, r, 9);
  WriteFile(Path("p.kif"), b);
  // A triangle: on row r its interval runs from x = 2.5 to x = 2.5 + 2 (r - 1.5) for r >= 2
  // (down to y = -4.2), each end in the cell that holds it.
  const std::vector<double> tri = {2.5, -0.75, 2.5, -4.2, 2.5 + 2 * (4.2 / 0.5 - 1.5), -4.2, 2.5, -0.75};
  ASSERT_EQ(Area(Path("p.kif"), 0, 0, tri), 1);
  ULONG expected = 0;
  for (int r = 2; r <= 8; ++r) {
    // Row 2 ends at x = 3.5, in column trunc(1.75 + 0.5) = 2, and starts in column trunc(1.25 +
    // 0.5) = 1, so it has 2 cells. Row r has r cells in this way, 35 in all for rows 2 to 8. Row
    // 1, at y = -0.5, lies above the apex.
    const double x1 = 2.5 + 2 * (r - 1.5);
    const long c0 = std::lround(std::trunc(2.5 / 2 + 0.5)), c1 = std::min<long>(10, long(std::trunc(x1 / 2 + 0.5)));
    expected += static_cast<ULONG>(c1 - c0 + 1);
  }
  EXPECT_EQ(hist_[9], expected);

  // The previous call left real counts behind, so marker values are needed to tell untouched
  // tables from cleared or refilled ones.
  for (double& v : area_) v = -7;
  for (ULONG& v : hist_) v = 7;
  const std::vector<double> away = {100, 100, 101, 100, 101, 101, 100, 100};
  EXPECT_EQ(Area(Path("p.kif"), 0, 0, away), 0);
  EXPECT_EQ(hist_[9], 7u) << "a polygon that misses the image leaves the tables";
  EXPECT_EQ(area_[0], -7);
}

TEST_F(KifArea, GeographicCellsTakeTheAreaOfTheirRow) {
  // One column, rows every 7.5 degrees from 0 to 82.5 (cell 0.01 degrees):
  // each row's value is its row number, so its class holds its area.
  Head h;
  h.coord_kind = 1;
  h.first_col = 1, h.last_col = 1, h.first_row = 0, h.last_row = 8250;
  h.origin_x = 10, h.origin_y = 82.5, h.cell_x = 0.01, h.cell_y = 0.01;
  Bytes b = MakeStrip(h, 3, 1, 65535);
  const int rows_of_interest[] = {8250, 7500, 3000, 0};  // latitude 0, 7.5, 52.5, 82.5
  // The values are 12, 11, 5 and 1 for the four rows. Rows not written here stay outside the valid
  // range 1 to 65535 and add nothing.
  for (int r : rows_of_interest) PutSample(b, 1, 1, r, 1 + r / 750);
  WriteFile(Path("g.kif"), b);
  ASSERT_EQ(Area(Path("g.kif"), 0, 254), 4);
  const double dl = 0.01 * kDeg;
  for (int r : rows_of_interest) {
    const double lat = 82.5 - 0.01 * r;
    // Exact area of a cell on a sphere: radius squared times the width in radians times the
    // difference of the sines of its upper and lower edges.
    const double exact = kR2 * dl * (std::sin((lat + 0.005) * kDeg) - std::sin((lat - 0.005) * kDeg));
    // Over the range 0..254 a class is the value plus 1, so row 3000 holds 5 and lands in class 6.
    const int cls = 1 + r / 750 + 1;
    ASSERT_EQ(hist_[cls], 1u) << lat;
    EXPECT_NEAR(area_[cls] / exact, 1, 1e-6) << "latitude " << lat;
  }
  // The flat product exceeds the exact band area by about dl * dl / 24, or 1.3e-9 relative. That
  // passes the 1e-6 tolerance above but not this comparison, which therefore pins the cosine form
  // of the cell area.
  EXPECT_DOUBLE_EQ(area_[1 + 8250 / 750 + 1], kR2 * dl * dl) << "on the equator";
}

TEST_F(KifArea, GeographicCellsAtSixtyDegreesHoldHalfTheEquatorArea) {
  Head h;
  h.coord_kind = 1;
  h.first_col = 1, h.last_col = 1, h.first_row = 0, h.last_row = 6;
  // Rows are 10 degrees apart, so row 0 lies at latitude 60 and row 6 on the equator. One cell in
  // each makes the area ratio cos 60 = 0.5.
  h.origin_x = 0, h.origin_y = 60, h.cell_x = 0.5, h.cell_y = 10;
  Bytes b = MakeStrip(h, 1, 1, 255);
  PutSample(b, 1, 1, 0, 60);
  PutSample(b, 1, 1, 6, 1);
  WriteFile(Path("g.kif"), b);
  ASSERT_EQ(Area(Path("g.kif"), 0, 0), 2);
  EXPECT_NEAR(area_[60] / area_[1], 0.5, 1e-12);
}

TEST_F(KifArea, DimensionStoresTheTablesInTheChannelBlock) {
  Bytes b = MakeStrip(Grid(3, 2), 1, 1, 255);
  b.i32(48, 1);
  PutSample(b, 1, 1, 1, 4);
  PutSample(b, 1, 2, 2, 4);
  PutSample(b, 1, 3, 2, 200);
  WriteFile(Path("d.kif"), b);
  for (int via_object = 0; via_object < 2; ++via_object) {
    SCOPED_TRACE(via_object ? "C_KIF::Dimension" : "KIF_DIM");
    // The file is written afresh on each pass, so the second cannot succeed on tables stored by
    // the first.
    WriteFile(Path("d.kif"), b);
    if (via_object) {
      C_KIF k;
      ASSERT_EQ(k.Open(Path("d.kif").c_str(), 1, 1, nullptr), 0);
      ASSERT_EQ(k.Dimension(), 0);
      KIF_CHAN_HEAD head;
      EXPECT_NE(k.GetChanHeader(&head), 0) << "the object is closed";
    } else {
      ASSERT_EQ(KIF_DIM(Path("d.kif").c_str(), 1), 0);
    }
    const Bytes out = ReadFile(Path("d.kif"));
    // The counts start at 3584 in the channel block as 256 four-byte integers, which places the
    // 256 doubles of areas at 3584 + 1024 = 4608.
    EXPECT_EQ(out.get<std::uint32_t>(ChanAt(1) + 3584 + 4 * 4), 2u);
    EXPECT_EQ(out.get<std::uint32_t>(ChanAt(1) + 3584 + 4 * 200), 1u);
    EXPECT_EQ(out.get<std::uint32_t>(ChanAt(1) + 3584), 0u);
    EXPECT_DOUBLE_EQ(out.get<double>(ChanAt(1) + 4608 + 8 * 4), 2.0);
    EXPECT_DOUBLE_EQ(out.get<double>(ChanAt(1) + 4608 + 8 * 200), 1.0);
  }
  EXPECT_EQ(KIF_DIM(Path("d.kif").c_str(), 2), -6);
}

TEST_F(KifArea, DamagedFilesGiveTheirCodes) {
  Bytes good = MakeStrip(Grid(20, 20), 1, 1, 255);
  Bytes truncated = good;
  truncated.data().resize(good.size() - 30);
  Bytes banner = good;
  banner.text(0, "Kor-W");
  Bytes tiled = MakeStrip(Grid(20, 20), 1, 1, 255);
  tiled.i32(224, 0);
  Bytes wide = good;
  wide.i32(36, 0x7FFFFFF0);  // far more columns than the file holds
  struct Case {
    const char* what;
    Bytes* file;
    int result;
  } cases[] = {{"cut short", &truncated, -22},
               {"not an image", &banner, -23},
               {"tiled: no rows", &tiled, 0},
               {"columns beyond the file", &wide, -22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("x.kif"), *c.file);
    EXPECT_EQ(Area(Path("x.kif"), 1, -1, {}, 4096), c.result);
  }
}

TEST_F(KifArea, CancelStopsTheCount) {
  WriteFile(Path("c.kif"), MakeStrip(Grid(4, 4), 1, 1, 255));
  GIS_Escape(1);
  EXPECT_EQ(Area(Path("c.kif"), 1, -1), -2);
  // The cancel request outlasts the call, so it must be cleared or later counts in this process
  // could stop too. The check above is an EXPECT, so this line runs even if it fails.
  GIS_Escape(0);
}

// ---------------------------------------------------------------------------
// gdalinfo -hist on the same samples

// (GDAL 3.6 has no signed 8-bit type; that type's classes are in the table
// above.)
TEST_F(KifArea, CountsAsGdalHistogramDoes) {
  KRV_NEED_TOOLS({"gdalinfo", "gdal-bin"}, {"gdal_translate", "gdal-bin"});
  struct Case {
    int type;
    double vmin, vmax, lo, hi;
    double nodata;  // stored where the file has no data
  } cases[] = {
      {1, 1, 255, 0, 0, 0}, {3, 0, 60000, 1000, 1254, 65535},
      {4, -3000, 3000, -127, 127, -32768}, {6, -1e6, 1e6, -254, 254, 5e6},    {7, -500, 500, -50.8, 50.8, -1000},
      {8, -1e300, 1e300, 0, 2540, -1e301},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    Bytes b = MakeStrip(Grid(37, 23), c.type, c.vmin, c.vmax);
    // Values at class centres of the range, spread over it, and no-data.
    const double step = (c.hi - c.lo) / 254;
    for (int r = 1; r <= 23; ++r) {
      for (int col = 1; col <= 37; ++col) {
        const int cls = 1 + (r * 37 + col * 11) % 255;
        // About one cell in 13 gets the no-data value, which in each case lies outside vmin..vmax,
        // so KIF_AREA skips it just as GDAL does.
        const bool empty = (r * 7 + col) % 13 == 0;
        // Values sit at class centres so that rounding at class borders cannot make the two counts
        // differ. For type 6 the step is 2, and class 128 gets -254 + 127 * 2 = 0.
        PutSample(b, 1, col, r, empty ? c.nodata : c.type == 1 ? cls : c.lo + (cls - 1) * step);
      }
    }
    WriteFile(Path("h.kif"), b);
    ASSERT_GE(Area(Path("h.kif"), c.lo, c.hi, {}, 4096), 1);
    kiftest::RawLayout layout;
    ASSERT_TRUE(kiftest::ReadRawLayout(Path("h.kif"), &layout));
    std::string vrt = kiftest::RawVrt(Path("h.kif"), layout, kiftest::GdalType(c.type));
    std::ostringstream nodata;
    // Seventeen digits let a double survive the trip through text, so GDAL compares against the
    // same no-data value that was stored.
    nodata.precision(17);
    nodata << "    <NoDataValue>" << c.nodata << "</NoDataValue>\n";
    vrt.insert(vrt.find("    <SourceFilename"), nodata.str());
    std::ofstream(Path("h.vrt")) << vrt;
    std::string file = Path("h.vrt");
    // Eight-bit samples already are their class numbers. Other types are first scaled from lo..hi
    // to 1..255, the same mapping KIF_AREA applies, with 0 kept for no-data.
    if (c.type != 1) {
      std::ostringstream scale;
      scale.precision(17);
      scale << " -scale " << c.lo << " " << c.hi << " 1 255 ";
      kiftest::RunCommand("gdal_translate -q -of VRT -ot Byte -a_nodata 0" + scale.str() + "'" + Path("h.vrt") +
                          "' '" + Path("scaled.vrt") + "'");
      file = Path("scaled.vrt");
    }
    const std::vector<ULONG> gdal = kiftest::GdalHistogram(file);
    std::vector<ULONG> ours(hist_, hist_ + 256);
    EXPECT_EQ(ours, gdal);
  }
}

}  // namespace
