// Bonne (family 4), on the ellipsoid or the sphere (ellipse code 0).
// Record: central meridian, standard parallel in geo_parallel1. No false
// origin. The ellipsoid inverse takes the footpoint series once.
//
// With the standard parallel on the equator the cone becomes a cylinder and
// the projection its limit, the sinusoidal: easting a m(phi) dlam (R dlam
// cos phi on the sphere), northing M(phi) (R phi).
#include <cmath>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

// Both blocks, ellipsoid: A0 to A6, M1, m1.
constexpr int kA0 = 5, kM1 = 9, kSmallM1 = 10;
constexpr int kFApex = 11, kFApexPlusM1 = 12, kFM = 13, kFSmallM = 14, kFE = 15;  // forward (13-15 work)
constexpr int kSFE = 5;                                                           // forward work, sphere
constexpr int kIApexPlusM1 = 11, kIE1 = 12, kIJ1 = 13, kIRho = 17, kIMu = 18, kIPhi = 19, kISmallM = 20;  // inverse
constexpr int kSin1 = 21, kTan1 = 22;  // both blocks and forms: sin and tan of the standard parallel

// The standard parallel's sine and tangent, which every point uses.
void StoreParallel(LLNE_PARAMS* p) {
  p->slot[kSin1] = std::sin(p->slot[kParallel1]);
  p->slot[kTan1] = std::tan(p->slot[kParallel1]);
}

// a m1 / sin phi1, the radius of the standard parallel; 0 on the equator.
double ApexDistance(const LLNE_PARAMS* p) {
  const double s = p->slot[kSin1];
  return s != 0 ? p->slot[kSemiMajor] * p->slot[kSmallM1] / s : 0;
}

void StoreEllipsoid(LLNE_PARAMS* p) {
  double* s = p->slot;
  const footpoint::MeridianSeries ser = footpoint::StoreSeries(p, kA0);
  s[kM1] = footpoint::MeridianDistance(s[kSemiMajor], ser, s[kParallel1]);
  s[kSmallM1] = conformal::M(s[kParallel1], s[kEcc2]);
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kParallel1] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  StoreParallel(p);
  if (EllipseCode(p) == 0) return 0;
  StoreEllipsoid(p);
  p->slot[kFApex] = ApexDistance(p);
  p->slot[kFApexPlusM1] = p->slot[kFApex] + p->slot[kM1];
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  StoreParallel(p);
  if (EllipseCode(p) == 0) return 0;
  StoreEllipsoid(p);
  p->slot[kIApexPlusM1] = ApexDistance(p) + p->slot[kM1];
  footpoint::Store(p, kIE1);
  return 0;
}

bool OnEquator(const LLNE_PARAMS* p) { return p->slot[kSin1] == 0; }

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double* s = p->slot;
  const double phi = pt.phi, dlam = pt.dlam_w, phi1 = s[kParallel1];
  if (std::fabs(phi1) == kHalfPi && phi == phi1) {
    out_en[0] = out_en[1] = 0;
    return 0;
  }
  const bool sphere = EllipseCode(p) == 0;
  if (sphere && !(s[kRadius] > 0)) return -1;
  if (OnEquator(p)) {
    const double r = sphere ? s[kRadius] : s[kSemiMajor];
    out_en[0] = r * dlam * (sphere ? std::cos(phi) : conformal::M(phi, s[kEcc2]));
    out_en[1] = sphere ? r * phi : footpoint::Meridian(p, kA0, phi);
    return 0;
  }
  double rho, arc, apex;
  if (sphere) {
    const double r = s[kRadius];
    apex = r / s[kTan1];
    rho = r * (1 / s[kTan1] + phi1 - phi);
    arc = r * dlam * std::cos(phi);
  } else {
    apex = s[kFApex];
    s[kFM] = footpoint::Meridian(p, kA0, phi);
    s[kFSmallM] = conformal::M(phi, s[kEcc2]);
    rho = s[kFApexPlusM1] - s[kFM];
    arc = s[kSemiMajor] * s[kFSmallM] * dlam;
  }
  const double e = rho != 0 ? arc / rho : 0;
  s[sphere ? kSFE : kFE] = e;
  out_en[0] = rho * std::sin(e);
  out_en[1] = apex - rho * std::cos(e);
  return 0;
}

// The longitude of a point at radius rho on the cone of the standard
// parallel phi1, with the arc length per radian of longitude `scale` on its
// parallel (t is the northing measured from the apex).
double ConeLongitude(double lam0, double rho, double x, double t, double phi1, double scale) {
  if (phi1 < 0) x = -x, t = -t;
  const double angle = (x == 0 && t == 0) ? 0 : std::atan2(x, t);
  return lam0 + rho * angle / scale;
}

void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double r = p->slot[kRadius], lam0 = p->slot[kMeridian], phi1 = p->slot[kParallel1];
  double phi, lam = lam0;
  if (OnEquator(p)) {
    phi = y / r;
    if (std::fabs(phi) < kHalfPi) lam = lam0 + x / (r * std::cos(phi));
  } else {
    const double tan1 = p->slot[kTan1];
    const double t = r / tan1 - y;
    const double rho = std::copysign(std::sqrt(x * x + t * t), phi1);
    phi = 1 / tan1 + phi1 - rho / r;
    if (std::fabs(phi) < kHalfPi) lam = ConeLongitude(lam0, rho, x, t, phi1, r * std::cos(phi));
  }
  *lat_deg = phi * kRadToDeg;
  *lon_deg = std::fabs(*lat_deg) == 90 ? lam0 * kRadToDeg : lam * kRadToDeg;
}

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  double* s = p->slot;
  const double a = s[kSemiMajor], lam0 = s[kMeridian], phi1 = s[kParallel1];
  const double aa0 = a * s[kA0];
  const bool equator = OnEquator(p);
  const double apex = equator ? 0 : s[kIApexPlusM1] - s[kM1];
  const double t = apex - y;
  if (!equator) s[kIRho] = std::copysign(std::sqrt(x * x + t * t), phi1);
  s[kIMu] = aa0 != 0 ? (equator ? y : s[kIApexPlusM1] - s[kIRho]) / aa0 : 0;
  const double phi = footpoint::Latitude(p, kIJ1, s[kIMu]);
  s[kIPhi] = phi;
  s[kISmallM] = conformal::M(phi, s[kEcc2]);
  *lat_deg = phi * kRadToDeg;
  if (std::fabs(*lat_deg) >= 90) {
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  const double scale = a * s[kISmallM];
  const double lam = equator ? lam0 + x / scale : ConeLongitude(lam0, s[kIRho], x, t, phi1, scale);
  *lon_deg = lam * kRadToDeg;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  if (EllipseCode(p) == 0 && !(p->slot[kRadius] > 0))
    *lon_deg = *lat_deg = NAN;
  else if (EllipseCode(p) == 0)
    SphereInverse(lon_deg, lat_deg, x, y, p);
  else
    EllipsoidInverse(lon_deg, lat_deg, x, y, p);
}

}  // namespace

const ProjectionFamily kBonne = {check::CheckMeridianParallel, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
