// Vector sets: creating a set, opening and closing its three files by
// descriptor, the names of a set, re-linking moved files, deleting a set and
// reading a block of an open file.
//
// Every open checks the file's 128-byte header: banner, processor tag "i86"
// and version "2.0", each a whole NUL-terminated text. Codes per file kind:
// object -31 open, -32 read/write/seek, -33 not an object file; vertex -41,
// -42, -43; label -51, -52, -53 (the last also for a set key that differs
// from the object file's).
#pragma once

#include "geodesy/geo_rec.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Creates the three files of a new set from names->objectPath (folder
// completed from the working folder, extension replaced) and fills in the
// vertex, label, database and table names. The object file may exist
// beforehand only when it is empty; the vertex and label files must not.
// All three are opened or created before the first write, so -6 (no names
// or record, or a path too long for the names), -31 (an object file that
// is not empty or cannot be opened), -41 and -51 (a vertex or label file
// that exists or cannot be created) leave every file as it was. A failed
// write, -32/-42/-52, removes the files the call created and empties an
// object file that was there empty again. 0 on success.
KRV_API int NEW_VEC(VEC_NAME* names, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax);

// Open the file read-write (write != 0) or read-only and check its header;
// the descriptor, or the kind's open, read or header code.
KRV_API int VOB_OPEN(const char* path, int write);
KRV_API int VTX_OPEN(const char* path, int write);
KRV_API int VLB_OPEN(const char* path, int write);

// Close a descriptor that is not negative; 0.
KRV_API int VOB_CLOSE(int fd);
KRV_API int VTX_CLOSE(int fd);
KRV_API int VLB_CLOSE(int fd);

// Creates a label file on its own (one may belong to a raster image):
// 0 with the new set key in *key, -51 (cannot create; also when the file
// exists), -52 (write failure; the file is removed).
KRV_API int VLB_NEW(const char* path, GEO_REC* geo, double xmin, double xmax, double ymin, double ymax, int* key);

// Fills the 1280-byte names of the set whose object file is given; 0, -31,
// -32, -33 (the names then hold only the object path).
KRV_API int VEC_FILES(VEC_NAME* out, const char* objectPath);

// Re-links the object file to the vertex and label files beside it (same
// name, extensions ".ZRB_VTX" and ".ZRB_VLB") after checking their headers
// and keys. With flag 0 a database beside it (extension ".mdb") is kept as
// the link database; otherwise the set names none. 0, -31/-32/-33,
// -41/-42/-43 (-43 also: missing), -51/-52/-53 (-53 also: missing), -6 (a
// name too long for the names block).
KRV_API int VEC_FIND_FILES(char* objectPath, int flag);

// Deletes a set: 0 when the object file does not exist; otherwise the code
// of VEC_FILES, or removes the object file (-32), the vertex file (-42), the
// label file (-52) and, when the set names no connect string, its link
// database (-62, also when it does not exist); 0. The files go one by one:
// it deletes what is there and reports the first that is missing or cannot
// be removed, the ones before it being gone.
KRV_API int VEC_DEL(const char* objectPath);

// Reads |size| bytes at |offset| of an open vector file and puts the file
// position back; kind 0 object, 1 vertex, 2 label selects the error code
// (-32, -42, -52); 0, or -6 for another kind or no buffer.
KRV_API int VEC_Read(unsigned kind, int fd, int offset, int size, void* buf);

}  // extern "C"
