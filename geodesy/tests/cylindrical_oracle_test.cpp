// Mercator (18), Miller (19), equidistant cylindrical (8), Cassini (5) and
// cylindrical equal-area (6) against PROJ and against the script's
// evaluation of the library's formulas where PROJ has no peer
// (tools/geodesy_cyl_proj.csv).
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

struct Point {
  std::string name;
  double lon, lat, e_proj, n_proj, lon_proj, lat_proj, e_script, n_script, lon_script, lat_script;
};
using Tables = geodesy_test::CaseTables<Point>;

const Tables& Reference() {
  static const Tables t = geodesy_test::ReadCaseTables<Point>(
      std::string(KRV_SOURCE_DIR) + "/tools/geodesy_cyl_proj.csv",
      [](const std::vector<std::string>& r, GEO_REC& g) {
        g.geo_proj_code = static_cast<int>(Num(r[2]));
        g.geo_flag = static_cast<int>(Num(r[3]));
        g.geo_meridian = Num(r[4]);
        g.geo_parallel1 = Num(r[5]);
        g.geo_y0 = Num(r[6]);
        g.geo_lat_line1 = Num(r[7]);
        g.geo_lon_line1 = Num(r[8]);
        g.geo_lat_line2 = Num(r[9]);
        g.geo_lon_line2 = Num(r[10]);
        g.false_easting = Num(r[11]);
        g.false_northing = Num(r[12]);
        g.geo_radius = Num(r[13]);
      },
      [](const std::vector<std::string>& r) {
        return Point{r[1],      Num(r[2]), Num(r[3]), Num(r[4]),  Num(r[5]), Num(r[6]),
                     Num(r[7]), Num(r[8]), Num(r[9]), Num(r[10]), Num(r[11])};
      });
  return t;
}

// How closely a case follows its references.
struct Tolerance {
  double forward_m = 1e-3;        // against PROJ or the script
  double inverse_deg = 1e-9;      // against PROJ's inverse
  double round_trip_deg = 1e-9;   // back to the projected point
  double cassini_reach_deg = 0;   // > 0: PROJ's inverse only this close to the meridian
};

Tolerance ToleranceOf(const GEO_REC& g) {
  Tolerance t;
  const int family = g.geo_proj_code / 100;
  const bool sphere = g.geo_proj_code % 100 == 0;
  if (family == 5) {
    t.forward_m = 1.5e-3;
    t.inverse_deg = 1e-8;
    t.cassini_reach_deg = sphere ? 0 : 1;
    t.round_trip_deg = sphere ? 1e-9 : 5e-7;  // the series part by 4.7e-7 degrees at 3.9 degrees
  }
  // The authalic series (to e^6) once each way; the transverse and oblique
  // aspects pass through it twice, which reaches 3.01e-8 degrees 50 degrees
  // from the origin.
  if (family == 6 && !sphere) t.round_trip_deg = g.geo_flag == 1 ? 2e-8 : 3.05e-8;
  return t;
}

TEST(CylindricalOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 25u);
  EXPECT_GT(t.points.size(), 1800u);
}

// Every case: the forward against PROJ (or the script without a peer), the
// inverse of the reference point against PROJ's inverse and the script's,
// and the round trip back to the given point.
TEST(CylindricalOracle, AgreesWithProjAndTheScript) {
  const Tables& t = Reference();
  std::map<std::string, int> checked;
  geodesy_test::ForEachCasePoint(t, [&](const GEO_REC& g, geodesy_test::Blocks& b, const Point& pt) {
    const Tolerance tol = ToleranceOf(g);
    const bool peer = !std::isnan(pt.e_proj);
    const double ll[2] = {pt.lon, pt.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    const double e_ref = peer ? pt.e_proj : pt.e_script, n_ref = peer ? pt.n_proj : pt.n_script;
    geodesy_test::ExpectPlane(en, e_ref, n_ref, tol.forward_m);
    if (!std::isnan(pt.e_script)) geodesy_test::ExpectPlane(en, pt.e_script, pt.n_script, 1e-3);

    const double in[2] = {e_ref, n_ref};
    double back[2];
    ASSERT_EQ(NE_2_LL(back, in, &b.inv), 0);
    const bool near_meridian = tol.cassini_reach_deg == 0 || LonDiff(pt.lon, g.geo_meridian) <= tol.cassini_reach_deg;
    if (peer && near_meridian && std::fabs(pt.lat) < 90) {
      EXPECT_LE(LonDiff(back[0], pt.lon_proj), tol.inverse_deg);
      EXPECT_NEAR(back[1], pt.lat_proj, tol.inverse_deg);
    }
    if (!std::isnan(pt.lon_script)) {
      EXPECT_LE(LonDiff(back[0], pt.lon_script), 1e-10);
      EXPECT_NEAR(back[1], pt.lat_script, 1e-10);
    }
    geodesy_test::ExpectGeographic(back, pt.lon, pt.lat, tol.round_trip_deg);
    ++checked[pt.name];
  });
  EXPECT_EQ(checked.size(), t.cases.size());
}

}  // namespace
