// Vector sets: spatial queries. Point-in-area tests, scan-line intervals
// (raster masks and area fills), selection of objects by a polygon, and the
// nearest object and nearest point. Nothing here changes a file.
//
// Work buffers with a size hold (bytes rounded down to 16) - 16 bytes of
// points; a buffer smaller than two points is refused with -6.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

#pragma pack(push, 4)
// Nearest point of a polyline (V_SNAP).
struct V_SNAP_PT {
  double x;
  double y;
  int from;  // index of the segment's start vertex
  int to;    // index of its end vertex
};
#pragma pack(pop)
static_assert(sizeof(V_SNAP_PT) == 24);

extern "C" {

// 1 when (x, y) lies inside the area object (type 3) with that id, 0 when
// not (islands are not considered). -6 (no such object, not an area, or a
// bad buffer), -32, -42, -1, -2.
KRV_API int VO_Contains_XY(int objectFd, int vertexFd, int id, double x, double y, double* work, int bytes);

// Inside intervals of the object record at `offset` along the scan line
// through (x, y). dir = {c, s, c', s'}: a point's scan coordinates about the
// object's extent centre (cx, cy) are along = (x - cx) c - (y - cy) s and
// across = (x - cx) s + (y - cy) c; a position maps back as
// x = cx + along c' - across s', y = cy + across c' + along s'
// ({1, 0, 1, 0}: horizontal lines). The interval ends go pairwise into xs
// and ys, at most max - 1 values of each; the number of intervals written
// is returned and stored in *count. -6, -32, -42, -71, -72 (spill file).
// `work` is not used: the points of the record used last are kept.
KRV_API int VO_Interval(int objectFd, int vertexFd, int offset, double x, double y, const double dir[4],
                        double* xs, double* ys, int max, int* count, double* work);

// The same for the horizontal line at y and a polygon of n points in
// memory: the interval ends (x values) pairwise into xs.
KRV_API int V_Interval(double* xs, double y, int max, int* count, int n, const double pts[][2]);

// Ids of the live objects with a point inside the closed polygon or a
// segment crossing it, each once, into ids (room for one per record of the
// set); their number. -6 (polygon not closed), -31..-33, -41..-43, -1, -2.
// `work` is not used.
KRV_API int VO_POLY(const VEC_NAME* names, const double poly[][2], int n, int* ids, double* work);

// The live object nearest to (x, y) among those whose extent meets box
// {xmin, xmax, ymin, ymax} and whose attribute is below 0x2000000: its type
// with its head in *out and the distance; 0 when none. -6, -31..-33,
// -41..-43, -1, -2.
KRV_API int VO_SNAP(VO_HEAD* out, double* distance, const VEC_NAME* names, double x, double y,
                    const double box[4], double* work, unsigned bytes);

// Distance from pt to the polyline of n points, with the nearest point and
// its segment in *out; -6.0 for no points.
KRV_API double V_SNAP(V_SNAP_PT* out, const double pt[2], const double pts[][2], short n);

}  // extern "C"
