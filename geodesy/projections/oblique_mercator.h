// The Hotine oblique Mercator on the ellipsoid: the set-up from a centre
// and the azimuth of the central line there, and the point routines. Family
// 26 (central line through two points) and the oblique state-plane zones
// keep the same constants in different slots; a SlotMap names them.
#pragma once

#include "geodesy/projection_block.h"

namespace llne::omerc {

struct SlotMap {
  int alpha_c;  // azimuth of the central line at the centre
  int b;        // B
  int a;        // A
  int t0;       // t(phi_c)
  int d;        // D
  int d2;       // D^2
  int f;        // F
  int e;        // E
  int g;        // G
  int gamma0;   // gamma0
  int inv_b;    // 1 / B (inverse block), -1: not kept
  int fe;       // false easting, metres
  int fn;       // false northing, metres
};

// The constants from the centre (phi_c, lam_c) and the azimuth alpha_c
// (radians) with scale factor k0; also sets the block's central meridian,
// geo_y0 (phi_c) and scale_factor. The false origin slots are the caller's.
void CentreAzimuthSetUp(LLNE_PARAMS* p, const SlotMap& m, double phi_c, double lam_c, double alpha_c, double k0);

// B, A, t0, D, D^2, F and E of a centre latitude (shared by both set-ups).
void CentreConstants(LLNE_PARAMS* p, const SlotMap& m, double phi_c, double k0);

// Point routines with the block's constants; the forward returns 0 or -1.
int Forward(double out_en[2], const ForwardPoint& pt, const LLNE_PARAMS* p, const SlotMap& m);
void Inverse(double* lon_deg, double* lat_deg, double easting, double northing, const LLNE_PARAMS* p,
             const SlotMap& m);

}  // namespace llne::omerc

namespace llne::omerc {

// Where the oblique state-plane zones keep their constants.
inline constexpr SlotMap kStatePlaneSlots = {0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 32, 33};

}  // namespace llne::omerc
