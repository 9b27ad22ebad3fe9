// Sorting fixed-size entries: a Shell sort in memory and a block sort of a
// file whose blocks are sorted one at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gis/core/progress.h"
#include "gis/vector/src/vec_io.h"

namespace vec {

// Shell sort (gaps 1, 4, 13, ... by h = 3h + 1, the largest below n first)
// of n entries of `size` bytes; an entry moves in front of one that is
// strictly greater. True when any entry moved.
template <typename Less>
bool ShellSort(char* base, std::size_t n, std::size_t size, Less less) {
  if (n < 2) return false;
  std::size_t h = 1;
  while (3 * h + 1 < n) h = 3 * h + 1;
  std::vector<char> tmp(size);
  bool moved = false;
  for (; h >= 1; h /= 3) {
    for (std::size_t i = h; i < n; ++i) {
      std::memcpy(tmp.data(), base + i * size, size);
      std::size_t j = i;
      while (j >= h && less(tmp.data(), base + (j - h) * size)) {
        std::memcpy(base + j * size, base + (j - h) * size, size);
        j -= h;
      }
      if (j != i) {
        std::memcpy(base + j * size, tmp.data(), size);
        moved = true;
      }
    }
    if (h == 1) break;
  }
  return moved;
}

// Sorts `entries` entries of `size` bytes at `start` of the file: blocks of
// `block` entries are read, sorted and written back, in passes from the
// origins 0 and block / 2 in turn, until a pass from each origin has moved
// nothing (a file that fits one block takes one sort). `buffer` holds a
// block. 0, `ioCode`, or -1/-2 from STOPIT (polled per block when `poll`).
template <typename Less>
int SortFileBlocks(int fd, std::int64_t start, std::int64_t entries, std::size_t size, std::size_t block,
                   char* buffer, int ioCode, bool poll, Less less) {
  if (entries < 2 || block < 2) return 0;
  const auto blockBytes = static_cast<std::int64_t>(block * size);
  const std::int64_t total = entries * static_cast<std::int64_t>(size);
  if (entries <= static_cast<std::int64_t>(block)) {
    if (!ReadAt(fd, start, buffer, static_cast<std::size_t>(total))) return ioCode;
    if (ShellSort(buffer, static_cast<std::size_t>(entries), size, less) &&
        !WriteAt(fd, start, buffer, static_cast<std::size_t>(total)))
      return ioCode;
    return 0;
  }
  const std::int64_t origins[2] = {0, static_cast<std::int64_t>(block / 2) * static_cast<std::int64_t>(size)};
  int quiet = 0;
  for (int pass = 0; quiet < 2; ++pass) {
    bool moved = false;
    for (std::int64_t at = origins[pass % 2]; at < total; at += blockBytes) {
      if (poll) {
        const int stop = STOPIT(nullptr);
        if (stop != 0) return stop;
      }
      const std::int64_t bytes = std::min(blockBytes, total - at);
      const auto n = static_cast<std::size_t>(bytes) / size;
      if (n < 2) continue;
      if (!ReadAt(fd, start + at, buffer, n * size)) return ioCode;
      if (ShellSort(buffer, n, size, less)) {
        moved = true;
        if (!WriteAt(fd, start + at, buffer, n * size)) return ioCode;
      }
    }
    quiet = moved ? 0 : quiet + 1;
  }
  return 0;
}

}  // namespace vec
