// What the azimuthal projections share: the spherical inverse from the
// angular distance c of a point from the centre, and the window of the
// aspects centred on the central meridian.
#pragma once

#include <cmath>

#include "geodesy/projection_block.h"
#include "geodesy/projections/authalic.h"

namespace llne::azimuthal {

using authalic::ClampUnit;

// The point at distance c (radians of arc) in the direction of (x, y) from
// the centre (lam0, phi1) of a sphere; the centre itself when rho is 0.
// Longitude and latitude in degrees.
inline void SphereInverse(double* lon_deg, double* lat_deg, double x, double y, double rho, double c, double lam0,
                          double phi1) {
  if (rho == 0) {
    *lon_deg = lam0 * kRadToDeg;
    *lat_deg = phi1 * kRadToDeg;
    return;
  }
  const double sin_c = std::sin(c), cos_c = std::cos(c);
  const double sin1 = std::sin(phi1), cos1 = std::cos(phi1);
  *lat_deg = std::asin(ClampUnit(cos_c * sin1 + y * sin_c * cos1 / rho)) * kRadToDeg;
  double u, v;
  if (phi1 == kHalfPi) {
    u = x, v = -y;
  } else if (phi1 == -kHalfPi) {
    u = x, v = y;
  } else {
    u = x * sin_c;
    v = rho * cos1 * cos_c - y * sin1 * sin_c;
  }
  *lon_deg = (u == 0 && v == 0 ? lam0 : lam0 + std::atan2(u, v)) * kRadToDeg;
}

// The sine and cosine of the centre's latitude into slots `slot` and
// `slot` + 1, for the point routines to read rather than take again.
inline void StoreCentreSinCos(LLNE_PARAMS* p, int slot) {
  p->slot[slot] = std::sin(p->slot[kLat0]);
  p->slot[slot + 1] = std::cos(p->slot[kLat0]);
}

// Whether a longitude lies beyond the window of half-width `half_deg`
// around the central meridian, all in degrees. The difference is wrapped
// into [-180, 180] first, so that a window reaches across the 180th
// meridian; it is formed in degrees, so that the window's edge is exact.
inline bool OutsideWindow(double lon_deg, double meridian_deg, double half_deg) {
  double d = lon_deg - meridian_deg;
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d) > half_deg;
}

}  // namespace llne::azimuthal
