// Map file identification: what kind of map file a path names, whether its
// headers and georeference fit the GIS, and the layer entry its headers
// give. Kinds by extension (without regard to case): ".ZRB_QIF" KIF image
// ('I'), ".QAF" QAF image ('A'), ".ZRB_VOB" vector set ('V'), ".ZRB_LOG"
// data log ('L'). Files are opened read-only; only a version 3.0 KIF file
// is rewritten (upgraded to 3.1).
//
// Codes: KIF -21 open, -22 read, -23 not a KIF 3.1 file, -24 georeference
// missing or different; QAF -121, -122, -123 and -22, -24; vector set -31,
// -32, -33, -34 (georeference), -41, -42, -43, -48 (vertex file of another
// set); data log -131, -132, -133, -134; label file -51, -52, -53, -58
// (label file of another set); -6 bad channel or unknown extension; -14 no
// GIS.
#pragma once

#include "geodesy/geo_rec.h"
#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

// Header of a data log (first 640 bytes of a ".ZRB_LOG" file).
#pragma pack(push, 4)
struct GIS_LOG_HEAD {
  char banner[16];              // "QLog98"
  char version[8];              // "2.0"
  char cpu[8];                  // "i86"
  std::uint8_t unused[48];
  double xmin;
  double xmax;
  double ymin;
  double ymax;
  GEO_REC geo;
  std::uint8_t unused2[16];
};
#pragma pack(pop)
static_assert(sizeof(GIS_LOG_HEAD) == 640);
static_assert(offsetof(GIS_LOG_HEAD, version) == 16 && offsetof(GIS_LOG_HEAD, cpu) == 24 &&
              offsetof(GIS_LOG_HEAD, xmin) == 80 && offsetof(GIS_LOG_HEAD, ymax) == 104 &&
              offsetof(GIS_LOG_HEAD, geo) == 112);

extern "C" {

// Zeroes out, identifies and checks the file and fills out from its
// headers; copies the file's georeference into geo when geo is given. When
// the GIS holds entries the file's record must equal the GIS's. 0 or a code.
KRV_API int GIS_File_Check(GIS_ENTRY* out, GEO_REC* geo, const char* path, int channel);

// Checks an entry's file again (by name when n < 0, else the n-th used
// entry) and refreshes the entry: 0; -1..-6 leave the entry as it is; a
// worse result removes the entry and returns the remaining count.
KRV_API int GIS_Entry_Check(GIS_ENTRY* out, int n, const char* name);

}  // extern "C"
