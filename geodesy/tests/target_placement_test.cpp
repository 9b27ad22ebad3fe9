// Target placement (ATS_2_LL) and point shifts (VTX_SHIFT).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/datum.h"
#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/target_placement.h"

namespace {

constexpr double kDeg = M_PI / 180;

struct Record {
  GEO_REC rec;
  LLNE_PARAMS fwd, inv;
  explicit Record(int code) {
    EXPECT_EQ(Geo_Rec_Build(&rec, code), 0);
    EXPECT_EQ(LL_NE_DATA(&rec, &fwd, &inv), 0);
  }
  int Place(double azimuth, double tilt, double range, const double origin[3], double out[3]) {
    return ATS_2_LL(azimuth, tilt, range, origin, out, &rec, &fwd, &inv);
  }
};

// WGS 84 ECEF of a geodetic point in degrees.
void Ecef(const double lonlath[3], double xyz[3]) {
  const double pt[3] = {lonlath[1] * kDeg, lonlath[0] * kDeg, lonlath[2]};
  ASSERT_EQ(LL_2_WGS84_ECEF(pt, 47, 1, xyz), 0);
}

TEST(AtsToLl, TargetLiesAtTheSlantRange) {
  Record geo(500);  // geographic on WGS 84
  const double origin[3] = {3, 50, 0};
  double out[3];
  ASSERT_EQ(geo.Place(90, 90, 1000, origin, out), 0);
  EXPECT_GT(out[0], 3.0139);  // about 1000 m east
  EXPECT_LT(out[0], 3.0141);
  EXPECT_NEAR(out[1], 50, 1e-4);
  EXPECT_GT(out[2], 0.05);  // the earth curves away beneath the line of sight
  EXPECT_LT(out[2], 0.1);

  // The straight-line distance and direction, through the ECEF conversion.
  struct Case {
    double azimuth, tilt, range;
    double h0;
  } const cases[] = {{90, 90, 1000, 0},   {0, 90, 1000, 0},     {215, 60, 2500, -30},
                     {330, 120, 400, 5},  {45, 89.5, 50000, 0}, {180, 100, 75, -100}};
  for (const Case& c : cases) {
    const double o[3] = {3, 50, c.h0};
    ASSERT_EQ(geo.Place(c.azimuth, c.tilt, c.range, o, out), 0);
    double a[3], b[3];
    Ecef(o, a);
    Ecef(out, b);
    EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]), c.range, 1e-3) << c.azimuth << " " << c.tilt;
  }
  // Due north: the longitude stays.
  ASSERT_EQ(geo.Place(0, 90, 1000, origin, out), 0);
  EXPECT_NEAR(out[0], 3, 1e-12);
  EXPECT_GT(out[1], 50);
}

TEST(AtsToLl, VerticalAndZeroRange) {
  Record geo(500);
  const double origin[3] = {-70.5, -33.25, 12};
  double out[3];
  ASSERT_EQ(geo.Place(17, 0, 300, origin, out), 0);  // straight up
  EXPECT_NEAR(out[0], -70.5, 1e-9);
  EXPECT_NEAR(out[1], -33.25, 1e-9);
  EXPECT_NEAR(out[2], 312, 1e-3);
  ASSERT_EQ(geo.Place(17, 180, 300, origin, out), 0);  // straight down
  EXPECT_NEAR(out[0], -70.5, 1e-9);
  EXPECT_NEAR(out[1], -33.25, 1e-9);
  EXPECT_NEAR(out[2], -288, 1e-3);
  ASSERT_EQ(geo.Place(17, 45, 0, origin, out), 0);
  EXPECT_EQ(out[0], -70.5);
  EXPECT_EQ(out[1], -33.25);
  EXPECT_EQ(out[2], 12);

  Record utm(231);
  const double en[3] = {500000, 5538630.7, 7};
  ASSERT_EQ(utm.Place(0, 90, 0, en, out), 0);  // re-projected
  EXPECT_NEAR(out[0], en[0], 1e-3);
  EXPECT_NEAR(out[1], en[1], 1e-3);
  EXPECT_EQ(out[2], 7);
  ASSERT_EQ(utm.Place(0, 90, 500, en, out), 0);  // north along the central meridian
  EXPECT_NEAR(out[0], en[0], 1e-6);
  EXPECT_NEAR(out[1] - en[1], 500 * 0.9996, 0.5);
}

TEST(AtsToLl, OnTheRecordsOwnEllipsoid) {
  // A user datum that is a sphere of 6371 km: the target 1000 m east along
  // the horizon lies at atan(1000 / R) of longitude and sqrt(R^2 + 1000^2) - R up.
  Record user(500);
  user.rec.datum_code = 20;
  user.rec.major_axis = user.rec.minor_axis = 6371000.0;
  const double origin[3] = {0, 0, 0};
  double out[3];
  ASSERT_EQ(user.Place(90, 90, 1000, origin, out), 0);
  EXPECT_NEAR(out[0], std::atan(1000 / 6371000.0) / kDeg, 1e-12);
  EXPECT_NEAR(out[1], 0, 1e-12);
  EXPECT_NEAR(out[2], std::hypot(6371000.0, 1000.0) - 6371000.0, 1e-6);
}

TEST(AtsToLl, CodesBeyondSixtyUseTheWgs84Ellipsoid) {
  // Datum 61 has its own (Bessel) row for conversions, but a target is
  // placed on WGS 84 for it, exactly as for datum 47; datum 60 keeps its own.
  const double origin[3] = {10, 55, -20};
  auto place = [&](int datum, double out[3]) {
    Record r(500);
    r.rec.datum_code = datum;
    ASSERT_EQ(r.Place(30, 60, 500, origin, out), 0);
  };
  double wgs[3], rikets[3], indian[3];
  place(47, wgs);
  place(61, rikets);
  place(60, indian);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rikets[i], wgs[i]) << i;
  EXPECT_NE(indian[1], wgs[1]);
}

TEST(AtsToLl, OriginOutOfRange) {
  Record geo(500);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double out[3] = {1, 2, 3};
  for (const auto& o : {std::array<double, 3>{3, 90, 0}, {3, -90, 0}, {180.5, 10, 0}, {-181, 10, 0},
                        {nan, 10, 0}, {3, nan, 0}}) {
    EXPECT_EQ(geo.Place(90, 90, 1000, o.data(), out), -6) << o[0] << " " << o[1];
  }
  EXPECT_EQ(out[0], 1);  // untouched
}

TEST(VtxShift, MovesByMetresInTheProjection) {
  Record utm(231);
  const double in[2] = {4.25, 51.5};
  double en[2];
  ASSERT_EQ(LL_2_NE(en, in, &utm.fwd), 0);
  double out[2];
  const double none[2] = {0, 0};
  EXPECT_EQ(VTX_SHIFT(in, none, &utm.fwd, &utm.inv, out), 0);
  EXPECT_NEAR(out[0], in[0], 2e-8);
  EXPECT_NEAR(out[1], in[1], 2e-8);
  const double shift[2] = {100, -50};
  EXPECT_EQ(VTX_SHIFT(in, shift, &utm.fwd, &utm.inv, out), 0);
  double moved[2];
  ASSERT_EQ(LL_2_NE(moved, out, &utm.fwd), 0);
  EXPECT_NEAR(moved[0], en[0] + 100, 1e-3);
  EXPECT_NEAR(moved[1], en[1] - 50, 1e-3);
  // Always 0, whatever the projections report.
  const double outside[2] = {40, 51.5};
  EXPECT_EQ(VTX_SHIFT(outside, shift, &utm.fwd, &utm.inv, out), 0);
}

}  // namespace
