// Azimuthal equidistant (family 2). Only its record check is built so far: the
// set-ups refuse its records as an invalid projection code.
#include "geodesy/projections/families.h"
#include "geodesy/projections/record_checks.h"

namespace llne {
namespace {

int CheckAzimuthalEquidistant(const GEO_REC* r, int, int ellipse) {
  using namespace check;
  switch (r->geo_flag) {
    case 1: return First({TestA1(r), TailT(r, ellipse)});
    case 2:
      // Oblique on a datum: the zone and the origin latitude are zero.
      if (r->datum_code != 0)
        return First({r->geo_zone == 0 ? 0 : 6, r->geo_lat0 == 0 ? 0 : 13, TailT(r, ellipse)});
      return First({TestA2(r), TestE0(ellipse), TestRadius(r)});
    case 3: return First({r->datum_code == 0 ? 0 : 6, TestA3(r), TestE0(ellipse), TestRadius(r)});
    default: return 25;
  }
}

}  // namespace

const ProjectionFamily kAzimuthalEquidistant = {CheckAzimuthalEquidistant, nullptr, nullptr, nullptr, nullptr};

}  // namespace llne
