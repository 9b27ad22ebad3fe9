// Stereographic (family 33), on the ellipsoid or the sphere (ellipse code
// 0). The aspect is geo_flag:
//   1 polar, the centre at the pole of geo_lat0 (+-90), scale 0.994 there;
//   2 oblique and 3 equatorial, scale 0.9999 at the centre (lat0, meridian);
//   4 polar with true scale on the parallel |geo_lat0|, whose sign picks
//     the hemisphere.
// The sphere has scale 1. Polar aspects project to 80 degrees beyond the
// equator; the others within 170 (oblique) or 90 (equatorial) degrees of
// longitude of the centre. The southern polar aspects are the northern
// ones mirrored: the set-ups store the centre as northern (flag 4) and the
// inverse block the negated meridian.
#include <cmath>

#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/conformal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

// Forward block.
constexpr int kFwdLimit = 69;     // latitude limit (polar) or window east edge, degrees
constexpr int kFwdWindowW = 70;   // window west edge, degrees
constexpr int kFwdInput = 71;     // work: the latitude (polar) or longitude, degrees
constexpr int kFwdM1 = 5;         // ellipsoid, flags 2 and 3: m1, tan(pi/4 + phi1/2), its power, chi1
constexpr int kFwdTan1 = 6, kFwdPow1 = 7, kFwdChi1 = 8;
constexpr int kFwdSinChi1 = 14, kFwdCosChi1 = 15;  // ellipsoid, flags 2 and 3
// Ellipsoid, flags 2 and 3: sin chi about the centre as a polynomial of the
// latitude (local_polynomial.h), 16 to 32.
constexpr int kFwdLocalSinChi = 16;
constexpr int kFwdPoleK = 9;      // ellipsoid, flag 1: sqrt((1+e)^(1+e) (1-e)^(1-e))
constexpr int kFwdMc = 5, kFwdTc = 6;  // ellipsoid, flag 4: m and t of the true-scale parallel
constexpr int kHemisphere = 34;   // ellipsoid polar: 1 north, -1 south (inverse: 0 or -1)
static_assert(kFwdLocalSinChi + local::kSlots <= kHemisphere);
constexpr int kSphereNeg = 5, kSphereRadius = 6;  // sphere: -F and F, F = 2R (or R(1 + sin phic), flag 4)
constexpr int kAntipodeW = 12, kAntipodeE = 13;   // sphere: the antipodal meridian
constexpr int kSphereSin1 = 14, kSphereCos1 = 15;  // sphere: the centre's latitude
// Inverse block.
constexpr int kInvHalfE = 5, kInvTan1 = 6, kInvPow1 = 7, kInvChi1 = 8;  // ellipsoid, flags 2 and 3
constexpr int kInvCosChi1 = 9, kInvScale = 10, kInvM1 = 36;
constexpr int kInvSeries = 16, kInvSinChi1 = 20;  // the series from chi to phi in 16 to 19; sin chi1
constexpr int kInvPolarK = 5;     // ellipsoid polar: t per metre of rho
constexpr int kInvTc = 6, kInvMc = 7;
constexpr int kInvSphere = 5;     // sphere: F as in the forward block

constexpr int kMaxRounds = 100;

int Flag(const LLNE_PARAMS* p) { return GetInt(p, kFlag); }
bool Sphere(const LLNE_PARAMS* p) { return EllipseCode(p) == 0; }
bool Polar(int flag) { return flag == 1 || flag == 4; }

double PoleConstant(double e) { return std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e)); }

// m and t of the true-scale parallel phic. At the pole both vanish; their
// ratio is then 2 / PoleConstant, the polar aspect with scale 1 there.
void TrueScale(const LLNE_PARAMS* p, double phic, double* mc, double* tc) {
  const double e = p->slot[kEcc];
  if (phic == kHalfPi) {
    *mc = 2 / PoleConstant(e);
    *tc = 1;
    return;
  }
  *mc = conformal::M(phic, p->slot[kEcc2]);
  *tc = conformal::T(phic, e);
}

// The conformal latitude of the centre and its terms (flags 2 and 3).
void CentreTerms(const LLNE_PARAMS* p, double* tan1, double* pow1, double* chi1) {
  const double phi1 = p->slot[kLat0], e = p->slot[kEcc];
  const double es = e * std::sin(phi1);
  *tan1 = std::tan(kQuarterPi + phi1 / 2);
  *pow1 = conformal::Pow((1 - es) / (1 + es), e / 2);
  *chi1 = 2 * std::atan(*pow1 * *tan1) - kHalfPi;
}

// The window of the polynomial of sin chi: 2^-2 radians either side of the
// centre, moved towards the equator where it would pass kLocalLatitudeLimit,
// beyond which cos chi = sqrt(1 - sin^2 chi) would lose digits (there
// sin chi < sin phi <= 0.9).
constexpr double kLocalHalfWidth = 0x1p-2;
constexpr double kLocalLatitudeLimit = 1.1197695149986342;  // asin 0.9
constexpr double kLocalTolerance = 2e-16, kLocalFloor = 1.2e-16;  // of sin chi: relative, absolute

// sin chi = (sin phi - tau) / (1 - sin phi tau), tau = tanh(e atanh(e sin phi)),
// in extended precision.
long double ExactSinChi(long double phi, long double e) {
  const long double s = sinl(phi), tau = tanhl(e * atanhl(e * s));
  return (s - tau) / (1 - s * tau);
}

void StoreLocalSinChi(LLNE_PARAMS* p) {
  double* slots = p->slot + kFwdLocalSinChi;
  local::Close(slots);
  const double e = p->slot[kEcc];
  if (!(e >= 0 && e < 1)) return;
  const double reach = kLocalLatitudeLimit - kLocalHalfWidth;
  const double lat0 = Flag(p) == 3 ? 0 : p->slot[kLat0];
  const double centre = lat0 > reach ? reach : (lat0 < -reach ? -reach : lat0);
  const long double el = e;
  const auto sin_chi = [el](long double phi) { return ExactSinChi(phi, el); };
  local::Store(slots, sin_chi, centre, kLocalHalfWidth, kLocalTolerance, kLocalFloor);
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const int flag = Flag(p);
  if (flag < 1 || flag > 4) return kBadAspect;
  const double phi1 = p->slot[kLat0];
  p->slot[kOriginLatDeg] = phi1 * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  if (Polar(flag)) {
    p->slot[kFwdLimit] = phi1 < 0 ? 80 : -80;
  } else {
    const double d = flag == 2 ? 170 : 90;
    p->slot[kFwdLimit] = p->slot[kMeridianDeg] + d;
    p->slot[kFwdWindowW] = p->slot[kMeridianDeg] - d;
  }
  if (Sphere(p)) {
    p->slot[kScaleFactor] = 1;
    const double r = p->slot[kRadius];
    const double f = flag == 4 ? r * (1 + std::sin(std::fabs(phi1))) : 2 * r;
    p->slot[kSphereNeg] = -f;
    p->slot[kSphereRadius] = f;
    const double lam0 = p->slot[kMeridian];
    p->slot[kAntipodeW] = lam0 - kPi < -kPi ? lam0 + kPi : lam0 - kPi;
    p->slot[kAntipodeE] = lam0 + kPi > kPi ? lam0 - kPi : lam0 + kPi;
    azimuthal::StoreCentreSinCos(p, kSphereSin1);
    return 0;
  }
  if (!Polar(flag)) {
    p->slot[kScaleFactor] = 0.9999;
    p->slot[kFwdM1] = conformal::M(phi1, p->slot[kEcc2]);
    CentreTerms(p, &p->slot[kFwdTan1], &p->slot[kFwdPow1], &p->slot[kFwdChi1]);
    p->slot[kFwdSinChi1] = std::sin(p->slot[kFwdChi1]);
    p->slot[kFwdCosChi1] = std::cos(p->slot[kFwdChi1]);
    StoreLocalSinChi(p);
    return 0;
  }
  p->slot[kHemisphere] = phi1 < 0 ? -1 : 1;
  if (flag == 1) {
    p->slot[kScaleFactor] = 0.994;
    p->slot[kFwdPoleK] = PoleConstant(p->slot[kEcc]);
  } else {
    if (phi1 < 0) p->slot[kLat0] = -phi1;
    TrueScale(p, p->slot[kLat0], &p->slot[kFwdMc], &p->slot[kFwdTc]);
  }
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const int flag = Flag(p);
  if (flag < 1 || flag > 4) return kBadAspect;
  const double phi1 = p->slot[kLat0], a = p->slot[kSemiMajor];
  if (Sphere(p)) {
    const double r = p->slot[kRadius];
    p->slot[kScaleFactor] = 1;
    p->slot[kInvSphere] = flag == 4 ? r * (1 + std::sin(std::fabs(phi1))) : 2 * r;
    return 0;
  }
  if (!Polar(flag)) {
    const double m1 = conformal::M(phi1, p->slot[kEcc2]);
    p->slot[kScaleFactor] = 0.9999;
    p->slot[kInvM1] = m1;
    p->slot[kInvHalfE] = p->slot[kEcc] / 2;
    CentreTerms(p, &p->slot[kInvTan1], &p->slot[kInvPow1], &p->slot[kInvChi1]);
    p->slot[kInvCosChi1] = std::cos(p->slot[kInvChi1]);
    p->slot[kInvScale] = 2 * a * 0.9999 * m1;
    p->slot[kInvSinChi1] = std::sin(p->slot[kInvChi1]);
    conformal::StoreSeries8(p, kInvSeries);
    return 0;
  }
  p->slot[kHemisphere] = phi1 < 0 ? -1 : 0;
  if (phi1 < 0) p->slot[kMeridian] = -p->slot[kMeridian];
  if (flag == 1) {
    p->slot[kScaleFactor] = 0.994;
    p->slot[kInvPolarK] = PoleConstant(p->slot[kEcc]) / (2 * a * 0.994);
  } else {
    if (phi1 < 0) p->slot[kLat0] = -phi1;
    TrueScale(p, p->slot[kLat0], &p->slot[kInvMc], &p->slot[kInvTc]);
    p->slot[kInvPolarK] = p->slot[kInvTc] / (p->slot[kInvMc] * a);
  }
  return 0;
}

bool OutsideWindow(const ForwardPoint& pt, const LLNE_PARAMS* p) {
  return azimuthal::OutsideWindow(pt.lon_deg, p->slot[kMeridianDeg], (p->slot[kFwdLimit] - p->slot[kFwdWindowW]) / 2);
}

// The polar aspects: beyond the latitude limit, -1.
bool BeyondLatitudeLimit(const ForwardPoint& pt, bool south, const LLNE_PARAMS* p) {
  return south ? pt.lat_deg > p->slot[kFwdLimit] : pt.lat_deg < p->slot[kFwdLimit];
}

// sin chi from its polynomial, for the points of its window within 90
// degrees of longitude of the centre. There |sin chi| <= 0.9, so
// cos chi = sqrt(1 - sin^2 chi) keeps its digits, and the point lies on the
// centre's side of the globe, where the denominator stays near 1 and does
// not magnify the last bits of the terms. False for the other points.
bool FittedTerms(const ForwardPoint& pt, const LLNE_PARAMS* p, double* sin_chi, double* cos_chi, double* sin_d,
                 double* cos_d) {
  if (!local::At(p->slot + kFwdLocalSinChi, pt.phi, sin_chi)) return false;
  narrow::SinCos(pt.dlam_w, sin_d, cos_d);
  if (!(*cos_d >= 0)) return false;
  *cos_chi = std::sqrt((1 - *sin_chi) * (1 + *sin_chi));
  return true;
}

int EllipsoidForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const int flag = Flag(p);
  const double a = p->slot[kSemiMajor], e = p->slot[kEcc], k0 = p->slot[kScaleFactor];
  if (!Polar(flag)) {
    p->slot[kFwdInput] = pt.lon_deg;
    if (OutsideWindow(pt, p)) return -1;
    double sin_chi, cos_chi, sin_d, cos_d;
    if (!FittedTerms(pt, p, &sin_chi, &cos_chi, &sin_d, &cos_d)) {
      double sin_phi, cos_phi;
      SinCos(pt.phi, &sin_phi, &cos_phi);
      conformal::SinCosChi(sin_phi, cos_phi, e, &sin_chi, &cos_chi);
      ::sincos(pt.dlam_w, &sin_d, &cos_d);
    }
    if (flag == 3) {
      const double den = 1 + cos_chi * cos_d;
      const double big_a = den != 0 ? 2 * a * k0 / den : 0;
      out_en[0] = big_a * cos_chi * sin_d;
      out_en[1] = big_a * sin_chi;
      return 0;
    }
    const double sin1 = p->slot[kFwdSinChi1], cos1 = p->slot[kFwdCosChi1];
    const double den = cos1 * (1 + sin1 * sin_chi + cos1 * cos_chi * cos_d);
    const double big_a = den != 0 ? 2 * a * k0 * p->slot[kFwdM1] / den : 0;
    out_en[0] = big_a * cos_chi * sin_d;
    out_en[1] = big_a * (cos1 * sin_chi - sin1 * cos_chi * cos_d);
    return 0;
  }
  p->slot[kFwdInput] = pt.lat_deg;
  const bool south = p->slot[kHemisphere] == -1;
  if (BeyondLatitudeLimit(pt, south, p)) return -1;
  const double phi = south ? -pt.phi : pt.phi;
  const double dlam = south ? -pt.dlam_w : pt.dlam_w;
  const double t = conformal::T(phi, e);
  double rho;
  if (flag == 1) {
    const double k = p->slot[kFwdPoleK];
    rho = k != 0 ? 2 * a * k0 * t / k : 0;
  } else {
    const double tc = p->slot[kFwdTc];
    rho = tc != 0 ? a * p->slot[kFwdMc] * t / tc : 0;
  }
  const double sign = south ? -1 : 1;
  out_en[0] = sign * rho * std::sin(dlam);
  out_en[1] = -sign * rho * std::cos(dlam);
  return 0;
}

// The sphere: the polar aspects by the hemisphere of the centre, the
// others by the general formula (phi1 = 0 for the equatorial aspect).
int SphereForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const int flag = Flag(p);
  const double phi1 = p->slot[kLat0], phi = pt.phi, dlam = pt.dlam_w;
  const double f = p->slot[kSphereRadius];
  if (Polar(flag)) {
    p->slot[kFwdInput] = pt.lat_deg;
    const bool south = phi1 < 0;
    if (BeyondLatitudeLimit(pt, south, p)) return -1;
    const double t = std::tan(kQuarterPi + (south ? phi : -phi) / 2);
    out_en[0] = f * t * std::sin(dlam);
    out_en[1] = (south ? f : -f) * t * std::cos(dlam);
    return 0;
  }
  // The antipode of the centre (on the antipodal meridian in any turn).
  if (phi == -phi1 && (pt.lam == p->slot[kAntipodeW] || pt.lam == p->slot[kAntipodeE] || std::fabs(dlam) == kPi))
    return -1;
  p->slot[kFwdInput] = pt.lon_deg;
  if (OutsideWindow(pt, p)) return -1;
  const double r = p->slot[kRadius], k0 = p->slot[kScaleFactor];
  const double sin1 = p->slot[kSphereSin1], cos1 = p->slot[kSphereCos1];
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi), cos_d = std::cos(dlam);
  const double den = 1 + sin1 * sin_phi + cos1 * cos_phi * cos_d;
  const double k = den != 0 ? 2 * k0 / den : 0;
  out_en[0] = r * k * cos_phi * std::sin(dlam);
  out_en[1] = r * k * (cos1 * sin_phi - sin1 * cos_phi * cos_d);
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  return Sphere(p) ? SphereForward(out_en, pt, p) : EllipsoidForward(out_en, pt, p);
}

// The latitude of t = t(phi) by phi = pi/2 - 2 atan(t ((1 - e sin phi) /
// (1 + e sin phi))^(e/2)), until a round moves it by less than 1e-11
// radians (each round shrinks the change by e^2 or more); unsettled, it is
// not a number.
double LatitudeOfT(double t, double e) {
  double phi = kHalfPi - 2 * std::atan(t);
  for (int i = 0; i < kMaxRounds; ++i) {
    const double es = e * std::sin(phi);
    const double next = kHalfPi - 2 * std::atan(t * conformal::Pow((1 - es) / (1 + es), e / 2));
    if (!(std::fabs(next - phi) > 1e-11)) return next;
    phi = next;
  }
  return NAN;
}

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double e = p->slot[kEcc];
  if (!Polar(Flag(p))) {
    const double rho = std::sqrt(x * x + y * y);
    const double cos1 = p->slot[kInvCosChi1], sin1 = p->slot[kInvSinChi1];
    // ce = 2 atan2(u, v): with u^2 + v^2 = h, sin ce = 2uv / h and
    // cos ce = (v^2 - u^2) / h.
    const double u = rho * cos1, v = p->slot[kInvScale], h = u * u + v * v;
    const double sin_ce = h != 0 ? 2 * u * v / h : 0, cos_ce = h != 0 ? (v - u) * (v + u) / h : 1;
    const double sin_chi = rho == 0 ? sin1 : azimuthal::ClampUnit(cos_ce * sin1 + y * sin_ce * cos1 / rho);
    // The latitude from the conformal latitude by its series to e^8, within
    // 1e-12 radians of the latitude that the conformal latitude defines.
    const double chi = std::asin(sin_chi), cos_chi = std::sqrt((1 - sin_chi) * (1 + sin_chi));
    *lat_deg = (chi + conformal::SeriesSum(conformal::LoadSeries8(p, kInvSeries), sin_chi, cos_chi)) * kRadToDeg;
    const double lam0 = p->slot[kMeridian];
    const double nu = x * sin_ce, de = rho * cos1 * cos_ce - y * sin1 * sin_ce;
    *lon_deg = (rho == 0 || (nu == 0 && de == 0) ? lam0 : lam0 + std::atan2(nu, de)) * kRadToDeg;
    return;
  }
  const bool south = p->slot[kHemisphere] == -1;
  if (south) x = -x, y = -y;
  const double t = std::hypot(x, y) * p->slot[kInvPolarK];
  const double phi = LatitudeOfT(t, e);
  const double lam0 = p->slot[kMeridian];
  const double lam = x == 0 && y == 0 ? lam0 : lam0 + std::atan2(x, -y);
  *lat_deg = (south ? -phi : phi) * kRadToDeg;
  *lon_deg = (south ? -lam : lam) * kRadToDeg;
}

// c = 2 atan(rho / F): F = 2R, or R(1 + sin phic) for the true-scale
// polar aspect, whose centre is the pole of its hemisphere.
void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double rho = std::hypot(x, y);
  const double c = 2 * std::atan2(rho, p->slot[kInvSphere]);
  double phi1 = p->slot[kLat0];
  if (Flag(p) == 4) phi1 = phi1 < 0 ? -kHalfPi : kHalfPi;
  azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, c, p->slot[kMeridian], phi1);
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  if (Sphere(p))
    SphereInverse(lon_deg, lat_deg, x, y, p);
  else
    EllipsoidInverse(lon_deg, lat_deg, x, y, p);
}

int CheckStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  int aspect;
  switch (r->geo_flag) {
    case 1: aspect = TestA1(r); break;
    case 2: case 4: aspect = TestA2(r); break;
    case 3: aspect = TestA3(r); break;
    default: return 25;
  }
  return First({aspect, TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kStereographic = {CheckStereographic, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
