// The azimuthal families (stereographic, orthographic, gnomonic, azimuthal
// equidistant with Guam and the Micronesian zones, Lambert azimuthal equal
// area, general perspective) against PROJ and against the script's
// high-precision evaluation of the library's formulas
// (tools/geodesy_azimuthal_proj.csv).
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
  double lon, lat, e_proj, n_proj;
  int code;
  double e_script, n_script;
};
struct Tables : geodesy_test::CaseTables<Point> {
  std::map<std::string, std::pair<double, double>> false_origin;
};

const Tables& Reference() {
  static const Tables t = [] {
    Tables t;
    const std::string path = std::string(KRV_SOURCE_DIR) + "/tools/geodesy_azimuthal_proj.csv";
    static_cast<geodesy_test::CaseTables<Point>&>(t) = geodesy_test::ReadCaseTables<Point>(
        path,
        [&t](const std::vector<std::string>& r, GEO_REC& g) {
          g.geo_proj_code = static_cast<int>(Num(r[2]));
          g.geo_flag = static_cast<int>(Num(r[3]));
          g.geo_meridian = Num(r[4]);
          g.geo_lat0 = Num(r[5]);
          g.geo_zone = static_cast<int>(Num(r[6]));
          g.geo_radius = Num(r[7]);
          g.geo_perspective = Num(r[8]);
          g.geo_center_height = Num(r[9]);
          g.geo_tilt = Num(r[10]);
          g.geo_azimuth = Num(r[11]);
          t.false_origin[r[1]] = {Num(r[12]), Num(r[13])};
        },
        [](const std::vector<std::string>& r) {
          return Point{r[1],      Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), static_cast<int>(Num(r[6])),
                       Num(r[7]), Num(r[8])};
        });
    return t;
  }();
  return t;
}

int FamilyOf(const GEO_REC& g) { return g.geo_proj_code / 100; }
bool Micronesian(const GEO_REC& g) { return FamilyOf(g) == 2 && g.geo_proj_code % 100 != 0 && g.geo_flag == 3; }

// PROJ's aeqd on the ellipsoid is the geodesic itself, with the exact
// meridian distance: the polar and Guam forms' series of the meridian
// distance (to e^6) differ from it by up to 1.1 mm, and the zones' series
// follows it within 2 mm up to 50 km from the origin and within 1 cm up to
// 100 km (4.7 cm at 150 km, 17 cm at 250 km).
bool ProjJudges(const GEO_REC& g, const Point& p, double* tolerance) {
  if (std::isnan(p.e_proj) || p.code != 0) return false;
  const bool ellipsoid_aeqd = FamilyOf(g) == 2 && g.geo_proj_code % 100 != 0;
  *tolerance = ellipsoid_aeqd ? 2e-3 : 1e-3;
  if (!Micronesian(g)) return true;
  const auto& origin = Reference().false_origin.at(p.name);
  const double distance = std::hypot(p.e_script - origin.first, p.n_script - origin.second);
  *tolerance = distance <= 50e3 ? 2e-3 : 1e-2;
  return distance <= 100e3;
}

// Round trips: closed forms to 1e-9 degrees, the series inverses (the
// authalic latitude, the footpoints of the polar and Guam forms, the
// Micronesian series) looser.
double InverseTolerance(const GEO_REC& g) {
  const int family = FamilyOf(g);
  const bool ellipsoid = g.geo_proj_code % 100 != 0;
  if (!ellipsoid || family == 13 || family == 27) return 1e-9;
  if (family == 15 || (family == 2 && g.geo_flag != 3) || family == 33) return 2e-8;
  if (family == 2) return 1e-6;
  return 1e-9;
}

// Whether the inverse resolves a point to its tolerance: not on the
// orthographic horizon, where asin(rho / R) is flat, nor within a degree of
// the antipode of the equal-area sphere, where asin(rho / 2R) is.
bool Invertible(const GEO_REC& g, const Point& p) {
  const int family = FamilyOf(g);
  if (family != 27 && !(family == 15 && g.geo_proj_code % 100 == 0)) return true;
  const double d2r = M_PI / 180, phi1 = g.geo_lat0 * d2r, phi = p.lat * d2r;
  const double cos_c = std::sin(phi1) * std::sin(phi) + std::cos(phi1) * std::cos(phi) * std::cos((p.lon - g.geo_meridian) * d2r);
  return family == 27 ? cos_c > 1e-6 : cos_c > -0.9998;
}

TEST(AzimuthalOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 42u);
  EXPECT_GT(t.points.size(), 2700u);
}

TEST(AzimuthalOracle, ForwardFollowsTheScriptAndProj) {
  int judged_by_proj = 0;
  geodesy_test::ForEachCasePoint(Reference(), [&](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    const double ll[2] = {p.lon, p.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), p.code);
    if (p.code != 0) return;
    geodesy_test::ExpectPlane(en, p.e_script, p.n_script, 1e-3);
    double tol;
    if (!ProjJudges(g, p, &tol)) return;
    geodesy_test::ExpectPlane(en, p.e_proj, p.n_proj, tol);
    ++judged_by_proj;
  });
  EXPECT_GT(judged_by_proj, 1500);
}

TEST(AzimuthalOracle, InverseReturnsThePoint) {
  geodesy_test::ForEachCasePoint(Reference(), [](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    if (p.code != 0 || !Invertible(g, p)) return;
    const double ll[2] = {p.lon, p.lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0);
    geodesy_test::ExpectGeographic(back, p.lon, p.lat, InverseTolerance(g));
  });
}

}  // namespace
