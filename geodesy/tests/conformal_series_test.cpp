// The conformal series projections (families 14, 17, 20, 22, 23): the
// complex power of their series, centres, earth models, round trips over
// the domains, and input that the inverse cannot solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <utility>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/projections/conformal_series.h"
#include "geodesy/tests/prepared_blocks.h"
#include "geodesy/tests/reference_table.h"
#include "geodesy/trig.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::Prepare;
using llne::series::Complex;
using llne::series::Complex_Power;

// A family's record with the centre the definition tools write, and the box
// of its domain that the sweeps cover.
struct Family {
  int code;
  double meridian, lat0;
  double lon0, lon1, lat0_box, lat1_box;
};
constexpr Family kFamilies[] = {
    {1401, -120, 45, -180, -54.98, 15, 75},
    {1700, -165, -10, 100, 290.000000001, -70, 60},
    {2000, 20, 18, -40, 80.999999, -50.98, 90},
    {2200, -96, 39, -135, -54.98, 20, 55},
    {2301, -152, 64, 160, 240.000000001, 50, 80},
};

GEO_REC Centred(int code, double meridian, double lat0) {
  GEO_REC r = geodesy_test::Record(code, meridian);
  r.geo_lat0 = lat0;
  return r;
}

int Forward(Blocks& b, double lon, double lat, double en[2]) {
  const double ll[2] = {lon, lat};
  return LL_2_NE(en, ll, &b.fwd);
}
int Inverse(Blocks& b, double e, double n, double ll[2]) {
  const double en[2] = {e, n};
  return NE_2_LL(ll, en, &b.inv);
}

TEST(ConformalSeries, ComplexPower) {
  const struct {
    Complex z;
    int n;
    Complex expect;
  } cases[] = {
      {{0.5, 0.5}, 3, {-0.25, 0.25}},
      {{0.5, 0.5}, 0, {1, 0}},
      {{0.5, 0.5}, -1, {0, 0}},
      {{0, 1}, 4, {1, 0}},
      {{2, -1}, 1, {2, -1}},
  };
  for (const auto& c : cases) {
    const Complex p = Complex_Power(c.z, c.n);
    EXPECT_DOUBLE_EQ(p.re, c.expect.re) << c.z.re << " " << c.z.im << " ^" << c.n;
    EXPECT_DOUBLE_EQ(p.im, c.expect.im) << c.z.re << " " << c.z.im << " ^" << c.n;
  }
}

TEST(ConformalSeries, PairedSineCosineEqualsTwoSingleOnes) {
  // The forward takes the latitude's and the longitude difference's sines
  // and cosines in one vector: the same bits as one at a time, beyond a
  // quarter turn too.
  for (const auto& [x0, x1] : {std::pair{0.3, -1.2}, {1.5707963267948966, -1e-300}, {0.0, 2.5}, {-3.1, 0.7}}) {
    double s0, c0, s1, c1, e0, d0, e1, d1;
    llne::SinCos2(x0, x1, &s0, &c0, &s1, &c1);
    llne::SinCos(x0, &e0, &d0);
    llne::SinCos(x1, &e1, &d1);
    EXPECT_EQ(s0, e0) << x0;
    EXPECT_EQ(c0, d0) << x0;
    EXPECT_EQ(s1, e1) << x1;
    EXPECT_EQ(c1, d1) << x1;
  }
}

TEST(ConformalSeries, SeriesEqualsTheTermByTermSum) {
  // The forward block holds A_1..A_n from slot 5 and B_1..B_n after them,
  // and the stereographic point (x', y') of the last point in its work
  // slots; the easting and northing are the sum of (A_j + i B_j) z^j term by
  // term, within 1e-6 m.
  const struct {
    int code, n, xy_slot;
    double a1, b2;
  } rows[] = {
      {1401, 10, 31, 0.9827497, 0.0053804}, {1700, 3, 12, 0.721316, 0}, {2000, 3, 12, 0.9245, 0},
      {2200, 5, 16, 0.98879, 0},           {2301, 6, 23, 0.9945303, -0.0027404},
  };
  for (const auto& row : rows) {
    const Family& f = *std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                    [&](const Family& g) { return g.code == row.code; });
    Blocks b = Prepare(Centred(f.code, f.meridian, f.lat0));
    EXPECT_EQ(b.fwd.slot[5], row.a1) << f.code;
    EXPECT_EQ(b.fwd.slot[5 + row.n + 1], row.b2) << f.code;
    for (int i = 0; i <= 4; ++i) {
      const double lon = f.lon0 + (f.lon1 - f.lon0) * (0.1 + 0.2 * i);
      const double lat = f.lat0_box + (f.lat1_box - f.lat0_box) * 0.2 * i;
      double en[2];
      ASSERT_EQ(Forward(b, lon > 180 ? lon - 360 : lon, std::fmin(lat, 89), en), 0) << f.code;
      const Complex z{b.fwd.slot[row.xy_slot], b.fwd.slot[row.xy_slot + 1]};
      double u = 0, v = 0;
      for (int j = 1; j <= row.n; ++j) {
        const Complex p = Complex_Power(z, j);
        const double a = b.fwd.slot[4 + j], bj = b.fwd.slot[4 + row.n + j];
        u += a * p.re - bj * p.im;
        v += a * p.im + bj * p.re;
      }
      const double s = f.code % 100 != 0 ? 6378206.4 : 6378137.0;
      EXPECT_NEAR(en[0], s * u, 1e-6) << f.code << " " << lon << " " << lat;
      EXPECT_NEAR(en[1], s * v, 1e-6) << f.code << " " << lon << " " << lat;
    }
  }
}

// On Clarke 1866 the stereographic point (x', y') in the work slots is that
// of the conformal latitude chi = 2 atan(tan(pi/4 + phi/2) F) - pi/2,
// F = ((1 - e sin phi) / (1 + e sin phi))^(e/2), evaluated in long double,
// within 1e-14, over each family's latitudes.
TEST(ConformalSeries, EllipsoidPlanePointFollowsTheConformalLatitude) {
  const long double a = 6378206.4L, b = 6356583.8L, e = sqrtl((a * a - b * b) / (a * a));
  const auto chi = [e](long double phi) {
    const long double s = sinl(phi);
    return 2 * atanl(tanl(0.785398163397448309616L + phi / 2) * powl((1 - e * s) / (1 + e * s), e / 2)) -
           1.57079632679489661923L;
  };
  const struct {
    int code, xy_slot;
    double meridian, lat0, lat_lo, lat_hi;
  } rows[] = {{1401, 31, -120, 45, 15, 75}, {2301, 23, -152, 64, 50, 80}};
  for (const auto& row : rows) {
    Blocks blocks = Prepare(Centred(row.code, row.meridian, row.lat0));
    const long double chi1 = chi(row.lat0 * 0.0174532925199432957692L);
    for (double lat = row.lat_lo; lat <= row.lat_hi; lat += 2.5) {
      for (double dlam : {-25.0, -5.0, 0.0, 12.5, 25.0}) {
        double en[2];
        ASSERT_EQ(Forward(blocks, row.meridian + dlam, lat, en), 0) << row.code << " " << lat << " " << dlam;
        const long double c = chi(lat * 0.0174532925199432957692L), d = dlam * 0.0174532925199432957692L;
        const long double k = 2 / (1 + sinl(chi1) * sinl(c) + cosl(chi1) * cosl(c) * cosl(d));
        EXPECT_NEAR(blocks.fwd.slot[row.xy_slot], static_cast<double>(k * cosl(c) * sinl(d)), 1e-14)
            << row.code << " " << lat << " " << dlam;
        EXPECT_NEAR(blocks.fwd.slot[row.xy_slot + 1],
                    static_cast<double>(k * (cosl(chi1) * sinl(c) - sinl(chi1) * cosl(c) * cosl(d))), 1e-14)
            << row.code << " " << lat << " " << dlam;
      }
    }
  }
}

TEST(ConformalSeries, CentreMapsToTheOriginAndBack) {
  // The definition tools' centres and centres of the record's own choice.
  for (const Family& f : kFamilies) {
    for (const auto& [lon, lat] : {std::pair{f.meridian, f.lat0}, std::pair{f.meridian + 3, f.lat0 + 2}}) {
      Blocks b = Prepare(Centred(f.code, lon, lat));
      double en[2], ll[2];
      ASSERT_EQ(Forward(b, lon, lat, en), 0) << f.code;
      EXPECT_EQ(en[0], 0) << f.code;
      EXPECT_EQ(en[1], 0) << f.code;
      ASSERT_EQ(Inverse(b, 0, 0, ll), 0) << f.code;
      EXPECT_NEAR(ll[0], lon, 1e-12) << f.code;
      // The ellipsoid families' latitude iteration stops within 1e-7 rad.
      EXPECT_NEAR(ll[1], lat, f.code % 100 != 0 ? 1e-7 * 57.29577951308232 : 1e-12) << f.code;
    }
  }
}

TEST(ConformalSeries, EarthModelIsTheFamilysWhateverTheEllipseCode) {
  // Families 14 and 23 always project Clarke 1866; 17, 20 and 22 the sphere
  // of geo_radius.
  for (const Family& f : kFamilies) {
    const int family = f.code / 100;
    Blocks ref = Prepare(Centred(f.code, f.meridian, f.lat0));
    for (int ellipse : {0, 1, 3, 9}) {
      Blocks b = Prepare(Centred(family * 100 + ellipse, f.meridian, f.lat0));
      if (family == 14 || family == 23) {
        EXPECT_EQ(b.fwd.slot[46], 6378206.4) << family << " " << ellipse;
        EXPECT_EQ(b.inv.slot[46], 6378206.4) << family << " " << ellipse;
      }
      const double lon = f.meridian + 7, lat = f.lat0 + 4;
      double en[2], en_ref[2], ll[2], ll_ref[2];
      ASSERT_EQ(Forward(b, lon, lat, en), 0);
      ASSERT_EQ(Forward(ref, lon, lat, en_ref), 0);
      EXPECT_EQ(en[0], en_ref[0]) << family << " " << ellipse;
      EXPECT_EQ(en[1], en_ref[1]) << family << " " << ellipse;
      ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0);
      ASSERT_EQ(Inverse(ref, en[0], en[1], ll_ref), 0);
      EXPECT_EQ(ll[0], ll_ref[0]) << family << " " << ellipse;
      EXPECT_EQ(ll[1], ll_ref[1]) << family << " " << ellipse;
    }
  }
  // The sphere families scale with the radius.
  GEO_REC big = Centred(2200, -96, 39);
  big.geo_radius *= 2;
  Blocks b1 = Prepare(Centred(2200, -96, 39)), b2 = Prepare(big);
  double en1[2], en2[2];
  ASSERT_EQ(Forward(b1, -80, 45, en1), 0);
  ASSERT_EQ(Forward(b2, -80, 45, en2), 0);
  EXPECT_DOUBLE_EQ(en2[0], 2 * en1[0]);
  EXPECT_DOUBLE_EQ(en2[1], 2 * en1[1]);
}

TEST(ConformalSeries, RoundTripsOverTheWholeDomain) {
  // Every point of a grid over each domain, its limits included, comes back
  // within 1e-7 degrees of arc.
  for (const Family& f : kFamilies) {
    Blocks b = Prepare(Centred(f.code, f.meridian, f.lat0));
    int points = 0;
    for (int i = 0; i <= 40; ++i) {
      for (int j = 0; j <= 40; ++j) {
        double lon = f.lon0 + (f.lon1 - f.lon0) * i / 40;
        if (lon > 180) lon -= 360;
        const double lat = f.lat0_box + (f.lat1_box - f.lat0_box) * j / 40;
        double en[2], ll[2];
        if (Forward(b, lon, lat, en) != 0) continue;  // the gap's edges
        ++points;
        ASSERT_EQ(Inverse(b, en[0], en[1], ll), 0) << f.code << " " << lon << " " << lat;
        EXPECT_NEAR(ll[1], lat, 1e-7) << f.code << " " << lon << " " << lat;
        EXPECT_LE(geodesy_test::LonDiff(ll[0], lon) * std::cos(lat * 0.017453292519943295), 1e-7)
            << f.code << " " << lon << " " << lat;
      }
    }
    EXPECT_GT(points, 1600) << f.code;
  }
}

TEST(ConformalSeries, UnsolvableInverseGivesMinusOne) {
  // Eastings and northings so large that the series overflows, and a sphere
  // without radius: -1, without hanging.
  for (const Family& f : kFamilies) {
    Blocks b = Prepare(Centred(f.code, f.meridian, f.lat0));
    for (const auto& [e, n] : {std::pair{1e40, 0.0}, {0.0, -1e40}, {1e300, 1e300}}) {
      double ll[2];
      EXPECT_EQ(Inverse(b, e, n, ll), -1) << f.code << " " << e << " " << n;
    }
    for (double far : {1e8, 1e10, -5e9, 3e25}) {  // solved or refused, never hung
      double ll[2];
      const int r = Inverse(b, far, far / 3, ll);
      EXPECT_TRUE(r == 0 || r == -1) << f.code << " " << far;
    }
  }
  GEO_REC no_radius = Centred(1700, -165, -10);
  no_radius.geo_radius = 0;
  Blocks b = Prepare(no_radius);
  for (const auto& [e, n] : {std::pair{0.0, 0.0}, {1000.0, -2000.0}}) {
    double ll[2];
    EXPECT_EQ(Inverse(b, e, n, ll), -1) << e << " " << n;
  }
}

}  // namespace
