// The general perspective projections, vertical (family 12) and tilted
// (family 11): the earth seen from a point at height H above the centre
// (geo_lat0, central meridian), on the sphere (ellipse code 0) or the
// ellipsoid with the centre at height geo_center_height. The tilted family
// turns the vertical image by the azimuth geo_azimuth and tilts the plane
// by geo_tilt. Points the perspective point cannot see give (0, 0) and -1.
#pragma once

#include "geodesy/projection_block.h"

namespace llne::perspective {

// The set-ups of both families; `tilted` adds the tilt's constants.
int ForwardSetUp(LLNE_PARAMS* p, bool tilted);
int InverseSetUp(LLNE_PARAMS* p, bool tilted);

// The point routines of both families.
int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p, bool tilted);
void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p, bool tilted);

// The four routines of a family's registry row: the vertical (false) or
// tilted (true) perspective.
template <bool kTilted>
struct Routines {
  static int ForwardSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::ForwardSetUp(p, kTilted); }
  static int InverseSetUp(const GEO_REC*, LLNE_PARAMS* p) { return perspective::InverseSetUp(p, kTilted); }
  static int Forward(double out_en[2], const ForwardPoint& pt, LLNE_PARAMS* p) {
    return perspective::Forward(out_en, pt, p, kTilted);
  }
  static void Inverse(double* lon_deg, double* lat_deg, double x, double y, LLNE_PARAMS* p) {
    perspective::Inverse(lon_deg, lat_deg, x, y, p, kTilted);
  }
};

}  // namespace llne::perspective
