// What the normal-aspect conics (Albers, equidistant conic) share: the
// ordering of the standard parallels, the forward domain base, and the
// polar coordinates of a point about the cone's apex.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/projections/kernels.h"
#include "geodesy/trig.h"

namespace llne::conic {

// The standard parallels in rising order.
inline void OrderParallels(LLNE_PARAMS* p) {
  if (p->slot[kParallel2] < p->slot[kParallel1]) {
    const double t = p->slot[kParallel1];
    p->slot[kParallel1] = p->slot[kParallel2];
    p->slot[kParallel2] = t;
  }
}

// The origin latitude (radians) and the central meridian in degrees.
inline void StoreOriginAndMeridian(LLNE_PARAMS* p, double origin_lat) {
  p->slot[kOriginLatDeg] = origin_lat * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
}

// (easting, northing) of radius rho at angle theta about the apex, which
// lies rho0 north of the origin.
inline void Place(double out_en[2], double rho, double rho0, double sin_theta, double cos_theta) {
  out_en[0] = rho * sin_theta;
  out_en[1] = rho0 - rho * cos_theta;
}
inline void Place(double out_en[2], double rho, double rho0, double theta) {
  double s, c;
  SinCos(theta, &s, &c);
  Place(out_en, rho, rho0, s, c);
}

// The radius (negative when `negative`) and the angle about the apex of
// (x, y); the angle is measured the other way round on a cone opening
// north (n < 0), and is 0 at the apex.
struct Polar {
  double rho, theta;
};
inline Polar ToPolar(double x, double y, double rho0, double n, bool negative) {
  const double dy = rho0 - y;
  const double r = std::sqrt(x * x + dy * dy);
  Polar out;
  out.rho = negative ? -r : r;
  if (x == 0 && dy == 0)
    out.theta = 0;
  else
    out.theta = n >= 0 ? kernel::Atan2(x, dy) : kernel::Atan2(-x, -dy);
  return out;
}

}  // namespace llne::conic
