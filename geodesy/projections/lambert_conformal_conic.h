// The ellipsoidal Lambert conformal conic shared by family 16 and the
// Lambert state-plane zones: the cone of two standard parallels and the
// point routines relative to the false origin.
#pragma once

#include "geodesy/projections/conformal.h"
#include "geodesy/projections/local_polynomial.h"

namespace llne::lcc {

struct Cone {
  double m1 = 0, m2 = 0, t0 = 0, t1 = 0, t2 = 0;
  double n = 0, f = 0, rho0 = 0;
};

// The cone of the parallels phi1 and phi2 (one standard parallel when they
// are equal) with its origin at phi0, radians; n keeps the sign its formula
// gives and F, rho0 follow it.
Cone EllipsoidCone(double phi1, double phi2, double phi0, double a, double e, double e2);

// m1, m2, t0, t1, t2, n, F and rho0 of a cone in eight slots from first on.
void StoreForwardCone(LLNE_PARAMS* p, const Cone& c, int first);

// The ellipsoid inverse block of a cone: t0, t1, t2, n, F, rho0, a F and
// 1/n in slots 5 to 12, the latitude series C2, C4, C6 in 13 to 15, m1 and
// m2 in 36 and 37 (the false origin is the caller's).
void StoreInverseCone(LLNE_PARAMS* p, const Cone& c);

// The radius rho = k t(phi)^n about the latitude `centre` as a polynomial
// (local_polynomial.h) in the kLocalRhoSlots slots from `first`: within 3.6
// degrees of it, to 2e-16 of the radius.
inline constexpr int kLocalRhoSlots = local::kSlots;
void StoreLocalRho(LLNE_PARAMS* p, int first, double centre, double n, double k, double e);

// The same with `Terms` terms (local_polynomial.h) within `half_width`
// radians (a power of two) of `centre` (13 or 10 terms); closed where the
// polynomial misses 2e-16 of the radius or the radius passes 2e7 m.
template <int Terms>
void StoreLocalRhoOf(LLNE_PARAMS* p, int first, double centre, double half_width, double n, double k, double e);

// (x, y) from the false origin of the point (phi, wrapped dlam), with
// rho = k t(phi)^n (k = a F, or R F on a sphere with e = 0); rho from the
// polynomial of StoreLocalRho's slots `local` where phi lies in its window
// (local may be null). -1 at the pole opposite the apex.
int ConeForward(double xy[2], double phi, double dlam_w, double n, double k, double rho0, double e,
                const double* local = nullptr);

// ConeForward's general path with the short sines and cosines of
// narrow_sincos.h for the latitude and the angle about the apex.
int ConeForwardNarrow(double xy[2], double phi, double dlam_w, double n, double k, double rho0, double e);

// (x, y) of the radius rho and the longitude difference about the apex.
void PlaceOnCone(double xy[2], double rho, double theta, double rho0);

// The latitude (radians) and the longitude from the central meridian
// (radians) of (x, y) from the false origin; chi is the conformal latitude
// (the latitude itself when series is null, as on a sphere).
struct ConePoint {
  double dlam, phi, chi;
};
ConePoint ConeInverse(double x, double y, double n, double k, double one_over_n, double rho0,
                      const conformal::Series* series);

}  // namespace llne::lcc
