// Test-side writer of KIF files: every field is set at its literal offset,
// independently of the production records, so that a wrong offset in the
// library cannot hide behind the same wrong offset here.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/byte_writer.h"
#include "testing/temp_folder.h"

namespace kiftest {

using krv_testing::Bytes;

inline constexpr std::size_t kHeadBytes = 3072;
inline constexpr std::size_t kChanBytes = 13312;
inline std::size_t ChanAt(int ch) { return kHeadBytes + kChanBytes * (ch - 1); }

// The main header of a file made by this system, at literal offsets.
struct Head {
  std::string version = "3.1";
  std::int32_t first_col = 1, last_col = 4, first_row = 1, last_row = 3, n_channels = 1;
  std::int16_t data_type = 1, bytes_per_sample = 1;
  double origin_x = 0, origin_y = 0, cell_x = 1, cell_y = 1;
  std::uint8_t coord_kind = 2;
  std::int32_t line_bytes = -1;  // -1: bytes_per_sample x width; 0: tiled
  std::int32_t product_flags = 0;
  std::string x_name = "Easting", y_name = "Northing", unit = "meters";
};

inline std::int32_t DataOffset(const Head& h) { return static_cast<std::int32_t>(ChanAt(h.n_channels + 1)); }
inline std::int32_t LineBytes(const Head& h) {
  return h.line_bytes >= 0 ? h.line_bytes : h.bytes_per_sample * (h.last_col - h.first_col + 1);
}

// Header, comment, reserved and channel blocks (channel blocks zero); strip
// files get their zero data area.
inline Bytes MakeFile(const Head& h) {
  Bytes b(static_cast<std::size_t>(DataOffset(h)));
  b.text(0, "Kor-V Image");
  b.text(16, h.version);
  b.text(24, "i86");
  b.i32(32, h.first_col);
  b.i32(36, h.last_col);
  b.i32(40, h.first_row);
  b.i32(44, h.last_row);
  b.i32(48, h.n_channels);
  b.i16(52, h.data_type);
  b.i16(54, h.bytes_per_sample);
  b.f64(56, h.origin_x);
  b.f64(64, h.origin_y);
  b.f64(72, h.cell_x);
  b.f64(80, h.cell_y);
  b.text(88, h.x_name);
  b.text(120, h.y_name);
  b.text(152, h.unit);
  b.text(184, h.unit);
  b.u8(216, h.coord_kind);
  b.i32(220, DataOffset(h));
  b.i32(224, LineBytes(h));
  b.i32(228, 3072);
  b.i32(232, 13312);
  b.i32(236, 256);
  b.i32(240, 1280);
  b.i32(244, 1792);
  b.i32(248, h.product_flags);
  const std::size_t rows = static_cast<std::size_t>(h.last_row - h.first_row + 1);
  b.resize(b.size() + rows * static_cast<std::size_t>(LineBytes(h)) * h.n_channels);
  return b;
}

// A version 3.1 channel header.
struct Chan {
  std::string kind_name{}, title{}, description{};
  std::int16_t data_type = 1, bytes_per_sample = 1;
  double valid_min = 0, valid_max = 0;
  std::uint8_t unit_type = 255, has_label = 0, has_database = 0;
};

inline void PutChan(Bytes& b, int ch, const Chan& c) {
  const std::size_t at = ChanAt(ch);
  b.text(at + 0, c.kind_name);
  b.text(at + 32, c.title);
  b.text(at + 96, c.description);
  b.i16(at + 128, c.data_type);
  b.i16(at + 130, c.bytes_per_sample);
  b.u8(at + 133, c.has_database);
  b.u8(at + 138, c.unit_type);
  b.f64(at + 192, c.valid_min);
  b.f64(at + 200, c.valid_max);
  b.u8(at + 251, c.has_label);
}

// A version 3.0 channel header (no data type of its own: the main
// header's applies).
struct Chan30 {
  std::string title{};
  double valid_min = 0, valid_max = 0;
  std::uint8_t unit_type = 0;
};

inline void PutChan30(Bytes& b, int ch, const Chan30& c) {
  const std::size_t at = ChanAt(ch);
  b.text(at + 32, c.title);
  b.f64(at + 184, c.valid_min);
  b.f64(at + 192, c.valid_max);
  b.u8(at + 204, c.unit_type);
}

// Turns a file into version 3.0, channel `ch`'s header in the 3.0 layout
// (its other fields zero).
inline void MakeVersion30(Bytes& b, int ch, const Chan30& c) {
  b.text(16, "3.0");
  for (std::size_t i = 0; i < 256; ++i) b.u8(ChanAt(ch) + i, 0);
  PutChan30(b, ch, c);
}

// Appends a tile record (108-byte header at literal offsets, then `data`)
// and links it to the previous record; returns its offset.
inline std::size_t AppendTile(Bytes& b, std::size_t prev, std::int32_t fc, std::int32_t lc, std::int32_t fr,
                              std::int32_t lr, std::int32_t line_bytes, const std::vector<std::uint8_t>& data) {
  const std::size_t at = b.size();
  const auto size = static_cast<std::int32_t>(108 + data.size());
  b.resize(at + 108 + data.size());
  b.i32(at + 0, fc);
  b.i32(at + 4, lc);
  b.i32(at + 8, fr);
  b.i32(at + 12, lr);
  b.i32(at + 16, line_bytes);
  b.i32(at + 20, size);
  b.i32(at + 24, static_cast<std::int32_t>(at + size));
  b.i32(at + 28, static_cast<std::int32_t>(prev));
  if (!data.empty()) std::memcpy(&b.data()[at + 108], data.data(), data.size());
  return at;
}

// Decodes one row of one channel of a tiled file from its bytes alone:
// walks the chain from the data offset, later records over earlier ones,
// only samples inside the valid range.
template <typename T>
std::vector<T> DecodeTiledRow(const Bytes& f, int channel, int col, int row, int count, T background) {
  const auto data_offset = static_cast<std::size_t>(f.get<std::int32_t>(220));
  const int n_channels = f.get<std::int32_t>(48);
  const int bps = f.get<std::int16_t>(54);
  const double lo = f.get<double>(ChanAt(channel) + 192);
  const double hi = f.get<double>(ChanAt(channel) + 200);
  std::vector<T> out(static_cast<std::size_t>(count), background);
  std::size_t pos = data_offset;
  while (pos + 108 <= f.size()) {
    const int fc = f.get<std::int32_t>(pos), lc = f.get<std::int32_t>(pos + 4);
    const int fr = f.get<std::int32_t>(pos + 8), lr = f.get<std::int32_t>(pos + 12);
    const int line = f.get<std::int32_t>(pos + 16);
    const int size = f.get<std::int32_t>(pos + 20);
    if (row >= fr && row <= lr) {
      for (int c = std::max(col, fc); c <= std::min(col + count - 1, lc); ++c) {
        const std::size_t at = pos + 108 + static_cast<std::size_t>(((row - fr) * n_channels + channel - 1) * line) +
                               static_cast<std::size_t>((c - fc) * bps);
        const T v = f.get<T>(at);
        if (static_cast<double>(v) >= lo && static_cast<double>(v) <= hi) out[static_cast<std::size_t>(c - col)] = v;
      }
    }
    pos += static_cast<std::size_t>(size);
  }
  return out;
}

// A QAF file at literal offsets: main header, zero channel blocks and a zero
// sample area (pixel-interleaved rows).
struct QafHead {
  std::string version = "3.0";
  std::int32_t first_col = 1, last_col = 4, first_row = 1, last_row = 3, n_channels = 1;
  std::int16_t sample_type = 1, bytes_per_sample = 1;
  double origin_x = 0, origin_y = 0, cell_x = 1, cell_y = 1;
  std::int16_t coord_kind = 2;
};

inline std::int32_t QafDataOffset(const QafHead& h) { return 3072 + 4096 * h.n_channels; }
inline std::int32_t QafLineBytes(const QafHead& h) {
  return h.n_channels * h.bytes_per_sample * (h.last_col - h.first_col + 1);
}
// File offset of channel n's sample of cell (c, r).
inline std::size_t QafSampleAt(const QafHead& h, int c, int r, int n) {
  return static_cast<std::size_t>(QafDataOffset(h)) + static_cast<std::size_t>(r - h.first_row) * QafLineBytes(h) +
         static_cast<std::size_t>((c - h.first_col) * h.n_channels + (n - 1)) * h.bytes_per_sample;
}

inline Bytes MakeQaf(const QafHead& h) {
  Bytes b(static_cast<std::size_t>(QafDataOffset(h)) +
          static_cast<std::size_t>(h.last_row - h.first_row + 1) * QafLineBytes(h));
  b.text(0, "Nevira BIP Image");
  b.text(16, h.version);
  b.text(24, "80i86");
  b.i32(32, h.first_col);
  b.i32(36, h.last_col);
  b.i32(40, h.first_row);
  b.i32(44, h.last_row);
  b.i32(48, h.n_channels);
  b.i16(52, h.sample_type);
  b.i16(54, h.bytes_per_sample);
  b.f64(56, h.origin_x);
  b.f64(64, h.origin_y);
  b.f64(72, h.cell_x);
  b.f64(80, h.cell_y);
  b.i16(216, h.coord_kind);
  b.i32(220, QafDataOffset(h));
  b.i32(224, QafLineBytes(h));
  b.i32(228, 3072);
  b.i32(232, 4096);
  b.i32(236, 256);
  b.i32(240, 1280);
  b.i32(244, 1792);
  return b;
}

// Valid range of a QAF channel (doubles at 184 and 192 of its block).
inline void PutQafRange(Bytes& b, int ch, double vmin, double vmax) {
  b.f64(3072 + 4096 * static_cast<std::size_t>(ch - 1) + 184, vmin);
  b.f64(3072 + 4096 * static_cast<std::size_t>(ch - 1) + 192, vmax);
}

inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data().data()), static_cast<std::streamsize>(b.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Bytes(std::vector<std::uint8_t>{});
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return Bytes(std::move(bytes));
}

inline bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// How far this process's peak resident memory has grown since the object
// was made, in kB (Linux: making it resets the peak to the present size).
class PeakGrowth {
 public:
  PeakGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = StatusKb("VmRSS");
  }
  long kb() const { return StatusKb("VmHWM") - start_; }

 private:
  static long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    }
    return 0;
  }
  long start_ = 0;
};

// A fresh folder per test, removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  krv_testing::TempFolder folder_;
  std::string dir_ = folder_.path();
};

}  // namespace kiftest
