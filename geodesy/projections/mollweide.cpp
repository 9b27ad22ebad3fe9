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
#include "geodesy/projections/kernels.h"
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
// g'(u) = 1 - cos u = 2 sin^2(u/2). At the poles t is pi.
//
// The Newton steps start close enough to the root that the first step is
// the last: below 75 degrees from a table of u over |phi| (cubic Hermite
// between 512 intervals, within 2e-11 radians of the root); nearer the
// poles, where u falls like (pi/2 - |phi|)^(2/3), from the series
// u = w (1 + w^2/60 + w^4/1400) of the inverse of u - sin u = w^3/6.
constexpr double kTableEnd = 75 * kDegToRad;
constexpr int kIntervals = 512;
constexpr double kSpacing = kTableEnd / kIntervals;

aux::GAndSlope GOf(double v) {
  double sh, ch;
  SinCos(v / 2, &sh, &ch);
  return aux::GAndSlope{v < 0.5 ? aux::UMinusSin(v) : v - 2 * sh * ch, 2 * sh * sh};
}

// u at |phi| = i h, and its derivative du/d|phi| = -pi cos|phi| / (1 - cos u)
// times h, for the Hermite pieces.
struct StartTable {
  double u[kIntervals + 1], du[kIntervals + 1];
  StartTable() {
    for (int i = 0; i <= kIntervals; ++i) {
      const double a = i * kSpacing, r = kPi * (1 - std::sin(a));
      double v = kPi - kHalfPi * std::sin(a);
      for (int k = 0; k < 60; ++k) {
        const aux::GAndSlope g = GOf(v);
        const double step = (g.g - r) / g.slope;
        v -= step;
        if (std::fabs(step) < 1e-17) break;
      }
      u[i] = v;
      du[i] = -kPi * std::cos(a) / GOf(v).slope * kSpacing;
    }
  }
};

double StartValue(double a, double sin_a, double cos_a) {
  if (a < kTableEnd) {
    static const StartTable table;
    const double x = a * (1 / kSpacing);
    const int i = std::min(static_cast<int>(x), kIntervals - 1);
    const double t = x - i, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * table.u[i] + (t3 - 2 * t2 + t) * table.du[i] + (3 * t2 - 2 * t3) * table.u[i + 1] +
           (t3 - t2) * table.du[i + 1];
  }
  const double w = std::cbrt(6 * kPi * aux::OneMinusSin(sin_a, cos_a)), w2 = w * w;
  return w * (1 + w2 * (1.0 / 60 + w2 * (1.0 / 1400)));
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double a = std::fabs(pt.phi);
  double u = 0;
  if (pt.lat_deg != 90 && pt.lat_deg != -90) {
    double sin_a, cos_a;
    SinCos(a, &sin_a, &cos_a);
    if (!aux::Solve(kPi * aux::OneMinusSin(sin_a, cos_a), StartValue(a, sin_a, cos_a), GOf, &u, p)) return -1;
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

// Inverse block: 1 / (root 2 R) and pi / (root 8 R) (infinite when R is 0,
// as the quotients they replace).
constexpr int kInvOverY = 5, kInvOverX = 6;

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  p->slot[kInvOverY] = 1 / (kRoot2 * r);
  p->slot[kInvOverX] = kPi / (kRoot8 * r);
  return 0;
}

// sin 2 theta and cos theta from sin theta: two arcsines a point.
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double s = std::clamp(y * p->slot[kInvOverY], -1.0, 1.0);
  const double theta = kernel::Asin(s);
  const double cos_theta = std::sqrt((1 - s) * (1 + s));
  const double sin_phi = std::clamp((2 * theta + 2 * s * cos_theta) * (1 / kPi), -1.0, 1.0);
  *lat_deg = kernel::Asin(sin_phi) * kRadToDeg;
  const double lam0 = p->slot[kMeridian];
  if (std::fabs(std::fabs(*lat_deg) - 90) <= 1e-6)
    *lon_deg = lam0 * kRadToDeg;
  else
    *lon_deg = (lam0 + x * p->slot[kInvOverX] / cos_theta) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kMollweide = {CheckMollweide, world::ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
