// A function of the latitude near one latitude as a polynomial, for the
// point routines whose costly part depends on the latitude alone.
//
// At set-up the function, evaluated in extended precision, is interpolated
// at the `Terms` Chebyshev nodes of a window [centre - h, centre + h] and
// the interpolant is written as a polynomial of degree Terms - 1 in
// u = (phi - centre) / h, h a power of two (14 terms, 13 where the block has
// a slot fewer, 10 for smoother functions). It is then checked against the
// function at 513 points of the window; where it does not hold the function
// to the tolerance asked, the window is closed and every point takes the
// routine's general path. On a point the polynomial costs Terms
// multiplications and additions, the powers of u taken in parallel
// (Estrin's scheme) and the constant term, kept as the sum of two doubles,
// added last so that the result is rounded once at its own magnitude.
//
// Two functions of the latitude can share one window: their coefficients
// side by side, both polynomials are evaluated in the two lanes of one
// vector at the cost of one. Their values need not lie in one run of
// slots: the first `split` values from one slot, the rest from another.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>

#include "geodesy/projections/narrow_sincos.h"

namespace llne::local {

// The slots of one polynomial of `Terms` terms in `Lanes` lanes (1 or 2):
// the centre, 1 / h (0 when closed), then the constant term as two doubles
// and the coefficients of u^1 to u^(Terms - 1), each value with its lanes
// side by side.
template <int Terms = 14, int Lanes = 1>
inline constexpr int kSlotsOf = 2 + Lanes * (Terms + 1);
inline constexpr int kSlots = kSlotsOf<14>;

// A value of every lane: a double or a pair.
template <int Lanes>
using Value = std::conditional_t<Lanes == 1, double, narrow::Pair>;

// Where the values of a polynomial lie: value j (0 and 1 the constant term,
// j > 1 the coefficient of u^(j - 1)), `Lanes` doubles each, from `first`
// below `split` and from `rest` after.
template <int Lanes, class T = const double>
struct Values {
  T* first;
  T* rest;
  int split;
  T* At(int j) const { return j < split ? first + j * Lanes : rest + (j - split) * Lanes; }
};

namespace detail {

template <int Lanes>
inline Value<Lanes> Load(const double* a) {
  if constexpr (Lanes == 1) {
    return a[0];
  } else {
    narrow::Pair v;
    std::memcpy(&v, a, sizeof v);
    return v;
  }
}

// sum over k < N of value_(First + k) u^k in Estrin's scheme: the lower
// half (the largest power of two below N) plus u^half times the rest, the
// powers u^(2^j) in `power`.
template <int First, int N, int Lanes, class V>
inline Value<Lanes> Estrin(const V& a, const double* power) {
  if constexpr (N == 1) {
    return Load<Lanes>(a.At(First));
  } else {
    constexpr int kHalf = N > 8 ? 8 : (N > 4 ? 4 : (N > 2 ? 2 : 1));
    constexpr int kPower = kHalf == 8 ? 3 : (kHalf == 4 ? 2 : (kHalf == 2 ? 1 : 0));
    return Estrin<First, kHalf, Lanes>(a, power) + power[kPower] * Estrin<First + kHalf, N - kHalf, Lanes>(a, power);
  }
}

}  // namespace detail

// The polynomial of the values `a` at u.
template <int Terms, int Lanes, class V>
inline Value<Lanes> Evaluate(const V& a, double u) {
  static_assert(Terms >= 2 && Terms <= 17 && (Lanes == 1 || Lanes == 2));
  const double u2 = u * u, u4 = u2 * u2;
  const double power[4] = {u, u2, u4, u4 * u4};
  const Value<Lanes> tail = u * detail::Estrin<2, Terms - 1, Lanes>(a, power);
  return detail::Load<Lanes>(a.At(0)) + (detail::Load<Lanes>(a.At(1)) + tail);
}

// The same of one lane, its values in one run from a.
template <int Terms = 14>
inline double Evaluate(const double* a, double u) {
  return Evaluate<Terms, 1>(Values<1>{a, a, Terms + 1}, u);
}

// u of phi in the window of the centre and 1 / h at `window`, true when
// phi lies in the open window.
inline bool InWindow(const double* window, double phi, double* u) {
  if (window[1] == 0) return false;
  *u = (phi - window[0]) * window[1];
  return std::fabs(*u) <= 1;
}

// The function's value at phi from the polynomial of the slots from `s`,
// true when phi lies in its open window.
template <int Terms = 14>
inline bool At(const double* s, double phi, double* value) {
  double u;
  if (!InWindow(s, phi, &u)) return false;
  *value = Evaluate<Terms>(s + 2, u);
  return true;
}

// Both functions' values at phi, their window at `window` and their values
// at `a`; true when phi lies in the open window.
template <int Terms>
inline bool At(const double* window, const Values<2>& a, double phi, narrow::Pair* value) {
  double u;
  if (!InWindow(window, phi, &u)) return false;
  *value = Evaluate<Terms, 2>(a, u);
  return true;
}

// A function to fit and the tolerance it must hold: within `relative` of
// its value, or within `absolute` of it, everywhere in the window.
template <class F>
struct Fitted {
  const F& f;
  double relative, absolute;
};

namespace detail {

// The interpolant of f at the kTerms Chebyshev nodes of the window, in
// powers of u, into lane `lane` of the values `a`.
template <int kTerms, int kLanes, class F>
void Interpolate(const Values<kLanes, double>& a, int lane, const F& f, double centre, double h) {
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
  const double high = static_cast<double>(sum[0]);
  a.At(0)[lane] = high;
  a.At(1)[lane] = static_cast<double>(sum[0] - high);
  for (int i = 1; i < kTerms; ++i) a.At(i + 1)[lane] = static_cast<double>(sum[i]);
}

// Whether a value of the polynomial at x holds the function there.
template <class F>
bool Holds(double value, const Fitted<F>& fit, long double x) {
  const long double exact = fit.f(x);
  const long double error = fabsl(value - exact);
  return error <= fit.relative * fabsl(exact) || error <= fit.absolute;
}

}  // namespace detail

// Fits f (long double of long double) over [centre - h, centre + h] into
// the slots from `s` and opens the window when the polynomial keeps within
// `relative` of f, or within `absolute` of it, everywhere there.
template <int kTerms = 14, class F>
void Store(double* s, const F& f, double centre, double h, double relative, double absolute) {
  const Values<1, double> a{s + 2, s + 2, kTerms + 1};
  detail::Interpolate<kTerms, 1>(a, 0, f, centre, h);
  s[0] = centre;
  s[1] = 0;
  const Fitted<F> fit{f, relative, absolute};
  for (int i = -256; i <= 256; ++i) {
    const double u = i / 256.0;
    if (!detail::Holds(Evaluate<kTerms>(s + 2, u), fit, centre + h * u)) return;
  }
  s[1] = 1 / h;
}

// Fits two functions into the two lanes of the values `a`, their window at
// `window`, which opens when both hold their tolerances everywhere in it.
template <int kTerms, class F0, class F1>
void Store2(double* window, const Values<2, double>& a, const Fitted<F0>& first, const Fitted<F1>& second,
            double centre, double h) {
  detail::Interpolate<kTerms, 2>(a, 0, first.f, centre, h);
  detail::Interpolate<kTerms, 2>(a, 1, second.f, centre, h);
  window[0] = centre;
  window[1] = 0;
  const Values<2> read{a.first, a.rest, a.split};
  for (int i = -256; i <= 256; ++i) {
    const double u = i / 256.0;
    const narrow::Pair v = Evaluate<kTerms, 2>(read, u);
    if (!detail::Holds(v[0], first, centre + h * u) || !detail::Holds(v[1], second, centre + h * u)) return;
  }
  window[1] = 1 / h;
}

// A closed window: every point takes the general path.
inline void Close(double* s) {
  s[0] = 0;
  s[1] = 0;
}

}  // namespace llne::local
