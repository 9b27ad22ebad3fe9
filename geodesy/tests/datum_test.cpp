// Datum shifts and earth-centred conversions against PROJ's cs2cs, the
// datum and geoid tables, and the edge cases of the conversions. The tables
// are compiled into this test as well: it reads their data, never the
// library's row 20, which changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/datum.h"
#include "geodesy/datum_internal.h"
#include "geodesy/geo_rec.h"
#include "geodesy/tests/reference_table.h"

namespace {

using geodesy_test::Num;
using geodesy_test::ReadRows;

constexpr double kDeg = M_PI / 180;

// ---- Tables

TEST(DatumTables, TellingRows) {
  EXPECT_EQ(Datum_Params.a[0], 0.0);
  EXPECT_EQ(Datum_Params.b[0], 0.0);
  EXPECT_EQ(Datum_Params.a[25], 6378206.4);
  EXPECT_EQ(Datum_Params.b[25], 6356583.79998);
  EXPECT_EQ(Datum_Params.dx[25], -8.0f);
  EXPECT_EQ(Datum_Params.dy[25], 160.0f);
  EXPECT_EQ(Datum_Params.dz[25], 176.0f);
  EXPECT_EQ(Datum_Params.dx[40], -147.54f);
  EXPECT_EQ(Datum_Params.dz[55], 429.003f);
  EXPECT_EQ(Datum_Params.b[46], 6356750.5);
  EXPECT_EQ(Datum_Params.a[47], 6378137.0);
  EXPECT_EQ(Datum_Params.b[47], 6356752.3142);
  EXPECT_EQ(Datum_Params.rx[61], 4.3965f);
  EXPECT_EQ(Datum_Params.ry[61], -1.9866f);
  EXPECT_EQ(Datum_Params.rz[61], 5.1846f);
  EXPECT_EQ(Datum_Params.scale[61], 1.0f);
  EXPECT_EQ(Datum_Params.scale[62], 4.6f);
  EXPECT_EQ(Datum_Params.scale[64], 0.99996f);
  EXPECT_EQ(Datum_Params.b[64], 6356752.3141);
  for (int code = 0; code < kDatumParamRows; ++code) {
    if (code == 61 || code == 62) continue;
    EXPECT_EQ(Datum_Params.rx[code], 0.0f) << code;
  }
}

TEST(DatumTables, GeoidGridIsThePublishedTable) {
  const auto rows = ReadRows(std::string(KRV_SOURCE_DIR) + "/geodesy/data/geoid-wgs84-10deg.csv");
  ASSERT_EQ(rows.size(), 19u);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 19; ++i) {
    ASSERT_EQ(rows[i].size(), 36u);
    for (int j = 0; j < 36; ++j) {
      EXPECT_EQ(Geoid_Grid[i][j], Num(rows[i][j])) << i << "," << j;
      lo = std::min(lo, Geoid_Grid[i][j]);
      hi = std::max(hi, Geoid_Grid[i][j]);
    }
  }
  EXPECT_EQ(lo, -102);
  EXPECT_EQ(hi, 76);
  const double equator[36] = {22,  16,  17, 13,  1,   -12, -23, -20, -14,  -3, 14, 10, -15, -27, -18, 3,  12, 20,
                              18,  12,  -13, -9, -28, -49, -62, -89, -102, -63, -9, 33, 58,  73,  74,  63, 50, 32};
  for (int j = 0; j < 36; ++j) {
    EXPECT_EQ(Geoid_Grid[0][j], -30) << j;
    EXPECT_EQ(Geoid_Grid[18][j], 13) << j;
    EXPECT_EQ(Geoid_Grid[9][j], equator[j]) << j;
  }
}

// ---- Against cs2cs

TEST(DatumShift, AgreesWithProj) {
  int shifts = 0, ecefs = 0;
  for (const auto& r : ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/geodesy_datum_proj.csv")) {
    const int code = static_cast<int>(Num(r[1]));
    if (r[0] == "shift") {
      double p[2] = {Num(r[3]), Num(r[4])};
      const int result = r[2] == "to_wgs84" ? LL_Datum_Shift(47, code, p) : LL_Datum_Shift(code, 47, p);
      ASSERT_EQ(result, 0) << code;
      EXPECT_NEAR(p[0], Num(r[5]), 1e-8) << code << " " << r[2] << " " << r[3] << " " << r[4];
      EXPECT_NEAR(p[1], Num(r[6]), 1e-8) << code << " " << r[2] << " " << r[3] << " " << r[4];
      ++shifts;
    } else if (r[0] == "ecef") {
      const double lat = Num(r[2]), lon = Num(r[3]), h = Num(r[4]);
      const double pt[3] = {lat * kDeg, lon * kDeg, h};
      double xyz[3];
      ASSERT_EQ(LL_2_WGS84_ECEF(pt, code, 1, xyz), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], Num(r[5 + k]), 1e-3) << code << " " << lat << " " << k;
      // And back from the cs2cs coordinates.
      const double given[3] = {Num(r[5]), Num(r[6]), Num(r[7])};
      double back[3];
      ASSERT_EQ(WGS84_ECEF_2_LL(given, code, 1, back), 0);
      EXPECT_NEAR(back[0] / kDeg, lat, 1e-8) << code << " " << lat;
      EXPECT_NEAR(back[1] / kDeg, lon, 1e-8) << code << " " << lat;
      EXPECT_NEAR(back[2], h, 1e-3) << code << " " << lat;
      ++ecefs;
    }
  }
  EXPECT_GT(shifts, 500);
  EXPECT_GT(ecefs, 20);
}

// ---- Edge cases

TEST(DatumShift, CodesAndAliases) {
  double p[2] = {-100, 40};
  EXPECT_EQ(LL_Datum_Shift(47, 47, p), 0);
  EXPECT_EQ(p[0], -100);
  EXPECT_EQ(p[1], 40);

  auto shifted = [](int to, int from) {
    double q[2] = {12.5, -33.25};
    EXPECT_EQ(LL_Datum_Shift(to, from, q), 0) << to << " " << from;
    return std::pair<double, double>(q[0], q[1]);
  };
  EXPECT_EQ(shifted(47, 101), shifted(47, 3));
  EXPECT_EQ(shifted(25, 102), shifted(25, 47));
  EXPECT_EQ(shifted(25, 147), shifted(25, 47));
  EXPECT_EQ(shifted(25, 0), shifted(25, 47));  // the sphere converts as WGS 84
  EXPECT_NE(shifted(47, 61), shifted(47, 47));  // 61 to 64 use their own rows

  for (int code : {65, 100, -1, 103, 146, 148}) {
    double q[2] = {1, 2};
    EXPECT_EQ(LL_Datum_Shift(47, code, q), -6) << code;
    EXPECT_EQ(LL_Datum_Shift(code, 47, q), -6) << code;
    const double pt[3] = {0, 0, 0};
    double out[3];
    EXPECT_EQ(LL_2_WGS84_ECEF(pt, code, 1, out), -6) << code;
    EXPECT_EQ(WGS84_ECEF_2_LL(pt, code, 1, out), -6) << code;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& q0 : {std::pair{180.5, 0.0}, {-181.0, 0.0}, {0.0, 90.5}, {0.0, -91.0}, {nan, 0.0}, {0.0, nan}}) {
    double q[2] = {q0.first, q0.second};
    EXPECT_EQ(LL_Datum_Shift(47, 25, q), -6) << q0.first << " " << q0.second;
  }
}

TEST(DatumShift, LongitudeOffsetOfWgs72) {
  // Code 46 adds 0.554 arc-seconds of longitude on top of its translation.
  double with[2] = {20, 10};
  ASSERT_EQ(LL_Datum_Shift(47, 46, with), 0);
  double moved[2] = {20, 10};
  ASSERT_EQ(LL_Datum_Shift(47, 46, moved), 0);
  // The same shift without the offset: a datum with WGS 72's row but no offset.
  GEO_REC user, wgs;
  std::memset(&user, 0, sizeof user);
  std::memset(&wgs, 0, sizeof wgs);
  user.datum_code = 20;
  user.major_axis = Datum_Params.a[46];
  user.minor_axis = Datum_Params.b[46];
  user.translation_tz = Datum_Params.dz[46];
  wgs.datum_code = 47;
  double plain[2] = {20, 10};
  ASSERT_EQ(LL_Datum_Shift2(&wgs, &user, plain), 0);
  EXPECT_NEAR((with[0] - plain[0]) * 3600, 0.554, 1e-6);
  EXPECT_NEAR(with[1], plain[1], 1e-7);  // the 1.4 m height offset moves the latitude a little
}

TEST(DatumShift, UserDatumOfRecords) {
  GEO_REC a, b;
  std::memset(&a, 0, sizeof a);
  a.datum_code = 20;
  a.major_axis = 6378137.0;
  a.minor_axis = 6356752.3142;
  a.translation_tx = 100;
  b = a;
  b.translation_tx = 0;
  // Both user-defined: row 20 takes the target's datum, the point stays.
  double p[2] = {90, 0};
  ASSERT_EQ(LL_Datum_Shift2(&a, &b, p), 0);
  EXPECT_EQ(p[0], 90);
  EXPECT_EQ(p[1], 0);
  // A later shift with code 20 uses it: 100 m along X at longitude 90 east.
  double q[2] = {90, 0};
  ASSERT_EQ(LL_Datum_Shift(47, 20, q), 0);
  EXPECT_NEAR(q[0], 90 - 100 / 6378137.0 / kDeg, 1e-9);
  EXPECT_NEAR(q[1], 0, 1e-9);
  // The source record's user datum counts when the target has none.
  GEO_REC wgs;
  std::memset(&wgs, 0, sizeof wgs);
  wgs.datum_code = 47;
  double r[2] = {90, 0};
  ASSERT_EQ(LL_Datum_Shift2(&wgs, &b, r), 0);
  EXPECT_NEAR(r[0], 90, 1e-12);
  EXPECT_NEAR(r[1], 0, 1e-12);
}

TEST(Ecef, PolarAxis) {
  for (double z : {6356752.3142 + 10, -6356752.3142 - 250.0}) {
    const double xyz[3] = {0.001, -0.002, z};
    double out[3];
    ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 47, 1, out), 0);
    EXPECT_EQ(out[0], z > 0 ? 1.5707963267949 : -1.5707963267949);
    EXPECT_NEAR(out[2], std::fabs(z) - 6356752.3142, 1e-9);
  }
}

TEST(Ecef, HeightsAboveTheGeoid) {
  // At (0, 0) the geoid lies 18 m above the ellipsoid.
  const double origin[3] = {0, 0, 0};
  double xyz[3];
  ASSERT_EQ(LL_2_WGS84_ECEF(origin, 47, 0, xyz), 0);
  EXPECT_NEAR(xyz[0], 6378137.0 + 18, 1e-6);
  EXPECT_NEAR(xyz[1], 0, 1e-6);
  EXPECT_NEAR(xyz[2], 0, 1e-6);
  double back[3];
  ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 47, 0, back), 0);
  EXPECT_NEAR(back[2], 0, 1e-6);

  // At every grid node the ellipsoidal height of a point on the geoid is
  // the grid value.
  for (int i = 1; i < 18; ++i) {
    for (int j = 0; j < 36; ++j) {
      const double pt[3] = {(-90 + 10 * i) * kDeg, (-180 + 10 * j) * kDeg, 0};
      ASSERT_EQ(LL_2_WGS84_ECEF(pt, 47, 0, xyz), 0);
      ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 47, 1, back), 0);
      EXPECT_NEAR(back[2], Geoid_Grid[i][j], 2e-3) << i << "," << j;
    }
  }
  // Half-way between four nodes: their mean.
  const double mid[3] = {5 * kDeg, 5 * kDeg, 0};
  ASSERT_EQ(LL_2_WGS84_ECEF(mid, 47, 0, xyz), 0);
  ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 47, 1, back), 0);
  EXPECT_NEAR(back[2], (Geoid_Grid[9][18] + Geoid_Grid[9][19] + Geoid_Grid[10][18] + Geoid_Grid[10][19]) / 4, 2e-3);
  // East of the last column the grid wraps to the first.
  const double east[3] = {0, 175 * kDeg, 0};
  ASSERT_EQ(LL_2_WGS84_ECEF(east, 47, 0, xyz), 0);
  ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 47, 1, back), 0);
  EXPECT_NEAR(back[2], (Geoid_Grid[9][35] + Geoid_Grid[9][0]) / 2, 2e-3);

  // On another datum: the height above the geoid survives the round trip.
  // The way out places the point at its geoid height on WGS 84, the way
  // back reads it on the datum's own ellipsoid, whose normal there leans by
  // some 1e-5 rad: a few millimetres of horizontal difference.
  const double nad[3] = {40 * kDeg, -100 * kDeg, 250};
  ASSERT_EQ(LL_2_WGS84_ECEF(nad, 25, 0, xyz), 0);
  ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 25, 0, back), 0);
  EXPECT_NEAR(back[0] / kDeg, 40, 5e-8);
  EXPECT_NEAR(back[1] / kDeg, -100, 5e-8);
  EXPECT_NEAR(back[2], 250, 1e-3);
}

TEST(Ecef, OutsideTheGeoidGrid) {
  // Radians beyond the grid: the geoid height is 5,000,000 m.
  const double pt[3] = {0, 4.0, 0};
  double xyz[3];
  ASSERT_EQ(LL_2_WGS84_ECEF(pt, 47, 0, xyz), 0);
  EXPECT_NEAR(std::hypot(xyz[0], xyz[1], xyz[2]), 6378137.0 + 5000000.0, 1e-3);
}

TEST(Ecef, NotANumberNeverHangs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double pt[3] = {nan, 0.5, 0};
  double out[3];
  for (int mode : {0, 1}) {
    ASSERT_EQ(LL_2_WGS84_ECEF(pt, 25, mode, out), 0);
    EXPECT_TRUE(std::isnan(out[0]) || std::isnan(out[2]));
    const double xyz[3] = {nan, 1e6, 1e6};
    ASSERT_EQ(WGS84_ECEF_2_LL(xyz, 25, mode, out), 0);
    EXPECT_TRUE(std::isnan(out[0]));
  }
}

}  // namespace
