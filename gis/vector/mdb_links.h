// Link databases of vector sets: the attributes of a set's objects live in
// a table of its link database, one row per object, joined to the object by
// the long field "ZRB_LINK" holding the object's id. These operations move
// older dBASE attribute tables into link databases, copy the rows of
// selected objects into a new database, and write the objects' measures into
// the system fields of their rows.
//
// Link databases are SQLite files (see platform/dao). All return 0 or a
// negative result code; database failures come back as the codes of
// DB_Error (-60 to -65), and the databases are closed on every way out.
#pragma once

#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Converts the dBASE table dbf_path into the new database mdb_path (which
// must not exist), in a table named after the database file. The user fields
// become fields of the same name ("C" text of the field's length, "D" date,
// "F"/"N" double, "L" boolean), followed by "ZRB_LINK", which takes the
// record's "_UGIS_00_" key when that is not 0. Deleted records are left out.
// -61 the table cannot be opened, -62/-63 it cannot be read or is no table,
// -3 no memory, -1/-2 cancel (no rows are kept then).
KRV_API int DB_Fix(const char* dbf_path, const char* mdb_path);

// Creates the database and table `to` names with the fields of `from`'s
// table and copies the rows whose "ZRB_LINK" is one of the n ids (ascending
// order); the copy of the row of ids[i] gets the key i + 1. `from`'s table
// and its "ZRB_LINK" field are opened before the new database is created:
// a source without them (-64) or that cannot be opened leaves no database,
// and an existing database at `to`'s path is refused as it is.
KRV_API int DB_Copy(const VEC_NAME* from, const VEC_NAME* to, int n, const int* ids);

// Writes the area ("UGIS_00_A"), length ("UGIS_00_O") and island area
// ("UGIS_00_I") of every line and area object of the set into its row of
// the set's link table; a row whose key names no object gets a NULL key.
// `work` (work_size bytes) holds the lookup blocks when they fit in it.
// -31/-32/-33 object file, -70/-71/-72 temporary file, -3 no memory,
// -1/-2 cancel (no row is changed then).
KRV_API int DB_VOB(const char* object_path, void* work, unsigned work_size);

}  // extern "C"

// The checks DB_Fix makes of the dBASE table before it creates anything: 0
// when it would convert the table, else its code (-61 the table cannot be
// opened, -62 its header or fields cannot be read, or the new table would
// not take its fields (two of one name in any case, "ZRB_LINK" among them,
// or a text field of no size), -63 a field runs past the record, -3 no
// memory). Callers that replace an older database check
// the table with it before the old database goes. Meant for the library
// itself; exported with C++ linkage for its tests.
KRV_API int DB_FixCheck(const char* dbf_path);
