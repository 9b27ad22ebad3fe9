// Gnomonic (family 13), on the sphere of geo_radius whatever the ellipse
// code. Record: the centre (geo_lat0, central meridian); the aspect follows
// from the centre. Polar aspects project from the pole to 30 degrees of
// latitude; the others within 60 degrees of the centre in latitude and in
// longitude. Nothing on or beyond the horizon projects.
#include <cmath>

#include "geodesy/projections/azimuthal.h"
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

constexpr int kFwdLatMin = 69, kFwdLatMax = 70, kFwdLonMin = 71, kFwdLonMax = 72;  // the box, degrees
constexpr int kFwdSin1 = 5, kFwdCos1 = 6;  // the centre's latitude
constexpr double kBoxDeg = 60;
constexpr double kPolarLimitDeg = 30;

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) {
  const double lat0 = p->slot[kLat0] * kRadToDeg, lon0 = p->slot[kMeridian] * kRadToDeg;
  p->slot[kOriginLatDeg] = lat0;
  p->slot[kMeridianDeg] = lon0;
  p->slot[kFwdLatMin] = lat0 - kBoxDeg;
  p->slot[kFwdLatMax] = lat0 + kBoxDeg;
  p->slot[kFwdLonMin] = lon0 - kBoxDeg;
  p->slot[kFwdLonMax] = lon0 + kBoxDeg;
  azimuthal::StoreCentreSinCos(p, kFwdSin1);
  return 0;
}

int Refuse(double out_en[2]) {
  out_en[0] = out_en[1] = 0;
  return -1;
}

// The south polar aspect is the north one seen from below: a point on the
// central meridian lies north of the pole, as the inverse expects.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  const double phi1 = p->slot[kLat0], r = p->slot[kRadius];
  const double sin1 = p->slot[kFwdSin1], cos1 = p->slot[kFwdCos1];
  const double sin_phi = std::sin(pt.phi), cos_phi = std::cos(pt.phi);
  const double sin_d = std::sin(pt.dlam_w), cos_d = std::cos(pt.dlam_w);
  const double cos_c = sin1 * sin_phi + cos1 * cos_phi * cos_d;
  if (!(cos_c > 0)) return Refuse(out_en);
  if (phi1 == kHalfPi || phi1 == -kHalfPi) {
    const bool north = phi1 > 0;
    if (north ? pt.lat_deg < kPolarLimitDeg : pt.lat_deg > -kPolarLimitDeg) return Refuse(out_en);
    const double rho = r / std::tan(pt.phi);
    out_en[0] = (north ? rho : -rho) * sin_d;
    out_en[1] = -rho * cos_d;
    return 0;
  }
  if (pt.lat_deg < p->slot[kFwdLatMin] || pt.lat_deg > p->slot[kFwdLatMax] ||
      azimuthal::OutsideWindow(pt.lon_deg, p->slot[kMeridianDeg], kBoxDeg))
    return -1;
  if (phi1 == 0) {
    out_en[0] = r * std::tan(pt.dlam_w);
    out_en[1] = cos_d != 0 ? r * std::tan(pt.phi) / cos_d : 0;
    return 0;
  }
  const double k = 1 / cos_c;
  out_en[0] = r * k * cos_phi * sin_d;
  out_en[1] = r * k * (cos1 * sin_phi - sin1 * cos_phi * cos_d);
  return 0;
}

// c = atan(rho / R).
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  const double rho = std::hypot(x, y), r = p->slot[kRadius];
  const double c = rho == 0 && r == 0 ? 0 : std::atan2(rho, r);
  azimuthal::SphereInverse(lon_deg, lat_deg, x, y, rho, c, p->slot[kMeridian], p->slot[kLat0]);
}

int CheckGnomonic(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestL0(r), TestE0(ellipse), TailS(r)});
}

}  // namespace

const ProjectionFamily kGnomonic = {CheckGnomonic, ForwardSetUp, NoFamilySetUp, Forward, Inverse};

}  // namespace llne
