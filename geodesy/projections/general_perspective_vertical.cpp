// Vertical general perspective (family 12): general_perspective.h.
#include "geodesy/projections/families.h"
#include "geodesy/projections/general_perspective.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckGeneralPerspectiveVertical(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  // The list is built in full before First runs, so every test is evaluated even when an earlier
  // one fails; none may rely on another.
  return First({TestRadius(r), TestM(r), TestL0(r), r->geo_perspective > -kEarthRadius ? 0 : 21,
                r->geo_center_height > -kEarthRadius ? 0 : 21, TailT(r, ellipse)});
}

}  // namespace

using Routines = perspective::Routines<false>;
// The wrappers fix `tilted` at false, since the routines in the row take no such argument.
const ProjectionFamily kGeneralPerspectiveVertical = {CheckGeneralPerspectiveVertical, Routines::ForwardSetUp,
    Routines::InverseSetUp, Routines::Forward, Routines::Inverse};

}  // namespace llne
