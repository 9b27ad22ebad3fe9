// Whole transfers on a file descriptor at an absolute offset: a transfer
// that moves fewer bytes than asked (end of file, error) fails.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/base/file.h"

namespace kifutil {

template <typename Transfer, typename Byte>
bool TransferExact(Transfer transfer, int fd, std::int64_t offset, Byte* p, std::size_t count) {
  if (offset < 0) return false;
  while (count > 0) {
    const ssize_t n = transfer(fd, p, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool ReadExact(int fd, std::int64_t offset, void* buffer, std::size_t count) {
  return TransferExact(::pread, fd, offset, static_cast<std::uint8_t*>(buffer), count);
}

// Readers in this process that keep file data learn of the change at once.
inline bool WriteExact(int fd, std::int64_t offset, const void* buffer, std::size_t count) {
  const bool ok = TransferExact(::pwrite, fd, offset, static_cast<const std::uint8_t*>(buffer), count);
  plat::NoteFileChange();
  return ok;
}

}  // namespace kifutil
