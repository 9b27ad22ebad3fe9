// RD projection (family 42), the Dutch double projection: the ellipsoid
// onto a Gaussian sphere (conformal), the sphere onto the plane by an
// oblique stereographic projection centred on the origin.
//
// The sphere's constants are fixed (those of Bessel 1841); the ellipsoid is
// the record's: with ellipse code 10 this is the Dutch national grid, with
// the sphere (ellipse code 0, e = 0) the grid lies about 20 km north of it.
// Record: the central meridian, the false easting and northing.
#include <cmath>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

constexpr int kN = 5;   // n, the longitude factor of the sphere
constexpr int kM = 6;   // m, the latitude offset of the sphere
constexpr int kB0 = 7;  // latitude of the origin on the sphere, radians
constexpr int kFalseEasting = 33, kFalseNorthing = 34;
constexpr double kSphereRadius = 6382644.571;
constexpr double kScale = 0.9999079;

constexpr int kSinHalfB0 = 8, kCosHalfB0 = 9, kSinB0 = 10, kCosB0 = 11;  // of the sphere's origin latitude
constexpr int kKR = 12;                                                  // k R, metres
constexpr int kSeries = 13;  // the series from the conformal latitude, 13 to 16

int SetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  p->slot[kN] = 1.00047585668;
  p->slot[kM] = 0.003773953832;
  p->slot[kB0] = 0.9096847567472088;
  p->slot[kFalseEasting] = rec->false_easting;
  p->slot[kFalseNorthing] = rec->false_northing;
  p->slot[kScaleFactor] = kScale;
  p->slot[kRadius] = kSphereRadius;
  SinCos(p->slot[kB0] / 2, &p->slot[kSinHalfB0], &p->slot[kCosHalfB0]);
  SinCos(p->slot[kB0], &p->slot[kSinB0], &p->slot[kCosB0]);
  p->slot[kKR] = kScale * kSphereRadius;
  conformal::StoreSeries8(p, kSeries);
  return 0;
}

// atanh(s) = sign(s) ln((1 + |s|) / cos phi) from sin phi and cos phi: one
// logarithm, and no cancellation in 1 - |s| near the poles.
double AtanhOfSine(double s, double c) {
  const double v = std::log((1 + std::fabs(s)) / c);
  return s < 0 ? -v : v;
}

// atanh x for the small arguments e sin(phi) of an earth ellipsoid (the
// series of conformal.h, its powers in parallel), the library function
// beyond.
double AtanhSmall(double x) {
  if (!(std::fabs(x) < 0.09)) return std::atanh(x);
  return conformal::AtanhSmall(x);
}

// tanh d for the small corrections d = e atanh(e sin phi) (its series to
// d^11), the library function beyond.
double TanhSmall(double d) {
  if (!(std::fabs(d) <= 0.01)) return std::tanh(d);
  const double z = d * d;
  return d * (1 + z * (-1.0 / 3 + z * (2.0 / 15 + z * (-17.0 / 315 + z * (62.0 / 2835 - z * (1382.0 / 155925))))));
}

// The sphere's latitude b of the ellipsoid's phi is b = 2 atan(E) - pi/2
// with E = exp(n q + m), q the isometric latitude: sin b = (E^2 - 1) / D,
// cos b = 2E / D with D = E^2 + 1, and the half angles of b - b0 are
// sin((b - b0)/2) = ((E - 1) cos(b0/2) - (E + 1) sin(b0/2)) / sqrt(2D),
// cos((b - b0)/2) = ((E + 1) cos(b0/2) + (E - 1) sin(b0/2)) / sqrt(2D),
// without the arctangent. With L = n dlam and
// h = sin^2(psi/2) = sin^2((b - b0)/2) + cos b cos b0 sin^2(L/2) for the
// point's distance psi from the origin on the sphere, the oblique
// stereographic projection is
// x = kR cos b sin L / (1 - h), y = kR (sin(b - b0) + 2 sin b0 cos b sin^2(L/2)) / (1 - h),
// that is, with H = D h, kR 2E sin L / (D - H) and
// kR (num num2 + 4E sin b0 sin^2(L/2)) / (D - H) for the numerators num,
// num2 of the half angles: one division, no root, no arctangent, and the
// difference from the origin formed from half angles so that it keeps its
// digits near the origin. The origin itself is the false origin.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double* k = p->slot;
  // The latitude's and the half longitude's sines and cosines in one go.
  double s, c, sin_half_lam, cos_half_lam;
  SinCos2(pt.phi, k[kN] * pt.dlam / 2, &s, &c, &sin_half_lam, &cos_half_lam);
  const double e = k[kEcc];
  const double q = AtanhOfSine(s, c) - e * AtanhSmall(e * s);
  const double big = std::exp(k[kN] * q + k[kM]);
  const double sin2_half_lam = sin_half_lam * sin_half_lam;
  double d, num_x, num_y, h;  // D, the numerators of x and y over kR, H
  if (!std::isfinite(big)) {    // the north pole: b = pi/2, E taken as D = 1, cos b = 0
    const double s1 = k[kCosHalfB0] - k[kSinHalfB0], s2 = k[kCosHalfB0] + k[kSinHalfB0];
    d = 1, num_x = 0, num_y = s1 * s2, h = s1 * s1 / 2;
  } else {
    const double num = (big - 1) * k[kCosHalfB0] - (big + 1) * k[kSinHalfB0];
    const double num2 = (big + 1) * k[kCosHalfB0] + (big - 1) * k[kSinHalfB0];
    const double two_e_sin2 = 2 * big * sin2_half_lam;
    d = big * big + 1;
    num_x = 2 * big * 2 * sin_half_lam * cos_half_lam;
    num_y = num * num2 + 2 * k[kSinB0] * two_e_sin2;
    h = num * num / 2 + two_e_sin2 * k[kCosB0];
  }
  if (h == 0) {
    out_en[0] = k[kFalseEasting];
    out_en[1] = k[kFalseNorthing];
    return 0;
  }
  const double f = k[kKR] / (d - h);
  out_en[0] = f * num_x + k[kFalseEasting];
  out_en[1] = f * num_y + k[kFalseNorthing];
  return 0;
}

// The false origin gives the origin back. With tau = tan(psi/2) = r / 2kR
// and g = 1 / (1 + tau^2), the azimuth's sine and cosine times sin psi are
// x g / kR and y g / kR, and cos psi = 2g - 1: no root and no division by
// r.
//
// The ellipsoid's latitude phi solves sin(phi) = tanh(w + e atanh(e sin phi)),
// w = (atanh(sin b) - m) / n: chi with sin chi = tanh w and cos chi = sech w
// is its conformal latitude. The series from chi (to e^8, within 1e-12
// radians) starts two fixed steps sin(phi) = (tanh w + tanh d) / (1 + tanh w tanh d),
// d = e atanh(e sin phi), each of which shrinks the error e^2 times.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double* k = p->slot;
  const double x = easting - k[kFalseEasting];
  const double y = northing - k[kFalseNorthing];
  const double kr = k[kKR];
  const double tau2 = (x * x + y * y) / (4 * kr * kr);
  const double g = 1 / (1 + tau2);
  const double gk = g / kr;
  const double sin_b = std::fmax(-1.0, std::fmin(1.0, y * gk * k[kCosB0] + k[kSinB0] * (2 * g - 1)));
  const double cos_b = std::sqrt((1 - sin_b) * (1 + sin_b));
  const double sin_lam = cos_b != 0 ? std::fmax(-1.0, std::fmin(1.0, x * gk / cos_b)) : 0;
  const double n = k[kN];
  *lon_deg = (std::asin(sin_lam) / n + k[kMeridian]) * kRadToDeg;
  const double w = (AtanhOfSine(sin_b, cos_b) - k[kM]) / n;
  // tanh w = (E^2 - 1) / (E^2 + 1), sech w = 2E / (E^2 + 1) with E = exp w;
  // the pole where the exponential overflows or vanishes.
  const double big = std::exp(w);
  double s;
  if (std::isnan(big)) {
    s = big;
  } else if (std::isinf(big) || big == 0) {
    s = big == 0 ? -1 : 1;
  } else {
    const double inv = 1 / (big * big + 1);
    const double sin_chi = (big * big - 1) * inv, cos_chi = 2 * big * inv;
    const conformal::Series8 ser = conformal::LoadSeries8(p, kSeries);
    // sin(chi + delta) with the small delta's sine and cosine by their series.
    const double delta = conformal::SeriesSum(ser, sin_chi, cos_chi), d2 = delta * delta;
    const double sin_d = delta * (1 - d2 * (1.0 / 6 - d2 * (1.0 / 120)));
    const double cos_d = 1 - d2 * (0.5 - d2 * (1.0 / 24 - d2 * (1.0 / 720)));
    s = sin_chi * cos_d + cos_chi * sin_d;
    const double e = k[kEcc];
    for (int i = 0; i < 2; ++i) {
      const double td = TanhSmall(e * AtanhSmall(e * s));
      s = (sin_chi + td) / (1 + sin_chi * td);
    }
  }
  *lat_deg = std::asin(std::fmax(-1.0, std::fmin(1.0, s))) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kRdProjection = {check::CheckMeridianOrigin, SetUp, SetUp, Forward, Inverse};

}  // namespace llne
