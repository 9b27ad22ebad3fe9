// Vector sets: finding, deleting, copying, moving and rotating single
// objects in place. A vertex string that another live object also uses is
// copied before it changes, and a string or label is only marked deleted
// when no other live object needs it. Nothing is compacted (see vec_pack.h).
//
// Work buffers hold (bytes rounded down to 16) - 16 bytes of points; a
// buffer smaller than two points is refused with -6.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Offset of the first record with that id (deleted ones included), its head
// in *out; -6 when none; -31, -32, -33, -1, -2.
KRV_API int VO_FIND(VO_HEAD* out, const char* objectPath, int id);

// Marks the first record with that id deleted: its offset, 0 when there is
// none or it is deleted already; -31, -32, -33, -1, -2.
KRV_API int VO_DEL(const char* objectPath, int id);

// Deletes the first live object with that id with the strings and labels
// that no other live object uses. 1; -6 (no live object with that id),
// -31..-33, -41..-43, -51..-53 (-42 / -52 also: a string or label head it
// would mark deleted lies outside its file's record area, checked before
// anything is written), -1, -2.
KRV_API int VO_KILL(const VEC_NAME* names, int id);

// Offset of the first live object record after the one at startOffset (from
// the first record when startOffset lies before it) that refers to the
// vertex record at |vertexOffset|, its head in *out; 0 when none; -31, -32,
// -33.
KRV_API int VV_REF(VO_HEAD* out, const char* objectPath, int startOffset, int vertexOffset);

// Appends a copy of an object of the source set, with copies of its strings
// (islands and labels are not copied), to the destination set: the new id;
// -3, -6, -31..-33, -41..-43, -1, -2. Every string is read and checked, and
// the destination's vertex file must have room for them all, before the
// first is appended: a refusal leaves the destination as it was.
KRV_API int VO_COPY(const VEC_NAME* destination, const VEC_NAME* source, int id);

// Move an object, its strings and its labels by (dx, dy), or rotate them by
// `angle` degrees counter-clockwise about (cx, cy). 1 when a shared string
// was copied or the object file's extent grew, else 0; -6 (no record with
// that id, bad buffer), -31..-33, -41..-43 (-42 also: a shared string larger
// than the work buffer), -51..-53, -1, -2.
KRV_API int VO_TRANS(const VEC_NAME* names, int id, double dx, double dy, double* work, unsigned bytes);
KRV_API int VO_ROT(const VEC_NAME* names, int id, double cx, double cy, double angle, double* work,
                   unsigned bytes);

}  // extern "C"
