// The transverse Mercator series shared by the families that project with
// it: the meridian distance, the ellipsoid forward and inverse, and the
// shared forward and inverse of the transverse Mercator blocks (ellipsoid or
// sphere by the block's ellipse code).
#pragma once

#include "geodesy/projection_block.h"
#include "geodesy/projections/footpoint.h"

namespace llne::tm {

// Slots of the forward block.
inline constexpr int kFwdFalseEasting = 33;
inline constexpr int kFwdFalseNorthing = 34;
inline constexpr int kFwdM0 = 35;
inline constexpr int kFwdE0 = 36;  // e0, e1, e2, e3 in 36 to 39
inline constexpr int kFwdLimit1 = 69;
inline constexpr int kFwdLimit2 = 70;
inline constexpr int kFwdLimit3 = 71;
inline constexpr int kFwdLimit4 = 72;

// Slots of the inverse block.
inline constexpr int kInvE0OrRadius = 5;  // ellipsoid: e0; sphere: the radius
inline constexpr int kInvE1Prime = 6;
inline constexpr int kInvAE0 = 7;         // a * e0
inline constexpr int kInvOneOverAE0 = 11;  // 1 / (a * e0), 0 when a * e0 is 0
inline constexpr int kInvJ1 = 8;          // J1, J2, J3 in 8 to 10
inline constexpr int kInvAOneMinusE2 = 12;
inline constexpr int kInvFalseEasting = 33;
inline constexpr int kInvFalseNorthing = 34;
inline constexpr int kInvM0 = 36;

// The meridian distance series (footpoint.h).
using footpoint::MeridianCoefficients;
using footpoint::MeridianDistance;
using footpoint::MeridianSeries;

// Writes e0-e3 into forward slots 36-39 and returns them.
MeridianSeries StoreForwardCoefficients(LLNE_PARAMS* p);
// Writes the inverse constants of slots 5-12.
void StoreInverseCoefficients(LLNE_PARAMS* p, const MeridianSeries& s);

// Ellipsoid series forward: (x, y) relative to the false origin. The pole
// case (phi exactly +-pi/2) gives x = 0 and y = k0 (M - M0) when allowed.
void EllipsoidForward(double xy[2], double phi, double dlam, double k0, double m0, const LLNE_PARAMS* p,
                      bool pole_case);
// Ellipsoid series inverse from (x, y) relative to the false origin; the
// footpoint latitude from the polynomial of StoreFootpoint's slots
// `footpoint` where y lies in its window (footpoint may be null).
void EllipsoidInverse(double* lon_deg, double* lat_deg, double x, double y, double k0, double m0,
                      const LLNE_PARAMS* p, const double* footpoint = nullptr);

// The footpoint latitude of the inverse block (its series, scale factor k0
// and M0) as a polynomial of y (local_polynomial.h, 10 terms) for y from 0
// to 2^20 m north of the origin, in kFootpointSlots slots from `first`.
inline constexpr int kFootpointSlots = 13;
void StoreFootpoint(LLNE_PARAMS* p, int first, double k0, double m0);

// The shared forward and inverse of the transverse Mercator blocks, with the
// block's scale factor, false origin and origin latitude.
int SharedForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p);
void SharedInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p);

}  // namespace llne::tm
