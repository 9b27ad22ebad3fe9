// Conversion of version-1 vector sets (".VOB", ".VTX", ".VLB" and an
// optional dBASE link table) into new sets of the current format.
//
// Version-1 files share a 128-byte header with the member positions of
// VEC_HEAD (count at 64, geographic flag at 80 one less than the current
// value, a byte at 84, the next id at 88, the extent at 96). Their records
// start at 512 (objects, behind the header, 128 further bytes and a
// 256-byte georeference of the older layout at 256), 256 (vertices) and 512
// (labels) and follow one another by their lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/krv_export.h"

#pragma pack(push, 1)

// Head of a version-1 object record (76 bytes); behind it the string
// references {offset, bytes}, the island count, the island offsets and a
// closing 4-byte word.
struct VO1_HEAD {
  std::int32_t back;
  std::int32_t length;
  std::int32_t id;
  std::int32_t type;
  std::int32_t unused;
  std::int32_t colour;             // index into the version-1 colour table
  double xmin;
  double xmax;
  double ymin;
  double ymax;
  double area;
  double lengthM;
  std::int32_t nStrings;
};

// Head of a version-1 vertex record (40 bytes); the points follow.
struct VV1_HEAD {
  std::int32_t length;             // head included
  std::uint8_t state;
  std::uint8_t unused[3];
  double xmin;
  double ymin;
  double xmax;
  double ymax;
};

// Head of a version-1 label record (105 bytes); the text and a NUL follow.
struct VL1_HEAD {
  std::int32_t back;
  std::int32_t length;
  std::uint8_t flagsLow;
  std::uint8_t unused9;
  std::uint8_t flagsMid;           // 8: the anchor is at the text's middle height
  std::uint8_t flagsHigh;
  std::uint8_t unused12[2];
  std::int16_t colour;
  std::uint8_t unused16[8];
  std::int16_t font;
  std::uint8_t unused26[6];
  float angle;                     // degrees
  float slant;
  double height;
  std::uint8_t unused48[8];
  double x, y, x2, y2, cx, cy;
  std::uint8_t text;               // text length, 0 = deleted
};

#pragma pack(pop)

static_assert(sizeof(VO1_HEAD) == 76);
static_assert(offsetof(VO1_HEAD, length) == 4 && offsetof(VO1_HEAD, id) == 8 && offsetof(VO1_HEAD, type) == 12);
static_assert(offsetof(VO1_HEAD, colour) == 20 && offsetof(VO1_HEAD, xmin) == 24);
static_assert(offsetof(VO1_HEAD, area) == 56 && offsetof(VO1_HEAD, lengthM) == 64);
static_assert(offsetof(VO1_HEAD, nStrings) == 72);

static_assert(sizeof(VV1_HEAD) == 40);
static_assert(offsetof(VV1_HEAD, state) == 4 && offsetof(VV1_HEAD, xmin) == 8 && offsetof(VV1_HEAD, ymax) == 32);

static_assert(sizeof(VL1_HEAD) == 105);
static_assert(offsetof(VL1_HEAD, length) == 4 && offsetof(VL1_HEAD, flagsLow) == 8);
static_assert(offsetof(VL1_HEAD, flagsMid) == 10 && offsetof(VL1_HEAD, flagsHigh) == 11);
static_assert(offsetof(VL1_HEAD, colour) == 14 && offsetof(VL1_HEAD, font) == 24);
static_assert(offsetof(VL1_HEAD, angle) == 32 && offsetof(VL1_HEAD, slant) == 36);
static_assert(offsetof(VL1_HEAD, height) == 40 && offsetof(VL1_HEAD, x) == 56);
static_assert(offsetof(VL1_HEAD, cy) == 96 && offsetof(VL1_HEAD, text) == 104);

extern "C" {

// Converts the version-1 set of `oldObjectPath` into a new set whose object
// file is `newObjectPath` (vertex and label files beside it with ".ZRB_VTX"
// and ".ZRB_VLB"), with a new set key; with `oldTablePath` its dBASE table
// becomes the link database (".MDB"). The old files are only read.
// 0, 1 when a label's font had no counterpart and took the first font, or
// the table conversion's result; negative: -3, -41/-42 old vertex file,
// -40 new vertex file, -31/-32 old object file, -30 new object file,
// -70/-72 temporary files, -6 a vertex or island offset that is no record
// start, -51/-52 old label file, -50 new label file, -1/-2 stopped; with a
// table, -61 (it cannot be opened), -62 (its header or field descriptors
// cannot be read), -63 (no table), checked before anything is made and
// before the link database of the new set's name is replaced. After a
// negative result none of the files it created is left.
KRV_API int VOB1_2_VOB2(const char* oldObjectPath, const char* newObjectPath, const char* oldTablePath);

}  // extern "C"
