// Moving cells between KIF files: copying one channel into a channel of
// another image on the same georeference, and cutting a map window out of
// one channel into a new one-channel file.
#pragma once

#include "gis/krv_export.h"
#include "platform/base/win_types.h"

extern "C" {

// Copies channel `src_channel` of `src` into channel `dst_channel` of `dst`
// over the cells the two images share (addressed on the destination's grid).
// A cell is empty when it holds 0 or the type's background (the value of a
// cell without valid data). Without flags every shared cell takes the
// source's sample; with bit 0 empty source cells leave the destination as it
// is; with bit 1 only empty destination cells take the source's sample. A
// destination channel without data (has_data 0) first takes the source
// channel's header, look-up table, associated names, comments, thematic
// classes and product records; one with data only widens its valid range.
// Every check whose answer is known beforehand is made before the first
// write: both files open on their channels and share one georeference and
// one known data type (a version 3.0 file, which opening upgrades in place,
// is upgraded only once these pass); where the images meet, the destination
// is a strip file, a strip holds at least one source sample and the first
// strip reads. Past them the copy works strip by strip: a later failure
// (I/O, a cancel) leaves the records taken and the strips written before
// it. 0 (also when the images do not meet), -1/-2 quit/cancel, -3 (also
// not one source sample in a strip: a source far finer than the
// destination), -6 (different georeferences or data types, a tiled
// destination), -21, -22 (also an image that does not hold the data its
// header declares, a tiled source without a tile record, and with bit 0 or
// 1 a tiled destination without one), -23.
KRV_API int KIF_Copy(const char* dst, int dst_channel, const char* src, int src_channel, unsigned flags);

// Cuts the map window {top, left, right, bottom} (clamped to the image) out
// of channel `channel` of `src` into the new one-channel file `dst`, on the
// source's grid, asking before it replaces an existing `dst` and showing
// every failure in a message box owned by `owner`. The new file is built
// under a temporary name beside `dst` and takes its name only when
// complete, so an existing `dst` is never lost. 0 when done or declined,
// -2 for an empty window (after clamping, a right edge at or left of the
// left edge or a bottom at or above the top: equal edges are empty), -1
// when the row buffer cannot be had, else the code of the failing step. A
// version 3.0 source, which opening upgrades in place, is upgraded only
// once its channel, the window and its data type pass.
KRV_API int DllImage_Extract(HWND owner, const char* src, const char* dst, int channel, double top, double left,
                             double right, double bottom);

}  // extern "C"
