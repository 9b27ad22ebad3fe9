// Eckert IV (9), Eckert VI (10), Mollweide (25), sinusoidal (29), Van der
// Grinten (36) and RD (42) against PROJ and against the script's
// high-precision evaluation of the library's formulas
// (tools/geodesy_world_proj.csv).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"
#include "geodesy/tests/reference_table.h"

namespace {

using geodesy_test::LonDiff;
using geodesy_test::Num;

struct Point {
  std::string name;
  double lon, lat, e_proj, n_proj, e_script, n_script;
};
using Tables = geodesy_test::CaseTables<Point>;

const Tables& Reference() {
  static const Tables t = geodesy_test::ReadCaseTables<Point>(
      std::string(KRV_SOURCE_DIR) + "/tools/geodesy_world_proj.csv",
      [](const std::vector<std::string>& r, GEO_REC& g) {
        g.geo_proj_code = static_cast<int>(Num(r[2]));
        g.geo_meridian = Num(r[3]);
        g.geo_y0 = Num(r[4]);
        g.false_easting = Num(r[5]);
        g.false_northing = Num(r[6]);
        g.geo_radius = Num(r[7]);
      },
      [](const std::vector<std::string>& r) {
        return Point{r[1], Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7])};
      });
  return t;
}

int FamilyOf(const GEO_REC& g) { return g.geo_proj_code / 100; }

// Where PROJ is the judge: not where its own iteration or arithmetic is
// loose (Eckert IV within a minute of the poles, Mollweide at the poles, Van
// der Grinten near the equator and the central meridian).
bool ProjJudges(const GEO_REC& g, const Point& p) {
  if (std::isnan(p.e_proj)) return false;
  const double dlam = LonDiff(p.lon, g.geo_meridian);
  switch (FamilyOf(g)) {
    case 9: return std::fabs(p.lat) <= 89.98333;
    case 25: return std::fabs(p.lat) != 90;
    case 36: return (p.lat == 0 || std::fabs(p.lat) >= 20) && (dlam == 0 || dlam >= 1);
    default: return true;
  }
}

double ProjTolerance(const GEO_REC& g) {
  // The library's ten-digit roots of 8 and 2 move Mollweide points by up to
  // 2.4 mm.
  return FamilyOf(g) == 25 ? 3e-3 : 1e-3;
}

// How far the inverse may stray from the projected point, degrees: closed
// forms, the footpoint series of the sinusoidal ellipsoid.
double InverseTolerance(const GEO_REC& g) {
  return FamilyOf(g) == 29 && g.geo_proj_code % 100 != 0 ? 2e-7 : 1e-9;
}

// Whether a point comes back from its easting and northing: not on the pole
// lines of the pseudo-cylindrical maps, where the northing barely moves
// with the latitude, nor on Van der Grinten's outer circle.
bool Invertible(const GEO_REC& g, const Point& p) {
  switch (FamilyOf(g)) {
    case 9:
    case 10:
    case 25: return std::fabs(p.lat) <= 89;
    case 29: return std::fabs(p.lat) < 90;
    case 36: return LonDiff(p.lon, g.geo_meridian) <= 170 && std::fabs(p.lat) < 89;
    default: return true;
  }
}

TEST(WorldProjectionOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 12u);
  EXPECT_GT(t.points.size(), 1300u);
}

TEST(WorldProjectionOracle, ForwardFollowsTheScriptAndProj) {
  int judged_by_proj = 0;
  geodesy_test::ForEachCasePoint(Reference(), [&](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    const double ll[2] = {p.lon, p.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    geodesy_test::ExpectPlane(en, p.e_script, p.n_script, 1e-3);
    if (!ProjJudges(g, p)) return;
    geodesy_test::ExpectPlane(en, p.e_proj, p.n_proj, ProjTolerance(g));
    ++judged_by_proj;
  });
  EXPECT_GT(judged_by_proj, 900);
}

TEST(WorldProjectionOracle, InverseReturnsThePoint) {
  // From the reference easting and northing, and from the library's own.
  geodesy_test::ForEachCasePoint(Reference(), [](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    if (!Invertible(g, p)) return;
    const double tol = InverseTolerance(g);
    const double ll[2] = {p.lon, p.lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    const double ref[2] = {p.e_script, p.n_script};
    // The script's table holds micrometres: 1e-11 degrees more.
    for (const auto& [from, t2] : {std::pair<const double*, double>{en, tol}, {ref, tol + 1e-10}}) {
      ASSERT_EQ(NE_2_LL(back, from, &b.inv), 0);
      geodesy_test::ExpectGeographic(back, p.lon, p.lat, t2);
    }
  });
}

}  // namespace
