// Vector sets: appending vertex strings and object records.
//
// Objects are built incrementally, one command per call:
//   1  a = vertex record offset (negated: points in reverse order),
//      b = point count: appends a string reference; nothing when b is 0
//   2  a = object-record offset of an island: appends an island
//   3  a = label record offset, b = its record length: appends a label
//      reference; nothing when b is 0
//   4  finishes the object with this call's style, type and attribute and
//      returns its id
//  -1  abandons the object being built
// in the order strings, islands, labels, finish. The first command of an
// object reads and checks the header and, unless it is refused, writes the
// object's head at the header's end; a command refused there (an island,
// label or finish before any string, a bad point count) writes nothing.
// Until the finish the file header is unchanged, so an unfinished object is
// invisible and the next record overwrites it. Builders are per thread:
// VO_ADD has one that opens and closes the object file itself,
// VO_ADD_2_Ext_Multi five slots (0..4) that work on a descriptor the caller
// keeps open. Two builders must not build in the same object file at the
// same time.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Incremental builder by path. 0 for commands 1 to 3, the id for command 4,
// 6 for command -1; -6 (type outside 1..7, a negative point count, or a
// command out of order), -4 (unknown command), -31, -32, -33. Every refusal
// and failure abandons the object and closes the file.
KRV_API int VO_ADD(int command, const char* objectPath, int style, int type, int attribute, int a, int b);

// The same on an open object descriptor in builder slot 0..4 (-6 for
// another slot); -5 for a type outside 1..7, -6, -4, -32, -33 otherwise as
// VO_ADD; command -1 returns 0 (or -32). A refusal abandons the object; an
// I/O failure leaves it for the caller to abandon. `extent` is not used.
KRV_API int VO_ADD_2_Ext_Multi(int fd, int command, int style, int type, int attribute, int a, int b,
                               const double* extent, int slot);
// VO_ADD_2_Ext_Multi in slot 0.
KRV_API int VO_ADD_2_Ext(int fd, int cmd, int style, int type, int attribute, int a, int b, const double* extent);
// VO_ADD_2_Ext_Multi in slot 0 without an extent.
KRV_API int VO_ADD_2(int fd, int cmd, int style, int type, int attribute, int a, int b);

// Appends a complete one-string object whose dimensions are still pending;
// the new id, or -6 (type outside 1..7, an offset in 0..127, fewer than one
// point), -31, -32, -33.
KRV_API int VO_ADD_3(const char* objectPath, int type, int style, int attribute, int vertexOffset, int points);

// Appends a vertex record of n points with the caller's value and extra
// bytes (zeros when `extra` is null); its offset, or -6 (negative count or
// extra bytes, no points), -41, -42, -43. The header, its record area and
// the room for the record are checked before the first write.
KRV_API int VV_ADD_Ext(const char* vertexPath, int n, const double pts[][2], int value, int extraBytes,
                       const void* extra);
// VV_ADD_Ext(path, n, pts, -1, 0, NULL).
KRV_API int VV_ADD(const char* vertexPath, int n, const double pts[][2]);
// The same on an open vertex descriptor, which stays open; the offset, -6,
// -42 (also for a negative descriptor) or -43.
KRV_API int VV_ADD_2_Ext(int fd, int n, const double pts[][2], int value, int extraBytes, const void* extra);
// VV_ADD_2_Ext(fd, n, pts, -1, 0, NULL).
KRV_API int VV_ADD_2(int fd, int n, const double pts[][2]);

// Finishes the object appended last from its n points: reads the header into
// *header, clears its dimension state, widens the file extent by the points,
// and gives the last object record the points' extent and area 0. 0, -6 (no
// points or no header buffer), -32, -33; the header and the last record are
// read and checked before the header is written.
KRV_API int VOB_Update(int fd, int n, const double pts[][2], VEC_HEAD* header);

}  // extern "C"
