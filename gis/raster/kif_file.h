// KIF raster image files (".ZRB_QIF"): the records of the file, the data
// type table, the sample address formulas and the file-level functions that
// work on a file named by its path.
//
// File layout:
//   0      KIF_HEAD main header (256 bytes)
//   256    main comment block (1024 bytes, free text)
//   1280   GEO_REC (512 bytes)
//   1792   reserved block (1280 bytes, zero)
//   3072   one KIF_CHAN_BLOCK (13,312 bytes) per channel, channel 1 first
//   then   the cell data: strips (line_bytes != 0) or a chain of tiles
// Readers take every offset from the main header. All numbers are
// little-endian; the records below are byte images of the file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "geodesy/geo_rec.h"
#include "gis/krv_export.h"

// ---------------------------------------------------------------------------
// Records

// Main header (256 bytes at offset 0).
struct KIF_HEAD {
  char banner[16];                 // "Kor-V Image", zero-padded
  char version[8];                 // "3.1" (older files "3.0")
  char cpu[8];                     // "i86"
  std::int32_t first_col;          // stored columns, absolute grid indices
  std::int32_t last_col;
  std::int32_t first_row;          // stored rows, absolute grid indices
  std::int32_t last_row;
  std::int32_t n_channels;         // >= 1
  std::int16_t data_type;          // code of the type table below
  std::int16_t bytes_per_sample;
  double origin_x;                 // map x of the centre of column 0
  double origin_y;                 // map y of the centre of row 0
  double cell_x;                   // cell width, > 0
  double cell_y;                   // cell height, > 0; rows run towards decreasing y
  char x_name[32];                 // "Easting", "Longitude", "Element"
  char y_name[32];                 // "Northing", "Latitude", "Line"
  char x_unit[32];                 // "meters" or "degrees"
  char y_unit[32];
  std::uint8_t coord_kind;         // 0 none, 1 geographic, 2 projected
  std::uint8_t reserved[3];
  std::int32_t data_offset;        // 3072 + 13,312 x n_channels
  std::int32_t line_bytes;         // one channel's row in a strip file; 0 = tiled
  std::int32_t chan_offset;        // 3072
  std::int32_t chan_size;          // 13,312
  std::int32_t comment_offset;     // 256
  std::int32_t georec_offset;      // 1280
  std::int32_t reserved_offset;    // 1792
  std::int32_t product_flags;      // bits of the product that made the file
  std::int32_t depth_range;        // the mosaic's depth-scale choice
};

static_assert(sizeof(KIF_HEAD) == 256);
static_assert(offsetof(KIF_HEAD, banner) == 0);
static_assert(offsetof(KIF_HEAD, version) == 16);
static_assert(offsetof(KIF_HEAD, cpu) == 24);
static_assert(offsetof(KIF_HEAD, first_col) == 32);
static_assert(offsetof(KIF_HEAD, last_col) == 36);
static_assert(offsetof(KIF_HEAD, first_row) == 40);
static_assert(offsetof(KIF_HEAD, last_row) == 44);
static_assert(offsetof(KIF_HEAD, n_channels) == 48);
static_assert(offsetof(KIF_HEAD, data_type) == 52);
static_assert(offsetof(KIF_HEAD, bytes_per_sample) == 54);
static_assert(offsetof(KIF_HEAD, origin_x) == 56);
static_assert(offsetof(KIF_HEAD, origin_y) == 64);
static_assert(offsetof(KIF_HEAD, cell_x) == 72);
static_assert(offsetof(KIF_HEAD, cell_y) == 80);
static_assert(offsetof(KIF_HEAD, x_name) == 88);
static_assert(offsetof(KIF_HEAD, y_name) == 120);
static_assert(offsetof(KIF_HEAD, x_unit) == 152);
static_assert(offsetof(KIF_HEAD, y_unit) == 184);
static_assert(offsetof(KIF_HEAD, coord_kind) == 216);
static_assert(offsetof(KIF_HEAD, reserved) == 217);
static_assert(offsetof(KIF_HEAD, data_offset) == 220);
static_assert(offsetof(KIF_HEAD, line_bytes) == 224);
static_assert(offsetof(KIF_HEAD, chan_offset) == 228);
static_assert(offsetof(KIF_HEAD, chan_size) == 232);
static_assert(offsetof(KIF_HEAD, comment_offset) == 236);
static_assert(offsetof(KIF_HEAD, georec_offset) == 240);
static_assert(offsetof(KIF_HEAD, reserved_offset) == 244);
static_assert(offsetof(KIF_HEAD, product_flags) == 248);
static_assert(offsetof(KIF_HEAD, depth_range) == 252);

// Channel header of version 3.1 files (256 bytes at the start of each
// channel block).
struct KIF_CHAN_HEAD {
  char kind_name[32];              // "NARIX GEO_ENCODE", "SURFACE", "PROFILE SEISMIC", ...
  char title[32];                  // display name of the quantity
  char unit_name[32];
  char description[32];            // "MM Coverage" marks a coverage channel
  std::int16_t data_type;
  std::int16_t bytes_per_sample;
  std::uint8_t has_data;           // the channel already holds data
  std::uint8_t has_database;       // the link-database block names a database
  std::uint8_t reserved_30[4];     // carried over from version 3.0
  std::uint8_t unit_type;          // 255 = none
  std::uint8_t unit;
  std::uint8_t reserved1[2];
  std::int16_t scaled;             // 1: physical = (stored + offset) / divisor
  double scale_offset;
  double scale_divisor;            // not applied when 0
  double reserved_d[4];            // carried over from version 3.0
  double valid_min;                // stored values outside [valid_min, valid_max]
  double valid_max;                // mean "no data"
  std::int16_t value_class;        // 1 signed, 2 unsigned, 3 real, 0 unspecified
  std::int16_t decimals;
  std::uint8_t reserved2[4];
  std::int16_t n_thematic;         // thematic classes in use, 0 to 256
  std::uint8_t reserved3[33];
  std::uint8_t has_label;          // the label path names the channel's label file
  std::int32_t label_key;          // set key the label file must carry
};

static_assert(sizeof(KIF_CHAN_HEAD) == 256);
static_assert(offsetof(KIF_CHAN_HEAD, kind_name) == 0);
static_assert(offsetof(KIF_CHAN_HEAD, title) == 32);
static_assert(offsetof(KIF_CHAN_HEAD, unit_name) == 64);
static_assert(offsetof(KIF_CHAN_HEAD, description) == 96);
static_assert(offsetof(KIF_CHAN_HEAD, data_type) == 128);
static_assert(offsetof(KIF_CHAN_HEAD, bytes_per_sample) == 130);
static_assert(offsetof(KIF_CHAN_HEAD, has_data) == 132);
static_assert(offsetof(KIF_CHAN_HEAD, has_database) == 133);
static_assert(offsetof(KIF_CHAN_HEAD, reserved_30) == 134);
static_assert(offsetof(KIF_CHAN_HEAD, unit_type) == 138);
static_assert(offsetof(KIF_CHAN_HEAD, unit) == 139);
static_assert(offsetof(KIF_CHAN_HEAD, reserved1) == 140);
static_assert(offsetof(KIF_CHAN_HEAD, scaled) == 142);
static_assert(offsetof(KIF_CHAN_HEAD, scale_offset) == 144);
static_assert(offsetof(KIF_CHAN_HEAD, scale_divisor) == 152);
static_assert(offsetof(KIF_CHAN_HEAD, reserved_d) == 160);
static_assert(offsetof(KIF_CHAN_HEAD, valid_min) == 192);
static_assert(offsetof(KIF_CHAN_HEAD, valid_max) == 200);
static_assert(offsetof(KIF_CHAN_HEAD, value_class) == 208);
static_assert(offsetof(KIF_CHAN_HEAD, decimals) == 210);
static_assert(offsetof(KIF_CHAN_HEAD, reserved2) == 212);
static_assert(offsetof(KIF_CHAN_HEAD, n_thematic) == 216);
static_assert(offsetof(KIF_CHAN_HEAD, reserved3) == 218);
static_assert(offsetof(KIF_CHAN_HEAD, has_label) == 251);
static_assert(offsetof(KIF_CHAN_HEAD, label_key) == 252);

// Channel header of version 3.0 files (256 bytes); such a channel has no
// data type of its own, the main header's applies.
struct KIF_CHAN_HEAD_30 {
  char kind_name[32];
  char title[32];
  char unit_name[32];
  char description[32];
  std::uint8_t has_data;
  std::uint8_t has_database;
  std::uint8_t unused1[4];
  std::int16_t scaled;
  double scale_offset;
  double scale_divisor;
  double reserved_d[4];            // become KIF_CHAN_HEAD::reserved_d
  double valid_min;
  double valid_max;
  std::uint8_t reserved_30[4];     // become KIF_CHAN_HEAD::reserved_30
  std::uint8_t unit_type;
  std::uint8_t unit;
  std::uint8_t unused2[10];
  std::int16_t n_thematic;
  std::uint8_t unused3[32];
  std::uint8_t has_label;
  std::uint8_t unused4;
  std::int32_t label_key;
};

static_assert(sizeof(KIF_CHAN_HEAD_30) == 256);
static_assert(offsetof(KIF_CHAN_HEAD_30, has_data) == 128);
static_assert(offsetof(KIF_CHAN_HEAD_30, has_database) == 129);
static_assert(offsetof(KIF_CHAN_HEAD_30, unused1) == 130);
static_assert(offsetof(KIF_CHAN_HEAD_30, scaled) == 134);
static_assert(offsetof(KIF_CHAN_HEAD_30, scale_offset) == 136);
static_assert(offsetof(KIF_CHAN_HEAD_30, scale_divisor) == 144);
static_assert(offsetof(KIF_CHAN_HEAD_30, reserved_d) == 152);
static_assert(offsetof(KIF_CHAN_HEAD_30, valid_min) == 184);
static_assert(offsetof(KIF_CHAN_HEAD_30, valid_max) == 192);
static_assert(offsetof(KIF_CHAN_HEAD_30, reserved_30) == 200);
static_assert(offsetof(KIF_CHAN_HEAD_30, unit_type) == 204);
static_assert(offsetof(KIF_CHAN_HEAD_30, unit) == 205);
static_assert(offsetof(KIF_CHAN_HEAD_30, unused2) == 206);
static_assert(offsetof(KIF_CHAN_HEAD_30, n_thematic) == 216);
static_assert(offsetof(KIF_CHAN_HEAD_30, unused3) == 218);
static_assert(offsetof(KIF_CHAN_HEAD_30, has_label) == 250);
static_assert(offsetof(KIF_CHAN_HEAD_30, unused4) == 251);
static_assert(offsetof(KIF_CHAN_HEAD_30, label_key) == 252);

// Thematic class (24 bytes).
struct THM_TABLE {
  double low;                      // value interval of the class
  double high;
  std::int16_t red;                // 0 to 255
  std::int16_t green;
  std::int16_t blue;
  std::int16_t unused;
};

static_assert(sizeof(THM_TABLE) == 24);
static_assert(offsetof(THM_TABLE, low) == 0 && offsetof(THM_TABLE, high) == 8);
static_assert(offsetof(THM_TABLE, red) == 16 && offsetof(THM_TABLE, green) == 18);
static_assert(offsetof(THM_TABLE, blue) == 20 && offsetof(THM_TABLE, unused) == 22);

// Link-database block of a channel (512 bytes).
struct KIF_LINK_DB {
  char database_path[256];         // an MDB database or a dBASE table
  char table_name[128];
  std::uint8_t link_description[124];  // written by the vector and database code
  std::int32_t link_flag;
};

static_assert(sizeof(KIF_LINK_DB) == 512);
static_assert(offsetof(KIF_LINK_DB, table_name) == 256);
static_assert(offsetof(KIF_LINK_DB, link_description) == 384);
static_assert(offsetof(KIF_LINK_DB, link_flag) == 508);

// One channel block (13,312 bytes; channel n at chan_offset + (n - 1) x chan_size).
struct KIF_CHAN_BLOCK {
  KIF_CHAN_HEAD head;
  std::int16_t lut[3][256];        // red, green, blue planes
  char label_path[256];            // the channel's vector label file
  KIF_LINK_DB link;
  char comments[1024];
  std::uint32_t histogram[256];    // cell count per display value
  double area[256];                // area per display value
  THM_TABLE thematic[256];         // first n_thematic in use
  std::uint8_t products[512];      // product records, opaque
};

static_assert(sizeof(KIF_CHAN_BLOCK) == 13312);
static_assert(offsetof(KIF_CHAN_BLOCK, head) == 0);
static_assert(offsetof(KIF_CHAN_BLOCK, lut) == 256);
static_assert(offsetof(KIF_CHAN_BLOCK, label_path) == 1792);
static_assert(offsetof(KIF_CHAN_BLOCK, link) == 2048);
static_assert(offsetof(KIF_CHAN_BLOCK, comments) == 2560);
static_assert(offsetof(KIF_CHAN_BLOCK, histogram) == 3584);
static_assert(offsetof(KIF_CHAN_BLOCK, area) == 4608);
static_assert(offsetof(KIF_CHAN_BLOCK, thematic) == 6656);
static_assert(offsetof(KIF_CHAN_BLOCK, products) == 12800);

// Header of one record of the tile chain (108 bytes); the tile's samples
// follow it, laid out like a strip file of the tile's own extent.
struct KIF_TILE_HEAD {
  std::int32_t first_col;
  std::int32_t last_col;
  std::int32_t first_row;
  std::int32_t last_row;
  std::int32_t line_bytes;         // one channel's line in the tile
  std::int32_t size;               // whole record, header included
  std::int32_t next;               // offset of the next record; file length for the last
  std::int32_t prev;               // offset of the previous record; 0 for the first
  std::uint8_t reserved[76];
};

static_assert(sizeof(KIF_TILE_HEAD) == 108);
static_assert(offsetof(KIF_TILE_HEAD, first_col) == 0);
static_assert(offsetof(KIF_TILE_HEAD, last_col) == 4);
static_assert(offsetof(KIF_TILE_HEAD, first_row) == 8);
static_assert(offsetof(KIF_TILE_HEAD, last_row) == 12);
static_assert(offsetof(KIF_TILE_HEAD, line_bytes) == 16);
static_assert(offsetof(KIF_TILE_HEAD, size) == 20);
static_assert(offsetof(KIF_TILE_HEAD, next) == 24);
static_assert(offsetof(KIF_TILE_HEAD, prev) == 28);
static_assert(offsetof(KIF_TILE_HEAD, reserved) == 32);

// Associated-file names of one channel (1032 bytes, caller-owned).
struct KIF_NAMES {
  char image_path[256];
  std::int32_t label_flag;         // the channel header's has_label
  char label_path[256];
  std::int32_t database_flag;      // the channel header's has_database
  KIF_LINK_DB link;
};

static_assert(sizeof(KIF_NAMES) == 1032);
static_assert(offsetof(KIF_NAMES, label_flag) == 256);
static_assert(offsetof(KIF_NAMES, label_path) == 260);
static_assert(offsetof(KIF_NAMES, database_flag) == 516);
static_assert(offsetof(KIF_NAMES, link) == 520);

// ---------------------------------------------------------------------------
// Fixed layout of files made by this system

namespace kif {

inline constexpr char kBanner[] = "Kor-V Image";
inline constexpr char kVersion[] = "3.1";
inline constexpr char kVersion30[] = "3.0";
inline constexpr char kCpu[] = "i86";

inline constexpr std::int32_t kCommentOffset = 256;
inline constexpr std::int32_t kCommentBytes = 1024;
inline constexpr std::int32_t kGeoRecOffset = 1280;
inline constexpr std::int32_t kReservedOffset = 1792;
inline constexpr std::int32_t kReservedBytes = 1280;
inline constexpr std::int32_t kChanOffset = 3072;
inline constexpr std::int32_t kChanSize = 13312;
inline constexpr std::int32_t kTileHeadBytes = 108;

// Offsets inside a channel block.
inline constexpr std::int64_t kBlockLut = offsetof(KIF_CHAN_BLOCK, lut);
inline constexpr std::int64_t kBlockLabelPath = offsetof(KIF_CHAN_BLOCK, label_path);
inline constexpr std::int64_t kBlockLink = offsetof(KIF_CHAN_BLOCK, link);

// ---------------------------------------------------------------------------
// Data types

struct TypeInfo {
  std::int16_t code;
  std::int16_t bytes;        // sample size
  bool has_values;           // samples are read and written (codes 1 to 8)
  std::int16_t value_class;  // value class given to a new channel
  double min;                // range of the type (codes 1 to 8)
  double max;
  double background;         // no-data fill of readers (codes 1 to 8)
};

inline constexpr double kFloatMax = std::numeric_limits<float>::max();
inline constexpr double kDoubleMax = std::numeric_limits<double>::max();

inline constexpr TypeInfo kTypes[] = {
    {1, 1, true, 2, 0.0, 255.0, 0.0},
    {2, 1, true, 1, -128.0, 127.0, -128.0},
    {3, 2, true, 2, 0.0, 65535.0, 0.0},
    {4, 2, true, 1, -32768.0, 32767.0, -32768.0},
    {5, 4, true, 2, 0.0, 4294967295.0, 0.0},
    {6, 4, true, 1, -2147483648.0, 2147483647.0, -2147483648.0},
    {7, 4, true, 3, -kFloatMax, kFloatMax, -kFloatMax},
    {8, 8, true, 3, -kDoubleMax, kDoubleMax, -kDoubleMax},
    {11, 2, false, 0, 0.0, 0.0, 0.0},
    {12, 4, false, 0, 0.0, 0.0, 0.0},
};

// The entry of a data type code, or nullptr for an invalid code.
constexpr const TypeInfo* FindType(int code) {
  for (const TypeInfo& t : kTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// The entry of a type whose samples are read and written (1 to 8), else nullptr.
constexpr const TypeInfo* FindValueType(int code) {
  const TypeInfo* t = FindType(code);
  return t != nullptr && t->has_values ? t : nullptr;
}

// Double to a 32-bit integer, truncating toward zero; values beyond the
// range give its nearest end, NaN gives the most negative value.
constexpr std::int32_t TruncToInt32(double v) {
  if (!(v == v)) return std::numeric_limits<std::int32_t>::min();
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Converts a value to one sample of the type, saturating at the type's range:
// integer types truncate toward zero, float rounds to single precision, NaN
// gives the type's background. Returns the sample size, or 0 (nothing
// stored) for a type whose samples are not interpreted.
inline int StoreSample(void* out, int type_code, double value) {
  const TypeInfo* t = FindValueType(type_code);
  if (t == nullptr) return 0;
  double v = value;
  if (std::isnan(v)) {
    v = t->background;
  } else {
    v = std::clamp(v, t->min, t->max);
    if (t->code <= 6) v = std::trunc(v);
  }
  switch (t->code) {
    case 1: { auto s = static_cast<std::uint8_t>(v); std::memcpy(out, &s, 1); break; }
    case 2: { auto s = static_cast<std::int8_t>(v); std::memcpy(out, &s, 1); break; }
    case 3: { auto s = static_cast<std::uint16_t>(v); std::memcpy(out, &s, 2); break; }
    case 4: { auto s = static_cast<std::int16_t>(v); std::memcpy(out, &s, 2); break; }
    case 5: { auto s = static_cast<std::uint32_t>(static_cast<std::int64_t>(v)); std::memcpy(out, &s, 4); break; }
    case 6: { auto s = static_cast<std::int32_t>(v); std::memcpy(out, &s, 4); break; }
    case 7: { auto s = static_cast<float>(v); std::memcpy(out, &s, 4); break; }
    default: std::memcpy(out, &v, 8); break;
  }
  return t->bytes;
}

// Reads one sample of the type as a double (0 for uninterpreted types).
inline double LoadSample(const void* sample, int type_code) {
  switch (type_code) {
    case 1: { std::uint8_t s; std::memcpy(&s, sample, 1); return s; }
    case 2: { std::int8_t s; std::memcpy(&s, sample, 1); return s; }
    case 3: { std::uint16_t s; std::memcpy(&s, sample, 2); return s; }
    case 4: { std::int16_t s; std::memcpy(&s, sample, 2); return s; }
    case 5: { std::uint32_t s; std::memcpy(&s, sample, 4); return s; }
    case 6: { std::int32_t s; std::memcpy(&s, sample, 4); return s; }
    case 7: { float s; std::memcpy(&s, sample, 4); return s; }
    case 8: { double s; std::memcpy(&s, sample, 8); return s; }
    default: return 0.0;
  }
}

// ---------------------------------------------------------------------------
// Address formulas. They work in 128 bits and saturate at the 64-bit range,
// so that no header value, however corrupt, can overflow them; an offset
// that saturates fails at the read or write that uses it.

using Wide = __int128;

constexpr std::int64_t Saturate(Wide v) {
  constexpr Wide kMax = std::numeric_limits<std::int64_t>::max();
  constexpr Wide kMin = std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v > kMax ? kMax : v < kMin ? kMin : v);
}

constexpr std::int64_t DataOffset(std::int64_t n_channels) {
  return Saturate(kChanOffset + Wide{kChanSize} * n_channels);
}

// Start of channel n's block (channel 1-based).
constexpr std::int64_t ChanBlockOffset(const KIF_HEAD& h, int channel) {
  return Saturate(Wide{h.chan_offset} + Wide{channel - 1} * h.chan_size);
}

// Strip files: start of channel n's line of row r.
constexpr std::int64_t StripLineOffset(const KIF_HEAD& h, int channel, std::int64_t row) {
  return Saturate(Wide{h.data_offset} + ((Wide{row} - h.first_row) * h.n_channels + (channel - 1)) * h.line_bytes);
}

// Strip files: the sample of column c, row r, channel n, with the column
// offset counted in `sample_bytes` (the file's bytes_per_sample by default).
constexpr std::int64_t StripSampleOffset(const KIF_HEAD& h, int channel, std::int64_t col, std::int64_t row,
                                         int sample_bytes = 0) {
  return Saturate(Wide{StripLineOffset(h, channel, row)} +
                  (Wide{col} - h.first_col) * (sample_bytes > 0 ? sample_bytes : h.bytes_per_sample));
}

// A KIF file's offsets are 32-bit: no file, strip or tiled, is larger.
inline constexpr std::int64_t kMaxFileBytes = std::numeric_limits<std::int32_t>::max();

// Samples a work buffer holds at most where an operation walks a row, a
// window or a list of a declared size: it works through it in pieces of
// this many, so that what it allocates does not depend on the declaration.
inline constexpr std::int64_t kPieceSamples = std::int64_t{1} << 16;

// Size of a strip file: the data area holds `rows` rows of `n_channels`
// lines of `line_bytes` each.
constexpr std::int64_t StripFileSize(std::int64_t data_offset, std::int64_t rows, std::int64_t line_bytes,
                                     std::int64_t n_channels) {
  return Saturate(Wide{data_offset} + Wide{rows} * line_bytes * n_channels);
}

constexpr std::int64_t StripFileSize(const KIF_HEAD& h) {
  return StripFileSize(h.data_offset, std::int64_t{h.last_row} - h.first_row + 1, h.line_bytes, h.n_channels);
}

// A strip file's line holds a whole row of `sample`-byte samples (a tiled
// file, line_bytes 0, has no lines).
constexpr bool StripLineHoldsRow(const KIF_HEAD& h, int sample) {
  const std::int64_t width = std::int64_t{h.last_col} - h.first_col + 1;
  return h.line_bytes == 0 || (width >= 1 && Wide{h.line_bytes} >= Wide{width} * sample);
}

// The header's limits run forwards: no image, strip or tiled, has its
// first row after its last or its first column after its last.
constexpr bool LimitsInOrder(const KIF_HEAD& h) { return h.first_row <= h.last_row && h.first_col <= h.last_col; }

// A file of `length` bytes holds what its main header declares, so that
// nothing is allocated, read or written by a declaration the file does not
// back: its limits run forwards (LimitsInOrder), a strip file's line holds
// a row of its columns (at the file's sample size) and its data area, from
// data_offset, holds every declared row of every channel. A tiled file
// declares no data area; each of its tile records is taken only when it
// lies whole inside the file (TileRecordFits). C_KIF, the file-level
// functions and the image-file utilities check this when they open a file,
// before they trust its sizes.
constexpr bool HoldsDeclaredData(const KIF_HEAD& h, std::int64_t length) {
  if (!LimitsInOrder(h)) return false;
  if (h.line_bytes == 0) return true;
  const std::int64_t rows = std::int64_t{h.last_row} - h.first_row + 1;
  const int sample = h.bytes_per_sample > 1 ? h.bytes_per_sample : 1;
  return rows >= 1 && h.data_offset >= 0 && h.n_channels >= 0 && StripLineHoldsRow(h, sample) &&
         StripFileSize(h) <= length;
}

// Tiled files: the sample of column c, row r, channel n inside the tile record at `record`.
constexpr std::int64_t TileSampleOffset(std::int64_t record, const KIF_TILE_HEAD& t, int n_channels, int channel,
                                        std::int64_t col, std::int64_t row, int sample_bytes) {
  return Saturate(Wide{record} + kTileHeadBytes +
                  ((Wide{row} - t.first_row) * n_channels + (channel - 1)) * t.line_bytes +
                  (Wide{col} - t.first_col) * sample_bytes);
}

// Seismic profile files: the record holding the trace of column c; all
// records have the size of the first one.
constexpr std::int64_t SeismicTraceOffset(const KIF_HEAD& h, std::int64_t col, std::int32_t record_size) {
  return Saturate(Wide{h.data_offset} + (Wide{col} - h.first_col) * record_size);
}

// Seismic profile files: the sample of row r in the trace record at `trace`.
constexpr std::int64_t SeismicSampleOffset(std::int64_t trace, const KIF_TILE_HEAD& t, std::int64_t row,
                                           int sample_bytes) {
  return Saturate(Wide{trace} + kTileHeadBytes + (Wide{row} - t.first_row) * sample_bytes);
}

// Where the tile chain of a tiled file of `length` bytes starts: its data
// offset, which lies after the channel blocks the header declares and
// inside the file. -1 for a strip file, whose rows fill its data area, and
// for a data offset inside the channel blocks or past the end of the file,
// where a record appended to an empty chain would overwrite the blocks or
// be written far beyond the file's end.
constexpr std::int64_t TileChainStart(const KIF_HEAD& h, std::int64_t length) {
  if (h.line_bytes != 0 || h.n_channels < 1) return -1;
  const std::int64_t start = h.data_offset;
  return start >= DataOffset(h.n_channels) && start <= length ? start : -1;
}

// Tile chain offsets are 32-bit: a record of `size` bytes may be appended at
// `end` only when it ends within 2 GiB.
constexpr bool TileAppendFits(std::int64_t end, std::int64_t size) {
  return end >= 0 && size >= kTileHeadBytes && Wide{end} + size <= kMaxFileBytes;
}

// The most tile records of `record_bytes` each (header included) that a
// tiled file with its data at `data_offset` can hold: the chain's offsets
// are 32-bit, so the chain ends within 2 GiB. No image with tiles of that
// size, however large its extent, holds more.
constexpr std::int64_t MaxTileRecords(std::int64_t data_offset, std::int64_t record_bytes) {
  if (data_offset < 0 || record_bytes < kTileHeadBytes) return 0;
  const std::int64_t room = kMaxFileBytes - data_offset;
  return room > 0 ? room / record_bytes : 0;
}

// A tile record read at `pos` is used only when it is a whole record inside
// the file.
constexpr bool TileRecordFits(std::int64_t pos, const KIF_TILE_HEAD& t, std::int64_t file_length) {
  return pos >= 0 && t.size >= kTileHeadBytes && Wide{pos} + t.size <= file_length;
}

// Where the chain goes on after the record at `pos`: its `next`, or -1 when
// the chain ends there (the end of the file, or a `next` that does not
// advance).
constexpr std::int64_t TileNext(std::int64_t pos, const KIF_TILE_HEAD& t, std::int64_t file_length) {
  if (t.next <= pos || std::int64_t{t.next} + kTileHeadBytes > file_length) return -1;
  return t.next;
}

}  // namespace kif

// ---------------------------------------------------------------------------
// File-level functions. Each opens the file named by `path` (cut at 259
// characters and at the first control character) and closes it again.
// Results: >= 0 success; -6 bad argument, -8 no free no-data value, -20
// cannot create, -21 cannot open, -22 read/write failed, -23 not a KIF 3.1
// file, -29 no room for the file, -1/-2 quit/cancel.

extern "C" {

// Creates a strip file from the template's grid, channel count, data type,
// origin, cell sizes and axis names; returns the file size. The template,
// the georeference kind and the size (a file past 2 GiB gives -29) are
// checked before any file is made or opened; an existing empty file of the
// name is filled, a non-empty one is refused (-21) and left alone. A failure
// after that (no room, a failed write, a cancel) deletes a file the call
// created and empties an existing one again.
KRV_API int KIF_NEW(const char* path, const KIF_HEAD* tmpl, const GEO_REC* geo, const char* comments);

// Reads (write == 0) or writes a channel's 256-byte header.
KRV_API int KIF_CHAN(int write, KIF_CHAN_HEAD* head, int channel, const char* path);

// Reads or writes the file's GEO_REC; returns the header's coord_kind.
KRV_API int KIF_GEO(int write, GEO_REC* rec, const char* path);

// Reads or writes a channel's look-up table (red, green, blue planes).
KRV_API int KIF_LUT(int write, int channel, std::int16_t lut[3][256], const char* path);

// Fills `out` with the associated-file names of a channel of the image
// named by in->image_path.
KRV_API int KIF_FILES(KIF_NAMES* out, const KIF_NAMES* in, int channel);

// Finds a value outside the channel's valid range that its type can hold.
KRV_API int KIF_NO_DATA(const char* path, int channel, double* out);

// Fills every row of a channel of a strip file with one value.
KRV_API int KIF_SET(const char* path, int channel, double value, void* work, int work_bytes);

// Zero-fills the file from data_offset to its end.
KRV_API int KIF_ZERO(const char* path, void* work, int work_bytes);

// Moves the image on its grid by whole cells (dx, dy in map units).
KRV_API int KIF_TRANSLATE(const char* path, double dx, double dy);

}  // extern "C"

namespace kif {

// KIF_NEW for a caller that gives the file up again when a later step
// fails: *existed tells whether the file was there (empty) before the call
// or the call created it; GiveUpNewFile then empties the one and removes
// the other, so that no file that was there before goes.
int NewFile(const char* path, const KIF_HEAD* tmpl, const GEO_REC* geo, const char* comments, bool* existed);
void GiveUpNewFile(const std::string& path, bool existed);

}  // namespace kif
