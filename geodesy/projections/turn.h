// The sine and cosine of an angle moved by a small amount, from those of
// the angle: fewer products in a row than a new sine and cosine, for the
// iterations whose steps are small and the series whose corrections are.
#pragma once

#include <cmath>

namespace llne::turn {

// The largest |h| that Turn takes: there the series below of sin h and
// cos h (to h^7 and h^8) hold to 3e-24.
inline constexpr double kMaxTurn = 1e-2;

// sin(phi - h) and cos(phi - h) in place of sin phi and cos phi, for
// |h| <= kMaxTurn.
inline void Turn(double h, double* sin_phi, double* cos_phi) {
  const double z = h * h;
  const double sin_h = h - h * z * ((1.0 / 6) - z * ((1.0 / 120) - z * (1.0 / 5040)));
  const double cos_h = 1 - z * (0.5 - z * ((1.0 / 24) - z * ((1.0 / 720) - z * (1.0 / 40320))));
  const double s = *sin_phi, c = *cos_phi;
  *sin_phi = s * cos_h - c * sin_h;
  *cos_phi = c * cos_h + s * sin_h;
}

// The same for |h| <= kMaxSmallTurn, with the series to h^5 and h^6 (the
// first terms left out below 3e-25 there): the last steps of an iteration.
inline constexpr double kMaxSmallTurn = 1e-3;
inline void SmallTurn(double h, double* sin_phi, double* cos_phi) {
  const double z = h * h;
  const double sin_h = h - h * z * ((1.0 / 6) - z * (1.0 / 120));
  const double cos_h = 1 - z * (0.5 - z * ((1.0 / 24) - z * (1.0 / 720)));
  const double s = *sin_phi, c = *cos_phi;
  *sin_phi = s * cos_h - c * sin_h;
  *cos_phi = c * cos_h + s * sin_h;
}

}  // namespace llne::turn
