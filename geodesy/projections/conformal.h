// Functions of a latitude that the conformal projections share: t(phi) of
// the isometric latitude, m(phi) of the parallel's radius, powers with the
// projections' zero rules, the conformal latitude, the series from the
// conformal latitude back to the geodetic latitude, and the Clarke 1866
// ellipsoid of the families that always use it.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"

namespace llne::conformal {

// Clarke 1866, the ellipsoid of the families bound to North American Datum
// 1927 whatever the record's ellipse code.
inline constexpr double kClarke1866A = 6378206.4;
inline constexpr double kClarke1866B = 6356583.8;

// q^p, taken as 0 when q = 0 and p < 0, or when q < 0 and p is not whole.
inline double Pow(double q, double p) {
  if (q == 0 && p < 0) return 0;
  if (q < 0 && p != std::floor(p)) return 0;
  return std::pow(q, p);
}

// m(phi) = cos phi / sqrt(1 - e^2 sin^2 phi); 0 when the radicand is <= 0.
inline double M(double phi, double e2) {
  const double s = std::sin(phi);
  const double w = 1 - e2 * s * s;
  return w > 0 ? std::cos(phi) / std::sqrt(w) : 0;
}

// t(phi) = tan(pi/4 - phi/2) / ((1 - e sin phi) / (1 + e sin phi))^(e/2);
// 0 when 1 - e sin phi or 1 + e sin phi is 0.
inline double T(double phi, double e) {
  const double es = e * std::sin(phi);
  if (1 - es == 0 || 1 + es == 0) return 0;
  return std::tan(kQuarterPi - phi / 2) / Pow((1 - es) / (1 + es), e / 2);
}

// atanh(x) / x = 1 + x^2/3 + x^4/5 + ... to the 14th power, exact to
// double precision for |x| < 0.09 (e sin phi for every eccentricity of the
// ellipse table), its powers taken in parallel so that little waits on x.
inline double AtanhOverX(double x) {
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double x8 = x4 * x4;
  return ((1 + x2 * (1.0 / 3)) + x4 * (1.0 / 5 + x2 * (1.0 / 7))) +
         x8 * ((1.0 / 9 + x2 * (1.0 / 11)) + x4 * (1.0 / 13 + x2 * (1.0 / 15)));
}

// atanh(x) for the same small x.
inline double AtanhSmall(double x) { return x * AtanhOverX(x); }

// e^x for |x| < 0.007 (x = e atanh(e sin phi) for every eccentricity of
// the ellipse table) from its series to the 7th power, exact to double
// precision there.
inline double ExpSmall(double x) {
  const double x2 = x * x, x4 = x2 * x2;
  return 1 + x * ((1 + x * (1.0 / 2)) + x2 * (1.0 / 6 + x * (1.0 / 24))) +
         x4 * x * ((1.0 / 120 + x * (1.0 / 720)) + x2 * (1.0 / 5040));
}

// ln t(phi) from sin phi, for |phi| < pi/2:
// ln t = -atanh(sin phi) + e atanh(e sin phi).
inline double LnT(double sin_phi, double e) {
  return -0.5 * std::log((1 + sin_phi) / (1 - sin_phi)) + e * AtanhSmall(e * sin_phi);
}

// The sine and cosine of the conformal latitude chi from those of phi,
// without a transcendental function: sin chi = tanh(atanh(s) - b) with
// b = e atanh(e s), that is (s - tau) / (1 - s tau) with tau = tanh b, and
// cos chi = cos phi sqrt(1 - tau^2) / (1 - s tau). b stays below 0.0068,
// where tanh's series to the 7th power is exact.
inline void SinCosChi(double sin_phi, double cos_phi, double e, double* sin_chi, double* cos_chi) {
  const double b = e * AtanhSmall(e * sin_phi);
  const double b2 = b * b;
  const double tau = b * (1 - b2 * (1.0 / 3 - b2 * (2.0 / 15 - b2 * (17.0 / 315))));
  const double den = 1 - sin_phi * tau;
  *sin_chi = (sin_phi - tau) / den;
  *cos_chi = cos_phi * std::sqrt(1 - tau * tau) / den;
}

// The conformal latitude chi = pi/2 - 2 atan t of t = t(phi), its sine and
// cosine straight from t: sin chi = (1 - t^2) / (1 + t^2),
// cos chi = 2t / (1 + t^2).
inline void SinCosChi(double t, double* sin_chi, double* cos_chi) {
  if (t <= 1) {
    const double t2 = t * t;
    *sin_chi = (1 - t2) / (1 + t2);
    *cos_chi = 2 * t / (1 + t2);
  } else {
    const double r = 1 / t, r2 = r * r;
    *sin_chi = (r2 - 1) / (r2 + 1);
    *cos_chi = 2 * r / (r2 + 1);
  }
}
inline void ChiFromT(double t, double* chi, double* sin_chi, double* cos_chi) {
  *chi = kHalfPi - 2 * std::atan(t);
  SinCosChi(t, sin_chi, cos_chi);
}

// The power term of the conformal latitude,
// ((1 - e sin phi) / (1 + e sin phi))^(e/2), taken as 0 when
// 1 + e sin phi <= 0; chi = 2 atan(tan(pi/4 + phi/2) ChiPower) - pi/2.
inline double ChiPower(double phi, double e) {
  const double es = e * std::sin(phi);
  return 1 + es > 0 ? Pow((1 - es) / (1 + es), e / 2) : 0;
}

// Sine and cosine of the conformal latitude chi from those of phi, both
// times a common factor n > 0, without a transcendental function or a
// division: with F = ((1 - e sin phi) / (1 + e sin phi))^(e/2) =
// exp(-e atanh(e sin phi)), tan(pi/4 + chi/2) = sqrt((1 + sin phi) /
// (1 - sin phi)) F, hence with a = (1 + sin phi) F^2 and b = 1 - sin phi,
// n sin chi = a - b and n cos chi = 2 F cos phi for n = a + b.
struct ScaledSinCos {
  double sin, cos, n;
};
inline ScaledSinCos ScaledSinCosChi(double sin_phi, double cos_phi, double e) {
  const double f = ExpSmall(-e * AtanhSmall(e * sin_phi));
  const double a = (1 + sin_phi) * f * f, b = 1 - sin_phi;
  return {a - b, 2 * cos_phi * f, a + b};
}

// Coefficients of the latitude from the conformal latitude chi:
// phi = chi + c2 sin 2chi + c4 sin 4chi + c6 sin 6chi (terms to e^6).
struct Series {
  double c2, c4, c6;
};
inline Series SeriesCoefficients(double e2, double e4, double e6) {
  return {e2 / 2 + 5 * e4 / 24 + e6 / 12, 7 * e4 / 48 + 29 * e6 / 240, 7 * e6 / 120};
}

// c2 sin 2chi + c4 sin 4chi + c6 sin 6chi from sin chi and cos chi, with
// sin 4chi = 2 sin 2chi cos 2chi and sin 6chi = sin 2chi (3 - 4 sin^2 2chi).
inline double SeriesSum(const Series& k, double sin_chi, double cos_chi) {
  const double s2 = 2 * sin_chi * cos_chi;
  const double c2 = (cos_chi - sin_chi) * (cos_chi + sin_chi);
  return s2 * (k.c2 + 2 * k.c4 * c2 + k.c6 * (3 - 4 * s2 * s2));
}

// The same series to e^8, within 1e-12 radians for every ellipsoid of the
// table: phi = chi + c2 sin 2chi + c4 sin 4chi + c6 sin 6chi + c8 sin 8chi.
struct Series8 {
  double c2, c4, c6, c8;
};
inline Series8 SeriesCoefficients8(double e2, double e4, double e6) {
  const double e8 = e4 * e4;
  return {e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360, 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520,
          7 * e6 / 120 + 81 * e8 / 1120, 4279 * e8 / 161280};
}
inline double SeriesSum(const Series8& k, double sin_chi, double cos_chi) {
  const double s2 = 2 * sin_chi * cos_chi, c2 = (cos_chi - sin_chi) * (cos_chi + sin_chi);
  const double s4 = 2 * s2 * c2, c4 = 1 - 2 * s2 * s2;
  const double s6 = s4 * c2 + c4 * s2, s8 = 2 * s4 * c4;
  return k.c2 * s2 + k.c4 * s4 + k.c6 * s6 + k.c8 * s8;
}

// The e^8 series of the block's ellipsoid into four consecutive slots from
// `slot`, and back.
inline void StoreSeries8(LLNE_PARAMS* p, int slot) {
  const Series8 k = SeriesCoefficients8(p->slot[kEcc2], p->slot[kEcc4], p->slot[kEcc6]);
  p->slot[slot] = k.c2, p->slot[slot + 1] = k.c4, p->slot[slot + 2] = k.c6, p->slot[slot + 3] = k.c8;
}
inline Series8 LoadSeries8(const LLNE_PARAMS* p, int slot) {
  return {p->slot[slot], p->slot[slot + 1], p->slot[slot + 2], p->slot[slot + 3]};
}

}  // namespace llne::conformal
