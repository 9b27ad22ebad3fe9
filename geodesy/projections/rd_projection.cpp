// RD projection (family 42), the Dutch double projection: the ellipsoid
// onto a Gaussian sphere (conformal), the sphere onto the plane by an
// oblique stereographic projection centred on the origin.
//
// The sphere's constants are fixed (those of Bessel 1841); the ellipsoid is
// the record's: with ellipse code 10 this is the Dutch national grid, with
// the sphere (ellipse code 0, e = 0) the grid lies about 20 km north of it.
// Record: the central meridian, the false easting and northing.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

constexpr int kN = 5;   // n, the longitude factor of the sphere
constexpr int kM = 6;   // m, the latitude offset of the sphere
constexpr int kB0 = 7;  // latitude of the origin on the sphere, radians
constexpr int kFalseEasting = 33, kFalseNorthing = 34;
constexpr double kSphereRadius = 6382644.571;
constexpr double kScale = 0.9999079;

int SetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  p->slot[kN] = 1.00047585668;
  p->slot[kM] = 0.003773953832;
  p->slot[kB0] = 0.9096847567472088;
  p->slot[kFalseEasting] = rec->false_easting;
  p->slot[kFalseNorthing] = rec->false_northing;
  p->slot[kScaleFactor] = kScale;
  p->slot[kRadius] = kSphereRadius;
  return 0;
}

// The latitude on the sphere of the ellipsoid's phi.
double SphereLatitude(double phi, const LLNE_PARAMS* p) {
  const double e = p->slot[kEcc];
  const double s = std::sin(phi);
  const double q = std::atanh(s) - e * std::atanh(e * s);
  return 2 * std::atan(std::exp(p->slot[kN] * q + p->slot[kM])) - kHalfPi;
}

// The origin itself has no azimuth: it is the false origin.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double b = SphereLatitude(pt.phi, p);
  const double b0 = p->slot[kB0];
  const double lam = p->slot[kN] * pt.dlam;
  const double sb = std::sin((b - b0) / 2), sl = std::sin(lam / 2);
  const double cos_b = std::cos(b), cos_b0 = std::cos(b0);
  const double h = sb * sb + sl * sl * cos_b * cos_b0;  // sin^2 of half the distance psi
  if (h == 0) {
    out_en[0] = p->slot[kFalseEasting];
    out_en[1] = p->slot[kFalseNorthing];
    return 0;
  }
  const double root_h = std::sqrt(h), root_1h = std::sqrt(1 - h);
  const double sin_psi = 2 * root_h * root_1h;
  const double cos_psi = 1 - 2 * h;
  const double sin_alpha = cos_b * std::sin(lam) / sin_psi;
  const double cos_alpha = (std::sin(b) - std::sin(b0) * cos_psi) / (cos_b0 * sin_psi);
  const double r = 2 * p->slot[kScaleFactor] * p->slot[kRadius] * root_h / root_1h;
  out_en[0] = r * sin_alpha + p->slot[kFalseEasting];
  out_en[1] = r * cos_alpha + p->slot[kFalseNorthing];
  return 0;
}

// The false origin gives the origin back; five fixed steps from the sphere's
// latitude to the ellipsoid's.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double x = easting - p->slot[kFalseEasting];
  const double y = northing - p->slot[kFalseNorthing];
  const double r = std::hypot(x, y);
  const double sin_alpha = r != 0 ? x / r : 0;
  const double cos_alpha = r != 0 ? y / r : 1;
  const double psi = 2 * std::atan(r / (2 * p->slot[kScaleFactor] * p->slot[kRadius]));
  const double b0 = p->slot[kB0], n = p->slot[kN];
  const double sin_psi = std::sin(psi);
  const double sin_b = std::fmax(-1.0, std::fmin(1.0, cos_alpha * std::cos(b0) * sin_psi + std::sin(b0) * std::cos(psi)));
  const double cos_b = std::sqrt(1 - sin_b * sin_b);
  const double sin_lam = cos_b != 0 ? std::fmax(-1.0, std::fmin(1.0, sin_alpha * sin_psi / cos_b)) : 0;
  *lon_deg = (std::asin(sin_lam) / n + p->slot[kMeridian]) * kRadToDeg;
  const double w = (std::atanh(sin_b) - p->slot[kM]) / n;
  const double e = p->slot[kEcc];
  double phi = 2 * std::atan(std::exp(w)) - kHalfPi;
  for (int i = 0; i < 5; ++i) phi = std::asin(std::tanh(w + e * std::atanh(e * std::sin(phi))));
  *lat_deg = phi * kRadToDeg;
}

}  // namespace

const ProjectionFamily kRdProjection = {check::CheckMeridianOrigin, SetUp, SetUp, Forward, Inverse};

}  // namespace llne
