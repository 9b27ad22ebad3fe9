// Sinusoidal (family 29), on the ellipsoid or the sphere (ellipse code 0).
// Record: the central meridian; no false origin.
//
// Ellipsoid: y = M(phi), the meridian distance, x = a dlam cos phi / sqrt(w)
// with w = 1 - e^2 sin^2 phi; the inverse through the footpoint series.
// Sphere: x = R dlam cos phi, y = R phi.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/footpoint.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/world_setup.h"

namespace llne {
namespace {

constexpr int kFwdE0 = 36;      // e0 to e3 in 36 to 39 (ellipsoid)
constexpr int kInvE1Prime = 5;  // e1', then J1 to J4 in 6 to 9 (ellipsoid)
constexpr int kInvJ1 = 6;
constexpr int kInvAE0 = 10;     // a e0
constexpr int kInvMu = 11;      // work: the rectifying latitude
constexpr int kInvPhi = 12;     // work: the footpoint latitude

int CheckSinusoidal(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TailT(r, ellipse)});
}

int ForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  world::ForwardSetUp(rec, p);
  if (EllipseCode(p) != 0) footpoint::StoreSeries(p, kFwdE0);
  return 0;
}

int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  if (EllipseCode(p) != 0) {
    footpoint::Store(p, kInvE1Prime);
    p->slot[kInvAE0] = p->slot[kSemiMajor] * footpoint::MeridianCoefficients(p).e0;
  }
  return 0;
}

// An ellipsoid of eccentricity 1 (only a user-defined datum has one) has no
// easting at the poles: the point is refused there.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  double sin_phi, cos_phi;
  SinCos(pt.phi, &sin_phi, &cos_phi);
  if (EllipseCode(p) == 0) {
    const double r = p->slot[kRadius];
    out_en[0] = r * pt.dlam_w * cos_phi;
    out_en[1] = r * pt.phi;
    return 0;
  }
  const double a = p->slot[kSemiMajor];
  const double w = 1 - p->slot[kEcc2] * sin_phi * sin_phi;
  if (!(w > 0)) return -1;
  const footpoint::MeridianSeries s{p->slot[kFwdE0], p->slot[kFwdE0 + 1], p->slot[kFwdE0 + 2], p->slot[kFwdE0 + 3]};
  out_en[0] = a * pt.dlam_w * cos_phi / std::sqrt(w);
  out_en[1] = footpoint::MeridianDistance(a, s, pt.phi, sin_phi, cos_phi);
  return 0;
}

// A latitude within rounding of a pole is the pole, on the central meridian
// (the map closes to a point there); one beyond it lies off the map, and
// its latitude is not a number, which the frame refuses.
bool AtOrBeyondPole(double phi, double lam0, double* lon_deg, double* lat_deg) {
  const double beyond = std::fabs(phi) - kHalfPi;
  if (beyond < -1e-14) return false;
  *lon_deg = lam0 * kRadToDeg;
  *lat_deg = beyond <= 1e-14 ? std::copysign(90.0, phi) : NAN;
  return true;
}

void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double lam0 = p->slot[kMeridian];
  if (EllipseCode(p) == 0) {
    const double r = p->slot[kRadius];
    const double phi = y / r;
    if (AtOrBeyondPole(phi, lam0, lon_deg, lat_deg)) return;
    *lat_deg = phi * kRadToDeg;
    *lon_deg = (lam0 + x / (r * std::cos(phi))) * kRadToDeg;
    return;
  }
  const double ae0 = p->slot[kInvAE0];
  const double mu = ae0 != 0 ? y / ae0 : 0;
  const double phi = footpoint::Latitude(p, kInvJ1, mu);
  p->slot[kInvMu] = mu;
  p->slot[kInvPhi] = phi;
  if (AtOrBeyondPole(phi, lam0, lon_deg, lat_deg)) return;
  *lat_deg = phi * kRadToDeg;
  const double s = std::sin(phi);
  *lon_deg = (lam0 + x * std::sqrt(1 - p->slot[kEcc2] * s * s) / (p->slot[kSemiMajor] * std::cos(phi))) * kRadToDeg;
}

}  // namespace

const ProjectionFamily kSinusoidal = {CheckSinusoidal, ForwardSetUp, InverseSetUp, Forward, Inverse};

}  // namespace llne
