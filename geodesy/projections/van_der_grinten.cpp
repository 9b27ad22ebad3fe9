// Van der Grinten (family 36), on the sphere of geo_radius whatever the
// ellipse code; the whole earth in a circle of radius pi R. Record: the
// central meridian; no false origin.
//
// The textbook forward takes x and y as the difference of two nearly equal
// terms near the central meridian and near the equator, and its inverse
// longitude the same way near the central meridian. Both are evaluated here
// in a form without that cancellation (the same values, multiplied out by
// the conjugate), so the central meridian needs no band of its own: x is 0
// only on it.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

constexpr int kPiR = 5;  // pi R, both blocks

int SetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kPiR] = kPi * p->slot[kRadius];
  return 0;
}

int ForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  world::ForwardSetUp(rec, p);
  return SetUp(rec, p);
}

// Below this latitude (radians) the point is taken on the equator: y is
// under 1e-20 m there, and the terms below would overflow.
constexpr double kEquatorBand = 1e-30;

// With s = sin theta = |2 phi / pi|, A = |pi/dlam - dlam/pi| / 2,
// G = cos theta / (s + cos theta - 1), P = G (2/s - 1), Q = A^2 + G:
// P^2 - G^2 = 4 G^2 (1 - s) / s^2, G - 1 = (1 - s) / (s + cos theta - 1),
// S = A^2 (P^2 - 2G + 1) + P^2 - G^2, P^2 - 2G + 1 = P^2 - G^2 + (G - 1)^2,
// x = pi R (P^2 - G^2) / (A (P^2 - G) + P sqrt S),
// y = pi R (A^2 (2G - 1) + G^2) / (P Q + A sqrt S).
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double pi_r = p->slot[kPiR];
  const double phi = pt.phi, dlam = pt.dlam_w;
  if (std::fabs(phi) < kEquatorBand) {
    out_en[0] = p->slot[kRadius] * dlam;
    out_en[1] = 0;
    return 0;
  }
  const double s = std::fmin(1.0, std::fabs(2 * phi / kPi));
  const double one_minus_s = 1 - s;
  const double c = std::sqrt(one_minus_s * (1 + s));
  if (s == 1 || dlam == 0) {  // the poles and the central meridian
    out_en[0] = 0;
    out_en[1] = std::copysign(pi_r * (s / (1 + c)), phi);  // pi R tan(theta / 2)
    return 0;
  }
  const double ad = std::fabs(dlam);
  const double a = (kPi - ad) * (kPi + ad) / (2 * kPi * ad);
  const double den = s + c - 1;
  const double g = c / den;
  const double g_minus_1 = one_minus_s / den;
  const double pp = g * (2 / s - 1);
  const double p2_g2 = 4 * g * g * one_minus_s / (s * s);
  const double a2 = a * a;
  const double root = std::sqrt(a2 * (p2_g2 + g_minus_1 * g_minus_1) + p2_g2);
  const double x = pi_r * p2_g2 / (a * (p2_g2 + g * g_minus_1) + pp * root);
  const double y = pi_r * (a2 * (g + g_minus_1) + g * g) / (pp * (a2 + g) + a * root);
  out_en[0] = std::copysign(x, dlam);
  out_en[1] = std::copysign(y, phi);
  return 0;
}

// The root u = |phi| / pi of c3 u^3 + c2 u^2 + c1 u + Y^2 = 0: two Newton
// steps on the cubic itself give it its last digits.
double PolishRoot(double u, double c1, double c2, double c3, double y2) {
  for (int i = 0; i < 2; ++i) {
    const double slope = (3 * c3 * u + 2 * c2) * u + c1;
    if (!(slope != 0)) break;
    const double next = u - (((c3 * u + c2) * u + c1) * u + y2) / slope;
    if (!std::isfinite(next)) break;
    u = next;
  }
  return u;
}

// The textbook's trigonometric solution of the cubic.
double TrigonometricRoot(double c1, double c2, double c3, double y2) {
  const double d = y2 / c3 + (2 * c2 * c2 * c2 / (c3 * c3 * c3) - 9 * c1 * c2 / (c3 * c3)) / 27;
  double a1 = (c1 - c2 * c2 / (3 * c3)) / c3;
  if (a1 > 0) a1 = 0;
  const double m1 = 2 * std::sqrt(-a1 / 3);
  double arg = (a1 == 0 || m1 == 0) ? 0 : 3 * d / (a1 * m1);
  arg = std::fmax(-1.0, std::fmin(1.0, arg));
  const double theta1 = std::acos(arg) / 3;
  return -m1 * std::cos(theta1 + kPi / 3) - c2 / (3 * c3);
}

// Near the equator (|Y| below this) the root is |Y| to within a relative
// Y^2, a better start than the trigonometric solution, whose digits cancel
// there. The cubic's other small root, |Y| / X^2, lies apart from it within
// the map.
constexpr double kNearEquator = 1e-3;

// The cubic for the latitude, its root polished; the longitude
// pi (r2 - 1 + sqrt D) / (2X) as 2 pi X / (sqrt D + 1 - r2) inside the
// circle of the equator's ends, r2 = X^2 + Y^2 < 1.
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double pi_r = p->slot[kPiR];
  const double xx = x / pi_r, yy = y / pi_r;
  const double x2 = xx * xx, y2 = yy * yy, r2 = x2 + y2;
  const double c1 = -std::fabs(yy) * (1 + r2);
  const double c2 = c1 - 2 * y2 + x2;
  const double c3 = -2 * c1 + 1 + 2 * y2 + r2 * r2;
  double lat = 0;
  if (yy != 0 && c3 != 0) {
    const double u = PolishRoot(std::fabs(yy) < kNearEquator ? std::fabs(yy) : TrigonometricRoot(c1, c2, c3, y2), c1,
                                c2, c3, y2);
    lat = kPi * (y < 0 ? -u : u);
  }
  *lat_deg = lat * kRadToDeg;
  const double lam0 = p->slot[kMeridian];
  double dlam = 0;
  if (xx != 0) {
    const double dd = std::fmax(0.0, 1 + 2 * (x2 - y2) + r2 * r2);
    dlam = r2 < 1 ? 2 * kPi * xx / (std::sqrt(dd) + 1 - r2) : kPi * (r2 - 1 + std::sqrt(dd)) / (2 * xx);
  }
  *lon_deg = (lam0 + dlam) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kVanDerGrinten = {check::CheckSphere, ForwardSetUp, SetUp, Forward, Inverse};

}  // namespace llne
