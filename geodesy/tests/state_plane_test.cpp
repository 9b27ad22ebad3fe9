// State plane (families 30 to 32): every zone against PROJ's coordinates
// (tools/geodesy_state_plane_proj.csv), the records of every SPCS code, the
// refused datums and zones, and what a record cannot change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/geo_tables.h"
#include "geodesy/projection.h"
#include "geodesy/projection_block.h"
#include "geodesy/tests/prepared_blocks.h"
#include "geodesy/tests/reference_table.h"
#include "platform/base/le.h"
#include "platform/base/msgbox.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::LonDiff;
using geodesy_test::Num;
using geodesy_test::Prepare;

constexpr double kFoot = 12.0 / 39.37;

// A state-plane record of a zone, as Geo_Rec_Build writes them.
GEO_REC Record(int year, int family, int zone) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.geo_proj_name, "State Plane", 11);
  r.geo_proj_type = 2;
  r.geo_proj_code = family * 100;
  r.datum_code = year == 1983 ? 147 : 25;
  r.geo_datum = year;
  r.geo_zone = zone;
  return r;
}

struct Point {
  int year, family, zone, epsg;
  double lon, lat, e, n;
};
using ZoneKey = std::tuple<int, int, int>;
ZoneKey KeyOf(const Point& p) { return {p.year, p.family, p.zone}; }

const std::vector<Point>& Reference() {
  static const std::vector<Point> points = [] {
    std::vector<Point> out;
    for (const auto& r :
         geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/geodesy_state_plane_proj.csv"))
      out.push_back({static_cast<int>(Num(r[0])), static_cast<int>(Num(r[1])), static_cast<int>(Num(r[2])),
                     static_cast<int>(Num(r[3])), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7])});
    return out;
  }();
  return points;
}

// Agreement with PROJ, metres: the series of the transverse Mercator zones;
// Delaware 1927 (the registry rounds its k0 to 0.999995) and Samoa (the
// registry's false northing implies a rho0 3 mm from the published one);
// Alaska zone 1 (the registry's offsets are 5000000.001 m).
double ForwardTolerance(const Point& p) {
  if (p.year == 1927 && p.family == 30 && p.zone == 14) return 6e-3;
  if (p.year == 1927 && p.family == 31 && p.zone == 53) return 5e-3;
  if (p.family == 32 && p.zone == 1) return 2e-3;
  return p.family == 30 ? 1.5e-3 : 1e-3;
}

// Round trips, degrees: the series of the transverse Mercator, the e^6
// series of the Lambert latitude, the 1e-7 stop of the oblique iteration.
double RoundTripTolerance(int family) { return family == 30 ? 2e-8 : family == 31 ? 2.5e-8 : 5e-8; }

void ExpectAgrees(const Point& p, Blocks& b) {
  const std::string where = std::to_string(p.year) + " " + std::to_string(p.family) + "/" +
                            std::to_string(p.zone) + " at " + std::to_string(p.lon) + ", " + std::to_string(p.lat);
  const double ll[2] = {p.lon, p.lat};
  double en[2];
  ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0) << where;
  EXPECT_NEAR(en[0], p.e, ForwardTolerance(p)) << where;
  EXPECT_NEAR(en[1], p.n, ForwardTolerance(p)) << where;
  double back[2];
  ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0) << where;
  EXPECT_LE(LonDiff(back[0], p.lon), RoundTripTolerance(p.family)) << where;
  EXPECT_NEAR(back[1], p.lat, RoundTripTolerance(p.family)) << where;
}

TEST(StatePlaneOracle, EveryZoneWithConstantsIsInTheTable) {
  std::set<ZoneKey> in_table;
  for (const Point& p : Reference()) in_table.insert(KeyOf(p));
  auto check = [&](const auto& list, int year) {
    for (const SPZONE_ENTRY& z : list) {
      const bool great_lakes_without_constants = z.family == 3200 && z.zone >= 2 && z.zone <= 4;
      EXPECT_EQ(in_table.count(ZoneKey{year, z.family / 100, z.zone}), great_lakes_without_constants ? 0u : 1u)
          << year << " " << z.name;
    }
  };
  check(StatePlane27_Zones, 1927);
  check(StatePlane83_Zones, 1983);
}

TEST(StatePlaneOracle, AgreesWithProjForwardAndRoundTrips) {
  ZoneKey current{};
  Blocks b{};
  for (const Point& p : Reference()) {
    if (KeyOf(p) != current) {
      current = KeyOf(p);
      b = Prepare(Record(p.year, p.family, p.zone));
    }
    ExpectAgrees(p, b);
  }
}

// Every code of both SPCS indexes builds a record that passes the check and
// projects the points of its zone.
TEST(StatePlaneOracle, EverySpcsCodeBuildsItsZone) {
  int accepted = 0;
  auto check = [&accepted](const auto& index, int year, int base) {
    for (std::size_t i = 1; i < index.size; ++i) {
      if (index.code[i] <= 0) continue;
      GEO_REC r;
      if (Geo_Rec_Build(&r, base + index.code[i]) != 0) continue;  // a code the builder does not accept
      ++accepted;
      EXPECT_EQ(Geo_Rec_Check(&r), 0) << base + index.code[i];
      Blocks b = Prepare(r);
      int seen = 0;
      for (const Point& p : Reference())
        if (p.year == year && p.family == index.family[i] && p.zone == index.zone[i] && seen++ < 4) ExpectAgrees(p, b);
      EXPECT_GT(seen, 0) << base + index.code[i];
    }
  };
  check(SPCS27_Index, 1927, 10000);
  check(SPCS83_Index, 1983, 20000);
  EXPECT_GE(accepted, 240);
}

TEST(StatePlane, RefusedSetUpsShowTheirBox) {
  struct Case {
    int year, family, zone;
    const char* text;
  } const cases[] = {
      {1950, 30, 1, "Invalid Datum Code"},  {0, 31, 1, "Invalid Datum Code"},
      {1927, 30, 58, "Invalid Zone Number"}, {1983, 30, 55, "Invalid Zone Number"},
      {1927, 31, 76, "Invalid Zone Number"}, {1983, 31, 70, "Invalid Zone Number"},
      {1927, 32, 6, "Invalid Zone Number"},  {1927, 30, -1, "Invalid Zone Number"},
      // The all-zero row 0 belongs to no zone; Great Lakes zones 1 to 3 have
      // no published constants.
      {1927, 30, 0, "Invalid Zone Number"},  {1983, 31, 0, "Invalid Zone Number"},
      {1927, 32, 0, "Invalid Zone Number"},  {1927, 32, 2, "Invalid Zone Number"},
      {1927, 32, 3, "Invalid Zone Number"},  {1983, 32, 4, "Invalid Zone Number"},
  };
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.year) + " " + std::to_string(c.family) + "/" + std::to_string(c.zone);
    const GEO_REC r = Record(c.year, c.family, c.zone);
    plat::ScopedRecordingPresenter boxes;
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 1) << where;
    const auto calls = boxes.calls();
    ASSERT_EQ(calls.size(), 1u) << where;
    EXPECT_EQ(calls[0].text, c.text) << where;
  }
}

TEST(StatePlane, FalseOriginsOfTheOrigins) {
  struct Case {
    int year, family, zone;
    double lon, lat, e, n;
  } const cases[] = {
      {1927, 30, 1, -85.83333333333333, 30.5, 500000 * kFoot, 0},  // Alabama East
      {1927, 31, 10, -118.33333333333333, 34.13333333333333, 4186692.58 * kFoot, 4160926.74 * kFoot},  // Cal. VII
  };
  for (const Case& c : cases) {
    Blocks b = Prepare(Record(c.year, c.family, c.zone));
    // The transverse Mercator zones keep the false easting in slot 19 and
    // the northing in 18, the Lambert zones the other way round.
    const int easting_slot = c.family == 30 ? 19 : 18, northing_slot = c.family == 30 ? 18 : 19;
    for (const LLNE_PARAMS* block : {&b.fwd, &b.inv}) {
      EXPECT_EQ(le::f64(block, 8 * easting_slot), c.e) << c.zone;
      EXPECT_EQ(le::f64(block, 8 * northing_slot), c.n) << c.zone;
    }
    const double ll[2] = {c.lon, c.lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    EXPECT_NEAR(en[0], c.e, 1e-6) << c.zone;
    EXPECT_NEAR(en[1], c.n, 1e-6) << c.zone;
    const double origin[2] = {c.e, c.n};
    ASSERT_EQ(NE_2_LL(back, origin, &b.inv), 0);
    EXPECT_NEAR(back[0], c.lon, RoundTripTolerance(c.family)) << c.zone;
    EXPECT_NEAR(back[1], c.lat, RoundTripTolerance(c.family)) << c.zone;
  }
}

// The record's central meridian, false origin and ellipse code (within the
// table), and the datum year of an oblique zone, change nothing; a block
// converts the same point the same way again.
TEST(StatePlane, RecordFieldsOutsideTheZoneHaveNoEffect) {
  struct Case {
    GEO_REC rec;
    double lon, lat;
  } const cases[] = {{Record(1983, 30, 5), -150.5, 60.3},  // Alaska zone 4
                     {Record(1927, 31, 27), -70.4, 41.3},  // Massachusetts Island
                     {Record(1927, 32, 1), -134, 57.5},    // Alaska zone 1
                     {Record(1927, 32, 5), -88, 47.5}};    // Great Lakes zone 4
  for (const Case& c : cases) {
    const GEO_REC& base = c.rec;
    Blocks ref = Prepare(base);
    const double ll[2] = {c.lon, c.lat};
    double want[2];
    ASSERT_EQ(LL_2_NE(want, ll, &ref.fwd), 0);
    GEO_REC r = base;
    r.geo_meridian = 12;
    r.false_easting = 1e6;
    r.false_northing = -5e5;
    r.geo_proj_code += 20;
    if (r.geo_proj_code / 100 == 32) r.geo_datum = 1983;
    Blocks b = Prepare(r);
    for (int pass = 0; pass < 2; ++pass) {
      double en[2], back[2];
      ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
      EXPECT_EQ(en[0], want[0]) << base.geo_proj_code << " pass " << pass;
      EXPECT_EQ(en[1], want[1]) << base.geo_proj_code << " pass " << pass;
      ASSERT_EQ(NE_2_LL(back, want, &b.inv), 0);
      EXPECT_NEAR(back[0], ll[0], RoundTripTolerance(base.geo_proj_code / 100));
      EXPECT_NEAR(back[1], ll[1], RoundTripTolerance(base.geo_proj_code / 100));
    }
  }
}

// The pole opposite a Lambert zone's cone: -1 with (0, 0). Samoa's cone
// opens to the south, every other zone's to the north.
TEST(StatePlane, PoleOppositeTheCone) {
  struct Case {
    int year, zone;
    double opposite, apex;
  } const cases[] = {{1927, 53, 90, -90}, {1927, 10, -90, 90}, {1983, 53, -90, 90}};
  for (const Case& c : cases) {
    Blocks b = Prepare(Record(c.year, 31, c.zone));
    const double opposite[2] = {-100, c.opposite};
    double en[2] = {7, 7};
    EXPECT_EQ(LL_2_NE(en, opposite, &b.fwd), -1) << c.zone;
    EXPECT_EQ(en[0], 0);
    EXPECT_EQ(en[1], 0);
    const double apex[2] = {-100, c.apex};
    EXPECT_EQ(LL_2_NE(en, apex, &b.fwd), 0) << c.zone;
    double back[2];
    ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0);
    EXPECT_EQ(back[1], c.apex) << c.zone;
  }
}

// A transverse Mercator zone takes either pole onto its central meridian,
// a quarter meridian (10001965.729 m on GRS 1980) either side of the
// equator, and back.
TEST(StatePlane, TransverseMercatorZonePoles) {
  Blocks b = Prepare(Record(1983, 30, 1));  // Alabama East: k0 0.99996, false easting 200000 m
  double north = 0, south = 0;
  for (double lat : {90.0, -90.0}) {
    const double ll[2] = {-40, lat};
    double en[2], back[2];
    ASSERT_EQ(LL_2_NE(en, ll, &b.fwd), 0);
    EXPECT_EQ(en[0], 200000);
    (lat > 0 ? north : south) = en[1];
    ASSERT_EQ(NE_2_LL(back, en, &b.inv), 0);
    EXPECT_NEAR(back[1], lat, 1e-9);
  }
  EXPECT_NEAR((north - south) / 2, 0.99996 * 10001965.729, 1.0);
}

// The zones keep polynomials of what depends on one coordinate alone: the
// Lambert zones' radius in the latitude (forward slots 20-36, 1 / h in 21),
// the transverse Mercator zones' footpoint latitude in the northing
// (inverse slots 20-32, 1 / h in 21). For every zone both windows are open,
// and the points across them and beyond their edges convert as with the
// window closed (the general path): within 4e-9 m forward, 1e-11 degrees
// back.
TEST(StatePlane, ZonePolynomialsFollowTheGeneralPath) {
  int zones = 0;
  for (int year : {10000, 20000}) {
    for (int code = 100; code <= 5400; ++code) {
      GEO_REC r;
      std::memset(&r, 0, sizeof r);
      if (Geo_Rec_Build(&r, year + code) != 0) continue;
      LLNE_PARAMS fwd, inv;
      if (LL_NE_DATA(&r, &fwd, &inv) != 0) continue;
      const int family = llne::Family(&fwd);
      if (family != 30 && family != 31) continue;
      ++zones;
      LLNE_PARAMS& block = family == 30 ? inv : fwd;
      ASSERT_NE(block.slot[21], 0) << year + code;
      LLNE_PARAMS general = block;
      general.slot[21] = 0;
      const double lam0 = fwd.slot[llne::kMeridian] * 180 / M_PI, phi0 = fwd.slot[llne::kY0] * 180 / M_PI;
      const double centre = family == 30 ? phi0 + 4.7 : fwd.slot[20] * 180 / M_PI;
      for (int i = 0; i <= 400; ++i) {
        const double ll[2] = {lam0 - 3 + 6 * (i % 21) / 20.0, centre - 5.5 + 11 * (i / 21) / 19.0};
        double en[2], want_en[2];
        ASSERT_EQ(LL_2_NE(en, ll, &fwd), LL_2_NE(want_en, ll, family == 31 ? &general : &fwd));
        EXPECT_NEAR(en[0], want_en[0], 4e-9) << year + code << " " << ll[0] << " " << ll[1];
        EXPECT_NEAR(en[1], want_en[1], 4e-9) << year + code << " " << ll[0] << " " << ll[1];
        double back[2], want_back[2];
        ASSERT_EQ(NE_2_LL(back, en, &inv), NE_2_LL(want_back, en, family == 30 ? &general : &inv));
        EXPECT_NEAR(back[0], want_back[0], 1e-11) << year + code << " " << ll[0] << " " << ll[1];
        EXPECT_NEAR(back[1], want_back[1], 1e-11) << year + code << " " << ll[0] << " " << ll[1];
      }
    }
  }
  EXPECT_GT(zones, 200);
}

}  // namespace
