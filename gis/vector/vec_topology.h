// Vector sets: validation and topology after a set has been filled (by an
// import, a digitising tool or a merge): vertex string validation, node
// connection checks, islands (areas lying inside areas with the same label
// text) and area objects that repeat another. VEC_DIM runs the whole
// post-processing of a set; the steps serve host programs one by one.
//
// Work buffers hold (bytes rounded down to 16) - 16 bytes of points; a
// buffer smaller than two points is refused with -6.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"
#include "platform/base/win_types.h"

extern "C" {

// Post-processes the set: validates its strings, recomputes the vertex and
// label extents, checks node connections, measures the objects and links
// the islands, with progress in slot 2. 0; -8 when a problem was reported
// in a message box captioned `caption`; -3; or the failing step's code
// (also shown in an error box; -1 and -2 are shown by none). The steps run
// one after another and each writes its own results: a step that fails
// leaves those of the steps before it (recomputed extents and dimensions,
// which the next run recomputes), and the set stays valid.
KRV_API int VEC_DIM(HWND owner, const char* caption, const char* objectPath);

// Validates every string reference of the live objects: -35 (wrong number
// of references, or a byte count that is not a positive multiple of 16
// fitting the points of its vertex record) or -36 (a vertex offset outside
// the record area or a deleted vertex record) with the record's 1-based
// position in *failing; 0; -31..-33, -41..-43, -1, -2.
KRV_API int VOB_CK(const VEC_NAME* names, int* failing);

// Checks that the strings of every line with several strings connect end
// to start, and that every area's strings form a closed chain. 0, or the
// 1-based position of the first record that does not connect (also of one
// referring to a string without points); -31..-33, -41..-43, -1, -2.
KRV_API int NODE_CK(const VEC_NAME* names);

// 1 when the inner object lies inside the outer one, 2 when every string of
// the inner object is also a string of the outer one, else 0; -6, -32, -42.
KRV_API int ISLAND(int objectFd, int vertexFd, int outerOffset, const VO_HEAD* outer, int innerOffset,
                   const VO_HEAD* inner, double* work, unsigned bytes);

// Finds the islands of the set and rewrites the object file with their
// links (the offsets of the island records); the dimension state becomes 0.
// `work` holds points, `work2` reads temporary files in blocks (at least 8
// bytes). 0 or a negative code; on any failure the object file is as it was.
KRV_API int ISLANDS(const VEC_NAME* names, void* work, unsigned workBytes, void* work2, unsigned work2Bytes);

// 1 when every string of object B is also a string of object A (the same
// vertex record, or equal points in the same or the reverse order) and the
// two extents are equal, else 0; -6, -32, -42.
KRV_API int OBJ_REPEAT(int objectFd, int vertexFd, int offsetA, const VO_HEAD* a, int offsetB, const VO_HEAD* b,
                       void* work, unsigned bytes);

// Kills the marked area objects (style with bit 31 set) that repeat another
// area object; of two marked areas repeating each other one survives. The
// marks are cleared. `pairs` reads the found pairs in blocks of whole 8-byte
// pairs. The number of objects killed; -6; -31..-33, -41..-43 and -51..-53
// (the files, the label file only when there is something to kill); -32,
// -42, -52 (a string or label head that a kill would mark deleted lies
// outside its file's record area); -70, -72, -3; -1, -2. Every kill is
// planned and checked before the first mark is cleared: a refusal leaves
// the set as it was.
KRV_API int VO_DelRepeatObjects(const VEC_NAME* names, void* work, int workBytes, void* pairs, unsigned pairBytes);

}  // extern "C"
