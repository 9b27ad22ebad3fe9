// Vector sets: packing the three files. Deleted records are dropped by
// copying the live ones into a new file that then replaces the old one;
// every reference to a moved record is rewritten. On any failure the old
// files stay as they were. Pack the objects before the vertices: the vertex
// packer refuses references to strings it would drop.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Packs the object file, rewriting the island lists. The number of records
// kept; -31, -32, -33, -3, -30 (new file), -35 (an island names no kept
// record), -1, -2.
KRV_API int VOB_Pack(char* objectPath);

// Packs the vertex file of the set and rewrites the string references of
// its object file. The number of vertex records kept; -41, -42, -43, -3,
// -40, -30, -31, -32, -33, -35 (a reference names no kept record), -1, -2.
KRV_API int VTX_Pack(const VEC_NAME* names);

// Packs a label file. When the object file of the same set lies beside it
// (same name, ".ZRB_VOB", same set key) its label references are rewritten
// too; a live object referring to a deleted label makes it refuse with -35.
// The number of labels kept; -51, -52, -53, -50, -30, -31, -32, -35, -1, -2.
KRV_API int VLB_Pack(char* labelPath);

}  // extern "C"
