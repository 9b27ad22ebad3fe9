// Placing a target seen from a known position, and shifting a point by an
// offset in metres.
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"
#include "geodesy/projection.h"

extern "C" {

// The target at `azimuth` (degrees clockwise from north), `tilt` (degrees
// from the upward vertical) and `slant_range` (metres) from `origin`, on the
// ellipsoid of the record's datum. Points are (longitude, latitude, height)
// for a geographic record, else (easting, northing, height); fwd and inv are
// the record's prepared blocks. 0, or -6 when the origin is out of range.
LLNE_API int ATS_2_LL(double azimuth, double tilt, double slant_range, const double origin[3], double out[3],
                      const GEO_REC* rec, LLNE_PARAMS* fwd, LLNE_PARAMS* inv);

// Moves (longitude, latitude) by (easting, northing) metres in the
// projection of the blocks. Always 0.
LLNE_API int VTX_SHIFT(const double in[2], const double shift[2], LLNE_PARAMS* fwd, LLNE_PARAMS* inv,
                       double out[2]);

}  // extern "C"
