// The meridian distance along the central meridian of the transverse forms
// (Cassini, the transverse equal-area aspect) and the footpoint latitude of
// their inverses: the latitude whose meridian distance is mu (the
// rectifying latitude) times a e0,
// phi1 = mu + J1 sin 2mu + J2 sin 4mu + J3 sin 6mu + J4 sin 8mu, with
// e1' = (1 - sqrt(1 - e^2)) / (1 + sqrt(1 - e^2)).
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/projections/transverse_mercator.h"

namespace llne::footpoint {

// Writes e0 to e3 into four slots from e0_slot and M0, the meridian
// distance of the origin latitude geo_y0, into m0_slot.
inline void StoreMeridian(LLNE_PARAMS* p, int e0_slot, int m0_slot) {
  const tm::MeridianSeries s = tm::MeridianCoefficients(p);
  p->slot[e0_slot] = s.e0;
  p->slot[e0_slot + 1] = s.e1;
  p->slot[e0_slot + 2] = s.e2;
  p->slot[e0_slot + 3] = s.e3;
  p->slot[m0_slot] = tm::MeridianDistance(p->slot[kSemiMajor], s, p->slot[kY0]);
}

// The meridian distance of phi with e0 to e3 from four slots from e0_slot.
inline double Meridian(const LLNE_PARAMS* p, int e0_slot, double phi) {
  const tm::MeridianSeries s{p->slot[e0_slot], p->slot[e0_slot + 1], p->slot[e0_slot + 2], p->slot[e0_slot + 3]};
  return tm::MeridianDistance(p->slot[kSemiMajor], s, phi);
}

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
