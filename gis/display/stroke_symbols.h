// Stroke-symbol libraries: small vector symbols, each a list of strokes,
// each stroke a polyline of signed byte offsets (dx right, dy down) from the
// symbol's reference point. Two library files of one format are installed
// beside the library: "PointSym.ZRB" (point objects and legend swatches)
// and "Assets.ZRB" (moving assets).
//
// File: 64-byte header (three 16-byte texts padded with blanks: banner
// "KELDA REV2.9", system "IBM PC", kind "VECTOR FONTS"; version "1.0 ";
// int16 symbol count at 54; int32 library size at 60), uint16 offsets of symbols 1..count at
// 64 + 2 x i, then the symbol records: 2 bytes, a stroke count, and per
// stroke a point count n and n (dx, dy) pairs. A library is kept for the
// life of the process once it has loaded; a library whose offsets or
// strokes reach past its end is refused like a foreign file, and the next
// call tries the file again.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Symbol index's record in the point-symbol library; null when the library
// cannot be loaded or index is not within 1..count.
KRV_API const char* PNT_SYM(int index);

// The symbol count minus 1 of the point-symbol library beside the host
// program; -80 when it cannot be opened or is shorter than 64 bytes.
KRV_API int GetNumberOfPointTypes(void);

}  // extern "C"

namespace krv::display {

// Test seam: the folders in which the two libraries (library_folder) and the
// host program's point-symbol library (program_folder) are looked for; null
// restores the library's and the program's own folders. Loaded libraries
// are dropped.
KRV_API void SetSymbolFoldersForTesting(const char* library_folder, const char* program_folder);

}  // namespace krv::display
