// Export of one channel of a KIF file as an 8-bit palette TIFF, optionally
// with GeoTIFF keys and a world file beside it, and the keyword text of the
// image description.
//
// Results of the export: 0 success; 1 the projection has no EPSG code the
// export can write; 2 a tag or key could not be set, or the projection is
// a transverse Mercator without an EPSG code, which the keys do not
// describe; 3 the look-up table could not be read; 4 the KIF file or its
// rows over the window could not be read (a tiled file without tiles, or
// with records cut short), the window is empty, the data type cannot be
// exported (only unsigned 8 and 16 bits), the TIFF or the world file would
// be the KIF file (or the world file the TIFF, a link to it included), the
// world file cannot be opened for writing (a folder holds its name, say),
// or the TIFF, a row or the world file could not be written.
//
// Every refusal (1, 3, 4 above, and 2 for the projection) comes before the
// TIFF or the world file is created or emptied, and leaves them as they
// were: the world file is opened, not emptied, before the TIFF is touched.
// An export that fails once it has created or emptied them (a tag, a failed
// write) removes them again: no partial TIFF or world file stays. An
// existing TIFF is replaced in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kifutil/kifutil_export.h"
#include "platform/base/win_types.h"

// The contact record whose fields the description text reads (at these
// offsets; the rest of the record is not read).
struct CONTACT_RECORD {
  std::uint8_t unused0[10];
  std::uint32_t contact_number;  // "CONTACTNUM"
  std::uint8_t unused1[270];
  std::uint8_t day;
  std::uint8_t month;
  std::uint16_t year;
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;
  std::uint8_t unused2;
  float heading;                 // "HEADING"
  float speed;                   // knots, "SPEED"
  float depth;                   // metres, "DEPTH"
  float altitude;                // metres, "ALTITUDE"
  std::uint8_t unused3[508];
  float pitch;                   // "PITCH"
  float roll;                    // "ROLL"
} __attribute__((packed));

static_assert(offsetof(CONTACT_RECORD, contact_number) == 10);
static_assert(offsetof(CONTACT_RECORD, day) == 284);
static_assert(offsetof(CONTACT_RECORD, month) == 285);
static_assert(offsetof(CONTACT_RECORD, year) == 286);
static_assert(offsetof(CONTACT_RECORD, hour) == 288);
static_assert(offsetof(CONTACT_RECORD, minute) == 289);
static_assert(offsetof(CONTACT_RECORD, second) == 290);
static_assert(offsetof(CONTACT_RECORD, heading) == 292);
static_assert(offsetof(CONTACT_RECORD, speed) == 296);
static_assert(offsetof(CONTACT_RECORD, depth) == 300);
static_assert(offsetof(CONTACT_RECORD, altitude) == 304);
static_assert(offsetof(CONTACT_RECORD, pitch) == 816);
static_assert(offsetof(CONTACT_RECORD, roll) == 820);
static_assert(sizeof(CONTACT_RECORD) == 824);

// The image's placement on the map, written into the description as 192
// upper-case hex digits in memory order.
struct GEOREF_MAPPING {
  double x;               // map x of the image's first column
  double y;               // map y of the image's first row
  double cell;            // cell width
  std::int32_t columns;   // exported columns
  std::int32_t rows;      // exported rows
  std::int32_t bytes_per_sample;
  std::uint8_t zero[4];
  double params[7];       // 0, 0, 1, 1, 0, 0, 0
};

static_assert(sizeof(GEOREF_MAPPING) == 96);
static_assert(offsetof(GEOREF_MAPPING, columns) == 24);
static_assert(offsetof(GEOREF_MAPPING, bytes_per_sample) == 32);
static_assert(offsetof(GEOREF_MAPPING, params) == 40);

extern "C" {

// Exports channel `channel` (1-based) of the KIF file `kifPath` as
// `tiffPath`. geoKeys non-zero writes the GeoTIFF keys, worldFile non-zero
// the ".TFW" world file. The window x_min..x_max, y_min..y_max (map units;
// all four 0 for the whole image) chooses the exported cells. Entry 0 of the
// palette is the background colour (0x00BBGGRR). `unused1` and `unused2`
// are not read.
KIFUTIL_API int newtiff3(const char* tiffPath, const char* kifPath, int unused1, int unused2, int channel,
                         int geoKeys, int worldFile, double x_min, double x_max, double y_min, double y_max,
                         COLORREF background);
// newtiff3 with a black background.
KIFUTIL_API int newtiff2(const char* tiffPath, const char* kifPath, int unused1, int unused2, int channel,
                         int geoKeys, int worldFile, double x_min, double x_max, double y_min, double y_max);
// newtiff3 of the whole image with a black background.
KIFUTIL_API int newtiff(const char* tiffPath, const char* kifPath, int unused1, int unused2, int channel,
                        int geoKeys, int worldFile);

// Writes the world file of `imagePath` (its extension replaced by ".TFW"):
// cell width dx, two zero rotation terms, -dy, and the map x, y of the centre
// of the first cell. 0, or -1 when the path is null or the file cannot be
// opened for writing (nothing is touched), or when it cannot be written
// (the file, created or emptied, is removed again).
KIFUTIL_API int write_tfw(const char* imagePath, double x, double y, double dx, double dy);

// Builds the description text into *text (a malloc'ed block, reallocated
// here; the caller frees it). `record` may be null. 0, or -1 (text left as
// it was) when no memory is left.
KIFUTIL_API int GetTag270String(const CONTACT_RECORD* record, const GEOREF_MAPPING* mapping, int coordinateType,
                                char** text);

}  // extern "C"
