// Keeping file data between reads without serving stale data, and reading
// ahead of a reader that goes through a file in order.
//
// Data kept from an earlier read may be used again while nothing can have
// changed them: no file was written by this process since (its file change
// count is unchanged) and the last look at the file is recent. Other
// processes' changes are thus seen within kRecheckNs, this process's own
// at once, without a system call per read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/file.h"

namespace kif {

// How long data read from a file are trusted against other processes' writes.
inline constexpr std::int64_t kRecheckNs = 10'000'000;

// Monotonic time in ns, read without a system call (coarse: a few ms steps).
std::int64_t CoarseNowNs();

// A buffer of file data owned by one object and freed with it. The bytes
// held by all such buffers of the process are counted, with their high-water
// mark, so that what a reader keeps can be checked against its bound.
class HeldBuffer {
 public:
  HeldBuffer() = default;
  ~HeldBuffer() { Release(); }
  HeldBuffer(HeldBuffer&& other) noexcept;
  HeldBuffer& operator=(HeldBuffer&& other) noexcept;
  HeldBuffer(const HeldBuffer&) = delete;
  HeldBuffer& operator=(const HeldBuffer&) = delete;

  // Replaces the held bytes with `bytes` new ones (not cleared): false,
  // holding nothing, when there is no memory.
  bool Allocate(std::size_t bytes);
  void Release();
  unsigned char* get() const { return bytes_.get(); }
  std::size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t capacity_ = 0;
};

// Bytes held by the HeldBuffers of the process now, and the most held at
// once since the last ResetHeldBytesPeak().
std::size_t HeldBytes();
std::size_t HeldBytesPeak();
void ResetHeldBytesPeak();

class ChangeWatch {
 public:
  // True when kept data must be checked against the file (or dropped).
  bool Due() const {
    return !marked_ || plat::FileChangeCount() != count_ || CoarseNowNs() - marked_ns_ >= kRecheckNs;
  }
  // Called right before the file is looked at or read, so that a change
  // racing with that read makes the next Due() true.
  void Mark() {
    count_ = plat::FileChangeCount();
    marked_ns_ = CoarseNowNs();
    marked_ = true;
  }
  void Reset() { marked_ = false; }

 private:
  std::uint64_t count_ = 0;
  std::int64_t marked_ns_ = 0;
  bool marked_ = false;
};

// Positional reads of a file that read a block ahead when a request starts
// where the previous one ended (or a little after it), and serve the
// following requests from that block while it is fresh.
class ReadAhead {
 public:
  // Bytes read into the block at once.
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

  ReadAhead() = default;
  ~ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Reads exactly `count` bytes at `offset` into `out`: 0, -22 (the file
  // is shorter or cannot be read) or -3 (no memory for the block).
  int Read(plat::File& file, std::int64_t offset, void* out, std::size_t count);

  // Forgets the block (after this object wrote to the file, for instance).
  void Drop() {
    size_ = 0;
    watch_.Reset();
  }

 private:
  HeldBuffer block_;
  std::int64_t start_ = 0;   // file offset of block_[0]
  std::size_t size_ = 0;     // bytes held
  std::int64_t next_ = -1;   // end of the previous request
  ChangeWatch watch_;
};

}  // namespace kif
