// World line files drawn into an image window: the header and argument
// checks, lines in a geographic map (no projection involved), the chunks of
// a long line, clipping at the view's edges, the one-point marker, the
// latitude index and the north-to-south walk, damaged records, and a UTM
// window against PROJ's positions of every vertex
// (tools/display_world_lines_utm.csv).
#include "gis/display/world_lines.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geodesy/tests/reference_table.h"
#include "gis/display/tests/furniture_fixture.h"
#include "gis/display/tests/world_line_bytes.h"
#include "gis/raster/tests/kif_bytes.h"
#include "testing/temp_folder.h"

namespace {

using furntest::Pixel;
using furntest::Pixels;
using wdbtest::Line;

constexpr COLORREF kCoast = RGB(0, 200, 255);

class WorldLines : public furntest::FurnitureTest {
 protected:
  // A geographic window: one degree per pixel, longitudes -100..100,
  // latitudes -75..75.
  void SetUp() override {
    FurnitureTest::SetUp();
    View(-100, 100, -75, 75);
  }
  std::string Write(const wdbtest::File& f) {
    const std::string path = folder_.path() + "/world.wdb";
    kiftest::WriteFile(path, f.Build());
    return path;
  }
  int Draw(const std::string& path, unsigned size = sizeof buf_, LLNE_PARAMS* fwd = nullptr,
           LLNE_PARAMS* inv = nullptr, int proj_type = 1) {
    return WDB_DRAW(ctx(), fwd, inv, proj_type, static_cast<int>(kCoast), path.c_str(), buf_, size);
  }
  int DrawLines(const std::vector<Line>& lines, unsigned size = sizeof buf_) {
    wdbtest::File f;
    f.lines = lines;
    return Draw(Write(f), size);
  }

  krv_testing::TempFolder folder_;
  alignas(8) unsigned char buf_[4096];
};

TEST_F(WorldLines, HeaderAndArgumentFaults) {
  wdbtest::File good;
  good.lines = {Line({{-50, 10}, {50, 10}})};
  const std::string path = Write(good);
  struct Case {
    const char* what;
    std::string banner, tag, version;
    int expected;
  };
  const Case cases[] = {
      {"version without its trailing blank", "WDB Vertices", "i86", "2.0", -43},
      {"other processor tag", "WDB Vertices", "x64", "2.0 ", -43},
      {"vertex file banner", "Kor-V Vector Vertices", "i86", "2.0 ", -43},
      {"world line file", "WDB Vertices", "i86", "2.0 ", 0},
  };
  for (const Case& c : cases) {
    wdbtest::File f = good;
    f.banner = c.banner, f.tag = c.tag, f.version = c.version;
    EXPECT_EQ(Draw(Write(f)), c.expected) << c.what;
  }
  EXPECT_EQ(Draw(folder_.path() + "/missing.wdb"), -41);
  kiftest::WriteFile(path, krv_testing::Bytes(100));
  EXPECT_EQ(Draw(path), -42) << "short header";

  Write(good);
  win_.FillCache(RGB(0, 0, 0));
  EXPECT_EQ(WDB_DRAW(nullptr, nullptr, nullptr, 1, 0, path.c_str(), buf_, sizeof buf_), -6);
  EXPECT_EQ(WDB_DRAW(ctx(), nullptr, nullptr, 1, 0, path.c_str(), nullptr, 4096), -6);
  EXPECT_EQ(Draw(path, 47), -6) << "a chunk would not advance";
  EXPECT_EQ(WDB_DRAW(ctx(), nullptr, nullptr, 1, 0, path.c_str(), buf_ + 1, 48), -6) << "48 bytes, 41 aligned";
  EXPECT_EQ(Draw(path, 48, nullptr, nullptr, 2), -6) << "projected without blocks";
  EXPECT_TRUE(Drawn(kCoast).empty());
  EXPECT_EQ(Draw(path, 48), 0);
  EXPECT_EQ(Drawn(kCoast), vrtest::Segment(At(-50, 10), At(50, 10)));
}

// Lines in a geographic map are drawn in degrees as map units; no
// projection block is needed. Pieces beyond the view are clipped, segment
// by segment.
TEST_F(WorldLines, GeographicLinesAndClipping) {
  ASSERT_EQ(DrawLines({Line({{-50, 10}, {50, 10}, {50, 40}}),   // inside: one polyline
                       Line({{-150, 20}, {-20, 20}}),          // enters from the west
                       Line({{150, 30}, {170, 30}, {80, -30}}),  // first segment wholly east
                       Line({{-90, -20}, {-90, -90}}),         // leaves to the south
                       Line({{20, 60}, {60, 100}})}),           // leaves to the north at (35, 75)
            0);
  Pixels want = vrtest::Segment(At(-50, 10), At(50, 10));
  want.merge(vrtest::Segment(At(50, 10), At(50, 40)));
  want.merge(vrtest::Segment(At(-100, 20), At(-20, 20)));
  want.merge(vrtest::Segment(At(-90, -20), At(-90, -75)));
  const Pixels drawn = Drawn(kCoast);
  for (const Pixel& p : want) EXPECT_TRUE(drawn.count(p)) << p.first << "," << p.second;
  // The diagonal from the east edge to (80, -30) after clipping; nothing of the
  // segment beyond the east edge.
  for (const Pixel& p : drawn)
    if (!want.count(p) && p.first > At(60, 0).first) {
      EXPECT_GE(p.first, At(80, 0).first) << p.first << "," << p.second;
      EXPECT_GE(p.second, At(0, 10).second) << p.first << "," << p.second;
    }
  EXPECT_TRUE(drawn.count(At(100, -30 + 60.0 * 20 / 90)));
  for (int row = 0; row <= At(0, 60).second; ++row)
    for (int col = At(35, 0).first + 1; col < At(50, 0).first; ++col)
      EXPECT_FALSE(drawn.count({col, row})) << col << "," << row;
  EXPECT_TRUE(drawn.count({At(35, 75).first - 1, At(0, 75).second + 1}));
}

// A line longer than the buffer goes in chunks that repeat their joining
// point: the same pixels whatever the buffer's size.
TEST_F(WorldLines, ChunksJoinWithoutGaps) {
  std::vector<wdbtest::LonLat> zigzag;
  for (int k = 0; k <= 40; ++k) zigzag.push_back({-80 + 4.0 * k, k % 2 ? 20.0 : -20.0});
  std::vector<wdbtest::LonLat> wide = zigzag;
  wide.push_back({120, 0});  // leaves the view: segment by segment
  for (const auto& pts : {zigzag, wide}) {
    win_.FillCache(RGB(0, 0, 0));
    ASSERT_EQ(DrawLines({Line(pts)}), 0);
    const Pixels whole = Drawn(kCoast);
    EXPECT_TRUE(whole.count(At(-76, 20)));
    for (unsigned size : {48u, 64u, 100u}) {
      win_.FillCache(RGB(0, 0, 0));
      ASSERT_EQ(DrawLines({Line(pts)}, size), 0) << size;
      EXPECT_EQ(Drawn(kCoast), whole) << size << " bytes, " << pts.size() << " points";
    }
  }
}

// A one-point record is the eight-armed marker; its centre column is
// trunc(left + v - 5) + 5 for the map offset v in pixels.
TEST_F(WorldLines, OnePointMarker) {
  struct Case {
    double v;
    int centre;
  };
  for (const Case& c : {Case{40.0, 40}, Case{40.5, 40}, Case{2.5, 3}, Case{0.5, 1}}) {
    win_.FillCache(RGB(0, 0, 0));
    ASSERT_EQ(DrawLines({Line({{-100 + c.v, 0}})}), 0);
    const Pixels drawn = Drawn(kCoast);
    const int row = At(0, 0).second;
    EXPECT_TRUE(drawn.count({c.centre, row - 5})) << c.v;  // top of the vertical arm
    EXPECT_FALSE(drawn.count({c.centre - 1, row - 5})) << c.v;
    EXPECT_TRUE(drawn.count({c.centre + 4, row})) << c.v;
    EXPECT_TRUE(drawn.count({c.centre + 3, row + 3})) << c.v;
  }
}

// The walk starts at the index entry of the view's northern limit and ends
// at the first live record wholly south of the view; records with state 0
// and records beside the view are passed over.
TEST_F(WorldLines, IndexAndWalk) {
  View(-100, 100, -40, 10);  // northern limit 10
  Line north({{-60, 60}, {60, 60}});                     // before the entry of 10
  Line dead({{-60, 5}, {60, 5}});
  dead.state = 0;
  Line east({{120, 0}, {160, 0}});
  Line shown({{-60, 0}, {60, 0}});
  Line south({{-60, -50}, {60, -50}});                   // ends the walk
  Line late({{-60, -10}, {60, -10}});                    // visible, but behind it
  ASSERT_EQ(DrawLines({north, dead, east, shown, south, late}), 0);
  EXPECT_EQ(Drawn(kCoast), vrtest::Segment(At(-60, 0), At(60, 0)));

  // The entry of latitude 10 leads past `north`: drawn through the same
  // file when the view reaches it.
  win_.FillCache(RGB(0, 0, 0));
  View(-100, 100, 50, 95);  // beyond the pole: the entry of 90
  ASSERT_EQ(DrawLines({north, shown}), 0);
  EXPECT_EQ(Drawn(kCoast), vrtest::Segment(At(-60, 60), At(60, 60)));

  win_.FillCache(RGB(0, 0, 0));
  View(-100, 100, 95, 140);  // wholly beyond the pole
  EXPECT_EQ(DrawLines({north, shown}), 0);
  EXPECT_TRUE(Drawn(kCoast).empty());
}

// Records and index entries that do not fit the file end the walk with
// -43; lines drawn before stay drawn.
TEST_F(WorldLines, DamagedRecords) {
  const Line good({{-60, 30}, {60, 30}});
  struct Case {
    const char* what;
    std::int32_t length;
  };
  for (const Case& c : {Case{"length 0", 0}, Case{"shorter than its head", 47}, Case{"17 point bytes", 65},
                        Case{"31 point bytes", 79}, Case{"past the end", 48 + 16 * 3}}) {
    win_.FillCache(RGB(0, 0, 0));
    Line bad({{-60, 0}, {60, 0}});
    bad.length = c.length;
    EXPECT_EQ(DrawLines({good, bad}), -43) << c.what;
    EXPECT_EQ(Drawn(kCoast), vrtest::Segment(At(-60, 30), At(60, 30))) << c.what;
  }
  wdbtest::File f;
  f.lines = {good};
  krv_testing::Bytes b = f.Build();
  for (std::int32_t entry : {100, 847, static_cast<std::int32_t>(b.size() + 48)}) {
    b.i32(484 + 4 * 75, entry);  // the view's northern limit is 75
    const std::string path = folder_.path() + "/index.wdb";
    kiftest::WriteFile(path, b);
    EXPECT_EQ(Draw(path), -43) << entry;
  }
  b.resize(b.size() - 8);  // the last point cut short
  const std::string path = folder_.path() + "/short.wdb";
  b.i32(484 + 4 * 75, 848);
  kiftest::WriteFile(path, b);
  EXPECT_EQ(Draw(path), -42);
}

TEST_F(WorldLines, CancelBeforeTheWalk) {
  Image_Escape(win_.hwnd(), 1);
  EXPECT_EQ(DrawLines({Line({{-50, 10}, {50, 10}})}), -2);
  EXPECT_TRUE(Drawn(kCoast).empty());
}

// A UTM window of zone 31: every vertex of a drawn line within one pixel
// of PROJ's position, the rock's marker about its own.
TEST_F(WorldLines, UtmWindowAgainstProj) {
  View(300000, 700000, 5500000, 5800000);  // 2000 m a pixel
  struct Vertex {
    double lon, lat, e, n;
  };
  std::map<std::string, std::vector<Vertex>> records;
  std::vector<std::string> order;
  for (const auto& r : geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/display_world_lines_utm.csv")) {
    if (r[0] == "record") continue;
    if (records.count(r[0]) == 0) order.push_back(r[0]);
    records[r[0]].push_back({geodesy_test::Num(r[2]), geodesy_test::Num(r[3]), geodesy_test::Num(r[4]),
                             geodesy_test::Num(r[5])});
  }
  ASSERT_EQ(order.size(), 4u);
  wdbtest::File f;
  for (const std::string& name : order) {
    std::vector<wdbtest::LonLat> pts;
    for (const Vertex& v : records[name]) pts.push_back({v.lon, v.lat});
    f.lines.push_back(Line(pts));
  }
  furntest::Blocks utm(furntest::UtmRecord(31));
  ASSERT_EQ(Draw(Write(f), sizeof buf_, &utm.fwd, &utm.inv, 2), 0);
  const Pixels drawn = Drawn(kCoast);
  int checked = 0;
  for (const auto& [name, vertices] : records)
    for (const Vertex& v : vertices) {
      const Pixel p = At(v.e, v.n);
      if (p.first < 0 || p.first > 200 || p.second < 0 || p.second > 150) continue;
      EXPECT_TRUE(Near(drawn, p)) << name << " " << v.lon << "," << v.lat;
      ++checked;
    }
  EXPECT_EQ(checked, 13 + 17 + 2 + 1);
  const Vertex rock = records["rock"][0];
  const Pixel r = At(rock.e, rock.n);
  EXPECT_TRUE(drawn.count({r.first, r.second - 5}) || drawn.count({r.first + 1, r.second - 5}));
}

// A point that the projection cannot take (south of the equator in a
// northern zone) breaks the line there.
TEST_F(WorldLines, UnprojectablePointsBreakTheLine) {
  View(300000, 700000, -150000, 150000);
  furntest::Blocks utm(furntest::UtmRecord(31));
  wdbtest::File f;
  f.lines = {Line({{1.5, 1.0}, {2.5, -1.0}, {3.5, 1.0}, {4.5, 0.5}})};
  ASSERT_EQ(Draw(Write(f), sizeof buf_, &utm.fwd, &utm.inv, 2), 0);
  double x0, y0, x1, y1;
  ASSERT_TRUE(utm.Forward(3.5, 1.0, &x0, &y0));
  ASSERT_TRUE(utm.Forward(4.5, 0.5, &x1, &y1));
  const Pixels drawn = Drawn(kCoast);
  ASSERT_FALSE(drawn.empty());
  const Pixel a = At(x0, y0), b = At(x1, y1);
  for (const Pixel& p : drawn) {
    EXPECT_GE(p.first, a.first - 1) << p.first << "," << p.second;
    EXPECT_LE(p.first, b.first + 1) << p.first << "," << p.second;
  }
}

}  // namespace
