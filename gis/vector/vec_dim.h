// Vector sets: dimensions of objects and files (extents, lengths, areas)
// and centroids.
//
// Geographic sets (geoFlag 1) are measured on a sphere of radius 6,367,445 m:
// lengths in metres, areas in square metres. Work buffers are caller memory
// of `bytes` bytes, of which (bytes rounded down to 16) - 16 hold points; a
// buffer smaller than two points is refused with -6. Strings are read in
// chunks of it, each chunk after the first beginning with the last point of
// the one before.
//
// VO_CALC, VO_CALC2, VO_LIMIT and VV_LIMIT work in steps: they rewrite the
// derived extents, lengths and areas record by record as they measure them,
// and the file header last. A damaged record met later ends the walk with
// its code and leaves the records before it measured: those values are
// derived from the strings, so the file stays valid, and the next walk
// measures again.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Measures the objects whose dimensions are pending (all of them when the
// header's state has bit 2, resetting the file extent) and widens the file
// extent by them, object by object. 0, -35 (an object refers to a deleted
// string: it is deleted as it is met, and the walk ends), -6, -31..-33,
// -41..-43, -1, -2.
KRV_API int VO_CALC(const VEC_NAME* names, double* work, unsigned bytes);

// Measures the first live object with that id and widens the file extent by
// it; a non-area object clears the dimension state. The object's head is
// rewritten, then the header, which is given back. 0, -6 (no such object),
// -35 (the object refers to a deleted string: it is deleted), -31..-33,
// -41..-43, -1, -2.
KRV_API int VO_CALC2(const VEC_NAME* names, int id, VEC_HEAD* header, double* work, unsigned bytes);

// Measures every live object, object by object, and recomputes the file
// extent from them. The header is given back. 0, -6, -32 (a live object
// refers to a deleted string: it is deleted as it is met, and the walk
// ends), -31..-33, -41..-43, -1, -2.
KRV_API int VO_LIMIT(const VEC_NAME* names, VEC_HEAD* header, double* work, unsigned bytes);

// Recomputes the extent of every live vertex record, record by record, and
// widens the vertex file's extent by them. 0, -6, -41..-43, -1, -2.
KRV_API int VV_LIMIT(const char* vertexPath, double* work, unsigned bytes);

// Centroid of the first object with that id: the centre of its extent
// (mean 0) or the mean of the points of its live strings. 0, -6 (no such
// object, or no points for the mean), -31..-33, -41..-43, -1, -2.
KRV_API int VO_CENT(const VEC_NAME* names, int mean, int id, double* x, double* y, double* work, unsigned bytes);

// Area of a closed string of n points (its last point repeating its first).
KRV_API double VV_Area(int n, const double pts[][2]);

}  // extern "C"
