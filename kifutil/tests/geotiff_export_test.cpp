// GeoTIFF and world-file export, checked with libtiff and the independent
// tools tiffinfo, listgeo, gdalinfo and gdallocationinfo.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "gis/raster/tests/kif_bytes.h"
#include "kifutil/geotiff_export.h"
#include "kifutil/tests/merge_files.h"
#include "testing/machine_needs.h"

namespace {

using kiftest::Bytes;
using kiftest::Chan;
using kiftest::Head;

// Runs a shell command; its standard output, and its exit status in *status.
std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  std::FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// An outside tool's output; the command must succeed. The test states the
// tools it runs first (KRV_NEED_TOOL).
std::string Tool(const std::string& command) {
  int status = 0;
  const std::string out = Run(command, &status);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// GEO_REC fields at their literal offsets (record at 1280).
struct Geo {
  std::int32_t zone = 31, datum_year = 0, proj_code = 3503, datum_code = 47;
  double meridian = 0, parallel1 = 0, y0 = 0, false_easting = 0, false_northing = 0;
};

void PutGeo(Bytes& b, const Geo& g) {
  b.i32(1280 + 80, 2);
  b.i32(1280 + 84, g.zone);
  b.i32(1280 + 88, g.datum_year);
  b.i32(1280 + 92, g.proj_code);
  b.f64(1280 + 104, g.meridian);
  b.f64(1280 + 112, g.parallel1);
  b.f64(1280 + 136, g.y0);
  b.f64(1280 + 232, g.false_easting);
  b.f64(1280 + 240, g.false_northing);
  b.i32(1280 + 248, g.datum_code);
}

// Look-up table of channel 1: plane p entry i at block + 256 + (p * 256 + i) * 2.
void PutGreyRamp(Bytes& b) {
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i) b.i16(kiftest::ChanAt(1) + 256 + (p * 256 + i) * 2, static_cast<std::int16_t>(i));
}

// Channel 1's sample at (column index, row index) of a strip file.
template <typename T>
void PutSample(Bytes& b, const Head& h, int c, int r, T v) {
  b.put(static_cast<std::size_t>(kiftest::DataOffset(h) + r * kiftest::LineBytes(h) * h.n_channels +
                                 c * h.bytes_per_sample),
        v);
}

// Reads a whole 8-bit TIFF with libtiff: rows of pixel values.
std::vector<std::vector<int>> Pixels(const std::string& path) {
  std::vector<std::vector<int>> rows;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return rows;
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::vector<std::uint8_t> line(w);
  for (std::uint32_t r = 0; r < h; ++r) {
    if (TIFFReadScanline(tif, line.data(), r, 0) < 0) break;
    rows.emplace_back(line.begin(), line.end());
  }
  TIFFClose(tif);
  return rows;
}

// The numbers after "key" in the text, as many as asked for.
std::vector<double> NumbersAfter(const std::string& text, const std::string& key, int count) {
  std::vector<double> out;
  std::size_t at = text.find(key);
  if (at == std::string::npos) return out;
  const char* p = text.c_str() + at + key.size();
  while (static_cast<int>(out.size()) < count && *p != '\0') {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end != p) {
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

class GeoTiffExport : public kiftest::TempDir {
 protected:
  // A strip file of 8-bit samples: columns 100..103, rows 50..52, cell 2 x 3,
  // origin (1000, 5000); sample = 10 * row index + column index + 1.
  Head head8() const {
    Head h;
    h.first_col = 100;
    h.last_col = 103;
    h.first_row = 50;
    h.last_row = 52;
    h.origin_x = 1000;
    h.origin_y = 5000;
    h.cell_x = 2;
    h.cell_y = 3;
    return h;
  }
  // A tiled file of head8's extent, valid range 1 to 200, without records.
  Bytes Tiled8() const {
    Head h = head8();
    h.line_bytes = 0;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.valid_min = 1, .valid_max = 200});
    PutGreyRamp(b);
    PutGeo(b, Geo{});
    return b;
  }
  std::string Kif8(const Geo& g = Geo{}, const std::string& kind = "NARIX GEO_ENCODE", const std::string& name = "a.kif") {
    const Head h = head8();
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.kind_name = kind, .valid_min = 0, .valid_max = 255});
    PutGreyRamp(b);
    PutGeo(b, g);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) PutSample<std::uint8_t>(b, h, c, r, static_cast<std::uint8_t>(10 * r + c + 1));
    kiftest::WriteFile(Path(name), b);
    return Path(name);
  }
};

// Runs `call` in a child process whose files may not grow past `cap` bytes:
// a write beyond fails as on a full disk. The call's result, or -1 when the
// child did not end by itself.
int RunCapped(rlim_t cap, const std::function<int()>& call) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(call());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(GeoTiffText, DescriptionCarriesTheMappingHexAndTheRecordKeywords) {
  GEOREF_MAPPING m{};
  m.x = 1.0;
  m.columns = 0x01020304;
  m.params[2] = 1.0;
  char* text = static_cast<char*>(std::malloc(4));
  ASSERT_EQ(GetTag270String(nullptr, &m, 1, &text), 0);
  std::string hex = "000000000000F03F" + std::string(32, '0') + "04030201" + std::string(56, '0') +
                    "000000000000F03F" + std::string(64, '0');
  ASSERT_EQ(hex.size(), 192u);
  EXPECT_EQ(std::string(text), ", PROG=Noctavis, SENSOR=GEOREF, GEOREF_MAPPING=" + hex + ", GEOREF_COORDINATE_TYPE=1, ");

  // The record's fields at their literal offsets.
  Bytes r(824);
  r.put<std::uint32_t>(10, 42);
  r.u8(284, 5);
  r.u8(285, 3);
  r.put<std::uint16_t>(286, 2024);
  r.u8(288, 7);
  r.u8(289, 8);
  r.u8(290, 9);
  r.f32(292, 12.5f);
  r.f32(296, 4.0f);
  r.f32(300, 3.25f);
  r.f32(304, 1.0f);
  r.f32(816, 0.75f);
  r.f32(820, -1.5f);
  ASSERT_EQ(GetTag270String(reinterpret_cast<const CONTACT_RECORD*>(r.data().data()), &m, 0, &text), 0);
  EXPECT_EQ(std::string(text),
            "IMAGETIME=2024-03-05-07:08:9.000, CONTACTNUM=42, HEADING=12.50, DEPTH=3.25m, ALTITUDE=1.00m, "
            "SPEED=4.00kts, ROLL=-1.50, PITCH=0.75 , PROG=Noctavis, SENSOR=GEOREF, GEOREF_MAPPING=" +
                hex + ", GEOREF_COORDINATE_TYPE=0, ");
  std::free(text);
}

TEST_F(GeoTiffExport, WorldFileLinesEndInCarriageReturnLineFeed) {
  ASSERT_EQ(write_tfw(Path("grid.tif").c_str(), 1000.25, 2000.75, 0.5, 0.5), 0);
  const std::string expected =
      "0.50000000000000\r\n0.00000000000000\r\n0.00000000000000\r\n-0.50000000000000\r\n"
      "1000.25000000000000\r\n2000.75000000000000\r\n";
  EXPECT_EQ(kiftest::ReadFile(Path("grid.TFW")).data(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
  // A name without an extension gets one; a folder that does not exist, or
  // no name, fails.
  ASSERT_EQ(write_tfw(Path("plain").c_str(), 0, 0, 1, 1), 0);
  EXPECT_TRUE(kiftest::Exists(Path("plain.TFW")));
  EXPECT_EQ(write_tfw(Path("no/such/a.tif").c_str(), 0, 0, 1, 1), -1);
  EXPECT_EQ(write_tfw(nullptr, 0, 0, 1, 1), -1);
}

TEST_F(GeoTiffExport, TagsPaletteAndPixelsOfAn8BitChannel) {
  KRV_NEED_TOOLS({"tiffinfo", "libtiff-tools"}, {"gdalinfo", "gdal-bin"});
  const std::string kif = Kif8();
  const std::string tif = Path("out.tif");
  ASSERT_EQ(newtiff3(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 0, 0, 0, 0, 0, RGB(0, 0, 255)), 0);

  const std::string info = Tool("tiffinfo -c '" + tif + "'");
  EXPECT_NE(info.find("Image Width: 4 Image Length: 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos);
  EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos);
  EXPECT_NE(info.find("Photometric Interpretation: palette color"), std::string::npos);
  EXPECT_NE(info.find("Samples/Pixel: 1"), std::string::npos);
  EXPECT_NE(info.find("Planar Configuration: single image plane"), std::string::npos);
  EXPECT_NE(info.find("Software: Veltra GEotiff Production Version 1.0"), std::string::npos);
  EXPECT_NE(info.find("DocumentName: " + tif), std::string::npos) << info;
  EXPECT_NE(info.find("Orientation: row 0 top, col 0 lhs"), std::string::npos);
  // The description: the export's zero record stamped with the time, then the
  // mapping of the first cell (1200, 4850), cell 2, 4 x 3 cells, 1 byte.
  EXPECT_NE(info.find("ImageDescription: IMAGETIME="), std::string::npos) << info;
  EXPECT_NE(info.find(", CONTACTNUM=0, HEADING=0.00, DEPTH=0.00m, ALTITUDE=0.00m, SPEED=0.00kts, ROLL=0.00, "
                      "PITCH=0.00 , PROG=Noctavis, SENSOR=GEOREF, GEOREF_MAPPING=0000000000C092400000000000F2B240"
                      "0000000000000040040000000300000001000000" +
                      std::string(40, '0') + "000000000000F03F000000000000F03F" + std::string(48, '0') +
                      ", GEOREF_COORDINATE_TYPE=1, \n"),
            std::string::npos);
  EXPECT_EQ(NumbersAfter(info, "     0:", 3), (std::vector<double>{0, 0, 65535}));
  EXPECT_EQ(NumbersAfter(info, "   200:", 3), (std::vector<double>{51400, 51400, 51400}));
  EXPECT_EQ(NumbersAfter(info, "   255:", 3), (std::vector<double>{65535, 65535, 65535}));

  EXPECT_EQ(Pixels(tif), (std::vector<std::vector<int>>{{1, 2, 3, 4}, {11, 12, 13, 14}, {21, 22, 23, 24}}));

  // gdalinfo sees the same palette.
  const std::string json = Tool("gdalinfo -json '" + tif + "'");
  EXPECT_NE(json.find("\"colorInterpretation\":\"Palette\""), std::string::npos) << json;
  EXPECT_NE(json.find("[\n            0,\n            0,\n            255,\n            255\n          ]"),
            std::string::npos);
}

TEST_F(GeoTiffExport, SixteenBitSurfaceMapsTheValidRangeOntoOneTo255) {
  struct Case {
    double lo, hi;
    std::vector<std::uint16_t> in;
    std::vector<int> out;
  };
  const std::vector<Case> cases = {
      {100, 354, {227, 0, 100, 354}, {128, 0, 1, 255}},
      {100, 354, {99, 355, 65535, 101}, {0, 0, 0, 2}},      // outside the range: no data
      {100, 100, {100, 101, 0, 99}, {1, 0, 0, 0}},          // an empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    Head h = head8();
    h.data_type = 3;
    h.bytes_per_sample = 2;
    h.last_row = h.first_row;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.kind_name = "SURFACE", .data_type = 3, .bytes_per_sample = 2, .valid_min = c.lo,
                                .valid_max = c.hi});
    PutGreyRamp(b);
    PutGeo(b, Geo{});
    for (int i = 0; i < 4; ++i) PutSample<std::uint16_t>(b, h, i, 0, c.in[static_cast<std::size_t>(i)]);
    kiftest::WriteFile(Path("s.kif"), b);
    ASSERT_EQ(newtiff(Path("s.tif").c_str(), Path("s.kif").c_str(), 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(Pixels(Path("s.tif")), (std::vector<std::vector<int>>{c.out}));
  }
}

// The EPSG code written for a GEO_REC, by gdalinfo, or the export's result.
TEST_F(GeoTiffExport, ProjectedCoordinateSystemCodes) {
  KRV_NEED_TOOLS({"tiffinfo", "libtiff-tools"}, {"gdalinfo", "gdal-bin"});
  struct Case {
    const char* what;
    Geo geo;
    int result;
    int epsg;  // 0: not checked
    const char* name = "";
    bool keepsId = true;  // gdalinfo names the code as well as the zone
  };
  const std::vector<Case> cases = {
      {"UTM WGS 84 north", {.zone = 31, .proj_code = 3503, .datum_code = 47}, 0, 32631, "WGS 84 / UTM zone 31N"},
      {"UTM WGS 84 south", {.zone = 31, .proj_code = 3503, .datum_code = 47, .y0 = -1}, 0, 32731, "WGS 84 / UTM zone 31S"},
      {"UTM Adindan north", {.zone = 36, .proj_code = 3501, .datum_code = 1}, 0, 20136, "Adindan / UTM zone 36N"},
      {"UTM Adindan south", {.zone = 36, .proj_code = 3501, .datum_code = 1, .y0 = -1}, 1, 0},
      {"UTM Adindan zone without a code", {.zone = 31, .proj_code = 3501, .datum_code = 1}, 1, 0},
      {"UTM NAD27 south has no code", {.zone = 15, .proj_code = 3501, .datum_code = 25, .y0 = -1}, 1, 0},
      {"UTM AGD84 north has no code", {.zone = 55, .proj_code = 3505, .datum_code = 3}, 1, 0},
      {"UTM AGD84 south", {.zone = 55, .proj_code = 3505, .datum_code = 3, .y0 = -1}, 0, 20355, "AGD84 / AMG zone 55"},
      {"UTM Minna zone 32", {.zone = 32, .proj_code = 3508, .datum_code = 24}, 0, 26332, "Minna / UTM zone 32N"},
      // NAD83 base + zone 31 is the code of a state-plane zone of Alaska.
      {"UTM NAD83 zone 31 is not a UTM code", {.zone = 31, .proj_code = 3503, .datum_code = 147}, 1, 0},
      {"UTM NAD83 zone 15", {.zone = 15, .proj_code = 3503, .datum_code = 147}, 0, 26915, "NAD83 / UTM zone 15N"},
      {"UTM unknown datum", {.zone = 31, .proj_code = 3503, .datum_code = 2}, 1, 0},
      {"state plane NAD27 TM zone 1", {.zone = 1, .datum_year = 1927, .proj_code = 3000, .datum_code = 25}, 0, 26729, "NAD27 / Alabama East",
       false},
      {"state plane NAD27 oblique zone 1", {.zone = 1, .datum_year = 1927, .proj_code = 3200, .datum_code = 25}, 0,
       26731, "NAD27 / Alaska zone 1", false},
      {"state plane NAD83 Lambert zone 10", {.zone = 10, .datum_year = 1983, .proj_code = 3100, .datum_code = 147}, 0,
       26953, "NAD83 / Colorado North"},
      {"state plane NAD83 TM zone 54", {.zone = 54, .datum_year = 1983, .proj_code = 3000, .datum_code = 147}, 0,
       32158, "NAD83 / Wyoming West"},
      {"state plane Great Lakes has no code", {.zone = 2, .datum_year = 1927, .proj_code = 3200, .datum_code = 25}, 1,
       0},
      // GDAL names the deprecated code by its successor.
      {"French Lambert family 47", {.zone = 0, .proj_code = 4708, .datum_code = 50}, 0, 27581,
       "NTF (Paris) / Lambert zone I", false},
      {"family 40 is unsupported", {.zone = 0, .proj_code = 4008, .datum_code = 50}, 1, 0},
      {"transverse Mercator cannot be described", {.zone = 0, .proj_code = 3403, .datum_code = 47}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string kif = Kif8(c.geo);
    const std::string tif = Path("p.tif");
    std::remove(tif.c_str());
    EXPECT_EQ(newtiff(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 0), c.result);
    EXPECT_EQ(kiftest::Exists(tif), c.result == 0);  // refused before the TIFF is made
    if (c.epsg != 0) {
      // The raw key directory holds the code; GDAL resolves it to the zone.
      const std::string info = Tool("tiffinfo '" + tif + "'");
      EXPECT_NE(info.find(",3072,0,1," + std::to_string(c.epsg) + ","), std::string::npos) << info;
      const std::string json = Tool("gdalinfo -json '" + tif + "'");
      EXPECT_NE(json.find("PROJCRS[\\\"" + std::string(c.name) + "\\\""), std::string::npos) << c.name;
      // The NAD27 zones are defined in US feet: with the metre units key GDAL
      // describes them in metres, without the registry's id.
      if (c.keepsId) {
        EXPECT_NE(json.find("ID[\\\"EPSG\\\"," + std::to_string(c.epsg) + "]]\""), std::string::npos);
      }
    }
  }
}

TEST_F(GeoTiffExport, MercatorIsWrittenWithItsParameters) {
  KRV_NEED_TOOL("gdalsrsinfo", "gdal-bin");
  Geo g{.zone = 0, .proj_code = 1803, .datum_code = 47, .meridian = -60, .parallel1 = 40, .false_easting = 500000,
        .false_northing = 100};
  const std::string kif = Kif8(g);
  const std::string tif = Path("m.tif");
  ASSERT_EQ(newtiff(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 0), 0);
  const std::string wkt = Tool("gdalsrsinfo -o wkt1 '" + tif + "'");
  EXPECT_NE(wkt.find("PROJECTION[\"Mercator_2SP\"]"), std::string::npos) << wkt;
  EXPECT_NE(wkt.find("PARAMETER[\"standard_parallel_1\",40]"), std::string::npos);
  EXPECT_NE(wkt.find("PARAMETER[\"central_meridian\",-60]"), std::string::npos);
  EXPECT_NE(wkt.find("PARAMETER[\"false_easting\",500000]"), std::string::npos);
  EXPECT_NE(wkt.find("PARAMETER[\"false_northing\",100]"), std::string::npos);
  EXPECT_NE(wkt.find("DATUM[\"WGS_1984\""), std::string::npos);

  // A datum the export cannot name leaves the projection unsupported.
  g.datum_code = 2;
  EXPECT_EQ(newtiff(tif.c_str(), Kif8(g).c_str(), 0, 0, 1, 1, 0), 1);
}

TEST_F(GeoTiffExport, KeysWorldFileAndValuesAgreeOnTheMap) {
  KRV_NEED_TOOLS({"listgeo", "geotiff-bin"}, {"gdalinfo", "gdal-bin"}, {"gdallocationinfo", "gdal-bin"});
  for (const char* kind : {"NARIX GEO_ENCODE", "SURFACE"}) {
    SCOPED_TRACE(kind);
    const std::string kif = Kif8(Geo{}, kind);
    const std::string tif = Path("g.tif");
    ASSERT_EQ(newtiff(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 1), 0);
    const bool point = std::string(kind) == "SURFACE";
    // First cell centre: (1000 + 100 * 2, 5000 - 50 * 3) = (1200, 4850).
    const std::string keys = Tool("listgeo '" + tif + "'");
    EXPECT_NE(keys.find(point ? "GTRasterTypeGeoKey (Short,1): RasterPixelIsPoint"
                              : "GTRasterTypeGeoKey (Short,1): RasterPixelIsArea"),
              std::string::npos)
        << keys;
    EXPECT_NE(keys.find("ProjectedCSTypeGeoKey (Short,1): PCS_WGS84_UTM_zone_31N"), std::string::npos);
    EXPECT_NE(keys.find("ProjLinearUnitsGeoKey (Short,1): Linear_Meter"), std::string::npos);
    EXPECT_EQ(keys.find("VerticalUnitsGeoKey") != std::string::npos, point);
    const double tieX = point ? 1200 : 1199, tieY = point ? 4850 : 4851.5;
    EXPECT_EQ(NumbersAfter(keys, "ModelTiepointTag (2,3):", 6), (std::vector<double>{0, 0, 0, tieX, tieY, 0}));
    EXPECT_EQ(NumbersAfter(keys, "ModelPixelScaleTag (1,3):", 3),
              (std::vector<double>{2, 3, point ? 1.0 : 0.0}));

    const std::string fromKeys = Tool("GDAL_GEOREF_SOURCES=INTERNAL gdalinfo -json '" + tif + "'");
    const std::string fromWorld = Tool("GDAL_GEOREF_SOURCES=WORLDFILE gdalinfo -json '" + tif + "'");
    const auto gtKeys = NumbersAfter(fromKeys, "\"geoTransform\":", 6);
    EXPECT_EQ(gtKeys, (std::vector<double>{1199, 2, 0, 4851.5, 0, -3}));
    EXPECT_EQ(NumbersAfter(fromWorld, "\"geoTransform\":", 6), gtKeys);
    EXPECT_NE(fromWorld.find("g.TFW"), std::string::npos) << fromWorld;

    // Map points: the centre of column 2, row 1 and a corner of column 3, row 2.
    EXPECT_EQ(Tool("gdallocationinfo -valonly -geoloc '" + tif + "' 1204 4847"), "13\n");
    EXPECT_EQ(Tool("gdallocationinfo -valonly -geoloc '" + tif + "' 1206.9 4842.6"), "24\n");
  }
}

TEST_F(GeoTiffExport, WindowsChooseTheCellsAndTheirTie) {
  KRV_NEED_TOOL("gdalinfo", "gdal-bin");
  const std::string kif = Kif8();
  const std::string tif = Path("w.tif");
  // Columns 101..102 (x 1202..1204), rows 51..52 (y 4847..4844).
  ASSERT_EQ(newtiff2(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 1, 1202, 1204.5, 4844, 4847), 0);
  EXPECT_EQ(Pixels(tif), (std::vector<std::vector<int>>{{12, 13}, {22, 23}}));
  const std::string json = Tool("gdalinfo -json '" + tif + "'");
  EXPECT_EQ(NumbersAfter(json, "\"geoTransform\":", 6), (std::vector<double>{1201, 2, 0, 4848.5, 0, -3}));
  const Bytes world = kiftest::ReadFile(Path("w.TFW"));
  EXPECT_NE(std::string(world.data().begin(), world.data().end()).find("\r\n1202.00000000000000\r\n4847.00000000000000\r\n"),
            std::string::npos);

  // A window whose left edge lies on x = 0 is used as it stands: with origin
  // -4, column 2 lies at x 0.
  Head h = head8();
  h.origin_x = -4;
  h.first_col = 0;
  h.last_col = 3;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_max = 255});
  PutGreyRamp(b);
  PutGeo(b, Geo{});
  for (int c = 0; c < 4; ++c) PutSample<std::uint8_t>(b, h, c, 1, static_cast<std::uint8_t>(c + 40));
  kiftest::WriteFile(Path("zero.kif"), b);
  ASSERT_EQ(newtiff2(tif.c_str(), Path("zero.kif").c_str(), 0, 0, 1, 1, 0, 0, 2.5, 4847, 4847), 0);
  EXPECT_EQ(Pixels(tif), (std::vector<std::vector<int>>{{42, 43}}));
  EXPECT_EQ(NumbersAfter(Tool("gdalinfo -json '" + tif + "'"), "\"geoTransform\":", 6),
            (std::vector<double>{-1, 2, 0, 4848.5, 0, -3}));

  // A window wholly left of the image: 4 and no file.
  std::remove(tif.c_str());
  EXPECT_EQ(newtiff2(tif.c_str(), kif.c_str(), 0, 0, 1, 1, 0, 100, 150, 4844, 4847), 4);
  EXPECT_FALSE(kiftest::Exists(tif));
}

TEST_F(GeoTiffExport, TiledFilesAndFailures) {
  Bytes b = Tiled8();
  const std::size_t t1 = kiftest::AppendTile(b, 0, 100, 101, 50, 51, 2, {1, 2, 3, 4});
  kiftest::AppendTile(b, t1, 101, 102, 51, 52, 2, {250, 9, 7, 8});  // 250: out of range
  kiftest::WriteFile(Path("t.kif"), b);
  const std::string tif = Path("t.tif");
  ASSERT_EQ(newtiff(tif.c_str(), Path("t.kif").c_str(), 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(Pixels(tif), (std::vector<std::vector<int>>{{1, 2, 0, 0}, {3, 4, 9, 0}, {0, 7, 8, 0}}));

  // No such channel: its table cannot be read.
  EXPECT_EQ(newtiff(tif.c_str(), Kif8().c_str(), 0, 0, 2, 0, 0), 3);
  EXPECT_EQ(newtiff(tif.c_str(), Path("missing.kif").c_str(), 0, 0, 1, 0, 0), 3);
  // Signed 16-bit samples are not exported.
  Head s = head8();
  s.data_type = 4;
  s.bytes_per_sample = 2;
  Bytes sb = kiftest::MakeFile(s);
  kiftest::PutChan(sb, 1, Chan{.data_type = 4, .bytes_per_sample = 2});
  kiftest::WriteFile(Path("s.kif"), sb);
  EXPECT_EQ(newtiff(tif.c_str(), Path("s.kif").c_str(), 0, 0, 1, 0, 0), 4);
  // A strip file cut short does not hold the rows its header declares: it
  // is refused by its first reader, the look-up table's.
  Bytes cut = kiftest::MakeFile(head8());
  kiftest::PutChan(cut, 1, Chan{});
  cut.resize(cut.size() - 1);
  kiftest::WriteFile(Path("cut.kif"), cut);
  EXPECT_EQ(newtiff(tif.c_str(), Path("cut.kif").c_str(), 0, 0, 1, 0, 0), 3);
}

// An export that is refused, or that fails once it has begun its files
// (a write beyond the child's file-size cap): it returns its code, and the
// TIFF and world file it would have written are as they were before,
// removed where they are new, untouched where they exist.
class ExportRefusals;

struct Refusal {
  const char* what;
  int rc;
  rlim_t cap;       // 0: none
  bool existing;    // out.tif and out.TFW hold an earlier export's bytes
  std::function<std::function<int()>(ExportRefusals&)> setup;
};

class ExportRefusals : public GeoTiffExport, public ::testing::WithParamInterface<Refusal> {
 public:
  std::string File(const std::string& name) const { return Path(name); }
  std::string Put(const std::string& name, const Bytes& b) const {
    kiftest::WriteFile(Path(name), b);
    return Path(name);
  }
  std::string Mosaic(const Geo& g = Geo{}) { return Kif8(g); }
  // A tiled side-scan file of head8's extent with one record of its first
  // two rows, or none; `cut` bytes off its end.
  std::string Tiled(bool record, std::size_t cut = 0) {
    Bytes b = Tiled8();
    if (record) kiftest::AppendTile(b, 0, 100, 103, 50, 51, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    b.resize(b.size() - cut);
    return Put("t.kif", b);
  }
  // An 8-bit strip file of 300 x 100 cells: a TIFF of some 30 kB.
  std::string Wide() {
    Head h = head8();
    h.last_col = h.first_col + 299;
    h.last_row = h.first_row + 99;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.valid_max = 255});
    PutGreyRamp(b);
    PutGeo(b, Geo{});
    return Put("wide.kif", b);
  }
  // The names of the folders in the test's folder (the picture of its files
  // leaves them out).
  std::set<std::string> Folders() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      if (e.is_directory()) names.insert(e.path().filename().string());
    }
    return names;
  }
  static std::function<int()> Export(const std::string& tif, const std::string& kif, int geoKeys = 1, int world = 1) {
    return [tif, kif, geoKeys, world] { return newtiff(tif.c_str(), kif.c_str(), 0, 0, 1, geoKeys, world); };
  }
};

const Refusal kRefusals[] = {
    {"ProjectionWithoutCode", 1, 0, true,
     [](ExportRefusals& t) {
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic(Geo{.zone = 0, .proj_code = 4008, .datum_code = 50}));
     }},
    {"TransverseMercatorWithoutCode", 2, 0, true,
     [](ExportRefusals& t) {
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic(Geo{.zone = 0, .proj_code = 3403, .datum_code = 47}));
     }},
    {"TiledWithoutTiles", 4, 0, true,
     [](ExportRefusals& t) { return ExportRefusals::Export(t.File("out.tif"), t.Tiled(false)); }},
    {"TileRecordCutShort", 4, 0, true,
     [](ExportRefusals& t) { return ExportRefusals::Export(t.File("out.tif"), t.Tiled(true, 2)); }},
    {"TiffIsTheKifFile", 4, 0, true,
     [](ExportRefusals& t) {
       const std::string kif = t.Mosaic();
       return ExportRefusals::Export(kif, kif);
     }},
    {"WorldFileIsTheKifFile", 4, 0, true,
     [](ExportRefusals& t) {
       const std::string kif = t.Put("k.TFW", kiftest::ReadFile(t.Mosaic()));
       return ExportRefusals::Export(t.File("k.tif"), kif);
     }},
    {"WorldFileIsTheTiff", 4, 0, true,
     [](ExportRefusals& t) { return ExportRefusals::Export(t.File("w.TFW"), t.Mosaic()); }},
    {"WorldFileIsALinkToTheTiff", 4, 0, true,
     [](ExportRefusals& t) {
       std::remove(t.File("out.TFW").c_str());
       ::link(t.File("out.tif").c_str(), t.File("out.TFW").c_str());
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic());
     }},
    // A folder holds the world file's name: found before the TIFF is made or
    // emptied, with or without an earlier TIFF.
    {"WorldFileNameIsAFolder", 4, 0, true,
     [](ExportRefusals& t) {
       std::remove(t.File("out.TFW").c_str());
       ::mkdir(t.File("out.TFW").c_str(), 0755);
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic());
     }},
    {"WorldFileNameIsAFolderNoTiff", 4, 0, false,
     [](ExportRefusals& t) {
       ::mkdir(t.File("out.TFW").c_str(), 0755);
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic());
     }},
    // The world file is opened first: one it made goes when the TIFF cannot.
    {"TiffNameIsAFolder", 4, 0, false,
     [](ExportRefusals& t) {
       ::mkdir(t.File("out.tif").c_str(), 0755);
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic());
     }},
    // Writes that fail: what was begun goes, what was not begun stays.
    {"NoRoomForTheTiffHeader", 4, 4, true,
     [](ExportRefusals& t) {
       std::remove(t.File("out.tif").c_str());
       return ExportRefusals::Export(t.File("out.tif"), t.Mosaic());
     }},
    {"NoRoomForTheWorldFile", 4, 64, false,
     [](ExportRefusals& t) { return ExportRefusals::Export(t.File("out.tif"), t.Mosaic()); }},
    {"NoRoomForTheRows", 4, 8192, false,
     [](ExportRefusals& t) { return ExportRefusals::Export(t.File("out.tif"), t.Wide()); }},
};

TEST_P(ExportRefusals, CodeAndEveryFileAsItWas) {
  const Refusal& c = GetParam();
  if (c.existing) {
    Put("out.tif", Bytes(std::vector<std::uint8_t>{'o', 'l', 'd', ' ', 't', 'i', 'f'}));
    Put("out.TFW", Bytes(std::vector<std::uint8_t>{'o', 'l', 'd', ' ', 't', 'f', 'w'}));
  }
  const std::function<int()> call = c.setup(*this);
  const auto before = krv_testing::SnapshotFolder(dir_);
  const auto foldersBefore = Folders();
  EXPECT_EQ(c.cap == 0 ? call() : RunCapped(c.cap, call), c.rc);
  EXPECT_EQ(mergetest::ChangedFiles(before, krv_testing::SnapshotFolder(dir_)), std::vector<std::string>{});
  EXPECT_EQ(Folders(), foldersBefore);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportRefusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
