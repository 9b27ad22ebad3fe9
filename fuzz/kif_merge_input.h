// The inputs of the kif_merge fuzz target: small 8-bit side-scan mosaics
// (or 16-bit terrain surfaces) on the world grid of 1 m cells, as strip or
// tiled files. One mosaic is the valid partner of every fuzzed input; the
// others are its seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gis/raster/kif_file.h"

namespace fuzz {

// Builds a complete one-channel raster file as a byte vector, without touching the disk.
// MergeMosaic fills the main header and channel record, copies them into a zeroed header area,
// then appends 16 x 16 samples, either as fixed-length lines or behind a single tile header.
inline constexpr std::int32_t kMergeCol = 21001001;
inline constexpr std::int32_t kMergeRow = 20994001;
inline constexpr int kMergeSide = 16;

inline std::vector<std::uint8_t> MergeMosaic(bool tiled, std::int32_t shift, bool surface = false) {
  KIF_HEAD h{};
  std::strcpy(h.banner, kif::kBanner);
  std::strcpy(h.version, kif::kVersion);
  std::strcpy(h.cpu, kif::kCpu);
  // One shift moves both column and row: a shift of 4 leaves a 12 x 12 overlap with the unshifted
  // square.
  h.first_col = kMergeCol + shift, h.last_col = h.first_col + kMergeSide - 1;
  h.first_row = kMergeRow + shift, h.last_row = h.first_row + kMergeSide - 1;
  const std::int16_t bytes = surface ? 2 : 1;
  h.n_channels = 1, h.data_type = surface ? 3 : 1, h.bytes_per_sample = bytes;
  h.origin_x = -21000000.5, h.origin_y = 21000000.5, h.cell_x = h.cell_y = 1;
  h.coord_kind = 2;
  h.data_offset = static_cast<std::int32_t>(kif::DataOffset(1));
  h.line_bytes = tiled ? 0 : 512;
  h.chan_offset = kif::kChanOffset, h.chan_size = kif::kChanSize, h.comment_offset = kif::kCommentOffset;
  h.georec_offset = kif::kGeoRecOffset, h.reserved_offset = kif::kReservedOffset, h.product_flags = 2;
  KIF_CHAN_HEAD c{};
  std::strcpy(c.kind_name, surface ? "SURFACE" : "NARIX GEO_ENCODE");
  c.data_type = h.data_type, c.bytes_per_sample = bytes, c.valid_min = 1, c.valid_max = surface ? 65535 : 255;
  std::vector<std::uint8_t> b(static_cast<std::size_t>(h.data_offset), 0);
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + kif::kChanOffset, &c, sizeof c);
  // A strip line takes 512 bytes though samples fill only 16 or 32 of them; the rest stay zero.
  // Tile lines are packed.
  const std::size_t line = tiled ? kMergeSide * bytes : 512;
  std::size_t at = b.size();
  if (tiled) {
    KIF_TILE_HEAD t{};
    t.first_col = h.first_col, t.last_col = h.last_col, t.first_row = h.first_row, t.last_row = h.last_row;
    t.line_bytes = kMergeSide * bytes;
    t.size = static_cast<std::int32_t>(sizeof t + line * kMergeSide);
    // The link equals the length of the finished file, since nothing follows this one tile.
    t.next = static_cast<std::int32_t>(at) + t.size;
    b.resize(at + sizeof t);
    std::memcpy(b.data() + at, &t, sizeof t);
    at = b.size();
  }
  b.resize(at + line * kMergeSide, 0);
  // The pattern runs over bytes, not samples, and peaks at 198, so the modulus never wraps it. The
  // first 8-bit sample is 0, below valid_min.
  for (std::size_t r = 0; r < kMergeSide; ++r)
    for (std::size_t k = 0; k < kMergeSide * static_cast<std::size_t>(bytes); ++k)
      b[at + r * line + k] = static_cast<std::uint8_t>((r * 7 + k * 3) % 200);
  return b;
}

}  // namespace fuzz
