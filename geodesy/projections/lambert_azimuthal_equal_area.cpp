// Lambert azimuthal equal-area (family 15), on the ellipsoid (through the
// authalic latitude beta) or the sphere (ellipse code 0). The aspect is
// geo_flag: 2 oblique about (geo_lat0, central meridian), 3 equatorial,
// any other flag polar (north when geo_lat0 is 90, else south). The
// antipode of the centre gives -3.
#include <cmath>

#include "geodesy/projections/authalic.h"
#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/conformal.h"
#include "geodesy/trig.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/projections/local_polynomial.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

using authalic::ClampUnit;

// Forward block, ellipsoid.
constexpr int kFwdM1 = 6, kFwdQ1 = 7, kFwdQp = 8, kFwdBeta1 = 10, kFwdRq = 11, kFwdD = 12;
constexpr int kFwdSinBeta1 = 13, kFwdCosBeta1 = 14;
constexpr int kFwdSinPhi1 = 15, kFwdCosPhi1 = 16;  // both forms
constexpr int kFwdInvQp = 9, kFwdRqD = 17, kFwdRqOverD = 5;  // 1 / qp, Rq D, Rq / D
constexpr int kFwdQSeries = 18;  // the polynomial of q(phi), 18 to 26
// Oblique and equatorial aspects: sin beta about the centre as a
// polynomial of the latitude (local_polynomial.h), 27 to 43.
constexpr int kFwdLocalSinBeta = 27;
// sin beta1, cos beta1, Rq D and Rq / D to the last place, for the points
// of that polynomial, whose sin beta is too: near the centre their
// northing is a difference of the centre's and the point's terms, and
// near the poles cos beta1 and D from beta1 lose digits together.
constexpr int kFwdExactCentre = 69;  // 69 to 72
static_assert(kFwdLocalSinBeta + local::kSlots <= kEllipseAndZone);
// Inverse block.
constexpr int kInvSeries = 15;  // ellipsoid: the series from beta to the latitude, 15 to 17
constexpr int kInvQp = 5, kInvQ1 = 6, kInvBeta1 = 10, kInvRq = 11, kInvD = 12, kInvM1 = 36;  // flags 2 and 3
constexpr int kInvSinBeta1 = 7, kInvCosBeta1 = 8;                                          // flags 2 and 3
constexpr int kInvInvD = 9, kInvInv2Rq = 13;  // flags 2 and 3: 1 / D, 1 / 2Rq (0 where D or Rq is 0)
// Flags 2 and 3: the latitude of the authalic latitude, |phi| as a
// polynomial of r = sqrt((1 - |sin beta|) / 2) = sin((pi/2 - |beta|) / 2)
// (local_polynomial.h), within 2^-3 of the centre's r, 18 to 34. In r the
// latitude has its nearest singularity at r = 1, the other pole, where in
// sin beta it has one at the near pole.
constexpr int kInvLocalLatitude = 18;
static_assert(kInvLocalLatitude + local::kSlots <= kInvM1);
constexpr int kInvPolar = 5;    // polar: a^2 qp
constexpr int kInvSphere = 5;   // sphere: 2R

constexpr double kAntipodeRounding = 1e-15;

int Flag(const LLNE_PARAMS* p) { return GetInt(p, kFlag); }
bool Sphere(const LLNE_PARAMS* p) { return EllipseCode(p) == 0; }
bool Polar(int flag) { return flag != 2 && flag != 3; }
bool North(const LLNE_PARAMS* p) { return p->slot[kLat0] == kHalfPi; }

struct Centre {
  double m1, q1, qp, beta1, rq, d;
};

Centre CentreOf(const LLNE_PARAMS* p) {
  const double e = p->slot[kEcc], e2 = p->slot[kEcc2], a = p->slot[kSemiMajor], phi1 = p->slot[kLat0];
  Centre c;
  c.m1 = conformal::M(phi1, e2);
  c.q1 = authalic::Q(std::sin(phi1), e, e2);
  c.qp = authalic::Qp(e, e2);
  c.beta1 = c.qp != 0 ? std::asin(ClampUnit(c.q1 / c.qp)) : 0;
  c.rq = a * std::sqrt(c.qp / 2);
  const double den = c.rq * std::cos(c.beta1);
  c.d = den != 0 ? a * c.m1 / den : 0;
  return c;
}

// The centre's constants: m1, q1 and qp where the block keeps them, beta1,
// Rq and D in the same slots of both blocks.
void StoreCentre(LLNE_PARAMS* p, const Centre& c, int m1_slot, int q1_slot, int qp_slot) {
  static_assert(kFwdBeta1 == kInvBeta1 && kFwdRq == kInvRq && kFwdD == kInvD);
  p->slot[m1_slot] = c.m1;
  p->slot[q1_slot] = c.q1;
  p->slot[qp_slot] = c.qp;
  p->slot[kFwdBeta1] = c.beta1;
  p->slot[kFwdRq] = c.rq;
  p->slot[kFwdD] = c.d;
}

// The window of the polynomial of sin beta: 2^-2 radians either side of
// the centre, moved towards the equator where it would pass
// kLocalSinBetaLimit, beyond which cos beta = sqrt(1 - sin^2 beta) would
// lose digits.
constexpr double kLocalHalfWidth = 0x1p-2;
constexpr double kLocalSinBetaLimit = 1.1197695149986342;  // asin 0.9
constexpr double kLocalTolerance = 2e-16, kLocalFloor = 1.2e-16;  // of sin beta: relative, absolute

// sin beta = q(phi) / qp in extended precision.
long double ExactSinBeta(long double phi, long double e, long double e2) {
  const auto q = [e, e2](long double s) {
    const long double es = e * s;
    return (1 - e2) * (s / (1 - es * es) - logl((1 - es) / (1 + es)) / (2 * e));
  };
  return q(sinl(phi)) / q(1);
}

// sin beta1, cos beta1, Rq D and Rq / D in extended precision into four
// slots from kFwdExactCentre.
void StoreExactCentre(LLNE_PARAMS* p) {
  const long double a = p->slot[kSemiMajor], e = p->slot[kEcc], e2 = p->slot[kEcc2], phi1 = p->slot[kLat0];
  const long double s = ExactSinBeta(phi1, e, e2), c = sqrtl((1 - s) * (1 + s));
  const long double qp = (1 - e2) * (1 / (1 - e2) - logl((1 - e) / (1 + e)) / (2 * e));
  const long double rq = a * sqrtl(qp / 2), sin_phi1 = sinl(phi1);
  const long double d = a * cosl(phi1) / sqrtl(1 - e2 * sin_phi1 * sin_phi1) / (rq * c);
  double* slot = p->slot + kFwdExactCentre;
  slot[0] = static_cast<double>(s);
  slot[1] = static_cast<double>(c);
  slot[2] = static_cast<double>(rq * d);
  slot[3] = static_cast<double>(rq / d);
}

void StoreLocalSinBeta(LLNE_PARAMS* p, double qp) {
  double* slots = p->slot + kFwdLocalSinBeta;
  local::Close(slots);
  if (Polar(Flag(p)) || !(qp > 0)) return;
  const double reach = kLocalSinBetaLimit - kLocalHalfWidth;
  const double lat0 = Flag(p) == 3 ? 0 : p->slot[kLat0];
  const double centre = lat0 > reach ? reach : (lat0 < -reach ? -reach : lat0);
  const long double e = p->slot[kEcc], e2 = p->slot[kEcc2];
  const auto sin_beta = [e, e2](long double phi) { return ExactSinBeta(phi, e, e2); };
  local::Store(slots, sin_beta, centre, kLocalHalfWidth, kLocalTolerance, kLocalFloor);
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  azimuthal::StoreCentreSinCos(p, kFwdSinPhi1);
  if (Sphere(p)) return 0;
  const Centre c = CentreOf(p);
  StoreCentre(p, c, kFwdM1, kFwdQ1, kFwdQp);
  p->slot[kFwdSinBeta1] = std::sin(c.beta1);
  p->slot[kFwdCosBeta1] = std::cos(c.beta1);
  StoreExactCentre(p);
  p->slot[kFwdInvQp] = c.qp != 0 ? 1 / c.qp : 0;
  p->slot[kFwdRqD] = c.rq * c.d;
  p->slot[kFwdRqOverD] = c.d != 0 ? c.rq / c.d : 0;
  authalic::StoreQSeries(p, kFwdQSeries, p->slot[kEcc2]);
  StoreLocalSinBeta(p, c.qp);
  return 0;
}

constexpr double kLocalRHalfWidth = 0x1p-3;
// Of the latitude, radians (2.3e-13 degrees).
constexpr double kLocalLatitudeTolerance = 4e-15;

// The latitude (radians) of the series from beta as the polynomial of
// r about the centre's r, the window kept within r >= 0.
void StoreLocalLatitude(LLNE_PARAMS* p, double sin_beta1) {
  double* slots = p->slot + kInvLocalLatitude;
  local::Close(slots);
  const double r1 = std::sqrt((1 - std::fabs(ClampUnit(sin_beta1))) / 2);
  if (!std::isfinite(r1)) return;
  const double centre = std::fmax(r1, kLocalRHalfWidth);
  const authalic::Series k = authalic::Load(p, kInvSeries);
  const auto latitude = [k](long double r) {
    const long double beta = 1.570796326794896619231321691639751442L - 2 * asinl(r);
    return beta + k.c2 * sinl(2 * beta) + k.c4 * sinl(4 * beta) + k.c6 * sinl(6 * beta);
  };
  local::Store(slots, latitude, centre, kLocalRHalfWidth, 0, kLocalLatitudeTolerance);
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (Sphere(p)) {
    p->slot[kInvSphere] = 2 * p->slot[kRadius];
    return 0;
  }
  authalic::Store(p, kInvSeries, authalic::SeriesCoefficients(p));
  const Centre c = CentreOf(p);
  if (Polar(Flag(p))) {
    const double a = p->slot[kSemiMajor];
    p->slot[kInvPolar] = a * a * c.qp;
    return 0;
  }
  StoreCentre(p, c, kInvM1, kInvQ1, kInvQp);
  p->slot[kInvSinBeta1] = std::sin(c.beta1);
  p->slot[kInvCosBeta1] = std::cos(c.beta1);
  p->slot[kInvInvD] = c.d != 0 ? 1 / c.d : 0;
  p->slot[kInvInv2Rq] = c.rq != 0 ? 1 / (2 * c.rq) : 0;
  StoreLocalLatitude(p, p->slot[kInvSinBeta1]);
  return 0;
}

// sqrt(2 / den), 0 when den is 0 or the quotient negative.
double Root2Over(double den) {
  if (den == 0) return 0;
  const double q = 2 / den;
  return q < 0 ? 0 : std::sqrt(q);
}

void PolarPoint(double out_en[2], double rho, double dlam, bool north) {
  out_en[0] = rho * std::sin(dlam);
  out_en[1] = (north ? -rho : rho) * std::cos(dlam);
}

// The sines and cosines of a point's latitude and longitude difference.
struct Trig {
  double sin_phi, cos_phi, sin_d, cos_d;
};

int SphereForward(double out_en[2], const ForwardPoint& pt, const Trig& t, const LLNE_PARAMS* p) {
  const int flag = Flag(p);
  const double r = p->slot[kRadius];
  if (Polar(flag)) {
    const bool north = North(p);
    const double rho = 2 * r * (north ? std::sin(kQuarterPi - pt.phi / 2) : std::cos(kQuarterPi - pt.phi / 2));
    PolarPoint(out_en, rho, pt.dlam_w, north);
    return 0;
  }
  const double sin1 = flag == 3 ? 0 : p->slot[kFwdSinPhi1], cos1 = flag == 3 ? 1 : p->slot[kFwdCosPhi1];
  const double k = Root2Over(1 + sin1 * t.sin_phi + cos1 * t.cos_phi * t.cos_d);
  out_en[0] = r * k * t.cos_phi * t.sin_d;
  out_en[1] = r * k * (cos1 * t.sin_phi - sin1 * t.cos_phi * t.cos_d);
  return 0;
}

// The oblique or equatorial point of the authalic latitude beta and the
// longitude difference, by their sines and cosines.
// centre: sin beta1, cos beta1, Rq D and Rq / D.
struct CentreTerms {
  double sin1, cos1, rq_d, rq_over_d;
};
int AzimuthalPoint(double out_en[2], double sin_b, double cos_b, double sin_d, double cos_d, const CentreTerms& centre,
                   const LLNE_PARAMS* p) {
  if (Flag(p) == 3) {
    const double a = p->slot[kSemiMajor], rq = p->slot[kFwdRq];
    const double k = Root2Over(1 + cos_b * cos_d);
    out_en[0] = a * cos_b * sin_d * k;
    out_en[1] = (rq * rq / a) * sin_b * k;
    return 0;
  }
  const double sin1 = centre.sin1, cos1 = centre.cos1;
  const double k = Root2Over(1 + sin1 * sin_b + cos1 * cos_b * cos_d);
  out_en[0] = centre.rq_d * k * cos_b * sin_d;
  out_en[1] = centre.rq_over_d * k * (cos1 * sin_b - sin1 * cos_b * cos_d);
  return 0;
}

// The authalic latitude by its sine and cosine: with qp -+ q formed
// without cancellation, sin beta = q / qp = ((qp + q) - (qp - q)) / 2qp
// and cos beta = sqrt((qp - q)(qp + q)) / qp.
// Away from the poles q comes from its polynomial in sin phi; nearer them
// the one of
// qp -+ q that is the smaller is formed without cancellation, the other is
// 2qp less it.
int EllipsoidForward(double out_en[2], const ForwardPoint& pt, const Trig& t, const LLNE_PARAMS* p) {
  const int flag = Flag(p);
  const double a = p->slot[kSemiMajor], e = p->slot[kEcc], e2 = p->slot[kEcc2];
  const double qp = p->slot[kFwdQp], dlam = pt.dlam_w;
  const double sin_phi = t.sin_phi, c2 = t.cos_phi * t.cos_phi, sin_d = t.sin_d, cos_d = t.cos_d;
  double below, above;  // qp - q, qp + q
  if (!Polar(flag) && authalic::QSeriesHolds(sin_phi, e2)) {
    const double q = authalic::QSeries(sin_phi, p, kFwdQSeries);
    below = qp - q;
    above = qp + q;
  } else if (sin_phi >= 0) {
    below = authalic::QpMinusQ(sin_phi, c2, e, e2);
    above = 2 * qp - below;
  } else {
    above = authalic::QpMinusQ(-sin_phi, c2, e, e2);
    below = 2 * qp - above;
  }
  if (Polar(flag)) {
    const bool north = North(p);
    const double arg = north ? below : above;
    PolarPoint(out_en, arg < 0 ? 0 : a * std::sqrt(arg), dlam, north);
    return 0;
  }
  if (qp == 0) return -1;
  const double inv_qp = p->slot[kFwdInvQp];
  const double sin_b = ClampUnit((above - below) * 0.5 * inv_qp);
  const double prod = below * above;
  const double cos_b = prod > 0 ? std::sqrt(prod) * inv_qp : 0;
  const CentreTerms centre{p->slot[kFwdSinBeta1], p->slot[kFwdCosBeta1], p->slot[kFwdRqD], p->slot[kFwdRqOverD]};
  return AzimuthalPoint(out_en, sin_b, cos_b, sin_d, cos_d, centre, p);
}

CentreTerms ExactCentre(const LLNE_PARAMS* p) {
  const double* slot = p->slot + kFwdExactCentre;
  return {slot[0], slot[1], slot[2], slot[3]};
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  // Within the window of the polynomial of sin beta, |sin phi| <= 0.9; with
  // cos dlam >= 0 as well, 1 + g >= 0.1, far from the antipode, and the
  // point needs neither the sine and cosine of its latitude nor q, and
  // cos beta = sqrt(1 - sin^2 beta) holds its digits. Points across the
  // pole from the centre take the general path.
  double sin_b;
  if (local::At(p->slot + kFwdLocalSinBeta, pt.phi, &sin_b)) {
    double sin_d, cos_d;
    SinCos(pt.dlam_w, &sin_d, &cos_d);
    if (cos_d >= 0)
      return AzimuthalPoint(out_en, sin_b, std::sqrt((1 - sin_b) * (1 + sin_b)), sin_d, cos_d, ExactCentre(p), p);
  }
  Trig t;
  SinCos2(pt.phi, pt.dlam_w, &t.sin_phi, &t.cos_phi, &t.sin_d, &t.cos_d);
  const double g = Flag(p) == 3 ? t.cos_phi * t.cos_d
                                : p->slot[kFwdSinPhi1] * t.sin_phi + p->slot[kFwdCosPhi1] * t.cos_phi * t.cos_d;
  // The antipode, and points so near it that 1 + g is rounding alone.
  if (1 + g <= kAntipodeRounding) return -3;
  return Sphere(p) ? SphereForward(out_en, pt, t, p) : EllipsoidForward(out_en, pt, t, p);
}

// The latitude (degrees) of the authalic latitude by its sine.
double LatitudeDeg(double sin_beta, const authalic::Series& series) {
  const double beta = kernel::Asin(sin_beta);
  const double cos_beta = std::sqrt((1 - sin_beta) * (1 + sin_beta));
  return (beta + footpoint::SineSeries(sin_beta, cos_beta, series.c2, series.c4, series.c6)) * kRadToDeg;
}

// The oblique and equatorial aspects with rho and the quotient by it,
// for the points within a degree of a pole, where the latitude moves by
// 1e-10 degrees with the last bit of sin beta and the longitude is
// rounding alone, and for those beyond 160 degrees from the centre, where
// 1 - w^2 loses digits.
void ObliqueInverseByRho(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double d = p->slot[kInvD], lam0 = p->slot[kMeridian];
  const double sin1 = p->slot[kInvSinBeta1], cos1 = p->slot[kInvCosBeta1];
  const double xd = x * p->slot[kInvInvD], yd = d * y;
  const double rho = d != 0 ? std::sqrt(xd * xd + yd * yd) : 0;
  // ce = 2 asin(w), w = rho / 2Rq: sin ce = 2w sqrt(1 - w^2), cos ce = 1 - 2w^2.
  const double w = ClampUnit(rho * p->slot[kInvInv2Rq]);
  const double sin_ce = 2 * w * std::sqrt(1 - w * w), cos_ce = 1 - 2 * w * w;
  const double sin_beta = rho == 0 ? sin1 : ClampUnit(cos_ce * sin1 + d * y * sin_ce * cos1 / rho);
  *lat_deg = LatitudeDeg(sin_beta, authalic::Load(p, kInvSeries));
  const double u = x * sin_ce, v = d * rho * cos1 * cos_ce - d * d * y * sin1 * sin_ce;
  *lon_deg = (u == 0 && v == 0 ? lam0 : lam0 + kernel::Atan2(u, v)) * kRadToDeg;
}

// sin beta beyond which ObliqueInverseByRho takes the point (89 degrees),
// and w^2 (160 degrees from the centre).
constexpr double kNearPoleSinBeta = 0.99985, kFarW2 = 0.97;

void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, const LLNE_PARAMS* p) {
  const double lam0 = p->slot[kMeridian];
  if (Polar(Flag(p))) {
    // sin beta = 1 - rho^2 / (a^2 qp), taken as beta = pi/2 - 2 asin(rho /
    // sqrt(2 a^2 qp)), which stays exact near the pole.
    const bool north = North(p);
    const double rho = std::hypot(x, y), k = p->slot[kInvPolar];
    double beta = k != 0 ? kHalfPi - 2 * std::asin(ClampUnit(rho / std::sqrt(2 * k))) : 0;
    if (!north) beta = -beta;
    *lat_deg = authalic::Latitude(beta, authalic::Load(p, kInvSeries)) * kRadToDeg;
    *lon_deg = (x == 0 && y == 0 ? lam0 : lam0 + std::atan2(x, north ? -y : y)) * kRadToDeg;
    return;
  }
  const double d = p->slot[kInvD], inv_2rq = p->slot[kInvInv2Rq];
  const double sin1 = p->slot[kInvSinBeta1], cos1 = p->slot[kInvCosBeta1];
  const double xd = x * p->slot[kInvInvD], yd = d * y;
  // ce = 2 asin(w), w = rho / 2Rq with rho^2 = xd^2 + yd^2: cos ce = 1 - 2w^2
  // and sin ce / rho = 2 sqrt(1 - w^2) / 2Rq, with neither rho nor a
  // quotient; w^2 stops at 1 (rho at 2Rq, sin ce at 0).
  const double rho2 = xd * xd + yd * yd, w2_free = rho2 * (inv_2rq * inv_2rq);
  const double w2 = w2_free > 1 ? 1 : w2_free;  // NaN stays NaN
  const double cos_ce = 1 - 2 * w2, sin_ce_over_rho = 2 * inv_2rq * std::sqrt(1 - w2);
  const double sin_beta = ClampUnit(cos_ce * sin1 + d * y * sin_ce_over_rho * cos1);
  if (!(std::fabs(sin_beta) <= kNearPoleSinBeta) || !(w2 <= kFarW2) || rho2 == 0) {
    ObliqueInverseByRho(lon_deg, lat_deg, x, y, p);
    return;
  }
  double latitude;
  if (local::At(p->slot + kInvLocalLatitude, std::sqrt((1 - std::fabs(sin_beta)) * 0.5), &latitude))
    *lat_deg = std::copysign(latitude, sin_beta) * kRadToDeg;
  else
    *lat_deg = LatitudeDeg(sin_beta, authalic::Load(p, kInvSeries));
  // The azimuth from (x sin ce, d rho cos1 cos ce - d^2 y sin1 sin ce), both
  // divided by rho > 0.
  const double u = x * sin_ce_over_rho, v = d * cos1 * cos_ce - d * d * y * sin1 * sin_ce_over_rho;
  *lon_deg = (u == 0 && v == 0 ? lam0 : lam0 + kernel::Atan2(u, v)) * kRadToDeg;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  if (!Sphere(p)) {
    EllipsoidInverse(lon_deg, lat_deg, x, y, p);
    return;
  }
  const double rho = std::hypot(x, y), two_r = p->slot[kInvSphere];
  const double c = two_r != 0 ? 2 * std::asin(ClampUnit(rho / two_r)) : 0;
  azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, c, p->slot[kMeridian], p->slot[kLat0]);
}

int CheckLambertAzimuthalEqualArea(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestAspect(r), TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kLambertAzimuthalEqualArea = {CheckLambertAzimuthalEqualArea, ForwardSetUp, InverseSetUp,
                                                     Forward, Inverse};

}  // namespace llne
