// QAF raster files: the older georeferenced raster format with
// pixel-interleaved samples (all channels of a cell stored together).
//
// File layout:
//   0      tagQAF_HEAD main header (256 bytes)
//   256    comments (1024 bytes)
//   1280   GEO_REC in the older layout (512 bytes)
//   1792   zero (256 bytes)
//   2048   the creator's record (256 bytes)
//   2304   zero (768 bytes)
//   3072   one 4096-byte channel block per channel
//   then   the samples: row r at data_offset + (r - first_row) x line_bytes;
//          cell c at (c - first_col) x channels x bytes per sample in it;
//          channel n's sample at (n - 1) x bytes per sample in the cell
// Channel block: 0 tagQAF_CHANHEAD (256), 256 look-up table (1536), 1792
// zero (1536), 3328 equalisation record (256), 3584 product records (512).
//
// Results: 0 (or a size, a coordinate kind); -1/-2 quit/cancel, -6 bad
// argument, -120 cannot create, -121 cannot open, -122 file I/O failed,
// -123 not a QAF file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geodesy/geo_rec.h"
#include "gis/krv_export.h"
#include "gis/raster/kif_file.h"
#include "platform/base/file.h"

// Main header (256 bytes at offset 0).
struct tagQAF_HEAD {
  char banner[16];                 // "Nevira BIP Image", all 16 bytes, no terminator
  char version[8];                 // "3.0"
  char cpu[8];                     // "80i86"
  std::int32_t first_col;          // stored columns, absolute grid indices
  std::int32_t last_col;
  std::int32_t first_row;          // stored rows
  std::int32_t last_row;
  std::int32_t n_channels;
  std::int16_t sample_type;        // 1, 11, 2, 12, 4, 14 integers; -4, -8 floats
  std::int16_t bytes_per_sample;
  double origin_x;                 // map x of the centre of column 0
  double origin_y;                 // map y of the centre of row 0
  double cell_x;
  double cell_y;
  char x_name[32];
  char y_name[32];
  char x_unit[32];
  char y_unit[32];
  std::int16_t coord_kind;         // 0 none, 1 geographic, 2 projected
  std::uint8_t proj_class;         // 0, 1, 2, 4, 5, 6, 7, 10 or 11
  std::uint8_t reserved;
  std::int32_t data_offset;        // 3072 + 4096 x channels
  std::int32_t line_bytes;         // channels x bytes per sample x width
  std::int32_t chan_offset;        // 3072
  std::int32_t chan_size;          // 4096
  std::int32_t comment_offset;     // 256
  std::int32_t georec_offset;      // 1280
  std::int32_t reserved_offset;    // 1792
  std::int32_t zero[2];
};

static_assert(sizeof(tagQAF_HEAD) == 256);
static_assert(offsetof(tagQAF_HEAD, version) == 16 && offsetof(tagQAF_HEAD, cpu) == 24);
static_assert(offsetof(tagQAF_HEAD, first_col) == 32 && offsetof(tagQAF_HEAD, n_channels) == 48);
static_assert(offsetof(tagQAF_HEAD, sample_type) == 52 && offsetof(tagQAF_HEAD, bytes_per_sample) == 54);
static_assert(offsetof(tagQAF_HEAD, origin_x) == 56 && offsetof(tagQAF_HEAD, cell_y) == 80);
static_assert(offsetof(tagQAF_HEAD, x_name) == 88 && offsetof(tagQAF_HEAD, y_unit) == 184);
static_assert(offsetof(tagQAF_HEAD, coord_kind) == 216 && offsetof(tagQAF_HEAD, proj_class) == 218);
static_assert(offsetof(tagQAF_HEAD, data_offset) == 220 && offsetof(tagQAF_HEAD, line_bytes) == 224);
static_assert(offsetof(tagQAF_HEAD, chan_offset) == 228 && offsetof(tagQAF_HEAD, chan_size) == 232);
static_assert(offsetof(tagQAF_HEAD, comment_offset) == 236 && offsetof(tagQAF_HEAD, georec_offset) == 240);
static_assert(offsetof(tagQAF_HEAD, reserved_offset) == 244 && offsetof(tagQAF_HEAD, zero) == 248);

// Channel header (256 bytes at the start of each channel block), laid out
// like the channel header of version 3.0 KIF files; the byte at 128 is 255
// in a new block.
using tagQAF_CHANHEAD = KIF_CHAN_HEAD_30;

// The creator's equalisation record, stored unchanged in each channel block.
struct tagEQHEAD {
  std::uint8_t bytes[256];
};

namespace qaf {

inline constexpr char kBanner[16] = {'N', 'e', 'v', 'i', 'r', 'a', ' ', 'B', 'I', 'P', ' ', 'I', 'm', 'a', 'g', 'e'};
inline constexpr char kVersion[] = "3.0";
inline constexpr char kCpu[] = "80i86";
inline constexpr std::int32_t kChanOffset = 3072;
inline constexpr std::int32_t kChanSize = 4096;
inline constexpr std::int32_t kBlockLut = 256;
inline constexpr std::int32_t kBlockEq = 3328;
inline constexpr std::int32_t kBlockProducts = 3584;

// Bytes of one sample of a sample type, 0 for a type outside the table.
constexpr int SampleBytes(int type) {
  switch (type) {
    case 1: case 11: return 1;
    case 2: case 12: return 2;
    case 4: case 14: case -4: return 4;
    case -8: return 8;
    default: return 0;
  }
}

}  // namespace qaf

// One channel of a QAF file opened as an object. I/O is positional.
class KRV_API C_QAF {
 public:
  C_QAF();
  ~C_QAF();
  C_QAF(const C_QAF&) = delete;
  C_QAF& operator=(const C_QAF&) = delete;

  // Opens read-write when write is non-zero, else read-only; checks the
  // banner, version "3.0" and processor tag "80i86" and the channel.
  int Open(const char* path, int channel, int write);
  int Close();
  int SetCurrentChannel(int channel);

  void GetMainHeader(tagQAF_HEAD* out);
  // Records of the current channel's block: 256, 256, 1536, 512 and 512 bytes.
  // A record the header places past the end of the file is neither read nor
  // written: -122.
  int GetChanHeader(void* out);
  int GetEqRecord(void* out);
  int GetLUT(void* out);
  int GetProductRecords(void* out);
  int SetProductRecords(void* records);
  // The 512 bytes at offset 1280, as stored.
  int GetGeoRec(void* out);

  // Reads `count` cells of `row` from column `col`. raw 1: every channel's
  // samples of each cell, as stored (count x channels samples); raw 0: the
  // current channel's sample of each cell (count samples).
  int GetLine(int col, int row, float* buf, int count, int raw);

 private:
  int BlockIo(std::int64_t at, void* data, std::size_t bytes, bool write);

  plat::File file_;
  int channel_ = 1;
  tagQAF_HEAD head_{};
  std::vector<unsigned char> line_;  // one row segment of all channels
};

extern "C" {

// Writes (write != 0) or reads the file's GEO_REC; a read record is brought
// into the current layout. Returns the header's coordinate kind; -123 for
// a negative kind, -122 when the header places the record past the file's
// end (nothing written either way).
KRV_API int QAF_GEO(int write, GEO_REC* rec, const char* path);

// Reads or writes a channel's look-up table; -122 (and nothing written)
// when the header places the table past the file's end.
KRV_API int QAF_LUT(int write, int channel, short lut[3][256], const char* path);

// Creates a QAF file (when none of that name exists) and writes the block of
// one channel; returns the file size. The caller's head receives the
// layout fields (new file) or the file's header (existing file). An
// existing file whose header places the block past its end, or declares a
// size no result holds (negative or past 2 GiB), is left as it is: -122.
KRV_API int QAF_NEW(const char* path, tagQAF_HEAD* head, int channel, void* eq, void* georec, void* comments,
                    void* extra);

}  // extern "C"
