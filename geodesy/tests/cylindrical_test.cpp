// Mercator (18), Miller (19), equidistant cylindrical (8), Cassini (5) and
// cylindrical equal-area (6): their domain limits, the aspects of family 6,
// the central line of the oblique aspect, equal area, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"
#include "platform/base/msgbox.h"

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kGrs80A = 6378137.0, kGrs80B = 6356752.31414;
constexpr double kClarke66A = 6378206.4, kClarke66B = 6356583.8;

using geodesy_test::Record;
GEO_REC Cea(int code, int flag) {
  GEO_REC r = Record(code);
  r.geo_flag = flag;
  return r;
}
GEO_REC Line(int code, double lat1, double lon1, double lat2, double lon2) {
  GEO_REC r = Cea(code, 3);
  r.geo_lat_line1 = lat1;
  r.geo_lon_line1 = lon1;
  r.geo_lat_line2 = lat2;
  r.geo_lon_line2 = lon2;
  return r;
}

struct Blocks {
  LLNE_PARAMS fwd, inv;
  explicit Blocks(const GEO_REC& r) { EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0); }
  int Forward(double lon, double lat, double en[2]) {
    const double ll[2] = {lon, lat};
    return LL_2_NE(en, ll, &fwd);
  }
  int Inverse(double e, double n, double ll[2]) {
    const double en[2] = {e, n};
    return NE_2_LL(ll, en, &inv);
  }
};

// ---- Mercator, Miller, equidistant cylindrical --------------------------------

TEST(Mercator, SphereScaleAndLatitudeLimit) {
  GEO_REC r = Record(1800, 20);
  r.false_easting = 1000;
  r.false_northing = -500;
  Blocks b(r);
  double en[2];
  ASSERT_EQ(b.Forward(21, 0, en), 0);
  EXPECT_NEAR(en[0], 6378137.0 * 0.017453292519943295 + 1000, 1e-9);
  EXPECT_NEAR(en[1], -500, 1e-9);
  EXPECT_EQ(b.Forward(20, 85, en), 0);
  EXPECT_EQ(b.Forward(20, -85, en), 0);
  EXPECT_EQ(b.Forward(20, 85.0001, en), -1);
  EXPECT_EQ(b.Forward(20, -85.0001, en), -1);
  EXPECT_EQ(b.Forward(std::numeric_limits<double>::quiet_NaN(), 10, en), -1);
  EXPECT_EQ(b.Forward(20, std::numeric_limits<double>::quiet_NaN(), en), -1);
}

// A latitude of true scale scales both coordinates by its parallel's
// radius, and the inverse divides by it again.
TEST(Mercator, LatitudeOfTrueScale) {
  for (int code : {1800, 1803}) {
    SCOPED_TRACE(code);
    GEO_REC plain = Record(code, -30), scaled = Record(code, -30);
    scaled.geo_parallel1 = 45;
    Blocks bp(plain), bs(scaled);
    const double e2 = code == 1800 ? 0 : 1 - (kGrs80B * kGrs80B) / (kGrs80A * kGrs80A);
    const double m1 = std::cos(45 * kDeg) / std::sqrt(1 - e2 * std::pow(std::sin(45 * kDeg), 2));
    double ep[2], es[2], ll[2];
    ASSERT_EQ(bp.Forward(-12.5, 61, ep), 0);
    ASSERT_EQ(bs.Forward(-12.5, 61, es), 0);
    EXPECT_NEAR(es[0], ep[0] * m1, 1e-6);
    EXPECT_NEAR(es[1], ep[1] * m1, 1e-6);
    ASSERT_EQ(bs.Inverse(es[0], es[1], ll), 0);
    EXPECT_NEAR(ll[0], -12.5, 1e-10);
    EXPECT_NEAR(ll[1], 61, 1e-9);
  }
}

TEST(Miller, ProjectsThePoles) {
  Blocks b(Record(1903, 10));  // the sphere of geo_radius whatever the ellipse code
  for (double lat : {90.0, -90.0}) {
    double en[2], ll[2];
    ASSERT_EQ(b.Forward(40, lat, en), 0);
    EXPECT_TRUE(std::isfinite(en[1]));
    EXPECT_NEAR(en[0], 6378137.0 * 30 * kDeg, 1e-6);
    ASSERT_EQ(b.Inverse(en[0], en[1], ll), 0);
    EXPECT_NEAR(ll[1], lat, 1e-12);
    EXPECT_NEAR(ll[0], 40, 1e-12);
  }
}

TEST(EquidistantCylindrical, StandardParallel) {
  GEO_REC r = Record(800, 5);
  r.geo_parallel1 = 60;
  Blocks b(r);
  double en[2], ll[2];
  ASSERT_EQ(b.Forward(15, -30, en), 0);
  EXPECT_NEAR(en[0], 6378137.0 * 10 * kDeg * 0.5, 1e-6);
  EXPECT_NEAR(en[1], -6378137.0 * 30 * kDeg, 1e-6);
  ASSERT_EQ(b.Inverse(en[0], en[1], ll), 0);
  EXPECT_NEAR(ll[0], 15, 1e-12);
  EXPECT_NEAR(ll[1], -30, 1e-12);
}

// ---- Cassini ---------------------------------------------------------------

TEST(Cassini, EllipsoidWindowAndNoFalseOrigin) {
  GEO_REC r = Record(503, -3);
  r.geo_y0 = 40;
  Blocks b(r);
  double en[2];
  ASSERT_EQ(b.Forward(-3, 40, en), 0);
  EXPECT_NEAR(en[0], 0, 1e-9);
  EXPECT_NEAR(en[1], 0, 1e-9);
  EXPECT_EQ(b.Forward(-3 + 3.9, 40, en), 0);
  EXPECT_EQ(b.Forward(-3 - 3.9, 40, en), 0);
  EXPECT_EQ(b.Forward(-3 + 4.5, 40, en), -1);
  EXPECT_EQ(b.Forward(-3 - 4.5, 40, en), -1);
}

TEST(Cassini, SphereEquatorWindow) {
  Blocks b(Record(500, 0));
  double en[2];
  EXPECT_EQ(b.Forward(89.5, 0.5, en), -1);
  EXPECT_EQ(b.Forward(-89.5, -0.5, en), -1);
  EXPECT_EQ(b.Forward(89.5, 0, en), -1);
  EXPECT_EQ(b.Forward(89.5, 1.5, en), 0);
  EXPECT_EQ(b.Forward(120, 30, en), 0);  // away from the equator there is no window
}

// Within a degree of the equator the spherical transverse forms project the
// latitude as given (it used to be taken as the equator): the point comes
// back, and a point off the central meridian keeps its own northing.
TEST(EquatorBand, SphereTransverseFormsKeepTheLatitude) {
  struct Case {
    const char* name;
    GEO_REC rec;
  } const cases[] = {{"cassini", Record(500, 30)}, {"cea transverse", Cea(600, 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GEO_REC r = c.rec;
    r.geo_meridian = 30;
    Blocks b(r);
    double en0[2], en[2], ll[2];
    ASSERT_EQ(b.Forward(40, 0, en0), 0);
    ASSERT_EQ(b.Forward(40, 0.5, en), 0);
    EXPECT_GT(en[1] - en0[1], 50000);
    ASSERT_EQ(b.Inverse(en[0], en[1], ll), 0);
    EXPECT_NEAR(ll[0], 40, 1e-9);
    EXPECT_NEAR(ll[1], 0.5, 1e-9);
  }
}

// ---- cylindrical equal-area --------------------------------------------------

TEST(CylindricalEqualArea, InvalidAspect) {
  for (int flag : {0, 4, -1}) {
    plat::ScopedRecordingPresenter boxes;
    GEO_REC r = Cea(603, flag);
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 1) << flag;
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Invalid Aspect Code");
  }
}

// The ellipsoidal oblique aspect has coefficients for Clarke 1866 and
// International 1924 only; any other ellipsoid is refused.
TEST(CylindricalEqualArea, ObliqueNeedsCoefficients) {
  for (int code : {603, 607, 620}) {
    plat::ScopedRecordingPresenter boxes;
    GEO_REC r = Line(code, 40, -100, 50, -60);
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 1) << code;
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Invalid Ellipse Code");
  }
  for (int code : {600, 601, 602}) {
    GEO_REC r = Line(code, 40, -100, 50, -60);
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0) << code;
  }
}

TEST(CylindricalEqualArea, EllipsoidNormalOnTheEquator) {
  Blocks b(Cea(603, 1));
  double en[2];
  ASSERT_EQ(b.Forward(0, 0, en), 0);
  EXPECT_EQ(en[0], 0);
  EXPECT_EQ(en[1], 0);
  ASSERT_EQ(b.Forward(1, 0, en), 0);
  EXPECT_NEAR(en[0], kGrs80A * 0.017453292519943295, 1e-9);
}

TEST(CylindricalEqualArea, SphereTransverseScaleFactorAtEveryCall) {
  Blocks b(Cea(600, 2));
  double en[2], again[2];
  ASSERT_EQ(b.Forward(20, 30, en), 0);
  b.fwd.slot[48] = 0.5;
  ASSERT_EQ(b.Forward(20, 30, again), 0);
  EXPECT_EQ(b.fwd.slot[48], 0.98);
  EXPECT_EQ(again[0], en[0]);
  EXPECT_EQ(again[1], en[1]);
}

TEST(CylindricalEqualArea, TransverseEquatorWindow) {
  for (int code : {600, 601}) {
    Blocks b(Cea(code, 2));
    double en[2];
    EXPECT_EQ(b.Forward(89.5, 0.5, en), -1) << code;
    EXPECT_EQ(b.Forward(-89.5, 0, en), -1) << code;
    EXPECT_EQ(b.Forward(88.5, 0.5, en), 0) << code;
    EXPECT_EQ(b.Forward(89.5, 1.5, en), 0) << code;
  }
}

// The central line passes through both given points (y = 0 there) for
// every pole: south of the equator, beyond 90 degrees, and with the first
// point on the equator; and the two directions invert each other.
TEST(CylindricalEqualArea, ObliqueCentralLineThroughBothPoints) {
  struct Case {
    double lat1, lon1, lat2, lon2;
  } const lines[] = {
      {40, -100, 50, -60}, {0, 20, 30, 60}, {-20, 10, -40, 60}, {35, 50, 0, 10}, {-30, 170, 10, -160},
  };
  for (int code : {600, 601, 602}) {
    for (const Case& c : lines) {
      SCOPED_TRACE(std::to_string(code) + " " + std::to_string(c.lat1) + " " + std::to_string(c.lon1));
      Blocks b(Line(code, c.lat1, c.lon1, c.lat2, c.lon2));
      double en[2], ll[2];
      ASSERT_EQ(b.Forward(c.lon1, c.lat1, en), 0);
      EXPECT_NEAR(en[1], 0, 1e-6);
      ASSERT_EQ(b.Forward(c.lon2, c.lat2, en), 0);
      EXPECT_NEAR(en[1], 0, 1e-6);
      for (double lat : {-60.0, -0.5, 0.0, 0.5, 25.0, 70.0}) {
        for (double lon : {-170.0, -45.0, 0.0, 80.0, 135.0}) {
          ASSERT_EQ(b.Forward(lon, lat, en), 0) << lon << " " << lat;  // no equator window
          ASSERT_EQ(b.Inverse(en[0], en[1], ll), 0) << lon << " " << lat;
          EXPECT_NEAR(ll[1], lat, code == 600 ? 1e-9 : 3.05e-8) << lon;
          EXPECT_NEAR(std::remainder(ll[0] - lon, 360), 0, code == 600 ? 1e-9 : 3.05e-8) << lat;
        }
      }
    }
  }
}

// The pole of the central line lies on the map's edge (|y| = R / k0) and
// comes back; beyond that edge there is no point.
TEST(CylindricalEqualArea, SphereObliqueEdge) {
  Blocks b(Line(600, 40, -100, 50, -60));
  const double lamp = b.inv.slot[7] / kDeg, phip = b.inv.slot[10] / kDeg;
  EXPECT_NEAR(phip, -39.87, 0.01);
  for (double sign : {1.0, -1.0}) {
    const double lat = sign * phip, lon = std::remainder(sign > 0 ? lamp : lamp + 180, 360);
    double en[2], ll[2];
    ASSERT_EQ(b.Forward(lon, lat, en), 0);
    EXPECT_NEAR(std::fabs(en[1]), 6378137.0 / 0.98, 1e-6);
    ASSERT_EQ(b.Inverse(en[0], en[1], ll), 0);
    EXPECT_NEAR(ll[1], lat, 1e-9);
    EXPECT_NEAR(std::remainder(ll[0] - lon, 360), 0, 1e-7);
  }
  double ll[2];
  EXPECT_EQ(b.Inverse(1000, 1.01 * 6378137.0 / 0.98, ll), -1);
  EXPECT_EQ(b.Inverse(1000, -1.01 * 6378137.0 / 0.98, ll), -1);
}

// Equal area: the numerical Jacobian of the forward equals the ellipsoid's
// area element a^2 (1 - e^2) cos phi / (1 - e^2 sin^2 phi)^2 per radian^2.
TEST(CylindricalEqualArea, EllipsoidAspectsPreserveArea) {
  struct Case {
    const char* name;
    GEO_REC rec;
    double a, b;
  };
  GEO_REC normal = Cea(603, 1);
  normal.geo_parallel1 = 30;
  GEO_REC transverse = Cea(601, 2);
  transverse.geo_meridian = -75;
  transverse.geo_y0 = 30;
  const Case cases[] = {
      {"normal", normal, kGrs80A, kGrs80B},
      {"transverse", transverse, kClarke66A, kClarke66B},
      {"oblique clarke", Line(601, 40, -100, 50, -60), kClarke66A, kClarke66B},
      {"oblique international", Line(602, 0, 20, 30, 60), 6378388.0, 6356911.9},
  };
  const double h = 1e-4;  // degrees
  for (const Case& c : cases) {
    Blocks b(c.rec);
    const double e2 = 1 - (c.b * c.b) / (c.a * c.a);
    for (double lat : {-55.0, -20.0, 5.0, 35.0, 62.0}) {
      for (double lon : {-100.0, -70.0, -30.0, 10.0, 50.0}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(lon) + " " + std::to_string(lat));
        double xe[2], xw[2], yn[2], ys[2];
        ASSERT_EQ(b.Forward(lon + h, lat, xe), 0);
        ASSERT_EQ(b.Forward(lon - h, lat, xw), 0);
        ASSERT_EQ(b.Forward(lon, lat + h, yn), 0);
        ASSERT_EQ(b.Forward(lon, lat - h, ys), 0);
        const double d = 2 * h * kDeg;
        const double jac = ((xe[0] - xw[0]) * (yn[1] - ys[1]) - (xe[1] - xw[1]) * (yn[0] - ys[0])) / (d * d);
        const double s = std::sin(lat * kDeg);
        const double area = c.a * c.a * (1 - e2) * std::cos(lat * kDeg) / std::pow(1 - e2 * s * s, 2);
        EXPECT_NEAR(std::fabs(jac) / area, 1, 1e-6);
      }
    }
  }
}

// The inverse of the ellipsoidal oblique aspect solves for F by steps that
// end after 100 of them even when they do not settle (here with F1 made
// small in the block), and a block without F1 gives F = 0.
TEST(CylindricalEqualArea, ObliqueIterationIsBounded) {
  for (double f1 : {1e-4, 0.0}) {
    Blocks b(Line(601, 40, -100, 50, -60));
    b.inv.slot[19] = f1;
    b.inv.slot[23] = b.inv.slot[22] * f1;
    double ll[2];
    const int result = b.Inverse(3.0e6, 1.0e6, ll);
    EXPECT_TRUE(result == 0 || result == -1);
    if (result == 0) {
      EXPECT_TRUE(std::isfinite(ll[0]) && std::isfinite(ll[1]));
    }
  }
}

// ---- bad input -----------------------------------------------------------------

// A sphere without radius projects to the origin and every inverse reports
// a failure instead of a point (the equidistant cylindrical gives longitude
// 0 as well).
TEST(ZeroRadius, InversesFail) {
  struct Case {
    const char* name;
    GEO_REC rec;
  };
  const Case cases[] = {{"mercator", Record(1800)},          {"miller", Record(1900)},
                        {"equidistant", Record(800)},        {"cassini", Record(500)},
                        {"cea normal", Cea(600, 1)},         {"cea transverse", Cea(600, 2)},
                        {"cea oblique", Line(600, 40, -100, 50, -60)}};
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.rec.geo_radius = 0;
    Blocks b(c.rec);
    double en[2], ll[2];
    ASSERT_EQ(b.Forward(10, 20, en), 0);
    EXPECT_TRUE(std::isfinite(en[0]) && std::isfinite(en[1]));
    EXPECT_EQ(b.Inverse(0, 0, ll), -1);
    EXPECT_EQ(b.Inverse(1000, 2000, ll), -1);
  }
  Blocks eqc(Record(800));
  eqc.inv.slot[50] = 0;
  eqc.inv.slot[5] = 0;
  double ll[2];
  eqc.Inverse(1000, 0, ll);
  EXPECT_EQ(ll[0], 0);
}

// A standard parallel at a pole leaves a cylinder without width: the
// forward gives finite values and the inverse no point (sphere) or the
// guarded one (ellipsoid: the central meridian on the equator).
TEST(CylindricalEqualArea, StandardParallelAtThePole) {
  for (int code : {600, 603}) {
    GEO_REC r = Cea(code, 1);
    r.geo_parallel1 = 90;
    r.geo_meridian = 12;
    Blocks b(r);
    double en[2], ll[2];
    ASSERT_EQ(b.Forward(40, 30, en), 0);
    EXPECT_EQ(en[0], 0);
    EXPECT_EQ(en[1], 0);
    const int result = b.Inverse(1000, 1000, ll);
    if (code == 600) {
      EXPECT_EQ(result, -1);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_NEAR(ll[0], 12, 1e-12);
      EXPECT_EQ(ll[1], 0);
    }
  }
}

}  // namespace
