// Polyconic (family 28), the American polyconic, on the ellipsoid or the
// sphere (ellipse code 0). Record: central meridian, origin latitude in
// geo_y0. No false origin.
//
// The inverses solve for the latitude by Newton steps: at most 100 of them;
// a latitude that does not settle, or settles beyond a pole, is refused
// (such easting and northing lie off the map). On the ellipsoid the steps
// start from a polynomial fitted at set-up to the latitudes of a box 30
// degrees either side of the origin latitude and the central meridian,
// within a few 1e-4 radians of the root, and mostly settle in two steps
// where they took three or four from A; beside the equator and outside
// the box they start from A.
#include <cmath>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/fitted_start.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/turn.h"

namespace llne {
namespace {

constexpr int kM0 = 35, kA0 = 36;         // both blocks, ellipsoid: M0, A0 to A6
constexpr int kFM = 5, kFN = 6;           // forward work: M(phi), N(phi)
// Forward, ellipsoid: N cos phi and M(phi) - M0 as polynomials of phi in
// two lanes, their window (centre, 1 / h) in slots 40 and 41, their values
// in slots 7 to 34 and 42, 43.
constexpr int kFLocalWindow = 40, kFLocalFirst = 7, kFLocalRest = 42;
constexpr int kLocalTerms = 14, kLocalSplit = 14;
static_assert(kFLocalFirst + 2 * kLocalSplit <= kM0);
static_assert(kFLocalRest + 2 * (kLocalTerms + 1 - kLocalSplit) <= kEllipseAndZone);
static_assert(kFLocalWindow + 2 <= kFLocalRest);
constexpr int kIPhi = 6, kISteps = 13;    // inverse work: the latitude ... the step count (6 to 13)
constexpr int kISMinusRPhi0 = 5;          // inverse block, sphere
constexpr int kIInverseA = 73;            // inverse block, ellipsoid: 1 / a
constexpr int kMaxSteps = 100;
constexpr double kStop = 1e-7;
constexpr double kPolarCos = 0.02;  // cos phi beyond 88.85 degrees
constexpr double kSlopeCos2 = 1e-4;  // cos^2 E below which a settled longitude is not carried along its slope

// The fitted start of the ellipsoid inverse: the latitude minus A as a
// polynomial in A and (x / a)^2.
constexpr fitted::Layout kStart = {{14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 40, 69}, 34, 42, 71, 72};
constexpr double kFitHalfLat = 30 * kDegToRad;  // the box: origin latitude +-30 degrees,
constexpr double kFitLatLimit = 75 * kDegToRad;  // within 75 degrees of the equator,
constexpr double kFitLon = 30 * kDegToRad;       // and 30 degrees either side of the meridian
constexpr int kFitLats = 17, kFitLons = 11;
constexpr double kFitEquator = 1e-3;

// The window of the polynomials: half a radian either side of the origin
// latitude, and the tolerances they must hold there (a few units in the
// last place: their coefficients' rounding): N cos phi within 1e-15 a,
// M(phi) - M0 within 3e-9 m.
constexpr double kLocalHalfWidth = 0x1p-1;
constexpr double kLocalTolerance = 1e-15;
constexpr double kLocalMeridianTolerance = 3e-9;

// The polynomials' values in a forward block, to write and to read.
local::Values<2, double> LocalSlots(double* s) { return {s + kFLocalFirst, s + kFLocalRest, kLocalSplit}; }
local::Values<2> LocalValues(const double* s) { return {s + kFLocalFirst, s + kFLocalRest, kLocalSplit}; }

void StoreLocal(LLNE_PARAMS* p) {
  double* s = p->slot;
  local::Close(s + kFLocalWindow);
  const long double a = s[kSemiMajor], e2 = s[kEcc2];
  if (!(a > 0) || !(e2 >= 0 && e2 < 1) || !std::isfinite(s[kY0])) return;
  const auto n_cos = [a, e2](long double phi) {
    const long double sin_phi = sinl(phi);
    return a * cosl(phi) / sqrtl(1 - e2 * sin_phi * sin_phi);
  };
  const long double e0 = s[kA0], e1 = s[kA0 + 1], e2_ = s[kA0 + 2], e3 = s[kA0 + 3], m0 = s[kM0];
  const auto meridian = [=](long double phi) {
    return a * (e0 * phi - e1 * sinl(2 * phi) + e2_ * sinl(4 * phi) - e3 * sinl(6 * phi)) - m0;
  };
  local::Store2<kLocalTerms>(s + kFLocalWindow, LocalSlots(s),
                             local::Fitted<decltype(n_cos)>{n_cos, 0, kLocalTolerance * s[kSemiMajor]},
                             local::Fitted<decltype(meridian)>{meridian, 0, kLocalMeridianTolerance}, s[kY0],
                             kLocalHalfWidth);
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  if (EllipseCode(p) != 0) {
    footpoint::StoreMeridian(p, kA0, kM0);
    StoreLocal(p);
  }
  return 0;
}

// Fits the start over the box from the forward formulas: at Chebyshev
// nodes of latitude and longitude, A = M(phi) / a + N cot(phi) (1 - cos E)
// and u = (N cot(phi) sin E)^2 in units of a, E = dlam sin(phi).
void FitStart(LLNE_PARAMS* p) {
  const double* s = p->slot;
  const footpoint::MeridianSeries ser{s[kA0], s[kA0 + 1], s[kA0 + 2], s[kA0 + 3]};
  const double lo = std::fmax(s[kY0] - kFitHalfLat, -kFitLatLimit), hi = std::fmin(s[kY0] + kFitHalfLat, kFitLatLimit);
  double a[kFitLats * kFitLons], u[kFitLats * kFitLons], f[kFitLats * kFitLons];
  fitted::Box box{INFINITY, -INFINITY, 0};
  std::size_t count = 0;
  for (int i = 0; i < kFitLats; ++i) {
    const double phi = (lo + hi) / 2 + (hi - lo) / 2 * std::cos(kPi * i / (kFitLats - 1));
    const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
    const double m = footpoint::MeridianDistance(1, ser, phi, sin_phi, cos_phi);
    const double radius = sin_phi != 0 ? cos_phi / (sin_phi * std::sqrt(1 - s[kEcc2] * sin_phi * sin_phi)) : 0;
    for (int j = 0; j < kFitLons; ++j) {
      const double dlam = kFitLon / 2 * (1 + std::cos(kPi * j / (kFitLons - 1)));
      const double e = dlam * sin_phi;
      const double x = sin_phi != 0 ? radius * std::sin(e) : dlam;
      a[count] = m + (sin_phi != 0 ? radius * (1 - std::cos(e)) : 0);
      u[count] = x * x;
      f[count] = phi - a[count];
      box = {std::fmin(box.a_min, a[count]), std::fmax(box.a_max, a[count]), std::fmax(box.u_max, u[count])};
      ++count;
    }
  }
  fitted::Fit(p, kStart, box, a, u, f, count);
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (EllipseCode(p) != 0) {
    footpoint::StoreMeridian(p, kA0, kM0);
    p->slot[kIInverseA] = p->slot[kSemiMajor] != 0 ? 1 / p->slot[kSemiMajor] : 0;
    FitStart(p);
  } else
    p->slot[kISMinusRPhi0] = -p->slot[kRadius] * p->slot[kY0];
  return 0;
}

// The ellipsoid forward with N cos phi and M - M0 from their polynomials,
// true when phi lies in their window and |phi|, |dlam| <= 1 (so |E| <= 1):
// x = N cos phi dlam sin(E) / E and y = M - M0 + N cos phi dlam (1 - cos E) / E,
// E = dlam sin phi, the two quotients as the series of the sine and the
// cosine less their first terms: the coordinates need neither a root nor
// a quotient nor cot phi.
bool LocalForward(double out_en[2], double phi, double dlam, LLNE_PARAMS* p) {
  double* s = p->slot;
  narrow::Pair v;
  if (!(std::fabs(phi) <= narrow::kMaxAngle) || !(std::fabs(dlam) <= narrow::kMaxAngle) ||
      !local::At<kLocalTerms>(s + kFLocalWindow, LocalValues(s), phi, &v))
    return false;
  const double n_cos = v[0], meridian = v[1];
  // cos phi only for N: the shorter series.
  double sin_phi, cos_phi;
  narrow::SinCos<8>(phi, &sin_phi, &cos_phi);
  const double e = dlam * sin_phi;
  // |E| <= 1: the series to z^7 (the sine's to E^17, the cosine's to E^16;
  // the first terms left out below 2e-16 of the result).
  const double z = e * e;
  const narrow::Pair pk = narrow::SinCosTails<8>(z);
  s[kFM] = meridian + s[kM0];
  s[kFN] = n_cos / cos_phi;
  const double arc = n_cos * dlam;
  out_en[0] = arc + (arc * z) * pk[0];
  out_en[1] = meridian + (arc * e) * pk[1];
  return true;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double* s = p->slot;
  const double phi = pt.phi, dlam = pt.dlam_w;
  const bool sphere = EllipseCode(p) == 0;
  const double r = sphere ? s[kRadius] : s[kSemiMajor];
  if (!(r > 0)) return -1;
  if (phi == 0) {
    out_en[0] = r * dlam;
    out_en[1] = sphere ? -r * s[kY0] : -s[kM0];
    return 0;
  }
  if (!sphere && LocalForward(out_en, phi, dlam, p)) return 0;
  // sin E and 1 - cos E = 2 sin^2(E/2) from the half angle: beside the
  // equator E is tiny and cot phi huge, where 1 - cos E would cancel.
  double sin_phi, cos_phi, sin_h, cos_h;
  narrow::SinCos(phi, &sin_phi, &cos_phi);
  narrow::SinCos(dlam * sin_phi / 2, &sin_h, &cos_h);
  const double sin_e = 2 * sin_h * cos_h, one_minus_cos_e = 2 * sin_h * sin_h;
  if (sphere) {
    const double cot = cos_phi / sin_phi;
    out_en[0] = r * cot * sin_e;
    out_en[1] = r * (phi - s[kY0] + cot * one_minus_cos_e);
    return 0;
  }
  const footpoint::MeridianSeries ser{s[kA0], s[kA0 + 1], s[kA0 + 2], s[kA0 + 3]};
  const double w = 1 - s[kEcc2] * sin_phi * sin_phi;
  s[kFM] = footpoint::MeridianDistance(r, ser, phi, sin_phi, cos_phi);
  // N = a / sqrt(w) and N cot phi from one quotient.
  const double inverse = w > 0 ? 1 / (sin_phi * std::sqrt(w)) : 0;
  s[kFN] = r * sin_phi * inverse;
  const double nc = r * cos_phi * inverse;
  out_en[0] = nc * sin_e;
  out_en[1] = s[kFM] - s[kM0] + nc * one_minus_cos_e;
  return 0;
}

// A latitude with its sine and cosine.
struct Latitude {
  double phi, sin, cos;
};

// One Newton step of the ellipsoid latitude at phi (a, b: the point's A, B),
// with sin phi and cos phi at hand.
double EllipsoidStep(double phi, double sin_phi, double cos_phi, double a_, double b_, const LLNE_PARAMS* p) {
  const double* s = p->slot;
  const double e2 = s[kEcc2];
  const double root = std::sqrt(kernel::NonNegative(1 - e2 * sin_phi * sin_phi));
  const footpoint::MeridianSeries ser{s[kA0], s[kA0 + 1], s[kA0 + 2], s[kA0 + 3]};
  const double ma = footpoint::MeridianDistance(1, ser, phi, sin_phi, cos_phi);
  // cos 2phi, 4phi, 6phi and sin 2phi from the one sine and cosine.
  const double c2 = (cos_phi - sin_phi) * (cos_phi + sin_phi);
  const double c4 = 2 * c2 * c2 - 1;
  const double c6 = c2 * (2 * c4 - 1);
  const double dm = ser.e0 - 2 * ser.e1 * c2 + 4 * ser.e2 * c4 - 6 * ser.e3 * c6;
  const double sin2 = 2 * sin_phi * cos_phi;
  if (sin2 != 0 && root != 0 && cos_phi > kPolarCos) {
    // The quotient below with numerator and denominator times
    // 2 root sin phi cos phi: one division in place of four. Near a pole,
    // where the steps only creep towards the root, they keep the form below
    // and its rounding.
    const double d = a_ - ma, g = a_ * ma - 0.5 * (ma * ma + b_), x2 = ma * ma + b_ - 2 * a_ * ma;
    const double k = root * sin_phi;
    const double num = 2 * k * cos_phi * d + 2 * k * k * g;
    const double den = e2 * cos_phi * cos_phi * cos_phi * sin_phi * x2 + 2 * root * d * (k * sin_phi * dm - 1) -
                       2 * k * cos_phi * dm;
    return den != 0 ? num / den : 0;
  }
  const double c = root * (sin_phi / cos_phi);
  const double num = c != 0 ? a_ * (c * ma + 1) - ma - 0.5 * (ma * ma + b_) * c : 0;
  const double den = (c != 0 ? e2 * sin2 * (ma * ma + b_ - 2 * a_ * ma) / (4 * c) : 0) +
                     (sin2 != 0 ? (a_ - ma) * (c * dm - 2 / sin2) : 0) - dm;
  return den != 0 ? num / den : 0;
}

// The same step with the derivative of the whole function: EllipsoidStep
// leaves out part of the derivative of C = sqrt(1 - e^2 sin^2 phi) tan phi
// and settles linearly, which from a start a few 1e-4 off would leave up
// to 1e-11 radians after a last step of 1e-7; this one settles
// quadratically. F = (A - M) + C G with G = A M - (M^2 + B) / 2
// = -((A - M)^2 + u) / 2 (B = A^2 + u) and F' = C' G + M' (C (A - M) - 1);
// numerator and denominator are taken times root cos^2 phi, for one
// division. M' is a cubic in cos 2phi. `w` = 1 - e^2 sin^2 phi and `root`
// its root.
double NewtonStep(const Latitude& at, double w, double root, double a_, double u, const LLNE_PARAMS* p) {
  const double* s = p->slot;
  const double e2 = s[kEcc2], sin_phi = at.sin, cos_phi = at.cos;
  const footpoint::MeridianSeries ser{s[kA0], s[kA0 + 1], s[kA0 + 2], s[kA0 + 3]};
  const double ma = footpoint::MeridianDistance(1, ser, at.phi, sin_phi, cos_phi);
  // e0 - 2 e1 c2 + 4 e2 c4 - 6 e3 c6 with c4 = 2 c2^2 - 1, c6 = 4 c2^3 - 3 c2.
  const double c2 = (cos_phi - sin_phi) * (cos_phi + sin_phi);
  const double dm = (ser.e0 - 4 * ser.e2 + c2 * (18 * ser.e3 - 2 * ser.e1)) + c2 * c2 * (8 * ser.e2 - 24 * ser.e3 * c2);
  const double d = a_ - ma, g = -0.5 * (d * d + u);
  // Both linear in the root, their other parts made while it is taken.
  const double cos2 = cos_phi * cos_phi, ws = w * sin_phi;
  const double num = (cos2 * d) * root + cos_phi * (ws * g);
  const double den = ((w - e2 * sin_phi * sin_phi * cos2) * g + dm * cos_phi * (ws * d)) - (dm * cos2) * root;
  return den != 0 ? num / den : 0;
}

// Where NewtonStep settles: the latitude the last step started from, with
// its sine and cosine, 1 - e^2 sin^2 phi and its root, and that last step
// (the latitude is phi - step).
struct Settled {
  Latitude at;
  double w, root, step;
};

// The latitude of A and u = (x / a)^2 by NewtonStep from a fitted start:
// each step's sine and cosine are the last's turned through the step.
// A latitude of NaN when it does not settle within kMaxSteps or settles
// beyond a pole.
Settled SolveFromStart(double a_, double u, double phi, LLNE_PARAMS* p) {
  Latitude at{phi, 0, 0};
  narrow::SinCos(phi, &at.sin, &at.cos);
  const double e2 = p->slot[kEcc2];
  for (int i = 0; i < kMaxSteps; ++i) {
    const double w = 1 - e2 * at.sin * at.sin;
    const double root = std::sqrt(kernel::NonNegative(w));
    const double h = NewtonStep(at, w, root, a_, u, p);
    p->slot[kISteps] = i + 1;
    if (std::fabs(h) <= kStop) {
      p->slot[kIPhi] = at.phi - h;
      if (!(std::fabs(at.phi - h) <= kHalfPi)) break;
      return {at, w, root, h};
    }
    at.phi -= h;
    if (std::fabs(h) <= turn::kMaxSmallTurn)
      turn::SmallTurn(h, &at.sin, &at.cos);
    else if (std::fabs(h) <= turn::kMaxTurn)
      turn::Turn(h, &at.sin, &at.cos);
    else
      SinCos(at.phi, &at.sin, &at.cos);
  }
  return {{NAN, NAN, NAN}, NAN, NAN, NAN};
}

double SphereStep(double phi, double a_, double b_) {
  const double t = std::tan(phi);
  if (t == 0) return phi;  // the next value is 0
  const double den = (phi - a_) / t - 1;
  if (den == 0) return phi;
  return (a_ * (phi * t + 1) - phi - 0.5 * (phi * phi + b_) * t) / den;
}

// The latitude of A, B by Newton steps from A; NaN when it does not settle
// within kMaxSteps or settles beyond a pole.
Latitude SolveLatitude(double a_, double b_, bool sphere, LLNE_PARAMS* p) {
  double phi = a_;
  for (int i = 0; i < kMaxSteps; ++i) {
    double next;
    if (sphere) {
      next = phi - SphereStep(phi, a_, b_);
    } else {
      double sin_phi, cos_phi;
      SinCos(phi, &sin_phi, &cos_phi);
      next = phi - EllipsoidStep(phi, sin_phi, cos_phi, a_, b_, p);
    }
    const bool settled = std::fabs(next - phi) <= kStop;
    phi = next;
    p->slot[kISteps] = i + 1;
    if (settled) {
      p->slot[kIPhi] = phi;
      if (!(std::fabs(phi) <= kHalfPi)) break;
      double sin_phi, cos_phi;
      SinCos(phi, &sin_phi, &cos_phi);
      return {phi, sin_phi, cos_phi};
    }
  }
  return {NAN, NAN, NAN};
}

// The longitude of a point at latitude phi (sin, cos) on the ellipsoid:
// lam0 + asin(x C / a) / sin phi, C = sqrt(1 - e^2 sin^2 phi) tan phi.
// `fast`: 1 / a as a product, 1 / sin phi and tan phi from one quotient
// beside the root rather than after it.
double Longitude(double xr, double x, const Latitude& lat, bool fast, const LLNE_PARAMS* p) {
  const double* s = p->slot;
  const double root = std::sqrt(kernel::NonNegative(1 - s[kEcc2] * lat.sin * lat.sin));
  if (fast) {
    const double q = 1 / (lat.sin * lat.cos);
    const double inverse_sin = lat.cos * q, tan_phi = lat.sin * lat.sin * q;
    return s[kMeridian] + kernel::Asin(authalic::ClampUnit(xr * (root * tan_phi))) * inverse_sin;
  }
  const double c = root * (lat.sin / lat.cos);
  return s[kMeridian] + kernel::Asin(authalic::ClampUnit(x * c / s[kSemiMajor])) / lat.sin;
}

// The longitude of a settled point. The latitude its last step started
// from gives lam0 + E / sin phi, E = asin(q), q = x C / a; the step then
// carries it along the derivative
//   dlam/dphi = ((x / a) C' / cos E - E cos phi / sin phi) / sin phi,
//   C' = (w - e^2 sin^2 phi cos^2 phi) / (root cos^2 phi),
// so that the arcsine need not wait for the last step. That step is at
// most 1e-7 radians: what the line leaves out is below 1e-14 times the
// second derivative. Where cos E is near 0 the longitude is taken at the
// latitude itself.
double SettledLongitude(double xr, double x, const Settled& st, const LLNE_PARAMS* p) {
  const double* s = p->slot;
  const double sin_phi = st.at.sin, cos_phi = st.at.cos;
  const double q = 1 / (sin_phi * cos_phi);
  const double inverse_sin = cos_phi * q, tan_phi = sin_phi * sin_phi * q;
  const double arg = authalic::ClampUnit(xr * (st.root * tan_phi));
  const double cos_e2 = 1 - arg * arg;
  if (!(cos_e2 >= kSlopeCos2) || sin_phi == 0) {
    Latitude end = st.at;
    end.phi -= st.step;
    turn::SmallTurn(st.step, &end.sin, &end.cos);
    return Longitude(xr, x, end, true, p);
  }
  const double e = std::fabs(arg) < 0.5 ? kernel::AsinSmall(arg) : kernel::Asin(arg);
  const double k = st.w - s[kEcc2] * sin_phi * sin_phi * cos_phi * cos_phi;
  const double slope =
      inverse_sin * (xr * k / (st.root * cos_phi * cos_phi * std::sqrt(cos_e2)) - e * cos_phi * inverse_sin);
  return s[kMeridian] + e * inverse_sin - st.step * slope;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double* s = p->slot;
  const bool sphere = EllipseCode(p) == 0;
  const double r = sphere ? s[kRadius] : s[kSemiMajor];
  const double lam0 = s[kMeridian];
  const double equator = sphere ? s[kISMinusRPhi0] : -s[kM0];
  if (!(r > 0)) {
    *lon_deg = *lat_deg = NAN;
    return;
  }
  if (y == equator) {
    *lat_deg = 0;
    *lon_deg = (lam0 + x / r) * kRadToDeg;
    return;
  }
  // Inside the fitted box A and x / a as products with 1 / a; outside, and
  // on the sphere, as quotients.
  double a_ = (s[kM0] + y) * s[kIInverseA], xr = x * s[kIInverseA], u = xr * xr, t, v;
  if (!sphere && std::fabs(a_) >= kFitEquator && fitted::Holds(p, kStart, a_, u, &t, &v)) {
    const Settled st = SolveFromStart(a_, u, a_ + fitted::Evaluate(p, kStart, t, v), p);
    const double phi = st.at.phi - st.step;
    *lat_deg = phi * kRadToDeg;
    *lon_deg = std::isnan(phi) || std::fabs(*lat_deg) == 90 || phi == 0 ? lam0 * kRadToDeg
                                                                         : SettledLongitude(xr, x, st, p) * kRadToDeg;
    return;
  }
  a_ = sphere ? s[kY0] + y / r : (s[kM0] + y) / r;
  u = x * x / (r * r);
  const Latitude lat = SolveLatitude(a_, u + a_ * a_, sphere, p);
  *lat_deg = lat.phi * kRadToDeg;
  if (std::isnan(lat.phi) || std::fabs(*lat_deg) == 90 || lat.sin == 0) {
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  if (sphere) {
    const double tan_phi = lat.sin / lat.cos;
    *lon_deg = (lam0 + kernel::Asin(authalic::ClampUnit(x * tan_phi / r)) / lat.sin) * kRadToDeg;
    return;
  }
  *lon_deg = Longitude(xr, x, lat, false, p) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kPolyconic = {check::CheckMeridianOrigin, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
