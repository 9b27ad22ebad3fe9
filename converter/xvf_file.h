// The XVF file being written: records go one after the other from the start
// of the file, each written whole (a write the system takes only in part is
// continued) or reported as failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/file.h"

namespace sonvert {

class XvfFile {
 public:
  // Creates `path` for writing, replacing any file of that name.
  bool create(const std::string& path);
  void close();
  bool isOpen() const { return file_.isOpen(); }

  // Writes `n` bytes at the current position and moves past them; false
  // when they could not all be written.
  bool write(const void* data, std::size_t n);

  std::uint64_t position() const { return position_; }

 private:
  plat::File file_;
  std::uint64_t position_ = 0;
};

}  // namespace sonvert
