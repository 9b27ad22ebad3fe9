// Transverse Mercator: family 34 with the module's scale factor, families 50
// and 51 with 0.9996, the British national grid (43 to 45) with 0.999601272. The series on the ellipsoid, the exact forms on the
// sphere.
#include "geodesy/projections/transverse_mercator.h"

#include <atomic>
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

double TM_Scale_Factor = 0.9999;

// The wizard sets the factor while other threads may project: both sides
// reach it atomically.
extern "C" LLNE_API double TM_Get_Scale(void) { return std::atomic_ref<double>(TM_Scale_Factor).load(); }

namespace llne::tm {

namespace {

// sin and cos of x + d from those of x. The footpoint correction d of every
// earth model stays below 0.02 rad, where the short series of sin d and
// cos d are exact to double precision; beyond it the sum is evaluated.
void SinCosOfSum(double sin_x, double cos_x, double d, double sum, double* sin_sum, double* cos_sum) {
  if (!(std::fabs(d) <= 0.02)) {
    SinCos(sum, sin_sum, cos_sum);
    return;
  }
  const double d2 = d * d;
  const double sin_d = d + d * d2 * (-1.0 / 6 + d2 * (1.0 / 120));
  const double cos_d = (1 - d2 * 0.5) + d2 * d2 * (1.0 / 24 - d2 * (1.0 / 720));
  *sin_sum = sin_x * cos_d + cos_x * sin_d;
  *cos_sum = cos_x * cos_d - sin_x * sin_d;
}

}  // namespace

MeridianSeries StoreForwardCoefficients(LLNE_PARAMS* p) { return footpoint::StoreSeries(p, kFwdE0); }

void StoreInverseCoefficients(LLNE_PARAMS* p, const MeridianSeries& s) {
  const double e2 = p->slot[kEcc2];
  const double a = p->slot[kSemiMajor];
  const footpoint::FootpointSeries f = footpoint::FootpointCoefficients(p);
  p->slot[kInvE0OrRadius] = s.e0;
  p->slot[kInvE1Prime] = f.e1;
  p->slot[kInvAE0] = a * s.e0;
  p->slot[kInvOneOverAE0] = a * s.e0 != 0 ? 1 / (a * s.e0) : 0;
  p->slot[kInvJ1] = f.j1;
  p->slot[kInvJ1 + 1] = f.j2;
  p->slot[kInvJ1 + 2] = f.j3;
  p->slot[kInvAOneMinusE2] = a * (1 - e2);
}

void EllipsoidForward(double xy[2], double phi, double dlam, double k0, double m0, const LLNE_PARAMS* p,
                      bool pole_case) {
  const double a = p->slot[kSemiMajor];
  const MeridianSeries s{p->slot[kFwdE0], p->slot[kFwdE0 + 1], p->slot[kFwdE0 + 2], p->slot[kFwdE0 + 3]};
  double sin_phi, cos_phi;
  SinCos(phi, &sin_phi, &cos_phi);
  const double m = MeridianDistance(a, s, phi, sin_phi, cos_phi);
  if (pole_case && (phi == kHalfPi || phi == -kHalfPi)) {
    xy[0] = 0;
    xy[1] = k0 * (m - m0);
    return;
  }
  const double e2 = p->slot[kEcc2];
  const double ep2 = p->slot[kEccP2];
  const double tan_phi = sin_phi / cos_phi;
  const double n = a / std::sqrt(1 - e2 * sin_phi * sin_phi);
  const double t = tan_phi * tan_phi;
  const double c = ep2 * cos_phi * cos_phi;
  const double A = dlam * cos_phi;
  const double A2 = A * A;
  // The series in powers of A, nested (Horner) so that little waits on A.
  const double x3 = (1 - t + c) * (1.0 / 6);
  const double x5 = (5 - 18 * t + t * t + 72 * c - 58 * ep2) * (1.0 / 120);
  const double y4 = (5 - t + 9 * c + 4 * c * c) * (1.0 / 24);
  const double y6 = (61 - 58 * t + t * t + 600 * c - 330 * ep2) * (1.0 / 720);
  xy[0] = k0 * n * A * (1 + A2 * (x3 + A2 * x5));
  xy[1] = k0 * (m - m0 + n * tan_phi * A2 * (0.5 + A2 * (y4 + A2 * y6)));
}

void StoreFootpoint(LLNE_PARAMS* p, int first, double k0, double m0) {
  static_assert(kFootpointSlots == local::kSlotsOf<10>);
  double* slots = p->slot + first;
  local::Close(slots);
  const double inv_ae0 = p->slot[kInvOneOverAE0];
  if (!(k0 > 0) || !(inv_ae0 > 0)) return;
  const long double j1 = p->slot[kInvJ1], j2 = p->slot[kInvJ1 + 1], j3 = p->slot[kInvJ1 + 2];
  // The footpoint series of the point routine, in extended precision.
  const auto footpoint = [=](long double y) {
    const long double mu = (y / k0 + m0) * inv_ae0;
    return mu + j1 * sinl(2 * mu) + j2 * sinl(4 * mu) + j3 * sinl(6 * mu);
  };
  constexpr double kHalfWidth = 0x1p19;  // metres
  // The window is kept away from the poles, where the point routine has its
  // own case.
  if (!(std::fabs(static_cast<double>(footpoint(0))) < 1.3 && std::fabs(static_cast<double>(footpoint(2 * kHalfWidth))) < 1.3))
    return;
  local::Store<10>(slots, footpoint, kHalfWidth, kHalfWidth, 2e-16, 0);
}

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, double k0, double m0,
                      const LLNE_PARAMS* p, const double* footpoint) {
  // The divisions are arranged so that few of them wait on each other:
  // mu = (y / k0 + M0) / (a e0) with 1 / (a e0) from the set-up,
  // D = x / (k0 N1) = x sqrt(w) / (k0 a) and
  // F = N1 tan(phi1) / R1 = tan(phi1) w a / (a (1 - e^2)).
  const double lam0 = p->slot[kMeridian];
  const double a = p->slot[kSemiMajor];
  const double a_one_minus_e2 = p->slot[kInvAOneMinusE2];
  double phi1, sin1, cos1;
  if (footpoint != nullptr && local::At<10>(footpoint, y, &phi1)) {
    SinCos(phi1, &sin1, &cos1);
  } else {
    const double mu = (y * (1 / k0) + m0) * p->slot[kInvOneOverAE0];  // 0 when a e0 is
    double sin_mu, cos_mu;
    SinCos(mu, &sin_mu, &cos_mu);
    const double delta =
        footpoint::SineSeries(sin_mu, cos_mu, p->slot[kInvJ1], p->slot[kInvJ1 + 1], p->slot[kInvJ1 + 2]);
    phi1 = mu + delta;
    if (phi1 == kHalfPi || phi1 == -kHalfPi) {
      *lat_deg = y >= 0 ? 90 : -90;
      *lon_deg = lam0 * kRadToDeg;
      return;
    }
    SinCosOfSum(sin_mu, cos_mu, delta, phi1, &sin1, &cos1);
  }
  const double e2 = p->slot[kEcc2];
  const double ep2 = p->slot[kEccP2];
  const double x_over_k0a = a != 0 ? x / (k0 * a) : 0;
  const double a_over_a1e2 = a_one_minus_e2 != 0 ? a / a_one_minus_e2 : 0;
  const double inv_cos1 = 1 / cos1;
  const double tan1 = sin1 * inv_cos1;
  double w = 1 - e2 * sin1 * sin1;
  if (w < 0) w = 0;
  // D squared needs no square root, so the latitude does not wait for it.
  double d = 0, d2 = 0, f = 0;  // all 0 when N1 and R1 are (w = 0)
  if (w != 0) {
    d2 = x_over_k0a * x_over_k0a * w;
    f = tan1 * w * a_over_a1e2;
    d = x_over_k0a * std::sqrt(w);
  }
  const double c1 = ep2 * cos1 * cos1;
  const double t1 = tan1 * tan1;
  const double p4 = (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * (1.0 / 24);
  const double p6 = (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * (1.0 / 720);
  const double l3 = (1 + 2 * t1 + c1) * (1.0 / 6);
  const double l5 = (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * (1.0 / 120);
  const double phi = phi1 - f * d2 * (0.5 - d2 * (p4 - d2 * p6));
  const double dlam = cos1 != 0 ? d * (1 - d2 * (l3 - d2 * l5)) * inv_cos1 : 0;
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
constexpr double kBritishGridScale = 0.999601272;
int BritishGridForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpForward(rec, p, kBritishGridScale); }
int BritishGridInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) { return SetUpInverse(rec, p, kBritishGridScale); }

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

const ProjectionFamily kTransverseMercator = {check::CheckMeridianOrigin, tm::ModuleScaleForwardSetUp,
                                              tm::ModuleScaleInverseSetUp, tm::ModuleScaleForward,
                                              tm::ModuleScaleInverse};
const ProjectionFamily kTransverseMercatorK9996 = {check::CheckMeridianOrigin, tm::FixedScaleForwardSetUp,
                                                   tm::FixedScaleInverseSetUp, tm::SharedForward, tm::SharedInverse};

// The British grid records have no field test of their own: the record
// check refuses them (no check routine), the set-ups prepare them.
const ProjectionFamily kBritishGrid = {nullptr, tm::BritishGridForwardSetUp, tm::BritishGridInverseSetUp,
                                       tm::SharedForward, tm::SharedInverse};

}  // namespace llne
