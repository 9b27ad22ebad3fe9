// A function of the latitude near one latitude as a polynomial, for the
// point routines whose costly part depends on the latitude alone.
//
// At set-up the function, evaluated in extended precision, is interpolated
// at the 14 (13, 10) Chebyshev nodes of a window [centre - h, centre + h] and
// the interpolant is written as a polynomial of degree 13 (12 where the
// block has one slot fewer, 9 for smoother functions) in u = (phi - centre) / h, h a power of two. It is then
// checked against the function at 513 points of the window; where it does
// not hold the function to the tolerance asked, the window is closed and
// every point takes the routine's general path. On a point the polynomial
// costs 14 (13, 10) multiplications and additions, the powers of u taken in parallel
// (Estrin's scheme) and the constant term, kept as the sum of two doubles,
// added last so that the result is rounded once at its own magnitude.
#pragma once

#include <cmath>

namespace llne::local {

// The slots of one polynomial of `Terms` terms (14, 13 or 10): the centre,
// 1 / h (0 when closed), the constant term as two doubles and the
// coefficients of u^1 to u^(Terms - 1).
template <int Terms = 14>
inline constexpr int kSlotsOf = Terms + 3;
inline constexpr int kSlots = kSlotsOf<14>;

// The polynomial of the coefficients from a (as the slots keep them) at u.
template <int Terms = 14>
inline double Evaluate(const double* a, double u) {
  static_assert(Terms == 14 || Terms == 13 || Terms == 10);
  const double u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
  const double q0 = (a[2] + u * a[3]) + u2 * (a[4] + u * a[5]);
  const double q1 = (a[6] + u * a[7]) + u2 * (a[8] + u * a[9]);
  double tail;
  if constexpr (Terms >= 13) {
    const double q2 = (a[10] + u * a[11]) + u2 * (a[12] + u * a[13]);
    if constexpr (Terms == 14)
      tail = u * ((q0 + u4 * q1) + u8 * (q2 + u4 * a[14]));
    else
      tail = u * ((q0 + u4 * q1) + u8 * q2);
  } else {
    tail = u * ((q0 + u4 * q1) + u8 * a[10]);
  }
  return a[0] + (a[1] + tail);
}

// The function's value at phi from the polynomial of the slots from `s`,
// true when phi lies in its open window.
template <int Terms = 14>
inline bool At(const double* s, double phi, double* value) {
  if (s[1] == 0) return false;
  const double u = (phi - s[0]) * s[1];
  if (!(std::fabs(u) <= 1)) return false;
  *value = Evaluate<Terms>(s + 2, u);
  return true;
}

// Fits f (long double of long double) over [centre - h, centre + h] into
// the slots from `s` and opens the window when the polynomial keeps within
// `relative` of f, or within `absolute` of it, everywhere there.
template <int kTerms = 14, class F>
void Store(double* s, const F& f, double centre, double h, double relative, double absolute) {
  constexpr long double kPiL = 3.141592653589793238462643383279502884L;
  long double v[kTerms], c[kTerms] = {};
  for (int i = 0; i < kTerms; ++i) v[i] = f(centre + h * cosl(kPiL * (i + 0.5L) / kTerms));
  for (int j = 0; j < kTerms; ++j) {
    for (int i = 0; i < kTerms; ++i) c[j] += v[i] * cosl(kPiL * j * (i + 0.5L) / kTerms);
    c[j] *= (j == 0 ? 1.0L : 2.0L) / kTerms;
  }
  // The Chebyshev sum in powers of u: T_{j+1} = 2u T_j - T_{j-1}.
  long double t_prev[kTerms] = {1}, t[kTerms] = {0, 1}, sum[kTerms] = {};
  sum[0] = c[0];
  for (int i = 0; i < kTerms; ++i) sum[i] += c[1] * t[i];
  for (int j = 2; j < kTerms; ++j) {
    long double next[kTerms];
    for (int i = 0; i < kTerms; ++i) next[i] = (i > 0 ? 2 * t[i - 1] : 0) - t_prev[i];
    for (int i = 0; i < kTerms; ++i) {
      t_prev[i] = t[i];
      t[i] = next[i];
      sum[i] += c[j] * t[i];
    }
  }
  double* a = s + 2;
  a[0] = static_cast<double>(sum[0]);
  a[1] = static_cast<double>(sum[0] - a[0]);
  for (int i = 1; i < kTerms; ++i) a[i + 1] = static_cast<double>(sum[i]);
  s[0] = centre;
  s[1] = 0;
  for (int i = -256; i <= 256; ++i) {
    const double u = i / 256.0;
    const long double exact = f(centre + h * u);
    const long double error = fabsl(Evaluate<kTerms>(a, u) - exact);
    if (!(error <= relative * fabsl(exact) || error <= absolute)) return;
  }
  s[1] = 1 / h;
}

// A closed window: every point takes the general path.
inline void Close(double* s) {
  s[0] = 0;
  s[1] = 0;
}

}  // namespace llne::local
