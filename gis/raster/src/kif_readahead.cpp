// Read-ahead of file blocks kept while they are fresh.
#include "gis/raster/src/kif_readahead.h"

#include <time.h>

#include <cstring>
#include <new>

#include "gis/raster/src/kif_io.h"

namespace kif {

std::int64_t CoarseNowNs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

namespace {
constexpr std::size_t kSpareBytes = std::size_t{8} << 20;
}  // namespace

SpareBuffers& SpareBuffers::Instance() {
  static SpareBuffers* spare = new SpareBuffers;  // never destroyed: buffers may be given back at exit
  return *spare;
}

std::unique_ptr<unsigned char[]> SpareBuffers::Take(std::size_t bytes, std::size_t* capacity) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < spare_.size(); ++i) {
    if (spare_[i].capacity >= bytes && spare_[i].capacity / 2 <= bytes) {
      Spare s = std::move(spare_[i]);
      spare_[i] = std::move(spare_.back());
      spare_.pop_back();
      kept_ -= s.capacity;
      *capacity = s.capacity;
      return std::move(s.bytes);
    }
  }
  return nullptr;
}

void SpareBuffers::Give(std::unique_ptr<unsigned char[]> bytes, std::size_t capacity) {
  if (!bytes) return;
  std::lock_guard lock(mutex_);
  if (kept_ + capacity > kSpareBytes) return;
  try {
    spare_.push_back(Spare{std::move(bytes), capacity});
  } catch (const std::bad_alloc&) {
    return;
  }
  kept_ += capacity;
}

int ReadAhead::Read(plat::File& file, std::int64_t offset, void* out, std::size_t count) {
  if (offset < 0) return -22;
  const std::int64_t end = offset + static_cast<std::int64_t>(count);
  // A request starting where the previous one ended, or within one request
  // length after it, is taken as part of a pass through the file.
  const bool in_order = next_ >= 0 && offset >= next_ && offset - next_ <= static_cast<std::int64_t>(count);
  next_ = end;

  if (size_ > 0 && watch_.Due()) size_ = 0;
  if (size_ > 0 && offset >= start_ && end <= start_ + static_cast<std::int64_t>(size_)) {
    std::memcpy(out, block_.get() + (offset - start_), count);
    return 0;
  }
  if (!in_order || count > kBlockBytes / 2) return ReadAt(file, offset, out, count);

  if (!block_) {
    std::size_t capacity = kBlockBytes;
    block_ = SpareBuffers::Instance().Take(kBlockBytes, &capacity);
    if (!block_ || capacity != kBlockBytes) {
      SpareBuffers::Instance().Give(std::move(block_), capacity);
      block_.reset(new (std::nothrow) unsigned char[kBlockBytes]);
    }
    if (!block_) return -3;
  }
  size_ = 0;
  watch_.Mark();
  const std::int64_t got = file.readAt(static_cast<std::uint64_t>(offset), block_.get(), kBlockBytes);
  if (got < static_cast<std::int64_t>(count)) return -22;
  start_ = offset;
  size_ = static_cast<std::size_t>(got);
  std::memcpy(out, block_.get(), count);
  return 0;
}

}  // namespace kif
