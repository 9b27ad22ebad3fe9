// Eckert VI (family 10), on the sphere of geo_radius whatever the ellipse
// code. Record: the central meridian; no false origin.
//
// The auxiliary angle theta solves theta + sin theta = (1 + pi/2) sin(phi);
// x = R dlam (1 + cos theta) / sqrt(2 + pi), y = 2 R theta / sqrt(2 + pi).
#include <algorithm>
#include <cmath>

#include "geodesy/projections/auxiliary_angle.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

const double kC = 1 + kHalfPi;
const double kRoot = std::sqrt(2 + kPi);

// With theta = pi/2 - u the left side falls by g(u) = u + 2 sin^2(u/2),
// g'(u) = 1 + sin u.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double a = std::fabs(pt.phi);
  const auto eval = [](double v) {
    double sh, ch;
    SinCos(v / 2, &sh, &ch);
    return aux::GAndSlope{v + 2 * sh * sh, 1 + 2 * sh * ch};
  };
  double sin_a, cos_a, u;
  SinCos(a, &sin_a, &cos_a);
  if (!aux::Solve(kC * aux::OneMinusSin(sin_a, cos_a), kHalfPi - a, eval, &u, p)) return -1;
  p->slot[aux::kSignedStepSlot] = p->slot[aux::kStepSlot] * kRadToDeg;
  const double theta = std::copysign(kHalfPi - u, pt.phi);
  const double r = p->slot[kRadius];
  double sin_u, cos_u;
  SinCos(u, &sin_u, &cos_u);
  out_en[0] = r * pt.dlam_w * (1 + sin_u) / kRoot;
  out_en[1] = 2 * r * theta / kRoot;
  return 0;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double theta = kRoot * y / (2 * r);
  const double sin_phi = std::clamp((theta + std::sin(theta)) / kC, -1.0, 1.0);
  *lat_deg = std::asin(sin_phi) * kRadToDeg;
  *lon_deg = (p->slot[kMeridian] + kRoot * x / (r * (1 + std::cos(theta)))) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kEckertVI = {check::CheckMeridianSphere, world::ForwardSetUp, NoFamilySetUp, Forward, Inverse};

}  // namespace llne
