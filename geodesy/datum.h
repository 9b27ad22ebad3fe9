// Datum shifts through WGS 84 earth-centred, earth-fixed (ECEF) coordinates.
//
// Geodetic points are (latitude, longitude, height) in radians and metres,
// ECEF points (X, Y, Z) in metres. Height mode 1: the height is ellipsoidal;
// 0: it is above the geoid (a 10 degree WGS 84 geoid grid).
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"

extern "C" {

// A geodetic point on a datum to WGS 84 ECEF. 0, or -6 for a datum code
// other than 0 to 64, 101, 102, 147.
LLNE_API int LL_2_WGS84_ECEF(const double pt[3], int datum_code, int height_mode, double xyz[3]);

// WGS 84 ECEF to a geodetic point on a datum; codes and results as above.
LLNE_API int WGS84_ECEF_2_LL(const double xyz[3], int datum_code, int height_mode, double out[3]);

// Moves (longitude, latitude) in degrees, in place, from one datum to
// another. 0, or -6 for an unknown code or a point out of range.
LLNE_API int LL_Datum_Shift(int to_datum, int from_datum, double lonlat[2]);

// The same with the datums of two records; a user-defined datum (code 20)
// of either record becomes the process's user datum first.
LLNE_API int LL_Datum_Shift2(const GEO_REC* to, const GEO_REC* from, double lonlat[2]);

}  // extern "C"
