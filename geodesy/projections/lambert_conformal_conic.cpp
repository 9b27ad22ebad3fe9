// Lambert conformal conic (family 16) and the French Lambert zones (37 to
// 41, 47 to 49), which differ only in the parameters their records carry.
// Record: standard parallels in geo_parallel1/2 (equal: one parallel),
// origin latitude in geo_y0, false easting and northing in geo_lat_line1/2.
//
// Both blocks describe one cone: n takes the sign its formula gives, and F,
// rho0 and rho follow it, so that the forward and inverse invert each other
// for every choice of parallels and origin. A cone with n = 0 (parallels
// symmetric about the equator) has no apex; its points are refused.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/lambert_conformal_conic.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

// Forward block, ellipsoid.
// m1, m2, t0, t1, t2, n, F, rho0 from slot 6 on.
constexpr int kFwdM1 = 6, kFwdN = 11, kFwdF = 12, kFwdRho0 = 13;
// The radius as polynomials of the latitude (local_polynomial.h): 13
// terms within 2^-3 radians of the middle of the standard parallels in 14
// to 29, and 10 terms within 2^-4 radians of the latitude next to that
// window on the equator's side in 30 to 42.
constexpr int kFwdRhoMiddle = 14, kFwdRhoNext = 30;
constexpr double kRhoMiddleHalfWidth = 0x1p-3, kRhoNextHalfWidth = 0x1p-4;
static_assert(kFwdRhoMiddle + local::kSlotsOf<13> == kFwdRhoNext);
static_assert(kFwdRhoNext + local::kSlotsOf<10> <= kEllipseAndZone);
// Forward block, sphere.
constexpr int kFwdSphN = 5, kFwdSphF = 6, kFwdSphRho0 = 7;
// Inverse block, ellipsoid.
constexpr int kInvT0 = 5, kInvT1 = 6, kInvT2 = 7, kInvN = 8, kInvF = 9, kInvRho0 = 10, kInvAF = 11, kInvOneOverN = 12,
              kInvC2 = 13, kInvChi = 16, kInvSum = 17, kInvM1 = 36, kInvM2 = 37;
// Inverse block, sphere.
constexpr int kInvSphN = 5, kInvSphF = 6, kInvSphRho0 = 7, kInvSphRF = 8, kInvSphOneOverN = 9;

}  // namespace

namespace lcc {

Cone EllipsoidCone(double phi1, double phi2, double phi0, double a, double e, double e2) {
  using conformal::Pow;
  Cone c;
  c.m1 = conformal::M(phi1, e2);
  c.m2 = conformal::M(phi2, e2);
  c.t0 = conformal::T(phi0, e);
  c.t1 = conformal::T(phi1, e);
  c.t2 = conformal::T(phi2, e);
  if (phi1 == phi2) {
    c.n = std::sin(phi1);
  } else {
    // A parallel at a pole has t or m of 0: taken as 1, so that no
    // logarithm is of 0.
    for (double* v : {&c.t1, &c.t2, &c.m1, &c.m2})
      if (*v <= 0) *v = 1;
    const double d = std::log(c.t1) - std::log(c.t2);
    c.n = d != 0 ? (std::log(c.m1) - std::log(c.m2)) / d : 0;
  }
  const double nt = c.n * Pow(c.t1, c.n);
  c.f = nt != 0 ? c.m1 / nt : 0;
  c.rho0 = a * c.f * Pow(c.t0, c.n);
  return c;
}

void StoreForwardCone(LLNE_PARAMS* p, const Cone& c, int first) {
  for (double v : {c.m1, c.m2, c.t0, c.t1, c.t2, c.n, c.f, c.rho0}) p->slot[first++] = v;
}

void StoreInverseCone(LLNE_PARAMS* p, const Cone& c) {
  p->slot[kInvT0] = c.t0;
  p->slot[kInvT1] = c.t1;
  p->slot[kInvT2] = c.t2;
  p->slot[kInvN] = c.n;
  p->slot[kInvF] = c.f;
  p->slot[kInvRho0] = c.rho0;
  p->slot[kInvAF] = p->slot[kSemiMajor] * c.f;
  p->slot[kInvOneOverN] = c.n != 0 ? 1 / c.n : 0;
  const conformal::Series k = conformal::SeriesCoefficients(p->slot[kEcc2], p->slot[kEcc4], p->slot[kEcc6]);
  p->slot[kInvC2] = k.c2;
  p->slot[kInvC2 + 1] = k.c4;
  p->slot[kInvC2 + 2] = k.c6;
  p->slot[kInvM1] = c.m1;
  p->slot[kInvM2] = c.m2;
}

namespace {

constexpr double kLocalHalfWidth = 0x1p-4;  // radians, about 3.6 degrees
// The polynomial's largest error against the radius, relative.
constexpr double kLocalTolerance = 2e-16;
constexpr double kMaxLocalRadius = 2e7;  // metres

// The polynomial of `Terms` terms of k t(phi)^n within half_width of
// centre into the slots from `first`, closed where the radius passes
// max_radius at either end of the window.
template <int Terms>
void StoreRho(LLNE_PARAMS* p, int first, double centre, double half_width, double n, double k, double e,
              double max_radius) {
  double* slot = p->slot + first;
  local::Close(slot);
  if (!(n != 0) || !std::isfinite(n) || !std::isfinite(k) || !(std::fabs(centre) + half_width < kHalfPi)) return;
  // k t(phi)^n in extended precision.
  const auto rho = [n, k, e](long double phi) {
    const long double s = sinl(phi);
    return k * expl(n * (e * atanhl(e * s) - atanhl(s)));
  };
  if (!(fabsl(rho(centre - half_width)) <= max_radius && fabsl(rho(centre + half_width)) <= max_radius)) return;
  local::Store<Terms>(slot, rho, centre, half_width, kLocalTolerance, 0);
}

}  // namespace

// Beyond kMaxLocalRadius (cones of parallels near the equator) a
// polynomial's rounding alone would move points by more than 1e-8 m.
template <int Terms>
void StoreLocalRhoOf(LLNE_PARAMS* p, int first, double centre, double half_width, double n, double k, double e) {
  StoreRho<Terms>(p, first, centre, half_width, n, k, e, kMaxLocalRadius);
}
template void StoreLocalRhoOf<13>(LLNE_PARAMS*, int, double, double, double, double, double);
template void StoreLocalRhoOf<10>(LLNE_PARAMS*, int, double, double, double, double, double);

void StoreLocalRho(LLNE_PARAMS* p, int first, double centre, double n, double k, double e) {
  StoreRho<14>(p, first, centre, kLocalHalfWidth, n, k, e, HUGE_VAL);
}

void PlaceOnCone(double xy[2], double rho, double theta, double rho0) {
  double sin_theta, cos_theta;
  narrow::SinCos(theta, &sin_theta, &cos_theta);
  xy[0] = rho * sin_theta;
  xy[1] = rho0 - rho * cos_theta;
}

int ConeForwardNarrow(double xy[2], double phi, double dlam_w, double n, double k, double rho0, double e) {
  if (!(std::fabs(phi) < kHalfPi)) return ConeForward(xy, phi, dlam_w, n, k, rho0, e);
  double sin_phi, cos_phi, sin_theta, cos_theta;
  narrow::SinCos2(phi, n * dlam_w, &sin_phi, &cos_phi, &sin_theta, &cos_theta);
  const double rho = k * std::exp(n * conformal::LnT(sin_phi, e));
  xy[0] = rho * sin_theta;
  xy[1] = rho0 - rho * cos_theta;
  return 0;
}

int ConeForward(double xy[2], double phi, double dlam_w, double n, double k, double rho0, double e,
                const double* local) {
  double local_rho;
  if (local != nullptr && local::At(local, phi, &local_rho)) {
    double sin_theta, cos_theta;
    SinCos(n * dlam_w, &sin_theta, &cos_theta);
    xy[0] = local_rho * sin_theta;
    xy[1] = rho0 - local_rho * cos_theta;
    return 0;
  }
  double rho = 0;
  if (phi >= kHalfPi) {
    if (n < 0) return -1;  // the pole opposite the apex
  } else if (phi <= -kHalfPi) {
    if (n > 0) return -1;
  } else {
    double sin_phi, cos_phi;
    SinCos(phi, &sin_phi, &cos_phi);
    rho = k * std::exp(n * conformal::LnT(sin_phi, e));
  }
  double sin_theta, cos_theta;
  SinCos(n * dlam_w, &sin_theta, &cos_theta);
  xy[0] = rho * sin_theta;
  xy[1] = rho0 - rho * cos_theta;
  return 0;
}

ConePoint ConeInverse(double x, double y, double n, double k, double one_over_n, double rho0,
                      const conformal::Series* series) {
  const double dy = rho0 - y;
  double rho = std::sqrt(x * x + dy * dy);
  double theta = 0;
  if (n > 0) {
    if (x != 0 || dy != 0) theta = std::atan2(x, dy);
  } else {
    rho = -rho;
    if (x != 0 || dy != 0) theta = std::atan2(-x, -dy);
  }
  ConePoint out{theta * one_over_n, 0, 0};
  if (rho == 0) {
    out.phi = out.chi = n > 0 ? kHalfPi : -kHalfPi;
    return out;
  }
  const double q = k != 0 ? rho / k : 0;
  const double t = q > 0 ? std::exp(std::log(q) * one_over_n) : conformal::Pow(q, one_over_n);
  double sin_chi, cos_chi;
  conformal::ChiFromT(t, &out.chi, &sin_chi, &cos_chi);
  out.phi = series ? out.chi + conformal::SeriesSum(*series, sin_chi, cos_chi) : out.chi;
  return out;
}

}  // namespace lcc

namespace {

using lcc::Cone;

// The standard parallels in order (phi1 <= phi2), in the block too.
void OrderParallels(LLNE_PARAMS* p) {
  if (p->slot[kParallel2] < p->slot[kParallel1]) std::swap(p->slot[kParallel1], p->slot[kParallel2]);
}

Cone EllipsoidCone(const LLNE_PARAMS* p) {
  return lcc::EllipsoidCone(p->slot[kParallel1], p->slot[kParallel2], p->slot[kY0], p->slot[kSemiMajor],
                            p->slot[kEcc], p->slot[kEcc2]);
}

Cone SphereCone(const LLNE_PARAMS* p) {
  using conformal::Pow;
  const double phi1 = p->slot[kParallel1], phi2 = p->slot[kParallel2], phi0 = p->slot[kY0];
  const double tan1 = std::tan(kQuarterPi + phi1 / 2);
  Cone c;
  if (phi1 == phi2) {
    c.n = std::sin(phi1);
  } else {
    const double cos2 = std::cos(phi2);
    const double r1 = cos2 != 0 ? std::cos(phi1) / cos2 : 0;
    const double r2 = tan1 != 0 ? std::tan(kQuarterPi + phi2 / 2) / tan1 : 0;
    c.n = (r1 > 0 && r2 > 0 && r2 != 1) ? std::log(r1) / std::log(r2) : 0;
  }
  c.f = c.n != 0 ? std::cos(phi1) * Pow(tan1, c.n) / c.n : 0;
  const double tan0n = Pow(std::tan(kQuarterPi + phi0 / 2), c.n);
  c.rho0 = tan0n != 0 ? p->slot[kRadius] * c.f / tan0n : 0;
  return c;
}

int LccCheck(const GEO_REC* r, int family, int ellipse) {
  return check::CheckParallelsMeridianOrigin(r, family, ellipse);
}

int LccForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  OrderParallels(p);
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  if (EllipseCode(p) == 0) {
    const Cone c = SphereCone(p);
    p->slot[kFwdSphN] = c.n;
    p->slot[kFwdSphF] = c.f;
    p->slot[kFwdSphRho0] = c.rho0;
    return 0;
  }
  const Cone c = EllipsoidCone(p);
  lcc::StoreForwardCone(p, c, kFwdM1);
  const double k = p->slot[kSemiMajor] * c.f, e = p->slot[kEcc];
  const double middle = (p->slot[kParallel1] + p->slot[kParallel2]) / 2;
  const double next = middle - std::copysign(kRhoMiddleHalfWidth + kRhoNextHalfWidth, middle);
  lcc::StoreLocalRhoOf<13>(p, kFwdRhoMiddle, middle, kRhoMiddleHalfWidth, c.n, k, e);
  lcc::StoreLocalRhoOf<10>(p, kFwdRhoNext, next, kRhoNextHalfWidth, c.n, k, e);
  return 0;
}

int LccInverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  OrderParallels(p);
  if (EllipseCode(p) == 0) {
    const Cone c = SphereCone(p);
    p->slot[kInvSphN] = c.n;
    p->slot[kInvSphF] = c.f;
    p->slot[kInvSphRho0] = c.rho0;
    p->slot[kInvSphRF] = p->slot[kRadius] * c.f;
    p->slot[kInvSphOneOverN] = c.n != 0 ? 1 / c.n : 0;
    return 0;
  }
  lcc::StoreInverseCone(p, EllipsoidCone(p));
  return 0;
}

int LccForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const bool sphere = EllipseCode(p) == 0;
  const double n = p->slot[sphere ? kFwdSphN : kFwdN];
  const double rho0 = p->slot[sphere ? kFwdSphRho0 : kFwdRho0];
  if (!(n != 0) || !std::isfinite(n)) return -1;  // no apex: nothing to project onto
  const double k = sphere ? p->slot[kRadius] * p->slot[kFwdSphF] : p->slot[kSemiMajor] * p->slot[kFwdF];
  double xy[2], rho;
  if (!sphere && (local::At<13>(p->slot + kFwdRhoMiddle, pt.phi, &rho) ||
                  local::At<10>(p->slot + kFwdRhoNext, pt.phi, &rho)))
    lcc::PlaceOnCone(xy, rho, n * pt.dlam_w, rho0);
  else if (lcc::ConeForwardNarrow(xy, pt.phi, pt.dlam_w, n, k, rho0, p->slot[kEcc]) != 0)
    return -1;
  out_en[0] = xy[0] + p->slot[kLatLine1];
  out_en[1] = xy[1] + p->slot[kLatLine2];
  return 0;
}

void LccInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const bool sphere = EllipseCode(p) == 0;
  const double n = p->slot[sphere ? kInvSphN : kInvN];
  if (!(n != 0) || !std::isfinite(n)) {  // no apex: no point comes from this cone
    *lon_deg = *lat_deg = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const conformal::Series s{p->slot[kInvC2], p->slot[kInvC2 + 1], p->slot[kInvC2 + 2]};
  const lcc::ConePoint c = lcc::ConeInverse(
      easting - p->slot[kLatLine1], northing - p->slot[kLatLine2], n, p->slot[sphere ? kInvSphRF : kInvAF],
      p->slot[sphere ? kInvSphOneOverN : kInvOneOverN], p->slot[sphere ? kInvSphRho0 : kInvRho0],
      sphere ? nullptr : &s);
  if (!sphere) {
    p->slot[kInvChi] = c.chi;
    p->slot[kInvSum] = c.phi;
  }
  *lon_deg = (p->slot[kMeridian] + c.dlam) * kRadToDeg;
  *lat_deg = c.phi * kRadToDeg;
}

}  // namespace

const ProjectionFamily kLambertConformalConic = {LccCheck, LccForwardSetUp, LccInverseSetUp, LccForward, LccInverse};

}  // namespace llne
