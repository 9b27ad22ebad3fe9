// Coordinate conversion of the map program: a point from one georeference
// to another.
//
// Records that describe the same georeference (Geo_Rec_Cmp) leave the point
// as it is. Otherwise the point goes through longitude and latitude: the
// source record's inverse projection (a geographic record holds longitude
// and latitude already), the shift from the source datum to the target
// datum, and the target record's forward projection. The blocks are those
// that LL_NE_DATA prepared for each record (forward, inverse); they are only
// read, so one set of blocks may serve several threads.
//
// Results: 0 when the point was converted, -6 for a missing argument or a
// record that is neither geographic (1) nor projected (2), else the failing
// step's own non-zero result (the outputs are then untouched).
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

#define KRV_MAPCONVERT_API __attribute__((visibility("default")))

extern "C" {

KRV_MAPCONVERT_API int GeoConvert(double x, double y, const GEO_REC* from, const LLNE_PARAMS* fromForward,
                                  const LLNE_PARAMS* fromInverse, double* X, double* Y, const GEO_REC* to,
                                  const LLNE_PARAMS* toForward, const LLNE_PARAMS* toInverse);

// Tests put their own conversion (an identity, a recorder) in place of the
// library's; GeoConvert then calls it. Null restores the library's own.
// Returns the previous replacement, or null.
typedef int (*GeoConvertFunction)(double, double, const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*, double*,
                                  double*, const GEO_REC*, const LLNE_PARAMS*, const LLNE_PARAMS*);
KRV_MAPCONVERT_API GeoConvertFunction GeoConvertSetFunctionForTesting(GeoConvertFunction function);
// The library's own conversion, for a replacement that forwards to it.
KRV_MAPCONVERT_API GeoConvertFunction GeoConvertBuiltInFunction(void);

}  // extern "C"
