// Colour look-up tables and thematic classes.
//
// A look-up table (CLR_TABLE) holds three planes of 256 entries (red, then
// green, then blue), each 0..255; entry i is the colour of display value i
// and entry 0 the no-data colour. It is the palette of every KIF and QAF
// channel and of the image windows.
//
// Colour-table file (1584 bytes): a 48-byte header, then one CLR_TABLE.
//   version 2 (written): 0 "COLOR TABLE", 12 "KOR-V", 28 "80i86", 44 "2.0",
//                        each with its terminating zero, zero elsewhere
//   version 1 (read):    0 "COLOR TABLE", 12 "KORVI", 28 "INTEL", 44 "1.00"
// Thematic colour file: a 64-byte header (0 "Kor-V Thematic Color", 24
// "1.0", 32 "80i86", 48 int16 count 1..256, 50 int16 record size 24, 52
// int32 header size 64, 56 zero), then `count` THM_TABLE records.
//
// Results: 0 (or a count); -6 bad argument, -70 cannot create, -71 cannot
// open, -72 file I/O failed, -73 not a file of the expected type.
#pragma once

#include <cstdint>

#include "gis/krv_export.h"
#include "gis/raster/kif_file.h"

// Red, green and blue planes of a look-up table (1536 bytes).
using CLR_TABLE = std::int16_t[3][256];

extern "C" {

// Reads a colour-table file into lut. A version 1 file is rewritten on disk
// as version 2 first; when it cannot be rewritten (a read-only file) its
// table is still read. A file too short to hold the table is refused (-73)
// before its header is rewritten.
KRV_API int CLR_Load(const char* path, short lut[3][256]);

// Creates (or truncates) the file with a version 2 header and the table.
KRV_API int CLR_Save(const char* path, short lut[3][256]);

// Rewrites a version 1 header in place as version 2; the table stays.
KRV_API int CLR1_2_CLR2(const char* path);

// Fills the planes from a built-in table: "BW" (grey ramp) or "THERMAL",
// names compared without regard to case; -6 leaves the planes untouched.
KRV_API int LOAD_CT(const char* name, short red[256], short green[256], short blue[256]);

// Reads a thematic colour file into classes (room for 256); returns the
// class count (0 to 256).
KRV_API int THM_Load(const char* path, THM_TABLE* classes);

// Writes a thematic colour file of count classes (1..256).
KRV_API int THM_Save(const char* path, int count, THM_TABLE* classes);

// Builds a look-up table from classes for a channel: display values 1..255
// are taken back to channel values and coloured by the first class that
// holds them; entry 0 and values in no class stay black. `reserved` is not
// read.
KRV_API int THM_2_RGB(short lut[3][256], THM_TABLE* classes, int count, int reserved, KIF_CHAN_HEAD* chan);

}  // extern "C"
