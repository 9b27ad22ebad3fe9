// Test-side writer of UIF images: every field is set at its literal offset,
// independently of the production records.
//
// Layout written: main header at 0, comment text in block 2 (256), the
// georeference in block 5 (1024), channel n's block at block index
// 10 + 12 (n - 1), samples from 7,680 + 3,072 x channels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/byte_writer.h"

namespace uiftest {

using krv_testing::Bytes;

struct Head {
  std::int32_t row_bytes = 6;
  std::int32_t first_row = 1, last_row = 3, first_col = 1, last_col = 4;
  std::int32_t n_channels = 3;
  std::int32_t sample_type = 1;
  double origin_y = 5000.0, origin_x = 2000.0;
  float cell_y = 2.0f, cell_x = 0.5f;
  std::string y_name = "  North  ", x_name = " East";  // x starts with a blank
  std::int32_t comment_block = 2, georec_block = 5, chan_block = 10, chan_stride = 12;
  std::uint8_t coord_kind = 1;
};

inline std::size_t ChanAt(const Head& h, int n) {
  return static_cast<std::size_t>((h.chan_block + h.chan_stride * (n - 1)) * 256);
}
inline std::size_t DataAt(const Head& h) { return 7680 + 3072 * static_cast<std::size_t>(h.n_channels); }
// Start of old channel n's row of row r.
inline std::size_t RowAt(const Head& h, int n, int r) {
  return DataAt(h) + (static_cast<std::size_t>(r - h.first_row) * h.n_channels + (n - 1)) * h.row_bytes;
}

inline Bytes MakeUif(const Head& h) {
  Bytes b(DataAt(h) + static_cast<std::size_t>(h.last_row - h.first_row + 1) * h.n_channels * h.row_bytes);
  b.i32(12, h.row_bytes);
  b.i32(16, h.first_row);
  b.i32(20, h.last_row);
  b.i32(24, h.first_col);
  b.i32(28, h.last_col);
  b.i32(32, h.n_channels);
  b.i32(36, h.sample_type);
  b.f64(40, h.origin_y);
  b.f64(48, h.origin_x);
  b.f32(56, h.cell_y);
  b.f32(60, h.cell_x);
  b.text(64, h.y_name);
  b.text(80, h.x_name);
  b.i32(172, h.comment_block);
  b.i32(180, h.georec_block);
  b.i32(184, h.chan_block);
  b.i32(188, h.chan_stride);
  b.u8(228, h.coord_kind);
  return b;
}

// Channel header fields and the main comment text.
struct Chan {
  std::string kind = "  SONAR ";
  double factor = 0, offset = 0;
  char scaling = ' ';
  std::string comment;
};

inline void PutChan(Bytes& b, const Head& h, int n, const Chan& c) {
  const std::size_t at = ChanAt(h, n);
  b.text(at + 104, c.kind);
  b.f64(at + 216, c.factor);
  b.f64(at + 224, c.offset);
  b.u8(at + 232, static_cast<std::uint8_t>(c.scaling));
  b.text(at + 2304, c.comment);
}

// Index table entry i and colour plane p (0 red, 1 green, 2 blue) entry i.
inline void PutIndex(Bytes& b, const Head& h, int n, int i, std::int16_t v) { b.i16(ChanAt(h, n) + 256 + 2 * i, v); }
inline void PutPlane(Bytes& b, const Head& h, int n, int p, int i, std::int16_t v) {
  b.i16(ChanAt(h, n) + 768 + 512 * p + 2 * i, v);
}

inline void PutMainComment(Bytes& b, const Head& h, const std::string& text) {
  b.text(static_cast<std::size_t>((h.comment_block - 1) * 256), text);
}

}  // namespace uiftest
