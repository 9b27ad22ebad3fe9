// Mask channels from vector sets: the cells of a KIF channel covered by the
// area objects named in an object list file are set to 1.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Marks in channel `channel` of the strip file `path` the cells covered by
// the area objects (type 3) whose ids the list file `list_path` names
// (int32 count N, then N int32 ids; sorted ascending in place, in pieces of
// `work`). `vector_paths` holds the object file path (256 characters)
// followed by the vertex file path. On every row whose centre line crosses
// an object, the cells from the one holding an inside interval's start to
// the one holding its end get the value 1 in the channel's type; islands cut
// their intervals out. Other object types change nothing; a tiled image
// gets no writes. The image and the two vector files are opened and
// checked, every id of the list is looked up (one walk through the object
// file) and every area object's record, strings and islands are read (its
// rows worked out where cutting its islands out could need more intervals
// than a row holds) before the list is sorted or a cell is written, so a
// refused call (an image that does not hold the rows its header declares
// gives -22, an id the set does not hold -35) leaves every file as it was;
// a quit or cancel, or a failed write, while the cells are written leaves
// the objects marked so far. Returns 0, -1/-2 (quit/cancel), -3 (no memory,
// a work buffer below two ids, too many intervals on a row), -6 (bad
// channel or type), -21, -22, -23, -31, -32, -33, -35 (an id the object
// file does not hold, or a record that does not fit it), -41, -42, -43,
// -71, -72 (list file).
KRV_API int KIF_VOB_MASK(const char* path, int channel, const char* vector_paths, const char* list_path, int* work,
                         int work_bytes);

}  // extern "C"
