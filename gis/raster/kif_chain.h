// The tile chain of tiled KIF files and row reads of strip and tiled files:
// the one place that walks the chain of tile records, appends a record to
// it and reads a row segment of one channel. Every library that reads or
// writes KIF image data goes through these.
//
// A tiled file (line_bytes 0) holds from data_offset on a chain of records,
// each a KIF_TILE_HEAD and the tile's samples; `next` leads to the following
// record, `prev` back to the one before. A record counts only when the file
// holds all of it: a record still being appended (or cut short) ends the
// chain before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gis/krv_export.h"
#include "gis/raster/kif_file.h"
#include "platform/base/file.h"

namespace kif {

// Walks the whole records of a chain, in chain order, on a borrowed
// descriptor of a file of `length` bytes, from the record at `start` on.
// With `wholeOnly` false a record whose header can be read is taken even
// when the file does not hold all of its samples (a reader that reads
// through it then fails instead of showing older data).
class KRV_API TileChain {
 public:
  TileChain(int fd, std::int64_t start, std::int64_t length, bool wholeOnly = true)
      : fd_(fd), next_(start), length_(length), wholeOnly_(wholeOnly) {}

  // Reads the next record: true with pos() and head() set; false at the end
  // of the chain (no room for a record header, a record the file does not
  // hold whole, a `next` that does not lead forward) or when a read failed
  // (failed()).
  bool Next();
  std::int64_t pos() const { return pos_; }
  const KIF_TILE_HEAD& head() const { return head_; }
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::int64_t next_;
  std::int64_t length_;
  bool wholeOnly_;
  std::int64_t pos_ = -1;
  KIF_TILE_HEAD head_{};
  bool failed_ = false;
};

// The end of a chain walked from `start`: the offset of its last whole
// record (0 when it has none) and where that record ends (`start` when
// none), which is where the next record goes. False when a read failed.
struct ChainEnd {
  std::int64_t last = 0;
  std::int64_t end = 0;
};
KRV_API bool FindChainEnd(int fd, std::int64_t start, ChainEnd* out);

// Writes a tile record at `at`, the end of the chain whose last record is
// at `prev` (0: none): fills in the header's size, prev and next, then
// writes the `bytes` bytes of samples and after them the header, so that a
// reader never finds a whole record whose samples are still missing. A
// record placed over the chain's last record (`at` its offset, `prev` its
// prev) replaces it. False, with nothing written, when `at` lies past the
// file's end (a chain never starts or ends beyond the file) or the record
// would not end within the chain's 32-bit offsets; false when a write
// failed, the file then cut back to `at` so that no part of the record
// remains.
KRV_API bool AppendTile(int fd, std::int64_t at, std::int64_t prev, KIF_TILE_HEAD* head, const void* samples,
                        std::size_t bytes);

// Row-segment reads of one channel of a strip or tiled file on a borrowed
// descriptor. A tiled file's chain is walked when the reader is bound and
// again when the file has changed since (its identity, size or time stamps,
// or a write by this process).
class KRV_API LineReader {
 public:
  // Binds the reader to a descriptor and its headers; `channel` is 1-based.
  // For a tiled file walks the chain, taking records by their headers
  // (TileChain's `wholeOnly` false): -22 when not even the first record
  // can be read. A reader bound to the same descriptor, headers and
  // channel of an unchanged file keeps its chain.
  int open(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel);

  // Reads `count` samples of row `row` from column `firstCol` into dst:
  // 0, -3 (no memory), -6 (bad request) or -22 (read failure). Strip rows
  // are copied as stored; tiled rows start as the channel type's
  // background and take the valid samples of every record over them. A
  // tiled file's channel of a type that is not known leaves dst untouched
  // (0); one whose type does not match the file's sample size gives -6.
  int read(int firstCol, int row, void* dst, int count);

 private:
  struct Tile {
    KIF_TILE_HEAD head;
    std::int64_t pos;  // offset of the tile record
  };

  bool bound(int fd, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel) const;
  int readStrip(int firstCol, int row, void* dst, int count);
  int readTiled(int firstCol, int row, void* dst, int count);

  int fd_ = -1;
  KIF_HEAD head_{};
  KIF_CHAN_HEAD chan_{};
  int channel_ = 1;
  plat::FileStamp stamp_{};
  std::uint64_t changes_ = 0;
  std::vector<Tile> tiles_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace kif
