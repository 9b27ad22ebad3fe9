// Index of a tiled file's record chain and a bounded cache of tile rows.
#include "gis/raster/src/kif_tiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "gis/raster/kif_chain.h"
#include "gis/raster/src/kif_io.h"

namespace kif {

namespace {

// A record row (all channels) longer than this is not read whole: its
// lines are read one at a time, straight from the file.
constexpr std::int64_t kDirectRowBytes = std::int64_t{16} << 20;
// Preferred size of one read: large enough that a pass through a band of
// tiles makes few reads (each read costs about as much as copying tens of
// KB), small enough that the chunks of the tiles across a line stay in the
// processor's last-level cache.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

// Data read later than this after the file's last change are trusted as
// long as its size and time stamps stay the same; the time stamps are taken
// from a clock that may lag by a tick.
constexpr std::int64_t kStampSlackNs = 100'000'000;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Bytes of the record's samples (all channels) when its rows, columns and
// line length lie within its size, so that every sample address of it stays
// inside the record; else 0.
std::int64_t DataBytes(const KIF_TILE_HEAD& t, const KIF_HEAD& h) {
  if (t.last_col < t.first_col || t.last_row < t.first_row || t.line_bytes <= 0 || h.n_channels < 1 ||
      h.bytes_per_sample < 1) {
    return 0;
  }
  const Wide width = Wide{t.last_col} - t.first_col + 1;
  const Wide rows = Wide{t.last_row} - t.first_row + 1;
  const Wide bytes = rows * h.n_channels * t.line_bytes;
  return width * h.bytes_per_sample <= t.line_bytes && bytes <= Wide{t.size} - kTileHeadBytes
             ? static_cast<std::int64_t>(bytes)
             : 0;
}

}  // namespace

TileCache::~TileCache() = default;

void TileCache::Clear() {
  DropData();
  entries.clear();
  bands_.clear();
  wide_.clear();
  cap_due_ = true;
}

void TileCache::Add(const Entry& e) {
  const auto index = static_cast<std::uint32_t>(entries.size());
  entries.push_back(e);
  cap_due_ = true;
  if (!e.readable) return;
  const std::int64_t first = BandOf(e.head.first_row);
  const std::int64_t last = BandOf(e.head.last_row);
  if (last - first + 1 > kMaxBandsPerRecord) {
    wide_.push_back(index);
    return;
  }
  for (std::int64_t b = first; b <= last; ++b) bands_[b].push_back(index);
}

void TileCache::RemoveLast() {
  const auto index = static_cast<std::uint32_t>(entries.size() - 1);
  const Entry& e = entries.back();
  if (e.readable) {
    const std::int64_t first = BandOf(e.head.first_row);
    const std::int64_t last = BandOf(e.head.last_row);
    if (last - first + 1 > kMaxBandsPerRecord) {
      if (!wide_.empty() && wide_.back() == index) wide_.pop_back();
    } else {
      for (std::int64_t b = first; b <= last; ++b) {
        auto it = bands_.find(b);
        if (it != bands_.end() && !it->second.empty() && it->second.back() == index) it->second.pop_back();
      }
    }
  }
  entries.pop_back();
  cap_due_ = true;
}

int TileCache::Refresh(plat::File& file, const KIF_HEAD& h) {
  if (built_ && !watch_.Due()) return 0;
  watch_.Mark();
  const plat::FileStamp now = plat::DescriptorStamp(file.fd());
  if (now.size < 0) return -22;
  const std::int64_t length = now.size;
  const std::int64_t stamp = now.changedNs;
  if (built_ && length == length_ && stamp == stamp_) {
    DropTentative();
    return 0;
  }
  DropData();
  if (!built_ || length < length_) Clear();
  built_ = true;

  std::int64_t pos = h.data_offset;
  if (!entries.empty()) {
    // The last record may have been rewritten (larger) since it was indexed.
    Entry& last = entries.back();
    KIF_TILE_HEAD t;
    if (ReadAt(file, last.pos, &t, sizeof t) != 0) return -22;
    if (std::memcmp(&t, &last.head, sizeof t) != 0) {
      pos = last.pos;
      RemoveLast();
    } else {
      pos = TileNext(last.pos, last.head, length);
    }
  }
  TileChain chain(file.fd(), pos, length);
  while (chain.Next()) {
    const std::int64_t bytes = DataBytes(chain.head(), h);
    Add(Entry{chain.pos(), chain.head(), bytes > 0, bytes, -1});
  }
  if (chain.failed()) return -22;
  length_ = length;
  stamp_ = stamp;
  return 0;
}

void TileCache::DropData() {
  for (Slot& s : slots_) {
    if (s.entry >= 0) entries[static_cast<std::size_t>(s.entry)].slot = -1;
    s.entry = -1;
  }
  tentative_count_ = 0;
}

void TileCache::DropTentative() {
  if (tentative_count_ == 0) return;
  for (Slot& s : slots_) {
    if (s.entry >= 0 && s.tentative) {
      entries[static_cast<std::size_t>(s.entry)].slot = -1;
      s.entry = -1;
    }
  }
  tentative_count_ = 0;
}

std::size_t TileCache::Cap() {
  if (!cap_due_) return cap_;
  // The records' row spans as +bytes where they begin and -bytes after they
  // end; the highest running sum is the band.
  std::vector<std::pair<std::int64_t, std::int64_t>> steps;
  steps.reserve(2 * entries.size());
  for (const Entry& e : entries) {
    if (!e.readable) continue;
    steps.emplace_back(e.head.first_row, e.data_bytes);
    steps.emplace_back(std::int64_t{e.head.last_row} + 1, -e.data_bytes);
  }
  std::sort(steps.begin(), steps.end());  // at one row the ends come before the beginnings
  std::int64_t sum = 0, most = 0;
  for (const auto& [row, bytes] : steps) {
    sum += bytes;
    most = std::max(most, sum);
  }
  cap_ = static_cast<std::size_t>(most);
  cap_due_ = false;
  return cap_;
}

void TileCache::Free(HeldBuffer& buffer) {
  held_ -= buffer.capacity();
  buffer.Release();
}

// Frees the buffers of the least recently used slots (free ones first), and
// the direct buffer, until `bytes` more fit within the cap; slot `keep` stays.
void TileCache::MakeRoom(std::size_t bytes, std::int32_t keep) {
  const std::size_t cap = Cap();
  while (held_ + bytes > cap) {
    std::int64_t pick = -1;
    std::uint64_t pick_used = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      const Slot& s = slots_[i];
      if (static_cast<std::int32_t>(i) == keep || s.bytes.capacity() == 0) continue;
      const std::uint64_t used = s.entry < 0 ? 0 : s.used;
      if (pick < 0 || used < pick_used) {
        pick = static_cast<std::int64_t>(i);
        pick_used = used;
      }
    }
    if (pick < 0) {
      if (direct_.capacity() == 0) return;
      Free(direct_);
      continue;
    }
    Slot& s = slots_[static_cast<std::size_t>(pick)];
    if (s.entry >= 0) entries[static_cast<std::size_t>(s.entry)].slot = -1;
    s.entry = -1;
    Free(s.bytes);
  }
}

// Makes `buffer` (a slot's, `keep`, or the direct one with keep -1) hold at
// least `bytes`, within the cap: false when there is no memory.
bool TileCache::Hold(HeldBuffer& buffer, std::size_t bytes, std::int32_t keep) {
  if (bytes > buffer.capacity()) Free(buffer);
  MakeRoom(buffer.capacity() == 0 ? bytes : 0, keep);
  // The cap may have shrunk below a buffer sized for an earlier file.
  if (held_ > Cap() && buffer.capacity() > bytes) Free(buffer);
  if (buffer.capacity() > 0) return true;
  if (!buffer.Allocate(bytes)) return false;
  held_ += bytes;
  return true;
}

std::int32_t TileCache::TakeSlot() {
  // A free slot first, then a new one while the cap and the line working
  // set allow, else the least recently used one.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].entry < 0) return static_cast<std::int32_t>(i);
  }
  const std::size_t keep = std::max<std::size_t>(16, 2 * max_line_records_);
  if (slots_.empty() || (held_ < Cap() && slots_.size() < keep)) {
    slots_.emplace_back();
    return static_cast<std::int32_t>(slots_.size() - 1);
  }
  std::size_t pick = 0;
  for (std::size_t i = 1; i < slots_.size(); ++i) {
    if (slots_[i].used < slots_[pick].used) pick = i;
  }
  Slot& old = slots_[pick];
  entries[static_cast<std::size_t>(old.entry)].slot = -1;
  old.entry = -1;
  return static_cast<std::int32_t>(pick);
}

const unsigned char* TileCache::Samples(plat::File& file, const KIF_HEAD& h, std::size_t entry, int channel,
                                        std::int64_t col, std::int64_t row, std::size_t bytes, int* rc) {
  Entry& e = entries[entry];
  const KIF_TILE_HEAD& t = e.head;
  const std::int64_t at = TileSampleOffset(e.pos, t, h.n_channels, channel, col, row, h.bytes_per_sample);
  const std::int64_t row_span = std::int64_t{h.n_channels} * t.line_bytes;
  try {
    if (row_span > kDirectRowBytes) {
      if (!Hold(direct_, bytes, -1)) {
        *rc = -3;
        return nullptr;
      }
      *rc = ReadAt(file, at, direct_.get(), bytes);
      return *rc == 0 ? direct_.get() : nullptr;
    }
    const std::int64_t chunk_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(kChunkBytes) / row_span);
    const std::int64_t first = t.first_row + (row - t.first_row) / chunk_rows * chunk_rows;
    ++line_records_;
    if (e.slot < 0 || slots_[static_cast<std::size_t>(e.slot)].first_row != first) {
      const std::int64_t rows = std::min<std::int64_t>(chunk_rows, std::int64_t{t.last_row} - first + 1);
      const std::int32_t k = e.slot >= 0 ? e.slot : TakeSlot();
      Slot& s = slots_[static_cast<std::size_t>(k)];
      s.size = static_cast<std::size_t>(rows * row_span);
      if (!Hold(s.bytes, s.size, k)) {
        s.entry = -1;
        e.slot = -1;
        *rc = -3;
        return nullptr;
      }
      s.entry = static_cast<std::int64_t>(entry);
      s.first_row = first;
      s.file_offset = TileSampleOffset(e.pos, t, h.n_channels, 1, t.first_col, first, h.bytes_per_sample);
      e.slot = k;
      s.tentative = NowNs() < stamp_ + kStampSlackNs;
      if (s.tentative) ++tentative_count_;
      if (ReadAt(file, s.file_offset, s.bytes.get(), s.size) != 0) {
        s.entry = -1;
        e.slot = -1;
        *rc = -22;
        return nullptr;
      }
    }
    Slot& s = slots_[static_cast<std::size_t>(e.slot)];
    s.used = ++tick_;
    *rc = 0;
    return s.bytes.get() + (at - s.file_offset);
  } catch (const std::bad_alloc&) {
    *rc = -3;
    return nullptr;
  }
}

}  // namespace kif
