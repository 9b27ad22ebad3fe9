// World line files: read-only files of coast and border lines in
// longitude and latitude (banner "WDB Vertices"), drawn into an image
// window as one-pixel lines in one colour, every vertex projected into the
// map's projection when the map is projected. A latitude index and the
// north-to-south order of the records confine the reading to the lines
// near the view.
//
// File layout (little-endian): a 128-byte header (banner at 0, processor
// tag "i86" at 24, version "2.0 " at 32, int32 end of the records at 76);
// the latitude index: int32 file offsets at 484 + 4 L for whole latitudes
// L = -89 .. 90, each the first record a view whose northern limit
// truncates to L has to consider; then the records up to `end`, each a
// 48-byte head (int32 length, head included; uint8 state, 0 = skipped;
// west, south, east, north doubles at 16..40) and (length - 48) / 16 points
// (longitude, latitude doubles), ordered north to south by northern limit.
#pragma once

#include "geodesy/projection.h"
#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

extern "C" {

// Draws the file at path. forward and inverse are the map's projection
// blocks and proj_type its record's type (2 = projected; otherwise the map
// coordinates are degrees and the blocks are not used); buf is scratch of
// `size` bytes, at least 48 from its first 8-byte boundary. Returns 0, -41
// the file cannot be opened, -42 a short read, -43 not a world line file
// (or a record or index entry that does not fit the file), -5 a line
// cannot be drawn, -6 a null context or block, or a buffer that is too
// small, -1/-2 stop requests.
KRV_API int WDB_DRAW(IMAGE_CONTEXT* ctx, LLNE_PARAMS* forward, LLNE_PARAMS* inverse, int proj_type, int colour,
                     const char* path, void* buf, unsigned size);

}  // extern "C"
