// Oblique Mercator (family 26): the Hotine oblique Mercator whose central
// line runs through two points (geo_lat_line1/2, geo_lon_line1/2), centred
// at latitude geo_lat0, scale factor 0.9996, false easting and northing in
// metres in geo_parallel1/2; on the sphere, the oblique Mercator about the
// pole of the great circle through the two points. Also the centre-and-
// azimuth set-up and the ellipsoid point routines that the oblique zones of
// the state plane share.
#include "geodesy/projections/oblique_mercator.h"

#include <algorithm>
#include <cmath>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace omerc {
namespace {

constexpr int kMaxSteps = 100;  // latitude iteration; converges in a handful

// Rounding can push a computed sine a little past 1, where asin would give NaN.
double Clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

}  // namespace

// Fills the constants that depend only on the centre latitude and scale factor, shared by both
// ways of giving the central line. The block's eccentricity and semi-major axis must already be
// set, and phi_c is in radians. At phi_c = 0 the radicand is 1 / (1 - e2), so b * root is 1, d is
// 1 and f is 1.
void CentreConstants(LLNE_PARAMS* p, const SlotMap& m, double phi_c, double k0) {
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2], a = p->slot[kSemiMajor];
  const double s = std::sin(phi_c), c = std::cos(phi_c);
  const double radicand = 1 + e2 * c * c * c * c / (1 - e2);
  const double b = std::sqrt(std::max(radicand, 0.0));
  const double w = 1 - e2 * s * s;
  const double root = std::sqrt(1 - e2);
  const double den = std::sqrt(w) * c;
  double d = den != 0 ? b * root / den : 0;
  // d is at least 1 in exact arithmetic; rounding near the equator, or the 0 given for a zero den,
  // would otherwise put a negative number under the next roots.
  if (d * d < 1) d = 1;
  // The two forms are reciprocals of each other, so f is at least 1 north of the equator and at
  // most 1 south of it. That gives (f - 1/f) / 2 the sign of the latitude.
  const double f = phi_c >= 0 ? d + std::sqrt(d * d - 1) : d - std::sqrt(d * d - 1);
  const double t0 = conformal::T(phi_c, e);
  p->slot[m.b] = b;
  p->slot[m.a] = w != 0 ? a * b * k0 * root / w : 0;
  p->slot[m.t0] = t0;
  p->slot[m.d] = d;
  p->slot[m.d2] = d * d;
  p->slot[m.f] = f;
  p->slot[m.e] = f * conformal::Pow(t0, b);
}

// Takes the centre longitude and the azimuth of the central line in radians. It leaves the false
// easting and northing slots of the map alone, though Forward and Inverse read them, so the caller
// has to fill those.
void CentreAzimuthSetUp(LLNE_PARAMS* p, const SlotMap& m, double phi_c, double lam_c, double alpha_c, double k0) {
  // Must come first: b, f and d are read back from the slots it writes.
  CentreConstants(p, m, phi_c, k0);
  const double b = p->slot[m.b], f = p->slot[m.f];
  const double g = (f - 1 / f) / 2;
  const double gamma0 = std::asin(Clamp1(std::sin(alpha_c) / p->slot[m.d]));
  p->slot[m.alpha_c] = alpha_c;
  p->slot[m.g] = g;
  p->slot[m.gamma0] = gamma0;
  // A negative index means that the caller's layout has no slot for 1 / b.
  if (m.inv_b >= 0) p->slot[m.inv_b] = b != 0 ? 1 / b : 0;
  // The stored meridian is not the centre's: it is where the central line meets the equator of the
  // oblique system, and longitude differences count from it. A centre on the equator has g = 0, so
  // the two coincide.
  p->slot[kMeridian] = lam_c - (b != 0 ? std::asin(Clamp1(g * std::tan(gamma0))) / b : 0);
  p->slot[kY0] = phi_c;
  p->slot[kScaleFactor] = k0;
}

// Finds u along the central line and v across it, then turns them to easting and northing. With q
// = 1 on the stored meridian, s and vv are 0, so u = v = 0 and the point falls exactly on the
// false origin; no offset to the centre is taken off u.
int Forward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p, const SlotMap& m) {
  const double a = p->slot[m.a], b = p->slot[m.b], e = p->slot[m.e], gamma0 = p->slot[m.gamma0];
  const double sin_g = std::sin(gamma0), cos_g = std::cos(gamma0);
  double u = 0, v = 0;
  if (pt.phi == kHalfPi || pt.phi == -kHalfPi) {
    // The limit of the general formula at either pole.
    if (b != 0) {
      // Towards a pole uu tends to plus or minus sin(gamma0), which turns the logarithm below into
      // that of this tangent. A tangent that is not positive is replaced by 1, so v becomes 0
      // instead of NaN.
      double tan_v = std::tan(pt.phi > 0 ? kQuarterPi - gamma0 / 2 : kQuarterPi + gamma0 / 2);
      if (tan_v <= 0) tan_v = 1;
      v = a / b * std::log(tan_v);
      u = a * pt.phi / b;
    }
  } else {
    const double t = conformal::T(pt.phi, p->slot[kEcc]);
    const double tb = conformal::Pow(t, b);
    const double q = tb != 0 ? e / tb : 0;
    // s and tq are the hyperbolic sine and cosine of ln q, and q is f at the centre latitude.
    const double s = q != 0 ? (q - 1 / q) / 2 : 0;
    const double tq = q != 0 ? (q + 1 / q) / 2 : 0;
    const double bl = b * pt.dlam_w;
    const double vv = std::sin(bl);
    const double uu = tq != 0 ? (-vv * cos_g + s * sin_g) / tq : 0;
    // These are the poles of the oblique system, where v would be infinite; the point is refused
    // with zeros in the output.
    if (uu == 1 || uu == -1) {
      out_en[0] = out_en[1] = 0;
      return -1;
    }
    v = b != 0 ? a * std::log((1 - uu) / (1 + uu)) / (2 * b) : 0;
    const double cos_bl = std::cos(bl);
    if (cos_bl == 0)
      u = a * bl;
    else
      u = b != 0 ? a * std::atan2(s * cos_g + vv * sin_g, cos_bl) / b : 0;
  }
  // Rotation by the azimuth, clockwise from north: at azimuth 0 easting is v and northing is u; at
  // 90 degrees easting is u and northing is -v. Hence v is positive to the right of the line.
  const double sin_a = std::sin(p->slot[m.alpha_c]), cos_a = std::cos(p->slot[m.alpha_c]);
  out_en[0] = v * cos_a + u * sin_a + p->slot[m.fe];
  out_en[1] = u * cos_a - v * sin_a + p->slot[m.fn];
  return 0;
}

// Undoes Forward from the last step to the first: false origin, rotation, oblique coordinates,
// then latitude and longitude. It must get the same slot map as the set-up.
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, const LLNE_PARAMS* p,
             const SlotMap& m) {
  const double a = p->slot[m.a], b = p->slot[m.b], e_const = p->slot[m.e], gamma0 = p->slot[m.gamma0];
  const double sin_g = std::sin(gamma0), cos_g = std::cos(gamma0);
  const double sin_a = std::sin(p->slot[m.alpha_c]), cos_a = std::cos(p->slot[m.alpha_c]);
  const double lam0 = p->slot[kMeridian];
  const double x = easting - p->slot[m.fe], y = northing - p->slot[m.fn];
  const double v = x * cos_a - y * sin_a;
  const double u = y * cos_a + x * sin_a;
  // Not the q of Forward: this one comes from v alone, and its s and tq serve to recover uu, the
  // hyperbolic tangent of the logarithm of Forward's q.
  const double q = a != 0 ? std::exp(-b * v / a) : 0;
  const double vv = a != 0 ? std::sin(b * u / a) : 0;
  const double s = q != 0 ? (q - 1 / q) / 2 : 0;
  const double tq = q != 0 ? (q + 1 / q) / 2 : 0;
  const double uu = tq != 0 ? (vv * cos_g + s * sin_g) / tq : 0;
  // At a pole every longitude fits, so the stored meridian is returned; going on would divide by 1
  // - uu = 0 at the north pole.
  if (uu == 1 || uu == -1) {
    *lat_deg = uu > 0 ? 90 : -90;
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  double t = 0;
  // The ratio is the square of Forward's q, so its root gives t by solving q = e_const / t^b.
  const double ratio = (1 + uu) / (1 - uu);
  if (ratio >= 0 && b != 0) {
    const double root = std::sqrt(ratio);
    if (root != 0) t = conformal::Pow(e_const / root, 1 / b);
  }
  const double e = p->slot[kEcc];
  // The first guess is the sphere's latitude. Each round shrinks the error by about e squared, so
  // a last step of 1e-7 radians, some 0.6 m on the Earth, leaves only millimetres. If the rounds
  // run out, the last value is used.
  double phi = kHalfPi - 2 * std::atan(t);
  for (int i = 0; i < kMaxSteps; ++i) {
    const double es = e * std::sin(phi);
    const double next = kHalfPi - 2 * std::atan(t * std::pow((1 - es) / (1 + es), e / 2));
    const bool done = std::fabs(next - phi) <= 1e-7;
    phi = next;
    if (done) break;
  }
  const double ss = s * cos_g - vv * sin_g;
  const double cc = a != 0 ? std::cos(b * u / a) : 0;
  // The longitude is not wrapped here, so it can pass 180 degrees when the stored meridian lies
  // near it.
  const double lam = (b == 0 || (ss == 0 && cc == 0)) ? lam0 : lam0 - std::atan2(ss, cc) / b;
  *lon_deg = lam * kRadToDeg;
  *lat_deg = phi * kRadToDeg;
}

}  // namespace omerc

namespace {

using omerc::SlotMap;

// Family 26 on the ellipsoid.
constexpr SlotMap kSlots = {0, 5, 6, 7, 10, 11, 12, 13, 17, 22, -1, kParallel1, kParallel2};
// Intermediate results of EllipsoidSetUp, placed in the gaps of kSlots, so the two sets must stay
// disjoint. The point routines here read none of them.
constexpr int kT1 = 8, kT2 = 9, kH = 14, kL = 15, kFPrime = 16, kJ = 18, kP = 19, kLam12 = 20, kLam10 = 21;
// Family 26 on the sphere.
constexpr int kSphLam1 = 15, kSphLam2 = 16, kSphNum = 5, kSphDen = 6, kSphLamP = 7, kSphPhiP = 8, kSphInvR = 9,
              kSphPoleLimit1 = 69, kSphPoleLimit2 = 70;

// atan(num / den), with its limit +-pi/2 when den is 0.
double AtanOfRatio(double num, double den) {
  // Unlike atan2 this stays within a quarter turn: 1 over -1 gives -45 degrees, not 135. A ratio
  // of 0 over 0 gives 0.
  if (den != 0) return std::atan(num / den);
  return num > 0 ? kHalfPi : (num < 0 ? -kHalfPi : 0);
}

// The two points of the central line, in radians, in slots 56-59 too.
struct Line {
  double phi1, phi2, lam1, lam2;
};
// Converts the slots in place, so it may run only once on a block; a second call would scale the
// angles again.
Line ConvertLine(LLNE_PARAMS* p) {
  for (int s : {kLatLine1, kLatLine2, kLonLine1, kLonLine2}) p->slot[s] *= kDegToRad;
  return {p->slot[kLatLine1], p->slot[kLatLine2], p->slot[kLonLine1], p->slot[kLonLine2]};
}

void EllipsoidSetUp(LLNE_PARAMS* p) {
  using conformal::Pow;
  // A copy on purpose: lam2 may be moved by a full turn below, while its slot keeps the given
  // longitude.
  Line l = ConvertLine(p);
  constexpr double k0 = 0.9996;
  p->slot[kScaleFactor] = k0;
  omerc::CentreConstants(p, kSlots, p->slot[kLat0], k0);
  const double e = p->slot[kEcc], b = p->slot[kSlots.b], ee = p->slot[kSlots.e];
  const double t1 = conformal::T(l.phi1, e), t2 = conformal::T(l.phi2, e);
  const double h = Pow(t1, b), ll = Pow(t2, b);
  const double fp = h != 0 ? ee / h : 0;
  const double g = fp != 0 ? (fp - 1 / fp) / 2 : 0;
  const double jd = ee * ee + ll * h;
  const double j = jd != 0 ? (ee * ee - ll * h) / jd : 0;
  // Points on one parallel give pp = 0; AtanOfRatio then yields a quarter turn, which puts lam0 90
  // / b degrees from the mean longitude unless j * tan is 0 too.
  const double pp = ll + h != 0 ? (ll - h) / (ll + h) : 0;
  // Across the antimeridian the second point moves by the same turn as the
  // difference, so that the mean lies between the two points.
  double d12 = l.lam1 - l.lam2;
  if (d12 < -kPi) {
    d12 += 2 * kPi;
    l.lam2 -= 2 * kPi;
  } else if (d12 > kPi) {
    // For 170 and -170 degrees d12 goes from 340 to -20 and lam2 becomes 190, so the mean is 180
    // and not 0.
    d12 -= 2 * kPi;
    l.lam2 += 2 * kPi;
  }
  const double lam0 = WrapPi((l.lam1 + l.lam2) / 2 - (b != 0 ? AtanOfRatio(j * std::tan(b * d12 / 2), pp) / b : 0));
  // Wrapped because b is not exactly 1: a spare full turn in the difference would change sin(b *
  // d10).
  const double d10 = WrapPi(l.lam1 - lam0);
  const double gamma0 = g != 0 ? std::atan(std::sin(b * d10) / g) : 0;
  p->slot[kT1] = t1;
  p->slot[kT2] = t2;
  p->slot[kH] = h;
  p->slot[kL] = ll;
  p->slot[kFPrime] = fp;
  p->slot[kSlots.g] = g;
  p->slot[kJ] = j;
  p->slot[kP] = pp;
  p->slot[kLam12] = d12;
  p->slot[kLam10] = d10;
  p->slot[kSlots.gamma0] = gamma0;
  // The reverse of the step in CentreAzimuthSetUp that gets gamma0 from the azimuth; here the two
  // points fix gamma0 first.
  p->slot[kSlots.alpha_c] = std::asin(std::clamp(p->slot[kSlots.d] * std::sin(gamma0), -1.0, 1.0));
  p->slot[kMeridian] = lam0;
}

// The pole (phi_p, lam_p) of the great circle through the two points.
void SphereSetUp(LLNE_PARAMS* p, bool forward) {
  const Line l = ConvertLine(p);
  p->slot[kScaleFactor] = 1;
  const double num = std::cos(l.phi1) * std::sin(l.phi2) * std::cos(l.lam1) -
                     std::sin(l.phi1) * std::cos(l.phi2) * std::cos(l.lam2);
  const double den = std::sin(l.phi1) * std::cos(l.phi2) * std::sin(l.lam2) -
                     std::cos(l.phi1) * std::sin(l.phi2) * std::sin(l.lam1);
  double lam_p = (num != 0 || den != 0) ? std::atan2(num, den) : 0;
  if (forward && std::fabs(lam_p) <= 1e-8) lam_p = 0;
  // A first point on the equator leaves the pole's latitude to the second.
  const double tan1 = std::tan(l.phi1), tan2 = std::tan(l.phi2);
  double phi_p = 0;
  // The pole lies 90 degrees from either point, which means tan(phi_p) tan(phi1) = -cos(lam_p -
  // lam1).
  if (tan1 != 0)
    phi_p = std::atan(-std::cos(lam_p - l.lam1) / tan1);
  else if (tan2 != 0)
    phi_p = std::atan(-std::cos(lam_p - l.lam2) / tan2);
  p->slot[kSphNum] = num;
  p->slot[kSphDen] = den;
  p->slot[kSphLamP] = lam_p;
  p->slot[kSphPhiP] = phi_p;
  p->slot[kMeridian] = WrapPi(lam_p + kHalfPi);
  p->slot[kY0] = 0;
  if (forward) {
    p->slot[kSphLam1] = l.lam1;
    p->slot[kSphLam2] = l.lam2;
    p->slot[kSphPoleLimit1] = WrapPi(lam_p - kPi);
    p->slot[kSphPoleLimit2] = WrapPi(lam_p + kPi);
  } else {
    // Holds the radius itself, not its reciprocal: SphereInverse divides by it.
    p->slot[kSphInvR] = p->slot[kRadius];
  }
}

int ObliqueCheck(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestLine(r), TestL0(r), TailT(r, ellipse)});
}

int SetUp(LLNE_PARAMS* p, bool forward) {
  const double y0 = p->slot[kY0];
  if (EllipseCode(p) == 0)
    SphereSetUp(p, forward);
  else
    EllipsoidSetUp(p);
  // The degree copies are taken after the set-up, since only then does kMeridian hold the derived
  // meridian.
  if (forward) {
    p->slot[kOriginLatDeg] = EllipseCode(p) == 0 ? 0 : y0 * kRadToDeg;
    p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  }
  return 0;
}
int ObliqueForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) { return SetUp(p, true); }
int ObliqueInverseSetUp(const GEO_REC*, LLNE_PARAMS* p) { return SetUp(p, false); }

// Easting runs along the central circle and northing across it, with no rotation or false origin.
// For phi_p = 0 and a longitude difference of 0, latitude 30 gives num = tan 30, easting 0.5236 R
// and northing 0.
int SphereForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double phi_p = p->slot[kSphPhiP];
  const double lam_p = p->slot[kSphLamP];
  // At the pole of the central circle or its antipode aa is 1 or -1 and the logarithm has no
  // finite value. Comparing sizes without signs covers both with one set of limits.
  if (std::fabs(std::fabs(pt.phi) - std::fabs(phi_p)) <= 1e-8) {
    const double l = std::fabs(pt.lam);
    for (double limit : {lam_p, p->slot[kSphPoleLimit1], p->slot[kSphPoleLimit2]})
      if (std::fabs(l - std::fabs(limit)) <= 1e-8) return -1;
  }
  const double rk = p->slot[kRadius] * p->slot[kScaleFactor];
  const double sin_p = std::sin(phi_p), cos_p = std::cos(phi_p);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  const double num = std::tan(pt.phi) * cos_p + sin_p * sin_d;
  out_en[0] = (num != 0 || cos_d != 0) ? rk * std::atan2(num, cos_d) : 0;
  const double aa = std::sin(pt.phi) * sin_p - std::cos(pt.phi) * cos_p * sin_d;
  const double ratio = 1 - aa != 0 ? (1 + aa) / (1 - aa) : 0;
  out_en[1] = ratio > 0 ? rk / 2 * std::log(ratio) : 0;
  return 0;
}

// For phi_p = 0, x = 0.5236 R and y = 0, arg is sin 30 = 0.5 and num is 0, which returns latitude
// 30 on the stored meridian.
void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double r = p->slot[kSphInvR];
  const double u = r != 0 ? y / r : 0;
  const double w = r != 0 ? x / r : 0;
  const double phi_p = p->slot[kSphPhiP];
  const double sin_p = std::sin(phi_p), cos_p = std::cos(phi_p);
  const double cosh_u = std::cosh(u);
  const double arg = cosh_u != 0 ? sin_p * std::tanh(u) + cos_p * std::sin(w) / cosh_u : 0;
  const double num = sin_p * std::sin(w) - cos_p * std::sinh(u), den = std::cos(w);
  *lat_deg = std::asin(std::clamp(arg, -1.0, 1.0)) * kRadToDeg;
  *lon_deg = (p->slot[kMeridian] + ((num != 0 || den != 0) ? std::atan2(num, den) : 0)) * kRadToDeg;
}

int ObliqueForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  // The choice must match the one in SetUp, because the sphere and the ellipsoid use the same
  // slots for different values.
  return EllipseCode(p) == 0 ? SphereForward(out_en, pt, p) : omerc::Forward(out_en, pt, p, kSlots);
}

void ObliqueInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  if (EllipseCode(p) == 0)
    SphereInverse(lon_deg, lat_deg, easting, northing, p);
  else
    omerc::Inverse(lon_deg, lat_deg, easting, northing, p, kSlots);
}

}  // namespace

const ProjectionFamily kObliqueMercator = {ObliqueCheck, ObliqueForwardSetUp, ObliqueInverseSetUp, ObliqueForward,
                                           ObliqueInverse};

}  // namespace llne
