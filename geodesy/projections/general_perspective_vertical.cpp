// Vertical general perspective (family 12). Only its record check is built so
// far: the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveVertical(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestRadius(r), TestM(r), TestL0(r), r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kGeneralPerspectiveVertical = {
    CheckGeneralPerspectiveVertical, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
