// Sine and cosine of angles within one radian of 0, from shorter series
// than those of SinCos: the sine to the 19th power and the cosine to the
// 18th, whose first terms left out stay below 1e-17 there. Most latitudes
// of a map and most angles about a cone's apex lie within that range;
// other angles go to SinCos and SinCos2. No fused operations, so the same
// on every machine.
#pragma once

#include <cmath>

#include "geodesy/trig.h"

namespace llne::narrow {

inline constexpr double kMaxAngle = 1.0;

// sin x = x + x z (s0 + s1 z + ... + s8 z^8), s_k = (-1)^(k+1) / (2k+3)!, and
// cos x = 1 - z (c0 + c1 z + ... + c8 z^8), c_k = (-1)^k / (2k+2)!, with
// z = x^2, on a double or lane by lane on a vector of doubles.
template <class T>
inline void Series(T x, T* s, T* c) {
  const T z = x * x;
  const T z2 = z * z;
  const T z4 = z2 * z2;
  const T z8 = z4 * z4;
  const T s01 = -1.0 / 6.0 + z * (1.0 / 120.0);
  const T s23 = -1.0 / 5040.0 + z * (1.0 / 362880.0);
  const T s45 = -1.0 / 39916800.0 + z * (1.0 / 6227020800.0);
  const T s67 = -1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0);
  const double s8 = -1.0 / 121645100408832000.0;
  *s = x + x * z * ((s01 + z2 * s23) + z4 * (s45 + z2 * s67) + z8 * s8);
  const T c01 = 0.5 - z * (1.0 / 24.0);
  const T c23 = 1.0 / 720.0 - z * (1.0 / 40320.0);
  const T c45 = 1.0 / 3628800.0 - z * (1.0 / 479001600.0);
  const T c67 = 1.0 / 87178291200.0 - z * (1.0 / 20922789888000.0);
  const double c8 = 1.0 / 6402373705728000.0;
  *c = 1.0 - z * ((c01 + z2 * c23) + z4 * (c45 + z2 * c67) + z8 * c8);
}

// sin x and cos x: for |x| <= kMaxAngle both series in the two lanes of
// one vector (the sine's coefficients in the first, the cosine's in the
// second), else SinCos.
inline void SinCos(double x, double* s, double* c) {
  if (!(std::fabs(x) <= kMaxAngle)) {
    llne::SinCos(x, s, c);
    return;
  }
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
  const Pair k8 = Pair{-1.0 / 121645100408832000.0, 1.0 / 6402373705728000.0};
  const Pair pk = (k01 + z2 * k23) + z4 * (k45 + z2 * k67) + z8 * k8;
  *s = x + x * z * pk[0];
  *c = 1.0 - z * pk[1];
}

// SinCos of two angles at once, the angles in the two lanes; SinCos2 when
// either lies beyond kMaxAngle.
inline void SinCos2(double x0, double x1, double* s0, double* c0, double* s1, double* c1) {
  if (!(std::fabs(x0) <= kMaxAngle) || !(std::fabs(x1) <= kMaxAngle)) {
    llne::SinCos2(x0, x1, s0, c0, s1, c1);
    return;
  }
  typedef double Pair __attribute__((vector_size(16)));
  Pair s, c;
  Series(Pair{x0, x1}, &s, &c);
  *s0 = s[0];
  *c0 = c[0];
  *s1 = s[1];
  *c1 = c[1];
}

}  // namespace llne::narrow
