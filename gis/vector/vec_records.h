// Vector sets: the records of the object file (".ZRB_VOB"), the vertex file
// (".ZRB_VTX"), the label file (".ZRB_VLB") and the object index file.
//
// File layouts (offsets from the start of the file):
//   object file   0 VEC_HEAD, 128 names block (1024), 1152 GEO_REC (512),
//                 1664 comment block (1024), 2688 product block (512),
//                 3200 first object record
//   vertex file   0 VEC_HEAD, 128 GEO_REC (512), 640 first vertex record
//   label file    0 VEC_HEAD, 128 GEO_REC (512), 640 first label record
// Records follow one another without gaps from the header's `first` to its
// `end`; a record's offset is its identity (objects point at vertex and label
// records by offset). Deleted records stay in place until a packer removes
// them: an object by a negated `type`, a vertex string by `state` 0, a label
// by `text` 0. All numbers are little-endian; the records below are byte
// images of the files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/geo_rec.h"

#pragma pack(push, 4)

// Common header of the three files (128 bytes at offset 0).
struct VEC_HEAD {
  char banner[24];               // kObjectBanner, kVertexBanner or kLabelBanner
  char cpu[8];                   // "i86"
  char version[8];               // "2.0"
  std::int32_t key;              // set key, equal in the three files of a set
  std::int32_t commentOffset;    // object file 1664, else 0
  std::int32_t commentSize;      // object file 1024, else 0
  std::int32_t geoOffset;        // object file 1152, else 0 (GEO_REC at 128)
  std::int32_t productOffset;    // object file 2688, else 0
  std::int32_t productSize;      // object file 512, else 0
  std::int32_t count;            // records, deleted ones included
  std::int32_t first;            // offset of the first record
  std::int32_t last;             // offset of the record appended last
  std::int32_t end;              // where the next record is appended
  std::uint8_t geoFlag;          // low byte of the GEO_REC projection type
  std::uint8_t state;            // object file: dimension state (0, 1, 2)
  std::uint8_t spare82;
  std::uint8_t reserved83[5];
  std::int32_t nextId;           // object file: id of the next object; else 0
  std::int32_t reserved92;
  double xmin;                   // extent of the file's contents
  double xmax;
  double ymin;
  double ymax;
};

// Names of a set (1280 bytes, the caller's buffer). Bytes 256 to 1279 are
// the names block stored at offset 128 of the object file.
struct VEC_NAME {
  char objectPath[256];
  char vertexPath[256];
  char labelPath[256];
  char databasePath[256];        // link database (default: object path, ".MDB")
  char tableName[128];           // link table (default "ZRB_VOB")
  char connect[124];             // empty for the set's own database file
  std::int32_t reserved;
};

// Head of an object record (84 bytes). Behind it: nStrings string
// references {offset, bytes}, an island count and that many object-record
// offsets, a label count and that many label references {offset, record}.
struct VO_HEAD {
  std::int32_t back;             // this record's offset minus the previous one's
  std::int32_t length;           // 92 + 8 x strings + 4 x islands + 8 x labels
  std::int32_t id;
  std::int32_t type;             // 1..7 (2 line, 3 area); negated when deleted
  std::int32_t style;            // bit 0x10000000 marks a filled area
  std::int32_t attribute;
  std::int32_t reserved[2];
  double xmin;
  double xmax;
  double ymin;
  double ymax;
  double area;                   // -1 until computed
  double lengthM;
  std::int32_t nStrings;
};

// Head of a vertex record (48 bytes); the points {x, y} and `extra` caller
// bytes follow it.
struct VV_HEAD {
  std::int32_t length;           // 48 + 16 x points + extra
  std::uint8_t state;            // 2 live, 0 deleted
  std::uint8_t origin;           // 0 (2 in strings converted from version 1)
  std::uint8_t spare[2];
  std::int32_t caller;           // caller's value, -1 when not given
  std::int32_t extra;            // caller's bytes after the points
  double xmin;                   // note the order: x min, y min, x max, y max
  double ymin;
  double xmax;
  double ymax;
};

// Head of a label record as callers hand it over (128 bytes); the first 122
// bytes are stored, followed by the text and a NUL.
struct VL_HEAD {
  std::int32_t back;             // this record's offset minus the previous one's
  std::int32_t record;           // 123 + text length
  std::int32_t flags;            // placement flags
  char font[32];                 // font face name
  std::int16_t fontWeight;       // 400 normal
  std::uint8_t fontStyle;        // 1 italic, 2 underline, 4 strike-out
  std::uint8_t fontCharset;
  std::uint8_t fontPitchFamily;
  std::uint8_t callerData[3];
  std::int32_t colour;           // 0x00BBGGRR
  float angle;                   // degrees counter-clockwise
  float slant;                   // degrees
  double height;                 // map units
  double x;                      // anchor point
  double y;
  double x2;                     // end point of a fitted label
  double y2;
  double cx;                     // centre of a curved label's arc
  double cy;
  std::int16_t text;             // text length (0 = deleted), at most 256
  std::uint8_t spare[6];         // not stored
};

// Entry of an object index file (72 bytes, one per live object).
struct VOL_ENTRY {
  std::int32_t id;
  std::int32_t offset;           // object record offset
  double xmin;
  double xmax;
  double ymin;
  double ymax;
  std::int32_t type;
  // Display attributes of the list's user (zero in a written index).
  std::int32_t lineStyle;
  double lineWidth;
  std::int32_t lineColour;
  std::int32_t fillStyle;
  std::int32_t fillColour;
  std::int32_t unused;
};

#pragma pack(pop)

static_assert(sizeof(VEC_HEAD) == 128);
static_assert(offsetof(VEC_HEAD, cpu) == 24 && offsetof(VEC_HEAD, version) == 32);
static_assert(offsetof(VEC_HEAD, key) == 40 && offsetof(VEC_HEAD, commentOffset) == 44);
static_assert(offsetof(VEC_HEAD, geoOffset) == 52 && offsetof(VEC_HEAD, productSize) == 60);
static_assert(offsetof(VEC_HEAD, count) == 64 && offsetof(VEC_HEAD, first) == 68);
static_assert(offsetof(VEC_HEAD, last) == 72 && offsetof(VEC_HEAD, end) == 76);
static_assert(offsetof(VEC_HEAD, geoFlag) == 80 && offsetof(VEC_HEAD, state) == 81);
static_assert(offsetof(VEC_HEAD, nextId) == 88 && offsetof(VEC_HEAD, xmin) == 96);
static_assert(offsetof(VEC_HEAD, xmax) == 104 && offsetof(VEC_HEAD, ymin) == 112 && offsetof(VEC_HEAD, ymax) == 120);

static_assert(sizeof(VEC_NAME) == 1280);
static_assert(offsetof(VEC_NAME, vertexPath) == 256 && offsetof(VEC_NAME, labelPath) == 512);
static_assert(offsetof(VEC_NAME, databasePath) == 768 && offsetof(VEC_NAME, tableName) == 1024);
static_assert(offsetof(VEC_NAME, connect) == 1152 && offsetof(VEC_NAME, reserved) == 1276);

static_assert(sizeof(VO_HEAD) == 84);
static_assert(offsetof(VO_HEAD, length) == 4 && offsetof(VO_HEAD, id) == 8 && offsetof(VO_HEAD, type) == 12);
static_assert(offsetof(VO_HEAD, style) == 16 && offsetof(VO_HEAD, attribute) == 20);
static_assert(offsetof(VO_HEAD, xmin) == 32 && offsetof(VO_HEAD, xmax) == 40);
static_assert(offsetof(VO_HEAD, ymin) == 48 && offsetof(VO_HEAD, ymax) == 56);
static_assert(offsetof(VO_HEAD, area) == 64 && offsetof(VO_HEAD, lengthM) == 72);
static_assert(offsetof(VO_HEAD, nStrings) == 80);

static_assert(sizeof(VV_HEAD) == 48);
static_assert(offsetof(VV_HEAD, state) == 4 && offsetof(VV_HEAD, caller) == 8 && offsetof(VV_HEAD, extra) == 12);
static_assert(offsetof(VV_HEAD, xmin) == 16 && offsetof(VV_HEAD, ymin) == 24);
static_assert(offsetof(VV_HEAD, xmax) == 32 && offsetof(VV_HEAD, ymax) == 40);

static_assert(sizeof(VL_HEAD) == 128);
static_assert(offsetof(VL_HEAD, record) == 4 && offsetof(VL_HEAD, flags) == 8 && offsetof(VL_HEAD, font) == 12);
static_assert(offsetof(VL_HEAD, fontWeight) == 44 && offsetof(VL_HEAD, fontStyle) == 46);
static_assert(offsetof(VL_HEAD, fontCharset) == 47 && offsetof(VL_HEAD, fontPitchFamily) == 48);
static_assert(offsetof(VL_HEAD, callerData) == 49 && offsetof(VL_HEAD, colour) == 52);
static_assert(offsetof(VL_HEAD, angle) == 56 && offsetof(VL_HEAD, slant) == 60 && offsetof(VL_HEAD, height) == 64);
static_assert(offsetof(VL_HEAD, x) == 72 && offsetof(VL_HEAD, y) == 80);
static_assert(offsetof(VL_HEAD, x2) == 88 && offsetof(VL_HEAD, y2) == 96);
static_assert(offsetof(VL_HEAD, cx) == 104 && offsetof(VL_HEAD, cy) == 112 && offsetof(VL_HEAD, text) == 120);

static_assert(sizeof(VOL_ENTRY) == 72);
static_assert(offsetof(VOL_ENTRY, offset) == 4 && offsetof(VOL_ENTRY, xmin) == 8 && offsetof(VOL_ENTRY, ymax) == 32);
static_assert(offsetof(VOL_ENTRY, type) == 40 && offsetof(VOL_ENTRY, lineStyle) == 44);
static_assert(offsetof(VOL_ENTRY, lineWidth) == 48 && offsetof(VOL_ENTRY, lineColour) == 56);
static_assert(offsetof(VOL_ENTRY, fillStyle) == 60 && offsetof(VOL_ENTRY, fillColour) == 64);

namespace vec {

inline constexpr char kObjectBanner[] = "Kor-V Vector Objects";
inline constexpr char kVertexBanner[] = "Kor-V Vector Vertices";
inline constexpr char kLabelBanner[] = "Kor-V Vector Labels";
inline constexpr char kCpuTag[] = "i86";
inline constexpr char kVersion[] = "2.0";

inline constexpr std::int32_t kHeadBytes = 128;
inline constexpr std::int32_t kNamesOffset = 128;   // object file
inline constexpr std::int32_t kNamesBytes = 1024;
inline constexpr std::int32_t kObjectGeoOffset = 1152;
inline constexpr std::int32_t kCommentOffset = 1664;
inline constexpr std::int32_t kCommentBytes = 1024;
inline constexpr std::int32_t kProductOffset = 2688;
inline constexpr std::int32_t kProductBytes = 512;
inline constexpr std::int32_t kObjectFirst = 3200;
inline constexpr std::int32_t kCompanionGeoOffset = 128;  // vertex and label files
inline constexpr std::int32_t kCompanionFirst = 640;

inline constexpr std::int32_t kObjectHeadBytes = 84;
inline constexpr std::int32_t kVertexHeadBytes = 48;
inline constexpr std::int32_t kLabelHeadBytes = 122;   // stored part of VL_HEAD
inline constexpr std::int32_t kLabelTextMax = 256;

// Style bit of an area object whose fill style is valid.
inline constexpr std::int32_t kFilledArea = 0x10000000;

// The object types a set holds (VO_HEAD::type of a live object).
inline constexpr bool IsObjectType(std::int32_t type) { return type >= 1 && type <= 7; }

}  // namespace vec
