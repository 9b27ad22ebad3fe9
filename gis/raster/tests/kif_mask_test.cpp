// Vector masks: area objects of a vector set built at literal offsets,
// burnt into a channel and compared with gdal_rasterize on a GeoJSON of the
// same polygons (islands as holes); then the object list, the types of the
// channel, and damaged lists and vector files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gis/raster/kif_area.h"
#include "gis/raster/kif_mask.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "gis/vector/tests/vec_bytes.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;
using kiftest::GetSample;
using kiftest::Head;
using kiftest::MakeStrip;
using kiftest::PutSample;
using kiftest::ReadFile;
using kiftest::WriteFile;
using vectest::Obj;
using vectest::P;

using Ring = std::vector<P>;

// The image: 30 x 20 cells of 2 x 1.5 from column 1, row 1; the centre of
// cell (c, r) lies at (1000 + 2c, 2000 - 1.5r).
constexpr int kCols = 30, kRows = 20;
double CentreX(int c) { return 1000 + 2.0 * c; }
double CentreY(int r) { return 2000 - 1.5 * r; }

Head Grid() {
  Head h;
  h.first_col = 1, h.last_col = kCols, h.first_row = 1, h.last_row = kRows;
  h.origin_x = 1000, h.origin_y = 2000, h.cell_x = 2, h.cell_y = 1.5;
  return h;
}

// A concave area with a triangular island, one reaching out of the image,
// and a line. No vertex lies on a row's centre line.
const Ring kOuter = {{1005, 1998}, {1050, 1995}, {1045, 1985.4}, {1030, 1990}, {1020, 1975}, {1003, 1980}, {1005, 1998}};
const Ring kIsland = {{1010, 1992}, {1016, 1993}, {1012, 1984.3}, {1010, 1992}};
const Ring kOutside = {{1040, 1982.3}, {1075, 1978}, {1058, 1960}, {1040, 1982.3}};
const Ring kLine = {{1001, 1970}, {1060, 1999}};

class KifMask : public kiftest::TempDir {
 protected:
  void SetUp() override {
    island_ = Add(kIsland, 3);          // id 1
    area_ = Add(kOuter, 3, {island_});  // id 2
    outside_ = Add(kOutside, 3);        // id 3
    Add(kLine, 2);                      // id 4
    names_ = set_.Write(dir_);
    std::snprintf(paths_, 256, "%s", names_.objectPath);
    std::snprintf(paths_ + 256, 256, "%s", names_.vertexPath);
  }

  // Appends an object of one string to `set` (the fixture's by default);
  // its record offset.
  std::int32_t Add(const Ring& pts, int type, const std::vector<std::int32_t>& islands = {},
                   vectest::TestSet* set = nullptr) {
    vectest::TestSet& s = set != nullptr ? *set : set_;
    const std::int32_t v = vectest::AppendVertex(s.vtx, pts);
    Obj o(type);
    o.S(v, static_cast<std::int32_t>(pts.size()));
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const P& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    o.Box(x0, x1, y0, y1);
    for (std::int32_t i : islands) o.Island(i);
    return vectest::AppendObject(s.vob, o);
  }

  void WriteList(const std::vector<std::int32_t>& ids, std::int32_t count = -1) {
    Bytes b;
    b.i32(0, count >= 0 ? count : static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i) b.i32(4 + 4 * i, ids[i]);
    WriteFile(Path("list.bin"), b);
  }

  std::vector<std::int32_t> ReadList() {
    const Bytes b = ReadFile(Path("list.bin"));
    std::vector<std::int32_t> ids;
    for (int i = 0; i < b.get<std::int32_t>(0); ++i) ids.push_back(b.get<std::int32_t>(4 + 4 * static_cast<std::size_t>(i)));
    return ids;
  }

  int Mask(const std::string& image, int work_bytes = 4096) {
    work_.assign(static_cast<std::size_t>(std::max(work_bytes, 4)) / 4, 0);
    return KIF_VOB_MASK(image.c_str(), 1, paths_, Path("list.bin").c_str(), work_.data(), work_bytes);
  }

  // The cells holding `value` in channel 1.
  static std::set<std::pair<int, int>> CellsHolding(const Bytes& b, double value) {
    std::set<std::pair<int, int>> cells;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        if (GetSample(b, 1, c, r) == value) cells.insert({c, r});
    return cells;
  }

  vectest::TestSet set_;
  VEC_NAME names_{};
  char paths_[512] = {};
  std::int32_t island_ = 0, area_ = 0, outside_ = 0;
  std::vector<int> work_;
};

// Appends an island (id 5) whose 1100 teeth cross the centre lines of rows
// 14 to 18 only, and an area (id 6) over rows 2 to 20 holding it: cutting
// the island out needs more intervals than a row holds on those rows, not
// on the area's first rows.
void AddCombedArea(vectest::TestSet& s) {
  Ring comb = {{1004, 1971}};
  for (int i = 0; i < 1100; ++i) {
    const double x = 1004 + 0.047 * i;
    comb.push_back({x + 0.01, 1980.1});
    comb.push_back({x + 0.03, 1972.2});
  }
  comb.push_back({1056, 1971});
  comb.push_back({1004, 1971});
  const auto n = static_cast<std::int32_t>(comb.size());
  const std::int32_t island = vectest::AppendObject(
      s.vob, Obj(3).S(vectest::AppendVertex(s.vtx, comb), n).Box(1004, 1056, 1971, 1980.1));
  const Ring box = {{1002, 1969.5}, {1058, 1969.5}, {1058, 1998}, {1002, 1998}, {1002, 1969.5}};
  vectest::AppendObject(s.vob, Obj(3).S(vectest::AppendVertex(s.vtx, box), 5).Box(1002, 1058, 1969.5, 1998).Island(island));
}

// The ring crosses row r's centre line inside cell (c, r).
bool CrossesInCell(const Ring& ring, int c, int r) {
  const double y = CentreY(r);
  for (std::size_t i = 1; i < ring.size(); ++i) {
    const P a = ring[i - 1], b = ring[i];
    if ((a.y < y) == (b.y < y)) continue;
    const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
    if (x >= CentreX(c) - 1 && x <= CentreX(c) + 1) return true;
  }
  return false;
}

std::string GeoJson() {
  auto ring = [](const Ring& r) {
    std::ostringstream s;
    s.precision(17);
    s << "[";
    for (std::size_t i = 0; i < r.size(); ++i) s << (i ? "," : "") << "[" << r[i].x << "," << r[i].y << "]";
    return s.str() + "]";
  };
  return "{\"type\":\"FeatureCollection\",\"features\":["
         "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" +
         ring(kOuter) + "," + ring(kIsland) +
         "]}},"
         "{\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" +
         ring(kOutside) + "]}}]}";
}

TEST_F(KifMask, HoldsWhatGdalRasterizeBurnsAndOnlyBoundaryCellsBesides) {
  KRV_NEED_TOOLS({"gdal_rasterize", "gdal-bin"}, {"gdal_translate", "gdal-bin"});
  WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
  WriteList({2, 3, 4});
  ASSERT_EQ(Mask(Path("m.kif")), 0);
  const std::set<std::pair<int, int>> ours = CellsHolding(ReadFile(Path("m.kif")), 1);

  std::ofstream(Path("shapes.geojson")) << GeoJson();
  kiftest::RunCommand("gdal_rasterize -q -burn 1 -init 0 -ot Byte -te 1001 1969.25 1061 1999.25 -tr 2 1.5 '" +
                      Path("shapes.geojson") + "' '" + Path("burnt.tif") + "'");
  std::istringstream xyz(kiftest::RunCommand("gdal_translate -q -of XYZ '" + Path("burnt.tif") + "' /vsistdout/"));
  std::set<std::pair<int, int>> gdal;
  for (double x, y, v; xyz >> x >> y >> v;) {
    if (v == 1) gdal.insert({static_cast<int>(std::lround((x - 1000) / 2)), static_cast<int>(std::lround((2000 - y) / 1.5))});
  }
  ASSERT_GT(gdal.size(), 100u);
  for (const auto& cell : gdal) EXPECT_TRUE(ours.count(cell)) << "GDAL burns " << cell.first << "," << cell.second;
  for (const auto& [c, r] : ours) {
    if (gdal.count({c, r})) continue;
    EXPECT_TRUE(CrossesInCell(kOuter, c, r) || CrossesInCell(kIsland, c, r) || CrossesInCell(kOutside, c, r))
        << "cell " << c << "," << r << " is marked without a boundary in it";
  }
}

TEST_F(KifMask, MarksTheCellsKifAreaCountsInThePolygon) {
  for (const Ring* ring : {&kOutside, &kOuter}) {
    const std::int32_t id = ring == &kOutside ? 3 : 2;
    SCOPED_TRACE("object " + std::to_string(id));
    Bytes b = MakeStrip(Grid(), 1, 1, 255);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) PutSample(b, 1, c, r, 5);
    WriteFile(Path("m.kif"), b);
    std::vector<double> poly;
    for (const P& p : *ring) poly.insert(poly.end(), {p.x, p.y});
    double area[256];
    ULONG hist[256];
    char buf[64];
    ASSERT_EQ(KIF_AREA(area, hist, 0, 0, Path("m.kif").c_str(), 1, static_cast<int>(ring->size()), poly.data(), buf,
                       sizeof buf),
              1);
    WriteList({id});
    ASSERT_EQ(Mask(Path("m.kif")), 0);
    const std::size_t masked = CellsHolding(ReadFile(Path("m.kif")), 1).size();
    if (id == 3) {
      EXPECT_EQ(hist[5], masked);
    } else {
      // The island's cells are cut out of the mask but counted in the polygon.
      EXPECT_GT(hist[5], masked);
    }
  }
}

TEST_F(KifMask, SortsTheListInPiecesOfAnySize) {
  // Duplicates, a line object, and an order that a first pass over pieces
  // of two ids finds sorted piece by piece (5 6 | 1 2 ...).
  const std::vector<std::int32_t> ids = {3, 4, 2, 2, 3, 1, 4, 3, 2};
  WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
  WriteList(ids);
  ASSERT_EQ(Mask(Path("m.kif")), 0);
  const Bytes expected = ReadFile(Path("m.kif"));
  for (int work_bytes : {8, 12, 13, 20, 36, 4096}) {
    SCOPED_TRACE("work bytes " + std::to_string(work_bytes));
    WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
    WriteList(ids);
    ASSERT_EQ(Mask(Path("m.kif"), work_bytes), 0);
    std::vector<std::int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ReadList(), sorted);
    EXPECT_EQ(ReadFile(Path("m.kif")).data(), expected.data());
  }
  WriteList({3, 4, 1, 2});
  ASSERT_EQ(Mask(Path("m.kif"), 8), 0);
  EXPECT_EQ(ReadList(), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(KifMask, CoveredCellsGetOneInTheChannelsType) {
  for (int type : {1, 4, 5, 7, 8}) {
    SCOPED_TRACE("type " + std::to_string(type));
    Bytes b = MakeStrip(Grid(), type, -5, 5);
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) PutSample(b, 1, c, r, 3);
    WriteFile(Path("m.kif"), b);
    WriteList({3});
    ASSERT_EQ(Mask(Path("m.kif")), 0);
    const Bytes out = ReadFile(Path("m.kif"));
    EXPECT_EQ(GetSample(out, 1, 29, 18), 1) << "inside";
    EXPECT_EQ(GetSample(out, 1, 2, 2), 3) << "outside";
  }
}

// The walk through the object file finds the listed objects wherever they
// lie: behind hundreds of records, and where the header's next id does not
// cover them.
TEST_F(KifMask, FindsObjectsFarIntoTheFileAndPastTheHeadersNextId) {
  WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
  WriteList({3, 2, 4, 2});
  ASSERT_EQ(Mask(Path("m.kif")), 0);
  const Bytes expected = ReadFile(Path("m.kif"));

  // 600 line objects (ids 1 to 600) of 104 bytes, an island reference that
  // lines do not use making the heads fall across the boundaries of reads
  // of the file, then the fixture's objects.
  vectest::TestSet far;
  for (int i = 0; i < 600; ++i) Add(kLine, 2, {3200}, &far);
  const std::int32_t island = Add(kIsland, 3, {}, &far);
  Add(kOuter, 3, {island}, &far);
  Add(kOutside, 3, {}, &far);
  Add(kLine, 2, {}, &far);
  struct Case {
    const char* what;
    const vectest::TestSet* set;
    std::int32_t next_id;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"behind 600 records", &far, 605, {603, 17, 602, 604, 602, 599}},
      {"the header's next id 1", &set_, 1, {3, 2, 4, 2}},
      {"the header's next id 3", &set_, 3, {3, 2, 4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vectest::TestSet set = *c.set;
    set.vob.i32(88, c.next_id);
    set.Write(dir_);
    WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
    WriteList(c.ids);
    ASSERT_EQ(Mask(Path("m.kif"), 8), 0);
    EXPECT_EQ(ReadFile(Path("m.kif")).data(), expected.data());
  }
}

TEST_F(KifMask, LineObjectsAndTiledImagesChangeNothing) {
  const Bytes strip = MakeStrip(Grid(), 1, 0, 1);
  WriteFile(Path("m.kif"), strip);
  WriteList({4});
  ASSERT_EQ(Mask(Path("m.kif")), 0);
  EXPECT_EQ(ReadFile(Path("m.kif")).data(), strip.data());

  Head h = Grid();
  h.line_bytes = 0;
  const Bytes tiled = MakeStrip(h, 1, 0, 1);
  WriteFile(Path("t.kif"), tiled);
  WriteList({2, 3});
  ASSERT_EQ(Mask(Path("t.kif")), 0);
  EXPECT_EQ(ReadFile(Path("t.kif")).data(), tiled.data());
}

// Refusals leave every file as it was: the image, the list (not sorted)
// and the set. Every id is looked up, and every object's rows worked out,
// before the first cell is written.
TEST_F(KifMask, DamagedInputGivesItsCode) {
  WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
  struct Case {
    const char* what;
    std::vector<std::int32_t> ids;
    std::int32_t count;  // -1: the number of ids
    int work_bytes;
    int result;
  } cases[] = {
      {"count beyond the list", {2, 3}, 3, 4096, -72},
      {"negative count", {2}, -5, 4096, -72},
      {"an id the set does not hold, after an area", {2, 9}, -1, 4096, -35},
      {"an id the set does not hold, in an unsorted list", {9, 3, 2}, -1, 4096, -35},
      {"an id the set does not hold, in pieces of two ids", {3, 2, 9, 3}, -1, 8, -35},
      {"an id below the first", {0}, -1, 4096, -35},
      {"a negative id, after an area", {2, -4, 3}, -1, 4096, -35},
      {"work buffer below two ids", {2}, -1, 7, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes list;
    list.i32(0, c.count == -1 ? static_cast<std::int32_t>(c.ids.size()) : c.count);
    for (std::size_t i = 0; i < c.ids.size(); ++i) list.i32(4 + 4 * i, c.ids[i]);
    WriteFile(Path("list.bin"), list);
    const auto before = krv_testing::SnapshotFolder(dir_);
    EXPECT_EQ(Mask(Path("m.kif"), c.work_bytes), c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
  WriteList({2});
  EXPECT_EQ(KIF_VOB_MASK(Path("m.kif").c_str(), 1, paths_, Path("none.bin").c_str(), work_.data(), 64), -71);
  EXPECT_EQ(Mask(Path("none.kif")), -21);
  EXPECT_EQ(KIF_VOB_MASK(Path("m.kif").c_str(), 2, paths_, Path("list.bin").c_str(), work_.data(), 64), -6);
}

TEST_F(KifMask, DamagedVectorFilesGiveTheirCodes) {
  WriteFile(Path("m.kif"), MakeStrip(Grid(), 1, 0, 1));
  struct Case {
    const char* what;
    void (*damage)(vectest::TestSet&, std::size_t at);
    std::int32_t at;  // the object record damaged
    std::vector<std::int32_t> ids;
    int result;
  } cases[] = {
      {"object banner", [](vectest::TestSet& s, std::size_t) { s.vob.text(0, "Kor-V Vector Thing"); }, area_, {2}, -33},
      {"vertex banner", [](vectest::TestSet& s, std::size_t) { s.vtx.text(0, "Kor-V Vector Thing"); }, area_, {2}, -43},
      {"record longer than the file", [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 4, 1 << 20); }, area_,
       {2}, -35},
      {"record shorter than a head", [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 4, 40); }, area_, {2},
       -35},
      {"island count beyond the record", [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 84 + 8, 1000); },
       area_, {2}, -35},
      {"string count beyond the record", [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 80, 1000); }, area_,
       {2}, -35},
      {"string beyond the vertex file", [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 84, 1 << 24); },
       area_, {2}, -42},
      {"an id below the header's next id that no record carries",
       [](vectest::TestSet& s, std::size_t) { s.vob.i32(88, 20); }, area_, {9, 2, 3}, -35},
      // A later object's damage is found before the earlier area is marked.
      {"a later area's string beyond the vertex file",
       [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 84, 1 << 24); }, outside_, {3, 2}, -42},
      {"a later area's island count beyond its record",
       [](vectest::TestSet& s, std::size_t at) { s.vob.i32(at + 84 + 8, 1000); }, outside_, {3, 2}, -35},
      {"a later area's rows past its first needing more intervals than a row holds",
       [](vectest::TestSet& s, std::size_t) { AddCombedArea(s); }, area_, {6, 2}, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vectest::TestSet damaged = set_;
    c.damage(damaged, static_cast<std::size_t>(c.at));
    damaged.Write(dir_);
    WriteList(c.ids);
    const auto before = krv_testing::SnapshotFolder(dir_);
    EXPECT_EQ(Mask(Path("m.kif")), c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
  set_.Write(dir_);
  WriteList({2});
  std::remove(names_.vertexPath);
  EXPECT_EQ(Mask(Path("m.kif")), -41);
}

}  // namespace
