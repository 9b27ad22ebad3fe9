// Point conversion between georeferences: identity, projections compared
// with PROJ's cs2cs, datum shifts, failures and the replacement hook.
#include "standins/mapconvert/mapconvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geodesy/datum.h"
#include "testing/machine_needs.h"

namespace {

// A record with the forward and inverse blocks prepared from it. The checks are EXPECT because
// gtest's ASSERT macros return from the function and cannot be used in a constructor.
struct Georef {
  GEO_REC rec{};
  LLNE_PARAMS fwd{};
  LLNE_PARAMS inv{};
  explicit Georef(int code) {
    EXPECT_EQ(Geo_Rec_Build(&rec, code), 0);
    EXPECT_EQ(LL_NE_DATA(&rec, &fwd, &inv), 0);
  }
};

int Convert(const Georef& from, const Georef& to, double x, double y, double* X, double* Y) {
  return GeoConvert(x, y, &from.rec, &from.fwd, &from.inv, X, Y, &to.rec, &to.fwd, &to.inv);
}

// Runs cs2cs on one point; the two output coordinates.
std::pair<double, double> Cs2cs(const std::string& args, double x, double y) {
  // std::to_string writes six decimals, so cs2cs gets a rounded point if the input has more; the
  // points used here have at most two.
  const std::string cmd = "echo " + std::to_string(x) + " " + std::to_string(y) + " | cs2cs -f %.10f " + args;
  FILE* p = popen(cmd.c_str(), "r");
  // Recorded without leaving the function, which must return a pair; the caller then compares with
  // (0, 0).
  if (p == nullptr) ADD_FAILURE() << "cs2cs cannot be run";
  double a = 0, b = 0;
  if (p != nullptr) {
    // cs2cs prints a height after the two coordinates, which is left unread.
    if (std::fscanf(p, "%lf %lf", &a, &b) != 2) ADD_FAILURE() << "no output from: " << cmd;
    pclose(p);
  }
  return {a, b};
}

constexpr int kWgs84Geographic = 500;
constexpr int kWgs84Utm31 = 231;
constexpr int kWgs84Utm32 = 232;
constexpr int kNad27Utm31 = 31;

TEST(GeoConvert, EqualRecordsLeaveThePointAsItIs) {
  Georef utm(kWgs84Utm31);
  double X = 0, Y = 0;
  // Far outside any projection's domain: no projection may be involved.
  ASSERT_EQ(Convert(utm, utm, -4.0e9, 7.25e9, &X, &Y), 0);
  EXPECT_EQ(X, -4.0e9);
  EXPECT_EQ(Y, 7.25e9);
}

TEST(GeoConvert, ProjectsLikeProjOnTheSameDatum) {
  KRV_NEED_TOOL("cs2cs", "proj-bin");
  Georef geo(kWgs84Geographic), utm31(kWgs84Utm31), utm32(kWgs84Utm32);
  struct Case {
    const Georef* from;
    const Georef* to;
    double x, y;
    const char* proj_args;
  } cases[] = {
      {&geo, &utm31, 3.0, 0.0, "+proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84"},
      {&geo, &utm31, 2.25, 51.5, "+proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84"},
      {&utm31, &geo, 612345.5, 5712345.25, "+proj=utm +zone=31 +datum=WGS84 +to +proj=longlat +datum=WGS84"},
      {&utm31, &utm32, 700000.0, 5500000.0, "+proj=utm +zone=31 +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proj_args);
    double X = 0, Y = 0;
    ASSERT_EQ(Convert(*c.from, *c.to, c.x, c.y, &X, &Y), 0);
    auto [ex, ey] = Cs2cs(c.proj_args, c.x, c.y);
    // The units differ with the target: 1e-9 degrees is about 0.1 mm on the ground, and 1e-3 is 1
    // mm in projected metres.
    const double tol = c.to == &geo ? 1e-9 : 1e-3;
    EXPECT_NEAR(X, ex, tol);
    EXPECT_NEAR(Y, ey, tol);
  }
  // A check that needs no outside tool: longitude 3 is the central meridian of UTM zone 31, where
  // the easting is 500000, and the northing on the equator is 0.
  double X = 0, Y = 0;
  ASSERT_EQ(Convert(geo, utm31, 3.0, 0.0, &X, &Y), 0);
  EXPECT_NEAR(X, 500000.0, 1e-6);
  EXPECT_NEAR(Y, 0.0, 1e-6);
}

TEST(GeoConvert, ShiftsTheDatumBetweenProjectionsAndBack) {
  Georef wgs(kWgs84Utm31), nad(kNad27Utm31);
  double X = 0, Y = 0;
  ASSERT_EQ(Convert(wgs, nad, 450000.0, 4500000.0, &X, &Y), 0);
  // The datums lie tens to hundreds of metres apart.
  EXPECT_GT(std::hypot(X - 450000.0, Y - 4500000.0), 10.0);
  // The same path walked by hand through the geodesy functions: inverse projection, datum shift
  // with the target's code first, forward projection. Agreement shows that GeoConvert takes the
  // right blocks and shifts in the right direction.
  double lonlat[2];
  const double en[2] = {450000.0, 4500000.0};
  ASSERT_EQ(NE_2_LL(lonlat, en, &wgs.inv), 0);
  ASSERT_EQ(LL_Datum_Shift(nad.rec.datum_code, wgs.rec.datum_code, lonlat), 0);
  double expected[2];
  ASSERT_EQ(LL_2_NE(expected, lonlat, &nad.fwd), 0);
  EXPECT_NEAR(X, expected[0], 1e-6);
  EXPECT_NEAR(Y, expected[1], 1e-6);

  double bx = 0, by = 0;
  // The way back starts from the unrounded result, so what remains is the error of the two shifts
  // and projections, allowed up to 1 cm.
  ASSERT_EQ(Convert(nad, wgs, X, Y, &bx, &by), 0);
  EXPECT_NEAR(bx, 450000.0, 0.01);
  EXPECT_NEAR(by, 4500000.0, 0.01);
}

TEST(GeoConvert, LeavesTheCallersBlocksAsTheyWere) {
  Georef utm31(kWgs84Utm31), utm32(kWgs84Utm32);
  // Both whole structures are compared byte by byte afterwards, so a scratch value written into a
  // record or into either of its blocks would show.
  const Georef before31 = utm31, before32 = utm32;
  double X = 0, Y = 0;
  ASSERT_EQ(Convert(utm31, utm32, 650000.0, 5400000.0, &X, &Y), 0);
  EXPECT_EQ(std::memcmp(&utm31, &before31, sizeof utm31), 0);
  EXPECT_EQ(std::memcmp(&utm32, &before32, sizeof utm32), 0);
}

TEST(GeoConvert, FailuresLeaveTheOutputsUntouched) {
  Georef geo(kWgs84Geographic), utm31(kWgs84Utm31);
  Georef none(kWgs84Utm31);
  // Built from a valid code and then changed, so that the type is the one thing wrong with this
  // record.
  none.rec.geo_proj_type = 0;
  // Two different values that stay in place through all the failing calls; the checks at the end
  // would show a write by any of them.
  double X = -1, Y = -2;
  EXPECT_EQ(Convert(geo, none, 3, 50, &X, &Y), -6);
  EXPECT_EQ(GeoConvert(3, 50, &geo.rec, &geo.fwd, &geo.inv, nullptr, &Y, &utm31.rec, &utm31.fwd, &utm31.inv), -6);
  // The target is projected, so its missing forward block is an error.
  EXPECT_EQ(GeoConvert(3, 50, &geo.rec, &geo.fwd, &geo.inv, &X, &Y, &utm31.rec, nullptr, &utm31.inv), -6);
  // The number comes from the step that failed, so these two calls ask only for a non-zero result.
  EXPECT_NE(Convert(geo, utm31, 3, 95, &X, &Y), 0);   // no such latitude
  EXPECT_NE(Convert(utm31, geo, 1e12, 1e12, &X, &Y), 0);
  EXPECT_EQ(X, -1);
  EXPECT_EQ(Y, -2);
}

int g_calls = 0;
int Identity(double x, double y, const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*, double* X, double* Y,
             const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*) {
  ++g_calls;
  *X = x;
  *Y = y;
  return 0;
}

TEST(GeoConvert, AnInstalledReplacementTakesTheCallsUntilRemoved) {
  Georef geo(kWgs84Geographic), utm31(kWgs84Utm31);
  // The counter is shared by the whole test program, so it starts from zero here in case the test
  // is repeated in one run.
  g_calls = 0;
  EXPECT_EQ(GeoConvertSetFunctionForTesting(Identity), nullptr);
  double X = 0, Y = 0;
  ASSERT_EQ(Convert(geo, utm31, 3, 0, &X, &Y), 0);
  EXPECT_EQ(X, 3);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(GeoConvertSetFunctionForTesting(nullptr), Identity);
  ASSERT_EQ(Convert(geo, utm31, 3, 0, &X, &Y), 0);
  EXPECT_NEAR(X, 500000.0, 1e-6);
  // Still 1: the second conversion gave a real easting and did not pass through Identity.
  EXPECT_EQ(g_calls, 1);
  // The library's conversion can also be called directly, which lets a replacement forward to it
  // without calling itself through GeoConvert.
  EXPECT_EQ(GeoConvertBuiltInFunction()(3, 0, &geo.rec, &geo.fwd, &geo.inv, &X, &Y, &utm31.rec, &utm31.fwd,
                                        &utm31.inv),
            0);
}

}  // namespace
