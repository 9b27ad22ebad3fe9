// Tilted general perspective (family 11). Only its record check is built so
// far: the set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveTilted(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  return First({TestM(r), TestL0(r), InRange(r->geo_azimuth, 0, 360) ? 0 : 23,
                InRange(r->geo_tilt, -90, 90) ? 0 : 22, r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TestRadius(r), TailT(r, ellipse)});
}

}  // namespace

const ProjectionFamily kGeneralPerspectiveTilted = {CheckGeneralPerspectiveTilted, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
