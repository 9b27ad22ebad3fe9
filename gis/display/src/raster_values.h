// Shared by the KIF and QAF renderers: the draw area of a render, the grid
// of a file on the map, and the mapping of samples to display values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gis/display/gis_records.h"

namespace krv::display {

// Stores the draw area of the current view in the context (the window
// pixels the view covers, centred); false when the view is unset.
bool SetDrawArea(IMAGE_CONTEXT* ctx);

// The grid of a raster file on the map. A file without georeference
// (coordinate kind 0) is drawn upright with its cells numbered from the
// map origin: cell (c, r) at x = c, y = -r, first row at the top.
struct FileGrid {
  double origin_x, origin_y, cell_x, cell_y;
};
FileGrid GridOf(int coord_kind, double origin_x, double origin_y, double cell_x, double cell_y);

// Map edges of the cells first..last of a grid: x from the left edge of
// `first_col` to the right edge of `last_col`, y from the top edge of
// `first_row` down to the bottom edge of `last_row`.
struct Edges {
  double left, right, top, bottom;
};
Edges EdgesOf(const FileGrid& g, std::int64_t first_col, std::int64_t last_col, std::int64_t first_row,
              std::int64_t last_row);

// Tag of a written line: entry, identify kind and plane.
inline int LineTag(int entry, int kind, int plane) {
  return static_cast<int>((static_cast<std::uint32_t>(entry) & 0xFFFF) |
                          ((static_cast<std::uint32_t>(kind) & 0xFF) << 16) |
                          ((static_cast<std::uint32_t>(plane) & 0xFF) << 24));
}

// Sample layouts of both file formats.
enum class SampleFormat { U8, S8, U16, S16, U32, S32, F32, F64 };

// Turns samples into display values 1..255 (0 = not drawn) for a channel's
// valid range [vmin, vmax].
class ValueMapper {
 public:
  // KIF data types 1 to 8; false for any other type.
  bool ForKif(int data_type, double vmin, double vmax);
  // QAF sample types 1, 11, 2, 12, 4, 14, -4, -8; false for any other.
  bool ForQaf(int sample_type, double vmin, double vmax);

  int bytes() const { return bytes_; }
  // Display value of every raw 8- or 16-bit sample (bytes() 1 or 2), indexed
  // by the sample's unsigned bits; null for wider samples.
  const std::uint8_t* Table() const { return table_.empty() ? nullptr : table_.data(); }
  // Writes the background sample of the format into out (bytes() bytes).
  void Background(void* out) const;

  std::uint8_t Map(const unsigned char* sample) const {
    switch (bytes_) {
      case 1: return table_[sample[0]];
      case 2: {
        std::uint16_t raw;
        std::memcpy(&raw, sample, 2);
        return table_[raw];
      }
      default: return MapWide(sample);
    }
  }

 private:
  void Build(SampleFormat f, bool qaf, double vmin, double vmax);
  std::uint8_t MapValue(double s) const;
  std::uint8_t MapWide(const unsigned char* sample) const;

  SampleFormat format_ = SampleFormat::U8;
  int bytes_ = 1;
  bool qaf_ = false;
  double vmin_ = 0, vmax_ = 0, k_ = 0;
  std::int64_t lo_ = 0, hi_ = 0;  // integer bounds
  std::vector<std::uint8_t> table_;  // display value of every 8- or 16-bit sample
};

}  // namespace krv::display
