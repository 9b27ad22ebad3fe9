// Raster statistics of a KIF channel: cell counts and areas per display
// class, over the whole image or inside a polygon, and their storing in the
// channel block.
//
// The class of a sample is an index 0..255. On an unsigned 8-bit channel it
// is the stored value; on the other types it is
// truncate((v - lo) x 254 / (hi - lo) + 1.5) over a range [lo, hi] (the
// caller's when lo <= hi, else the channel's valid range), and values whose
// class would fall below 1 or above 255 count in class 0. Only samples
// inside the channel's valid range count. A cell's area is cell_x x cell_y,
// or on a geographic image R^2 sin(colatitude) dphi dlambda of its row
// (R = 6,372,148.8 m). Only strip files have rows to count; a tiled file
// counts nothing.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/win_types.h"

extern "C" {

// Counts the cells of channel `channel` of `path` per class into `hist` and
// their areas into `area`; with `points` (npoints (x, y) pairs of a closed
// polygon in map coordinates, at least 4, the last equal to the first) only
// the cells whose row centre line runs inside it, from the cell holding an
// interval's start to the cell holding its end. Rows are read in pieces of
// `buf` (`bufsize` bytes). A polygon that misses the image leaves the tables
// untouched. Returns the number of classes with at least one cell, or
// -1/-2 (quit/cancel), -6, -21, -22, -23.
KRV_API int KIF_AREA(double area[256], ULONG hist[256], double lo, double hi, const char* path, int channel,
                     int npoints, const double* points, void* buf, int bufsize);

// Counts the whole channel over its valid range and stores the counts and
// areas in its channel block. 0, -3, or a code of KIF_AREA or of the file
// checks.
KRV_API int KIF_DIM(const char* path, int channel);

}  // extern "C"
