// Row-segment reads of one channel of a strip or tiled KIF file, shared by
// GetLine and the GeoTIFF export. A tiled file's chain of tile headers is
// walked once when the reader is set up; every row read then visits the
// tiles from that list.
#pragma once

#include <cstdint>
#include <vector>

#include "gis/raster/kif_file.h"

namespace kifutil {

class LineReader {
 public:
  // Binds the reader to a file descriptor and its headers; `channel` is
  // 1-based. For a tiled file walks the tile chain: -22 when the first tile
  // header cannot be read. The chain ends at a `next` of 0, at a record that
  // cannot be read whole, or at a `next` that does not lead forward.
  int open(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel);

  // Reads `count` samples of row `row` from column `firstCol` into dst
  // (GetLine's rules); 0, -3, -6 or -22.
  int read(int firstCol, int row, void* dst, int count);

 private:
  struct Tile {
    KIF_TILE_HEAD head;
    std::int64_t pos;  // offset of the tile record
  };

  int readStrip(int firstCol, int row, void* dst, int count);
  int readTiled(int firstCol, int row, void* dst, int count);

  int fd_ = -1;
  KIF_HEAD head_{};
  KIF_CHAN_HEAD chan_{};
  int channel_ = 1;
  std::vector<Tile> tiles_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace kifutil
