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
#include "geodesy/trig.h"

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

// atanh x for the small arguments e sin(phi) of an earth ellipsoid (its
// series to x^17), the library function beyond.
double AtanhSmall(double x) {
  if (!(std::fabs(x) <= 0.1)) return std::atanh(x);
  const double z = x * x;
  return x * (1 + z * (1.0 / 3 + z * (1.0 / 5 + z * (1.0 / 7 + z * (1.0 / 9 + z * (1.0 / 11 + z * (1.0 / 13 +
                                                                                    z * (1.0 / 15 + z * (1.0 / 17)))))))));
}

// tanh d for the small corrections d = e atanh(e sin phi) (its series to
// d^11), the library function beyond.
double TanhSmall(double d) {
  if (!(std::fabs(d) <= 0.01)) return std::tanh(d);
  const double z = d * d;
  return d * (1 + z * (-1.0 / 3 + z * (2.0 / 15 + z * (-17.0 / 315 + z * (62.0 / 2835 - z * (1382.0 / 155925))))));
}

// The sphere's latitude b of the ellipsoid's phi, as tan(b/2 + pi/4) =
// exp(n q + m): b = 2 atan(E) - pi/2 gives sin b = (E^2 - 1) / (E^2 + 1),
// cos b = 2E / (E^2 + 1) and tan(b/2) = (E - 1) / (E + 1) without the
// arctangent.
struct SphereLatitude {
  double sin_b, cos_b, tan_half_b;
};
SphereLatitude ToSphere(double phi, const LLNE_PARAMS* p) {
  const double e = p->slot[kEcc];
  double s, c;
  SinCos(phi, &s, &c);
  const double q = std::atanh(s) - e * AtanhSmall(e * s);
  const double big = std::exp(p->slot[kN] * q + p->slot[kM]);
  if (!std::isfinite(big)) return {1, 0, 1};  // the north pole
  const double big2 = big * big;
  return {(big2 - 1) / (big2 + 1), 2 * big / (big2 + 1), (big - 1) / (big + 1)};
}

// The origin itself has no azimuth: it is the false origin. The half
// distance comes from half angles so that it keeps its digits near the
// origin.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const SphereLatitude sb = ToSphere(pt.phi, p);
  const double b0 = p->slot[kB0];
  double sin_half_b0, cos_half_b0, sin_b0, cos_b0;
  SinCos(b0 / 2, &sin_half_b0, &cos_half_b0);
  SinCos(b0, &sin_b0, &cos_b0);
  // sin((b - b0) / 2) = (tan(b/2) cos(b0/2) - sin(b0/2)) cos(b/2).
  const double t = sb.tan_half_b;
  const double half_db = (t * cos_half_b0 - sin_half_b0) / std::sqrt(1 + t * t);
  double sin_half_lam, cos_half_lam;
  SinCos(p->slot[kN] * pt.dlam / 2, &sin_half_lam, &cos_half_lam);
  const double h = half_db * half_db + sin_half_lam * sin_half_lam * sb.cos_b * cos_b0;  // sin^2(psi/2)
  if (h == 0) {
    out_en[0] = p->slot[kFalseEasting];
    out_en[1] = p->slot[kFalseNorthing];
    return 0;
  }
  const double root_h = std::sqrt(h), root_1h = std::sqrt(1 - h);
  const double sin_psi = 2 * root_h * root_1h;
  const double cos_psi = 1 - 2 * h;
  const double sin_alpha = sb.cos_b * 2 * sin_half_lam * cos_half_lam / sin_psi;
  const double cos_alpha = (sb.sin_b - sin_b0 * cos_psi) / (cos_b0 * sin_psi);
  const double r = 2 * p->slot[kScaleFactor] * p->slot[kRadius] * root_h / root_1h;
  out_en[0] = r * sin_alpha + p->slot[kFalseEasting];
  out_en[1] = r * cos_alpha + p->slot[kFalseNorthing];
  return 0;
}

// The false origin gives the origin back. From the sphere's latitude to the
// ellipsoid's in five fixed steps sin(phi) = tanh(w + e atanh(e sin phi)),
// taken as (tanh w + tanh d) / (1 + tanh w tanh d).
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double x = easting - p->slot[kFalseEasting];
  const double y = northing - p->slot[kFalseNorthing];
  const double r = std::sqrt(x * x + y * y);
  const double sin_alpha = r != 0 ? x / r : 0;
  const double cos_alpha = r != 0 ? y / r : 1;
  // tan(psi / 2) = r / (2 k R).
  const double tau = r / (2 * p->slot[kScaleFactor] * p->slot[kRadius]);
  const double sin_psi = 2 * tau / (1 + tau * tau), cos_psi = (1 - tau) * (1 + tau) / (1 + tau * tau);
  double sin_b0, cos_b0;
  SinCos(p->slot[kB0], &sin_b0, &cos_b0);
  const double n = p->slot[kN];
  const double sin_b = std::fmax(-1.0, std::fmin(1.0, cos_alpha * cos_b0 * sin_psi + sin_b0 * cos_psi));
  const double cos_b = std::sqrt((1 - sin_b) * (1 + sin_b));
  const double sin_lam = cos_b != 0 ? std::fmax(-1.0, std::fmin(1.0, sin_alpha * sin_psi / cos_b)) : 0;
  *lon_deg = (std::asin(sin_lam) / n + p->slot[kMeridian]) * kRadToDeg;
  const double w = (std::atanh(sin_b) - p->slot[kM]) / n;
  const double e = p->slot[kEcc];
  const double tanh_w = std::tanh(w);
  double s = tanh_w;  // sin phi of phi = 2 atan(exp w) - pi/2
  for (int i = 0; i < 5; ++i) {
    const double td = TanhSmall(e * AtanhSmall(e * s));
    s = (tanh_w + td) / (1 + tanh_w * td);
  }
  *lat_deg = std::asin(std::fmax(-1.0, std::fmin(1.0, s))) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kRdProjection = {check::CheckMeridianOrigin, SetUp, SetUp, Forward, Inverse};

}  // namespace llne
