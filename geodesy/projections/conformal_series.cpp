// The conformal series projections: GS50 stereographic of the fifty states
// (family 14), Lee oblated stereographic of the Pacific (17), Miller oblated
// stereographic of Europe and Africa (20), and the modified stereographic
// conformal maps of the conterminous states (22) and of Alaska (23).
//
// Each is an oblique stereographic projection onto a unit plane, of the
// sphere of geo_radius (17, 20, 22) or of the conformal sphere of Clarke 1866
// (14, 23, whatever the record's ellipse code), followed by a complex
// polynomial z -> sum (A_j + i B_j) z^j with fixed coefficients, scaled by
// the radius or the semi-major axis. The inverse solves the polynomial by
// complex Newton steps. One row of the table below describes a family; the
// set-ups and point routines read their family's row.
//
// Block layout, n the number of terms: A_1..A_n in slots 5 to 4 + n, B_1..B_n
// in 5 + n to 4 + 2n; w = 5 + 2n is the first slot after them.
//   forward, ellipsoid: w K1 = tan(pi/4 + phi1/2) times the power term of
//     the centre, w + 1 chi1; work w + 5 to w + 7: k', x', y'. Sphere: work
//     w to w + 2: k', x', y'.
//   forward, all: work 69 and 70, the point's latitude and longitude, degrees.
//   inverse: work w and w + 1, the running estimate z; the two arguments of
//     the longitude's atan2 in the row's slots. Ellipsoid: 33 e/2, 36 the
//     centre's power term, 37 chi1; work 32 chi, 38 the last power term,
//     39 the latitude.
//   both: 40 to 42, sine and cosine of the centre's latitude on the sphere
//     that is projected (chi1 on the ellipsoid), both times the factor in
//     42 (1 on the sphere), so that no point recomputes them.
#include <cmath>
#include <limits>

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/conformal_series.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/narrow_sincos.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/trig.h"

namespace llne {
namespace {

using series::Complex;
using series::Mul;

constexpr int kMaxTerms = 10;
constexpr int kFirstCoefficient = 5;
constexpr int kFwdLatDeg = 69, kFwdLonDeg = 70;
constexpr int kInvChi = 32, kInvHalfE = 33, kInvCentrePower = 36, kInvChi1 = 37, kInvPower = 38, kInvPhi = 39;
constexpr int kSinPsi1 = 40, kCosPsi1 = 41, kNormPsi1 = 42;

// Newton steps on the unit plane and latitude steps of the ellipsoid
// families: the tolerance that ends them and the most that are taken.
constexpr double kPlaneTolerance = 1e-9;
constexpr double kLatitudeTolerance = 1e-7;  // radians
constexpr int kMaxSteps = 100;

constexpr double kNone = std::numeric_limits<double>::infinity();

// The point routines' helpers are inlined into each family's routine, where
// the row's coefficients are constants.
#define SERIES_INLINE [[gnu::always_inline]] inline

// Where a family projects, in degrees of the input as given: latitudes in
// [lat_lo, lat_hi]; longitudes in [lon_lo, lon_hi], or for a family across
// the date line all but the open gap (lon_lo, lon_hi).
struct Domain {
  double lat_lo, lat_hi, lon_lo, lon_hi;
  bool lon_gap;
};

struct SeriesRow {
  int family;
  bool ellipsoid;  // Clarke 1866 through its conformal sphere; else the sphere of geo_radius
  int n;
  Complex c[kMaxTerms];  // A_j + i B_j
  Domain domain;
  int lon_slots;  // inverse work: the two atan2 arguments of the longitude
};

constexpr SeriesRow kRows[] = {
    {14, true, 10,
     {{0.9827497, 0}, {0.0210669, 0.0053804}, {-0.1031415, -0.0571664}, {-0.0323337, -0.0322847},
      {0.0502303, 0.1211983}, {0.0251805, 0.0895678}, {-0.0012315, -0.1416121}, {0.0072202, -0.1317091},
      {-0.0194029, 0.0759677}, {-0.0210072, 0.0834037}},
     {15, 75, -kNone, -54.98, false}, 29},
    {17, false, 3, {{0.721316, 0}, {0, 0}, {-0.00881625, -0.00617325}}, {-70, 60, -69.999999999, 100, true}, 14},
    {20, false, 3, {{0.9245, 0}, {0, 0}, {0.01943, 0}}, {-50.98, kNone, -40, 80.999999, false}, 14},
    // A5 is 0.075528: the published 0.085528 carries a wrong digit that moves
    // points of the states by hundreds of metres.
    {22, false, 5, {{0.98879, 0}, {0, 0}, {-0.050909, 0}, {0, 0}, {0.075528, 0}}, {20, 55, -135, -54.98, false},
     29},
    {23, true, 6,
     {{0.9945303, 0}, {0.0052083, -0.0027404}, {0.0072721, 0.0048181}, {-0.0151089, -0.1932526},
      {0.0642675, -0.1381226}, {0.3582802, -0.2884586}},
     {50, 80, -119.999999999, 160, true}, 29},
};

constexpr const SeriesRow& RowOf(int family) {
  for (const SeriesRow& r : kRows)
    if (r.family == family) return r;
  throw "no series row";
}

constexpr int WorkSlot(const SeriesRow& r) { return kFirstCoefficient + 2 * r.n; }

bool InDomain(const Domain& d, double lon, double lat) {
  if (lat < d.lat_lo || lat > d.lat_hi) return false;
  return d.lon_gap ? !(lon > d.lon_lo && lon < d.lon_hi) : lon >= d.lon_lo && lon <= d.lon_hi;
}

// The coefficient a_k = A_(k+1) + i B_(k+1) of z^k in series(z) / z or, for
// the slope, (k + 1) times that.
template <int F, bool Slope>
constexpr Complex Coefficient(int k) {
  constexpr const SeriesRow& r = RowOf(F);
  const double f = Slope ? k + 1 : 1;
  return {f * r.c[k].re, f * r.c[k].im};
}

// The polynomials of the even and of the odd a_k in w = z^2, so that
// sum a_k z^k = even + z odd; each by Horner's rule, the two short chains
// of products side by side.
struct EvenOdd {
  Complex even, odd;
};
template <int F, bool Slope>
SERIES_INLINE EvenOdd Poly(Complex w) {
  constexpr const SeriesRow& r = RowOf(F);
  constexpr auto a = Coefficient<F, Slope>;
  constexpr int last_even = (r.n - 1) / 2 * 2, last_odd = r.n / 2 * 2 - 1;
  Complex e = a(last_even), o = last_odd > 0 ? a(last_odd) : Complex{0, 0};
  for (int k = last_even - 2; k >= 0; k -= 2) {
    const Complex c = a(k);
    e = Mul(e, w);
    e.re += c.re;
    e.im += c.im;
  }
  for (int k = last_odd - 2; k >= 1; k -= 2) {
    const Complex c = a(k);
    o = Mul(o, w);
    o.re += c.re;
    o.im += c.im;
  }
  return {e, o};
}

// sum over j = M, M + 4, M + 8, ... up to n of (A_j + i B_j) v^((j - M) / 4),
// by Horner's rule in v = z^4; 0 when n < M.
template <int F, int M>
SERIES_INLINE Complex QuarterSeries(Complex v) {
  constexpr const SeriesRow& r = RowOf(F);
  if constexpr (M > r.n) {
    return {0, 0};
  } else {
    constexpr int top = M + (r.n - M) / 4 * 4;
    Complex s = r.c[top - 1];
    for (int j = top - 4; j >= M; j -= 4) {
      s = Mul(s, v);
      s.re += r.c[j - 1].re;
      s.im += r.c[j - 1].im;
    }
    return s;
  }
}

// sum (A_j + i B_j) z^j for j = 1 to n, as z Q1 + z^2 Q2 + z^3 Q3 + z^4 Q4
// with the four quarter series in v = z^4: four short chains of products
// side by side. w is z^2.
template <int F>
SERIES_INLINE Complex Series(Complex z, Complex w) {
  const Complex v = Mul(w, w), z3 = Mul(z, w);
  const Complex a = Mul(z, QuarterSeries<F, 1>(v)), b = Mul(w, QuarterSeries<F, 2>(v));
  const Complex c = Mul(z3, QuarterSeries<F, 3>(v)), d = Mul(v, QuarterSeries<F, 4>(v));
  return {(a.re + b.re) + (c.re + d.re), (a.im + b.im) + (c.im + d.im)};
}

// The Newton step -f / f' of f(z) = series(z) - target, 0 where f' is 0.
template <int F>
SERIES_INLINE Complex NewtonStep(Complex z, Complex target) {
  const Complex w = Mul(z, z);
  Complex f = Series<F>(z, w);
  f.re -= target.re;
  f.im -= target.im;
  const EvenOdd q = Poly<F, true>(w);
  const Complex zo = Mul(z, q.odd);
  const Complex d{q.even.re + zo.re, q.even.im + zo.im};
  const double den = d.re * d.re + d.im * d.im;
  if (den == 0) return {0, 0};
  const double inv = 1 / den;
  return {-(f.re * d.re + f.im * d.im) * inv, -(f.im * d.re - f.re * d.im) * inv};
}

// The ellipsoid families replace the record's earth model with Clarke 1866
// in both blocks; the inverse block also carries e'^2.
void UseClarke1866(LLNE_PARAMS* p, bool inverse) {
  const double a = conformal::kClarke1866A, b = conformal::kClarke1866B;
  const double e = std::sqrt((a * a - b * b) / (a * a));
  const double e2 = e * e, e4 = e2 * e2;
  p->slot[kSemiMajor] = a;
  p->slot[kEcc] = e;
  p->slot[kEcc2] = e2;
  p->slot[kEcc4] = e4;
  p->slot[kEcc6] = e4 * e2;
  if (inverse) p->slot[kEccP2] = e2 / (1 - e2);
}

// The common part of both set-ups: the earth model, the coefficients, and
// the centre's latitude on the projected sphere; returns that latitude.
template <int F>
double SetUpRow(LLNE_PARAMS* p, bool inverse) {
  constexpr const SeriesRow& r = RowOf(F);
  if (r.ellipsoid) UseClarke1866(p, inverse);
  for (int j = 0; j < r.n; ++j) {
    p->slot[kFirstCoefficient + j] = r.c[j].re;
    p->slot[kFirstCoefficient + r.n + j] = r.c[j].im;
  }
  return p->slot[kLat0];
}

// The factor F(s) = ((1 - e s) / (1 + e s))^(e/2) of the conformal
// latitude on Clarke 1866, the earth of both ellipsoid families, as its
// power series in s = sin phi to s^13 (the terms left out stay below
// 1e-18): ln F = -sum e^(2k+2) s^(2k+1) / (2k + 1), and the series of
// F = exp(ln F) from F' = (ln F)' F. The even and the odd terms are two
// polynomials in s^2, taken in the two lanes of one vector: a chain of
// products half as long as the arctangent's series followed by the
// exponential's.
constexpr int kFactorTerms = 14;
struct FactorSeries {
  double even_odd[kFactorTerms];  // f0, f1, f2, f3, ...: the lanes' coefficients in pairs
};
constexpr FactorSeries Clarke1866Factor() {
  const double a = conformal::kClarke1866A, b = conformal::kClarke1866B;
  const double e2 = (a * a - b * b) / (a * a);
  double g[kFactorTerms] = {}, f[kFactorTerms] = {1};
  double power = e2;
  for (int n = 1; n < kFactorTerms; n += 2, power *= e2) g[n] = -power / n;
  for (int n = 1; n < kFactorTerms; ++n) {
    double sum = 0;
    for (int k = 1; k <= n; ++k) sum += k * g[k] * f[n - k];
    f[n] = sum / n;
  }
  FactorSeries r{};
  for (int n = 0; n < kFactorTerms; ++n) r.even_odd[n] = f[n];
  return r;
}
constexpr FactorSeries kClarke1866Factor = Clarke1866Factor();

SERIES_INLINE double Clarke1866FactorAt(double s) {
  const double* c = kClarke1866Factor.even_odd;
  narrow::Pair k[kFactorTerms / 2];
  for (int i = 0; i < kFactorTerms / 2; ++i) k[i] = narrow::Pair{c[2 * i], c[2 * i + 1]};
  const double t = s * s, t2 = t * t, t4 = t2 * t2;
  const narrow::Pair q = ((k[0] + t * k[1]) + t2 * (k[2] + t * k[3])) + t4 * ((k[4] + t * k[5]) + t2 * k[6]);
  return q[0] + s * q[1];
}

// Sine and cosine of the latitude on the projected sphere, times a common
// factor n, from those of the latitude: the latitude's own (n = 1), or on
// the ellipsoid those of the conformal latitude, as
// conformal::ScaledSinCosChi gives them with F from its series. Forward
// points and the centre both take this path, so that the centre projects
// to exactly 0.
template <bool Ellipsoid>
SERIES_INLINE conformal::ScaledSinCos ProjectedSinCos(double sin_phi, double cos_phi, const LLNE_PARAMS*) {
  if (Ellipsoid) {
    const double f = Clarke1866FactorAt(sin_phi);
    const double a = (1 + sin_phi) * f * f, b = 1 - sin_phi;
    return {a - b, 2 * cos_phi * f, a + b};
  }
  return {sin_phi, cos_phi, 1};
}

// The centre's latitude on the projected sphere, as ProjectedSinCos gives it.
template <bool Ellipsoid>
void StoreCentre(LLNE_PARAMS* p) {
  double sin_phi1, cos_phi1;
  SinCos(p->slot[kLat0], &sin_phi1, &cos_phi1);
  const conformal::ScaledSinCos v = ProjectedSinCos<Ellipsoid>(sin_phi1, cos_phi1, p);
  p->slot[kSinPsi1] = v.sin;
  p->slot[kCosPsi1] = v.cos;
  p->slot[kNormPsi1] = v.n;
}

template <int F>
int InitForward(const GEO_REC*, LLNE_PARAMS* p) {
  constexpr const SeriesRow& r = RowOf(F);
  const double psi1 = SetUpRow<F>(p, false);
  if (r.ellipsoid) {
    const double e = p->slot[kEcc];
    const double k1 = std::tan(kQuarterPi + psi1 / 2) * conformal::ChiPower(psi1, e);
    p->slot[WorkSlot(r)] = k1;
    p->slot[WorkSlot(r) + 1] = 2 * std::atan(k1) - kHalfPi;
  }
  StoreCentre<r.ellipsoid>(p);
  return 0;
}

template <int F>
int InitInverse(const GEO_REC*, LLNE_PARAMS* p) {
  constexpr const SeriesRow& r = RowOf(F);
  const double psi1 = SetUpRow<F>(p, true);
  if (r.ellipsoid) {
    const double e = p->slot[kEcc];
    p->slot[kInvHalfE] = e / 2;
    p->slot[kInvCentrePower] = conformal::ChiPower(psi1, e);
    p->slot[kInvChi1] = 2 * std::atan(std::tan(kQuarterPi + psi1 / 2) * p->slot[kInvCentrePower]) - kHalfPi;
  }
  StoreCentre<r.ellipsoid>(p);
  return 0;
}

// The oblique stereographic point (x', y') on the unit plane, then the
// series; on the ellipsoid, of the conformal latitude.
template <int F>
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  constexpr const SeriesRow& r = RowOf(F);
  constexpr int w = WorkSlot(r);
  p->slot[kFwdLatDeg] = pt.lat_deg;
  p->slot[kFwdLonDeg] = pt.lon_deg;
  if (!InDomain(r.domain, pt.lon_deg, pt.lat_deg)) return -1;
  double sin_phi, cos_phi, sin_dlam, cos_dlam;
  SinCos2(pt.phi, pt.dlam_w, &sin_phi, &cos_phi, &sin_dlam, &cos_dlam);
  const conformal::ScaledSinCos v = ProjectedSinCos<r.ellipsoid>(sin_phi, cos_phi, p);
  const double s = r.ellipsoid ? p->slot[kSemiMajor] : p->slot[kRadius];
  // D = 1 + sin psi1 sin psi + cos psi1 cos psi cos dlam and k' = 2 / D,
  // both sines and cosines carrying their factors n and n1: with
  // dn = n n1 D, k' cos psi = 2 n1 cos psi n / dn and so on, one division.
  const double s1 = p->slot[kSinPsi1], c1 = p->slot[kCosPsi1], n1 = p->slot[kNormPsi1];
  const double dn = v.n * n1 + s1 * v.sin + c1 * v.cos * cos_dlam;
  const double inv = dn != 0 ? 2 / dn : 0;
  const double k = v.n * n1 * inv;
  const Complex z{n1 * v.cos * sin_dlam * inv, (c1 * v.sin - s1 * v.cos * cos_dlam) * inv};
  constexpr int kw = r.ellipsoid ? w + 5 : w;
  p->slot[kw] = k;
  p->slot[kw + 1] = z.re;
  p->slot[kw + 2] = z.im;
  const Complex uv = Series<F>(z, Mul(z, z));
  out_en[0] = s * uv.re;
  out_en[1] = s * uv.im;
  return 0;
}

// Newton steps from z = w: the first is always taken, the rest until one is
// below the tolerance in both parts (that one is not taken). False when the
// steps do not settle within kMaxSteps or the estimate stops being finite.
template <int F>
bool SolveSeries(Complex w, Complex* z) {
  Complex x = w;
  for (int i = 0; i < kMaxSteps; ++i) {
    const Complex d = NewtonStep<F>(x, w);
    if (i > 0 && std::fabs(d.re) < kPlaneTolerance && std::fabs(d.im) < kPlaneTolerance) {
      *z = x;
      return true;
    }
    x.re += d.re;
    x.im += d.im;
    if (!std::isfinite(x.re) || !std::isfinite(x.im)) break;
  }
  *z = x;
  return false;
}

// The latitude of a conformal latitude chi on the ellipsoid, by
// phi <- 2 atan(tan(pi/4 + chi/2) r^(e/2)) - pi/2, r = (1 + e sin phi) /
// (1 - e sin phi), until a step is below the tolerance; NaN when it does not
// settle. The steps start from the series of phi in chi (terms to e^6,
// within 1e-10 rad), so that the first step is mostly the last. The power
// is exp(e atanh(e sin phi)) by series and tan(pi/4 + chi/2) =
// (1 + sin chi) / cos chi.
double LatitudeOfChi(double chi, double sin_chi, double cos_chi, LLNE_PARAMS* p) {
  const double e = p->slot[kEcc];
  const double tan_chi = cos_chi != 0 ? (1 + sin_chi) / cos_chi : (sin_chi > 0 ? kNone : 0);
  const conformal::Series k = conformal::SeriesCoefficients(p->slot[kEcc2], p->slot[kEcc4], p->slot[kEcc6]);
  double phi = chi + conformal::SeriesSum(k, sin_chi, cos_chi);
  for (int i = 0; i < kMaxSteps; ++i) {
    double sin_phi, cos_phi;
    SinCos(phi, &sin_phi, &cos_phi);
    const double power = conformal::ExpSmall(e * conformal::AtanhSmall(e * sin_phi));
    const double next = 2 * std::atan(tan_chi * power) - kHalfPi;
    p->slot[kInvPower] = power;
    if (!(std::fabs(phi - next) >= kLatitudeTolerance)) return std::isfinite(next) ? next : NAN;
    phi = next;
  }
  return NAN;
}

// The series solved for z = (x', y'), then the stereographic inverse with
// c = 2 atan2(rho, 2): sin c = 4 rho / (4 + rho^2), cos c = (4 - rho^2) /
// (4 + rho^2). Scaled by (4 + rho^2) / rho > 0, the longitude's atan2
// arguments are cos psi sin dlam and cos psi cos dlam, so that their
// length is cos psi: the latitude is the atan2 of sin psi and that length,
// the asin of sin psi without its loss of digits near the poles.
template <int F>
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  constexpr const SeriesRow& r = RowOf(F);
  constexpr int w = WorkSlot(r);
  const double s = r.ellipsoid ? p->slot[kSemiMajor] : p->slot[kRadius];
  Complex z;
  const bool settled = SolveSeries<F>({easting / s, northing / s}, &z);
  p->slot[w] = z.re;
  p->slot[w + 1] = z.im;
  if (!settled) {
    *lon_deg = *lat_deg = NAN;
    return;
  }
  const double inv_n1 = 1 / p->slot[kNormPsi1];
  const double sin_psi1 = p->slot[kSinPsi1] * inv_n1, cos_psi1 = p->slot[kCosPsi1] * inv_n1;
  const double psi1 = r.ellipsoid ? p->slot[kInvChi1] : p->slot[kLat0];
  const double rho2 = z.re * z.re + z.im * z.im;
  double psi = psi1, sin_psi = sin_psi1, cos_psi = cos_psi1, dlam = 0;
  if (rho2 != 0) {
    // cos psi and sin psi, both scaled by 4 + rho^2.
    const double ay = 4 * z.re, ax = (4 - rho2) * cos_psi1 - 4 * z.im * sin_psi1;
    sin_psi = (4 - rho2) * sin_psi1 + 4 * z.im * cos_psi1;
    cos_psi = std::sqrt(ay * ay + ax * ax);
    psi = std::atan2(sin_psi, cos_psi);
    p->slot[r.lon_slots] = ay;
    p->slot[r.lon_slots + 1] = ax;
    if (ay != 0 || ax != 0) dlam = std::atan2(ay, ax);
  }
  double phi = psi;
  if (r.ellipsoid) {
    p->slot[kInvChi] = psi;
    const double len = std::sqrt(sin_psi * sin_psi + cos_psi * cos_psi);
    phi = p->slot[kInvPhi] = LatitudeOfChi(psi, sin_psi / len, cos_psi / len, p);
  }
  *lon_deg = (p->slot[kMeridian] + dlam) * kRadToDeg;
  *lat_deg = phi * kRadToDeg;
}

template <int F>
constexpr ProjectionFamily Family(int (*check)(const GEO_REC*, int, int)) {
  return {check, InitForward<F>, InitInverse<F>, Forward<F>, Inverse<F>};
}

// The record checks: the definition tools' centres and earth models.
int CheckGs50Stereographic(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestMeridianIs(r, -120), TestLat0Is(r, 45), TailN(r)});
}

int CheckLeeOblatedStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestMeridianIs(r, -165), TestLat0Is(r, -10), TestE0(ellipse), TailS(r)});
}

int CheckMillerOblatedStereographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestMeridianIs(r, 20), TestLat0Is(r, 18), TailS(r)});
}

int CheckModifiedStereographicConformal48(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestMeridianIs(r, -96), TestLat0Is(r, 39), TestE0(ellipse), TailS(r)});
}

int CheckModifiedStereographicConformalAlaska(const GEO_REC* r, int, int) {
  using namespace check;
  return First({TestMeridianIs(r, -152), TestLat0Is(r, 64), TailN(r)});
}

}  // namespace

const ProjectionFamily kGs50Stereographic = Family<14>(CheckGs50Stereographic);
const ProjectionFamily kLeeOblatedStereographic = Family<17>(CheckLeeOblatedStereographic);
const ProjectionFamily kMillerOblatedStereographic = Family<20>(CheckMillerOblatedStereographic);
const ProjectionFamily kModifiedStereographicConformal48 = Family<22>(CheckModifiedStereographicConformal48);
const ProjectionFamily kModifiedStereographicConformalAlaska = Family<23>(CheckModifiedStereographicConformalAlaska);

}  // namespace llne
