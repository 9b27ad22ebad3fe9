// Slope angles of an elevation channel: each cell gets the angle whose
// tangent is the mean of |z - z_n| / distance over its valid neighbours
// (left, right, above, below and the four diagonals).
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Computes the slope of channel `src_channel` of `src` into channel
// `dst_channel` of `dst`. When the two paths name one file the channels
// must differ; otherwise `dst` is created (channel 1) with the source's
// grid, type and georeference, limited to the window when one is given.
// The channels, types, buffer and window are checked before `dst` is made
// or written (a new file's type is the source header's, which must be a
// value type: -6).
// `window` = {x_min, x_max, y_min, y_max} in map units, or NULL for the whole
// image; cells of the window see their neighbours outside it.
//
// Values are the channel's physical values; only samples inside the valid
// range count. Distances are cell_x, cell_y and the diagonal, or great-
// circle distances on a sphere of radius 6,372,148.8 m for a geographic
// image; a neighbour at no distance is left out. The mean is limited to the
// tangent of 89 degrees. Stored: unsigned 8-bit truncate(angle + 1.5) (the
// header's offset -1 gives back the rounded angle), other integer types
// truncate(angle + 0.5), floats the angle; a cell without a valid
// neighbour gets the type's fill value (255, -127, 65535, 32767,
// 4294967295, -2147483647, the most negative float or double). The
// destination's valid range becomes the smallest and largest stored angle
// (empty when none).
//
// `work` holds three rows of doubles of a vertical stripe; the image is
// done in as many stripes as it needs. Returns 0, -1/-2 (quit/cancel; a
// new destination file is then removed, one that was there empty emptied
// again, as after any later failure), -3 (buffer too small for one
// column), -6 (bad channel, type, cell size or window), -20 (cannot create
// the destination), -21, -22, -23.
KRV_API int KIF_Slope(const char* src, const char* dst, double* work, int work_bytes, int src_channel,
                      int dst_channel, const double* window);

}  // extern "C"
