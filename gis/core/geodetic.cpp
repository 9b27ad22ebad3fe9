// Geodetic helpers: record conversion, ellipsoidal distance and azimuths,
// spherical forward azimuth.
#include "gis/core/geodetic.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "geodesy/geo_tables.h"
#include "geodesy/projection_block.h"

namespace {

// ---- Record conversion

// The name a converted record of `family` carries; nullptr for none.
const char* FamilyName(int family) {
  if ((family >= 0 && family <= 33) || family == 36) return Proj_Canonical_Names[family];
  switch (family) {
    case 34: return "Transverse Mercator";
    case 50: return "New Zeland Transverse Mercator";
    case 51: return "New Zeland Map Grid";
    default: return nullptr;
  }
}

void SetName(GEO_REC* rec, const char* name) {
  std::memset(rec->geo_proj_name, 0, sizeof rec->geo_proj_name);
  std::memcpy(rec->geo_proj_name, name, std::strlen(name));
}

// A UTM record keeps only its radius, zone, type, code and datum.
void RebuildUtm(GEO_REC* rec) {
  const GEO_REC old = *rec;
  std::memset(rec, 0, sizeof *rec);
  rec->geo_radius = old.geo_radius;
  rec->geo_zone = old.geo_zone;
  rec->geo_proj_type = old.geo_proj_type;
  rec->geo_proj_code = old.geo_proj_code;
  rec->datum_code = old.datum_code == 147 ? 47 : old.datum_code;
  SetName(rec, "Universal Transverse Mercator");
  std::memcpy(rec->geo_revision, "2.9 ", 4);
}

// ---- Inverse geodetic problem

constexpr double kLambdaTolerance = 5e-14;  // radians
constexpr int kMaxSteps = 200;
// Arc beyond which lines are solved on the azimuth (about 174 degrees).
constexpr double kNearAntipode = M_PI - 0.1;

struct Ellipsoid {
  double a;  // semi-major axis
  double f;  // flattening
  double b;  // semi-minor axis
};

// A line between two points: length and the forward azimuths at both ends
// (radians).
struct Line {
  double s;
  double az1;
  double az2;
};

// sin and cos of the reduced latitude of a geodetic latitude (radians).
struct Reduced {
  double sin, cos;
};
Reduced ReduceLatitude(double phi, double r) {
  // tan U = r tan(phi), without the tangent's pole.
  const double s = r * std::sin(phi), c = std::cos(phi), h = std::sqrt(s * s + c * c);
  return {s / h, c / h};
}

// Two points on the auxiliary sphere. sin(U2 - U1) is formed from the
// difference of the latitudes in degrees, not by subtracting products
// near 0.5, which would cost the azimuth of short lines its last digits.
struct Pair {
  Reduced u1, u2;
  double sin_du;
};
Pair MakePair(double lat1, double lat2, double r) {
  const double phi1 = lat1 * llne::kDegToRad, phi2 = lat2 * llne::kDegToRad;
  const double dphi = (lat2 - lat1) * llne::kDegToRad;
  // tan(U2 - U1) = r sin(dphi) / (cos phi1 cos phi2 + r^2 sin phi1 sin phi2).
  const double y = r * std::sin(dphi);
  const double x = std::cos(phi1) * std::cos(phi2) + r * r * std::sin(phi1) * std::sin(phi2);
  return {ReduceLatitude(phi1, r), ReduceLatitude(phi2, r), y / std::sqrt(x * x + y * y)};
}

// e'^2, the second eccentricity squared; 0 on a sphere.
double SecondEccentricity2(const Ellipsoid& e) { return e.f == 0 ? 0 : (e.a * e.a - e.b * e.b) / (e.b * e.b); }

// The terms of the series that lie along one line on the auxiliary sphere:
// arc length sigma, cos^2 of the azimuth at the equator and cos 2 sigma_m.
struct Arc {
  double sigma, sin_sigma, cos_sigma;
  double sin_alpha0, cos2_alpha0;
  double cos_2sm;
};

// Longitude on the auxiliary sphere minus longitude on the ellipsoid.
double LongitudeExcess(double f, const Arc& arc) {
  const double c = f / 16 * arc.cos2_alpha0 * (4 + f * (4 - 3 * arc.cos2_alpha0));
  return (1 - c) * f * arc.sin_alpha0 *
         (arc.sigma + c * arc.sin_sigma * (arc.cos_2sm + c * arc.cos_sigma * (-1 + 2 * arc.cos_2sm * arc.cos_2sm)));
}

// Length of the line on the ellipsoid.
double SeriesLength(const Ellipsoid& e, const Arc& arc) {
  const double u2 = arc.cos2_alpha0 * SecondEccentricity2(e);
  const double big_a = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
  const double big_b = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
  const double c2 = arc.cos_2sm * arc.cos_2sm;
  const double d_sigma =
      big_b * arc.sin_sigma *
      (arc.cos_2sm + big_b / 4 *
                         (arc.cos_sigma * (-1 + 2 * c2) -
                          big_b / 6 * arc.cos_2sm * (-3 + 4 * arc.sin_sigma * arc.sin_sigma) * (-3 + 4 * c2)));
  return e.b * big_a * (arc.sigma - d_sigma);
}

// Iteration on the longitude of the auxiliary sphere. False when it does
// not settle within kMaxSteps, leaves the range of longitudes, meets the
// antipode of the first point, or ends on a line so near the antipode that
// the truncated series no longer gives the azimuths.
bool SolveByLongitude(const Ellipsoid& e, const Pair& p, double l, Line& out) {
  const Reduced u1 = p.u1, u2 = p.u2;
  double lambda = l;
  Arc arc{};
  for (int step = 0; step < kMaxSteps; ++step) {
    const double sl = std::sin(lambda), cl = std::cos(lambda);
    const double t1 = u2.cos * sl, t2 = p.sin_du + u1.sin * u2.cos * (1 - cl);
    arc.sin_sigma = std::sqrt(t1 * t1 + t2 * t2);
    arc.cos_sigma = u1.sin * u2.sin + u1.cos * u2.cos * cl;
    if (arc.sin_sigma == 0) {
      if (arc.cos_sigma < 0) return false;
      out = {0, 0, 0};  // the same point on the auxiliary sphere
      return true;
    }
    arc.sigma = std::atan2(arc.sin_sigma, arc.cos_sigma);
    if (arc.sigma > kNearAntipode) return false;
    arc.sin_alpha0 = u1.cos * u2.cos * sl / arc.sin_sigma;
    arc.cos2_alpha0 = 1 - arc.sin_alpha0 * arc.sin_alpha0;
    // Along the equator cos^2 alpha0 is 0 and the term drops out.
    arc.cos_2sm = arc.cos2_alpha0 != 0 ? arc.cos_sigma - 2 * u1.sin * u2.sin / arc.cos2_alpha0 : 0;
    const double previous = lambda;
    lambda = l + LongitudeExcess(e.f, arc);
    if (!(std::fabs(lambda) <= M_PI)) return false;
    if (std::fabs(lambda - previous) <= kLambdaTolerance) {
      // The azimuths take the sine and cosine of this step's longitude,
      // within 5e-14 of the last; a short line, on which that is a large
      // part of the longitude, takes the last one, and 1 - cos(lambda) as
      // 2 sin^2(lambda / 2), which does not cancel.
      double sine = sl, v = 1 - cl;
      if (std::fabs(lambda) < 0.1) {
        const double h = std::sin(lambda / 2);
        sine = std::sin(lambda);
        v = 2 * h * h;
      }
      out.s = SeriesLength(e, arc);
      out.az1 = std::atan2(u2.cos * sine, p.sin_du + u1.sin * u2.cos * v);
      out.az2 = std::atan2(u1.cos * sine, p.sin_du - u1.cos * u2.sin * v);
      return true;
    }
  }
  return false;
}

// Gauss-Legendre nodes and weights on [-1, 1]; the integrands along a
// line are smooth and periodic, so 24 nodes reach double precision over
// half a great circle.
struct Quadrature {
  static constexpr int kNodes = 24;
  double x[kNodes], w[kNodes];
  Quadrature() {
    for (int i = 0; i < kNodes; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / (kNodes + 0.5)), dp = 1;
      for (int step = 0; step < 100; ++step) {
        double p0 = 1, p1 = z;
        for (int n = 2; n <= kNodes; ++n) {
          const double p2 = ((2 * n - 1) * z * p1 - (n - 1) * p0) / n;
          p0 = p1;
          p1 = p2;
        }
        dp = kNodes * (z * p1 - p0) / (z * z - 1);
        const double dz = p1 / dp;
        z -= dz;
        if (std::fabs(dz) < 1e-16) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
  template <typename F>
  double Integrate(double from, double to, F f) const {
    const double mid = (from + to) / 2, half = (to - from) / 2;
    double sum = 0;
    for (int i = 0; i < kNodes; ++i) sum += w[i] * f(mid + half * x[i]);
    return sum * half;
  }
};

const Quadrature& Nodes() {
  static const Quadrature q;
  return q;
}

// A line in the canonical arrangement: first point at or south of the
// equator, second point no farther from the equator, going east.
struct Canonical {
  Reduced b1, b2;
  double lambda12;  // [0, pi]
};

// The line that leaves the first point at azimuth alpha1 and reaches the
// latitude of the second point heading north: where it starts and how
// long it is on the auxiliary sphere, cos^2 of its equatorial azimuth, the
// longitude difference it makes on the ellipsoid and its azimuth at the
// second point (sin, cos).
struct Trial {
  double sigma1, sigma12, cos2_alpha0;
  double lambda12;
  double salp2, calp2;
};

// Longitude on the ellipsoid lags that on the auxiliary sphere by
// f sin(alpha0) times the integral of (2 - f) / (1 + (1 - f) sqrt(1 + k^2
// sin^2 sigma)) along the line, k^2 = e'^2 cos^2(alpha0); evaluated by
// quadrature rather than by its truncated series, which loses the azimuth
// near the antipode.
Trial Shoot(const Ellipsoid& e, const Canonical& c, double alpha1) {
  const double salp1 = std::sin(alpha1), calp1 = std::cos(alpha1);
  Trial t{};
  const double salp0 = salp1 * c.b1.cos;
  t.cos2_alpha0 = calp1 * calp1 + salp1 * salp1 * c.b1.sin * c.b1.sin;
  t.salp2 = c.b2.cos > 0 ? salp0 / c.b2.cos : 0;
  const double d = calp1 * calp1 * c.b1.cos * c.b1.cos + (c.b2.cos * c.b2.cos - c.b1.cos * c.b1.cos);
  t.calp2 = c.b2.cos > 0 ? std::sqrt(std::max(0.0, d)) / c.b2.cos : 1;
  t.sigma1 = std::atan2(c.b1.sin, calp1 * c.b1.cos);
  const double sigma2 = std::atan2(c.b2.sin, t.calp2 * c.b2.cos);
  const double omega1 = std::atan2(salp0 * c.b1.sin, calp1 * c.b1.cos);
  const double omega2 = std::atan2(salp0 * c.b2.sin, t.calp2 * c.b2.cos);
  t.sigma12 = std::atan2(std::max(0.0, std::sin(sigma2 - t.sigma1)), std::cos(sigma2 - t.sigma1));
  const double omega12 = std::atan2(std::max(0.0, std::sin(omega2 - omega1)), std::cos(omega2 - omega1));
  const double k2 = t.cos2_alpha0 * SecondEccentricity2(e);
  const double lag = Nodes().Integrate(t.sigma1, t.sigma1 + t.sigma12, [&](double s) {
    const double sn = std::sin(s);
    return (2 - e.f) / (1 + (1 - e.f) * std::sqrt(1 + k2 * sn * sn));
  });
  t.lambda12 = omega12 - e.f * salp0 * lag;
  return t;
}

// Length of a trial line: b times the integral of sqrt(1 + k^2 sin^2 sigma).
double TrialLength(const Ellipsoid& e, const Trial& t) {
  const double k2 = t.cos2_alpha0 * SecondEccentricity2(e);
  return e.b * Nodes().Integrate(t.sigma1, t.sigma1 + t.sigma12, [&](double s) {
    const double sn = std::sin(s);
    return std::sqrt(1 + k2 * sn * sn);
  });
}

// The first azimuth of a line near the antipode: in the canonical
// arrangement the longitude reached grows with the azimuth from 0 (along
// the meridian northward) to pi (over the south pole), so a bracketing
// search (false position, halving the stale end) converges everywhere.
// `t` receives the line found.
double SearchAzimuth(const Ellipsoid& e, const Canonical& c, Trial& t) {
  double lo = 0, hi = M_PI, alpha1 = M_PI / 2;
  // On the equator the bracket starts just off the equator's own direction,
  // where the line reaches (1 - f) pi (the northward lines all end where
  // they start: the equator has no vertex).
  if (c.b1.sin == 0) lo = M_PI / 2;
  double miss_lo = c.b1.sin == 0 ? (1 - e.f) * M_PI - c.lambda12 : Shoot(e, c, lo).lambda12 - c.lambda12;
  double miss_hi = Shoot(e, c, hi).lambda12 - c.lambda12;
  int kept = 0;  // which end stayed last time
  for (int step = 0; step < kMaxSteps; ++step) {
    alpha1 = miss_hi != miss_lo ? (lo * miss_hi - hi * miss_lo) / (miss_hi - miss_lo) : (lo + hi) / 2;
    if (!(alpha1 > lo && alpha1 < hi)) alpha1 = (lo + hi) / 2;
    t = Shoot(e, c, alpha1);
    const double miss = t.lambda12 - c.lambda12;
    if (std::fabs(miss) <= kLambdaTolerance || alpha1 <= lo || alpha1 >= hi) break;
    if (miss < 0) {
      lo = alpha1, miss_lo = miss;
      if (kept == 1) miss_hi /= 2;
      kept = 1;
    } else {
      hi = alpha1, miss_hi = miss;
      if (kept == -1) miss_lo /= 2;
      kept = -1;
    }
  }
  return alpha1;
}

// The pairs the longitude iteration leaves: brought into the canonical
// arrangement, solved there, and the azimuths brought back.
Line SolveByAzimuth(const Ellipsoid& e, double phi1, double phi2, double l) {
  double lonsign = l < 0 ? -1 : 1;
  const double swapp = std::fabs(phi1) < std::fabs(phi2) ? -1 : 1;
  if (swapp < 0) {
    std::swap(phi1, phi2);
    lonsign = -lonsign;
  }
  const double latsign = phi1 < 0 ? 1 : -1;
  const double r = 1 - e.f;
  const Canonical c{ReduceLatitude(phi1 * latsign, r), ReduceLatitude(phi2 * latsign, r), std::fabs(l)};
  // Both points on the equator and no farther apart than (1 - f) pi: the
  // line follows the equator. From a pole, or onto the opposite meridian,
  // the line is a meridian, leaving at the longitude difference.
  const bool equatorial = c.b1.sin == 0 && c.lambda12 <= (1 - e.f) * M_PI;
  const bool meridian = c.b1.cos < 1e-15 || c.lambda12 == llne::kPi;
  Trial t{};
  double alpha1 = M_PI / 2;
  if (meridian) {
    alpha1 = c.lambda12;
    t = Shoot(e, c, alpha1);
  } else if (!equatorial) {
    alpha1 = SearchAzimuth(e, c, t);
  }
  double salp1 = std::sin(alpha1), calp1 = std::cos(alpha1), salp2 = t.salp2, calp2 = t.calp2;
  const double length = equatorial ? e.a * c.lambda12 : TrialLength(e, t);
  if (equatorial) salp1 = salp2 = 1, calp1 = calp2 = 0;
  if (swapp < 0) {
    std::swap(salp1, salp2);
    std::swap(calp1, calp2);
  }
  salp1 *= swapp * lonsign;
  calp1 *= swapp * latsign;
  salp2 *= swapp * lonsign;
  calp2 *= swapp * latsign;
  return {length, std::atan2(salp1, calp1), std::atan2(salp2, calp2)};
}

// Longitude difference wrapped into [-pi, pi].
double WrapLongitude(double dlon_deg) {
  double d = std::remainder(dlon_deg, 360.0);
  return d * llne::kDegToRad;
}

// Plane distance of the two points projected with a copy of `fwd` (the
// projection writes work values into its block); NaN when either point is
// outside the projection's domain.
double PlaneDistance(double lat1, double lon1, double lat2, double lon2, const LLNE_PARAMS* fwd) {
  LLNE_PARAMS block = *fwd;
  const double p1[2] = {lon1, lat1}, p2[2] = {lon2, lat2};
  double e1[2], e2[2];
  if (LL_2_NE(e1, p1, &block) != 0 || LL_2_NE(e2, p2, &block) != 0) return std::numeric_limits<double>::quiet_NaN();
  return std::hypot(e2[0] - e1[0], e2[1] - e1[1]);
}

}  // namespace

extern "C" {

KRV_API void GeoRec_Convert(GEO_REC* rec) {
  if (rec == nullptr) return;
  std::memset(rec->cpf, 0, sizeof rec->cpf);
  std::memset(rec->geo_proj_name, 0, sizeof rec->geo_proj_name);
  std::memset(rec->spare, 0, sizeof rec->spare);
  if (rec->geo_radius != 0) rec->geo_radius = 6378137;
  // A negative code names no family (its quotient would read as family 0).
  const int family = rec->geo_proj_code < 0 ? -1 : rec->geo_proj_code / 100;
  if (family == 35) {
    RebuildUtm(rec);
    return;
  }
  if (const char* name = FamilyName(family)) SetName(rec, name);
}

KRV_API void GETDIST(double lat1, double lon1, double lat2, double lon2, const LLNE_PARAMS* ellipsoid_block,
                     const LLNE_PARAMS* fwd, double* az12, double* az21, double* dist) {
  if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) || !std::isfinite(lon2)) {
    *az12 = *az21 = *dist = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  if (lat1 == lat2 && lon1 == lon2) {
    *az12 = *az21 = *dist = 0;
    return;
  }
  Ellipsoid e{ellipsoid_block->slot[llne::kSemiMajor], 0, 0};
  if (e.a != 0) e.f = 1 - std::sqrt(1 - ellipsoid_block->slot[llne::kEcc2]);
  e.b = e.a * (1 - e.f);
  const double l = WrapLongitude(lon2 - lon1);
  Line line;
  if (!SolveByLongitude(e, MakePair(lat1, lat2, 1 - e.f), l, line))
    line = SolveByAzimuth(e, lat1 * llne::kDegToRad, lat2 * llne::kDegToRad, l);
  double forward = line.az1 * llne::kRadToDeg;
  if (forward < 0) forward += 360;
  if (forward >= 360) forward = 0;  // a negative azimuth of round-off size
  *az12 = forward;
  *az21 = (line.az2 + llne::kPi) * llne::kRadToDeg;
  *dist = e.f == 0 ? PlaneDistance(lat1, lon1, lat2, lon2, fwd) : line.s;
}

KRV_API double GetFAZ(double lat1, double lon1, double lat2, double lon2) {
  if (lat1 == lat2 && lon1 == lon2) return 0;
  const double phi1 = lat1 * llne::kDegToRad, phi2 = lat2 * llne::kDegToRad;
  const double dl = (lon2 - lon1) * llne::kDegToRad;
  return std::atan2(std::sin(dl) * std::cos(phi2),
                    std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dl)) *
         llne::kRadToDeg;
}

}  // extern "C"
