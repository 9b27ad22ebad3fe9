// The XVF file being written: records go one after the other from the start
// of the file, one record per write call.
//
// Records are gathered in a write-behind buffer of kBufferSize bytes and
// reach the file in large writes; the first record of a file (its header)
// and records too large for the buffer go to the file directly. Whatever
// happens, the file holds a run of whole records:
// - a write that fails (a full disk, a short write) cuts the file back to
//   the end of its last whole record before the failure is reported;
// - a failure is reported by the call that caused it, or, for records that
//   were still in the buffer, by the next write, flush or close;
// - after a failure the file stays failed: every later write and the close
//   return false, so that no call reports success for a record that did not
//   reach the file. Only close's result says that every record did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/file.h"

namespace sonvert {

class XvfFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  XvfFile() = default;
  ~XvfFile() { close(); }
  XvfFile(const XvfFile&) = delete;
  XvfFile& operator=(const XvfFile&) = delete;

  // Creates `path` for writing, replacing any file of that name (closing the
  // file held before).
  bool create(const std::string& path);
  // Writes what is buffered and closes. True when every record written since
  // create is in the file; false after any failure (also one reported
  // earlier), and when nothing was open.
  bool close();
  bool isOpen() const { return file_.isOpen(); }

  // Appends one record of `n` bytes. False when the record, or a record
  // buffered before it, could not be written; the file then ends with its
  // last whole record, and the file is failed.
  bool write(const void* data, std::size_t n);
  // Writes what is buffered; false when the file is failed.
  bool flush();

  bool failed() const { return failed_; }
  // errno of the failed write (0 when none).
  int lastErrno() const { return errno_; }
  // Bytes accepted so far, buffered or in the file.
  std::uint64_t position() const { return written_ + used_; }

 private:
  // Writes `n` bytes at the end of the file; on failure cuts the file back
  // to the end of the last record that reached it whole (`recordEnds` are
  // the ends of the records in `data`) and marks the file failed.
  bool append(const std::uint8_t* data, std::size_t n, const std::size_t* recordEnds, std::size_t records);
  bool fail(int err);

  plat::File file_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t used_ = 0;               // bytes in the buffer
  std::vector<std::size_t> recordEnds_;  // end of each buffered record
  std::uint64_t written_ = 0;          // bytes in the file
  bool failed_ = false;
  int errno_ = 0;
};

}  // namespace sonvert
