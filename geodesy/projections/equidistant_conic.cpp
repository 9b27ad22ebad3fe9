// Equidistant conic (family 7), on the ellipsoid or the sphere (ellipse code
// 0). Record: standard parallels (used in rising order), central meridian,
// origin latitude in geo_y0. No false origin. The ellipsoid inverse takes
// the footpoint series once, without iteration.
//
// A cone with n = 0 (parallels symmetric about the equator) has no apex:
// its points are refused both ways.
#include <cmath>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/conic.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

// Both blocks, ellipsoid.
constexpr int kM1 = 5, kM2 = 6, kSmallM1 = 7, kSmallM2 = 8, kN = 9, kG = 10, kM0 = 35, kA0 = 36;
constexpr int kFRho0 = 11, kFM = 12;  // forward; kFM is work
constexpr int kIE1 = 11, kIAG = 12, kIAA0 = 13, kIRho0 = 14, kIJ1 = 28, kIM = 15, kIMu = 17;  // inverse
// Both blocks, sphere.
constexpr int kSN = 5, kSG = 6, kSRho0 = 7;

struct Cone {
  double n = 0, g = 0, rho0 = 0;
};

Cone SphereCone(const LLNE_PARAMS* p) {
  const double phi1 = p->slot[kParallel1], phi2 = p->slot[kParallel2];
  Cone k;
  k.n = phi1 == phi2 ? std::sin(phi1) : (std::cos(phi1) - std::cos(phi2)) / (phi2 - phi1);
  k.g = k.n != 0 ? std::cos(phi1) / k.n + phi1 : 0;
  k.rho0 = p->slot[kRadius] * (k.g - p->slot[kY0]);
  return k;
}

// The ellipsoid cone into the slots both blocks share; rho0 is returned.
double StoreEllipsoidCone(LLNE_PARAMS* p) {
  double* s = p->slot;
  const double a = s[kSemiMajor], phi1 = s[kParallel1], phi2 = s[kParallel2];
  const footpoint::MeridianSeries ser = footpoint::StoreSeries(p, kA0);
  s[kM0] = footpoint::MeridianDistance(a, ser, s[kY0]);
  s[kM1] = footpoint::MeridianDistance(a, ser, phi1);
  s[kM2] = footpoint::MeridianDistance(a, ser, phi2);
  s[kSmallM1] = conformal::M(phi1, s[kEcc2]);
  s[kSmallM2] = conformal::M(phi2, s[kEcc2]);
  if (phi1 == phi2)
    s[kN] = std::sin(phi1);
  else
    s[kN] = s[kM2] != s[kM1] ? a * (s[kSmallM1] - s[kSmallM2]) / (s[kM2] - s[kM1]) : 0;
  s[kG] = s[kN] != 0 ? s[kSmallM1] / s[kN] + s[kM1] / a : 0;
  return a * s[kG] - s[kM0];
}

void StoreSphereCone(LLNE_PARAMS* p) {
  const Cone k = SphereCone(p);
  p->slot[kSN] = k.n;
  p->slot[kSG] = k.g;
  p->slot[kSRho0] = k.rho0;
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  conic::OrderParallels(p);
  conic::StoreOriginAndMeridian(p, p->slot[kY0]);
  if (EllipseCode(p) == 0)
    StoreSphereCone(p);
  else
    p->slot[kFRho0] = StoreEllipsoidCone(p);
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  conic::OrderParallels(p);
  if (EllipseCode(p) == 0) {
    StoreSphereCone(p);
    return 0;
  }
  double* s = p->slot;
  s[kIRho0] = StoreEllipsoidCone(p);
  const footpoint::FootpointSeries f = footpoint::FootpointCoefficients(p);
  s[kIE1] = f.e1;
  s[kIJ1] = f.j1, s[kIJ1 + 1] = f.j2, s[kIJ1 + 2] = f.j3, s[kIJ1 + 3] = f.j4;
  s[kIAG] = s[kSemiMajor] * s[kG];
  s[kIAA0] = s[kSemiMajor] * s[kA0];
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double* s = p->slot;
  if (EllipseCode(p) == 0) {
    if (s[kSN] == 0 || !(s[kRadius] > 0)) return -1;
    conic::Place(out_en, s[kRadius] * (s[kSG] - pt.phi), s[kSRho0], s[kSN] * pt.dlam_w);
    return 0;
  }
  if (s[kN] == 0) return -1;
  s[kFM] = footpoint::Meridian(p, kA0, pt.phi);
  conic::Place(out_en, s[kSemiMajor] * s[kG] - s[kFM], s[kFRho0], s[kN] * pt.dlam_w);
  return 0;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  double* s = p->slot;
  const bool sphere = EllipseCode(p) == 0;
  const double n = s[sphere ? kSN : kN];
  if (n == 0 || (sphere && !(s[kRadius] > 0))) {
    *lon_deg = *lat_deg = NAN;
    return;
  }
  const conic::Polar polar = conic::ToPolar(x, y, s[sphere ? kSRho0 : kIRho0], n, n < 0);
  *lon_deg = (s[kMeridian] + polar.theta / n) * kRadToDeg;
  if (sphere) {
    *lat_deg = (s[kSG] - polar.rho / s[kRadius]) * kRadToDeg;
    return;
  }
  s[kIM] = s[kIAG] - polar.rho;
  s[kIMu] = s[kIAA0] != 0 ? s[kIM] / s[kIAA0] : 0;
  *lat_deg = footpoint::Latitude(p, kIJ1, s[kIMu]) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kEquidistantConic = {check::CheckParallelsMeridianOrigin, ForwardSetUp, InverseSetUp, Forward,
                                            Inverse};

}  // namespace llne
