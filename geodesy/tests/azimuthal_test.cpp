// The azimuthal families at their centres, limits, windows, horizons and
// antipodes, their set-up refusals, and input that must not hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "geodesy/tests/prepared_blocks.h"
#include "platform/base/msgbox.h"

namespace {

using geodesy_test::Blocks;
using geodesy_test::Forward;
using geodesy_test::Inverse;
using geodesy_test::Result;
using geodesy_test::Prepare;

constexpr double kR = 6378137.0;

GEO_REC Record(int code, int flag, double meridian, double lat0) {
  GEO_REC r = geodesy_test::Record(code, meridian);
  r.geo_flag = flag;
  r.geo_lat0 = lat0;
  return r;
}

GEO_REC Perspective(int code, double meridian, double lat0, double height, double tilt = 0, double azimuth = 0) {
  GEO_REC r = Record(code, 0, meridian, lat0);
  r.geo_perspective = height;
  r.geo_tilt = tilt;
  r.geo_azimuth = azimuth;
  return r;
}


TEST(Azimuthal, CentreProjectsToTheOriginAndBack) {
  const GEO_REC records[] = {
      Record(3303, 1, -100, 90),  Record(3303, 2, 8, 46),      Record(3303, 3, 150, 0),
      Record(3300, 2, 10, 30),    Record(3300, 1, 45, -90),    Record(2700, 0, -100, 40),
      Record(2700, 0, 60, 90),    Record(1300, 0, 0, 45),      Record(1300, 0, -30, -90),
      Record(200, 2, 60, -30),    Record(200, 3, -170, 0),     Record(200, 1, 0, 90),
      Record(201, 1, 20, -90),    Record(1500, 2, 100, 35),    Record(1503, 2, 10, 52),
      Record(1503, 1, 0, 90),     Record(1510, 3, 170, 0),     Perspective(1200, -100, 40, 35786e3),
      Perspective(1203, -100, 40, 35786e3), Perspective(1100, 10, 50, 1e6, 30, 60),
      Perspective(1103, 10, 50, 1e6, 30, 60),
  };
  for (const GEO_REC& r : records) {
    Blocks b = Prepare(r);
    const Result f = Forward(b, r.geo_meridian, r.geo_lat0);
    ASSERT_EQ(f.code, 0) << r.geo_proj_code;
    EXPECT_NEAR(f.v[0], 0, 1e-6) << r.geo_proj_code;
    EXPECT_NEAR(f.v[1], 0, 1e-6) << r.geo_proj_code;
    const Result i = Inverse(b, 0, 0);
    ASSERT_EQ(i.code, 0) << r.geo_proj_code;
    // The ellipsoidal equal-area centre comes back through the series of
    // the authalic latitude.
    EXPECT_NEAR(i.v[1], r.geo_lat0, r.geo_proj_code == 1503 ? 1e-8 : 1e-9) << r.geo_proj_code;
    if (std::fabs(r.geo_lat0) < 90) {
      EXPECT_NEAR(i.v[0], r.geo_meridian, 1e-9) << r.geo_proj_code;
    }
  }
}

TEST(Azimuthal, LimitsAndWindows) {
  struct Case {
    GEO_REC rec;
    double lon, lat;
    int code;
  } const cases[] = {
      // Stereographic polar aspects: 80 degrees beyond the equator.
      {Record(3303, 1, 0, 90), 0, -80, 0},
      {Record(3303, 1, 0, 90), 0, -80.001, -1},
      {Record(3303, 1, 0, -90), 0, 80, 0},
      {Record(3303, 1, 0, -90), 0, 80.001, -1},
      // Equatorial 90 and oblique 170 degrees of longitude from the centre,
      // reaching across the 180th meridian.
      {Record(3303, 3, 0, 0), 90, 0, 0},
      {Record(3303, 3, 0, 0), 90.001, 0, -1},
      {Record(3303, 3, 150, 0), -170, 10, 0},
      {Record(3303, 3, 150, 0), -120, 10, 0},
      {Record(3303, 3, 150, 0), -119.999, 10, -1},
      {Record(3303, 2, -170, 40), 0, 10, 0},
      {Record(3303, 2, -170, 40), 0.001, 10, -1},
      // The spherical antipode.
      {Record(3300, 2, 10, 30), -170, -30, -1},
      // Gnomonic: polar to 30 degrees, the box of 60 degrees otherwise.
      {Record(1300, 0, 0, 90), 10, 30, 0},
      {Record(1300, 0, 0, 90), 10, 29.999, -1},
      {Record(1300, 0, 0, -90), 10, -30, 0},
      {Record(1300, 0, 0, -90), 10, -29.999, -1},
      {Record(1300, 0, 0, 0), 60, 0, 0},
      {Record(1300, 0, 0, 0), 60.001, 0, -1},
      {Record(1300, 0, 170, 0), -130, 0, 0},
      {Record(1300, 0, 170, 0), -129.999, 0, -1},
      // Azimuthal equidistant: Guam's box, the spherical antipode.
      {Record(201, 2, 0, 0), 145, 15, 0},
      {Record(201, 2, 0, 0), 145, 16, -1},
      {Record(201, 2, 0, 0), 134.9, 13, -1},
      {Record(200, 2, 60, -30), -120, 30, -2},
      {Record(200, 3, 0, 0), 180, 0, -2},
      // Lambert azimuthal equal area: the antipode of every aspect.
      {Record(1500, 2, 100, 35), -80, -35, -3},
      {Record(1503, 2, 10, 52), -170, -52, -3},
      {Record(1500, 3, 0, 0), 180, 0, -3},
      {Record(1503, 3, 0, 0), -180, 0, -3},
      {Record(1503, 1, 0, 90), 0, -90, -3},
      {Record(1500, 1, 0, -90), 0, 90, -3},
  };
  for (const Case& c : cases) {
    Blocks b = Prepare(c.rec);
    EXPECT_EQ(Forward(b, c.lon, c.lat).code, c.code) << c.rec.geo_proj_code << " " << c.rec.geo_flag << " "
                                                      << c.lon << " " << c.lat;
  }
}

TEST(Azimuthal, GnomonicSouthPolarKeepsItsMeridians) {
  // A point on the central meridian lies north of the south pole on the
  // map, and every point comes back where it was.
  Blocks b = Prepare(Record(1300, 0, 20, -90));
  const Result on = Forward(b, 20, -60);
  ASSERT_EQ(on.code, 0);
  EXPECT_NEAR(on.v[0], 0, 1e-6);
  EXPECT_GT(on.v[1], 0);
  for (double lon : {20.0, 50.0, -100.0, 179.0}) {
    const Result f = Forward(b, lon, -55);
    ASSERT_EQ(f.code, 0);
    const Result i = Inverse(b, f.v[0], f.v[1]);
    EXPECT_NEAR(i.v[0], lon, 1e-9);
    EXPECT_NEAR(i.v[1], -55, 1e-9);
  }
}

TEST(Azimuthal, OrthographicHorizonTolerance) {
  // Oblique centre: the tolerance on cos c is 1e-11; a polar one has 1e-9.
  // A point 90 degrees + d from the centre, across the pole, has cos c =
  // -sin d.
  Blocks oblique = Prepare(Record(2700, 0, 0, 40));
  EXPECT_EQ(Forward(oblique, 180, 50 - 5e-12 * 180 / M_PI).code, 0);
  EXPECT_EQ(Forward(oblique, 180, 50 - 5e-11 * 180 / M_PI).code, -1);
  Blocks polar = Prepare(Record(2700, 0, 0, 90));
  EXPECT_EQ(Forward(polar, 30, -5e-10 * 180 / M_PI).code, 0);
  EXPECT_EQ(Forward(polar, 30, -5e-9 * 180 / M_PI).code, -1);
}

TEST(Azimuthal, StereographicTrueScale) {
  // Flag 4 on the ellipsoid and on the sphere: the parallel |lat0| in the
  // hemisphere of lat0's sign has scale 1, so a small step along it spans
  // its length on the earth.
  for (int code : {3303, 3300}) {
    for (double lat0 : {-71.0, 60.0}) {
      Blocks b = Prepare(Record(code, 4, 30, lat0));
      const Result p = Forward(b, 30, lat0), q = Forward(b, 30.001, lat0);
      ASSERT_EQ(p.code, 0);
      ASSERT_EQ(q.code, 0);
      const double phi = lat0 * M_PI / 180, e2 = code == 3300 ? 0 : 0.00669438002290;
      const double parallel = kR * std::cos(phi) / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
      EXPECT_NEAR(std::hypot(q.v[0] - p.v[0], q.v[1] - p.v[1]), parallel * 0.001 * M_PI / 180, 1e-6)
          << code << " " << lat0;
      // The pole of the hemisphere is the centre; the other pole lies
      // beyond the latitude limit.
      const Result pole = Forward(b, 0, lat0 < 0 ? -90 : 90);
      EXPECT_NEAR(std::hypot(pole.v[0], pole.v[1]), 0, 1e-6);
      EXPECT_EQ(Forward(b, 0, lat0 < 0 ? 85 : -85).code, -1);
    }
  }
}

TEST(Azimuthal, SetUpRefusals) {
  struct Case {
    GEO_REC rec;
    const char* text;  // nullptr: accepted
  };
  GEO_REC zone8 = Record(201, 3, 0, 0);
  zone8.geo_zone = 8;
  GEO_REC zone6 = Record(201, 3, 0, 0);
  zone6.geo_zone = 6;
  const Case cases[] = {
      {Record(3303, 5, 0, 0), "Invalid Aspect Code"}, {Record(3300, 0, 0, 0), "Invalid Aspect Code"},
      {Record(201, 4, 0, 90), "Invalid Aspect Code"}, {Record(200, 4, 0, 90), nullptr},
      {zone8, "Invalid Zone Number"},                 {zone6, nullptr},
  };
  for (const Case& c : cases) {
    plat::ScopedRecordingPresenter boxes;
    LLNE_PARAMS fwd, inv;
    EXPECT_EQ(LL_NE_DATA(&c.rec, &fwd, &inv), c.text ? 1 : 0) << c.rec.geo_proj_code << " " << c.rec.geo_flag;
    const auto calls = boxes.calls();
    ASSERT_EQ(calls.size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(calls[0].text, c.text);
    }
  }
  // The accepted Rota zone: its origin on its false origin.
  Blocks b = Prepare(zone6);
  const Result o = Forward(b, 145.13423, 14.13301689);
  EXPECT_NEAR(o.v[0], 5000, 1e-3);
  EXPECT_NEAR(o.v[1], 5000, 1e-3);
}

TEST(Azimuthal, GuamOrigin) {
  // The record's centre is not used. The inverse's footpoint series (to the
  // third power of e1') holds the origin's latitude to 2e-9 degrees.
  Blocks b = Prepare(Record(201, 2, -100, 40));
  const Result o = Forward(b, 144.748750706, 13.472466353);
  ASSERT_EQ(o.code, 0);
  EXPECT_NEAR(o.v[0], 50000, 1e-4);
  EXPECT_NEAR(o.v[1], 50000, 1e-4);
  const Result i = Inverse(b, 50000, 50000);
  ASSERT_EQ(i.code, 0);
  EXPECT_NEAR(i.v[0], 144.748750706, 1e-9);
  EXPECT_NEAR(i.v[1], 13.472466353, 2e-9);
}

TEST(Azimuthal, PerspectiveHorizon) {
  // Sphere with H = 5R: cos c above 1/6 projects, below it does not, nor
  // does a point 90 degrees away.
  Blocks s = Prepare(Perspective(1200, 0, 0, 5 * kR));
  const double edge = std::acos(1.0 / 6) * 180 / M_PI;
  EXPECT_EQ(Forward(s, edge - 0.01, 0).code, 0);
  const Result beyond = Forward(s, edge + 0.01, 0);
  EXPECT_EQ(beyond.code, -1);
  EXPECT_EQ(beyond.v[0], 0);
  EXPECT_EQ(Forward(s, 0, 90).code, -1);
  // The ellipsoid: a geostationary view of 40N 100W hides the far side,
  // which would otherwise fold back onto the visible disc.
  Blocks e = Prepare(Perspective(1203, -100, 40, 35786e3));
  for (const auto& [lon, lat] : {std::pair{80.0, -40.0}, {-100.0, -60.0}, {0.0, 0.0}}) {
    const Result r = Forward(e, lon, lat);
    EXPECT_EQ(r.code, -1) << lon << " " << lat;
    EXPECT_EQ(r.v[0], 0);
    EXPECT_EQ(r.v[1], 0);
  }
  EXPECT_EQ(Forward(e, -100, -20).code, 0);
  EXPECT_EQ(Forward(e, -150, 40).code, 0);
}

TEST(Azimuthal, TiltedWithoutTiltIsTheVerticalTurned) {
  for (int ellipse : {0, 3}) {
    Blocks vertical = Prepare(Perspective(1200 + ellipse, 10, 50, 2e6));
    Blocks level = Prepare(Perspective(1100 + ellipse, 10, 50, 2e6, 0, 0));
    Blocks turned = Prepare(Perspective(1100 + ellipse, 10, 50, 2e6, 0, 30));
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (const auto& [lon, lat] : {std::pair{12.0, 52.0}, {5.0, 45.0}, {20.0, 58.0}}) {
      const Result v = Forward(vertical, lon, lat), l = Forward(level, lon, lat), t = Forward(turned, lon, lat);
      ASSERT_EQ(v.code, 0);
      EXPECT_NEAR(l.v[0], v.v[0], 1e-6);
      EXPECT_NEAR(l.v[1], v.v[1], 1e-6);
      EXPECT_NEAR(t.v[0], v.v[0] * c - v.v[1] * s, 1e-6);
      EXPECT_NEAR(t.v[1], v.v[1] * c + v.v[0] * s, 1e-6);
      for (Blocks* b : {&level, &turned}) {
        const Result f = Forward(*b, lon, lat);
        const Result i = Inverse(*b, f.v[0], f.v[1]);
        ASSERT_EQ(i.code, 0);
        EXPECT_NEAR(i.v[0], lon, 1e-9);
        EXPECT_NEAR(i.v[1], lat, 1e-9);
      }
    }
  }
}

TEST(Azimuthal, BadInputDoesNotHang) {
  // A perspective height that is not a number: the set-up stops and every
  // point is refused, both ways.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int code : {1203, 1103, 1200}) {
    Blocks b = Prepare(Perspective(code, 0, 30, nan, 10, 10));
    EXPECT_EQ(Forward(b, 1, 31).code, -1) << code;
    EXPECT_EQ(Inverse(b, 1000, 1000).code, -1) << code;
  }
  // Points far off every map: iterations settle or give up, and the result
  // is a code, not a hang.
  const GEO_REC records[] = {Record(3303, 2, 8, 46), Record(3303, 1, 0, -90), Record(3303, 4, 0, 71),
                             Record(201, 2, 0, 0),   Record(201, 3, 0, 0),   Record(1503, 2, 10, 52),
                             Perspective(1203, -100, 40, 35786e3)};
  for (GEO_REC r : records) {
    r.geo_zone = 3;
    Blocks b = Prepare(r);
    for (double v : {1e7, -3e7, 1e12, 1e300, nan, std::numeric_limits<double>::infinity()}) {
      const Result i = Inverse(b, v, -v);
      EXPECT_TRUE(i.code == 0 || i.code == -1);
      if (i.code == 0) {
        EXPECT_TRUE(std::isfinite(i.v[0]) && std::isfinite(i.v[1]));
      }
    }
    for (double lat : {nan, 1e300, 91.0, -1e-300}) EXPECT_GE(Forward(b, 10, lat).code, -3);
  }
}

// The ellipsoidal equal-area point of the oblique (or, with lat0 0, the
// equatorial) aspect in extended precision, through the authalic latitude.
std::pair<long double, long double> EqualAreaReference(long double a, long double b, double lat0, double meridian,
                                                       double lon, double lat) {
  using L = long double;
  const L e2 = (a * a - b * b) / (a * a), e = std::sqrt(e2), d2r = 3.141592653589793238462643383279502884L / 180;
  const auto q = [&](L s) { return (1 - e2) * (s / (1 - e2 * s * s) - std::log((1 - e * s) / (1 + e * s)) / (2 * e)); };
  const L qp = q(1), phi1 = lat0 * d2r, sin1 = q(std::sin(phi1)) / qp, cos1 = std::sqrt(1 - sin1 * sin1);
  const L rq = a * std::sqrt(qp / 2);
  const L d = a * std::cos(phi1) / std::sqrt(1 - e2 * std::sin(phi1) * std::sin(phi1)) / (rq * cos1);
  const L sin_b = q(std::sin(lat * d2r)) / qp, cos_b = std::sqrt(1 - sin_b * sin_b), dlam = (lon - meridian) * d2r;
  const L k = rq * std::sqrt(2 / (1 + sin1 * sin_b + cos1 * cos_b * std::cos(dlam)));
  return {k * d * cos_b * std::sin(dlam), k / d * (cos1 * sin_b - sin1 * cos_b * std::cos(dlam))};
}

// The equal-area oblique and equatorial aspects take sin beta near the
// centre from a polynomial of the latitude (its window's 1 / h in forward
// slot 28, its centre in 27), with the centre's terms to the last place:
// over the window, within 60 degrees of longitude of the centre, the
// points keep within 2e-9 m and about 5 units in the last place of the
// extended-precision projection. Beyond the window, and everywhere with it
// closed, the general path takes the points, within 4e-8 m (its centre
// terms lose digits near the poles).
TEST(Azimuthal, EqualAreaPolynomialKeepsTheDigits) {
  struct Centre {
    int code, flag;
    double lat0, a, b;
  };
  for (const Centre c : {Centre{1503, 2, 52, 6378137, 6356752.31414}, Centre{1501, 2, -35, 6378206.4, 6356583.8},
                         Centre{1503, 2, 80, 6378137, 6356752.31414}, Centre{1508, 3, 0, 6378249.145, 6356514.86955},
                         Centre{1503, 2, 5, 6378137, 6356752.31414}}) {
    Blocks b = Prepare(Record(c.code, c.flag, 10, c.lat0));
    LLNE_PARAMS general = b.fwd;
    ASSERT_NE(general.slot[28], 0) << c.lat0;
    general.slot[28] = 0;
    for (int i = 0; i <= 4000; ++i) {
      const double ll[2] = {10 - 60 + 120 * (i % 41) / 40.0,
                            std::fmax(-89, std::fmin(89, c.lat0 - 20 + 40 * (i / 41) / 97.0))};
      const auto want = EqualAreaReference(c.a, c.b, c.lat0, 10, ll[0], ll[1]);
      double got[2], old[2];
      ASSERT_EQ(LL_2_NE(got, ll, &b.fwd), 0);
      ASSERT_EQ(LL_2_NE(old, ll, &general), 0);
      const bool in_window = std::fabs((ll[1] * M_PI / 180 - b.fwd.slot[27]) * b.fwd.slot[28]) <= 1;
      const double tolerance =
          in_window ? 2e-9 + 1.2e-15 * static_cast<double>(std::fabs(want.first) + std::fabs(want.second)) : 4e-8;
      EXPECT_NEAR(got[0], want.first, tolerance) << ll[0] << " " << ll[1] << " " << c.lat0;
      EXPECT_NEAR(got[1], want.second, tolerance) << ll[0] << " " << ll[1] << " " << c.lat0;
      EXPECT_NEAR(old[0], want.first, 4e-8) << ll[0] << " " << ll[1] << " " << c.lat0;
      EXPECT_NEAR(old[1], want.second, 4e-8) << ll[0] << " " << ll[1] << " " << c.lat0;
    }
  }
}

// The equal-area oblique and equatorial inverse of the extended-precision
// points, with the latitude from its polynomial of sin((pi/2 - |beta|) / 2)
// about the centre (within 1e-12 degrees of the series it stands for) and
// beyond it, near the centre, 150 degrees from it and within a degree of
// either pole (where it keeps the radius and its quotient): the longitude
// within 1e-10 degrees where it is defined to that precision (away from
// the poles), the latitude within 2e-8 degrees (the series from the
// authalic latitude stops at e^6).
TEST(Azimuthal, EqualAreaInverseRecoversThePoints) {
  struct Centre {
    int code, flag;
    double lat0, a, b;
    bool window;  // the polynomial of the latitude (1 / h in inverse slot 19)
  };
  for (const Centre c : {Centre{1503, 2, 52, 6378137, 6356752.31414, true},
                         Centre{1501, 2, -35, 6378206.4, 6356583.8, true},
                         Centre{1503, 2, 85, 6378137, 6356752.31414, true},
                         Centre{1508, 3, 0, 6378249.145, 6356514.86955, false}}) {
    Blocks b = Prepare(Record(c.code, c.flag, 10, c.lat0));
    EXPECT_EQ(b.inv.slot[19] != 0, c.window) << c.lat0;
    Blocks general = b;
    general.inv.slot[19] = 0;
    for (int i = 0; i < 61 * 61; ++i) {
      const double lon = 10 - 150 + 300 * (i % 61) / 60.0, lat = -89.75 + 179.5 * (i / 61) / 60.0;
      for (const double phi : {lat, std::copysign(89 + std::fabs(lat) / 90, lat)}) {
        const auto en = EqualAreaReference(c.a, c.b, c.flag == 3 ? 0 : c.lat0, 10, lon, phi);
        const double d2r = M_PI / 180;
        const double cos_c = std::sin(c.lat0 * d2r) * std::sin(phi * d2r) +
                             std::cos(c.lat0 * d2r) * std::cos(phi * d2r) * std::cos((lon - 10) * d2r);
        if (cos_c < std::cos(150 * M_PI / 180)) continue;  // near the antipode the inverse is ill-conditioned
        const Result r = Inverse(b, static_cast<double>(en.first), static_cast<double>(en.second));
        ASSERT_EQ(r.code, 0) << lon << " " << phi << " " << c.lat0;
        EXPECT_NEAR(r.v[1], phi, 2e-8) << lon << " " << phi << " " << c.lat0;
        const Result by_series = Inverse(general, static_cast<double>(en.first), static_cast<double>(en.second));
        EXPECT_NEAR(r.v[1], by_series.v[1], 1e-12) << lon << " " << phi << " " << c.lat0;
        if (std::fabs(phi) < 89) {
          EXPECT_NEAR(r.v[0], lon, 1e-10) << lon << " " << phi << " " << c.lat0;
        }
      }
    }
  }
}

// The oblique and equatorial stereographic on the ellipsoid take sin chi
// near the centre from a polynomial of the latitude (its window's 1 / h in
// forward slot 17, its centre in 16; where the centre lies beyond 49.8
// degrees the window moves towards the equator), for the points within 90
// degrees of longitude of the centre. With the window open and closed the
// points keep their result codes and agree within 1e-8 m, over 20 by 40
// degrees about the centre, inside and across the window's edges, and over
// the whole 340-degree (180 equatorial) window of longitude.
TEST(Azimuthal, StereographicPolynomialMatchesTheGeneralPath) {
  struct Centre {
    int code, flag;
    double meridian, lat0, window_centre;  // degrees
  };
  constexpr double kMovedCentre = (1.1197695149986342 - 0.25) * 180 / M_PI;
  for (const Centre c : {Centre{3303, 2, 10, 52, kMovedCentre}, Centre{3301, 2, -60, -35, -35},
                         Centre{3303, 2, 10, 80, kMovedCentre}, Centre{3303, 2, 170, -88, -kMovedCentre},
                         Centre{3308, 3, 150, 0, 0}, Centre{3303, 2, 10, 5, 5}}) {
    Blocks fitted = Prepare(Record(c.code, c.flag, c.meridian, c.lat0));
    ASSERT_NE(fitted.fwd.slot[17], 0) << c.lat0;
    EXPECT_NEAR(fitted.fwd.slot[16] * 180 / M_PI, c.window_centre, 1e-12) << c.lat0;
    Blocks general = fitted;
    general.fwd.slot[17] = 0;
    const double reach = c.flag == 3 ? 90 : 170;
    struct Box {
      double lon0, lon1, lat0, lat1;
    };
    for (const Box box : {Box{c.meridian - 20, c.meridian + 20, c.lat0 - 10, c.lat0 + 10},
                          Box{c.meridian - reach - 1, c.meridian + reach + 1, -90, 90}}) {
      for (int i = 0; i < 81 * 81; ++i) {
        const double lon = box.lon0 + (box.lon1 - box.lon0) * (i % 81) / 80.0;
        const double lat = std::fmax(-90, std::fmin(90, box.lat0 + (box.lat1 - box.lat0) * (i / 81) / 80.0));
        const Result got = Forward(fitted, lon, lat), want = Forward(general, lon, lat);
        ASSERT_EQ(got.code, want.code) << lon << " " << lat << " " << c.lat0;
        if (want.code != 0) continue;
        EXPECT_NEAR(got.v[0], want.v[0], 1e-8) << lon << " " << lat << " " << c.lat0;
        EXPECT_NEAR(got.v[1], want.v[1], 1e-8) << lon << " " << lat << " " << c.lat0;
      }
    }
  }
}

}  // namespace
