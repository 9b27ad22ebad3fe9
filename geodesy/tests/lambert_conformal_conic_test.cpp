// Lambert conformal conic (family 16) and the French Lambert zones: against
// PROJ (tools/geodesy_lcc_proj.csv), against the EPSG definitions of the
// zones, and the edge cases of the family.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/projection_block.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/tests/prepared_blocks.h"
#include "geodesy/tests/reference_table.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::LonDiff;
using geodesy_test::Num;
using geodesy_test::Prepare;

GEO_REC Record(int code, double p1, double p2, double y0, double meridian, double fe = 0, double fn = 0,
               double radius = 6378137.0) {
  GEO_REC r = geodesy_test::Blank();
  r.geo_proj_code = code;
  r.geo_parallel1 = p1;
  r.geo_parallel2 = p2;
  r.geo_y0 = y0;
  r.geo_meridian = meridian;
  r.geo_lat_line1 = fe;
  r.geo_lat_line2 = fn;
  r.geo_radius = radius;
  return r;
}

struct ProjPoint {
  std::string name;
  double lon, lat, e, n, lon_inv, lat_inv, lon_series, lat_series;
};
struct EpsgPoint {
  std::string name;
  int code;
  double lon, lat, e, n;
};
struct Tables {
  std::map<std::string, GEO_REC> cases;
  std::vector<ProjPoint> points;
  std::vector<EpsgPoint> epsg;
};

const Tables& Reference() {
  static const Tables t = [] {
    Tables t;
    for (const auto& r : geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/geodesy_lcc_proj.csv")) {
      if (r[0] == "case" && r[1] != "proj_code") {
        t.cases[r[1]] = Record(static_cast<int>(Num(r[2])), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7]),
                               Num(r[8]), Num(r[9]));
      } else if (r[0] == "point" && r[1] != "case") {
        t.points.push_back({r[1], Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7]), Num(r[8]),
                            Num(r[9])});
      } else if (r[0] == "epsg" && r[1] != "case") {
        t.epsg.push_back({r[1], static_cast<int>(Num(r[2])), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6])});
      }
    }
    return t;
  }();
  return t;
}

TEST(LambertConformalConicOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 16u);
  EXPECT_GT(t.points.size(), 1000u);
  EXPECT_EQ(t.epsg.size(), 9u * 20u);
}

// Both hemispheres, one and two parallels, the origin across the equator,
// four ellipsoids and the sphere, and the eight French zones with their own
// parameters: forward within 1 mm, inverse within 2.5e-8 degrees of PROJ's
// iterated latitude and within 1e-10 degrees of the series it evaluates.
TEST(LambertConformalConicOracle, AgreesWithProj) {
  geodesy_test::ForEachCasePoint(Reference(), [](const GEO_REC&, Blocks& b, const ProjPoint& pt) {
    const double ll[2] = {pt.lon, pt.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    geodesy_test::ExpectPlane(en, pt.e, pt.n, 1e-3);

    const double in[2] = {pt.e, pt.n};
    double back[2];
    ASSERT_EQ(NE_2_LL(back, in, &b.inv), 0);
    EXPECT_LE(LonDiff(back[0], pt.lon_inv), 1e-9);
    EXPECT_NEAR(back[1], pt.lat_inv, 2.5e-8);
    EXPECT_LE(LonDiff(back[0], pt.lon_series), 1e-10);
    EXPECT_NEAR(back[1], pt.lat_series, 1e-10);
  });
}

// The French zones with the parameters their records carry agree with the
// EPSG definitions (one parallel and a scale factor, Paris meridian) within
// 3 mm inside each zone's band of latitude: the difference of the two forms
// and of the IGN Clarke 1880 axes.
TEST(LambertConformalConicOracle, FrenchZonesAgreeWithEpsg) {
  const Tables& t = Reference();
  for (const EpsgPoint& pt : t.epsg) {
    Blocks b = Prepare(t.cases.at(pt.name));
    const double ll[2] = {pt.lon, pt.lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    EXPECT_NEAR(en[0], pt.e, 3e-3) << pt.code << " " << pt.lon << " " << pt.lat;
    EXPECT_NEAR(en[1], pt.n, 3e-3) << pt.code << " " << pt.lon << " " << pt.lat;
  }
}

TEST(LambertConformalConic, FrenchZoneRecordsPassTheCheck) {
  for (const auto& [name, rec] : Reference().cases) {
    if (name.rfind("fr", 0) != 0) continue;
    GEO_REC r = rec;
    r.datum_code = 50;
    EXPECT_EQ(Geo_Rec_Check(&r), 0) << name;
  }
}

TEST(LambertConformalConic, LambertIICartoOriginIsTheFalseOrigin) {
  const Blocks b = Prepare(Reference().cases.at("fr4108"));
  LLNE_PARAMS fwd = b.fwd;
  const double ll[2] = {2.3372291694444445, 46.8};
  double en[2];
  ASSERT_EQ(LL_2_NE(en, ll, &fwd), 0);
  EXPECT_NEAR(en[0], 600000, 1e-6);
  EXPECT_NEAR(en[1], 2200000, 1e-6);
}

// Every family of the branch gives exactly the results of family 16.
TEST(LambertConformalConic, FrenchFamiliesAreFamily16) {
  const GEO_REC base = Record(1608, 45.89891898916667, 47.69601449666666, 46.8, 2.3372291694444445, 600000, 200000);
  Blocks ref = Prepare(base);
  for (int family : {37, 38, 39, 40, 41, 47, 48, 49}) {
    GEO_REC r = base;
    r.geo_proj_code = family * 100 + 8;
    Blocks b = Prepare(r);
    for (double lat : {-30.0, 44.0, 50.5}) {
      const double ll[2] = {-3.25, lat};
      double e1[2], e2[2], l1[2], l2[2];
      ASSERT_EQ(LL_2_NE(e1, ll, &ref.fwd), 0);
      ASSERT_EQ(LL_2_NE(e2, ll, &b.fwd), 0);
      EXPECT_EQ(std::memcmp(e1, e2, sizeof e1), 0) << family;
      ASSERT_EQ(NE_2_LL(l1, e1, &ref.inv), 0);
      ASSERT_EQ(NE_2_LL(l2, e1, &b.inv), 0);
      EXPECT_EQ(std::memcmp(l1, l2, sizeof l1), 0) << family;
    }
  }
}

// Parallels in either order give the same blocks; the record keeps its order.
TEST(LambertConformalConic, ParallelsAreOrderedInTheBlockOnly) {
  for (int code : {1603, 1600}) {
    const GEO_REC ordered = Record(code, 40, 50, 45, 10);
    const GEO_REC swapped = Record(code, 50, 40, 45, 10);
    Blocks a = Prepare(ordered), b = Prepare(swapped);
    EXPECT_EQ(std::memcmp(&a.fwd, &b.fwd, sizeof a.fwd), 0) << code;
    EXPECT_EQ(std::memcmp(&a.inv, &b.inv, sizeof a.inv), 0) << code;
    EXPECT_EQ(swapped.geo_parallel1, 50);
  }
}

TEST(LambertConformalConic, OneParallelConeHasNOfItsSine) {
  Blocks e = Prepare(Record(1603, 45, 45, 45, 0));
  EXPECT_DOUBLE_EQ(e.fwd.slot[11], std::sin(45 * M_PI / 180));
  EXPECT_DOUBLE_EQ(e.inv.slot[8], std::sin(45 * M_PI / 180));
  Blocks s = Prepare(Record(1600, 45, 45, 45, 0));
  EXPECT_DOUBLE_EQ(s.fwd.slot[5], std::sin(45 * M_PI / 180));
  EXPECT_DOUBLE_EQ(s.inv.slot[5], std::sin(45 * M_PI / 180));
}

// The pole at the apex projects to (false easting, rho0 + false northing)
// and comes back as the pole on the central meridian; the pole opposite the
// apex (and beyond it) is refused.
TEST(LambertConformalConic, ApexAndOppositePole) {
  struct Case {
    int code;
    double p1, p2, y0, apex_lat;
  } const cases[] = {
      {1603, 33, 45, 23, 90}, {1600, 33, 45, 23, 90}, {1603, -33, -45, -23, -90}, {1600, -33, -45, -23, -90}};
  for (const Case& c : cases) {
    Blocks b = Prepare(Record(c.code, c.p1, c.p2, c.y0, -96, 1000, 2000));
    const int rho0_slot = c.code % 100 == 0 ? 7 : 13;
    const double apex[2] = {-20, c.apex_lat};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, apex, &b.fwd), 0) << c.code;
    EXPECT_DOUBLE_EQ(en[0], 1000);
    EXPECT_DOUBLE_EQ(en[1], b.fwd.slot[rho0_slot] + 2000);
    double ll[2];
    ASSERT_EQ(NE_2_LL(ll, en, &b.inv), 0);
    EXPECT_NEAR(ll[0], -96, 1e-12);
    EXPECT_EQ(ll[1], c.apex_lat);
    for (double lat : {-c.apex_lat, -c.apex_lat * 1.01}) {
      const double opposite[2] = {-96, lat};
      EXPECT_EQ(LL_2_NE(en, opposite, &b.fwd), -1) << c.code << " " << lat;
    }
  }
}

// One cone in both blocks: southern parallels with a northern origin, and a
// second parallel of exactly 0, round-trip (PROJ agrees in the table).
TEST(LambertConformalConic, OneConeInBothBlocks) {
  struct Case {
    int code;
    double p1, p2, y0;
  } const cases[] = {{1603, -20, -40, 10}, {1600, -20, -40, 10}, {1603, -10, 0, -5}, {1600, -10, 0, -5},
                     {1603, 0, 10, 5}};
  for (const Case& c : cases) {
    Blocks b = Prepare(Record(c.code, c.p1, c.p2, c.y0, 20, 500000, 0));
    for (double lat : {-60.0, -15.0, 0.0, 12.0, 50.0}) {
      const double ll[2] = {27.5, lat};
      double en[2], back[2];
      ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
      ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0);
      EXPECT_NEAR(back[0], 27.5, 1e-9) << c.code << " " << c.p1 << " " << c.p2 << " " << lat;
      EXPECT_NEAR(back[1], lat, 3e-8) << c.code << " " << c.p1 << " " << c.p2 << " " << lat;
    }
  }
}

// Parallels symmetric about the equator (and one parallel on it) give a cone
// with n = 0: no point projects or comes back, rather than all landing on
// the false origin.
TEST(LambertConformalConic, ConeWithoutApexRefusesEveryPoint) {
  for (int code : {1603, 1600}) {
    for (double p : {30.0, 0.0}) {
      Blocks b = Prepare(Record(code, -p, p, 0, 0, 1000, 1000));
      const double ll[2] = {1, 1};
      double en[2];
      EXPECT_EQ(LL_2_NE(en, ll, &b.fwd), -1) << code << " " << p;
      const double in[2] = {1000, 1000};
      double out[2];
      EXPECT_EQ(NE_2_LL(out, in, &b.inv), -1) << code << " " << p;
    }
  }
}

// Degenerate parameters: parallels at a pole, an origin at a pole. The
// set-ups succeed without dividing by zero, and points give numbers or -1.
TEST(LambertConformalConic, DegenerateParametersNeverGiveNaNWithSuccess) {
  struct Case {
    int code;
    double p1, p2, y0;
  } const cases[] = {{1603, 90, 90, 0}, {1603, 45, 90, 90}, {1600, 45, 90, -90}, {1600, -90, 30, 0},
                     {1603, -90, -90, -90}, {1608, 60, 60, -90}};
  for (const Case& c : cases) {
    Blocks b = Prepare(Record(c.code, c.p1, c.p2, c.y0, 0));
    for (double lat : {-90.0, -45.0, 0.0, 45.0, 90.0}) {
      const double ll[2] = {10, lat};
      double en[2], back[2];
      if (LL_2_NE(en, ll, &b.fwd) != 0) continue;
      EXPECT_TRUE(std::isfinite(en[0]) && std::isfinite(en[1])) << c.code << " " << c.p1 << " " << lat;
      if (NE_2_LL(back, en, &b.inv) == 0) {
        EXPECT_FALSE(std::isnan(back[1]));
      }
    }
  }
}

TEST(LambertConformalConic, NotANumberIsRefused) {
  Blocks b = Prepare(Record(1603, 33, 45, 23, -96));
  const double bad_ll[2] = {NAN, 40};
  const double bad_en[2] = {1000, NAN};
  double out[2];
  EXPECT_EQ(LL_2_NE(out, bad_ll, &b.fwd), -1);
  EXPECT_EQ(NE_2_LL(out, bad_en, &b.inv), -1);
}

}  // namespace

namespace {

// Cones for the polynomial of the radius about one latitude: the parallels,
// the centre of the polynomial (degrees) and whether a polynomial should
// hold there.
struct LocalCone {
  const char* name;
  double phi1, phi2, phi0, centre;
  bool holds;
};

class LocalRadius : public testing::TestWithParam<LocalCone> {};

// Across the polynomial's window and a little beyond its edges, the cone's
// point with the polynomial agrees with the logarithm and exponential
// within 8 units in the last place of the radius (each within a few).
TEST_P(LocalRadius, AgreesWithTheLogarithmAndExponential) {
  const LocalCone c = GetParam();
  constexpr double a = 6378137, e2 = 0.00669438002290, kDeg = M_PI / 180;
  const double e = std::sqrt(e2);
  const llne::lcc::Cone cone = llne::lcc::EllipsoidCone(c.phi1 * kDeg, c.phi2 * kDeg, c.phi0 * kDeg, a, e, e2);
  const double k = a * cone.f;
  LLNE_PARAMS block{};
  llne::lcc::StoreLocalRho(&block, 20, c.centre * kDeg, cone.n, k, e);
  const double* local = block.slot + 20;
  ASSERT_EQ(local[1] != 0, c.holds);
  for (int i = -300; i <= 300; ++i) {
    const double phi = c.centre * kDeg + i * (0.075 / 300), dlam = i * 0.001;
    double got[2], want[2];
    ASSERT_EQ(llne::lcc::ConeForward(got, phi, dlam, cone.n, k, cone.rho0, e, local), 0);
    ASSERT_EQ(llne::lcc::ConeForward(want, phi, dlam, cone.n, k, cone.rho0, e), 0);
    const double rho = std::hypot(want[0], cone.rho0 - want[1]), tolerance = 8 * 2.2e-16 * rho;
    EXPECT_NEAR(got[0], want[0], tolerance) << i;
    EXPECT_NEAR(got[1], want[1], tolerance) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LambertConformalConic, LocalRadius,
    testing::Values(LocalCone{"TexasNorthCentral", 32.1333333333, 33.9666666667, 31.6666666667, 33.05, true},
                    LocalCone{"OneParallel", 18.4333333333, 18.4333333333, 17.8333333333, 18.4333333333, true},
                    LocalCone{"Alaska", 51.8333333333, 53.8333333333, 51, 52.8333333333, true},
                    LocalCone{"Southern", -36, -30, -33, -33, true},
                    LocalCone{"Arctic", 68, 72, 66, 70, true},
                    // Too near the pole for the polynomial's degree: the
                    // logarithm path alone, as beyond the window.
                    LocalCone{"HighNorth", 78, 84, 80, 84, false},
                    // The window would reach the pole: no polynomial.
                    LocalCone{"NearThePole", 86, 88, 85, 87, false},
                    // Parallels symmetric about the equator: no apex.
                    LocalCone{"NoApex", -20, 20, 0, 0, false}),
    [](const testing::TestParamInfo<LocalCone>& i) { return i.param.name; });

// Family 16 takes the radius from polynomials of the latitude within 2^-3
// rad of the middle of the standard parallels (1 / h in forward slot 15)
// and within 2^-4 rad of the latitude next to that window on the equator's
// side (slot 31), 0 when closed: over the windows and beyond, within 90
// degrees of longitude, the points keep within 5e-9 m of those of the
// general path (the same block with both windows closed). The windows
// close near the pole and where the radius passes 2e7 m.
TEST(LambertConformalConic, RadiusPolynomialsKeepTheGeneralPath) {
  struct Windows {
    double p1, p2, y0;
    bool middle, next;
  };
  for (const Windows c : {Windows{33, 45, 23, true, true}, Windows{-33, -45, -23, true, true},
                          Windows{20, 60, 40, true, true}, Windows{78, 84, 80, false, false},
                          Windows{1, 3, 0, false, false}}) {
    Blocks b = Prepare(Record(1603, c.p1, c.p2, c.y0, -96));
    EXPECT_EQ(b.fwd.slot[15] != 0, c.middle) << c.p1 << " " << c.p2;
    EXPECT_EQ(b.fwd.slot[31] != 0, c.next) << c.p1 << " " << c.p2;
    LLNE_PARAMS general = b.fwd;
    general.slot[15] = general.slot[31] = 0;
    geodesy_test::ExpectFittedForwardMatchesGeneral(b.fwd, general, (c.p1 + c.p2) / 2, 90, c.p1);
  }
}

}  // namespace
