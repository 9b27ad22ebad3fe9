// Mollweide (family 25), on the sphere of geo_radius whatever the ellipse
// code. Record: the central meridian; no false origin.
//
// The auxiliary angle t = 2 theta solves t + sin t = pi sin(phi);
// x = (2 sqrt 2 / pi) R dlam cos theta, y = sqrt 2 R sin theta, with the
// roots of 8 and 2 to ten digits. The longitude difference is the wrapped
// one, as in the other world maps: every point lands inside the outline.
#include <algorithm>
#include <cmath>

#include "geodesy/projections/auxiliary_angle.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

constexpr double kRoot8 = 2.828427125;
constexpr double kRoot2 = 1.414213562;

int CheckMollweide(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestM(r), TailS(r)});
}

// With t = pi - u the left side falls by g(u) = u - sin u,
// g'(u) = 1 - cos u = 2 sin^2(u/2). At the poles t is pi. The steps start
// from t = pi sin(phi) / 2, the root's lower bound (t + sin t <= 2t), so
// that they approach the root from above in u.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double a = std::fabs(pt.phi);
  double u = 0;
  if (pt.lat_deg != 90 && pt.lat_deg != -90) {
    const auto eval = [](double v) {
      double sh, ch;
      SinCos(v / 2, &sh, &ch);
      return aux::GAndSlope{v < 1 ? aux::UMinusSin(v) : v - 2 * sh * ch, 2 * sh * sh};
    };
    double sin_a, cos_a;
    SinCos(a, &sin_a, &cos_a);
    if (!aux::Solve(kPi * aux::OneMinusSin(sin_a, cos_a), kPi - kHalfPi * sin_a, eval, &u, p)) return -1;
  }
  // theta = +-(pi/2 - u/2).
  double cos_theta, sin_theta;
  SinCos(u / 2, &cos_theta, &sin_theta);
  sin_theta = std::copysign(sin_theta, pt.phi);
  const double r = p->slot[kRadius];
  out_en[0] = kRoot8 / kPi * r * pt.dlam_w * cos_theta;
  out_en[1] = kRoot2 * r * sin_theta;
  return 0;
}

// sin 2 theta and cos theta from sin theta: two arcsines a point.
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double s = std::clamp(y / (kRoot2 * r), -1.0, 1.0);
  const double theta = std::asin(s);
  const double cos_theta = std::sqrt((1 - s) * (1 + s));
  const double sin_phi = std::clamp((2 * theta + 2 * s * cos_theta) / kPi, -1.0, 1.0);
  *lat_deg = std::asin(sin_phi) * kRadToDeg;
  const double lam0 = p->slot[kMeridian];
  if (std::fabs(std::fabs(*lat_deg) - 90) <= 1e-6)
    *lon_deg = lam0 * kRadToDeg;
  else
    *lon_deg = (lam0 + kPi * x / (kRoot8 * r * cos_theta)) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kMollweide = {CheckMollweide, world::ForwardSetUp, NoFamilySetUp, Forward, Inverse};

}  // namespace llne
