// The general perspective of families 11 and 12: set-ups, the vertical
// image, the tilt, and their inverses.
#include <cmath>

#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/general_perspective.h"

namespace llne::perspective {
namespace {

using azimuthal::ClampUnit;

// Forward block, ellipsoid.
constexpr int kFwdH = 5, kFwdN1 = 6, kFwdPhiG = 7, kFwdP = 8, kFwdOneMinusE2 = 9, kFwdB = 10, kFwdD = 11;
constexpr int kFwdSin1 = 12, kFwdCos1 = 13;
constexpr int kFwdTiltE = 24;       // cos gamma, sin gamma, cos omega, sin omega in 24 to 27
constexpr int kFwdEyeX = 28, kFwdEyeZ = 29;  // the perspective point across and along the axis, metres
// Forward block, sphere (kilometres).
constexpr int kFwdSphereP = 5, kFwdSpherePm1 = 6, kFwdSphereSin1 = 7, kFwdSphereCos1 = 8;
constexpr int kFwdTiltS = 11;
// Inverse block, ellipsoid: the vertical constants from kInvVertical (+6
// for the tilted family, whose tilt comes first).
constexpr int kInvVertical = 5;
enum InvOffset { kN1, kPhiG, kP, kB, kD, kL, kG, kJ, kU0, kUy1, kUy2, kU1, kV0, kVy, kOneMinusE2, kT = 17, kCos1 = 19,
                 kSin1 };
constexpr int kInvTilt = 5;        // tilted: cos gamma, sin gamma, cos omega, sin omega in 5 to 8
constexpr int kInvTiltSin1 = 9;    // tilted ellipsoid: sin phi1, cos phi1
// Inverse block, sphere: sin phi1, cos phi1, P from 5 (9 when tilted).
constexpr int kInvSphere = 5;

constexpr int kMaxRounds = 100;

bool Sphere(const LLNE_PARAMS* p) { return EllipseCode(p) == 0; }

struct Eye {
  double n1, phig, p, b, d;
};

// The geocentric latitude phig and distance P (in units of a) of the
// perspective point, iterated until P moves by 1e-8 at most. Unsettled
// (a height that is not a number), P is not a number and so is every point.
Eye EyeOf(const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2], phi1 = p->slot[kLat0];
  const double h = p->slot[kPerspective], h0 = p->slot[kCenterHeight];
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1);
  const double w = 1 - e2 * sin1 * sin1;
  Eye eye{w > 0 ? a / std::sqrt(w) : 0, phi1, 0, 0, 0};
  bool settled = false;
  for (int i = 0; i < kMaxRounds && !settled; ++i) {
    const double prev = eye.p;
    const double cos_g = std::cos(eye.phig);
    eye.p = cos_g != 0 ? (cos1 / cos_g) * (h + eye.n1 + h0) / a : 0;
    eye.phig = phi1 - (eye.p != 0 ? std::asin(ClampUnit(eye.n1 * e2 * sin1 * cos1 / (eye.p * a))) : 0);
    settled = std::fabs(prev - eye.p) <= 1e-8;
  }
  if (!settled) eye.p = NAN;
  eye.b = eye.p * std::cos(phi1 - eye.phig);
  eye.d = eye.p * std::sin(phi1 - eye.phig);
  return eye;
}

void StoreTilt(LLNE_PARAMS* p, int slot) {
  p->slot[kTilt] *= kDegToRad;
  p->slot[kAzimuth] *= kDegToRad;
  p->slot[slot] = std::cos(p->slot[kAzimuth]);
  p->slot[slot + 1] = std::sin(p->slot[kAzimuth]);
  p->slot[slot + 2] = std::cos(p->slot[kTilt]);
  p->slot[slot + 3] = std::sin(p->slot[kTilt]);
}

// The tilt of the vertical image (x, y) seen from height h, in place.
void TiltForward(double* x, double* y, double h, const double* t) {
  const double cg = t[0], sg = t[1], cw = t[2], sw = t[3];
  const double up = *y * cg + *x * sg;
  const double a = h != 0 ? up * sw / h + cw : 0;
  if (a == 0) {
    *x = *y = 0;
    return;
  }
  *x = (*x * cg - *y * sg) * cw / a;
  *y = up / a;
}

// The vertical image of a point of the tilted plane, in place.
void TiltInverse(double* x, double* y, double h, const double* t) {
  const double cg = t[0], sg = t[1], cw = t[2], sw = t[3];
  const double d = h - *y * sw;
  const double x2 = d != 0 ? *x * h / d : 0, y2 = d != 0 ? *y * h * cw / d : 0;
  *x = x2 * cg + y2 * sg;
  *y = y2 * cg - x2 * sg;
}

int Refuse(double out_en[2]) {
  out_en[0] = out_en[1] = 0;
  return -1;
}

int SphereForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p, bool tilted) {
  const double sin1 = p->slot[kFwdSphereSin1], cos1 = p->slot[kFwdSphereCos1], big_p = p->slot[kFwdSphereP];
  const double r = p->slot[kRadius];
  const double sin_phi = std::sin(pt.phi), cos_phi = std::cos(pt.phi);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  const double cos_c = sin1 * sin_phi + cos1 * cos_phi * cos_d;
  const double k = big_p != cos_c ? p->slot[kFwdSpherePm1] / (big_p - cos_c) : 0;
  if ((big_p != 0 ? 1 / big_p : 0) > cos_c || std::isnan(cos_c + big_p)) return Refuse(out_en);
  double x = r * k * cos_phi * sin_d;
  double y = r * k * (cos1 * sin_phi - sin1 * cos_phi * cos_d);
  if (tilted) TiltForward(&x, &y, p->slot[kPerspective], &p->slot[kFwdTiltS]);
  out_en[0] = 1000 * x;
  out_en[1] = 1000 * y;
  return 0;
}

// The ellipsoid, with the horizon: a point is seen when the perspective
// point lies on or above the plane tangent to the ellipsoid there.
int EllipsoidForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p, bool tilted) {
  const double a = p->slot[kSemiMajor], e2 = p->slot[kEcc2];
  const double sin1 = p->slot[kFwdSin1], cos1 = p->slot[kFwdCos1];
  const double sin_phi = std::sin(pt.phi), cos_phi = std::cos(pt.phi);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  const double w = 1 - e2 * sin_phi * sin_phi;
  const double tangent = p->slot[kFwdEyeX] * cos_phi * cos_d + p->slot[kFwdEyeZ] * sin_phi;
  if (!(tangent >= a * std::sqrt(w))) return Refuse(out_en);
  const double n = w > 0 ? a / std::sqrt(w) : 0;
  const double c = (n / a) * cos_phi;
  const double s = (p->slot[kFwdOneMinusE2] * n / a) * sin_phi;
  const double h = p->slot[kPerspective];
  const double den = p->slot[kFwdB] - s * sin1 - c * cos1 * cos_d;
  const double k = den != 0 ? h / den : 0;
  double x = k * c * sin_d;
  double y = k * (p->slot[kFwdD] + s * cos1 - c * sin1 * cos_d);
  if (tilted) TiltForward(&x, &y, h, &p->slot[kFwdTiltE]);
  out_en[0] = x;
  out_en[1] = y;
  return 0;
}

// The spherical vertical inverse. Outside the image of the visible cap the
// vertical family's latitude is not a number; the tilted one takes such a
// point to the horizon.
void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p, bool tilted) {
  const int b = kInvSphere + (tilted ? 4 : 0);
  const double big_p = p->slot[b + 2], r = p->slot[kRadius];
  const double rho = std::hypot(x, y);
  const double rp = r * (big_p - 1);
  const double den = r * rp;
  double arg = den != 0 ? 1 - rho * rho * (big_p + 1) / den : 0;
  if (tilted && arg < 0) arg = 0;
  const double s1 = big_p - std::sqrt(arg);
  const bool no_s2 = rho == 0 || (tilted ? rp == 0 : big_p == 1);
  const double s2 = no_s2 ? 0 : rp / rho + rho / rp;
  double c = s2 != 0 ? std::asin(ClampUnit(s1 / s2)) : 0;
  if (big_p < 0 && rho > (big_p != 0 ? rp / big_p : 0)) c = kPi - c;
  azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, c, p->slot[kMeridian], p->slot[kLat0]);
}

// The ellipsoidal vertical inverse: K' from the quadratic of the ray
// through the perspective point, then the point on the ellipsoid.
void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p, bool tilted) {
  const double* v = &p->slot[kInvVertical + (tilted ? 6 : 0)];
  const double a = p->slot[kSemiMajor], h = p->slot[kPerspective], lam0 = p->slot[kMeridian];
  const double u = v[kU0] - v[kUy1] * y + v[kUy2] * y + v[kU1];
  const double vv = v[kG] * y * y + v[kV0] - v[kVy] * y + v[kOneMinusE2] * x * x;
  const double t = v[kT];
  const double k = t != 0 ? (std::sqrt(u * u - 4 * t * vv) - u) / (2 * t) : 0;
  const double sin1 = v[kSin1], cos1 = v[kCos1];
  double s = 0, lam = lam0;
  if (k != 0) {
    const double along = v[kB] - h / k, across = y / k - v[kD];
    s = along * sin1 + across * cos1;
    const double big_x = a * (along * cos1 - across * sin1), big_y = a * x / k;
    if (big_x != 0 || big_y != 0) lam = lam0 + std::atan2(big_y, big_x);
  }
  double root_arg = v[kOneMinusE2] * (v[kOneMinusE2] - s * s);
  if (root_arg < 0) root_arg = 0;
  const double root = std::sqrt(root_arg);
  *lat_deg = (s == 0 && root == 0 ? 0 : std::atan2(s, root)) * kRadToDeg;
  *lon_deg = lam * kRadToDeg;
}

}  // namespace

int ForwardSetUp(LLNE_PARAMS* p, bool tilted) {
  const double phi1 = p->slot[kLat0];
  if (Sphere(p)) {
    p->slot[kPerspective] /= 1000;
    p->slot[kRadius] /= 1000;
    const double r = p->slot[kRadius];
    p->slot[kFwdSphereP] = r != 0 ? 1 + p->slot[kPerspective] / r : NAN;
    p->slot[kFwdSpherePm1] = p->slot[kFwdSphereP] - 1;
    azimuthal::StoreCentreSinCos(p, kFwdSphereSin1);
    if (tilted) StoreTilt(p, kFwdTiltS);
    return 0;
  }
  const Eye eye = EyeOf(p);
  const double e2 = p->slot[kEcc2], reach = p->slot[kPerspective] + p->slot[kCenterHeight];
  p->slot[kFwdH] = 0;
  p->slot[kFwdN1] = eye.n1;
  p->slot[kFwdPhiG] = eye.phig;
  p->slot[kFwdP] = eye.p;
  p->slot[kFwdOneMinusE2] = 1 - e2;
  p->slot[kFwdB] = eye.b;
  p->slot[kFwdD] = eye.d;
  azimuthal::StoreCentreSinCos(p, kFwdSin1);
  // An unsettled perspective point sees nothing.
  const double unsettled = std::isnan(eye.p) ? NAN : 0;
  p->slot[kFwdEyeX] = (eye.n1 + reach) * std::cos(phi1) + unsettled;
  p->slot[kFwdEyeZ] = ((1 - e2) * eye.n1 + reach) * std::sin(phi1) + unsettled;
  if (tilted) StoreTilt(p, kFwdTiltE);
  return 0;
}

int InverseSetUp(LLNE_PARAMS* p, bool tilted) {
  const double phi1 = p->slot[kLat0], sin1 = std::sin(phi1), cos1 = std::cos(phi1);
  if (tilted) StoreTilt(p, kInvTilt);
  if (Sphere(p)) {
    const int b = kInvSphere + (tilted ? 4 : 0);
    const double r = p->slot[kRadius];
    p->slot[b] = sin1;
    p->slot[b + 1] = cos1;
    p->slot[b + 2] = r != 0 ? 1 + p->slot[kPerspective] / r : NAN;
    return 0;
  }
  if (tilted) {
    p->slot[kInvTiltSin1] = sin1;
    p->slot[kInvTiltSin1 + 1] = cos1;
  }
  const Eye eye = EyeOf(p);
  const double e2 = p->slot[kEcc2], h = p->slot[kPerspective];
  double* v = &p->slot[kInvVertical + (tilted ? 6 : 0)];
  v[kN1] = eye.n1, v[kPhiG] = eye.phig, v[kP] = eye.p, v[kB] = eye.b, v[kD] = eye.d;
  const double l = 1 - e2 * cos1 * cos1, g = 1 - e2 * sin1 * sin1, j = 2 * e2 * sin1 * cos1;
  v[kL] = l, v[kG] = g, v[kJ] = j;
  v[kU0] = -2 * eye.b * l * h;
  v[kUy1] = 2 * eye.d * g;
  v[kUy2] = j * eye.b;
  v[kU1] = h * eye.d * j;
  v[kV0] = l * h * h;
  v[kVy] = j * h;
  v[kOneMinusE2] = 1 - e2;
  const double cos_g = std::cos(eye.phig);
  v[kT] = eye.p * eye.p * (1 - e2 * cos_g * cos_g) - (1 - e2);
  v[kCos1] = cos1;
  v[kSin1] = sin1;
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p, bool tilted) {
  return Sphere(p) ? SphereForward(out_en, pt, p, tilted) : EllipsoidForward(out_en, pt, p, tilted);
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p, bool tilted) {
  if (tilted) {
    TiltInverse(&x, &y, p->slot[kPerspective], &p->slot[kInvTilt]);
  }
  if (Sphere(p))
    SphereInverse(lon_deg, lat_deg, x, y, p, tilted);
  else
    EllipsoidInverse(lon_deg, lat_deg, x, y, p, tilted);
}

}  // namespace llne::perspective
