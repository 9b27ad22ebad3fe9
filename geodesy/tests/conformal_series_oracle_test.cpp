// GS50 (14), Lee (17) and Miller (20) oblated stereographic and the modified
// stereographic conformal maps (22, 23) against PROJ and against the
// script's high-precision evaluation of the library's formulas
// (tools/geodesy_conformal_series_proj.csv), domain limits included.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"
#include "geodesy/tests/reference_table.h"

namespace {

using geodesy_test::LonDiff;
using geodesy_test::Num;

constexpr double kDeg = 0.017453292519943295;

struct Point {
  std::string name;
  double lon, lat;
  int code;
  double e_proj, n_proj, e_script, n_script;
};
using Tables = geodesy_test::CaseTables<Point>;

const Tables& Reference() {
  static const Tables t = geodesy_test::ReadCaseTables<Point>(
      std::string(KRV_SOURCE_DIR) + "/tools/geodesy_conformal_series_proj.csv",
      [](const std::vector<std::string>& r, GEO_REC& g) {
        g.geo_proj_code = static_cast<int>(Num(r[2]));
        g.geo_meridian = Num(r[3]);
        g.geo_lat0 = Num(r[4]);
        g.geo_radius = Num(r[5]);
      },
      [](const std::vector<std::string>& r) {
        return Point{r[1],      Num(r[2]), Num(r[3]), static_cast<int>(Num(r[4])), Num(r[5]), Num(r[6]),
                     Num(r[7]), Num(r[8])};
      });
  return t;
}

// How close PROJ comes: it rounds Clarke 1866's e^2 to 0.00676866 (14, 23),
// and its Lee oblated stereographic has A3 = -0.0088162 where the library
// has -0.00881625, up to 4.6 m apart at the corners of that domain.
double ProjTolerance(const GEO_REC& g) {
  switch (g.geo_proj_code / 100) {
    case 14:
    case 23: return 1e-2;
    case 17: return 5.0;
    default: return 1e-3;
  }
}

TEST(ConformalSeriesOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 9u);
  EXPECT_GT(t.points.size(), 380u);
}

TEST(ConformalSeriesOracle, ForwardFollowsTheScriptAndProjInsideTheDomains) {
  int judged_by_proj = 0, refused = 0;
  geodesy_test::ForEachCasePoint(Reference(), [&](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    const double ll[2] = {p.lon, p.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), p.code);
    if (p.code != 0) {
      ++refused;
      return;
    }
    geodesy_test::ExpectPlane(en, p.e_script, p.n_script, 1e-3);
    if (std::isnan(p.e_proj)) return;
    geodesy_test::ExpectPlane(en, p.e_proj, p.n_proj, ProjTolerance(g));
    ++judged_by_proj;
  });
  EXPECT_GT(judged_by_proj, 330);
  EXPECT_GE(refused, 18);
}

TEST(ConformalSeriesOracle, InverseReturnsThePoint) {
  // From the library's own easting and northing and from the script's,
  // within 1e-7 degrees of arc: the longitude's error shrinks with the
  // parallel's radius, as the unit plane's tolerance does.
  geodesy_test::ForEachCasePoint(Reference(), [](const GEO_REC&, geodesy_test::Blocks& b, const Point& p) {
    if (p.code != 0) return;
    const double ll[2] = {p.lon, p.lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    const double ref[2] = {p.e_script, p.n_script};
    for (const double* from : {static_cast<const double*>(en), ref}) {
      ASSERT_EQ(NE_2_LL(back, from, &b.inv), 0);
      EXPECT_NEAR(back[1], p.lat, 1e-7);
      EXPECT_LE(LonDiff(back[0], p.lon) * std::cos(p.lat * kDeg), 1e-7);
    }
  });
}

}  // namespace
