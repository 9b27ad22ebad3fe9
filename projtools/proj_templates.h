// The projection templates: one georeference record per projection family
// holding the values last entered for it, kept in the text file
// "ProjWizard.ini" (one section "Projection <family * 100>" per record).
#pragma once

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"

extern "C" {

// Fills min(capacity, 46) records of `out` with the built-in templates,
// overlaid key by key by the file (ini_path null or empty: the default file
// in the user's documents folder), and returns that number; -6 for a null
// `out`. Shows the wait cursor meanwhile.
LLNE_API int Proj_Read(const char* ini_path, GEO_REC* out, int capacity);

// Writes the first `count` records of `recs`, one section each, into the
// file (path as for Proj_Read), replacing the file once. 0; -122 when the
// file cannot be written (the file is then left as it was); -6 for null
// records. A count of 0 or less writes nothing.
LLNE_API int Proj_Write(const char* ini_path, const GEO_REC* recs, int count);

}  // extern "C"
