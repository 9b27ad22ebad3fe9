// Tilted general perspective (family 11): general_perspective.h.
#include "geodesy/projections/families.h"
#include "geodesy/projections/general_perspective.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveTilted(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestL0(r), InRange(r->geo_azimuth, 0, 360) ? 0 : 23,
                InRange(r->geo_tilt, -90, 90) ? 0 : 22, r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TestRadius(r), TailT(r, ellipse)});
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::ForwardSetUp(p, true); }
int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::InverseSetUp(p, true); }
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  return perspective::Forward(out_en, pt, p, true);
}
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  perspective::Inverse(lon_deg, lat_deg, x, y, p, true);
}

}  // namespace

const ProjectionFamily kGeneralPerspectiveTilted = {CheckGeneralPerspectiveTilted, ForwardSetUp, InverseSetUp,
                                                    Forward, Inverse};

}  // namespace llne
