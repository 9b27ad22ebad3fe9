#include "converter/xvf_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sonvert {
namespace {

// A record at least this large goes to the file directly: copying it into
// the buffer would save no system call.
constexpr std::size_t kDirectRecord = XvfFile::kBufferSize / 4;

}  // namespace

bool XvfFile::create(const std::string& path) {
  close();
  used_ = 0;
  recordEnds_.clear();
  written_ = 0;
  failed_ = false;
  errno_ = 0;
  if (file_.open(path, plat::OpenMode::CreateTruncate, 0666) != plat::FileStatus::Ok) {
    errno_ = file_.lastErrno();
    return false;
  }
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
    recordEnds_.reserve(64);
  }
  return true;
}

bool XvfFile::close() {
  if (!file_.isOpen()) return false;
  bool ok = flush();
  if (file_.close() != plat::FileStatus::Ok && ok) ok = fail(file_.lastErrno());
  used_ = 0;
  recordEnds_.clear();
  return ok;
}

bool XvfFile::write(const void* data, std::size_t n) {
  if (failed_ || !file_.isOpen()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (n >= kDirectRecord) {
    if (!flush()) return false;
    return append(bytes, n, &n, 1);
  }
  if (n > kBufferSize - used_ && !flush()) return false;
  const bool first = position() == 0;
  std::memcpy(buffer_.get() + used_, bytes, n);
  used_ += n;
  recordEnds_.push_back(used_);
  // The file header goes to the file at once, so that a file that cannot
  // take even its header says so when the header is written.
  return !first || flush();
}

bool XvfFile::flush() {
  if (failed_ || !file_.isOpen()) return false;
  if (used_ == 0) return true;
  const bool ok = append(buffer_.get(), used_, recordEnds_.data(), recordEnds_.size());
  used_ = 0;
  recordEnds_.clear();
  return ok;
}

bool XvfFile::append(const std::uint8_t* data, std::size_t n, const std::size_t* recordEnds, std::size_t records) {
  int err = 0;
  const std::size_t done =
      plat::WriteAtReportingProgress(file_.fd(), static_cast<std::int64_t>(written_), data, n, &err);
  if (err == 0) {
    written_ += n;
    return true;
  }
  // Keep the records that reached the file whole and cut off the rest.
  const std::size_t* whole = std::upper_bound(recordEnds, recordEnds + records, done);
  written_ += whole == recordEnds ? 0 : whole[-1];
  file_.truncate(written_);
  return fail(err);
}

bool XvfFile::fail(int err) {
  failed_ = true;
  errno_ = err;
  return false;
}

}  // namespace sonvert
