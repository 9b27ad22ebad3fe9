// A starting value for an iteration from a polynomial in two variables,
// fitted at set-up to the iteration's own answers over a box.
//
// An iteration that starts from a crude guess spends most of its steps
// getting near the root; started within a few 1e-4 of it, Newton's method
// settles in two. The polynomial is
//   P(t, v) = sum over j <= 3, i <= 5 of c[6j + i] t^i v^j,
// t = (a - centre) * t_scale in [-1, 1] and v = u * v_scale in [0, 1],
// fitted by least squares to samples (a, u, f). Its 24 coefficients and
// three scales live in block slots chosen by the caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "geodesy/projection_block.h"
#include "geodesy/projections/narrow_sincos.h"

namespace llne::fitted {

inline constexpr int kDegreeT = 5;
inline constexpr int kDegreeV = 3;
inline constexpr int kTerms = (kDegreeT + 1) * (kDegreeV + 1);

// Where the fit lives in a block: the coefficients of t^i v^j and
// t^i v^(j+1) side by side (j = 0, 2), from slot pair[3 j + i]; and the
// slots of the centre, the two scales and the flag that a fit is there (1).
// The polynomials in t of v^j and v^(j+1) are then evaluated in the two
// lanes of one vector.
struct Layout {
  int pair[kTerms / 2];
  int centre, t_scale, v_scale, fitted;
};

// The slot of the coefficient of t^i v^j.
inline int CoefficientSlot(const Layout& at, int i, int j) { return at.pair[(j / 2) * (kDegreeT + 1) + i] + j % 2; }

// The box of the fit: a in [a_min, a_max], u in [0, u_max].
struct Box {
  double a_min, a_max, u_max;
};

// The monomials t^i v^j of one sample in the order of the coefficients.
inline void Monomials(double t, double v, double out[kTerms]) {
  double vj = 1;
  for (int j = 0; j <= kDegreeV; ++j) {
    double ti = vj;
    for (int i = 0; i <= kDegreeT; ++i) {
      out[j * (kDegreeT + 1) + i] = ti;
      ti *= t;
    }
    vj *= v;
  }
}

// Solves the n x n system m x = r in place (m row-major) by elimination
// with partial pivoting; false when it is singular.
inline bool Solve(double* m, double* r, int n) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(m[i * n + c]) > std::fabs(m[pivot * n + c])) pivot = i;
    if (!(std::fabs(m[pivot * n + c]) > 0)) return false;
    if (pivot != c) {
      for (int j = 0; j < n; ++j) std::swap(m[c * n + j], m[pivot * n + j]);
      std::swap(r[c], r[pivot]);
    }
    for (int i = c + 1; i < n; ++i) {
      const double f = m[i * n + c] / m[c * n + c];
      for (int j = c; j < n; ++j) m[i * n + j] -= f * m[c * n + j];
      r[i] -= f * r[c];
    }
  }
  for (int c = n - 1; c >= 0; --c) {
    double s = r[c];
    for (int j = c + 1; j < n; ++j) s -= m[c * n + j] * r[j];
    r[c] = s / m[c * n + c];
  }
  return true;
}

// Fits P to the samples (a[k], u[k], f[k]) over the box and stores it; with
// too few samples, a flat box or a singular system the flag stays 0 and
// Holds is false everywhere.
inline void Fit(LLNE_PARAMS* p, const Layout& at, const Box& box, const double* a, const double* u, const double* f,
                std::size_t count) {
  double* s = p->slot;
  s[at.fitted] = 0;
  if (count < static_cast<std::size_t>(kTerms) || !(box.a_max > box.a_min) || !(box.u_max > 0)) return;
  const double centre = (box.a_min + box.a_max) / 2, t_scale = 2 / (box.a_max - box.a_min), v_scale = 1 / box.u_max;
  double normal[kTerms * kTerms] = {}, rhs[kTerms] = {}, m[kTerms];
  for (std::size_t k = 0; k < count; ++k) {
    Monomials((a[k] - centre) * t_scale, u[k] * v_scale, m);
    for (int i = 0; i < kTerms; ++i) {
      rhs[i] += m[i] * f[k];
      for (int j = 0; j < kTerms; ++j) normal[i * kTerms + j] += m[i] * m[j];
    }
  }
  if (!Solve(normal, rhs, kTerms)) return;
  for (int i = 0; i < kTerms; ++i)
    if (!std::isfinite(rhs[i])) return;
  for (int j = 0; j <= kDegreeV; ++j)
    for (int i = 0; i <= kDegreeT; ++i) s[CoefficientSlot(at, i, j)] = rhs[j * (kDegreeT + 1) + i];
  s[at.centre] = centre;
  s[at.t_scale] = t_scale;
  s[at.v_scale] = v_scale;
  s[at.fitted] = 1;
}

// t and v of (a, u), and whether they lie in the fitted box.
inline bool Holds(const LLNE_PARAMS* p, const Layout& at, double a, double u, double* t, double* v) {
  const double* s = p->slot;
  *t = (a - s[at.centre]) * s[at.t_scale];
  *v = u * s[at.v_scale];
  return s[at.fitted] == 1 && std::fabs(*t) <= 1 && *v <= 1;
}

// P(t, v): the polynomials in t of v^j and v^(j+1) in the two lanes of one
// vector, their powers in parallel, then the one in v.
inline double Evaluate(const LLNE_PARAMS* p, const Layout& at, double t, double v) {
  using narrow::Pair;
  const auto c = [p, &at](int j, int i) {
    Pair pair;
    std::memcpy(&pair, p->slot + at.pair[j * (kDegreeT + 1) + i], sizeof pair);
    return pair;
  };
  const double t2 = t * t, t4 = t2 * t2;
  Pair rows[2];
  for (int j = 0; j < 2; ++j)
    rows[j] = (c(j, 0) + t * c(j, 1)) + t2 * (c(j, 2) + t * c(j, 3)) + t4 * (c(j, 4) + t * c(j, 5));
  return (rows[0][0] + v * rows[0][1]) + v * v * (rows[1][0] + v * rows[1][1]);
}

}  // namespace llne::fitted
