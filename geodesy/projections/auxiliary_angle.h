// The auxiliary angle of Eckert IV, Eckert VI and Mollweide: the root of
// f(t) = c sin(phi) by Newton's method.
//
// Near the poles f(t) - c sin(phi) is the small difference of two numbers
// close to c, and f' tends to 0, so the step is mostly rounding error there.
// The same equation is therefore solved for the distance u of t from its
// pole value, g(u) = c (1 - sin|phi|) with g(u) = f(pole) - f(pole - u),
// where both sides are formed without cancellation.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/trig.h"

namespace llne::aux {

inline constexpr int kMaxSteps = 100;
inline constexpr int kStepSlot = 5;         // work: the last step, radians
inline constexpr int kStepDegSlot = 33;     // work: its absolute value, degrees
inline constexpr int kSignedStepSlot = 32;  // work: the signed step, degrees (Eckert IV and VI)

// 1 - sin(a) = cos^2 a / (1 + sin a) for a in [0, pi/2], with sin a.
inline double OneMinusSin(double sin_a, double cos_a) { return cos_a * cos_a / (1 + sin_a); }

// u - sin(u) for u >= 0; its series below 0.5, where the difference
// cancels (to u^13: within 1e-15 of the value there).
inline double UMinusSin(double u) {
  if (u >= 0.5) return u - std::sin(u);
  const double z = u * u;
  const double z2 = z * z;
  // u^3 (1/3! - z/5! + z^2/7! - z^3/9! + z^4/11! - z^5/13!), in pairs.
  const double p01 = 1.0 / 6 - z * (1.0 / 120);
  const double p23 = 1.0 / 5040 - z * (1.0 / 362880);
  const double p45 = 1.0 / 39916800 - z * (1.0 / 6227020800);
  return u * z * (p01 + z2 * (p23 + z2 * p45));
}

// The value of g and its slope at one u.
struct GAndSlope {
  double g, slope;
};

// Newton steps on g(u) = r from u0, while a step exceeds 1e-8 degrees and
// at most kMaxSteps times; `eval` gives g and g' at a u. g rises and is
// convex, so the steps approach the root from above (from a start below it,
// after the first step).
// The last step goes to the work slots (as a step of t = pole - u). False
// when the steps do not settle.
template <class Eval>
bool Solve(double r, double u0, Eval eval, double* u, LLNE_PARAMS* p) {
  double x = u0;
  for (int i = 0; i < kMaxSteps; ++i) {
    const GAndSlope v = eval(x);
    const double step = -(v.g - r) / v.slope;
    x += step;
    if (!(std::fabs(step) * kRadToDeg > 1e-8)) {
      p->slot[kStepSlot] = -step;
      p->slot[kStepDegSlot] = std::fabs(step) * kRadToDeg;
      *u = x;
      return std::isfinite(x);
    }
  }
  return false;
}

}  // namespace llne::aux
