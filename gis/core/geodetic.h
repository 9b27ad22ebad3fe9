// Geodetic helpers: bringing a georeference record of the older layout into
// the current one, the ellipsoidal distance and azimuths between two
// geographic points, and the forward azimuth on the sphere.
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/krv_export.h"

extern "C" {

// Rewrites a record of the older layout, in place: clears the signature,
// the name and the spare bytes, sets a non-zero sphere radius to 6378137,
// and writes the name of the record's family (UTM records are rebuilt from
// their zone, type, code and datum, datum 147 becoming 47). A family
// without a name keeps an empty one.
KRV_API void GeoRec_Convert(GEO_REC* rec);

// Distance in metres and the azimuths in degrees (az12 in [0, 360) at the
// first point, az21 from the second point back) between two points given
// in degrees, on the ellipsoid of `ellipsoid_block` (its semi-major axis
// and first eccentricity squared). On a sphere (or with no ellipsoid) the
// distance is the plane distance of both points projected with `fwd`, NaN
// when either is outside its domain. Equal points give zeros; input that is
// not a finite number gives NaN in all three.
KRV_API void GETDIST(double lat1, double lon1, double lat2, double lon2, const LLNE_PARAMS* ellipsoid_block,
                     const LLNE_PARAMS* fwd, double* az12, double* az21, double* dist);

// Forward azimuth on the sphere from the first point to the second,
// degrees in (-180, 180]; 0 for equal points.
KRV_API double GetFAZ(double lat1, double lon1, double lat2, double lon2);

}  // extern "C"
