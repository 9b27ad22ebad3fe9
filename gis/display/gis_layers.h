// The GIS layer list: one process-wide, ordered list of up to 4096 layers
// (raster images, vector sets, data logs) sharing one georeference record,
// stored in a project container file as the sub-files "GIS" and "GEOREC".
// The list order is the drawing order; image windows keep their per-entry
// display settings by slot, and the operations below move, clear or reset
// those settings in every window.
//
// Results: -14 when no GIS has been created (every call except GIS_Create,
// GIS_Save, GIS_Destroy and GIS_Get_Pointer), -15 list full, -16 no entry of
// that name or number, -17 duplicate name, -13 a "GIS" sub-file that is not
// a layer list (also one whose entries would start past its end), -8 the
// stored georeference cannot be set up, -6 bad
// argument; project container errors and file identification errors
// (map_file_id.h) are passed on unchanged.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

// Creates the GIS, read from the project file at path or, without a path
// (null, empty or dots only), empty in memory. The entry count or a code.
// The list and the record are read and checked (-13, -8, a short record,
// a broken chunk) before a missing sub-file is added or an older list's
// sub-file grows: a refused project file is left as it was.
KRV_API int GIS_Create(const char* path);
// Writes the GIS into the project file; the entry count or a code. Both
// sub-files are looked up before the first write: a broken chunk in front
// of either leaves the project file as it was.
KRV_API int GIS_Save(const char* path);
// Resets every window, writes the GIS when path is not empty (as GIS_Save)
// and empties all tables; 0 or the container's error (the tables are then
// kept).
KRV_API int GIS_Destroy(const char* path);

// Adds a file as a new entry; its slot number (1-based). A name of 64
// characters or more is -6.
KRV_API int GIS_Insert(const char* name, const char* path, int channel);
// Removes an entry; the new count.
KRV_API int GIS_Delete(const char* name);
// Moves an entry in the drawing order: position 0 first, -1 behind the last
// used entry, 1..4096 slot number. Returns 0, the 0-based slot for -1, or
// the slot number.
KRV_API int GIS_Entry_Move(const char* name, int position, int redraw);

// Copies the n-th used entry (1-based, table order); its slot index.
KRV_API int GIS_Entry_Info(int n, GIS_ENTRY* out);
// n >= 0 as GIS_Entry_Info; n < 0 the entry of that name.
KRV_API int GIS_Entry_Info_2(int n, const char* name, GIS_ENTRY* out);
// Takes a changed vector set's extent into its entry (by name when n < 0,
// else the n-th used entry) and recomputes the GIS extent; 0.
KRV_API int GIS_VectorEntry_Update(const VEC_HEAD* head, int n, const char* name);

// Fills the record; the entry count.
KRV_API int GIS_Info(GIS_INFO* out);
// Sets the GIS extent, cell sizes and georeference record; 0. The
// projection blocks are not set up again.
KRV_API int GIS_Info_Set(const GIS_INFO* in);
// The entry table.
KRV_API GIS_ENTRY* GIS_Get_Pointer();

}  // extern "C"
