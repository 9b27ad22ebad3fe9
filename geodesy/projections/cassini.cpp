// Cassini (family 5), on the ellipsoid (series) or the sphere (ellipse code
// 0, exact). Record: central meridian, origin latitude in geo_y0. No false
// origin. The ellipsoid projects within 4 degrees of the central meridian;
// on the sphere, latitudes within a degree of the equator project within 89
// degrees of it, where the meridian 90 degrees away is not yet reached.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

// Both blocks, ellipsoid.
constexpr int kE0 = 5;  // e0 to e3 in 5 to 8
constexpr int kM0 = 35;
// Forward block.
constexpr int kFwdOneMinusE2 = 9;
constexpr int kFwdLonMax = 69, kFwdLonMin = 70;
constexpr int kFwdLonDeg = 73;  // work: the input longitude
// Inverse block, ellipsoid.
constexpr int kInvE1Prime = 9;  // e1', then J1 to J4 in 10 to 13
constexpr int kInvJ1 = 10;
constexpr int kInvAOneMinusE2 = 14;
constexpr int kInvFootpoint = 52;  // work: the footpoint latitude

// Latitudes within a minute of a pole are taken at that minute (sphere).
constexpr double kPoleMinuteDeg = 89.98333333;
constexpr double kPoleMinute = 1.570505438528053;

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  const bool sphere = EllipseCode(p) == 0;
  const double reach = sphere ? 89 : 4;
  p->slot[kFwdLonMax] = p->slot[kMeridianDeg] + reach;
  p->slot[kFwdLonMin] = p->slot[kMeridianDeg] - reach;
  if (!sphere) {
    footpoint::StoreMeridian(p, kE0, kM0);
    p->slot[kFwdOneMinusE2] = 1 - p->slot[kEcc2];
  }
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (EllipseCode(p) == 0) return 0;
  footpoint::StoreMeridian(p, kE0, kM0);
  footpoint::Store(p, kInvE1Prime);
  p->slot[kInvAOneMinusE2] = p->slot[kSemiMajor] * (1 - p->slot[kEcc2]);
  return 0;
}

bool OutsideWindow(const ForwardPoint& pt, const LLNE_PARAMS* p) {
  return pt.lon_deg > p->slot[kFwdLonMax] || pt.lon_deg < p->slot[kFwdLonMin];
}

int EllipsoidForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (OutsideWindow(pt, p)) return -1;
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2];
  const double phi = pt.phi;
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi), tan_phi = std::tan(phi);
  const double w = 1 - e2 * sin_phi * sin_phi;
  const double n = w > 0 ? a / std::sqrt(w) : 0;
  const double t = tan_phi * tan_phi;
  const double A = pt.dlam_w * cos_phi;
  const double one_minus_e2 = p->slot[kFwdOneMinusE2];
  const double c = one_minus_e2 != 0 ? e2 * cos_phi * cos_phi / one_minus_e2 : 0;
  const double m = footpoint::Meridian(p, kE0, phi);
  const double A2 = A * A;
  out_en[0] = n * (A - t * A * A2 / 6 - (8 - t + 8 * c) * t * A * A2 * A2 / 120);
  out_en[1] = m - p->slot[kM0] + n * tan_phi * (A2 / 2 + (5 - t + 6 * c) * A2 * A2 / 24);
  return 0;
}

// Near the equator the angle below turns through the meridian 90 degrees
// away, hence the window there; the latitude itself is projected as given.
int SphereForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double phi = pt.phi;
  const double phi_deg = pt.lat_deg;
  if (phi_deg > kPoleMinuteDeg) phi = kPoleMinute;
  if (phi_deg < -kPoleMinuteDeg) phi = -kPoleMinute;
  if (phi_deg > -1 && phi_deg < 1 && OutsideWindow(pt, p)) return -1;
  const double r = p->slot[kRadius];
  double b = std::cos(phi) * std::sin(pt.dlam_w);
  if (b > 1) b = 1;
  if (b < -1) b = -1;
  const double t = std::tan(phi);
  double c = std::cos(pt.dlam_w);
  if (std::fabs(c) <= 1e-8) c = 0;
  const double angle = (t == 0 && c == 0) ? 0 : std::atan2(t, c);
  out_en[0] = r * std::asin(b);
  out_en[1] = r * (angle - p->slot[kY0]);
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  p->slot[kFwdLonDeg] = pt.lon_deg;
  return EllipseCode(p) != 0 ? EllipsoidForward(out_en, pt, p) : SphereForward(out_en, pt, p);
}

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2];
  const double lam0 = p->slot[kMeridian];
  const double mu = (p->slot[kM0] + y) / (a * p->slot[kE0]);
  const double phi1 = footpoint::Latitude(p, kInvJ1, mu);
  p->slot[kInvFootpoint] = phi1;
  if (phi1 == kHalfPi || phi1 == -kHalfPi) {
    *lat_deg = phi1 > 0 ? 90 : -90;
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1), tan1 = std::tan(phi1);
  const double t1 = tan1 * tan1;
  const double w = 1 - e2 * sin1 * sin1;
  const double n1 = w > 0 ? a / std::sqrt(w) : 0;
  const double r1 = w > 0 ? p->slot[kInvAOneMinusE2] / (w * std::sqrt(w)) : 0;
  const double d = n1 != 0 ? x / n1 : 0;
  const double d2 = d * d;
  const double lat = r1 != 0 ? phi1 - (n1 * tan1 / r1) * (d2 / 2 - (1 + 3 * t1) * d2 * d2 / 24) : 0;
  const double dlam = (d - t1 * d * d2 / 3 + (1 + 3 * t1) * t1 * d * d2 * d2 / 15) / cos1;
  *lat_deg = lat * kRadToDeg;
  *lon_deg = (dlam + lam0) * kRadToDeg;
}

// Without a radius the latitude is not a number, which the frame reports.
void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double lam0 = p->slot[kMeridian];
  if (r == 0) {
    *lat_deg = NAN;
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  const double d = y / r + p->slot[kY0];
  const double u = x / r;
  double s = std::sin(d) * std::cos(u);
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  *lat_deg = std::asin(s) * kRadToDeg;
  const double tu = std::tan(u), cd = std::cos(d);
  *lon_deg = (tu == 0 && cd == 0) ? lam0 * kRadToDeg : (lam0 + std::atan2(tu, cd)) * kRadToDeg;
}

void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  if (EllipseCode(p) != 0)
    EllipsoidInverse(lon_deg, lat_deg, easting, northing, p);
  else
    SphereInverse(lon_deg, lat_deg, easting, northing, p);
}

int CheckCassini(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestY0(r), TailT(r, ellipse, false)});
}

}  // namespace

const ProjectionFamily kCassini = {CheckCassini, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
