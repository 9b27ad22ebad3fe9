// Map projections of krv_llne.
//
// A caller describes a coordinate system with a GEO_REC, prepares it once
// with LL_NE_DATA into a forward and an inverse projection block, then
// converts points with LL_2_NE ((longitude, latitude) in degrees to
// (easting, northing) in metres) and NE_2_LL (the reverse).
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"

#pragma pack(push, 4)

// A prepared projection block: 74 eight-byte slots, 592 bytes. Callers embed
// blocks in their own records at 4-byte offsets and treat them as opaque.
struct LLNE_PARAMS {
  double slot[74];
};

#pragma pack(pop)

static_assert(sizeof(LLNE_PARAMS) == 592);
static_assert(alignof(LLNE_PARAMS) == 4);

extern "C" {

// Prepares the forward and the inverse block of a record. 0 on success
// (also for a record that is not projected: both blocks stay zero); 1 after
// an error box has named the fault.
LLNE_API int LL_NE_DATA(const GEO_REC* rec, LLNE_PARAMS* fwd, LLNE_PARAMS* inv);

// (longitude, latitude) degrees -> (easting, northing) metres. 0; -1 outside
// the projection's domain (and for input that is not a finite number); -2
// and -3 for the antipode cases of two azimuthal families.
LLNE_API int LL_2_NE(double out_en[2], const double in_lonlat[2], LLNE_PARAMS* fwd);

// (easting, northing) metres -> (longitude, latitude) degrees. 0, or -1 when
// the longitude falls outside [-180, 180] or the result is not a number.
LLNE_API int NE_2_LL(double out_lonlat[2], const double in_en[2], LLNE_PARAMS* inv);

// The transverse Mercator scale factor (family 34), 0.9999 at load. The
// projection wizard sets it; every family-34 conversion reads it at the time
// of the call.
LLNE_API extern double TM_Scale_Factor;
LLNE_API double TM_Get_Scale(void);

}  // extern "C"
