// Vector sets: object index files, sorted list files, the grid-row list of
// point objects, and merging object files.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"
#include "platform/base/win_types.h"

extern "C" {

// Creates or truncates the index file and writes one VOL_ENTRY per live
// record in file order (ascending ids for a file that was only appended
// to). 0, -70, -72, -31, -32, -33, -1, -2. Every record head is read and
// checked (and the walk polled for a stop) before the index file is made or
// truncated: a refusal leaves an existing index as it was.
KRV_API int VOB_Indx(const char* indexPath, const char* objectPath);

// Binary search of an open index file: the record offset of the entry with
// that id (the entry in *entry); -6 when absent; -92.
KRV_API int VOL_Search(VOL_ENTRY* entry, int fd, int id);

// Sorts a list file of 32-byte entries by their first int32, ascending, in
// blocks of 1024 entries. 0, -91, -3, -92, -1, -2.
KRV_API int VOL_Sort(const char* listPath);

// Writes {id, column, row} of every type-1 object, placed in a grid of
// `cell` sizes, to a new file in the temporary folder (its path in outPath,
// 260 bytes), sorted by row in blocks of the work buffer (whole 12-byte
// entries, at least two). The open descriptor at the file's start, with the
// entry count in *count; the caller closes it and removes the file. -6,
// -31..-33, -41..-43, -70, -72, -1, -2.
KRV_API int VO_SORT(const VEC_NAME* names, char* outPath, const double cell[2], int* count, void* work,
                    int workBytes);

// Copies the live objects of one or two object files into the output set
// (created when missing); equal strings are stored once. Failures are shown
// in a box captioned "VOB_MERGE Error". 0 or a negative code. Every input is
// read whole first and refused where the copy would be (-32, -41..-43 a
// damaged record, string or vertex file, -5 an object type outside 1..7, -6
// an object without points) before the output or its companions are
// touched; an existing output's record area is checked before anything is
// appended. Then the output's dimensions are computed (VO_CALC, object by
// object).
KRV_API int VOB_MERGE(HWND owner, const char* input1, const char* input2, const char* output);

}  // extern "C"

// What VOB_MERGE checks of one input before it touches its output: 1 when
// it passes the set over (one that does not open), 0 when it would copy it
// (its georeference in *geo), else VOB_MERGE's code for it, after its box.
// Callers that merge several sets into one check each with it before they
// replace anything. Meant for the library itself; exported with C++
// linkage.
KRV_API int VOB_MergeInput(HWND owner, const char* input, GEO_REC* geo);
