// Functions of a latitude that the conformal projections share: t(phi) of
// the isometric latitude, m(phi) of the parallel's radius, powers with the
// projections' zero rules, and the series from the conformal latitude back
// to the geodetic latitude.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"

namespace llne::conformal {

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

}  // namespace llne::conformal
