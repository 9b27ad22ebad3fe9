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

constexpr std::size_t kCacheBudget = std::size_t{64} << 20;  // bytes of tile data kept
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

// The record's rows, columns and line length lie within its size, so that
// every sample address of it stays inside the record.
bool Readable(const KIF_TILE_HEAD& t, const KIF_HEAD& h) {
  if (t.last_col < t.first_col || t.last_row < t.first_row || t.line_bytes <= 0 || h.n_channels < 1 ||
      h.bytes_per_sample < 1) {
    return false;
  }
  const Wide width = Wide{t.last_col} - t.first_col + 1;
  const Wide rows = Wide{t.last_row} - t.first_row + 1;
  return width * h.bytes_per_sample <= t.line_bytes &&
         rows * h.n_channels * t.line_bytes <= Wide{t.size} - kTileHeadBytes;
}

}  // namespace

TileCache::~TileCache() {
  for (Slot& s : slots_) SpareBuffers::Instance().Give(std::move(s.bytes), s.capacity);
}

void TileCache::Clear() {
  DropData();
  entries.clear();
  bands_.clear();
  wide_.clear();
}

void TileCache::Add(const Entry& e) {
  const auto index = static_cast<std::uint32_t>(entries.size());
  entries.push_back(e);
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
  while (chain.Next()) Add(Entry{chain.pos(), chain.head(), Readable(chain.head(), h), -1});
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

bool TileCache::SizeSlot(Slot& s, std::size_t bytes) {
  if (bytes > s.capacity) {
    cached_bytes_ -= s.capacity;
    SpareBuffers::Instance().Give(std::move(s.bytes), s.capacity);
    s.capacity = 0;
    s.size = 0;
    std::size_t capacity = bytes;
    s.bytes = SpareBuffers::Instance().Take(bytes, &capacity);
    if (!s.bytes) s.bytes.reset(new (std::nothrow) unsigned char[bytes]);
    if (!s.bytes) return false;
    s.capacity = capacity;
    cached_bytes_ += capacity;
  }
  s.size = bytes;
  return true;
}

std::int32_t TileCache::TakeSlot() {
  // A free slot first, then a new one while the budget and the line
  // working set allow, else the least recently used one.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].entry < 0) return static_cast<std::int32_t>(i);
  }
  const std::size_t keep = std::max<std::size_t>(16, 2 * max_line_records_);
  if (slots_.empty() || (cached_bytes_ < kCacheBudget && slots_.size() < keep)) {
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
    if (static_cast<std::size_t>(row_span) > kCacheBudget / 4) {
      if (direct_.size() < bytes) direct_.resize(bytes);
      *rc = ReadAt(file, at, direct_.data(), bytes);
      return *rc == 0 ? direct_.data() : nullptr;
    }
    const std::int64_t chunk_rows = std::max<std::int64_t>(1, static_cast<std::int64_t>(kChunkBytes) / row_span);
    const std::int64_t first = t.first_row + (row - t.first_row) / chunk_rows * chunk_rows;
    ++line_records_;
    if (e.slot < 0 || slots_[static_cast<std::size_t>(e.slot)].first_row != first) {
      const std::int64_t rows = std::min<std::int64_t>(chunk_rows, std::int64_t{t.last_row} - first + 1);
      const std::int32_t k = e.slot >= 0 ? e.slot : TakeSlot();
      Slot& s = slots_[static_cast<std::size_t>(k)];
      if (!SizeSlot(s, static_cast<std::size_t>(rows * row_span))) {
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
