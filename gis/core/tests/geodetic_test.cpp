// Geodetic helpers: conversion of older georeference records, and the
// cases of the distance and azimuth functions that the PROJ tables do not
// reach (equal points, bad input, the sphere's domain, lines near the
// antipode).
#include "gis/core/geodetic.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geodesy/tests/reference_table.h"

namespace {

using geodesy_test::LonDiff;

// ---- Records at literal offsets

using RecBytes = std::array<unsigned char, 512>;

// Exercises record conversion on raw 512-byte arrays and then the distance and azimuth functions
// on hand-picked points. The conversion tests fill an array at literal offsets, pass it through
// Convert and read it back at literal offsets, so they also pin down the record's byte layout. The
// distance tests take a block from Wgs84Block, or build one for a sphere, and call GETDIST through
// Get, which gathers the three outputs in one value. Blocks are passed by reference and nothing is
// shared between tests.
void PutI32(RecBytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF64(RecBytes& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
std::int32_t GetI32(const RecBytes& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
double GetF64(const RecBytes& b, std::size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
// Copying exactly 36 bytes first keeps the read inside the name field even when it holds no NUL;
// going through c_str() then cuts the result at the first NUL.
std::string Name(const RecBytes& b) { return std::string(reinterpret_cast<const char*>(b.data()) + 36, 36).c_str(); }

// An old record: junk in the signature, name and spare bytes, the code,
// a radius, a central meridian, a false easting and a datum.
RecBytes OldRecord(std::int32_t code, double radius = 6370997.0, std::int32_t datum = 147) {
  RecBytes b{};
  // The fill is nonzero so that the later checks for zero prove the bytes were cleared, and did
  // not merely start out as zero.
  for (std::size_t i = 0; i < 72; ++i) b[i] = 'x';
  for (std::size_t i = 328; i < 512; ++i) b[i] = 0x5A;
  std::memcpy(b.data() + 76, "1.0 ", 4);
  PutI32(b, 80, 2);
  PutI32(b, 84, 17);
  PutI32(b, 92, code);
  PutF64(b, 96, radius);
  PutF64(b, 104, 5.5);
  PutF64(b, 232, 250000.0);
  PutI32(b, 248, datum);
  PutF64(b, 256, 6378000.0);
  return b;
}

void Convert(RecBytes& b) { GeoRec_Convert(reinterpret_cast<GEO_REC*>(b.data())); }

struct NameCase {
  std::int32_t code;
  const char* name;
};

class GeoRecConvertNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(GeoRecConvertNames, NamesTheFamilyAndKeepsTheParameters) {
  RecBytes b = OldRecord(GetParam().code);
  Convert(b);
  EXPECT_EQ(Name(b), GetParam().name);
  for (std::size_t i = 0; i < 36; ++i) ASSERT_EQ(b[i], 0) << i;
  // The rest of the name field must be zero too, so none of the 'x' fill may survive behind a
  // short name. For an empty name this covers all of bytes 36 to 71.
  for (std::size_t i = 36 + std::strlen(GetParam().name); i < 72; ++i) ASSERT_EQ(b[i], 0) << i;
  for (std::size_t i = 328; i < 512; ++i) ASSERT_EQ(b[i], 0) << i;
  // These fields must pass through unchanged. The radius at 96 is left out because conversion
  // replaces it, which OnlyAZeroRadiusStaysZero checks.
  EXPECT_EQ(std::memcmp(b.data() + 76, "1.0 ", 4), 0);
  EXPECT_EQ(GetI32(b, 84), 17);
  EXPECT_EQ(GetI32(b, 92), GetParam().code);
  EXPECT_EQ(GetF64(b, 104), 5.5);
  EXPECT_EQ(GetF64(b, 232), 250000.0);
  EXPECT_EQ(GetI32(b, 248), 147);
  EXPECT_EQ(GetF64(b, 256), 6378000.0);
}

// The name of every family but 35 (rebuilt below); families 37 to 49 and
// 52 on keep an empty name, as do negative codes.
const char* const kFamilyNames[] = {
    "Not Projected (Longitude,Latitude)", "Albers Equal Area Conic", "Azimuthal Equidistant",
    "Bipolar Oblique Conic Conformal", "Bonne", "Cassini", "Cylindrical Equal Area", "Equidistant Conic",
    "Equidistant Cylindrical", "Eckert IV", "Eckert VI", "General Perspective Tilted",
    "General Perspective Vertical", "Gnomonic", "GS50 (50 State) Stereographic", "Lambert Azimuthal Equal Area",
    "Lambert Conformal Conic", "Lee Oblated Stereographic", "Mercator", "Miller Cylindrical",
    "Miller Oblated Stereographic", "Modified Polyconic", "Modified Stereographic Conformal",
    "Modified Stereographic Conformal", "Modified Transverse Mercator", "Mollweide", "Oblique Mercator",
    "Orthographic", "Polyconic", "Sinusoidal", "State Plane", "State Plane", "State Plane", "Stereographic",
    "Transverse Mercator", nullptr, "Van der Grinten", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "New Zeland Transverse Mercator", "New Zeland Map Grid", ""};

std::vector<NameCase> AllFamilies() {
  std::vector<NameCase> rows;
  // Adding family % 8 varies the low digits: family 18 gives 1802 and family 27 gives 2703. The
  // name must therefore depend on the hundreds alone.
  for (int family = 0; family < static_cast<int>(std::size(kFamilyNames)); ++family)
    if (kFamilyNames[family] != nullptr) rows.push_back({family * 100 + family % 8, kFamilyNames[family]});
  // Integer division truncates toward zero, so -5 / 100 is 0 and -3503 / 100 is -35. A converter
  // that looked only at the quotient would give -5 the name of family 0; the sign has to be tested
  // as well. 999999 gives 9999, far past the last family.
  for (std::int32_t code : {999999, -5, -3503, std::numeric_limits<std::int32_t>::min()}) rows.push_back({code, ""});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Families, GeoRecConvertNames, ::testing::ValuesIn(AllFamilies()));

TEST(GeoRecConvert, UtmIsRebuiltFromZoneAndDatum) {
  RecBytes b = OldRecord(3503);
  Convert(b);
  // The expected record starts as all zeros, so any old value not written below must be gone after
  // the conversion, such as the central meridian 5.5 and the false easting 250000.
  RecBytes want{};
  std::memcpy(want.data() + 36, "Universal Transverse Mercator", 29);
  std::memcpy(want.data() + 76, "2.9 ", 4);
  PutI32(want, 80, 2);
  PutI32(want, 84, 17);
  PutI32(want, 92, 3503);
  PutF64(want, 96, 6378137.0);
  // OldRecord put datum 147 in, and the rebuilt record must carry 47.
  PutI32(want, 248, 47);
  for (std::size_t i = 0; i < 512; ++i) ASSERT_EQ(b[i], want[i]) << "byte " << i;
}

TEST(GeoRecConvert, UtmKeepsOtherDatums) {
  // Datum 25 comes back as it went in, unlike 147, and a zero radius stays zero on the rebuild
  // path as well.
  RecBytes b = OldRecord(3501, 0.0, 25);
  Convert(b);
  EXPECT_EQ(GetI32(b, 248), 25);
  EXPECT_EQ(GetF64(b, 96), 0.0);
}

TEST(GeoRecConvert, OnlyAZeroRadiusStaysZero) {
  // Negative zero compares equal to 0 and so counts as a zero radius. NaN compares unequal to
  // everything, so it is replaced by 6378137 like any other nonzero value.
  for (double radius : {0.0, -0.0, 6370997.0, 1.0, std::numeric_limits<double>::quiet_NaN()}) {
    RecBytes b = OldRecord(1603, radius);
    Convert(b);
    EXPECT_EQ(GetF64(b, 96), radius == 0 ? 0.0 : 6378137.0) << radius;
  }
}

// ---- Distance and azimuths

LLNE_PARAMS Wgs84Block() {
  GEO_REC r;
  // gtest's ASSERT macros can only be used in functions returning void, so this helper records a
  // failure with EXPECT and still returns a block.
  EXPECT_EQ(Geo_Rec_Build(&r, 231), 0);
  LLNE_PARAMS fwd, inv;
  EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  return fwd;
}

struct Dist {
  // -1 is neither a valid distance nor an azimuth in [0, 360), so an output that GETDIST leaves
  // unwritten cannot pass for the zeros expected of equal points.
  double az12 = -1, az21 = -1, dist = -1;
};
Dist Get(double lat1, double lon1, double lat2, double lon2, const LLNE_PARAMS& block) {
  Dist d;
  GETDIST(lat1, lon1, lat2, lon2, &block, &block, &d.az12, &d.az21, &d.dist);
  return d;
}

TEST(GetDist, AlongTheEquatorAzimuthsAre90And270) {
  const Dist d = Get(0, 0, 0, 1, Wgs84Block());
  // One degree along the equator is 6378137 * pi / 180, about 111319.49 m.
  EXPECT_NEAR(d.dist, 111319.49, 0.005);
  EXPECT_DOUBLE_EQ(d.az12, 90.0);
  EXPECT_DOUBLE_EQ(d.az21, 270.0);
  const Dist w = Get(0, 1, 0, 0, Wgs84Block());
  EXPECT_DOUBLE_EQ(w.az12, 270.0);
  EXPECT_DOUBLE_EQ(w.az21, 90.0);
}

TEST(GetDist, EqualPointsGiveZerosWithoutReadingTheBlocks) {
  LLNE_PARAMS junk;
  // NaN spreads through arithmetic, so any use of a slot in the results would show up in the zeros
  // expected below.
  for (double& s : junk.slot) s = std::numeric_limits<double>::quiet_NaN();
  const Dist d = Get(12.5, -40.25, 12.5, -40.25, junk);
  EXPECT_EQ(d.az12, 0.0);
  EXPECT_EQ(d.az21, 0.0);
  EXPECT_EQ(d.dist, 0.0);
}

TEST(GetDist, InputThatIsNotANumberGivesNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const LLNE_PARAMS block = Wgs84Block();
  // One bad coordinate out of four is enough to turn all three outputs into NaN, the azimuths
  // included.
  for (const auto& in : {std::array<double, 4>{nan, 0, 0, 0}, {0, nan, 0, 0}, {0, 0, nan, nan}, {0, 0, 1, inf}}) {
    const Dist d = Get(in[0], in[1], in[2], in[3], block);
    EXPECT_TRUE(std::isnan(d.az12) && std::isnan(d.az21) && std::isnan(d.dist));
  }
}

// Near the antipode the longitude iteration does not settle; every pair
// still ends, and the line found is the same in both directions.
TEST(GetDist, NearlyAntipodalPairsEndAndAgreeBothWays) {
  const LLNE_PARAMS block = Wgs84Block();
  for (double lat1 : {-1.0, -0.2, 0.0, 0.1, 3.0, 30.0}) {
    for (double dlat : {0.0, 0.05, -0.3}) {
      for (double lon2 : {179.0, 179.5, 179.8, 179.95, 179.999, 180.0, -179.7}) {
        // With dlat 0 the latitudes are exact opposites, and lon2 = 180 then makes the pair
        // exactly antipodal. The other values step away from that point on either side.
        const double lat2 = -lat1 + dlat;
        SCOPED_TRACE(std::to_string(lat1) + " " + std::to_string(lat2) + " " + std::to_string(lon2));
        const Dist a = Get(lat1, 0, lat2, lon2, block);
        const Dist b = Get(lat2, lon2, lat1, 0, block);
        ASSERT_TRUE(std::isfinite(a.dist) && std::isfinite(a.az12) && std::isfinite(a.az21));
        EXPECT_GT(a.dist, 19.9e6);
        // Half a WGS84 meridian, about 20003931.46 m, is the longest that a shortest line on the
        // ellipsoid can be. A larger result would mean the iteration ended on a line that is not
        // the shortest.
        EXPECT_LE(a.dist, 20003931.46);
        EXPECT_NEAR(a.dist, b.dist, 1e-6);
        // Pairs symmetric about the equator can have two shortest lines.
        if (lat1 + lat2 != 0) {
          // Swapping the end points swaps the roles of the two azimuths, so az12 one way is
          // compared with az21 the other way.
          EXPECT_LE(LonDiff(a.az12, b.az21), 1e-7);
          EXPECT_LE(LonDiff(a.az21, b.az12), 1e-7);
        }
      }
    }
  }
}

TEST(GetDist, SpherePointOutsideTheProjectionGivesNaNDistance) {
  GEO_REC r = geodesy_test::Record(3400, 12.0);
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  const Dist d = Get(0, 12, 0, 102, fwd);  // 90 degrees from the central meridian
  EXPECT_TRUE(std::isnan(d.dist));
  // Only the distance depends on projecting the points, so the azimuth stays finite where the
  // projection has no answer.
  EXPECT_TRUE(std::isfinite(d.az12));
}

TEST(GetFaz, WestIsMinus90AndEqualPointsAreZero) {
  // GetFAZ is signed: due west is -90 here, while GETDIST reports the same direction as 270.
  EXPECT_DOUBLE_EQ(GetFAZ(0, 0, 0, -1), -90.0);
  EXPECT_EQ(GetFAZ(33, 44, 33, 44), 0.0);
}

}  // namespace
