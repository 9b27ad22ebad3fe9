// Vertical general perspective (family 12): general_perspective.h.
#include "geodesy/projections/families.h"
#include "geodesy/projections/general_perspective.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveVertical(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestRadius(r), TestM(r), TestL0(r), r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TailT(r, ellipse)});
}

int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::ForwardSetUp(p, false); }
int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::InverseSetUp(p, false); }
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
  return perspective::Forward(out_en, pt, p, false);
}
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
  perspective::Inverse(lon_deg, lat_deg, x, y, p, false);
}

}  // namespace

const ProjectionFamily kGeneralPerspectiveVertical = {CheckGeneralPerspectiveVertical, ForwardSetUp, InverseSetUp,
                                                      Forward, Inverse};

}  // namespace llne
