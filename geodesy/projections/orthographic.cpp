// Orthographic (family 27), on the sphere of geo_radius whatever the ellipse
// code. Record: the centre (geo_lat0, central meridian); the aspect follows
// from the centre. Only the near hemisphere projects; a point within a
// rounding tolerance of the horizon is taken as on it. The inverse takes a
// point beyond the disc to the horizon.
#include <cmath>

#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

constexpr int kFwdHorizon = 70;  // minus the tolerance on cos c at the horizon
constexpr int kFwdX = 6, kFwdY = 7;  // work: the easting and northing
constexpr int kFwdSin1 = 8, kFwdCos1 = 9;  // the centre's latitude

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const double phi1 = p->slot[kLat0];
  p->slot[kOriginLatDeg] = phi1 * kRadToDeg;
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  p->slot[kFwdHorizon] = phi1 == 0 || phi1 == kHalfPi || phi1 == -kHalfPi ? -1e-9 : -1e-11;
  azimuthal::StoreCentreSinCos(p, kFwdSin1);
  return 0;
}

int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double phi1 = p->slot[kLat0], r = p->slot[kRadius];
  const double sin1 = p->slot[kFwdSin1], cos1 = p->slot[kFwdCos1];
  const double sin_phi = std::sin(pt.phi), cos_phi = std::cos(pt.phi);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  double cos_c = sin1 * sin_phi + cos1 * cos_phi * cos_d;
  if (std::fabs(cos_c) < -p->slot[kFwdHorizon]) cos_c = 0;
  if (cos_c < 0) return -1;
  const double x = r * cos_phi * sin_d;
  double y;
  if (phi1 == kHalfPi)
    y = -r * cos_phi * cos_d;
  else if (phi1 == -kHalfPi)
    y = r * cos_phi * cos_d;
  else if (phi1 == 0)
    y = r * sin_phi;
  else
    y = r * (cos1 * sin_phi - sin1 * cos_phi * cos_d);
  out_en[0] = p->slot[kFwdX] = x;
  out_en[1] = p->slot[kFwdY] = y;
  return 0;
}

// c = asin(rho / R), at most the horizon.
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double rho = std::hypot(x, y);
  const double c = std::asin(azimuthal::ClampUnit(rho / p->slot[kRadius]));
  azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, c, p->slot[kMeridian], p->slot[kLat0]);
}

int CheckOrthographic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestE0(ellipse), TestAspect(r), TailS(r)});
}

}  // namespace

const ProjectionFamily kOrthographic = {CheckOrthographic, ForwardSetUp, NoFamilySetUp, Forward, Inverse};

}  // namespace llne
