// Transverse Mercator: family 34 with the module's scale factor, families 50
// and 51 with 0.9996. The series on the ellipsoid, the exact forms on the
// sphere.
#include "geodesy/projections/transverse_mercator.h"

#include <cmath>

#include "geodesy/projections/families.h"

double TM_Scale_Factor = 0.9999;

extern "C" LLNE_API double TM_Get_Scale(void) { return TM_Scale_Factor; }

namespace llne::tm {

MeridianSeries MeridianCoefficients(const LLNE_PARAMS* p) {
  const double e2 = p->slot[kEcc2], e4 = p->slot[kEcc4], e6 = p->slot[kEcc6];
  MeridianSeries s;
  s.e0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  s.e1 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  s.e2 = 15 * e4 / 256 + 45 * e6 / 1024;
  s.e3 = 35 * e6 / 3072;
  return s;
}

double MeridianDistance(double a, const MeridianSeries& s, double phi) {
  return a * (s.e0 * phi - s.e1 * std::sin(2 * phi) + s.e2 * std::sin(4 * phi) - s.e3 * std::sin(6 * phi));
}

MeridianSeries StoreForwardCoefficients(LLNE_PARAMS* p) {
  const MeridianSeries s = MeridianCoefficients(p);
  p->slot[kFwdE0] = s.e0;
  p->slot[kFwdE0 + 1] = s.e1;
  p->slot[kFwdE0 + 2] = s.e2;
  p->slot[kFwdE0 + 3] = s.e3;
  return s;
}

void StoreInverseCoefficients(LLNE_PARAMS* p, const MeridianSeries& s) {
  const double e2 = p->slot[kEcc2];
  const double a = p->slot[kSemiMajor];
  const double root = std::sqrt(1 - e2);
  const double e1p = (1 - root) / (1 + root);
  p->slot[kInvE0OrRadius] = s.e0;
  p->slot[kInvE1Prime] = e1p;
  p->slot[kInvAE0] = a * s.e0;
  p->slot[kInvJ1] = 3 * e1p / 2 - 27 * e1p * e1p * e1p / 32;
  p->slot[kInvJ1 + 1] = 21 * e1p * e1p / 16 - 55 * e1p * e1p * e1p * e1p / 32;
  p->slot[kInvJ1 + 2] = 151 * e1p * e1p * e1p / 96;
  p->slot[kInvAOneMinusE2] = a * (1 - e2);
}

void EllipsoidForward(double xy[2], double phi, double dlam, double k0, double m0, const LLNE_PARAMS* p,
                      bool pole_case) {
  const double a = p->slot[kSemiMajor];
  const MeridianSeries s{p->slot[kFwdE0], p->slot[kFwdE0 + 1], p->slot[kFwdE0 + 2], p->slot[kFwdE0 + 3]};
  const double m = MeridianDistance(a, s, phi);
  if (pole_case && (phi == kHalfPi || phi == -kHalfPi)) {
    xy[0] = 0;
    xy[1] = k0 * (m - m0);
    return;
  }
  const double e2 = p->slot[kEcc2];
  const double ep2 = p->slot[kEccP2];
  const double sin_phi = std::sin(phi);
  const double cos_phi = std::cos(phi);
  const double tan_phi = std::tan(phi);
  const double n = a / std::sqrt(1 - e2 * sin_phi * sin_phi);
  const double t = tan_phi * tan_phi;
  const double c = ep2 * cos_phi * cos_phi;
  const double A = dlam * cos_phi;
  const double A2 = A * A;
  xy[0] = k0 * n *
          (A + (1 - t + c) * A * A2 / 6 + (5 - 18 * t + t * t + 72 * c - 58 * ep2) * A * A2 * A2 / 120);
  xy[1] = k0 * (m - m0 +
                n * tan_phi *
                    (A2 / 2 + (5 - t + 9 * c + 4 * c * c) * A2 * A2 / 24 +
                     (61 - 58 * t + t * t + 600 * c - 330 * ep2) * A2 * A2 * A2 / 720));
}

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, double k0, double m0,
                      const LLNE_PARAMS* p) {
  const double lam0 = p->slot[kMeridian];
  const double m = y / k0 + m0;
  const double ae0 = p->slot[kInvAE0];
  const double mu = ae0 != 0 ? m / ae0 : 0;
  const double phi1 = mu + p->slot[kInvJ1] * std::sin(2 * mu) + p->slot[kInvJ1 + 1] * std::sin(4 * mu) +
                      p->slot[kInvJ1 + 2] * std::sin(6 * mu);
  if (phi1 == kHalfPi || phi1 == -kHalfPi) {
    *lat_deg = y >= 0 ? 90 : -90;
    *lon_deg = lam0 * kRadToDeg;
    return;
  }
  const double e2 = p->slot[kEcc2];
  const double ep2 = p->slot[kEccP2];
  const double sin1 = std::sin(phi1);
  const double cos1 = std::cos(phi1);
  const double tan1 = std::tan(phi1);
  double w = 1 - e2 * sin1 * sin1;
  if (w < 0) w = 0;
  double n1 = 0, r1 = 0;
  if (w != 0) {
    const double root = std::sqrt(w);
    n1 = p->slot[kSemiMajor] / root;
    r1 = p->slot[kInvAOneMinusE2] / (w * root);
  }
  const double c1 = ep2 * cos1 * cos1;
  const double t1 = tan1 * tan1;
  const double d = n1 != 0 ? x / (k0 * n1) : 0;
  const double f = r1 != 0 ? n1 * tan1 / r1 : 0;
  const double d2 = d * d;
  const double phi = phi1 - f * (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d2 * d2 / 24 +
                                 (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d2 * d2 * d2 /
                                     720);
  const double dlam =
      cos1 != 0 ? (d - (1 + 2 * t1 + c1) * d * d2 / 6 +
                   (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d * d2 * d2 / 120) /
                      cos1
                : 0;
  *lon_deg = (lam0 + dlam) * kRadToDeg;
  *lat_deg = phi * kRadToDeg;
}

namespace {

// Sphere: the exact transverse Mercator.
int SphereForward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p) {
  const double r = p->slot[kRadius];
  const double k0 = p->slot[kScaleFactor];
  double phi = pt.phi;
  const double phi_deg = phi * kRadToDeg;
  // Latitudes within one minute of a pole are taken at that minute.
  if (phi_deg > 89.98333333) phi = 1.570505438528053;
  if (phi_deg < -89.98333333) phi = -1.570505438528053;
  const double b = std::cos(phi) * std::sin(pt.dlam_w);
  if (b == 1 || b == -1) return -1;
  const double q = (1 + b) / (1 - b);
  if (q < 0) return -1;
  const double x = 0.5 * r * k0 * std::log(q);
  double c = std::cos(pt.dlam_w);
  if (std::fabs(c) <= 1e-8) c = 0;
  const double t = std::tan(phi);
  const double angle = (t == 0 && c == 0) ? 0 : std::atan2(t, c);
  const double y = r * k0 * (angle - p->slot[kY0]);
  out_en[0] = p->slot[kFwdFalseEasting] + x;
  out_en[1] = p->slot[kFwdFalseNorthing] + y;
  return 0;
}

void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double rk = p->slot[kInvE0OrRadius] * p->slot[kScaleFactor];
  const double d = y / rk + p->slot[kY0];
  const double u = x / rk;
  const double ch = std::cosh(u);
  double s = ch != 0 ? std::sin(d) / ch : 0;
  if (s > 1) s = 1;
  if (s < -1) s = -1;
  *lat_deg = std::asin(s) * kRadToDeg;
  const double sh = std::sinh(u);
  const double cd = std::cos(d);
  const double lam0 = p->slot[kMeridian];
  *lon_deg = (sh == 0 && cd == 0) ? lam0 * kRadToDeg : (lam0 + std::atan2(sh, cd)) * kRadToDeg;
}

}  // namespace

int SharedForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (EllipseCode(p) == 0) return SphereForward(out_en, pt, p);
  double xy[2];
  EllipsoidForward(xy, pt.phi, pt.dlam_w, p->slot[kScaleFactor], p->slot[kFwdM0], p, true);
  out_en[0] = p->slot[kFwdFalseEasting] + xy[0];
  out_en[1] = p->slot[kFwdFalseNorthing] + xy[1];
  return 0;
}

void SharedInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double x = easting - p->slot[kInvFalseEasting];
  const double y = northing - p->slot[kInvFalseNorthing];
  if (EllipseCode(p) == 0)
    SphereInverse(lon_deg, lat_deg, x, y, p);
  else
    EllipsoidInverse(lon_deg, lat_deg, x, y, p->slot[kScaleFactor], p->slot[kInvM0], p);
}

namespace {

// Set-ups shared by 34, 50 and 51; k0 is the ellipsoid's scale factor.
int SetUpForward(const GEO_REC* rec, LLNE_PARAMS* p, double k0) {
  p->slot[kOriginLatDeg] = p->slot[kY0] * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  const MeridianSeries s = StoreForwardCoefficients(p);
  p->slot[kFwdM0] = MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
  p->slot[kFwdFalseEasting] = rec->false_easting;
  p->slot[kFwdFalseNorthing] = rec->false_northing;
  const bool sphere = EllipseCode(p) == 0;
  const double reach = sphere ? 89 : 6;
  p->slot[kFwdLimit1] = p->slot[kMeridianDeg] + reach;
  p->slot[kFwdLimit2] = p->slot[kMeridianDeg] - reach;
  p->slot[kScaleFactor] = sphere ? 1 : k0;
  return 0;
}

int SetUpInverse(const GEO_REC* rec, LLNE_PARAMS* p, double k0) {
  p->slot[kInvFalseEasting] = rec->false_easting;
  p->slot[kInvFalseNorthing] = rec->false_northing;
  if (EllipseCode(p) == 0) {
    p->slot[kScaleFactor] = 1;
    p->slot[kInvE0OrRadius] = rec->geo_radius;
    return 0;
  }
  p->slot[kScaleFactor] = k0;
  const MeridianSeries s = MeridianCoefficients(p);
  p->slot[kInvM0] = MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
  StoreInverseCoefficients(p, s);
  return 0;
}

int ModuleScaleForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpForward(rec, p, TM_Get_Scale()); }
int ModuleScaleInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpInverse(rec, p, TM_Get_Scale()); }
int FixedScaleForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpForward(rec, p, 0.9996); }
int FixedScaleInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpInverse(rec, p, 0.9996); }

// Family 34 follows the module's scale factor at every call, so a block
// prepared earlier converts with the current value.
int ModuleScaleForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  p->slot[kScaleFactor] = TM_Get_Scale();
  return SharedForward(out_en, pt, p);
}
void ModuleScaleInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  p->slot[kScaleFactor] = TM_Get_Scale();
  SharedInverse(lon_deg, lat_deg, easting, northing, p);
}

}  // namespace
}  // namespace llne::tm

namespace llne {

const ProjectionFamily kTransverseMercator = {tm::ModuleScaleForwardSetUp, tm::ModuleScaleInverseSetUp,
                                              tm::ModuleScaleForward, tm::ModuleScaleInverse};
const ProjectionFamily kTransverseMercatorK9996 = {tm::FixedScaleForwardSetUp, tm::FixedScaleInverseSetUp,
                                                   tm::SharedForward, tm::SharedInverse};

}  // namespace llne
