// Reprojection of a vector set: a copy of a set in the coordinate system
// (projection and datum) of another set.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Copies the set `source` into the existing set `destination` (made with
// NEW_VEC and the destination's GEO_REC), converting every vertex and label
// point from the source's projection and datum to the destination's; label
// heights change between degrees and metres at 111,321 m per degree.
// Records keep their offsets, so objects keep pointing at their strings and
// labels; each vertex record's extent and the vertex file's extent are those
// of the converted points, and the object file is marked for its dimensions
// to be recomputed. The destination's headers are written last: on any
// failure it is left the empty set it was (a destination that held records
// is emptied first).
//
// `work` holds `bytes` bytes of the caller's memory, of which (bytes rounded
// down to 16) - 16 must be at least 16,369.
// 0; -6 (a smaller buffer, missing names, or the destination is the
// source); -31/-32/-33, -41/-42/-43, -51/-52/-53 (the files of either set);
// -8 (a record cannot be prepared for projection, or a point falls outside
// the conversion's domain); -1 or -2 (quit or cancel).
KRV_API int VEC_XFORM(const VEC_NAME* source, const VEC_NAME* destination, double* work, unsigned bytes);

}  // extern "C"
