// Transverse Mercator (families 34, 50, 51) and UTM (35): against PROJ and
// against an independent evaluation of the same series, plus the edge cases
// of the families.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/reference_table.h"
#include "geodesy/trig.h"

namespace {

using geodesy_test::LonDiff;
using geodesy_test::Num;

// Restores the module's scale factor when a test ends.
class ScaleFactorGuard {
 public:
  // The value is saved at construction, so a guard has to be declared before the test first writes
  // TM_Scale_Factor; declared later, it would save the changed value and leak it into the next
  // test.
  ScaleFactorGuard() : saved_(TM_Scale_Factor) {}
  // This runs on an early return too, so a failed ASSERT_ in the middle of a test still puts the
  // global back.
  ~ScaleFactorGuard() { TM_Scale_Factor = saved_; }

 private:
  double saved_;
};

// Rows of a table written by tools/geodesy_tm_*.py.
std::vector<std::vector<std::string>> ReadTable(const char* name) {
  return geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/" + name);
}

// The scale factor sits beside the record because it is a module global, which Prepare has to set.
// meridian repeats rec.geo_meridian for the distance filters, and ellipsoid is false for codes
// ending in 00, such as 3400.
struct Case {
  GEO_REC rec;
  double tm_scale;
  double meridian;
  bool ellipsoid;
};

// The name is the key of the case in Tables::cases. Two reference positions are held, exact and
// es; close to the central meridian the library has to match both.
struct ProjPoint {
  std::string name;
  double lon, lat, e_exact, n_exact, e_es, n_es;
};

// When status is not 0 the point has no image: the coordinates stay NaN, inv_status stays -1, and
// a test may look at the status alone.
struct SeriesPoint {
  std::string name;
  double lon, lat;
  int status;
  double e, n, inv_lon, inv_lat;
  int inv_status;
};

// Points are tied to their case by name and not by position, so the tests scan the whole vector
// and skip names that differ.
struct Tables {
  std::map<std::string, Case> cases;
  std::vector<ProjPoint> proj;
  std::vector<SeriesPoint> series;
};

// The tables are read once, at the first call, and then shared by the oracle tests as constant
// data. The lambda's own t is the value under construction, which becomes the static one.
const Tables& Reference() {
  static const Tables t = [] {
    Tables t;
    for (const auto& r : ReadTable("geodesy_tm_proj.csv")) {
      // Header rows carry the same tag as data rows and are told apart by their second field, here
      // proj_code and below, for points, case.
      if (r[0] == "case" && r[1] != "proj_code") {
        Case c;
        // Record fields without a table column must be zero and not stack garbage, since
        // LL_NE_DATA receives the whole record.
        std::memset(&c.rec, 0, sizeof c.rec);
        c.rec.geo_proj_type = 2;
        c.rec.geo_proj_code = static_cast<int>(Num(r[2]));
        c.rec.geo_zone = static_cast<int>(Num(r[3]));
        c.rec.geo_y0 = Num(r[4]);
        c.rec.geo_meridian = Num(r[5]);
        c.rec.false_easting = Num(r[6]);
        c.rec.false_northing = Num(r[7]);
        c.tm_scale = Num(r[8]);
        c.rec.geo_radius = Num(r[9]);
        // The last two digits of the code choose the figure of the earth: 3403 leaves 3 and takes
        // datum 47, 3400 leaves 0 and is a sphere of geo_radius.
        c.rec.datum_code = c.rec.geo_proj_code % 100 == 0 ? 0 : 47;
        c.meridian = c.rec.geo_meridian;
        c.ellipsoid = c.rec.geo_proj_code % 100 != 0;
        t.cases[r[1]] = c;
      } else if (r[0] == "point" && r[1] != "case") {
        t.proj.push_back({r[1], Num(r[2]), Num(r[3]), Num(r[4]), Num(r[5]), Num(r[6]), Num(r[7])});
      }
    }
    for (const auto& r : ReadTable("geodesy_tm_series.csv")) {
      if (r[0] == "case") continue;
      // Start from "no image"; the remaining columns are parsed below only for a point whose
      // forward status is 0.
      SeriesPoint p{r[0], Num(r[1]), Num(r[2]), static_cast<int>(Num(r[3])), NAN, NAN, NAN, NAN, -1};
      if (p.status == 0) {
        p.e = Num(r[4]);
        p.n = Num(r[5]);
        p.inv_lon = Num(r[6]);
        p.inv_lat = Num(r[7]);
        p.inv_status = static_cast<int>(Num(r[8]));
      }
      t.series.push_back(p);
    }
    return t;
  }();
  return t;
}

// Blocks for one reference case, with the module's scale factor it names.
struct Prepared {
  LLNE_PARAMS fwd, inv;
};
// Family 34 reads TM_Scale_Factor during each projection call, so these blocks match their case
// only until the next Prepare or other write to the global. Callers hold a ScaleFactorGuard
// because this function does not restore the value.
Prepared Prepare(const Case& c) {
  TM_Scale_Factor = c.tm_scale;
  Prepared p;
  // EXPECT_ and not ASSERT_, since ASSERT_ can stand only in a function returning void.
  EXPECT_EQ(LL_NE_DATA(&c.rec, &p.fwd, &p.inv), 0);
  return p;
}

TEST(TransverseMercatorOracle, TablesAreComplete) {
  const Tables& t = Reference();
  EXPECT_EQ(t.cases.size(), 15u);
  EXPECT_EQ(t.proj.size(), t.series.size());
  EXPECT_GT(t.proj.size(), 1500u);
}

TEST(TransverseMercatorOracle, AgreesWithProjWithinThreeDegrees) {
  ScaleFactorGuard guard;
  const Tables& t = Reference();
  int compared = 0;
  for (const auto& [name, c] : t.cases) {
    Prepared p = Prepare(c);
    for (const ProjPoint& pt : t.proj) {
      // The difference is not wrapped at 180 degrees: for a meridian of 177, a point at -179
      // counts as 356 degrees away and is left out.
      if (pt.name != name || std::fabs(pt.lon - c.meridian) > 3.0) continue;
      const double ll[2] = {pt.lon, pt.lat};
      double en[2];
      ASSERT_EQ(LL_2_NE(en, ll, &p.fwd), 0) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(en[0], pt.e_exact, 1.5e-3) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(en[1], pt.n_exact, 1.5e-3) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(en[0], pt.e_es, 1.5e-3) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(en[1], pt.n_es, 1.5e-3) << name << " " << pt.lon << " " << pt.lat;
      double back[2];
      // The inverse starts from the library's own result, so this is a round trip. The tolerance
      // of 2e-8 degrees is about 2 mm of latitude.
      ASSERT_EQ(NE_2_LL(back, en, &p.inv), 0) << name;
      EXPECT_LE(LonDiff(back[0], pt.lon), 2e-8) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(back[1], pt.lat, 2e-8) << name << " " << pt.lon << " " << pt.lat;
      ++compared;
    }
  }
  // Without this count the test would pass if no point matched a case name or the 3 degree filter.
  EXPECT_GT(compared, 900);
}

TEST(TransverseMercatorOracle, FollowsTheSeriesEverywhere) {
  // The independent evaluation of the same formulas, near and far from the
  // central meridian, forward and inverse.
  ScaleFactorGuard guard;
  const Tables& t = Reference();
  for (const auto& [name, c] : t.cases) {
    Prepared p = Prepare(c);
    for (const SeriesPoint& pt : t.series) {
      if (pt.name != name) continue;
      const double ll[2] = {pt.lon, pt.lat};
      double en[2];
      // Refused points count as well: the library must return the same status as the table before
      // they are skipped.
      ASSERT_EQ(LL_2_NE(en, ll, &p.fwd), pt.status) << name << " " << pt.lon << " " << pt.lat;
      if (pt.status != 0) continue;
      EXPECT_NEAR(en[0], pt.e, 1e-6) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(en[1], pt.n, 1e-6) << name << " " << pt.lon << " " << pt.lat;
      // The inverse is fed the table's coordinates and not en, so an error in the forward
      // direction cannot hide one here. The result is compared with the table's inverse and not
      // with the starting point, because a truncated series need not return there far from the
      // meridian.
      const double ne[2] = {pt.e, pt.n};
      double back[2];
      EXPECT_EQ(NE_2_LL(back, ne, &p.inv), pt.inv_status) << name;
      EXPECT_NEAR(back[0], pt.inv_lon, 1e-10) << name << " " << pt.lon << " " << pt.lat;
      EXPECT_NEAR(back[1], pt.inv_lat, 1e-10) << name << " " << pt.lon << " " << pt.lat;
    }
  }
}

TEST(TransverseMercatorOracle, SeriesDepartsFromProjBeyondThreeDegreesAsExpected) {
  // The truncated series against the exact projection: about 11 mm at 6
  // degrees from the central meridian and 0.4 m at 10.
  ScaleFactorGuard guard;
  const Tables& t = Reference();
  double worst6 = 0, worst10 = 0;
  for (const auto& [name, c] : t.cases) {
    if (!c.ellipsoid) continue;
    Prepared p = Prepare(c);
    for (const ProjPoint& pt : t.proj) {
      const double off = std::fabs(pt.lon - c.meridian);
      // The remaining points fall into two bands: over 3 and up to 6 degrees feeds worst6,
      // anything farther feeds worst10.
      if (pt.name != name || off <= 3.0) continue;
      const double ll[2] = {pt.lon, pt.lat};
      double en[2];
      ASSERT_EQ(LL_2_NE(en, ll, &p.fwd), 0);
      const double d = std::hypot(en[0] - pt.e_exact, en[1] - pt.n_exact);
      (off <= 6.0 ? worst6 : worst10) = std::max(off <= 6.0 ? worst6 : worst10, d);
    }
  }
  // The lower bounds matter too: a series with more terms, or a reference that is not the exact
  // projection, would make the gap too small and fail here.
  EXPECT_GT(worst6, 0.005);
  EXPECT_LT(worst6, 0.02);
  EXPECT_GT(worst10, 0.2);
  EXPECT_LT(worst10, 0.6);
}

// ---- Edge cases

GEO_REC Utm(int zone, double y0) {
  GEO_REC r;
  EXPECT_EQ(Geo_Rec_Build(&r, 200 + zone), 0);
  // Here y0 picks the hemisphere: 0 gives the northern zone, -1 the southern one with its false
  // northing of 10000000.
  r.geo_y0 = y0;
  return r;
}

// Builds the record by hand with the same datum rule as the table cases. The scale factor is no
// part of it, so a test of family 34 sets TM_Scale_Factor itself.
GEO_REC Tm(int proj_code, double meridian, double origin, double fe, double fn) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 2;
  r.geo_proj_code = proj_code;
  r.datum_code = proj_code % 100 == 0 ? 0 : 47;
  r.geo_radius = 6378137.0;
  r.geo_meridian = meridian;
  r.geo_y0 = origin;
  r.false_easting = fe;
  r.false_northing = fn;
  return r;
}

// Projects through a copy of the block, so nothing LL_2_NE might write to it carries over from one
// call to the next.
int Forward(const LLNE_PARAMS& fwd, double lon, double lat, double en[2]) {
  LLNE_PARAMS p = fwd;
  const double ll[2] = {lon, lat};
  return LL_2_NE(en, ll, &p);
}

// The central meridian of zone 31 is 31 * 6 - 183 = 3 degrees. 12.9 is 9.9 degrees away and
// accepted, 14 and -8 are 11 away and refused. The latitude limits 0 and 84 themselves still
// belong to the zone.
TEST(Utm, ZoneOriginAndWindow) {
  LLNE_PARAMS fwd, inv;
  double en[2];
  const GEO_REC north = Utm(31, 0);
  ASSERT_EQ(LL_NE_DATA(&north, &fwd, &inv), 0);
  ASSERT_EQ(Forward(fwd, 3, 0, en), 0);
  EXPECT_NEAR(en[0], 500000, 1e-9);
  EXPECT_NEAR(en[1], 0, 1e-9);
  EXPECT_EQ(Forward(fwd, 14, 45, en), -1);   // 11 degrees from the central meridian
  EXPECT_EQ(Forward(fwd, -8, 45, en), -1);
  EXPECT_EQ(Forward(fwd, 12.9, 45, en), 0);
  EXPECT_EQ(Forward(fwd, 3, 84.01, en), -1);
  EXPECT_EQ(Forward(fwd, 3, -0.01, en), -1);
  EXPECT_EQ(Forward(fwd, 3, 84, en), 0);

  const GEO_REC south = Utm(31, -1);
  ASSERT_EQ(LL_NE_DATA(&south, &fwd, &inv), 0);
  ASSERT_EQ(Forward(fwd, 3, 0, en), 0);
  EXPECT_NEAR(en[0], 500000, 1e-9);
  EXPECT_NEAR(en[1], 10000000, 1e-9);
  EXPECT_EQ(Forward(fwd, 3, 10, en), -1);
  EXPECT_EQ(Forward(fwd, 3, -84.01, en), -1);
  ASSERT_EQ(Forward(fwd, 4, -33, en), 0);
  double back[2];
  ASSERT_EQ(NE_2_LL(back, en, &inv), 0);
  EXPECT_NEAR(back[0], 4, 1e-9);
  EXPECT_NEAR(back[1], -33, 1e-9);
}

TEST(Utm, OnASphereTheZoneIsProjected) {
  // With ellipse code 0 the series run on the record's radius (e = 0), so
  // points do not all fall on the false origin.
  GEO_REC r = Utm(31, 0);
  // Code, datum and radius have to change together: 3500 is family 35 with ellipse code 0, and the
  // sphere then takes its size from geo_radius.
  r.geo_proj_code = 3500;
  r.datum_code = 0;
  r.geo_radius = 6378137.0;
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  double en[2];
  // On the central meridian of a sphere the northing is k0 R phi.
  ASSERT_EQ(Forward(fwd, 3, 45, en), 0);
  EXPECT_NEAR(en[0], 500000, 1e-9);
  // This is a quarter of pi times the scaled radius, about 5007373 m.
  EXPECT_NEAR(en[1], 0.9996 * 6378137.0 * M_PI / 4, 1e-6);
  ASSERT_EQ(Forward(fwd, 5, 45, en), 0);
  // Two degrees at latitude 45 are roughly 157 km, so the easting should be near 657 km and
  // clearly off the false origin.
  EXPECT_GT(en[0], 600000);
  double back[2];
  ASSERT_EQ(NE_2_LL(back, en, &inv), 0);
  EXPECT_NEAR(back[0], 5, 1e-8);
  EXPECT_NEAR(back[1], 45, 1e-8);
}

TEST(TransverseMercator, FollowsTheModuleScaleFactorAtEveryCall) {
  ScaleFactorGuard guard;
  TM_Scale_Factor = 0.9999;
  EXPECT_EQ(TM_Get_Scale(), 0.9999);
  const GEO_REC r = Tm(3403, 0, 0, 0, 0);
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  double origin[2], at999[2], at1[2];
  ASSERT_EQ(Forward(fwd, 0, 0, origin), 0);
  EXPECT_EQ(origin[0], 0);
  EXPECT_EQ(origin[1], 0);
  ASSERT_EQ(Forward(fwd, 2, 50, at999), 0);
  TM_Scale_Factor = 1.0;
  EXPECT_EQ(TM_Get_Scale(), 1.0);
  ASSERT_EQ(Forward(fwd, 2, 50, at1), 0);
  // Both false coordinates are 0, so changing the scale multiplies easting and northing by the
  // same ratio. The block was prepared under 0.9999 and is not rebuilt, which shows that the
  // factor is not frozen in it.
  EXPECT_NEAR(at1[0], at999[0] / 0.9999, 1e-6);
  EXPECT_NEAR(at1[1], at999[1] / 0.9999, 1e-6);
  double back[2];
  ASSERT_EQ(NE_2_LL(back, at1, &inv), 0);  // the inverse follows as well
  EXPECT_NEAR(back[0], 2, 2e-8);
  EXPECT_NEAR(back[1], 50, 2e-8);

  // Families 50 and 51 keep 0.9996 whatever the module's value.
  for (int code : {5003, 5103}) {
    const GEO_REC nz = Tm(code, 0, 0, 0, 0);
    ASSERT_EQ(LL_NE_DATA(&nz, &fwd, &inv), 0);
    double en[2];
    ASSERT_EQ(Forward(fwd, 2, 50, en), 0);
    // at1 was projected at scale 1, so multiplying it by 0.9996 gives the northing expected of the
    // fixed factor.
    EXPECT_NEAR(en[1], at1[1] * 0.9996, 1e-6) << code;
  }
}

TEST(TransverseMercator, Poles) {
  ScaleFactorGuard guard;
  TM_Scale_Factor = 0.9999;
  const GEO_REC r = Tm(3403, 20, 0, 1000, 2000);
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  double en[2];
  // The GRS 1980 meridian quadrant is 10001965.729 m.
  for (double lon : {20.0, 95.0, -160.0}) {
    ASSERT_EQ(Forward(fwd, lon, 90, en), 0);
    // The meridians meet at the pole, so the easting is exactly the false easting even at 95,
    // which is 75 degrees from the central meridian. The northing is 2000 + 10000965.532 =
    // 10002965.532.
    EXPECT_EQ(en[0], 1000);
    EXPECT_NEAR(en[1], 2000 + 0.9999 * 10001965.729, 1e-3);
    ASSERT_EQ(Forward(fwd, lon, -90, en), 0);
    EXPECT_NEAR(en[1], 2000 - 0.9999 * 10001965.729, 1e-3);
  }

  // A northing whose footpoint latitude is exactly a pole gives the pole on
  // the central meridian whatever the easting. Unit axes and scale make the
  // footpoint latitude equal the northing.
  TM_Scale_Factor = 1.0;
  GEO_REC unit = Tm(3403, 20, 0, 0, 0);
  // Datum code 20 makes the record's own axes count. Equal axes mean no eccentricity, so the arc
  // from the equator to latitude phi is phi itself.
  unit.datum_code = 20;
  unit.major_axis = unit.minor_axis = 1.0;
  ASSERT_EQ(LL_NE_DATA(&unit, &fwd, &inv), 0);
  double back[2];
  const double north[2] = {0.25, M_PI / 2}, south[2] = {0.25, -M_PI / 2};
  ASSERT_EQ(NE_2_LL(back, north, &inv), 0);
  EXPECT_NEAR(back[0], 20, 1e-12);
  EXPECT_EQ(back[1], 90);
  ASSERT_EQ(NE_2_LL(back, south, &inv), 0);
  EXPECT_NEAR(back[0], 20, 1e-12);
  EXPECT_EQ(back[1], -90);
}

TEST(TransverseMercator, SphereForms) {
  ScaleFactorGuard guard;
  TM_Scale_Factor = 0.9999;
  const GEO_REC r = Tm(3400, 10, 0, 0, 0);
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  double en[2], capped[2];
  // Near the equator the true latitude counts: on the central meridian the
  // northing is k0 R phi.
  for (double lat : {0.5, -0.5, 0.999, 1e-7}) {
    ASSERT_EQ(Forward(fwd, 10, lat, en), 0);
    // For 0.5 degrees this is about 55654.18 m; 1e-7 checks that tiny latitudes are not rounded to
    // the equator.
    EXPECT_NEAR(en[1], 0.9999 * 6378137.0 * lat * M_PI / 180, 1e-6) << lat;
    double back[2];
    ASSERT_EQ(NE_2_LL(back, en, &inv), 0);
    EXPECT_NEAR(back[1], lat, 1e-12) << lat;
  }
  // Within a minute of a pole the latitude is capped at that minute.
  ASSERT_EQ(Forward(fwd, 12, 89.99, en), 0);
  // This latitude is 90 - 1/60. Without the cap, 89.99 would lie some 740 m farther north and the
  // two results would differ.
  ASSERT_EQ(Forward(fwd, 12, 89.98333333333333, capped), 0);
  EXPECT_NEAR(en[0], capped[0], 1e-6);
  EXPECT_NEAR(en[1], capped[1], 1e-6);
  // 90 degrees from the central meridian on the equator has no image.
  EXPECT_EQ(Forward(fwd, 100, 0, en), -1);
  EXPECT_EQ(Forward(fwd, -80, 0, en), -1);
}

TEST(SeriesSineCosine, WithinTwoUnitsOfTheLibraryFunctions) {
  // Steps through 200001 angles from -pi/2 to pi/2. The checks are ASSERT_, so the loop stops at
  // the first miss and does not report thousands.
  for (int i = -100000; i <= 100000; ++i) {
    const double x = 1.5707963267948966 * i / 100000;
    double s, c;
    llne::SinCos(x, &s, &c);
    // The bound is absolute and just over twice the double epsilon of 2.2e-16.
    ASSERT_NEAR(s, std::sin(x), 4.5e-16) << x;
    ASSERT_NEAR(c, std::cos(x), 4.5e-16) << x;
  }
  for (double x : {1.6, -2.5, 3.0, 100.0}) {  // beyond a quarter turn: the library's own
    double s, c;
    llne::SinCos(x, &s, &c);
    EXPECT_EQ(s, std::sin(x)) << x;
    EXPECT_EQ(c, std::cos(x)) << x;
  }
}

}  // namespace
