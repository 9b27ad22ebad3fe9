// Helpers of the mosaic tests: whole-file reads, literal byte access,
// settings on a projected georeference, and a writer of terrain models that
// sets every field at its literal offset.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "mosaic/mosaic_setup.h"
#include "platform/base/le.h"
#include "platform/base/tests/test_support.h"

namespace mosaictest {

using testsupport::TempDir;

using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened reads as an empty vector, the same as an empty file, so a test that
// needs the difference has to check the size.
inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Reads a fixed-width text field. The text ends at the first zero byte, or fills the whole width
// when there is none, since substr then gets npos. off + width must lie within b, as nothing
// checks it here.
inline std::string Text(const Bytes& b, std::size_t off, std::size_t width) {
  std::string s(reinterpret_cast<const char*>(b.data()) + off, width);
  return s.substr(0, s.find('\0'));
}

// The closing zero is not written, so the field ends cleanly only over bytes that are already 0. A
// text running past the end of b throws from at().
inline void PutText(Bytes& b, std::size_t off, const char* text) {
  for (std::size_t i = 0; text[i] != '\0'; ++i) b.at(off + i) = static_cast<std::uint8_t>(text[i]);
}

// A georeference built from a standard code with its prepared blocks.
struct Georef {
  GEO_REC rec{};
  LLNE_PARAMS fwd{};
  LLNE_PARAMS inv{};
  // The record has to be built before LL_NE_DATA, which takes it to fill the two blocks.
  explicit Georef(int code) {
    Geo_Rec_Build(&rec, code);
    LL_NE_DATA(&rec, &fwd, &inv);
  }
};

inline constexpr int kUtm31 = 231;  // WGS 84, UTM zone 31 north
inline constexpr int kUtm32 = 232;
inline constexpr int kGeographic = 500;  // WGS 84 longitude and latitude

// Settings of a growing side-scan mosaic in UTM 31 with square cells.
inline std::unique_ptr<MOSAIC_SETUP> MakeSetup(float cell) {
  auto s = std::make_unique<MOSAIC_SETUP>();
  // Every field not set below is 0. Clearing by bytes works only while MOSAIC_SETUP stays a plain
  // struct without members that own memory.
  std::memset(s.get(), 0, sizeof *s);
  Georef geo(kUtm31);
  s->source_georec = geo.rec;
  s->mosaic_georec = geo.rec;
  s->mosaic_forward = s->source_forward = geo.fwd;
  s->mosaic_inverse = s->source_inverse = geo.inv;
  s->cell_x = s->cell_y = cell;
  s->extent_mode = 2;
  s->kind = 0;
  return s;
}

// The main-header fields that declare what a KIF file holds, written over
// a file's bytes at their literal offsets.
struct Declared {
  std::int32_t first_col, last_col, first_row, last_row, line_bytes, data_offset;
  // Overwrites these six fields and nothing else, so a header can be made to disagree with the
  // data behind it. b needs at least 228 bytes. The offset goes to 220 and the line length to 224,
  // the reverse of their order in the struct, which matters when filling a Declared by position.
  void PutInto(Bytes& b) const {
    le::put<std::int32_t>(b.data(), 32, first_col);
    le::put<std::int32_t>(b.data(), 36, last_col);
    le::put<std::int32_t>(b.data(), 40, first_row);
    le::put<std::int32_t>(b.data(), 44, last_row);
    le::put<std::int32_t>(b.data(), 220, data_offset);
    le::put<std::int32_t>(b.data(), 224, line_bytes);
  }
};

// A terrain model (or any strip KIF file) written field by field.
struct TerrainModel {
  int first_col = 1, first_row = 1, cols = 10, rows = 10;
  double origin_x = 0, origin_y = 0, cell_x = 1, cell_y = 1;
  int bytes_per_sample = 2;
  int n_channels = 1;
  int product_flags = 0;
  int line_bytes = -1;  // -1: cols x bytes_per_sample; 0 makes a tiled header
  std::vector<std::string> kinds = {"SURFACE"};
  double scale_offset = 0, scale_divisor = 1;
  GEO_REC geo = Georef(kUtm31).rec;
  // Stored value of (column offset, row offset, 0-based channel).
  std::function<std::uint32_t(int, int, int)> value = [](int, int, int) { return 1000u; };

  // Only a negative setting is computed: 10 columns of 2 bytes give 20. A 0 is passed on as it is.
  int LineBytes() const { return line_bytes < 0 ? cols * bytes_per_sample : line_bytes; }
  // The samples follow the 3072-byte main header and one 13312-byte header per channel: 16384 for
  // one channel, 29696 for two.
  int DataOffset() const { return 3072 + 13312 * n_channels; }

  void Write(const std::string& path) const {
    const int lb = LineBytes();
    // The buffer starts as zeros, so each field not written below reads as 0. The defaults give
    // 16384 + 10 * 1 * 20 = 16584 bytes; with a line length of 0 the file ends after the headers.
    Bytes b(static_cast<std::size_t>(DataOffset()) + static_cast<std::size_t>(rows) * n_channels * lb, 0);
    PutText(b, 0, "Kor-V Image");
    PutText(b, 16, "3.1");
    PutText(b, 24, "i86");
    le::put<std::int32_t>(b.data(), 32, first_col);
    // The last column is inclusive: first column 1 and 10 columns give 10. Rows work the same way.
    le::put<std::int32_t>(b.data(), 36, first_col + cols - 1);
    le::put<std::int32_t>(b.data(), 40, first_row);
    le::put<std::int32_t>(b.data(), 44, first_row + rows - 1);
    le::put<std::int32_t>(b.data(), 48, n_channels);
    le::put<std::int16_t>(b.data(), 52, static_cast<std::int16_t>(bytes_per_sample == 1 ? 1 : 3));
    le::put<std::int16_t>(b.data(), 54, static_cast<std::int16_t>(bytes_per_sample));
    le::put<double>(b.data(), 56, origin_x);
    le::put<double>(b.data(), 64, origin_y);
    le::put<double>(b.data(), 72, cell_x);
    le::put<double>(b.data(), 80, cell_y);
    b[216] = 2;
    le::put<std::int32_t>(b.data(), 220, DataOffset());
    le::put<std::int32_t>(b.data(), 224, lb);
    le::put<std::int32_t>(b.data(), 228, 3072);
    le::put<std::int32_t>(b.data(), 232, 13312);
    le::put<std::int32_t>(b.data(), 236, 256);
    le::put<std::int32_t>(b.data(), 240, 1280);
    le::put<std::int32_t>(b.data(), 244, 1792);
    le::put<std::int32_t>(b.data(), 248, product_flags);
    // The 512 bytes from 1280 end at 1792, matching the two offsets stored at 240 and 244.
    std::memcpy(b.data() + 1280, &geo, 512);
    for (int c = 0; c < n_channels; ++c) {
      const std::size_t ch = 3072 + 13312 * static_cast<std::size_t>(c);
      // The names repeat when there are more channels than kinds: with two kinds the third channel
      // takes the first again. kinds must not be empty, since its size is the divisor.
      PutText(b, ch, kinds[static_cast<std::size_t>(c) % kinds.size()].c_str());
      le::put<std::int16_t>(b.data(), ch + 128, static_cast<std::int16_t>(bytes_per_sample == 1 ? 1 : 3));
      le::put<std::int16_t>(b.data(), ch + 130, static_cast<std::int16_t>(bytes_per_sample));
      le::put<std::int16_t>(b.data(), ch + 142, 1);
      le::put<double>(b.data(), ch + 144, scale_offset);
      le::put<double>(b.data(), ch + 152, scale_divisor);
      le::put<double>(b.data(), ch + 192, 1.0);
      le::put<double>(b.data(), ch + 200, 65535.0);
    }
    if (lb > 0) {
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n_channels; ++c) {
          for (int col = 0; col < cols; ++col) {
            // Each row holds one line per channel, one after the other. With two channels and
            // 20-byte lines, row 1 of channel 0 starts 40 bytes into the data. A line_bytes above
            // cols * bytes_per_sample leaves zeros at the line's end; a smaller one would make
            // lines overlap.
            const std::size_t at = static_cast<std::size_t>(DataOffset()) +
                                   (static_cast<std::size_t>(r) * n_channels + c) * lb +
                                   static_cast<std::size_t>(col) * bytes_per_sample;
            const std::uint32_t v = value(col, r, c);
            // Low byte first, and the bits above the sample size are dropped: 1000 is stored as E8
            // 03 in two bytes and as E8 (232) in one.
            for (int k = 0; k < bytes_per_sample; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
          }
        }
      }
    }
    WriteFile(path, b);
  }
};

}  // namespace mosaictest
