// dBASE III attribute tables: creating one, opening it, appending records,
// and telling whether it has fields of its own beyond the system fields of
// the older link scheme.
//
// A table is a 32-byte header, 32 bytes per field descriptor, 0x0D, then
// fixed-length records (a deletion byte, "*" or blank, then the fields as
// text) and 0x1A after the last one.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Creates the table `path` (it must not exist) with n_fields descriptors of
// 32 bytes each in `fields`: name (at most 10 characters) at 0, type
// character at 11, length at 16, decimals at 17. The descriptors are checked
// and normalised in place by type: "C" (length 1 to 254), "D" (length 8),
// "F"/"N" (length 1 to 20, decimals up to the length), "L" (length 1),
// "M" (length 10). 0; -6 bad field list; -61 the file cannot be created;
// -62 a write fails (the file is removed again); -1/-2 cancel (the same).
KRV_API int DBF_NEW(const char* path, int n_fields, char* fields);

// Opens a table for reading and writing (write != 0) or for reading only:
// its descriptor, or -61 cannot open, -62 header cannot be read, -63 not a
// table.
KRV_API int DBF_OPEN(const char* path, int write);

// Closes a descriptor of DBF_OPEN (one below 0 is ignored); 0.
KRV_API int DBF_CLOSE(int fd);

// Appends one record (record-length bytes, deletion byte first) to the open
// table where the counted records end, followed by 0x1A: the new record
// count, or -62 (also, with nothing written, when the header's records
// would end past the end of the file). An append whose write fails puts
// the table back as it was: its old length, the bytes after its records
// (the 0x1A) and the header with the old count.
KRV_API int DB_ADD(int fd, const char* record);

}  // extern "C"

namespace krv {

// True for the name of a system field of the older link scheme (blanks
// around the name do not count).
bool IsDbfSystemField(const char* name);

}  // namespace krv

// 1 when the table has a field that is not a system field, 0 when all its
// fields are system fields; -61, -62, -3. Meant for the library itself (the
// conversion of older sets); exported with C++ linkage for its tests only.
KRV_API int DBF_USER_FIELDS(const char* path);
