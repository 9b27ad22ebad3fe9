// The forward set-up that Eckert IV, Eckert VI and Mollweide share with the
// equidistant cylindrical: the origin latitude 0 and the central meridian
// in degrees, the base of the forward domain.
#pragma once

#include "geodesy/projection_block.h"

namespace llne::world {

inline int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  p->slot[kOriginLatDeg] = 0;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  return 0;
}

}  // namespace llne::world
