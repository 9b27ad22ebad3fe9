// Albers (1), equidistant conic (7), polyconic (28), Bonne (4), bipolar
// oblique conic conformal (3) and modified polyconic (21) against PROJ and
// against the script's 40-digit evaluation of the library's formulas
// (tools/geodesy_conic_proj.csv), and their inverses on the same points.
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
  double lon, lat, e, n, e_script, n_script;
};
using Tables = geodesy_test::CaseTables<Point>;

const Tables& Reference() {
  static const Tables t = geodesy_test::ReadCaseTables<Point>(
      std::string(KRV_SOURCE_DIR) + "/tools/geodesy_conic_proj.csv",
      [](const std::vector<std::string>& r, GEO_REC& g) {
        g.geo_proj_code = static_cast<int>(Num(r[2]));
        g.geo_meridian = Num(r[3]);
        g.geo_parallel1 = Num(r[4]);
        g.geo_parallel2 = Num(r[5]);
        g.geo_lat0 = Num(r[6]);
        g.geo_y0 = Num(r[7]);
        g.geo_lon_line1 = Num(r[8]);
        g.geo_radius = Num(r[9]);
      },
      [](const std::vector<std::string>& r) {
        return Point{r[1], Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7])};
      });
  return t;
}

int FamilyOf(const GEO_REC& g) { return g.geo_proj_code / 100; }

// How far PROJ may be, metres. The library's meridian series is a millimetre
// from PROJ's at 70 degrees, a little more on the far side of a cone; PROJ's bipolar map drops a tangent in the
// angle of the line between the cones and keeps five-digit constants less
// closely than the library.
double ProjTolerance(const GEO_REC& g) {
  if (FamilyOf(g) == 3) return 25;
  return g.geo_proj_code % 100 != 0 ? 2e-3 : 1e-3;
}

// PROJ's bipolar map is a peer only away from the line between the cones,
// where the angle u of a point about its pole is at least alpha. PROJ's
// alpha takes (AB - z) / 2 where the library takes its tangent, which makes
// it wider; both are formed here from the polar distance z, n and T that
// the forward routine leaves in its work and constant slots.
bool ProjJudges(const GEO_REC& g, const Point& p, const LLNE_PARAMS& fwd) {
  if (std::isnan(p.e)) return false;
  // PROJ's polyconic takes latitudes within a few centimetres of the
  // equator as the equator (up to 15 mm off far from the central meridian).
  if (FamilyOf(g) == 28) return p.lat == 0 || std::fabs(p.lat) > 1e-5;
  // Sheets on or across the equator are the script's alone: the library
  // draws the equator as the straight line of the meridian-distance 0.
  if (FamilyOf(g) == 21) return g.geo_parallel1 > 0 ? g.geo_parallel2 > 0 : g.geo_parallel1 < 0;
  if (FamilyOf(g) != 3) return true;
  const double z = fwd.slot[17], u = fwd.slot[21], n = fwd.slot[6], t = fwd.slot[7];
  const double ab = 104 * M_PI / 180;
  const double alpha_proj = std::acos(std::fmin(1, (std::pow(std::tan(z / 2), n) + std::pow((ab - z) / 2, n)) / t));
  return std::fabs(u) >= fwd.slot[20] && std::fabs(u) >= alpha_proj;
}

// Round-trip tolerance, degrees: the Albers iteration stops at 1e-7 rad
// steps; the footpoint series (equidistant conic, Bonne) and the polyconic
// iteration are looser than the closed forms; the polyconic steps settle
// slowly within a few centimetres of the equator, far from the central
// meridian.
double InverseTolerance(const GEO_REC& g, const Point& p) {
  switch (FamilyOf(g)) {
    case 1: return std::fabs(p.lat) < 89 ? 1e-9 : 1e-5;
    case 7:
    case 4: return g.geo_proj_code % 100 != 0 ? 5e-8 : 1e-9;
    case 28: return p.lat != 0 && std::fabs(p.lat) < 1e-5 ? 2e-7 : 2e-8;  // slow steps beside the equator
    // The sheet takes latitudes within 1e-8 rad of the equator as the
    // equator: the inverse settles anywhere in that band.
    default: return FamilyOf(g) == 21 && p.lat == 0 ? 6e-7 : 1.5e-9;
  }
}

TEST(ConicOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 24u);
  EXPECT_GT(t.points.size(), 1200u);
}

TEST(ConicOracle, ForwardFollowsProjAndInverseReturns) {
  int judged = 0;
  geodesy_test::ForEachCasePoint(Reference(), [&](const GEO_REC& g, geodesy_test::Blocks& b, const Point& p) {
    const double ll[2] = {p.lon, p.lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    geodesy_test::ExpectPlane(en, p.e_script, p.n_script, 1e-3);
    if (ProjJudges(g, p, b.fwd)) {
      geodesy_test::ExpectPlane(en, p.e, p.n, ProjTolerance(g));
      ++judged;
    }
    ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0);
    geodesy_test::ExpectGeographic(back, p.lon, p.lat, InverseTolerance(g, p));
  });
  EXPECT_GT(judged, 1100);
}

}  // namespace
