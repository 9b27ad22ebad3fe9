// Albers (1), equidistant conic (7), polyconic (28), Bonne (4), bipolar
// oblique conic conformal (3) and modified polyconic (21): degenerate cones,
// unsettled iterations, domains and sheet limits, the equator of a sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::Prepare;
using geodesy_test::Record;

struct Ll {
  double lon, lat;
};

int Forward(Blocks& b, Ll p, double en[2]) {
  const double ll[2] = {p.lon, p.lat};
  return LL_2_NE(en, ll, &b.fwd);
}

int Inverse(Blocks& b, double e, double n, double ll[2]) {
  const double en[2] = {e, n};
  return NE_2_LL(ll, en, &b.inv);
}

GEO_REC Conic(int code, double p1, double p2, double y0, double meridian = 0) {
  GEO_REC r = Record(code, meridian);
  r.geo_parallel1 = p1;
  r.geo_parallel2 = p2;
  r.geo_y0 = y0;
  return r;
}

GEO_REC Sheet(double lat0, double meridian, double step) {
  GEO_REC r = Record(2102, meridian);
  r.geo_lat0 = lat0;
  r.geo_parallel1 = lat0 + 2;
  r.geo_parallel2 = lat0 - 2;
  r.geo_lon_line1 = meridian + step;
  r.datum_code = 8;
  return r;
}

TEST(Conic, ConeWithoutApexIsRefusedBothWays) {
  // Parallels on the equator or symmetric about it: n = 0.
  for (int code : {103, 100, 703, 700}) {
    for (const GEO_REC& r : {Conic(code, 0, 0, 10), Conic(code, -30, 30, 10)}) {
      Blocks b = Prepare(r);
      double en[2], ll[2];
      EXPECT_EQ(Forward(b, {5, 20}, en), -1) << code << " " << r.geo_parallel1;
      EXPECT_EQ(Inverse(b, 1000, 2000, ll), -1) << code << " " << r.geo_parallel1;
    }
  }
}

TEST(Conic, SphereWithoutRadiusIsRefused) {
  for (int code : {100, 700, 2800, 400, 300}) {
    GEO_REC r = Conic(code, 20, 50, 30);
    r.geo_radius = 0;
    Blocks b = Prepare(r);
    double en[2], ll[2];
    EXPECT_EQ(Forward(b, {-100, 35}, en), -1) << code;
    EXPECT_EQ(Inverse(b, 1000, 2000, ll), -1) << code;
  }
}

TEST(Conic, OriginProjectsToZeroAndParallelsAreOrdered) {
  for (int code : {103, 100, 101, 703, 700}) {
    for (const GEO_REC& r : {Conic(code, 45, 29.5, 23, -96), Conic(code, -20, -45, -30, 140)}) {
      Blocks b = Prepare(r);
      double en[2];
      ASSERT_EQ(Forward(b, {r.geo_meridian, r.geo_y0}, en), 0);
      EXPECT_NEAR(en[0], 0, 1e-6) << code;
      EXPECT_NEAR(en[1], 0, 1e-6) << code;
      // Parallels given the other way round make the same map.
      GEO_REC swapped = r;
      std::swap(swapped.geo_parallel1, swapped.geo_parallel2);
      Blocks b2 = Prepare(swapped);
      double en1[2], en2[2];
      ASSERT_EQ(Forward(b, {r.geo_meridian + 7, r.geo_y0 + 5}, en1), 0);
      ASSERT_EQ(Forward(b2, {r.geo_meridian + 7, r.geo_y0 + 5}, en2), 0);
      EXPECT_EQ(en1[0], en2[0]);
      EXPECT_EQ(en1[1], en2[1]);
    }
  }
}

TEST(Conic, AlbersSphereInverseUsesTheForwardCone) {
  // Parallel 2 on the equator: both blocks take the mean of the sines.
  Blocks b = Prepare(Conic(100, 0, -30, -10, 20));
  for (Ll p : {Ll{20, -10}, Ll{35, -40}, Ll{0, 5}}) {
    double en[2], ll[2];
    ASSERT_EQ(Forward(b, p, en), 0);
    ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0);
    EXPECT_NEAR(ll[0], p.lon, 1e-9);
    EXPECT_NEAR(ll[1], p.lat, 1e-9);
  }
}

TEST(Conic, PolyconicInverseRefusesWhatDoesNotSettle) {
  Blocks b = Prepare(Conic(2801, 0, 0, 30, -96));
  double en[2], ll[2];
  // The image of (0, 60): the steps never settle.
  ASSERT_EQ(Forward(b, {0, 60}, en), 0);
  EXPECT_EQ(Inverse(b, en[0], en[1], ll), -1);
  // The image of (60, 30): the steps settle beyond the pole.
  ASSERT_EQ(Forward(b, {60, 30}, en), 0);
  EXPECT_EQ(Inverse(b, en[0], en[1], ll), -1);
  // Far off the map: refused, not looping.
  EXPECT_EQ(Inverse(b, 1e15, 1e6, ll), -1);
  EXPECT_EQ(Inverse(b, 1e300, -1e300, ll), -1);
  // The equator comes back on the straight line y = -M0.
  ASSERT_EQ(Forward(b, {-90, 0}, en), 0);
  ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0);
  EXPECT_NEAR(ll[0], -90, 1e-12);
  EXPECT_EQ(ll[1], 0);
}

// Over 30 degrees either side of the origin latitude (within 75 degrees
// of the equator) and of the central meridian the ellipsoid inverse settles
// on the root itself, in at most three steps: the image of every point
// comes back within 1e-11 degrees. The slow band beside the equator is
// left to the test above.
TEST(Conic, PolyconicEllipsoidInverseSettlesOnTheRootNearTheOrigin) {
  struct Case {
    int code;
    double origin, meridian;
  };
  for (const Case& c : {Case{2801, 30, -96}, Case{2803, 60, 10}, Case{2808, -40, -60}, Case{2801, 0, 0},
                        Case{2808, 85, 20}, Case{2803, -90, 0}}) {
    Blocks b = Prepare(Conic(c.code, 0, 0, c.origin, c.meridian));
    const double lo = std::fmax(c.origin - 29.5, -74.5), hi = std::fmin(c.origin + 29.5, 74.5);
    for (double lat = lo; lat <= hi; lat += (hi - lo) / 40) {
      if (std::fabs(lat) < 0.5) continue;
      for (double dlam = -29.5; dlam <= 29.5; dlam += 59.0 / 40) {
        double en[2], ll[2];
        ASSERT_EQ(Forward(b, {c.meridian + dlam, lat}, en), 0);
        ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0) << c.code << " " << c.origin << ": " << dlam << " " << lat;
        EXPECT_NEAR(ll[0], c.meridian + dlam, 1e-11) << c.code << " " << c.origin << ": " << dlam << " " << lat;
        EXPECT_NEAR(ll[1], lat, 1e-11) << c.code << " " << c.origin << ": " << dlam << " " << lat;
        EXPECT_LE(b.inv.slot[13], 3) << c.code << " " << c.origin << ": " << dlam << " " << lat;
      }
    }
  }
}

// The ellipsoid forward against the formulas in long double, with M from
// the block's A0 to A6: inside and outside the window of the fitted
// N cos phi (half a radian about the origin latitude), beside the equator,
// up to the poles and beyond one radian of longitude, with M(phi) and N(phi)
// left in slots 5 and 6.
TEST(Conic, PolyconicEllipsoidForwardFollowsTheFormulas) {
  struct Case {
    int code;
    double origin, meridian;
  };
  for (const Case& c : {Case{2801, 30, -96}, Case{2803, 60, 10}, Case{2808, -40, -60}, Case{2801, 0, 0},
                        Case{2803, 89, 20}}) {
    Blocks b = Prepare(Conic(c.code, 0, 0, c.origin, c.meridian));
    const double* s = b.fwd.slot;
    const long double a = s[46], e2 = s[49];
    const auto meridian = [&](long double phi) {
      return a * (s[36] * phi - s[37] * sinl(2 * phi) + s[38] * sinl(4 * phi) - s[39] * sinl(6 * phi));
    };
    for (double lat = -89.75; lat <= 90; lat += 1.9) {
      for (double dlam : {-179.0, -75.0, -57.3, -40.0, -3.0, 0.0, 1e-9, 12.5, 57.2, 58.0, 120.0}) {
        double en[2];
        ASSERT_EQ(Forward(b, {c.meridian + dlam, lat}, en), 0);
        const long double phi = lat * 0.017453292519943295L, sin_phi = sinl(phi);
        const long double n = a / sqrtl(1 - e2 * sin_phi * sin_phi), nc = n * cosl(phi) / sin_phi;
        const long double e = dlam * 0.017453292519943295L * sin_phi, m = meridian(phi);
        const std::string where = std::to_string(c.code) + " " + std::to_string(lat) + " " + std::to_string(dlam);
        EXPECT_NEAR(en[0], static_cast<double>(nc * sinl(e)), 1e-8) << where;
        EXPECT_NEAR(en[1], static_cast<double>(m - s[35] + nc * (1 - cosl(e))), 1e-8) << where;
        EXPECT_NEAR(s[5], static_cast<double>(m), 1e-8) << where;
        EXPECT_NEAR(s[6], static_cast<double>(n), 1e-8) << where;
      }
    }
  }
}

// The polyconic forward takes N cos phi and M - M0 from polynomials of the
// latitude within half a radian of the origin latitude (their 1 / h in
// forward slot 41, 0 when closed), and the ellipsoid inverse starts its
// steps from a polynomial fitted over a box about the origin (its flag in
// inverse slot 72). Both keep what the general paths give: the forward
// within 5e-9 m, the inverse with the same result codes and within 1e-8
// degrees (the general steps settle linearly), on the map and far off it.
TEST(Conic, PolyconicPolynomialsKeepTheGeneralPaths) {
  for (double origin : {30.0, 60.0, -40.0, 0.0, 85.0}) {
    Blocks b = Prepare(Conic(2801, 0, 0, origin, -96));
    ASSERT_NE(b.fwd.slot[41], 0) << origin;
    ASSERT_EQ(b.inv.slot[72], 1) << origin;
    LLNE_PARAMS general = b.fwd;
    general.slot[41] = 0;
    geodesy_test::ExpectFittedForwardMatchesGeneral(b.fwd, general, origin, 89.5, origin);
    LLNE_PARAMS from_a = b.inv;
    from_a.slot[72] = 0;
    for (int i = 0; i < 101 * 101; ++i) {
      const double en[2] = {-5e6 + 1e5 * (i % 101), -8e6 + 1.6e5 * (i / 101)};
      double got[2], want[2];
      const int code = NE_2_LL(got, en, &b.inv);
      ASSERT_EQ(code, NE_2_LL(want, en, &from_a)) << origin << ": " << en[0] << " " << en[1];
      if (code != 0) continue;
      EXPECT_NEAR(got[0], want[0], 1e-8) << origin << ": " << en[0] << " " << en[1];
      EXPECT_NEAR(got[1], want[1], 1e-8) << origin << ": " << en[0] << " " << en[1];
    }
  }
}

TEST(Conic, BonnePoleAndEquatorParallel) {
  for (int code : {403, 400}) {
    GEO_REC r = Conic(code, 90, 0, 0, 10);
    Blocks b = Prepare(r);
    double en[2];
    ASSERT_EQ(Forward(b, {50, 90}, en), 0);
    EXPECT_EQ(en[0], 0);
    EXPECT_EQ(en[1], 0);
  }
  // On the equator parallel the sinusoidal; its poles come back on the
  // central meridian.
  Blocks b = Prepare(Conic(403, 0, 0, 0, 10));
  double en[2], ll[2];
  ASSERT_EQ(Forward(b, {10, 90}, en), 0);
  ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0);
  EXPECT_EQ(ll[0], 10);
  EXPECT_NEAR(ll[1], 90, 1e-9);
}

TEST(Conic, BipolarDomainIsEachBandBetweenItsLimits) {
  Blocks b = Prepare(Conic(300, 0, 0, 0));
  double en[2], ll[2];
  struct Case {
    Ll p;
    int result;
  } const cases[] = {
      {{-122.4, 37.8}, 0},  // San Francisco
      {{10, 50}, -1},       // Europe
      {{-170, 85}, 0},  {{-90, 85}, 0},   {{-89.9, 85}, -1},  {{-110, 60}, 0},  {{-109, 60}, -1},
      {{-140, 35}, 0},  {{-141, 35}, -1}, {{-30, 25}, 0},     {{-29, 25}, -1},  {{-120, 10}, 0},
      {{-121, 10}, -1}, {{-110, -60}, 0}, {{-111, -60}, -1},  {{-60, -90}, -1}, {{-100, 91}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Forward(b, c.p, en), c.result) << c.p.lon << " " << c.p.lat;
  // Both sides come back: (-100, 40) from pole B, the others from pole A.
  for (Ll p : {Ll{-100, 40}, Ll{-75, 10}, Ll{-60, -30}, Ll{-122.4, 37.8}}) {
    ASSERT_EQ(Forward(b, p, en), 0);
    ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0);
    EXPECT_NEAR(ll[0], p.lon, 1e-9);
    EXPECT_NEAR(ll[1], p.lat, 1e-9);
  }
}

TEST(Conic, SheetLimits) {
  struct Case {
    double lat0, north, south, half;
  } const cases[] = {{46, 48, 44, 3}, {62, 64, 60, 6}, {78, 80, 76, 12}, {-30, -28, -32, 3}, {-70, -68, -72, 6}};
  for (const Case& c : cases) {
    Blocks b = Prepare(Sheet(c.lat0, 10, 2));
    double en[2];
    EXPECT_EQ(Forward(b, {10 + c.half, c.north}, en), 0) << c.lat0;
    EXPECT_EQ(Forward(b, {10 - c.half, c.south}, en), 0) << c.lat0;
    EXPECT_EQ(Forward(b, {10 + c.half + 0.5, c.lat0}, en), -1) << c.lat0;
    EXPECT_EQ(Forward(b, {10, c.north + 0.01}, en), -1) << c.lat0;
    EXPECT_EQ(Forward(b, {10, c.south - 0.01}, en), -1) << c.lat0;
  }
  // A polar sheet: latitudes to 84 and the central meridian only.
  Blocks polar = Prepare(Sheet(86, 0, 8));
  EXPECT_EQ(polar.fwd.slot[69], 84);
  EXPECT_EQ(polar.fwd.slot[70], -84);
  // A sheet across 180 degrees keeps its far side.
  Blocks east = Prepare(Sheet(46, 179, 2));
  double en[2];
  EXPECT_EQ(Forward(east, {-179.5, 46}, en), 0);
  EXPECT_EQ(Forward(east, {-177.5, 46}, en), -1);
}

TEST(Conic, SheetOriginAndEllipsoid) {
  // Parallel 2 on the central meridian is the origin, on International
  // 1924 whatever the ellipse code.
  GEO_REC grs = Sheet(46, 9, 2);
  grs.geo_proj_code = 2103;
  Blocks a = Prepare(Sheet(46, 9, 2)), b = Prepare(grs);
  double en[2], en2[2];
  ASSERT_EQ(Forward(a, {9, 44}, en), 0);
  EXPECT_NEAR(en[0], 0, 1e-9);
  EXPECT_NEAR(en[1], 0, 1e-9);
  ASSERT_EQ(Forward(a, {11, 47}, en), 0);
  ASSERT_EQ(Forward(b, {11, 47}, en2), 0);
  EXPECT_EQ(en[0], en2[0]);
  EXPECT_EQ(en[1], en2[1]);
}

TEST(Conic, SheetCentralMeridianAndParallelTwoComeBack) {
  for (double lat0 : {46.0, 62.0, 78.0, -30.0, -70.0, 2.0, -2.0}) {
    Blocks b = Prepare(Sheet(lat0, 3, 2));
    for (Ll p : {Ll{3, lat0 - 2}, Ll{3, lat0 + 1.5}, Ll{4.2, lat0 - 2}, Ll{3, lat0 + 2}}) {
      double en[2], ll[2];
      ASSERT_EQ(Forward(b, p, en), 0);
      ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0) << lat0;
      EXPECT_NEAR(ll[0], p.lon, 1.5e-9) << lat0 << " " << p.lon << " " << p.lat;
      EXPECT_NEAR(ll[1], p.lat, 1.5e-9) << lat0 << " " << p.lon << " " << p.lat;
    }
  }
}

TEST(Conic, SheetEquatorIsContinuous) {
  // Sheets 4 S to 0 and 1 S to 3 N: latitude 0 lies beside +-1e-5 degrees.
  for (double lat0 : {-2.0, 1.0}) {
    Blocks b = Prepare(Sheet(lat0, 0, 2));
    for (double lon : {-2.5, 0.0, 1.7}) {
      double e0[2], up[2], down[2];
      ASSERT_EQ(Forward(b, {lon, 0}, e0), 0);
      ASSERT_EQ(Forward(b, {lon, -1e-5}, down), 0);
      if (lat0 > 0) {  // the sheet 4 S to 0 ends at the equator
        ASSERT_EQ(Forward(b, {lon, 1e-5}, up), 0);
        EXPECT_LT(std::hypot(up[0] - e0[0], up[1] - e0[1]), 1.2) << lat0 << " " << lon;
      }
      EXPECT_LT(std::hypot(down[0] - e0[0], down[1] - e0[1]), 1.2) << lat0 << " " << lon;
    }
  }
}

TEST(Conic, SheetInverseRefusesWhatDoesNotSettle) {
  Blocks b = Prepare(Sheet(46, 9, 2));
  double ll[2];
  EXPECT_EQ(Inverse(b, 1e300, 1e300, ll), -1);
}

// The Albers forward takes the radius's radicand from a polynomial of the
// latitude within 2^-2 rad of the middle of the standard parallels (its 1 / h
// in forward slot 29, 0 when closed): over the window and beyond, within
// 90 degrees of longitude, the points keep within 5e-9 m of those of the
// general path (the same block with the window closed). The window closes
// where the radicand does not keep its digits near a pole and where the
// radius passes 2e7 m.
TEST(Conic, AlbersRadicandPolynomialKeepsTheGeneralPath) {
  struct Cone {
    double p1, p2, y0;
    bool open;
  };
  for (const Cone c : {Cone{29.5, 45.5, 23, true}, Cone{-29.5, -45.5, -23, true}, Cone{33, 33, 30, true},
                       Cone{50, 70, 40, false}, Cone{75, 85, 80, false}, Cone{-10, 20, 0, false}}) {
    Blocks b = Prepare(Conic(103, c.p1, c.p2, c.y0, -96));
    ASSERT_EQ(b.fwd.slot[29] != 0, c.open) << c.p1 << " " << c.p2;
    LLNE_PARAMS general = b.fwd;
    general.slot[29] = 0;
    geodesy_test::ExpectFittedForwardMatchesGeneral(b.fwd, general, (c.p1 + c.p2) / 2, 89.5, c.p1);
  }
}

}  // namespace
