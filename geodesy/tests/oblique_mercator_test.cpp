// Oblique Mercator (family 26) against PROJ (tools/geodesy_omerc_proj.csv),
// and the modified transverse Mercator (family 24) against the same
// script's evaluation of its formulas; plus the edge cases of both.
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

using geodesy_test::Blocks;
using geodesy_test::LonDiff;
using geodesy_test::Num;
using geodesy_test::Prepare;

GEO_REC Oblique(int code, double lat0, double lat1, double lon1, double lat2, double lon2, double fe = 0,
                double fn = 0, double radius = 6378137.0) {
  GEO_REC r = geodesy_test::Blank();
  r.geo_proj_code = code;
  r.geo_lat0 = lat0;
  r.geo_lat_line1 = lat1;
  r.geo_lon_line1 = lon1;
  r.geo_lat_line2 = lat2;
  r.geo_lon_line2 = lon2;
  r.geo_parallel1 = fe;
  r.geo_parallel2 = fn;
  r.geo_radius = radius;
  return r;
}

GEO_REC Modified(int flag) {
  GEO_REC r = geodesy_test::Blank();
  r.geo_proj_code = 2401;
  r.geo_flag = flag;
  r.datum_code = 25;
  return r;
}

struct ProjPoint {
  std::string name;
  double lon, lat, e, n, lon_inv, lat_inv;
};
struct MtmPoint {
  int flag;
  double lon, lat, x, y, inv_lon, inv_lat;
};
struct Tables {
  std::map<std::string, GEO_REC> cases;
  std::vector<ProjPoint> points;
  std::vector<MtmPoint> mtm;
};

const Tables& Reference() {
  static const Tables t = [] {
    Tables t;
    for (const auto& r : geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/geodesy_omerc_proj.csv")) {
      if (r[0] == "case" && r[1] != "proj_code") {
        t.cases[r[1]] = Oblique(static_cast<int>(Num(r[2])), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7]),
                                Num(r[8]), Num(r[9]), Num(r[10]));
      } else if (r[0] == "point" && r[1] != "case") {
        t.points.push_back({r[1], Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7])});
      } else if (r[0] == "mtm" && r[1] != "flag") {
        t.mtm.push_back({static_cast<int>(Num(r[1])), Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]),
                         Num(r[7])});
      }
    }
    return t;
  }();
  return t;
}

TEST(ObliqueMercatorOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 7u);
  EXPECT_EQ(t.points.size(), 6u * 25u + 20u);
  EXPECT_EQ(t.mtm.size(), 2u * 30u);
}

// Ellipsoid: forward within 1 mm, inverse within 5e-8 degrees (the latitude
// iteration stops at 1e-7 rad). Sphere: within 1 mm and 1e-9 degrees.
TEST(ObliqueMercatorOracle, AgreesWithProj) {
  geodesy_test::ForEachCasePoint(Reference(), [](const GEO_REC& g, Blocks& b, const ProjPoint& pt) {
    const bool sphere = g.geo_proj_code % 100 == 0;
    const double ll[2] = {pt.lon, pt.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    geodesy_test::ExpectPlane(en, pt.e, pt.n, 1e-3);
    const double in[2] = {pt.e, pt.n};
    double back[2];
    ASSERT_EQ(NE_2_LL(back, in, &b.inv), 0);
    const double tol = sphere ? 1e-9 : 5e-8;
    EXPECT_LE(LonDiff(back[0], pt.lon_inv), tol);
    EXPECT_NEAR(back[1], pt.lat_inv, tol);
  });
}

// The two points in either order describe the same central line.
TEST(ObliqueMercator, PointOrderDoesNotMatter) {
  Blocks a = Prepare(Reference().cases.at("two_points"));
  Blocks b = Prepare(Reference().cases.at("two_points_reversed"));
  for (double lat : {33.0, 40.0, 47.5}) {
    const double ll[2] = {-101.0, lat};
    double ea[2], eb[2];
    ASSERT_EQ(LL_2_NE(ea, ll, &a.fwd), 0);
    ASSERT_EQ(LL_2_NE(eb, ll, &b.fwd), 0);
    EXPECT_NEAR(ea[0], eb[0], 1e-6);
    EXPECT_NEAR(ea[1], eb[1], 1e-6);
  }
}

// Both points of equal latitude lie on the central line (v = 0).
TEST(ObliqueMercator, EqualLatitudesPutBothPointsOnTheCentralLine) {
  Blocks b = Prepare(Oblique(2603, 45, 45, 0, 45, 10));
  const double alpha = b.fwd.slot[0];
  for (double lon : {0.0, 10.0}) {
    const double ll[2] = {lon, 45};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    EXPECT_NEAR(en[0] * std::cos(alpha) - en[1] * std::sin(alpha), 0, 1e-6) << lon;
  }
}

// Points on both sides of the antimeridian: the second point moves by the
// turn that brings the difference into [-180, 180] before the mean is
// taken; otherwise the central meridian lands half a turn away (-41.4).
TEST(ObliqueMercator, LineAcrossTheAntimeridian) {
  Blocks b = Prepare(Oblique(2603, 60, 55, 170, 65, -170));
  EXPECT_NEAR(b.fwd.slot[51] * 180 / M_PI, 138.6, 0.05);
  EXPECT_NEAR(b.inv.slot[51] * 180 / M_PI, 138.6, 0.05);
}

// At exactly either pole the forward is the limit of the general formula,
// and the inverse brings the image back to that pole.
TEST(ObliqueMercator, PolesAreTheLimitOfTheGeneralFormula) {
  for (const GEO_REC& r : {Oblique(2603, 40, 35, -110, 45, -95), Oblique(2601, -30, -25, 140, -38, 150)}) {
    Blocks b = Prepare(r);
    for (double pole : {90.0, -90.0}) {
      const double at[2] = {-100, pole};
      const double near[2] = {-100, pole - std::copysign(1e-9, pole)};
      double e_at[2], e_near[2], back[2];
      ASSERT_EQ(LL_2_NE(e_at, at, &b.fwd), 0);
      ASSERT_EQ(LL_2_NE(e_near, near, &b.fwd), 0);
      EXPECT_NEAR(e_at[0], e_near[0], 0.05) << r.geo_lat0 << " " << pole;
      EXPECT_NEAR(e_at[1], e_near[1], 0.05) << r.geo_lat0 << " " << pole;
      ASSERT_EQ(NE_2_LL(back, e_at, &b.inv), 0);
      EXPECT_NEAR(back[1], pole, 1e-5) << r.geo_lat0 << " " << pole;
    }
  }
}

// The false easting and northing are metres, not degrees.
TEST(ObliqueMercator, FalseOriginIsInMetres) {
  Blocks plain = Prepare(Oblique(2603, 40, 35, -110, 45, -95));
  Blocks shifted = Prepare(Oblique(2603, 40, 35, -110, 45, -95, 500000, 0));
  const double ll[2] = {-100, 41};
  double a[2], b[2];
  ASSERT_EQ(LL_2_NE(a, ll, &plain.fwd), 0);
  ASSERT_EQ(LL_2_NE(b, ll, &shifted.fwd), 0);
  EXPECT_NEAR(b[0] - a[0], 500000, 1e-6);
  EXPECT_NEAR(b[1] - a[1], 0, 1e-6);
}

// Input that is not a number, or far outside any map, gives -1 or a number
// at once; no latitude iteration runs without end.
TEST(ObliqueMercator, BadInputIsRefusedWithoutHanging) {
  for (const GEO_REC& r : {Oblique(2603, 40, 35, -110, 45, -95), Oblique(2600, 0, 35, -110, 45, -95), Modified(1),
                           Modified(2)}) {
    Blocks b = Prepare(r);
    double out[2];
    const double nan_ll[2] = {NAN, 10}, nan_en[2] = {0, NAN};
    EXPECT_EQ(LL_2_NE(out, nan_ll, &b.fwd), -1) << r.geo_proj_code;
    EXPECT_EQ(NE_2_LL(out, nan_en, &b.inv), -1) << r.geo_proj_code;
    for (double big : {1e300, -1e300, 1e20}) {
      const double en[2] = {big, 1000};
      if (NE_2_LL(out, en, &b.inv) == 0) {
        EXPECT_FALSE(std::isnan(out[0]) || std::isnan(out[1])) << r.geo_proj_code << " " << big;
      }
    }
  }
}

// Degenerate lines and centres: the set-ups succeed without dividing by
// zero, and every point gives -1 or numbers, both ways.
TEST(ObliqueMercator, DegenerateParametersNeverGiveNaNWithSuccess) {
  const GEO_REC cases[] = {
      Oblique(2603, 90, 35, -110, 45, -95),  Oblique(2603, -90, 35, -110, 45, -95),
      Oblique(2603, 40, 40, -100, 40, -100), Oblique(2603, 40, 90, 0, -90, 0),
      Oblique(2603, 0, 0, 0, 0, 90),         Oblique(2600, 0, 0, 0, 0, 90),
      Oblique(2600, 0, 40, -100, 40, -100),  Oblique(2600, 0, 90, 0, -90, 180),
  };
  for (const GEO_REC& r : cases) {
    Blocks b = Prepare(r);
    for (double lat : {-90.0, -45.0, 0.0, 30.0, 90.0}) {
      for (double lon : {-180.0, -100.0, 0.0, 45.0}) {
        const double ll[2] = {lon, lat};
        double en[2], back[2];
        if (LL_2_NE(en, ll, &b.fwd) != 0) continue;
        EXPECT_TRUE(std::isfinite(en[0]) && std::isfinite(en[1]))
            << r.geo_proj_code << " " << r.geo_lat0 << " " << r.geo_lat_line1 << " " << lon << " " << lat;
        if (NE_2_LL(back, en, &b.inv) == 0) {
          EXPECT_FALSE(std::isnan(back[0]) || std::isnan(back[1])) << r.geo_proj_code << " " << lat;
        }
      }
    }
  }
}

// Family 24 against the script's evaluation of its formulas, both units.
TEST(ModifiedTransverseMercator, AgreesWithItsFormulas) {
  std::map<int, Blocks> blocks{{1, Prepare(Modified(1))}, {2, Prepare(Modified(2))}};
  for (const MtmPoint& pt : Reference().mtm) {
    Blocks& b = blocks.at(pt.flag);
    const double ll[2] = {pt.lon, pt.lat};
    double xy[2], back[2];
    ASSERT_EQ(LL_2_NE(xy, ll, &b.fwd), 0);
    EXPECT_NEAR(xy[0], pt.x, 1e-12) << pt.flag << " " << pt.lon << " " << pt.lat;
    EXPECT_NEAR(xy[1], pt.y, 1e-12) << pt.flag << " " << pt.lon << " " << pt.lat;
    const double in[2] = {pt.x, pt.y};
    ASSERT_EQ(NE_2_LL(back, in, &b.inv), 0);
    EXPECT_NEAR(back[0], pt.inv_lon, 1e-9) << pt.flag << " " << pt.lon << " " << pt.lat;
    EXPECT_NEAR(back[1], pt.inv_lat, 1e-9) << pt.flag << " " << pt.lon << " " << pt.lat;
    // A round trip in either unit: the inverse divides both coordinates.
    EXPECT_NEAR(back[0], pt.lon, 1e-6) << pt.flag << " " << pt.lon << " " << pt.lat;
    EXPECT_NEAR(back[1], pt.lat, 6e-6) << pt.flag << " " << pt.lon << " " << pt.lat;
  }
}

TEST(ModifiedTransverseMercator, WorkedPoint) {
  const double y = 1.561664 - 4.1320402 + 0.04441727 * 58 - 0.0064816 * std::sin(116 * M_PI / 180);
  for (int flag : {1, 2}) {
    Blocks b = Prepare(Modified(flag));
    const double scale = flag == 1 ? 1.5782828282828283 : 1;
    const double ll[2] = {-150, 58};
    double xy[2], back[2];
    ASSERT_EQ(LL_2_NE(xy, ll, &b.fwd), 0);
    EXPECT_NEAR(xy[0], 0, 1e-15);
    EXPECT_NEAR(xy[1], y * scale, 1e-14);
    ASSERT_EQ(NE_2_LL(back, xy, &b.inv), 0);
    EXPECT_NEAR(back[0], -150, 1e-12);
    EXPECT_NEAR(back[1] * M_PI / 180, 58 * M_PI / 180, 1e-7);
  }
}

TEST(ModifiedTransverseMercator, EastOfTheMeridianByThetaOverTheConeConstant) {
  Blocks b = Prepare(Modified(2));
  const double in[2] = {0.3, -0.2};
  double ll[2];
  ASSERT_EQ(NE_2_LL(ll, in, &b.inv), 0);
  const double theta = std::atan(0.3 / (1.561664 + 0.2));
  EXPECT_NEAR(ll[0], -150 + theta / 0.8625111 * 180 / M_PI, 1e-9);
}

}  // namespace
