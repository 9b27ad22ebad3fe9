// Sine and cosine together for the projection series.
//
// Within [-pi/2, pi/2], where every latitude and footpoint argument lies,
// both come from their Taylor series to the 23rd and 22nd power: within two
// units in the last place of the library functions (4.5e-16), without
// branches that depend on the value, and identical on every machine (no
// fused operations).
// Outside that interval the library functions are used.
#pragma once

#include <cmath>

namespace llne {

// The two series on a double or on a vector of doubles (lane by lane the
// same arithmetic), for |x| <= pi/2.
template <class T>
inline void SinCosSeries(T x, T* s, T* c) {
  // Powers of z = x^2 in parallel (Estrin's scheme), so that the result
  // waits on few products in a row.
  const T z = x * x;
  const T z2 = z * z;
  const T z4 = z2 * z2;
  const T z8 = z4 * z4;
  // sin x = x + x z (s0 + s1 z + ... + s10 z^10), s_k = (-1)^(k+1) / (2k+3)!
  const T s01 = -1.0 / 6.0 + z * (1.0 / 120.0);
  const T s23 = -1.0 / 5040.0 + z * (1.0 / 362880.0);
  const T s45 = -1.0 / 39916800.0 + z * (1.0 / 6227020800.0);
  const T s67 = -1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0);
  const T s89 = -1.0 / 121645100408832000.0 + z * (1.0 / 51090942171709440000.0);
  const double s10 = -1.0 / 25852016738884976640000.0;
  const T ps = (s01 + z2 * s23) + z4 * (s45 + z2 * s67) + z8 * (s89 + z2 * s10);
  *s = x + x * z * ps;
  // cos x = 1 - z (c0 + c1 z + ... + c10 z^10), c_k = (-1)^k / (2k+2)!
  const T c01 = 0.5 - z * (1.0 / 24.0);
  const T c23 = 1.0 / 720.0 - z * (1.0 / 40320.0);
  const T c45 = 1.0 / 3628800.0 - z * (1.0 / 479001600.0);
  const T c67 = 1.0 / 87178291200.0 - z * (1.0 / 20922789888000.0);
  const T c89 = 1.0 / 6402373705728000.0 - z * (1.0 / 2432902008176640000.0);
  const double c10 = 1.0 / 1124000727777607680000.0;
  const T pc = (c01 + z2 * c23) + z4 * (c45 + z2 * c67) + z8 * (c89 + z2 * c10);
  *c = 1.0 - z * pc;
}

// The two series of one angle side by side, the sine's coefficients in the
// first lane of a vector and the cosine's in the second: lane by lane the
// arithmetic of SinCosSeries (a - z b is a + z (-b) exactly), so the same
// results in half the instructions.
inline void SinCosLanes(double x, double* s, double* c) {
  typedef double Pair __attribute__((vector_size(16)));
  const double z = x * x;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double z8 = z4 * z4;
  const Pair k01 = Pair{-1.0 / 6.0, 0.5} + z * Pair{1.0 / 120.0, -(1.0 / 24.0)};
  const Pair k23 = Pair{-1.0 / 5040.0, 1.0 / 720.0} + z * Pair{1.0 / 362880.0, -(1.0 / 40320.0)};
  const Pair k45 = Pair{-1.0 / 39916800.0, 1.0 / 3628800.0} + z * Pair{1.0 / 6227020800.0, -(1.0 / 479001600.0)};
  const Pair k67 =
      Pair{-1.0 / 1307674368000.0, 1.0 / 87178291200.0} + z * Pair{1.0 / 355687428096000.0, -(1.0 / 20922789888000.0)};
  const Pair k89 = Pair{-1.0 / 121645100408832000.0, 1.0 / 6402373705728000.0} +
                   z * Pair{1.0 / 51090942171709440000.0, -(1.0 / 2432902008176640000.0)};
  const Pair k10 = Pair{-1.0 / 25852016738884976640000.0, 1.0 / 1124000727777607680000.0};
  const Pair pk = (k01 + z2 * k23) + z4 * (k45 + z2 * k67) + z8 * (k89 + z2 * k10);
  *s = x + x * z * pk[0];
  *c = 1.0 - z * pk[1];
}

inline void SinCos(double x, double* s, double* c) {
  if (!(std::fabs(x) <= 1.5707963267948966)) {
    *s = std::sin(x);
    *c = std::cos(x);
    return;
  }
  SinCosLanes(x, s, c);
}

// SinCos of two angles at once, both series in the two lanes of one vector:
// the same results as two calls, in about half the arithmetic.
inline void SinCos2(double x0, double x1, double* s0, double* c0, double* s1, double* c1) {
  if (!(std::fabs(x0) <= 1.5707963267948966) || !(std::fabs(x1) <= 1.5707963267948966)) {
    SinCos(x0, s0, c0);
    SinCos(x1, s1, c1);
    return;
  }
  typedef double Pair __attribute__((vector_size(16)));
  Pair s, c;
  SinCosSeries(Pair{x0, x1}, &s, &c);
  *s0 = s[0];
  *c0 = c[0];
  *s1 = s[1];
  *c1 = c[1];
}

// x brought into [-pi, pi] by one turn at most (exactly +-pi stay).
inline double WrapPi(double x) {
  constexpr double kPi = 3.141592653589793;
  return x < -kPi ? x + 2 * kPi : (x > kPi ? x - 2 * kPi : x);
}

}  // namespace llne
