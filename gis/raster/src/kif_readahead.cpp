// Read-ahead of file blocks kept while they are fresh.
#include "gis/raster/src/kif_readahead.h"

#include <time.h>

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "gis/raster/src/kif_io.h"

namespace kif {

// Serves positional reads either straight from the file or from one block read ahead, which later
// requests reuse while the watch finds it fresh. The block's memory belongs to a buffer that adds
// its size to process-wide atomic counters on allocation and subtracts it on release, so current
// and peak use can be queried.
std::int64_t CoarseNowNs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

namespace {

std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> held_peak{0};

}  // namespace

HeldBuffer::HeldBuffer(HeldBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)), capacity_(std::exchange(other.capacity_, 0)) {}

HeldBuffer& HeldBuffer::operator=(HeldBuffer&& other) noexcept {
  if (this != &other) {
    // Gives back this object's own bytes while capacity_ still holds their size; overwriting it
    // first would leave held_bytes too high.
    Release();
    bytes_ = std::move(other.bytes_);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool HeldBuffer::Allocate(std::size_t bytes) {
  Release();
  bytes_.reset(new (std::nothrow) unsigned char[bytes]);
  if (!bytes_) return false;
  capacity_ = bytes;
  const std::size_t now = held_bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::size_t peak = held_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has recorded one at least as high.
  while (now > peak && !held_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return true;
}

void HeldBuffer::Release() {
  if (!bytes_) return;
  bytes_.reset();
  held_bytes.fetch_sub(capacity_, std::memory_order_relaxed);
  capacity_ = 0;
}

std::size_t HeldBytes() { return held_bytes.load(std::memory_order_relaxed); }
std::size_t HeldBytesPeak() { return held_peak.load(std::memory_order_relaxed); }
void ResetHeldBytesPeak() { held_peak.store(HeldBytes(), std::memory_order_relaxed); }

int ReadAhead::Read(plat::File& file, std::int64_t offset, void* out, std::size_t count) {
  if (offset < 0) return -22;
  const std::int64_t end = offset + static_cast<std::int64_t>(count);
  // A request starting where the previous one ended, or within one request
  // length after it, is taken as part of a pass through the file.
  const bool in_order = next_ >= 0 && offset >= next_ && offset - next_ <= static_cast<std::int64_t>(count);
  // Updated for every request with a valid offset, even one served from the block, so the next
  // call can judge order.
  next_ = end;

  if (size_ > 0 && watch_.Due()) size_ = 0;
  if (size_ > 0 && offset >= start_ && end <= start_ + static_cast<std::int64_t>(size_)) {
    std::memcpy(out, block_.get() + (offset - start_), count);
    return 0;
  }
  if (!in_order || count > kBlockBytes / 2) return ReadAt(file, offset, out, count);

  if (block_.capacity() == 0 && !block_.Allocate(kBlockBytes)) return -3;
  // The read below overwrites the block, so the old range must not survive a failed or short read.
  size_ = 0;
  watch_.Mark();
  const std::int64_t got = file.readAt(static_cast<std::uint64_t>(offset), block_.get(), kBlockBytes);
  // Near the file's end a short block is fine: with 1000 bytes left, a 400-byte request succeeds
  // and size_ becomes 1000.
  if (got < static_cast<std::int64_t>(count)) return -22;
  start_ = offset;
  size_ = static_cast<std::size_t>(got);
  std::memcpy(out, block_.get(), count);
  return 0;
}

}  // namespace kif
