// Index of a tiled file's record chain and a bounded cache of tile rows.
//
// The index holds every complete record of the chain (offset and header) in
// chain order and lists, per band of rows, the records that reach into the
// band, so that a line read visits only the records of its row. It is built
// on first use and brought up to date whenever the file's size or time
// stamps change (looked at when the process has written a file, or when the
// last look is a few milliseconds old): a grown file is indexed from the last known record on (that
// record may have been rewritten larger), a shrunk file from the start. A
// record whose header says more than the file holds ends the chain; the
// walk goes on from there once the file has grown.
//
// Tile data are read in chunks of whole record rows (all channels) and kept
// within one band of tiles: the most sample bytes of the records that hold
// any one row, which is what a pass row by row needs. Least recently used
// chunks go first; any change of the file drops them; the memory goes with
// the cache. File time stamps are coarse, so a write that follows a read
// within the same tick leaves them unchanged: data read shortly after the
// file's last change are used only until the next look.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gis/raster/kif_file.h"
#include "gis/raster/src/kif_readahead.h"
#include "platform/base/file.h"

namespace kif {

struct TileCache {
  TileCache() = default;
  ~TileCache();
  TileCache(const TileCache&) = delete;
  TileCache& operator=(const TileCache&) = delete;

  struct Entry {
    std::int64_t pos;       // file offset of the record
    KIF_TILE_HEAD head;
    bool readable;          // its rows and columns lie within its size
    std::int64_t data_bytes;  // bytes of its samples, all channels (0 when not readable)
    std::int32_t slot;      // cache slot holding a chunk of it, or -1
  };

  // Brings the index up to date with the file: 0 or -22.
  int Refresh(plat::File& file, const KIF_HEAD& h);

  // Calls fn(entry) for every readable record that holds `row`, in chain order.
  template <typename Fn>
  void ForRow(std::int64_t row, Fn&& fn) const;

  // Address of `bytes` bytes of the record's samples from (channel, col,
  // row) on, read through the cache (or directly when a record row is too
  // large to cache); nullptr with *rc = -22 when the read fails.
  const unsigned char* Samples(plat::File& file, const KIF_HEAD& h, std::size_t entry, int channel,
                               std::int64_t col, std::int64_t row, std::size_t bytes, int* rc);

  // Forgets the cached tile data (the index stays; the buffers are kept
  // for the next reads).
  void DropData();

  // Bytes of tile data this cache may hold: one band of tiles.
  std::size_t Cap();

  // Brackets one line read: the most records any line has needed bounds
  // the number of chunks kept, so that a reader going row by row keeps
  // about two rows of tiles' chunks, never more than the band.
  void BeginLine() { line_records_ = 0; }
  void EndLine() { max_line_records_ = std::max(max_line_records_, line_records_); }

  std::vector<Entry> entries;

 private:
  struct Slot {
    std::int64_t entry = -1;  // -1: free
    std::int64_t first_row = 0;
    std::int64_t file_offset = 0;
    HeldBuffer bytes;  // not cleared: every chunk is read whole before use
    std::size_t size = 0;
    std::uint64_t used = 0;
    bool tentative = false;  // read too soon after the file's last change to be trusted later
  };

  void Add(const Entry& e);
  void RemoveLast();
  void Clear();
  void DropTentative();
  std::int32_t TakeSlot();
  bool Hold(HeldBuffer& buffer, std::size_t bytes, std::int32_t keep);
  void Free(HeldBuffer& buffer);
  void MakeRoom(std::size_t bytes, std::int32_t keep);

  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> bands_;
  std::vector<std::uint32_t> wide_;  // records reaching over too many bands
  std::vector<Slot> slots_;
  std::size_t held_ = 0;  // bytes of the slots' buffers and of direct_
  std::size_t cap_ = 0;
  bool cap_due_ = true;  // the index changed since cap_ was worked out
  std::size_t line_records_ = 0;
  std::size_t max_line_records_ = 0;
  std::uint64_t tick_ = 0;
  HeldBuffer direct_;  // part of a record line too long to read whole
  bool built_ = false;
  std::int64_t length_ = -1;
  std::int64_t stamp_ = 0;  // latest change time of the file, ns
  std::size_t tentative_count_ = 0;
  ChangeWatch watch_;
};

inline constexpr std::int64_t kBandRows = 128;
inline constexpr std::int64_t kMaxBandsPerRecord = 1024;

inline std::int64_t BandOf(std::int64_t row) {
  return row >= 0 ? row / kBandRows : -((-row + kBandRows - 1) / kBandRows);
}

template <typename Fn>
void TileCache::ForRow(std::int64_t row, Fn&& fn) const {
  static const std::vector<std::uint32_t> kNone;
  const auto it = bands_.find(BandOf(row));
  const std::vector<std::uint32_t>& band = it == bands_.end() ? kNone : it->second;
  // Both lists ascend in chain order; merge them so that later records come later.
  std::size_t a = 0, b = 0;
  while (a < band.size() || b < wide_.size()) {
    std::uint32_t i;
    if (b >= wide_.size() || (a < band.size() && band[a] < wide_[b])) {
      i = band[a++];
    } else {
      i = wide_[b++];
    }
    const Entry& e = entries[i];
    if (e.readable && row >= e.head.first_row && row <= e.head.last_row) fn(i, e);
  }
}

}  // namespace kif
