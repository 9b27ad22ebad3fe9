// Merging KIF files into one strip file, and the difference of two
// side-scan mosaics.
//
// Inputs are side-scan mosaics or terrain surfaces on the world grid of
// their cell sizes (world_grid.h); the output is a new one-channel strip
// file on the same grid, over the union of the inputs or over a window (all
// four window values non-zero). Merge operations: 0 overwrite, 1 minimum,
// 2 maximum, 3 average, 4 absolute difference, 5 positive difference; 0 is
// no data in inputs and output alike, and so is every input sample outside
// its channel's valid range.
//
// Results: 0 success; -1 after a message box. No input is written. Every
// refusal of the inputs comes before an existing output or its track set is
// touched, and leaves them as they were: an output that is one of the
// inputs, an input whose rows a strip output cannot read over its extent (a
// tiled input without tiles, or with records cut short there), and input
// track sets that cannot be merged (one whose records cannot be read, or
// sets on two projections). A failure after the output was made (a failed
// write) removes it (and the track set the merge made beside it).
#pragma once

#include "kifutil/kifutil_export.h"
#include "platform/base/win_types.h"

extern "C" {

// Merges `count` (2 to 200) files, named in 260-character fields, into the
// strip file `output`; the last name is merged first and the first name
// last. `channels` gives one 1-based channel number per name, or is null
// for each file's automatic channel. The track sets beside the inputs
// ("<name>_track") are merged into a new track set beside the output.
// Surfaces (and scaled side-scan mosaics) get the smallest and largest
// value written as their valid range. `progress`: a progress bar, or null.
KIFUTIL_API int mergekif2(HWND progress, const char (*names)[260], int count, const char* output,
                          const int* channels, int op, double x_min, double x_max, double y_min, double y_max);

// Writes the cell-by-cell difference of two side-scan mosaics over their
// overlap into the strip file `output`: the first file's values, merged
// with the second's by operation 5 (mode 5: 1 + second - first where the
// second is brighter) or 4 (any other mode: 1 + |second - first| where
// they differ); 0 elsewhere.
KIFUTIL_API int diffkif(HWND progress, const char* first, const char* second, const char* output, double x_min,
                        double x_max, double y_min, double y_max, int mode);

// Merges 1 to 200 files as mergekif2 does into a new tiled file: tiles of
// 200 map units on a side, only those that receive data written (a tiled
// input's records count where they hold samples: one without tiles adds
// nothing). 0; -1 after a box; or the negative code of a tile step after a
// "Kifutil Error" box.
KIFUTIL_API int MergeNewKif(HWND progress, const char (*names)[260], int count, const char* output,
                            const int* channels, int op, double x_min, double x_max, double y_min, double y_max);
// MergeNewKif without a window.
KIFUTIL_API int mergekif(HWND progress, const char (*names)[260], int count, const char* output, const int* channels,
                         int op);

// Combines a side-scan mosaic and a terrain surface (unsigned 16-bit) of
// the same projection into the new two-channel strip file `output` on the
// terrain's grid, over their overlap (and the window): channel 1 the
// terrain value, channel 2 the nearest side-scan value, where both hold
// data; 0 in both elsewhere. Channel 1's valid range becomes the smallest
// and largest terrain value written.
KIFUTIL_API int Merge_SS_SB(HWND progress, const char* sideScan, const char* terrain, const char* output,
                            double x_min, double x_max, double y_min, double y_max);

}  // extern "C"
