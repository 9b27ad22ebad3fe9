// Graticules: the spacing ladder in degrees, minutes and seconds, the
// longitude/latitude box of UTM views against PROJ
// (tools/display_ll_limit_utm.csv), straight meridians and parallels of a
// geographic map with their tick marks, every line pixel of a UTM
// graticule against the lines' points projected here, the labels, and the
// refusals.
#include "gis/display/map_grids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/tests/reference_table.h"
#include "gis/core/escape.h"
#include "gis/display/gis_layers.h"
#include "gis/display/tests/furniture_fixture.h"

namespace {

using furntest::Pixel;
using furntest::Pixels;

constexpr COLORREF kGrat = RGB(120, 255, 120);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Minutes(double m) { return m / 60; }
constexpr double Seconds(double s) { return s / 3600; }

class Graticule : public furntest::FurnitureTest {
 protected:
  void SetUp() override {
    FurnitureTest::SetUp();
    GIS_Destroy(nullptr);
    ASSERT_EQ(GIS_Create(nullptr), 0);
  }
  void TearDown() override {
    GIS_Destroy(nullptr);
    FurnitureTest::TearDown();
  }
  void Georeference(const GEO_REC& r) {
    GIS_INFO info;
    ASSERT_GE(GIS_Info(&info), 0);
    info.geo = r;
    ASSERT_EQ(GIS_Info_Set(&info), 0);
  }
  // GRATINIT for the current view and georeference, in the lines' colour.
  GRAT_SPEC Init() {
    GRAT_SPEC g;
    std::memset(&g, 0, sizeof g);
    g.colour = static_cast<std::int32_t>(kGrat);
    EXPECT_EQ(GRATINIT(ctx(), &g), 0);
    return g;
  }
  // The texts of the labels in the order written, "text@height".
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& e : Labels()) out.push_back(e.text + "@" + std::to_string(e.font.lfHeight));
    return out;
  }
};

TEST_F(Graticule, SpacingLadder) {
  Georeference(furntest::GeographicRecord());
  struct Case {
    double extent, step, minor;
  };
  const Case cases[] = {
      {100, 10, 5},
      {60, 10, 5},
      {59.5, 5, 2.5},
      {5, 1, Minutes(30)},
      {1.5, Minutes(10), Minutes(5)},
      {1, Minutes(10), Minutes(5)},
      {0.99, Minutes(5), Minutes(2.5)},
      {Minutes(30), Minutes(5), Minutes(2.5)},
      {Minutes(2.5), Seconds(30), Seconds(10)},
      {Seconds(3), Seconds(0.5), Seconds(0.25)},
      {Seconds(1), Seconds(0.2), Seconds(0.1)},
      {Seconds(0.5), Seconds(0.05), Seconds(0.05)},
  };
  for (const Case& c : cases) {
    View(0, c.extent, 0, c.extent);
    const GRAT_SPEC g = Init();
    EXPECT_EQ(g.init_flag, 1);
    EXPECT_EQ(g.proj_type, 1);
    EXPECT_EQ(g.lon_min, 0);
    EXPECT_EQ(g.lat_max, c.extent);
    for (const auto& [step, minor] : {std::pair{g.lon_step, g.lon_minor}, std::pair{g.lat_step, g.lat_minor}}) {
      EXPECT_DOUBLE_EQ(step, c.step) << c.extent;
      EXPECT_DOUBLE_EQ(minor, c.minor) << c.extent;
    }
  }
}

TEST_F(Graticule, InitFaults) {
  GRAT_SPEC g{};
  EXPECT_EQ(GRATINIT(ctx(), nullptr), -6);
  GEO_REC bad = furntest::UtmRecord(31);
  bad.geo_proj_code = 9903;  // no such projection
  Georeference(bad);
  View(300000, 700000, 5500000, 5800000);
  EXPECT_EQ(GRATINIT(ctx(), &g), -8);
  GIS_Destroy(nullptr);
  EXPECT_EQ(GRATINIT(ctx(), &g), -14);
}

// The box of UTM views within the change of longitude or latitude over a
// quarter pixel of the extremes along their edges.
TEST_F(Graticule, BoxOfUtmViewsAgainstProj) {
  int views = 0;
  for (const auto& r : geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/display_ll_limit_utm.csv")) {
    if (r[0] == "name") continue;
    using geodesy_test::Num;
    const int w = static_cast<int>(Num(r[3])), h = static_cast<int>(Num(r[4]));
    IMAGE_CONTEXT* c = ctx();
    c->view_xmin = Num(r[5]), c->view_xmax = Num(r[6]), c->view_ymin = Num(r[7]), c->view_ymax = Num(r[8]);
    c->view_px = (c->view_xmax - c->view_xmin) / (w - 1);
    c->view_py = (c->view_ymax - c->view_ymin) / (h - 1);
    furntest::Blocks utm(furntest::UtmRecord(static_cast<int>(Num(r[1])), r[2] == "1"));
    double box[4];
    ASSERT_EQ(LL_LIMIT(box, c, &utm.inv, 2), 0) << r[0];
    const double tol[4] = {Num(r[13]), Num(r[13]), Num(r[14]), Num(r[14])};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], Num(r[9 + k]), tol[k]) << r[0] << " value " << k;
    ++views;
  }
  EXPECT_EQ(views, 5);
}

TEST_F(Graticule, BoxOfOtherViews) {
  IMAGE_CONTEXT* c = ctx();
  double box[4] = {};
  View(10, 14, 50, 53);  // map coordinates are degrees
  ASSERT_EQ(LL_LIMIT(box, c, nullptr, 1), 0);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{10, 14, 50, 53}));
  View(-177, -170, 50, 53);
  ASSERT_EQ(LL_LIMIT(box, c, nullptr, 1), 0);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-180, 180, 50, 53}));

  furntest::Blocks utm(furntest::UtmRecord(31));
  View(1e15, 2e15, 1e15, 2e15);  // no point has a longitude and latitude
  EXPECT_EQ(LL_LIMIT(box, c, &utm.inv, 2), -6);
  View(0, kNaN, 0, 10);
  EXPECT_EQ(LL_LIMIT(box, c, nullptr, 1), -6);
  View(300000, 700000, 5500000, 5800000);
  c->view_px = c->view_py = 0;  // no tolerance: the refinements stop
  EXPECT_EQ(LL_LIMIT(box, c, &utm.inv, 2), 0);
  EXPECT_EQ(LL_LIMIT(box, c, nullptr, 2), -6);
  EXPECT_EQ(LL_LIMIT(nullptr, c, &utm.inv, 2), -6);
  Image_Escape(win_.hwnd(), 1);
  EXPECT_EQ(LL_LIMIT(box, c, &utm.inv, 2), -2);
}

// A geographic map: straight meridians and parallels, marks pointing to
// the pole at the minor meridians and across the meridians at the minor
// parallels, without the projection engine (its blocks hold no numbers).
TEST_F(Graticule, GeographicLinesAndTicks) {
  Georeference(furntest::GeographicRecord());
  struct Case {
    const char* hemisphere;
    double lat_min, lat_max;
    int tick_first, tick_last;  // rows of the mark at 10.5 degrees on the parallel of +-51 degrees
    int mark_row, mark_first, mark_last;  // the mark across the meridian of 11 degrees
  };
  // 0.025 degrees a pixel across, 0.02 up: the meridian of 11 degrees is
  // column 40, 10.5 degrees column 20. In the south the poleward mark and
  // the east half of the mark across a meridian are a pixel shorter: their
  // lengths round towards zero.
  const Case cases[] = {
      {"north", 50, 53, 94, 100, 42, 36, 45},   // 52 degrees 10 minutes at row 42
      {"south", -53, -50, 50, 55, 8, 36, 43},  // -50 degrees 10 minutes at row 8
  };
  for (const Case& c : cases) {
    win_.FillCache(RGB(0, 0, 0));
    View(10, 15, c.lat_min, c.lat_max);
    GRAT_SPEC g = Init();
    ASSERT_EQ(g.lon_step, 1);
    ASSERT_EQ(g.lat_step, Minutes(30));
    std::memset(&g.forward, 0xFF, sizeof g.forward);
    std::memset(&g.inverse, 0xFF, sizeof g.inverse);
    ASSERT_EQ(GRAT_DRW(ctx(), &g), 0);
    const Pixels drawn = Drawn(kGrat);
    for (int col = 0; col <= 200; col += 40)
      for (int row = 0; row <= 150; ++row) EXPECT_TRUE(drawn.count({col, row})) << c.hemisphere << col << "," << row;
    for (int row = 0; row <= 150; row += 25)
      for (int col = 0; col <= 200; ++col) EXPECT_TRUE(drawn.count({col, row})) << c.hemisphere << col << "," << row;
    for (int row = c.tick_first; row <= c.tick_last; ++row) EXPECT_TRUE(drawn.count({20, row})) << c.hemisphere << row;
    EXPECT_FALSE(drawn.count({20, c.tick_first - 1})) << c.hemisphere;
    EXPECT_FALSE(drawn.count({20, c.tick_last + 1})) << c.hemisphere;
    for (int col = c.mark_first; col <= c.mark_last; ++col)
      EXPECT_TRUE(drawn.count({col, c.mark_row})) << c.hemisphere << col;
    EXPECT_FALSE(drawn.count({c.mark_first - 2, c.mark_row})) << c.hemisphere;
    EXPECT_FALSE(drawn.count({c.mark_last + 1, c.mark_row})) << c.hemisphere;
  }
}

// Meridian labels: degrees once at 16 pixels, then minutes (and seconds)
// at 14, centred above the frame; 12 degrees 30 minutes reads 12 over 30,
// the next meridian only 40.
TEST_F(Graticule, MeridianLabels) {
  Georeference(furntest::GeographicRecord());
  View(12.45, 13.5, 40, 41, 0, 30, 201, 121);
  GRAT_SPEC g = Init();
  ASSERT_DOUBLE_EQ(g.lon_step, Minutes(10));
  ASSERT_EQ(GRAT_DRW(ctx(), &g), 0);
  const auto log = Labels();
  const std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 8),
            (std::vector<std::string>{"12\xB0@16", "30'@14", "40'@14", "50'@14", "13\xB0@16", "10'@14", "20'@14",
                                      "30'@14"}));
  // Baselines 8 + 4 and 8 + 14 (the top row 30 less 22), centred on the
  // meridian's column.
  EXPECT_EQ(log[0].y, 12);
  EXPECT_EQ(log[1].y, 22);
  EXPECT_EQ(log[0].x, static_cast<int>((12.5 - 12.45) / ctx()->view_px + 0.5));
  EXPECT_EQ(log[0].x, log[1].x);
  EXPECT_EQ(log[0].align, TA_CENTER | TA_BASELINE);
}

// Parallel labels: a new degree value at 16 pixels with its minutes or
// seconds below it; 45 degrees 0 minutes 30 seconds reads 45 over 30.0.
TEST_F(Graticule, ParallelLabels) {
  Georeference(furntest::GeographicRecord());
  View(20, 20.05, 44.96, 45.01, 40, 0, 161, 151);
  GRAT_SPEC g = Init();
  ASSERT_DOUBLE_EQ(g.lat_step, Seconds(30));
  ASSERT_EQ(GRAT_DRW(ctx(), &g), 0);
  std::vector<plat::TextLogEntry> parallels;
  for (const auto& e : Labels())
    if (e.align == (TA_LEFT | TA_BASELINE)) parallels.push_back(e);
  ASSERT_GE(parallels.size(), 4u);
  const int row = static_cast<int>((45.01 - (45 + Seconds(30))) / ctx()->view_py + 0.5);
  EXPECT_EQ(parallels[0].text, "45\xB0");
  EXPECT_EQ(parallels[0].font.lfHeight, 16);
  EXPECT_EQ(parallels[0].x, 40 - 24);
  EXPECT_EQ(parallels[0].y, row);
  EXPECT_EQ(parallels[1].text, "30.0\"");
  EXPECT_EQ(parallels[1].font.lfHeight, 14);
  EXPECT_EQ(parallels[1].y, row + 10);
  // The next parallel, 45 degrees even: the degree value again, at 14.
  EXPECT_EQ(parallels[2].text, "45\xB0");
  EXPECT_EQ(parallels[2].font.lfHeight, 14);
  // Then 44 degrees 59 minutes 30 seconds: a new degree value with both.
  EXPECT_EQ(parallels[3].text, "44\xB0");
  EXPECT_EQ(parallels[4].text, "59'");
  EXPECT_EQ(parallels[5].text, "30.0\"");
  EXPECT_EQ(parallels[5].y, parallels[3].y + 18);
}

// A UTM map: every pixel drawn lies on the frame, a label, or a segment
// between the lines' points projected here, and every segment is drawn.
TEST_F(Graticule, UtmLinesAgainstTheirProjectedPoints) {
  Georeference(furntest::UtmRecord(31));
  View(300000, 700000, 5500000, 5800000, 30, 25, 161, 111);
  GRAT_SPEC g = Init();
  ASSERT_EQ(g.proj_type, 2);
  ASSERT_EQ(g.lon_step, 1);
  ASSERT_EQ(g.lat_step, Minutes(30));
  g.lon_minor = g.lat_minor = 1000;  // no tick marks
  ASSERT_EQ(GRAT_DRW(ctx(), &g), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"1\xB0@16", "2\xB0@16", "3\xB0@16", "4\xB0@16", "5\xB0@16", "52\xB0@16",
                                               "51\xB0@16", "30'@14", "51\xB0@14", "50\xB0@16", "30'@14",
                                               "50\xB0@14"}));

  furntest::Blocks utm(furntest::UtmRecord(31));
  struct Seg {
    Pixel a, b;
  };
  std::vector<Seg> segs;
  const IMAGE_CONTEXT* c = ctx();
  const int left = 30, top = 25, right = left + static_cast<int>((c->view_xmax - c->view_xmin) / c->view_px),
            bottom = top + static_cast<int>((c->view_ymax - c->view_ymin) / c->view_py);
  auto line = [&](bool meridian, double at, double from, double to) {
    bool have = false;
    Pixel prev{};
    for (int k = 0; k <= 256; ++k) {
      const double v = from - k * ((from - to) / 256);
      double x, y;
      const double lon = meridian ? at : v, lat = std::clamp(meridian ? v : at, -89.99999, 89.99999);
      ASSERT_TRUE(utm.Forward(lon, lat, &x, &y));
      const Pixel p = At(x, y, 0.5);
      if (have && !((p.first < left && prev.first < left) || (p.first > right && prev.first > right) ||
                    (p.second < top && prev.second < top) || (p.second > bottom && prev.second > bottom)))
        segs.push_back({prev, p});
      prev = p;
      have = true;
    }
  };
  for (int lon = 1; lon <= 5; ++lon) line(true, lon, g.lat_max + 0.5, g.lat_min - 0.5);
  for (double lat : {52.0, 51.5, 51.0, 50.5, 50.0}) line(false, lat, g.lon_max + 1, g.lon_min - 1);
  segs.push_back({{left, top}, {right, top}});
  segs.push_back({{right, top}, {right, bottom}});
  segs.push_back({{right, bottom}, {left, bottom}});
  segs.push_back({{left, bottom}, {left, top}});

  auto distance = [](Pixel p, const Seg& s) {
    const double ax = s.a.first, ay = s.a.second, dx = s.b.first - ax, dy = s.b.second - ay;
    const double len = dx * dx + dy * dy;
    const double t = len == 0 ? 0 : std::clamp(((p.first - ax) * dx + (p.second - ay) * dy) / len, 0.0, 1.0);
    return std::hypot(p.first - ax - t * dx, p.second - ay - t * dy);
  };
  const auto log = Labels();
  auto in_label = [&](Pixel p) {
    for (const auto& e : log) {
      const int x0 = e.align == (TA_CENTER | TA_BASELINE) ? e.x - 30 : e.x;
      if (p.first >= x0 && p.first <= x0 + 60 && p.second >= e.y - 18 && p.second <= e.y + 5) return true;
    }
    return false;
  };
  const Pixels drawn = Drawn(kGrat);
  for (const Pixel& p : drawn) {
    if (in_label(p)) continue;
    const bool on_line = std::any_of(segs.begin(), segs.end(), [&](const Seg& s) { return distance(p, s) <= 1.0; });
    EXPECT_TRUE(on_line) << p.first << "," << p.second;
  }
  int starts = 0;
  for (const Seg& s : segs)
    if (s.a.first >= 0 && s.a.first <= 200 && s.a.second >= 0 && s.a.second <= 150 && s.a != s.b) {
      EXPECT_TRUE(drawn.count(s.a)) << s.a.first << "," << s.a.second;
      ++starts;
    }
  EXPECT_GT(starts, 300);
}

// South of the equator a northern zone has no positions: the graticule
// stops at the equator.
TEST_F(Graticule, UtmLinesStopWhereTheZoneEnds) {
  Georeference(furntest::UtmRecord(31));
  View(300000, 700000, -150000, 150000);
  GRAT_SPEC g = Init();
  ASSERT_LT(g.lat_min, 0);
  ASSERT_EQ(GRAT_DRW(ctx(), &g), 0);
  const int equator = At(0, 0, 0.5).second;
  int north = 0;
  for (const Pixel& p : Drawn(kGrat)) {
    if (p.first == 0 || p.first == 200 || p.second == 150) continue;  // the frame
    EXPECT_LE(p.second, equator + 1) << p.first << "," << p.second;
    north += 1;
  }
  EXPECT_GT(north, 200);
}

TEST_F(Graticule, DrawFaults) {
  Georeference(furntest::GeographicRecord());
  View(10, 14, 50, 53);
  const GRAT_SPEC good = Init();
  for (double GRAT_SPEC::*field : {&GRAT_SPEC::lon_step, &GRAT_SPEC::lat_step, &GRAT_SPEC::lon_minor,
                                   &GRAT_SPEC::lat_minor})
    for (double bad : {0.0, -1.0, kNaN, std::numeric_limits<double>::infinity(), 1e-300}) {
      GRAT_SPEC g = good;
      g.*field = bad;
      EXPECT_EQ(GRAT_DRW(ctx(), &g), -6) << bad;
    }
  EXPECT_TRUE(Drawn(kGrat).empty());
  GRAT_SPEC g = good;
  g.lon_step = 0.001;  // 4000 meridians across 201 pixels
  EXPECT_EQ(GRAT_DRW(ctx(), &g), -6);
  EXPECT_EQ(GRAT_DRW(nullptr, &g), -6);
  EXPECT_EQ(GRAT_DRW(ctx(), nullptr), -6);
  g = good;
  ctx()->view_ymax = kNaN;
  EXPECT_EQ(GRAT_DRW(ctx(), &g), -6);
  View(10, 14, 50, 53);
  GIS_Escape(1);
  EXPECT_EQ(GRAT_DRW(ctx(), &g), -2);
  GIS_Escape(0);
  EXPECT_TRUE(Drawn(kGrat).empty());
  EXPECT_EQ(GRAT_DRW(ctx(), &g), 0);
  EXPECT_FALSE(Drawn(kGrat).empty());
}

}  // namespace
