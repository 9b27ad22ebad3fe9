// Tilted general perspective (family 11): general_perspective.h.
#include "geodesy/projections/families.h"
#include "geodesy/projections/general_perspective.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveTilted(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  // Both heights share code 21 and must lie strictly above -kEarthRadius: a value equal to it, or
  // NaN, fails. An azimuth of 400 gives 23.
  return First({TestM(r), TestL0(r), InRange(r->geo_azimuth, 0, 360) ? 0 : 23,
                InRange(r->geo_tilt, -90, 90) ? 0 : 22, r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TestRadius(r), TailT(r, ellipse)});
}

}  // namespace

using Routines = perspective::Routines<true>;
// The entries are positional, and the two set-ups have the same signature, so swapping them would
// still compile.
const ProjectionFamily kGeneralPerspectiveTilted = {CheckGeneralPerspectiveTilted, Routines::ForwardSetUp,
    Routines::InverseSetUp, Routines::Forward, Routines::Inverse};

}  // namespace llne
