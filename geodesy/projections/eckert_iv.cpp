// Eckert IV (family 9), on the sphere of geo_radius whatever the ellipse
// code. Record: the central meridian; no false origin.
//
// The auxiliary angle theta solves
// theta + sin(theta) cos(theta) + 2 sin(theta) = (2 + pi/2) sin(phi);
// x = 2 / sqrt(pi (4 + pi)) R dlam (1 + cos theta),
// y = 2 sqrt(pi / (4 + pi)) R sin theta.
#include <algorithm>
#include <cmath>

#include "geodesy/projections/auxiliary_angle.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

const double kC = 2 + kHalfPi;
const double kXFactor = 2 / std::sqrt(kPi * (4 + kPi));
const double kYFactor = 2 * std::sqrt(kPi / (4 + kPi));

// With theta = pi/2 - u: the left side falls by
// g(u) = (2u - sin 2u) / 2 + 4 sin^2(u/2), g'(u) = 2 sin u (1 + sin u).
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double a = std::fabs(pt.phi);
  double u = 0;  // at the poles theta is pi/2
  if (pt.lat_deg != 90 && pt.lat_deg != -90) {
    const auto eval = [](double v) {
      double sh, ch;
      SinCos(v / 2, &sh, &ch);
      const double sv = 2 * sh * ch;
      return aux::GAndSlope{aux::UMinusSin(2 * v) / 2 + 4 * sh * sh, 2 * sv * (1 + sv)};
    };
    double sin_a, cos_a;
    SinCos(a, &sin_a, &cos_a);
    if (!aux::Solve(kC * aux::OneMinusSin(sin_a, cos_a), kHalfPi - a / 2, eval, &u, p)) return -1;
    p->slot[aux::kSignedStepSlot] = p->slot[aux::kStepSlot] * kRadToDeg;
  }
  double cos_theta, sin_theta;
  SinCos(u, &cos_theta, &sin_theta);
  sin_theta = std::copysign(sin_theta, pt.phi);
  const double r = p->slot[kRadius];
  p->slot[33] = kXFactor;
  p->slot[34] = kYFactor;
  out_en[0] = kXFactor * r * pt.dlam_w * (1 + cos_theta);
  out_en[1] = kYFactor * r * sin_theta;
  return 0;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double s = std::clamp(std::sqrt(4 + kPi) * y / (2 * std::sqrt(kPi) * r), -1.0, 1.0);
  const double theta = std::asin(s);
  const double cos_theta = std::cos(theta);
  const double sin_phi = std::clamp((theta + s * cos_theta + 2 * s) / kC, -1.0, 1.0);
  *lat_deg = std::asin(sin_phi) * kRadToDeg;
  *lon_deg = (p->slot[kMeridian] + std::sqrt(kPi * (4 + kPi)) * x / (2 * r * (1 + cos_theta))) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kEckertIV = {check::CheckMeridianParallelSphere, world::ForwardSetUp, NoFamilySetUp, Forward,
                                    Inverse};

}  // namespace llne
