// Albers equal-area conic (family 1), on the ellipsoid or the sphere
// (ellipse code 0). Record: standard parallels (used in rising order),
// central meridian, origin latitude in geo_y0. No false origin.
//
// The cone constant n takes the sign of the origin latitude, and so do the
// radii. A cone with n = 0 (both parallels on the equator, or parallels
// symmetric about it) has no apex: its points are refused both ways.
#include <cmath>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/conic.h"
#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/turn.h"

namespace llne {
namespace {

// Forward block, ellipsoid.
constexpr int kFM1 = 6, kFM2 = 7, kFOneMinusE2 = 8, kFQ0 = 11, kFQ1 = 12, kFQ2 = 13, kFN = 14, kFC = 15, kFRho0 = 16,
              kFRadicand0 = 17;
constexpr int kFAOverN = 18;  // a / n (0 when n is 0)
constexpr int kFQSeries = 19;  // the polynomial of q(phi), 19 to 27
// The radicand C - n q(phi) of the radius as a polynomial of the latitude
// (local_polynomial.h), 13 terms within 2^-2 radians of the middle of the
// standard parallels, 28 to 43.
constexpr int kFLocalRadicand = 28;
constexpr double kLocalHalfWidth = 0x1p-2;
// Of the radicand, relative: 2e-16 of the radius, its root.
constexpr double kLocalTolerance = 4e-16;
constexpr double kMaxLocalRadius = 2e7;  // metres
static_assert(kFLocalRadicand + local::kSlotsOf<13> <= kEllipseAndZone);
// Forward block, sphere.
constexpr int kFSN = 5, kFSC = 6, kFSRho0 = 7, kFSRadicand0 = 8, kFSROverN = 9;
// Inverse block, ellipsoid.
constexpr int kIOneMinusE2 = 5, kIQ0 = 8, kIQ1 = 9, kIQ2 = 10, kIN = 11, kIC = 12, kIRho0 = 13, kIOneMinusE2b = 14,
              kIM1 = 36, kIM2 = 37;
constexpr int kIRho = 15, kIQ = 16, kIStep = 17, kISteps = 18;  // work
constexpr int kIQp = 19, kISeries = 20;                           // qp; the series from beta, 20 to 22
constexpr int kIInverseN = 23, kINOverA2 = 24, kIInverseQp = 25;  // 1 / n, (n / a)^2, 1 / qp (0 when 0)
// Inverse block, sphere.
constexpr int kISN = 5, kISC = 6, kISRho0 = 7, kISNOverR = 8, kISTwoN = 9;

constexpr double kStop = 1e-7;
constexpr double kPolarCos = 0.02;  // cos phi beyond 88.85 degrees
constexpr double kPolarSinBeta = 0.99;  // sin beta beyond 81.9 degrees
constexpr int kMaxSteps = 1024;

// |v| with the sign of the origin latitude.
double OriginSign(double v, double phi0) { return phi0 >= 0 ? std::fabs(v) : -std::fabs(v); }

struct Cone {
  double m1 = 0, m2 = 0, q0 = 0, q1 = 0, q2 = 0, n = 0, c = 0, radicand0 = 0, rho0 = 0;
};

Cone MakeCone(const LLNE_PARAMS* p) {
  const double phi1 = p->slot[kParallel1], phi2 = p->slot[kParallel2], phi0 = p->slot[kY0];
  Cone k;
  if (EllipseCode(p) == 0) {
    const double s1 = std::sin(phi1), c1 = std::cos(phi1);
    k.n = OriginSign(phi1 == phi2 ? s1 : (s1 + std::sin(phi2)) / 2, phi0);
    k.c = c1 * c1 + 2 * k.n * s1;
    k.radicand0 = std::fmax(k.c - 2 * k.n * std::sin(phi0), 0);
    k.rho0 = k.n != 0 ? p->slot[kRadius] * std::sqrt(k.radicand0) / k.n : 0;
    return k;
  }
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2];
  k.m1 = conformal::M(phi1, e2);
  k.m2 = conformal::M(phi2, e2);
  k.q0 = authalic::Q(std::sin(phi0), e, e2);
  k.q1 = authalic::Q(std::sin(phi1), e, e2);
  k.q2 = authalic::Q(std::sin(phi2), e, e2);
  if (phi1 == phi2)
    k.n = std::sin(phi1);
  else
    k.n = k.q2 != k.q1 ? (k.m1 * k.m1 - k.m2 * k.m2) / (k.q2 - k.q1) : 0;
  k.n = OriginSign(k.n, phi0);
  k.c = k.m1 * k.m1 + k.n * k.q1;
  k.radicand0 = std::fmax(k.c - k.n * k.q0, 0);
  k.rho0 = k.n != 0 ? p->slot[kSemiMajor] * std::sqrt(k.radicand0) / k.n : 0;
  return k;
}

// C - n q(phi) as a polynomial about the middle of the standard parallels
// (smooth there, unlike the radius, whose root has a branch point in the
// complex plane near the pole); closed where the cone has no apex or the
// radicand reaches 0 in the window.
void StoreLocalRadicand(LLNE_PARAMS* p, const Cone& k) {
  double* slots = p->slot + kFLocalRadicand;
  local::Close(slots);
  const double centre = (p->slot[kParallel1] + p->slot[kParallel2]) / 2;
  if (!(k.n != 0) || !std::isfinite(k.n) || !(std::fabs(centre) + kLocalHalfWidth < kHalfPi)) return;
  const long double e = p->slot[kEcc], e2 = p->slot[kEcc2], n = k.n, c = k.c;
  const auto radicand = [e, e2, n, c](long double phi) {
    const long double s = sinl(phi), es = e * s;
    const long double q = e == 0 ? 2 * s : (1 - e2) * (s / (1 - es * es) - logl((1 - es) / (1 + es)) / (2 * e));
    const long double r = c - n * q;
    return r > 0 ? r : NAN;  // a radicand reaching 0 closes the window
  };
  // Beyond kMaxLocalRadius (cones of parallels near the equator) the
  // polynomial's rounding alone would move points by more than 1e-8 m.
  const double a_over_n = p->slot[kSemiMajor] / k.n;
  for (const double end : {centre - kLocalHalfWidth, centre + kLocalHalfWidth})
    if (!(std::fabs(a_over_n) * std::sqrt(static_cast<double>(radicand(end))) <= kMaxLocalRadius)) return;
  local::Store<13>(slots, radicand, centre, kLocalHalfWidth, kLocalTolerance, 0);
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  conic::OrderParallels(p);
  conic::StoreOriginAndMeridian(p, p->slot[kY0]);
  const Cone k = MakeCone(p);
  double* s = p->slot;
  if (EllipseCode(p) == 0) {
    s[kFSN] = k.n, s[kFSC] = k.c, s[kFSRho0] = k.rho0, s[kFSRadicand0] = k.radicand0;
    s[kFSROverN] = k.n != 0 ? s[kRadius] / k.n : 0;
    return 0;
  }
  s[kFM1] = k.m1, s[kFM2] = k.m2, s[kFOneMinusE2] = 1 - s[kEcc2];
  s[kFQ0] = k.q0, s[kFQ1] = k.q1, s[kFQ2] = k.q2;
  s[kFN] = k.n, s[kFC] = k.c, s[kFRho0] = k.rho0, s[kFRadicand0] = k.radicand0;
  s[kFAOverN] = k.n != 0 ? s[kSemiMajor] / k.n : 0;
  authalic::StoreQSeries(p, kFQSeries, s[kEcc2]);
  StoreLocalRadicand(p, k);
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  conic::OrderParallels(p);
  const Cone k = MakeCone(p);
  double* s = p->slot;
  if (EllipseCode(p) == 0) {
    s[kISN] = k.n, s[kISC] = k.c, s[kISRho0] = k.rho0;
    s[kISNOverR] = s[kRadius] != 0 ? k.n / s[kRadius] : 0;
    s[kISTwoN] = 2 * k.n;
    return 0;
  }
  s[kIOneMinusE2] = s[kIOneMinusE2b] = 1 - s[kEcc2];
  s[kIQ0] = k.q0, s[kIQ1] = k.q1, s[kIQ2] = k.q2;
  s[kIN] = k.n, s[kIC] = k.c, s[kIRho0] = k.rho0;
  s[kIM1] = k.m1, s[kIM2] = k.m2;
  s[kIQp] = authalic::Qp(s[kEcc], s[kEcc2]);
  authalic::Store(p, kISeries, authalic::SeriesCoefficients(p));
  // Products in place of the point routine's divisions.
  s[kIInverseN] = k.n != 0 ? 1 / k.n : 0;
  s[kINOverA2] = k.n / s[kSemiMajor] * (k.n / s[kSemiMajor]);
  s[kIInverseQp] = s[kIQp] != 0 ? 1 / s[kIQp] : 0;
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const bool sphere = EllipseCode(p) == 0;
  const double n = p->slot[sphere ? kFSN : kFN];
  if (n == 0 || (sphere && !(p->slot[kRadius] > 0))) return -1;
  const double c = p->slot[sphere ? kFSC : kFC];
  const double rho0 = p->slot[sphere ? kFSRho0 : kFRho0];
  double radicand;
  if (!sphere && local::At<13>(p->slot + kFLocalRadicand, pt.phi, &radicand)) {
    double sin_theta, cos_theta;
    narrow::SinCos(n * pt.dlam_w, &sin_theta, &cos_theta);
    conic::Place(out_en, OriginSign(p->slot[kFAOverN] * std::sqrt(radicand), p->slot[kY0]), rho0, sin_theta,
                 cos_theta);
    return 0;
  }
  // The latitude's and the apex angle's sines and cosines in one go.
  double sin_phi, cos_phi, sin_theta, cos_theta;
  narrow::SinCos2(pt.phi, n * pt.dlam_w, &sin_phi, &cos_phi, &sin_theta, &cos_theta);
  double rho;
  if (sphere) {
    rho = p->slot[kFSROverN] * std::sqrt(kernel::NonNegative(c - 2 * n * sin_phi));
  } else {
    const double e2 = p->slot[kEcc2];
    const double q = authalic::QSeriesHolds(sin_phi, e2) ? authalic::QSeries(sin_phi, p, kFQSeries)
                                                         : authalic::QFast(sin_phi, p->slot[kEcc], e2);
    rho = p->slot[kFAOverN] * std::sqrt(kernel::NonNegative(c - n * q));
  }
  rho = OriginSign(rho, p->slot[kY0]);
  conic::Place(out_en, rho, rho0, sin_theta, cos_theta);
  return 0;
}

// The latitude of q by Newton steps, until a step is below 1e-7 radians
// or after 1024 steps (the last value stands). They start from the
// authalic latitude's series, beta = asin(q / qp) plus terms to e^6, whose
// error (of order e^8) the first step already squares away; the start's
// sine and cosine are beta's turned through the series' few 1e-3 (`fast`:
// away from the poles, with q / qp as a product).
double LatitudeOfQ(double q, bool fast, LLNE_PARAMS* p) {
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2], one_minus_e2 = p->slot[kIOneMinusE2];
  const double qp = p->slot[kIQp];
  const double sin_beta = authalic::ClampUnit(qp == 0 ? q / 2 : fast ? q * p->slot[kIInverseQp] : q / qp);
  const double cos_beta = std::sqrt((1 - sin_beta) * (1 + sin_beta));
  if (cos_beta == 0) {  // a pole: no step is defined there
    p->slot[kIStep] = p->slot[kISteps] = 0;
    return std::copysign(kHalfPi, sin_beta);
  }
  const authalic::Series k = authalic::Load(p, kISeries);
  const double series = footpoint::SineSeries(sin_beta, cos_beta, k.c2, k.c4, k.c6);
  double phi = kernel::Asin(sin_beta) + series;
  double s = sin_beta, c = cos_beta;
  const bool turned = fast && std::fabs(series) <= turn::kMaxTurn;
  if (turned) turn::Turn(-series, &s, &c);
  int i = 0;
  double step = 0;
  // step = w^2 / 2cos(phi) (q / (1 - e^2) - sin(phi) / w + l(phi)) with
  // w = 1 - e^2 sin^2(phi) (never 0), as one quotient; q / (1 - e^2) is the
  // same for every step. Near a pole, where the steps only creep towards
  // the root, they keep the two quotients and their rounding.
  const double q_scaled = q / one_minus_e2;
  for (; i < kMaxSteps; ++i) {
    if (i > 0 || !turned) SinCos(phi, &s, &c);
    const double cos2 = 2 * c;
    const double w = 1 - e2 * s * s;
    const double l = authalic::LogTerm(s, e);
    if (std::fabs(c) > kPolarCos)
      step = w * (w * (q_scaled + l) - s) / cos2;
    else
      step = cos2 != 0 ? w * w / cos2 * (q_scaled - (w != 0 ? s / w : 0) + l) : 0;
    phi += step;
    if (!(std::fabs(step) >= kStop)) break;
  }
  p->slot[kIStep] = step;
  p->slot[kISteps] = i;
  return phi;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const bool sphere = EllipseCode(p) == 0;
  const double n = p->slot[sphere ? kISN : kIN];
  const double c = p->slot[sphere ? kISC : kIC];
  const double rho0 = p->slot[sphere ? kISRho0 : kIRho0];
  if (n == 0 || (sphere && !(p->slot[kRadius] > 0))) {
    *lon_deg = *lat_deg = NAN;
    return;
  }
  const conic::Polar polar = conic::ToPolar(x, y, rho0, n, p->slot[kY0] < 0);
  *lon_deg = (p->slot[kMeridian] + (sphere ? polar.theta / n : polar.theta * p->slot[kIInverseN])) * kRadToDeg;
  double phi;
  if (sphere) {
    const double rn = polar.rho * p->slot[kISNOverR];
    phi = std::asin(authalic::ClampUnit((c - rn * rn) / p->slot[kISTwoN]));
  } else {
    // q from x and y with products, without waiting on the root; within 8
    // degrees of a pole, where the last bit of q moves the latitude by
    // 1e-6 degrees, as the root's square and two quotients.
    const double dy = rho0 - y;
    double q = (c - (x * x + dy * dy) * p->slot[kINOverA2]) * p->slot[kIInverseN];
    const bool near_pole = !(std::fabs(q * p->slot[kIInverseQp]) <= kPolarSinBeta);
    if (near_pole) {
      const double a = p->slot[kSemiMajor];
      q = (c - polar.rho * polar.rho * n * n / (a * a)) / n;
    }
    p->slot[kIRho] = polar.rho;
    p->slot[kIQ] = q;
    phi = LatitudeOfQ(q, !near_pole, p);
  }
  *lat_deg = phi * kRadToDeg;
}

}  // namespace

const ProjectionFamily kAlbersEqualAreaConic = {check::CheckParallelsMeridianOrigin, ForwardSetUp, InverseSetUp,
                                                Forward, Inverse};

}  // namespace llne
