// The geodetic helpers against PROJ's geod and proj (table written by
// tools/gis_geodetic_geod.py): ellipsoidal distances and azimuths on three
// ellipsoids, spherical azimuths and the plane distance of the sphere case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geodesy/tests/reference_table.h"
#include "gis/core/geodetic.h"

namespace {

using geodesy_test::LonDiff;
using geodesy_test::Num;
using geodesy_test::ReadRows;

// Runs GETDIST and GetFAZ on the rows of one reference CSV, which mixes several kinds of row told
// apart by the word in column 0. A test reads the whole table, skips the kinds it does not handle,
// calls the function on the inputs in the row and compares with the results stored after them. The
// GETDIST tests first prepare a forward block with LL_NE_DATA and pass it for both points. The
// closing row counts keep an empty or shortened table from passing unnoticed.
const std::string kTable = std::string(KRV_SOURCE_DIR) + "/tools/gis_geodetic_geod.csv";

// The prepared forward block of a UTM record on an ellipse code.
LLNE_PARAMS UtmBlock(int ellipse) {
  GEO_REC r = geodesy_test::Blank();
  r.geo_proj_code = 3500 + ellipse;
  r.geo_zone = 31;
  LLNE_PARAMS fwd, inv;
  EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  return fwd;
}

TEST(GetDistOracle, AgreesWithGeodOnThreeEllipsoids) {
  int rows = 0;
  for (const auto& r : ReadRows(kTable)) {
    if (r[0] != "inverse") continue;
    ++rows;
    const LLNE_PARAMS block = UtmBlock(std::stoi(r[1]));
    const double lat1 = Num(r[2]), lon1 = Num(r[3]), lat2 = Num(r[4]), lon2 = Num(r[5]);
    SCOPED_TRACE("ellipse " + r[1] + ": " + r[2] + " " + r[3] + " -> " + r[4] + " " + r[5]);
    // NaN fails EXPECT_NEAR and the range checks, so a dist or az12 that GETDIST leaves unwritten
    // is caught.
    double az12 = NAN, az21 = NAN, dist = NAN;
    GETDIST(lat1, lon1, lat2, lon2, &block, &block, &az12, &az21, &dist);
    EXPECT_NEAR(dist, Num(r[8]), 0.5e-3);
    EXPECT_LE(LonDiff(az12, Num(r[6])), 1e-8) << az12;
    EXPECT_LE(LonDiff(az21, Num(r[7])), 1e-8) << az21;
    EXPECT_GE(az12, 0.0);
    EXPECT_LT(az12, 360.0);
  }
  EXPECT_EQ(rows, 72);
}

TEST(GetFazOracle, AgreesWithGeodOnTheSphere) {
  int rows = 0;
  for (const auto& r : ReadRows(kTable)) {
    if (r[0] != "sphere_azimuth") continue;
    ++rows;
    const double az = GetFAZ(Num(r[1]), Num(r[2]), Num(r[3]), Num(r[4]));
    EXPECT_LE(LonDiff(az, Num(r[5])), 1e-9) << r[1] << " " << r[2] << " -> " << r[3] << " " << r[4];
    // The range is open at -180 and closed at 180, while az12 of GETDIST lies in [0, 360).
    EXPECT_GT(az, -180.0);
    EXPECT_LE(az, 180.0);
  }
  EXPECT_EQ(rows, 5);
}

TEST(GetDistOracle, SphereGivesThePlaneDistanceOfItsProjection) {
  GEO_REC r = geodesy_test::Record(3400, 12.0);
  // A false easting shifts both projected points alike, so it must cancel out of the distance.
  r.false_easting = 100000.0;
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  int rows = 0;
  for (const auto& row : ReadRows(kTable)) {
    if (row[0] != "sphere_plane") continue;
    ++rows;
    double az12 = NAN, az21 = NAN, dist = NAN;
    GETDIST(Num(row[1]), Num(row[2]), Num(row[3]), Num(row[4]), &fwd, &fwd, &az12, &az21, &dist);
    EXPECT_NEAR(dist, Num(row[5]), 0.5e-3) << row[1] << " " << row[2] << " -> " << row[3] << " " << row[4];
  }
  EXPECT_EQ(rows, 4);
}

}  // namespace
