// Universal Transverse Mercator (family 35): the transverse Mercator series
// with the zone's central meridian, scale factor 0.9996, false easting
// 500000 m, false northing 10000000 m in the southern hemisphere, and a
// window of latitude 0 to 84 degrees (north) or -84 to 0 (south) and ten
// degrees of longitude either side of the central meridian.
#include <cmath>

#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"
#include "geodesy/projections/transverse_mercator.h"

namespace llne {
namespace {

constexpr double kUtmScale = 0.9996;
constexpr double kUtmFalseEasting = 500000.0;
constexpr double kUtmSouthFalseNorthing = 10000000.0;

// Zone 1 to 60; geo_y0 0 (north) or -1 (south).
int UtmCheck(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({InRange(r->geo_zone, 1, 60) ? 0 : 6, (r->geo_y0 == 0 || r->geo_y0 == -1) ? 0 : 14, TailT(r, ellipse)});
}

// The zone's central meridian; the zone is not range-checked. On a sphere
// the series run with e = 0 on the record's radius.
void SetUpZone(const GEO_REC* rec, LLNE_PARAMS* p) {
  p->slot[kMeridian] = (6.0 * rec->geo_zone - 183.0) * kDegToRad;
  p->slot[kScaleFactor] = kUtmScale;
  if (EllipseCode(p) == 0) p->slot[kSemiMajor] = rec->geo_radius;
}

int UtmForwardSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  SetUpZone(rec, p);
  p->slot[kMeridianDeg] = p->slot[kMeridian] * kRadToDeg;
  p->slot[kOriginLatDeg] = 0;
  const bool south = rec->geo_y0 != 0;
  p->slot[tm::kFwdLimit1] = south ? 0 : 84;
  p->slot[tm::kFwdLimit2] = south ? -84 : 0;
  p->slot[tm::kFwdLimit3] = p->slot[kMeridianDeg] + 10;
  p->slot[tm::kFwdLimit4] = p->slot[kMeridianDeg] - 10;
  tm::StoreForwardCoefficients(p);
  p->slot[tm::kFwdM0] = 0;
  return 0;
}

int UtmInverseSetUp(const GEO_REC* rec, LLNE_PARAMS* p) {
  SetUpZone(rec, p);
  p->slot[tm::kInvM0] = 0;
  tm::StoreInverseCoefficients(p, tm::MeridianCoefficients(p));
  return 0;
}

int UtmForward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  if (pt.lat_deg > p->slot[tm::kFwdLimit1] || pt.lat_deg < p->slot[tm::kFwdLimit2]) return -1;
  if (pt.lon_deg > p->slot[tm::kFwdLimit3] || pt.lon_deg < p->slot[tm::kFwdLimit4]) return -1;
  double xy[2];
  tm::EllipsoidForward(xy, pt.phi, pt.dlam_w, kUtmScale, 0, p, false);
  out_en[0] = xy[0] + kUtmFalseEasting;
  out_en[1] = p->slot[kY0] < 0 ? xy[1] + kUtmSouthFalseNorthing : xy[1];
  return 0;
}

void UtmInverse(double* lon_deg, double* lat_deg, double easting, double northing, LLNE_PARAMS* p) {
  const double x = easting - kUtmFalseEasting;
  const double y = p->slot[kY0] < 0 ? northing - kUtmSouthFalseNorthing : northing;
  tm::EllipsoidInverse(lon_deg, lat_deg, x, y, kUtmScale, 0, p);
}

}  // namespace

const ProjectionFamily kUniversalTransverseMercator = {UtmCheck, UtmForwardSetUp, UtmInverseSetUp, UtmForward,
                                                      UtmInverse};

}  // namespace llne
