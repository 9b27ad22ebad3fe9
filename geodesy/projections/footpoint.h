// The footpoint latitude of the transverse forms' inverses: the latitude
// whose meridian distance is mu (the rectifying latitude) times a e0,
// phi1 = mu + J1 sin 2mu + J2 sin 4mu + J3 sin 6mu + J4 sin 8mu, with
// e1' = (1 - sqrt(1 - e^2)) / (1 + sqrt(1 - e^2)).
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"

namespace llne::footpoint {

// Writes e1' into slot `slot` and J1 to J4 into the four slots after it.
inline void Store(LLNE_PARAMS* p, int slot) {
  const double root = std::sqrt(1 - p->slot[kEcc2]);
  const double e1 = (1 - root) / (1 + root);
  const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_2 * e1_2;
  p->slot[slot] = e1;
  p->slot[slot + 1] = 3 * e1 / 2 - 27 * e1_3 / 32;
  p->slot[slot + 2] = 21 * e1_2 / 16 - 55 * e1_4 / 32;
  p->slot[slot + 3] = 151 * e1_3 / 96;
  p->slot[slot + 4] = 1097 * e1_4 / 512;
}

// The footpoint latitude of mu with J1 to J4 from slots j1_slot onwards.
inline double Latitude(const LLNE_PARAMS* p, int j1_slot, double mu) {
  const double* s = p->slot;
  return mu + s[j1_slot] * std::sin(2 * mu) + s[j1_slot + 1] * std::sin(4 * mu) + s[j1_slot + 2] * std::sin(6 * mu) +
         s[j1_slot + 3] * std::sin(8 * mu);
}

}  // namespace llne::footpoint
