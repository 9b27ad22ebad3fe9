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

typedef double Pair __attribute__((vector_size(16)));

// sin x = x + x z (s0 + s1 z + ... + s8 z^8), s_k = (-1)^(k+1) / (2k+3)!, and
// cos x = 1 - z (c0 + c1 z + ... + c8 z^8), c_k = (-1)^k / (2k+2)!, z = x^2.
inline constexpr double kSin[9] = {-1.0 / 6.0,           1.0 / 120.0,           -1.0 / 5040.0,
                                   1.0 / 362880.0,       -1.0 / 39916800.0,     1.0 / 6227020800.0,
                                   -1.0 / 1307674368000.0, 1.0 / 355687428096000.0, -1.0 / 121645100408832000.0};
inline constexpr double kCos[9] = {0.5,                    -1.0 / 24.0,           1.0 / 720.0,
                                   -1.0 / 40320.0,         1.0 / 3628800.0,       -1.0 / 479001600.0,
                                   1.0 / 87178291200.0,    -1.0 / 20922789888000.0, 1.0 / 6402373705728000.0};

// k0 + k1 z + ... + k8 z^8 (k7 z^7 with Terms = 8) with the powers of z in
// parallel (Estrin's scheme), on doubles or lane by lane on vectors (z or
// k a vector).
template <int Terms = 9, class Z, class K>
inline auto Polynomial(Z z, const K* k) {
  static_assert(Terms == 8 || Terms == 9);
  const Z z2 = z * z;
  const Z z4 = z2 * z2;
  const auto low = ((k[0] + z * k[1]) + z2 * (k[2] + z * k[3])) + z4 * ((k[4] + z * k[5]) + z2 * (k[6] + z * k[7]));
  if constexpr (Terms == 8)
    return low;
  else
    return low + (z4 * z4) * k[8];
}

// The sine's and the cosine's series above less their first terms at
// z = x^2, in the two lanes of one vector: sin x = x + x z r[0] and
// cos x = 1 - z r[1].
template <int Terms = 9>
inline Pair SinCosTails(double z) {
  Pair k[Terms];
  for (int i = 0; i < Terms; ++i) k[i] = Pair{kSin[i], kCos[i]};
  return Polynomial<Terms>(z, k);
}

// sin x and cos x: for |x| <= kMaxAngle both series in the two lanes of
// one vector (the sine's coefficients in the first, the cosine's in the
// second), else SinCos. With Terms = 8 the series stop one term short (the
// sine at x^17, the cosine at x^16): the cosine is then within 2e-16 of its
// value, for the callers that need the sine alone to full precision.
template <int Terms = 9>
inline void SinCos(double x, double* s, double* c) {
  if (!(std::fabs(x) <= kMaxAngle)) {
    llne::SinCos(x, s, c);
    return;
  }
  const double z = x * x;
  const Pair pk = SinCosTails<Terms>(z);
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
  const Pair x = {x0, x1};
  const Pair z = x * x;
  const Pair s = x + x * z * Polynomial(z, kSin);
  const Pair c = 1.0 - z * Polynomial(z, kCos);
  *s0 = s[0];
  *c0 = c[0];
  *s1 = s[1];
  *c1 = c[1];
}

}  // namespace llne::narrow
