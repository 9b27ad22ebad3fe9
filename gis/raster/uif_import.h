// Import of UIF images (an older format of 256-byte blocks with one
// 3,072-byte block per channel) into new KIF strip files.
//
// UIF file layout, as far as the import reads it:
//   0                          main header (256 bytes)
//   (comment block - 1) x 256  main comment text (768 bytes)
//   (georef block - 1) x 256   georeference in the older GEO_REC layout (256 bytes)
//   (chan_block + (n - 1) x chan_stride) x 256
//                              block of channel n (3,072 bytes)
//   7,680 + 3,072 x channels   samples: rows first to last, each holding every
//                              channel's row (row_bytes each) in channel order
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/krv_export.h"

// Main header (256 bytes at offset 0); the gaps are not read.
struct UIF_HEAD {
  std::uint8_t unused0[12];
  std::int32_t row_bytes;          // bytes of one channel's row
  std::int32_t first_row;
  std::int32_t last_row;
  std::int32_t first_col;
  std::int32_t last_col;
  std::int32_t n_channels;
  std::int32_t sample_type;        // 1 u8, 2 u16, 4 u32, -4 float, -8 double
  double origin_y;
  double origin_x;
  float cell_y;
  float cell_x;
  char y_name[16];
  char x_name[16];
  std::uint8_t unused96[76];
  std::int32_t comment_block;      // block number from 1
  std::uint8_t unused176[4];
  std::int32_t georec_block;       // block number from 1
  std::int32_t chan_block;         // block index of channel 1
  std::int32_t chan_stride;        // blocks from one channel block to the next
  std::uint8_t unused192[36];
  std::uint8_t coord_kind;         // 0 geographic, 1 projected, 255 none
  std::uint8_t unused229[27];
};

static_assert(sizeof(UIF_HEAD) == 256);
static_assert(offsetof(UIF_HEAD, row_bytes) == 12);
static_assert(offsetof(UIF_HEAD, first_row) == 16);
static_assert(offsetof(UIF_HEAD, last_row) == 20);
static_assert(offsetof(UIF_HEAD, first_col) == 24);
static_assert(offsetof(UIF_HEAD, last_col) == 28);
static_assert(offsetof(UIF_HEAD, n_channels) == 32);
static_assert(offsetof(UIF_HEAD, sample_type) == 36);
static_assert(offsetof(UIF_HEAD, origin_y) == 40);
static_assert(offsetof(UIF_HEAD, origin_x) == 48);
static_assert(offsetof(UIF_HEAD, cell_y) == 56);
static_assert(offsetof(UIF_HEAD, cell_x) == 60);
static_assert(offsetof(UIF_HEAD, y_name) == 64);
static_assert(offsetof(UIF_HEAD, x_name) == 80);
static_assert(offsetof(UIF_HEAD, comment_block) == 172);
static_assert(offsetof(UIF_HEAD, georec_block) == 180);
static_assert(offsetof(UIF_HEAD, chan_block) == 184);
static_assert(offsetof(UIF_HEAD, chan_stride) == 188);
static_assert(offsetof(UIF_HEAD, coord_kind) == 228);

// Channel header (the first 256 bytes of a channel block).
struct UIF_CHAN_HEAD {
  std::uint8_t unused0[104];
  char kind_name[16];
  std::uint8_t unused120[96];
  double scale_factor;
  double scale_offset;
  char scaling;                    // 'S': value = stored x factor + offset
  std::uint8_t unused233[23];
};

static_assert(sizeof(UIF_CHAN_HEAD) == 256);
static_assert(offsetof(UIF_CHAN_HEAD, kind_name) == 104);
static_assert(offsetof(UIF_CHAN_HEAD, scale_factor) == 216);
static_assert(offsetof(UIF_CHAN_HEAD, scale_offset) == 224);
static_assert(offsetof(UIF_CHAN_HEAD, scaling) == 232);

// One channel block (3,072 bytes).
struct UIF_CHAN_BLOCK {
  UIF_CHAN_HEAD head;
  std::int16_t index[256];         // grey level -> colour plane entry
  std::int16_t planes[3][256];     // red, green, blue
  char comments[768];
};

static_assert(sizeof(UIF_CHAN_BLOCK) == 3072);
static_assert(offsetof(UIF_CHAN_BLOCK, index) == 256);
static_assert(offsetof(UIF_CHAN_BLOCK, planes) == 768);
static_assert(offsetof(UIF_CHAN_BLOCK, comments) == 2304);

// The caller's choice for one channel of the old file (340 bytes).
struct UIF_CHAN_SEL {
  std::int32_t selected;           // non-zero: convert this channel
  std::int32_t unit_type;          // low bytes are stored
  std::int32_t unit;
  char dbf_path[260];              // the channel's dBASE table, empty for none
  char unit_name[32];
  char title[32];
  std::int32_t has_data;           // low byte becomes the new header's has_data
};

static_assert(sizeof(UIF_CHAN_SEL) == 340);
static_assert(offsetof(UIF_CHAN_SEL, unit_type) == 4);
static_assert(offsetof(UIF_CHAN_SEL, unit) == 8);
static_assert(offsetof(UIF_CHAN_SEL, dbf_path) == 12);
static_assert(offsetof(UIF_CHAN_SEL, unit_name) == 272);
static_assert(offsetof(UIF_CHAN_SEL, title) == 304);
static_assert(offsetof(UIF_CHAN_SEL, has_data) == 336);

extern "C" {

// Converts the UIF image `old_path` into the new KIF file `new_path` (which
// must not exist or be empty), taking the channels whose `selection` entry
// (one per old channel, in channel order) is selected. A channel with a
// dBASE table that has fields of its own gets a link database: the first
// such channel "<name>.MDB", each later one "<name>_<n>.MDB" (n its new
// channel number). Every channel's statistics are computed at the end.
// 0; -21 a file cannot be opened; -22 a read or write fails or an offset of
// the old header lies outside the file; -6 no channel, none selected,
// limits, cell sizes (not positive and finite) or sample type unusable,
// rows shorter than the new rows, or a new name without '.' where a link
// database is named; -3 no memory; -1/-2 stopped; else a code of KIF_NEW,
// DBF_USER_FIELDS, DB_Fix or KIF_DIM. The old file, the selection, the row
// buffer and every selected channel's table (opened, read, and for a table
// with fields of its own its records laid out as DB_Fix reads them: -63)
// are checked before the new file is made or an existing database of a new
// name is deleted, so a refused input leaves an existing empty new file and
// existing databases as they were. After a later failure (a cancel among
// them) no database it built is left behind and the new file is removed,
// or emptied again where it was there empty; the old file is only read.
KRV_API int UIF_2_KIF(const char* old_path, const char* new_path, UIF_CHAN_SEL* selection);

}  // extern "C"
