// World maps (Eckert IV and VI, Mollweide, sinusoidal, Van der Grinten) and
// the national grids (RD, the British grid): their poles, central meridians
// and origins, the longitude difference they use, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::Forward;
using geodesy_test::Inverse;
using geodesy_test::Result;
using geodesy_test::Prepare;
using geodesy_test::Record;

constexpr double kR = 6378137.0;


// The wizard's RD record on an ellipse code.
GEO_REC Rd(int ellipse) {
  GEO_REC r = Record(4200 + ellipse, 5.387638889);
  r.geo_y0 = 52.156160556;
  r.false_easting = 155000;
  r.false_northing = 463000;
  return r;
}

GEO_REC BritishGrid(int family) {
  GEO_REC r = Record(family * 100 + 9, -2);
  r.geo_y0 = 49;
  r.false_easting = 400000;
  r.false_northing = -100000;
  r.datum_code = 53 + family - 43;
  return r;
}


TEST(WorldProjection, NewtonSettlesForEveryLatitude) {
  // The auxiliary angles of Eckert IV, VI and Mollweide, up to the last
  // representable latitudes before the poles; the poles on the pole lines.
  for (int code : {900, 1000, 2500}) {
    Blocks b = Prepare(Record(code));
    for (double lat = -90; lat <= 90; lat += 0.0625) {
      for (double near : {lat, std::nextafter(lat, 0.0), lat * (1 - 1e-12)}) {
        const Result r = Forward(b, 100, near);
        ASSERT_EQ(r.code, 0) << code << " " << near;
        ASSERT_TRUE(std::isfinite(r.v[0]) && std::isfinite(r.v[1])) << code << " " << near;
      }
    }
    // Northings rise with the latitude all the way to the pole.
    double last = -HUGE_VAL;
    for (double d : {1e-3, 1e-5, 1e-7, 1e-9, 1e-11, 0.0}) {
      const double n = Forward(b, 0, 90 - d).v[1];
      EXPECT_GE(n, last) << code << " " << d;
      last = n;
    }
  }
}

TEST(WorldProjection, MollweideLatitudeFollowsItsAuxiliaryAngle) {
  // The inverse latitude of sin theta = s against asin((2 theta + sin 2theta)
  // / pi) by the library's arcsines, for s on a fine grid of both signs and
  // just either side of every 0.015 and of 0.96, where the inverse changes
  // how it finds the latitude.
  Blocks b = Prepare(Record(2500));
  const double root2_r = 1.414213562 * kR;
  auto check = [&](double s) {
    const double theta = std::asin(s);
    const double expected = std::asin((2 * theta + std::sin(2 * theta)) / M_PI) * 180 / M_PI;
    const Result r = Inverse(b, 1000, s * root2_r);
    ASSERT_EQ(r.code, 0) << s;
    EXPECT_NEAR(r.v[1], expected, 1e-10) << s;
  };
  for (int i = -1000; i <= 1000; ++i) check(i / 1000.0);
  for (int i = 0; i <= 64; ++i) {
    const double edge = i * 0.015;
    for (double s : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1.0)}) {
      check(s);
      check(-s);
    }
  }
}

TEST(WorldProjection, PolesAreLinesOrPoints) {
  // Eckert IV: theta is pi/2 at the pole itself, and the pole comes back.
  {
    Blocks b = Prepare(Record(900));
    const Result r = Forward(b, 30, 90);
    EXPECT_DOUBLE_EQ(r.v[1], 2 * std::sqrt(M_PI / (4 + M_PI)) * kR);
    EXPECT_DOUBLE_EQ(r.v[0], 2 / std::sqrt(M_PI * (4 + M_PI)) * kR * 30 * M_PI / 180);
    const Result back = Inverse(b, r.v[0], r.v[1]);
    EXPECT_EQ(back.v[1], 90);
    EXPECT_NEAR(back.v[0], 30, 1e-9);
  }
  // Mollweide: the top of the ellipse gives (meridian, 90).
  {
    Blocks b = Prepare(Record(2500, 12));
    const Result top = Inverse(b, 0, 1.414213562 * kR);
    EXPECT_EQ(top.code, 0);
    EXPECT_DOUBLE_EQ(top.v[0], 12);
    EXPECT_EQ(top.v[1], 90);
    const Result pole = Forward(b, 100, -90);
    EXPECT_EQ(pole.v[0], 0);
    EXPECT_DOUBLE_EQ(pole.v[1], -1.414213562 * kR);
  }
  // Sinusoidal sphere: y = R pi/2 is the pole on the meridian.
  {
    Blocks b = Prepare(Record(2900, -45));
    const Result top = Inverse(b, 1000, kR * M_PI / 2);
    EXPECT_EQ(top.code, 0);
    EXPECT_DOUBLE_EQ(top.v[0], -45);
    EXPECT_EQ(top.v[1], 90);
    // Beyond the pole there is no map.
    EXPECT_EQ(Inverse(b, 0, kR * 1.6).code, -1);
  }
}

TEST(WorldProjection, FirstCallMatchesLaterCalls) {
  for (int code : {900, 1000, 2500}) {
    Blocks b = Prepare(Record(code));
    const Result first = Forward(b, 33, 47.5);
    Forward(b, -120, -80);
    const Result again = Forward(b, 33, 47.5);
    EXPECT_EQ(first.v[0], again.v[0]) << code;
    EXPECT_EQ(first.v[1], again.v[1]) << code;
  }
}

TEST(WorldProjection, LongitudeDifferenceIsWrapped) {
  // 20 degrees east of a meridian at 170 lies at -170: inside the map, as
  // far east as 20 degrees east of any meridian, and it comes back.
  for (int code : {900, 1000, 2500, 2900, 2903, 3600}) {
    GEO_REC east = Record(code, 170), zero = Record(code, 0);
    if (code % 100 != 0) east.datum_code = zero.datum_code = 47;
    Blocks be = Prepare(east), bz = Prepare(zero);
    const Result across = Forward(be, -170, 35);
    const Result plain = Forward(bz, 20, 35);
    EXPECT_NEAR(across.v[0], plain.v[0], 1e-6) << code;
    EXPECT_GT(across.v[0], 0) << code;
    const Result back = Inverse(be, across.v[0], across.v[1]);
    EXPECT_EQ(back.code, 0) << code;
    EXPECT_NEAR(back.v[0], -170, 2e-7) << code;
  }
}

TEST(WorldProjection, VanDerGrintenHasNoMeridianBand) {
  Blocks b = Prepare(Record(3600));
  EXPECT_EQ(Forward(b, 0, 0).v[0], 0);
  EXPECT_EQ(Forward(b, 0, 0).v[1], 0);
  EXPECT_DOUBLE_EQ(Forward(b, 180, 0).v[0], M_PI * kR);
  const Result origin = Inverse(b, 0, 0);
  EXPECT_EQ(origin.v[0], 0);
  EXPECT_EQ(origin.v[1], 0);
  // Near the meridian x grows in proportion to the longitude difference,
  // and tiny differences come back as they went.
  for (double lat : {-60.0, -1e-6, 30.0, 45.0, 89.5}) {
    const double x1 = Forward(b, 0.02, lat).v[0];
    EXPECT_GT(x1, 0) << lat;
    for (double dl : {1e-7, 1e-4, 0.02}) {
      const Result r = Forward(b, dl, lat);
      EXPECT_NEAR(r.v[0] / x1, dl / 0.02, 1e-6) << lat << " " << dl;
      const Result back = Inverse(b, r.v[0], r.v[1]);
      EXPECT_NEAR(back.v[0], dl, dl * 1e-7) << lat << " " << dl;
      EXPECT_NEAR(back.v[1], lat, 1e-8) << lat << " " << dl;
    }
  }
  // 1 mm east of the central meridian at 30 degrees north comes back 1 mm
  // east, not metres.
  const Result mm = Inverse(b, 1e-3, Forward(b, 0, 30).v[1]);
  EXPECT_NEAR(Forward(b, mm.v[0], mm.v[1]).v[0], 1e-3, 1e-9);
}

TEST(NationalGrid, RdOnTheSphereAndOnBessel) {
  Blocks sphere = Prepare(Rd(0));
  const Result p = Forward(sphere, 6, 52);
  const Result back = Inverse(sphere, p.v[0], p.v[1]);
  EXPECT_NEAR(back.v[0], 6, 1e-9);
  EXPECT_NEAR(back.v[1], 52, 1e-9);
  // The central meridian has the false easting exactly.
  for (int ellipse : {0, 10}) {
    Blocks b = Prepare(Rd(ellipse));
    EXPECT_EQ(Forward(b, 5.387638889, 51.3).v[0], 155000) << ellipse;
  }
  // The sphere's constants belong to Bessel 1841: there the origin is the
  // false origin; on the sphere of ellipse code 0 the grid lies about
  // 20.7 km north of it.
  Blocks bessel = Prepare(Rd(10));
  const Result o = Forward(bessel, 5.387638889, 52.156160556);
  EXPECT_NEAR(o.v[0], 155000, 1e-3);
  EXPECT_NEAR(o.v[1], 463000, 1e-3);
  EXPECT_NEAR(Forward(sphere, 5.387638889, 52.156160556).v[1] - 463000, 20700, 300);
  // The false origin itself returns the origin.
  for (int ellipse : {0, 10}) {
    Blocks b = Prepare(Rd(ellipse));
    const Result r = Inverse(b, 155000, 463000);
    EXPECT_EQ(r.code, 0) << ellipse;
    EXPECT_NEAR(r.v[0], 5.387638889, 1e-12) << ellipse;
    const Result there = Forward(b, r.v[0], r.v[1]);
    EXPECT_NEAR(there.v[0], 155000, 1e-6) << ellipse;
    EXPECT_NEAR(there.v[1], 463000, 1e-6) << ellipse;
  }
  EXPECT_NEAR(Inverse(bessel, 155000, 463000).v[1], 52.156160556, 1e-8);
}

TEST(NationalGrid, BritishGridKeepsItsScaleFactor) {
  const double saved = TM_Scale_Factor;
  TM_Scale_Factor = 0.5;  // not read by these families
  Blocks east = Prepare(BritishGrid(43));
  const Result origin = Forward(east, -2, 49);
  EXPECT_EQ(origin.v[0], 400000);
  EXPECT_EQ(origin.v[1], -100000);
  const Result p = Forward(east, 1.5, 52.5);
  for (int family : {44, 45}) {
    Blocks b = Prepare(BritishGrid(family));
    const Result q = Forward(b, 1.5, 52.5);
    EXPECT_EQ(q.v[0], p.v[0]) << family;
    EXPECT_EQ(q.v[1], p.v[1]) << family;
  }
  // The records still fail their check, as no check branch exists for them.
  const GEO_REC rec = BritishGrid(43);
  EXPECT_EQ(Geo_Rec_Check(&rec), 8);
  TM_Scale_Factor = saved;
}

TEST(WorldProjection, BadInputIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int code : {900, 1000, 2500, 2900, 2903, 3600, 4210, 4309}) {
    GEO_REC rec = code == 4210 ? Rd(10) : (code == 4309 ? BritishGrid(43) : Record(code));
    Blocks b = Prepare(rec);
    EXPECT_EQ(Forward(b, nan, 10).code, -1) << code;
    EXPECT_EQ(Forward(b, 10, inf).code, -1) << code;
    EXPECT_EQ(Inverse(b, inf, 0).code, -1) << code;
    EXPECT_EQ(Inverse(b, 0, nan).code, -1) << code;
  }
  // A sphere without a finite radius projects nowhere: refused, not a
  // success with infinite coordinates.
  for (int code : {900, 1000, 2500, 2900, 3600}) {
    GEO_REC rec = Record(code);
    rec.geo_radius = inf;
    Blocks b = Prepare(rec);
    EXPECT_EQ(Forward(b, 10, 10).code, -1) << code;
  }
  // An ellipsoid of eccentricity 1 (user-defined axes) has no sinusoidal
  // easting at the pole.
  GEO_REC flat = Record(2903);
  flat.datum_code = 20;
  flat.major_axis = kR;
  flat.minor_axis = 0;
  Blocks b = Prepare(flat);
  EXPECT_EQ(Forward(b, 10, 90).code, -1);
  EXPECT_EQ(Forward(b, 10, 45).code, 0);
}

}  // namespace
