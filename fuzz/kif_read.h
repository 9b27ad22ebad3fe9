// Reads a KIF file the way a viewer does: headers and records, every line
// of every channel (within a bounded window, as a program sizes its buffers
// by what it shows), display values, a strip and the tile chain. Shared by
// the KIF target and the mosaic and terrain model targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gis/raster/kif_access.h"

namespace fuzz {

// The window read: at most this many columns and bytes a line, and rows.
inline constexpr std::int64_t kMaxColumns = 4096;
inline constexpr std::int64_t kMaxLineBytes = 64 * 1024;
inline constexpr std::int64_t kMaxRows = 64;

inline void ReadChannel(C_KIF& k, const KIF_HEAD& h) {
  KIF_CHAN_HEAD chan;
  if (k.GetChanHeader(&chan) != 0) return;
  const int sample = k.GetBufBytes(1);
  if (sample <= 0) return;
  const std::int64_t width = std::min({std::int64_t{h.last_col} - h.first_col + 1, kMaxColumns,
                                       std::max<std::int64_t>(1, kMaxLineBytes / sample)});
  const std::int64_t rows = std::min<std::int64_t>(std::int64_t{h.last_row} - h.first_row + 1, kMaxRows);
  if (width <= 0 || rows <= 0) return;
  const int count = static_cast<int>(width);
  std::vector<char> line(static_cast<std::size_t>(k.GetBufBytes(count)));
  std::vector<unsigned char> colours(static_cast<std::size_t>(count));
  for (std::int64_t r = 0; r < rows; ++r) {
    const int row = static_cast<int>(h.first_row + r);
    k.GetLine(h.first_col, row, line.data(), count);
    k.GetColor(h.first_col, row, colours.data(), count);
  }
  tagKIF_LIMITS window{h.first_col, static_cast<std::int32_t>(h.first_col + width - 1), h.first_row,
                       static_cast<std::int32_t>(h.first_row + rows - 1)};
  if (k.SetStripLimits(&window) == 0) {
    while (k.GetStrip(line.data(), count) > 0) {
    }
  }
  k.GetPercentDone();
}

inline void ReadTiles(C_KIF& k, std::int64_t file_size) {
  KIF_TILE_HEAD t;
  if (k.GetTileHeader(&t) != 0) return;
  std::vector<char> data(static_cast<std::size_t>(file_size));
  LONG pos = 0;
  // A chain visits each record once; the bound only keeps a broken reader
  // from hanging the fuzzer.
  for (std::int64_t i = 0; i <= file_size / 108 + 1; ++i) {
    LONG here = pos;
    char* out = data.data();
    KIF_TILE_HEAD head;
    const int rc = k.ReadTileData(here, &head, &out);
    if (rc != 0) break;
    pos = head.next;
  }
}

inline void ReadKif(const char* path, std::int64_t file_size) {
  C_KIF k;
  if (k.Open(path, 1, 0, nullptr) != 0) return;
  KIF_HEAD h;
  k.GetMainHeader(&h);
  GEO_REC geo;
  k.GetGeoRec(&geo);
  std::vector<char> comments(1024);
  k.GetMainComments(comments.data());
  for (int ch = 1; ch <= std::min(h.n_channels, 4); ++ch) {
    if (k.SetCurrentChannel(ch) != 0) break;
    k.GetChanComments(comments.data());
    short lut[3][256];
    k.GetLUT(lut);
    std::vector<THM_TABLE> classes(256);
    k.GetThematic(classes.data());
    ULONG histogram[256];
    k.GetFrequency(histogram);
    double area[256];
    k.GetArea(area);
    ReadChannel(k, h);
  }
  ReadTiles(k, file_size);
}

}  // namespace fuzz
