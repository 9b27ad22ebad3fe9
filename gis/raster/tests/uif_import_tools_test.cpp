// UIF image import checked by outside tools: the statistics of the new file
// against gdalinfo -hist of the same samples, the link databases against
// ogrinfo's reading of the dBASE tables they came from, and the converted
// georeference against PROJ's cs2cs on the old header's projection.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/kif_vrt.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "gis/raster/tests/uif_bytes.h"
#include "gis/raster/uif_import.h"
#include "gis/vector/tests/dbase_bytes.h"

namespace {

using kiftest::Bytes;
using kiftest::RunCommand;

UIF_CHAN_SEL Sel(const std::string& dbf = {}) {
  UIF_CHAN_SEL s;
  std::memset(&s, 0, sizeof s);
  s.selected = 1;
  dbf.copy(s.dbf_path, sizeof s.dbf_path - 1);
  return s;
}

class UifTools : public kiftest::TempDir {
 protected:
  // Writes the old file and imports all its channels into "new.ZRB_QIF".
  int Import(const Bytes& old, std::vector<UIF_CHAN_SEL> sel) {
    kiftest::WriteFile(Path("old.uif"), old);
    return UIF_2_KIF(Path("old.uif").c_str(), Path("new.ZRB_QIF").c_str(), sel.data());
  }
};

// ---------------------------------------------------------------------------
// Statistics against gdalinfo -hist

struct HistCase {
  const char* name;
  std::int32_t sample_type;
  int bytes;
  const char* gdal_type;
};

void PrintTo(const HistCase& c, std::ostream* os) { *os << c.name; }

class UifHistogram : public UifTools, public ::testing::WithParamInterface<HistCase> {};

// The imported channels' valid range is 1 to 248 whatever their type: the
// stored histogram counts the samples inside it, 8-bit ones by value, the
// others in classes 1 to 255 spread evenly over 1 to 248. GDAL gets the same classes
// from a look-up table on the raw samples that sends everything outside
// the range to 0, its no-data value.
TEST_P(UifHistogram, StoredHistogramsEqualGdalHistograms) {
  KRV_NEED_TOOL("gdalinfo", "gdal-bin");
  const HistCase& t = GetParam();
  uiftest::Head h;
  h.n_channels = 2;
  h.sample_type = t.sample_type;
  h.first_col = 1, h.last_col = 31, h.first_row = 1, h.last_row = 19;
  h.row_bytes = 31 * t.bytes + 3;
  Bytes old = uiftest::MakeUif(h);
  for (int n = 1; n <= 2; ++n)
    for (int r = 1; r <= 19; ++r)
      for (int c = 1; c <= 31; ++c) {
        const int k = (r * 31 + c * 7 + n * 101) % 300;  // 0 no data, 249 to 299 out of range
        const std::size_t at = uiftest::RowAt(h, n, r) + static_cast<std::size_t>((c - 1) * t.bytes);
        switch (t.sample_type) {
          case 1: old.u8(at, static_cast<std::uint8_t>(k % 256)); break;
          case 2: old.put<std::uint16_t>(at, static_cast<std::uint16_t>(k)); break;
          case 4: old.put<std::uint32_t>(at, static_cast<std::uint32_t>(k)); break;
          // Class centres 1 + (k - 1) x 247 / 254 inside the range, and values
          // well outside it.
          case -4: old.f32(at, k == 0 ? 0.0f : k <= 255 ? 1 + (k - 1) * 247.0f / 254 : -k); break;
          default: old.f64(at, k == 0 ? 0.0 : k <= 255 ? 1 + (k - 1) * 247.0 / 254 : 1e6 + k); break;
        }
      }
  ASSERT_EQ(Import(old, {Sel(), Sel()}), 0);
  const Bytes b = kiftest::ReadFile(Path("new.ZRB_QIF"));
  ASSERT_TRUE(kiftest::WriteRawVrt(Path("raw.vrt"), Path("new.ZRB_QIF"), t.gdal_type));
  const std::string top = t.sample_type == 1 ? "248" : "255";
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    std::ofstream(Path("classes.vrt"))
        << "<VRTDataset rasterXSize=\"31\" rasterYSize=\"19\">\n"
        << "  <VRTRasterBand dataType=\"Byte\" band=\"1\">\n    <NoDataValue>0</NoDataValue>\n"
        << "    <ComplexSource>\n      <SourceFilename relativeToVRT=\"0\">" << Path("raw.vrt") << "</SourceFilename>\n"
        << "      <SourceBand>" << n << "</SourceBand>\n"
        << "      <LUT>-1e300:0,0.9999:0,1:1,248:" << top << ",248.0001:0,1e300:0</LUT>\n"
        << "    </ComplexSource>\n  </VRTRasterBand>\n</VRTDataset>\n";
    std::vector<std::uint32_t> ours(256);
    for (int v = 0; v < 256; ++v) ours[v] = b.get<std::uint32_t>(kiftest::ChanAt(n) + 3584 + 4 * v);
    const std::vector<std::uint32_t> gdal = kiftest::GdalHistogram(Path("classes.vrt"));
    EXPECT_EQ(ours, gdal);
    std::uint32_t counted = 0;
    for (std::uint32_t v : ours) counted += v;
    EXPECT_GT(counted, 400u);
    EXPECT_LT(counted, 31u * 19u);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, UifHistogram,
                         ::testing::Values(HistCase{"Unsigned8", 1, 1, "Byte"}, HistCase{"Unsigned16", 2, 2, "UInt16"},
                                           HistCase{"Unsigned32", 4, 4, "UInt32"}, HistCase{"Float32", -4, 4, "Float32"},
                                           HistCase{"Float64", -8, 8, "Float64"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Link databases against ogrinfo

// What ogrinfo -al lists: the layer's name and, for each feature, its
// fields' values by name.
struct OgrLayer {
  std::string name;
  std::vector<std::map<std::string, std::string>> features;
};

OgrLayer OgrRead(const std::string& path) {
  OgrLayer layer;
  std::istringstream out(RunCommand("ogrinfo -ro -al '" + path + "' 2>&1"));
  std::string line;
  while (std::getline(out, line)) {
    if (line.rfind("Layer name: ", 0) == 0) layer.name = line.substr(12);
    if (line.rfind("OGRFeature(", 0) == 0) layer.features.emplace_back();
    const std::size_t eq = line.find(") = ");
    if (layer.features.empty() || line.rfind("  ", 0) != 0 || eq == std::string::npos) continue;
    layer.features.back()[line.substr(2, line.find(" (") - 2)] = line.substr(eq + 4);
  }
  return layer;
}

// Days from 1899-12-30 (the day numbers link databases keep dates in) to
// the date "yyyy/mm/dd".
long DayNumber(const std::string& date) {
  int y = std::stoi(date.substr(0, 4)), m = std::stoi(date.substr(5, 2));
  const int d = std::stoi(date.substr(8, 2));
  auto days = [](int yy, int mm, int dd) {  // days since 0000-03-01, proleptic Gregorian
    if (mm <= 2) --yy, mm += 12;
    return 365L * yy + yy / 4 - yy / 100 + yy / 400 + (153 * (mm - 3) + 2) / 5 + dd - 1;
  };
  return days(y, m, d) - days(1899, 12, 30);
}

TEST_F(UifTools, LinkDatabasesHoldTheTablesLiveRecords) {
  KRV_NEED_TOOLS({"ogrinfo", "gdal-bin"}, {"sqlite3", "sqlite3"});
  using dbase_test::Field;
  // The key, a system field and user fields of every kind; the second
  // record is deleted, the last one's logical value unknown.
  const auto fields = std::vector<std::array<char, 32>>{
      Field("_UGIS_00_", 'N', 4), Field("UGIS_00_A", 'N', 6, 1), Field("NAME", 'C', 8), Field("DEPTH", 'N', 8, 2),
      Field("SEEN", 'D', 8), Field("CHECKED", 'L', 1)};
  const auto row = [](char flag, int key, const char* area, const std::string& name, const char* depth,
                      const char* seen, char checked) {
    char r[40];
    std::snprintf(r, sizeof r, "%c%4d%6s%-8s%8s%8s%c", flag, key, area, name.c_str(), depth, seen, checked);
    return std::string(r);
  };
  const std::vector<std::string> rows = {row(' ', 7, "12.5", "Wreck A", "12.50", "20240229", 'T'),
                                         row('*', 8, "3.0", "Gone", "1.00", "19990101", 'F'),
                                         row(' ', 9, "0.0", "Rock", "-3.25", "18991231", 'F'),
                                         row(' ', 11, "1.0", "Buoy 2", "0.00", "20000101", '?')};
  dbase_test::WriteBytes(Path("marks.dbf"), dbase_test::Table(fields, rows));
  const uiftest::Head h;
  ASSERT_EQ(Import(uiftest::MakeUif(h), {Sel(Path("marks.dbf")), Sel(), Sel(Path("marks.dbf"))}), 0);

  // ogrinfo reads the table's live records by the key.
  const OgrLayer dbf = OgrRead(Path("marks.dbf"));
  std::map<std::string, std::map<std::string, std::string>> byKey;
  for (const auto& f : dbf.features) byKey[f.at("_UGIS_00_")] = f;
  ASSERT_EQ(byKey.size(), 3u) << "ogrinfo lists the live records";
  for (const std::string table : {"new", "new_3"}) {
    SCOPED_TRACE(table);
    const OgrLayer mdb = OgrRead(Path(table + ".MDB"));
    EXPECT_EQ(mdb.name, table);
    ASSERT_EQ(mdb.features.size(), byKey.size());
    for (const auto& f : mdb.features) {
      ASSERT_EQ(byKey.count(f.at("ZRB_LINK")), 1u) << f.at("ZRB_LINK");
      const auto& want = byKey.at(f.at("ZRB_LINK"));
      SCOPED_TRACE(want.at("NAME"));
      EXPECT_EQ(f.size(), 5u) << "the user fields and the link";
      EXPECT_EQ(f.at("NAME"), want.at("NAME"));
      EXPECT_EQ(std::stod(f.at("DEPTH")), std::stod(want.at("DEPTH")));
      EXPECT_EQ(std::stol(f.at("SEEN")), DayNumber(want.at("SEEN"))) << want.at("SEEN");
      EXPECT_EQ(f.at("CHECKED"), want.at("CHECKED") == "T" ? "1" : "0") << want.at("CHECKED");
    }
    // The sqlite3 shell sees the same table name and the link keys.
    EXPECT_EQ(RunCommand("sqlite3 '" + Path(table + ".MDB") + "' .tables"), table + "\n");
    EXPECT_EQ(RunCommand("sqlite3 '" + Path(table + ".MDB") + "' 'SELECT ZRB_LINK FROM \"" + table +
                         "\" ORDER BY ZRB_LINK'"),
              "7\n9\n11\n");
  }
}
// ---------------------------------------------------------------------------
// The georeference against PROJ

// The projection fields of a georeference in the older layout (256 bytes,
// the same offsets as the current record's first 256).
struct OldGeo {
  std::int32_t proj_type, zone, proj_code, datum_code;
  double meridian, parallel1, false_easting, false_northing;
};

void PutOldGeo(Bytes& b, const uiftest::Head& h, const OldGeo& g) {
  const std::size_t at = static_cast<std::size_t>((h.georec_block - 1) * 256);
  b.text(at, "left over");        // cpf: cleared
  b.text(at + 36, "old name");    // replaced by the family's name
  b.text(at + 76, "1.3 ");
  b.i32(at + 80, g.proj_type);
  b.i32(at + 84, g.zone);
  b.i32(at + 92, g.proj_code);
  b.f64(at + 104, g.meridian);
  b.f64(at + 112, g.parallel1);
  b.f64(at + 232, g.false_easting);
  b.f64(at + 240, g.false_northing);
  b.i32(at + 248, g.datum_code);
}

// The old header's map positions of some cells, converted to longitude and
// latitude with the new file's georeference, equal what cs2cs gives for the
// projection the old header describes. A UTM record is rebuilt from its
// zone (its stale meridian dropped, the older WGS 84 code 147 becoming
// 47); a record of another family keeps its parameters and gets its name.
TEST_F(UifTools, GeoreferenceDescribesTheOldProjection) {
  KRV_NEED_TOOL("cs2cs", "proj-bin");
  struct Case {
    const char* what;
    OldGeo old;
    double origin_x, origin_y;
    std::string name, revision, proj, ellps;
    double meridian;
  };
  const Case cases[] = {
      {"UTM zone 31", {2, 31, 3503, 147, 7.0, 0, 0, 0}, 431000.0, 5701000.0, "Universal Transverse Mercator", "2.9 ",
       "+proj=utm +zone=31", "WGS84", 0.0},
      {"Mercator", {2, 0, 1803, 47, -60.0, 40.0, 500000.0, 100.0}, 612000.0, 3904000.0, "Mercator", "1.3 ",
       "+proj=merc +lat_ts=40 +lon_0=-60 +x_0=500000 +y_0=100", "GRS80", -60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uiftest::Head h;
    h.n_channels = 1;
    h.origin_x = c.origin_x, h.origin_y = c.origin_y;
    Bytes old = uiftest::MakeUif(h);
    PutOldGeo(old, h, c.old);
    std::remove(Path("new.ZRB_QIF").c_str());
    ASSERT_EQ(Import(old, {Sel()}), 0);
    const Bytes b = kiftest::ReadFile(Path("new.ZRB_QIF"));
    EXPECT_EQ(b.textAt(1280, 36), "");
    EXPECT_EQ(b.textAt(1280 + 36, 36), c.name);
    EXPECT_EQ(b.textAt(1280 + 76, 4), c.revision);
    EXPECT_EQ(b.get<std::int32_t>(1280 + 84), c.old.zone);
    EXPECT_EQ(b.get<std::int32_t>(1280 + 92), c.old.proj_code);
    EXPECT_EQ(b.get<double>(1280 + 104), c.meridian);
    EXPECT_EQ(b.get<std::int32_t>(1280 + 248), 47);

    GEO_REC geo;
    std::memcpy(&geo, &b.data()[1280], sizeof geo);
    LLNE_PARAMS fwd, inv;
    ASSERT_EQ(LL_NE_DATA(&geo, &fwd, &inv), 0);
    // Cell centres at the origin + index x cell of the old header: the
    // first and last cells and one between.
    std::ostringstream pts;
    pts.precision(17);
    std::vector<std::array<double, 2>> ours;
    for (const auto& [col, row] : {std::pair{h.first_col, h.first_row}, {h.last_col, h.last_row}, {2, 2}}) {
      const double en[2] = {h.origin_x + col * double{h.cell_x}, h.origin_y - row * double{h.cell_y}};
      pts << en[0] << " " << en[1] << "\n";
      double ll[2];
      ASSERT_EQ(NE_2_LL(ll, en, &inv), 0);
      ours.push_back({ll[0], ll[1]});
    }
    std::ofstream(Path("points.txt")) << pts.str();
    std::istringstream proj(RunCommand("cs2cs -f %.12f " + c.proj + " +ellps=" + c.ellps +
                                       " +to +proj=longlat +ellps=" + c.ellps + " < '" + Path("points.txt") + "'"));
    for (const auto& ll : ours) {
      double lon = 0, lat = 0, z = 0;
      proj >> lon >> lat >> z;
      EXPECT_NEAR(ll[0], lon, 1e-9);
      EXPECT_NEAR(ll[1], lat, 1e-9);
    }
  }
}

}  // namespace
