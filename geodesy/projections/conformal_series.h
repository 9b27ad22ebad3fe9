// Complex arithmetic of the conformal series projections
// (conformal_series.cpp): a complex number held as two doubles, the real
// part first, its product and its whole powers.
#pragma once

namespace llne::series {

struct Complex {
  double re, im;
};

inline Complex Mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// z^n: z multiplied by z, n - 1 times; (1, 0) for n = 0 and (0, 0) for a
// negative n.
inline Complex Complex_Power(Complex z, int n) {
  if (n < 0) return {0, 0};
  if (n == 0) return {1, 0};
  Complex p = z;
  for (int i = 1; i < n; ++i) p = Mul(p, z);
  return p;
}

}  // namespace llne::series
