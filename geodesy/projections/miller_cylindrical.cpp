// Miller cylindrical (family 19), on the sphere of geo_radius whatever the
// ellipse code: Mercator's spacing of the parallels for 0.8 phi, stretched
// by 1 / 0.8. Every point projects, the poles too.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

constexpr int kInvOffset = 5;  // 112.5 degrees: 2.5 times the 45 of pi/4

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kInvOffset] = 112.5;
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  double t = std::tan(0.7853981633974483 + 0.4 * pt.phi);
  if (t <= 0) t = 1;
  out_en[0] = r * pt.dlam_w;
  out_en[1] = r * std::log(t) / 0.8;
  return 0;
}

// Without a radius the latitude is not a number, which the frame reports.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  *lat_deg = r != 0 ? 2.5 * std::atan(std::exp(0.8 * northing / r)) * kRadToDeg - p->slot[kInvOffset] : NAN;
  *lon_deg = (easting / r + p->slot[kMeridian]) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kMillerCylindrical = {check::CheckMeridianSphere, ForwardSetUp, InverseSetUp, Forward,
                                             Inverse};

}  // namespace llne
