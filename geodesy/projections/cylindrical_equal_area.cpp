// Cylindrical equal-area (family 6) in three aspects chosen by geo_flag: 1
// normal (standard parallel in geo_parallel1), 2 transverse (central
// meridian, origin latitude in geo_y0), 3 oblique (the central line through
// the two points geo_lat_line1/geo_lon_line1 and geo_lat_line2/
// geo_lon_line2, degrees). Each on the ellipsoid, through the authalic
// latitude, or on the sphere (ellipse code 0). No false origin.
//
// The oblique aspect turns the sphere (or the authalic sphere) about the
// pole of its central line. Both blocks keep that pole with its sign, so the
// two directions invert each other and the central line passes through both
// given points. The ellipsoidal oblique aspect needs the coefficients of
// CEA_Oblique_Coefficients, which exist for Clarke 1866 and International
// 1924 only; other ellipsoids are refused.
#include <cmath>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

using authalic::ClampUnit;

// Coefficients of F1, F2, F3 of the pole latitude phip for the ellipsoidal
// oblique aspect: table k holds one coefficient for every ellipse code.
// Tables 0-3: F1's c0, c2, c4, c6; 4-7: F2's; 8-10: F3's c0, c2, c4.
constexpr double CEA_Oblique_Coefficients[11][21] = {
    {0, 0.9991507126, 0.9991565046},
    {0, -0.0008471537, -0.0008413907},
    {0, 2.1283e-06, 2.0994e-06},
    {0, -5.4e-09, -5.3e-09},
    {0, -0.000141209, -0.0001402483},
    {0, -0.0001411258, -0.0001401661},
    {0, 8.39e-08, 8.27e-08},
    {0, 6e-10, 6e-10},
    {0, -4.35e-08, -4.29e-08},
    {0, -5.79e-08, -5.71e-08},
    {0, -1.44e-08, -1.42e-08},
};

constexpr int kNormal = 1, kTransverse = 2, kOblique = 3;
constexpr double kPoleMinuteDeg = 89.98333333;
constexpr double kPoleMinute = 1.570505438528053;
constexpr double kLineLimitDeg = 89.983333333;
constexpr int kLonMax = 69, kLonMin = 70;

// Ellipsoid normal.
constexpr int kNK0 = 5, kNOneMinusE2 = 6, kNInvQp = 7, kNInvAQp = 8, kNInvAK0 = 9, kNInvC2 = 10;
// Ellipsoid transverse.
constexpr int kTOneMinusE2 = 5, kTInvOneMinusE2 = 6, kTPoleLog = 7, kTQp = 8, kTFwdC2 = 9, kTM0 = 35, kTE0 = 36;
constexpr int kTInvE1Prime = 9, kTInvJ1 = 10, kTInvC2 = 20;
// Ellipsoid oblique.
constexpr int kOOneMinusE2 = 5, kOInvOneMinusE2 = 6, kOQp = 8, kOBetaP = 14, kOC2 = 15, kOPhiP = 18, kOF1 = 19;
constexpr int kOInvA = 22, kOInvAF1 = 23, kOInvAQp = 24, kOInvC2 = 30, kOInvSinBetaP = 36, kOInvCosBetaP = 37;
constexpr double kOScale = 1;
// Sphere.
constexpr int kSNCos = 5, kSNInvRCos = 6;  // normal
constexpr int kSTInvRK = 5;                // transverse
constexpr int kSOLamP = 7, kSOPhiP = 10, kSOFwdMinusAbsPhiP = 12, kSOFwdLamPlusPi = 13, kSOFwdLamMinusPi = 14,
              kSOInvRK = 18;               // oblique
constexpr double kSphereScale = 0.98;
constexpr double kTransverseScale = 0.99;

struct Pole {
  double lam, lat;
};

// The pole of the great circle through (b1, l1) and (b2, l2), radians. Its
// latitude comes from the first point, or from the second when the first
// lies on the equator (the first point's own meridian would otherwise be
// taken as the central line); both on the equator give the north pole.
Pole CentralLinePole(double b1, double l1, double b2, double l2) {
  const double y = std::cos(b1) * std::sin(b2) * std::cos(l1) - std::sin(b1) * std::cos(b2) * std::cos(l2);
  const double x = std::sin(b1) * std::cos(b2) * std::sin(l2) - std::cos(b1) * std::sin(b2) * std::sin(l1);
  Pole p;
  p.lam = (x == 0 && y == 0) ? 0 : std::atan2(y, x);
  double tb = std::tan(b1), l = l1;
  if (tb == 0) {
    tb = std::tan(b2);
    l = l2;
  }
  if (tb == 0) {
    p.lat = kHalfPi;
    return p;
  }
  const double num = -std::cos(p.lam - l);
  p.lat = std::atan(num / tb);
  if (tb < 0) p.lat += num < 0 ? -kPi : kPi;
  return p;
}

// cos phis, taken as 0 for a standard parallel at a pole (where the cosine
// of the converted angle is 6e-17, not 0), so that the guards for a
// cylinder without width apply.
double CosParallel(const LLNE_PARAMS* p) {
  const double c = std::cos(p->slot[kParallel1]);
  return std::fabs(c) < 1e-12 ? 0 : c;
}

double Wrap(double v) { return v > kPi ? v - 2 * kPi : (v < -kPi ? v + 2 * kPi : v); }

// ---- set-ups --------------------------------------------------------------

void EllipsoidNormalSetUp(LLNE_PARAMS* p, bool inverse) {
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2], a = p->slot[kSemiMajor];
  const double s = std::sin(p->slot[kParallel1]);
  const double w = 1 - e2 * s * s;
  const double k0 = w > 0 ? CosParallel(p) / std::sqrt(w) : 0;
  p->slot[kNK0] = k0;
  p->slot[kNOneMinusE2] = 1 - e2;
  if (!inverse) return;
  const double qp = authalic::Qp(e, e2);
  p->slot[kNInvQp] = qp;
  p->slot[kNInvAQp] = a * qp;
  p->slot[kNInvAK0] = a * k0;
  authalic::Store(p, kNInvC2, authalic::SeriesCoefficients(p));
}

void EllipsoidTransverseSetUp(LLNE_PARAMS* p, bool inverse) {
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2];
  p->slot[kScaleFactor] = kTransverseScale;
  p->slot[kTOneMinusE2] = 1 - e2;
  p->slot[kTInvOneMinusE2] = 1 / (1 - e2);
  p->slot[kTPoleLog] = authalic::PoleLog(e);
  p->slot[kTQp] = authalic::Qp(e, e2);
  authalic::Store(p, inverse ? kTInvC2 : kTFwdC2, authalic::SeriesCoefficients(p));
  footpoint::StoreMeridian(p, kTE0, kTM0);
  if (inverse) footpoint::Store(p, kTInvE1Prime);
}

int EllipsoidObliqueSetUp(LLNE_PARAMS* p, bool inverse) {
  const int code = EllipseCode(p);
  if (CEA_Oblique_Coefficients[0][code] == 0) return kBadEllipse;
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2], a = p->slot[kSemiMajor];
  const double qp = authalic::Qp(e, e2);
  const authalic::Series k = authalic::SeriesCoefficients(p);
  const double b1 = authalic::Beta(p->slot[kLatLine1] * kDegToRad, e, e2, qp);
  const double b2 = authalic::Beta(p->slot[kLatLine2] * kDegToRad, e, e2, qp);
  const Pole pole = CentralLinePole(b1, p->slot[kLonLine1] * kDegToRad, b2, p->slot[kLonLine2] * kDegToRad);
  const double phip = authalic::Latitude(pole.lat, k);
  p->slot[kScaleFactor] = kOScale;
  p->slot[kOOneMinusE2] = 1 - e2;
  p->slot[kOInvOneMinusE2] = 1 / (1 - e2);
  p->slot[kOQp] = qp;
  p->slot[kOBetaP] = pole.lat;
  authalic::Store(p, kOC2, k);
  p->slot[kOPhiP] = phip;
  p->slot[kMeridian] = pole.lam;
  const double (&c)[11][21] = CEA_Oblique_Coefficients;
  const double c2 = std::cos(2 * phip), c4 = std::cos(4 * phip), c6 = std::cos(6 * phip);
  p->slot[kOF1] = c[0][code] + c[1][code] * c2 + c[2][code] * c4 + c[3][code] * c6;
  p->slot[kOF1 + 1] = c[4][code] + c[5][code] * c2 + c[6][code] * c4 + c[7][code] * c6;
  p->slot[kOF1 + 2] = c[8][code] + c[9][code] * c2 + c[10][code] * c4;
  if (inverse) {
    p->slot[kOInvA] = a;
    p->slot[kOInvAF1] = a * p->slot[kOF1];
    p->slot[kOInvAQp] = a * qp;
    authalic::Store(p, kOInvC2, k);
    p->slot[kOInvSinBetaP] = std::sin(pole.lat);
    p->slot[kOInvCosBetaP] = std::cos(pole.lat);
  }
  return 0;
}

void SphereObliqueSetUp(LLNE_PARAMS* p, bool inverse) {
  auto clamp_deg = [](double v) { return v > kLineLimitDeg ? kLineLimitDeg : (v < -kLineLimitDeg ? -kLineLimitDeg : v); };
  const Pole pole = CentralLinePole(clamp_deg(p->slot[kLatLine1]) * kDegToRad, p->slot[kLonLine1] * kDegToRad,
                                    clamp_deg(p->slot[kLatLine2]) * kDegToRad, p->slot[kLonLine2] * kDegToRad);
  p->slot[kScaleFactor] = kSphereScale;
  p->slot[kSOLamP] = pole.lam;
  p->slot[kSOPhiP] = pole.lat;
  p->slot[kMeridian] = pole.lam + kHalfPi;
  if (inverse) {
    p->slot[kSOInvRK] = kSphereScale * p->slot[kRadius];
  } else {
    p->slot[kSOFwdMinusAbsPhiP] = -std::fabs(pole.lat);
    p->slot[kSOFwdLamPlusPi] = Wrap(pole.lam + kPi);
    p->slot[kSOFwdLamMinusPi] = Wrap(pole.lam - kPi);
  }
}

void SphereSetUp(LLNE_PARAMS* p, int aspect, bool inverse) {
  if (aspect == kNormal) {
    const double c = CosParallel(p);
    p->slot[kSNCos] = c;
    if (inverse) p->slot[kSNInvRCos] = p->slot[kRadius] * c;
  } else if (aspect == kTransverse) {
    p->slot[kScaleFactor] = kSphereScale;
    if (inverse) p->slot[kSTInvRK] = kSphereScale * p->slot[kRadius];
  } else {
    SphereObliqueSetUp(p, inverse);
  }
}

int SetUp(LLNE_PARAMS* p, bool inverse) {
  const int aspect = GetInt(p, kFlag);
  if (aspect != kNormal && aspect != kTransverse && aspect != kOblique) return kBadAspect;
  if (EllipseCode(p) == 0) {
    SphereSetUp(p, aspect, inverse);
  } else if (aspect == kNormal) {
    EllipsoidNormalSetUp(p, inverse);
  } else if (aspect == kTransverse) {
    EllipsoidTransverseSetUp(p, inverse);
  } else if (int r = EllipsoidObliqueSetUp(p, inverse)) {
    return r;
  }
  if (!inverse) {
    p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
    p->slot[kOriginLatDeg] = aspect == kNormal ? 0 : p->slot[kY0] * kRadToDeg;
    if (aspect != kNormal) {
      p->slot[kLonMax] = p->slot[kMeridianDeg] + 89;
      p->slot[kLonMin] = p->slot[kMeridianDeg] - 89;
    }
  }
  return 0;
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) { return SetUp(p, false); }
int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) { return SetUp(p, true); }

// ---- forward --------------------------------------------------------------

// Latitudes within a degree of the equator project only within 89 degrees
// of the central meridian: the meridian 90 degrees away is a singular line
// of the transverse forms there.
bool OutsideEquatorWindow(const ForwardPoint& pt, const LLNE_PARAMS* p) {
  return pt.lat_deg > -1 && pt.lat_deg < 1 && (pt.lon_deg > p->slot[kLonMax] || pt.lon_deg < p->slot[kLonMin]);
}

double ClampPoleMinute(double phi, double phi_deg) {
  return phi_deg > kPoleMinuteDeg ? kPoleMinute : (phi_deg < -kPoleMinuteDeg ? -kPoleMinute : phi);
}

// cos dlam, taken as 0 within 1e-8 of it.
double CosDlam(double dlam) {
  const double c = std::cos(dlam);
  return std::fabs(c) <= 1e-8 ? 0 : c;
}

int EllipsoidNormalForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], k0 = p->slot[kNK0];
  out_en[0] = a * k0 * pt.dlam_w;
  out_en[1] = k0 != 0 ? a * authalic::Q(std::sin(pt.phi), p->slot[kEcc], p->slot[kEcc2]) / (2 * k0) : 0;
  return 0;
}

int EllipsoidTransverseForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  if (OutsideEquatorWindow(pt, p)) return -1;
  const double a = p->slot[kSemiMajor], e = p->slot[kEcc], e2 = p->slot[kEcc2], k0 = p->slot[kScaleFactor];
  const double beta_raw = authalic::Beta(pt.phi, e, e2, p->slot[kTQp]);
  const double beta = ClampPoleMinute(beta_raw, beta_raw * kRadToDeg);
  const double tb = std::tan(beta), c = CosDlam(pt.dlam_w);
  const double beta_c = (tb == 0 && c == 0) ? 0 : std::atan2(tb, c);
  const double phi_c =
      (beta_c == kHalfPi || beta_c == -kHalfPi) ? beta_c : authalic::Latitude(beta_c, authalic::Load(p, kTFwdC2));
  const double sc = std::sin(phi_c);
  const double w = 1 - e2 * sc * sc;
  const double d = k0 * std::cos(beta_c) * std::sqrt(w > 0 ? w : 0);
  out_en[0] = d != 0 ? a * std::cos(beta) * std::cos(phi_c) * std::sin(pt.dlam_w) / d : 0;
  out_en[1] = k0 * (footpoint::Meridian(p, kTE0, phi_c) - p->slot[kTM0]);
  return 0;
}

int EllipsoidObliqueForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], k0 = p->slot[kScaleFactor], bp = p->slot[kOBetaP];
  const double f1 = p->slot[kOF1], f2 = p->slot[kOF1 + 1], f3 = p->slot[kOF1 + 2];
  const double beta = authalic::Beta(pt.phi, p->slot[kEcc], p->slot[kEcc2], p->slot[kOQp]);
  const double sb = std::sin(beta), cb = std::cos(beta), sbp = std::sin(bp), cbp = std::cos(bp);
  const double sl = std::sin(pt.dlam_w), cl = std::cos(pt.dlam_w);
  const double num = cbp * sb - sbp * cb * cl, den = sl * cb;
  const double f = (num == 0 && den == 0) ? 0 : std::atan2(num, den);
  const double d = k0 * (f1 + 2 * f2 * std::cos(2 * f) + 4 * f3 * std::cos(4 * f));
  out_en[0] = a * k0 * (f1 * f + f2 * std::sin(2 * f) + f3 * std::sin(4 * f));
  out_en[1] = a * p->slot[kOQp] * (sbp * sb + cbp * cb * cl) / (2 * d);
  return 0;
}

int SphereForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p, int aspect) {
  const double r = p->slot[kRadius];
  if (aspect == kNormal) {
    const double c = p->slot[kSNCos];
    out_en[0] = r * pt.dlam_w * c;
    out_en[1] = c != 0 ? r * std::sin(pt.phi) / c : 0;
    return 0;
  }
  p->slot[kScaleFactor] = kSphereScale;
  const double k0 = kSphereScale;
  const double phi = ClampPoleMinute(pt.phi, pt.lat_deg);
  const double c = CosDlam(pt.dlam_w);
  if (aspect == kTransverse) {
    if (OutsideEquatorWindow(pt, p)) return -1;
    const double t = std::tan(phi);
    out_en[0] = r / k0 * std::cos(phi) * std::sin(pt.dlam_w);
    out_en[1] = r * k0 * ((t == 0 && c == 0 ? 0 : std::atan2(t, c)) - p->slot[kY0]);
    return 0;
  }
  const double pp = p->slot[kSOPhiP];
  const double sp = std::sin(pp), cp = std::cos(pp), sl = std::sin(pt.dlam_w);
  const double num = std::tan(phi) * cp + sp * sl;
  out_en[0] = r * k0 * (num == 0 && c == 0 ? 0 : std::atan2(num, c));
  out_en[1] = r / k0 * (sp * std::sin(phi) - cp * std::cos(phi) * sl);
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const int aspect = GetInt(p, kFlag);
  if (EllipseCode(p) == 0) return SphereForward(out_en, pt, p, aspect);
  if (aspect == kNormal) return EllipsoidNormalForward(out_en, pt, p);
  if (aspect == kTransverse) return EllipsoidTransverseForward(out_en, pt, p);
  return EllipsoidObliqueForward(out_en, pt, p);
}

// ---- inverse --------------------------------------------------------------

void EllipsoidNormalInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double aqp = p->slot[kNInvAQp], ak0 = p->slot[kNInvAK0], lam0 = p->slot[kMeridian];
  const double beta = aqp != 0 ? std::asin(ClampUnit(2 * y * p->slot[kNK0] / aqp)) : 0;
  *lat_deg = authalic::Latitude(beta, authalic::Load(p, kNInvC2)) * kRadToDeg;
  *lon_deg = (ak0 != 0 ? lam0 + x / ak0 : lam0) * kRadToDeg;
}

void EllipsoidTransverseInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double a = p->slot[kSemiMajor], e = p->slot[kEcc], e2 = p->slot[kEcc2], k0 = p->slot[kScaleFactor];
  const double mu = (y / k0 + p->slot[kTM0]) / (a * p->slot[kTE0]);
  const double phi1 = footpoint::Latitude(p, kTInvJ1, mu);
  const double beta1 = authalic::Beta(phi1, e, e2, p->slot[kTQp]);
  const double s1 = std::sin(phi1), acos1 = a * std::cos(phi1);
  const double bc = acos1 != 0
                        ? -std::asin(ClampUnit(std::sqrt(1 - e2 * s1 * s1) * std::cos(beta1) * k0 * x / acos1))
                        : 0;
  const double beta = std::asin(ClampUnit(std::sin(beta1) * std::cos(bc)));
  *lon_deg = (p->slot[kMeridian] - std::atan2(std::tan(bc), std::cos(beta1))) * kRadToDeg;
  *lat_deg = authalic::Latitude(beta, authalic::Load(p, kTInvC2)) * kRadToDeg;
}

// x = a (F1 F + F2 sin 2F + F3 sin 4F) solved for F by fixed-point steps,
// at most 100 of them.
double ObliqueF(double x, const LLNE_PARAMS* p) {
  const double a = p->slot[kOInvA], f1 = p->slot[kOF1], f2 = p->slot[kOF1 + 1], f3 = p->slot[kOF1 + 2];
  if (a == 0 || f1 == 0) return 0;
  double f = x / (a * f1);
  for (int i = 0; i < 100; ++i) {
    const double next = (x / a - f2 * std::sin(2 * f) - f3 * std::sin(4 * f)) / f1;
    const bool done = std::fabs(next - f) < 1e-8;
    f = next;
    if (done) break;
  }
  return f;
}

void EllipsoidObliqueInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double k0 = p->slot[kScaleFactor], aqp = p->slot[kOInvAQp];
  const double f1 = p->slot[kOF1], f2 = p->slot[kOF1 + 1], f3 = p->slot[kOF1 + 2];
  const double sbp = p->slot[kOInvSinBetaP], cbp = p->slot[kOInvCosBetaP], lamp = p->slot[kMeridian];
  const double f = ObliqueF(x, p);
  const double d = f1 + 2 * f2 * std::cos(2 * f) + 4 * f3 * std::cos(4 * f);
  const double beta = aqp != 0 ? std::asin(ClampUnit(2 * y * k0 * d / aqp)) : 0;
  const double sb = std::sin(beta), cb = std::cos(beta), sf = std::sin(f), cf = std::cos(f);
  const double beta_g = std::asin(ClampUnit(sbp * sb + cbp * cb * sf));
  const double num = cb * cf, den = sb * cbp - sf * cb * sbp;
  *lon_deg = (num == 0 && den == 0 ? lamp : lamp + std::atan2(num, den)) * kRadToDeg;
  *lat_deg = authalic::Latitude(beta_g, authalic::Load(p, kOInvC2)) * kRadToDeg;
}

// Without a radius the latitude is not a number, which the frame reports.
void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p, int aspect) {
  const double r = p->slot[kRadius], lam0 = p->slot[kMeridian];
  double lam = lam0, phi = NAN;
  if (r != 0 && aspect == kNormal) {
    const double c = p->slot[kSNCos];
    phi = std::asin(ClampUnit(y * c / r));
    lam = lam0 + x / p->slot[kSNInvRCos];
  } else if (r != 0 && aspect == kTransverse) {
    const double k0 = p->slot[kScaleFactor], rk = p->slot[kSTInvRK];
    const double dd = (rk != 0 ? y / rk : 0) + p->slot[kY0];
    const double t = x * k0 / r;
    const double w = std::sqrt(std::fmax(1 - t * t, 0));
    phi = std::asin(ClampUnit(w * std::sin(dd)));
    const double den = w * std::cos(dd);
    lam = (t == 0 && den == 0) ? lam0 : lam0 + std::atan2(t, den);
  } else if (r != 0) {
    // t = +-1 is the pole of the central line, a point like any other; t
    // beyond it by more than rounding lies off the map, where the latitude
    // is not a number.
    const double k0 = p->slot[kScaleFactor], pp = p->slot[kSOPhiP];
    const double t = y * k0 / r, u = x / p->slot[kSOInvRK];
    const double w = 1 - t * t;
    const double s = std::sqrt(w < 0 && w > -1e-12 ? 0 : w);
    const double sp = std::sin(pp), cp = std::cos(pp), su = std::sin(u);
    phi = std::asin(ClampUnit(sp * t + cp * s * su));
    const double num = sp * s * su - cp * t, den = s * std::cos(u);
    lam = (num == 0 && den == 0) ? lam0 : lam0 + std::atan2(num, den);
  }
  *lon_deg = lam * kRadToDeg;
  *lat_deg = phi * kRadToDeg;
}

void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const int aspect = GetInt(p, kFlag);
  if (EllipseCode(p) == 0)
    SphereInverse(lon_deg, lat_deg, easting, northing, p, aspect);
  else if (aspect == kNormal)
    EllipsoidNormalInverse(lon_deg, lat_deg, easting, northing, p);
  else if (aspect == kTransverse)
    EllipsoidTransverseInverse(lon_deg, lat_deg, easting, northing, p);
  else
    EllipsoidObliqueInverse(lon_deg, lat_deg, easting, northing, p);
}

// The fields each aspect reads: the standard parallel (normal), the central
// meridian and origin latitude (transverse), the line points (oblique).
int CheckCylindricalEqualArea(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  int fields;
  switch (r->geo_flag) {
    case kNormal: fields = First({TestM(r), TestP1(r), TestP2(r)}); break;
    case kTransverse: fields = First({TestM(r), TestY0(r)}); break;
    case kOblique: fields = TestLine(r); break;
    default: return 25;
  }
  return First({fields, TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kCylindricalEqualArea = {CheckCylindricalEqualArea, ForwardSetUp, InverseSetUp, Forward,
                                                Inverse};

}  // namespace llne
