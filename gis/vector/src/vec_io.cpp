/*
 * Turns a file kind into its error codes, first record offset and banner, and uses them to check,
 * create and update the header at offset 0 of a set file. OpenChecked opens a path and hands out a
 * descriptor only after ReadHeader has accepted the banner, tags and record area. An append starts
 * from ReadAppendHeader or PeekAppendHeader, which also test the offsets and count; FitsAfter
 * tests the new end, and CommitRecord advances the header. Transfers move the descriptor's shared
 * position, except the positional read in PeekAppendHeader.
 */
#include "gis/vector/src/vec_io.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "gis/core/err_code.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"

namespace vec {

namespace {

struct KindInfo {
  int open, io, check;
  std::int32_t first;
  const char* banner;
};

const KindInfo& Info(Kind kind) {
  // Rows are indexed by the numeric value of Kind, so they must stay in the order object, vertex,
  // label; kSmallest in RecordAreaSane relies on the same order.
  static const KindInfo table[3] = {
      {krv::kErrObjectOpen, krv::kErrObjectIo, krv::kErrObjectNotObject, kObjectFirst, kObjectBanner},
      {krv::kErrVertexOpen, krv::kErrVertexIo, krv::kErrVertexNotVertex, kCompanionFirst, kVertexBanner},
      {krv::kErrLabelOpen, krv::kErrLabelIo, krv::kErrLabelNotLabel, kCompanionFirst, kLabelBanner},
  };
  return table[static_cast<int>(kind)];
}

// The field holds exactly `text` followed by a NUL.
template <std::size_t N>
bool TextIs(const char (&field)[N], const char* text) {
  const std::size_t n = std::strlen(text);
  // Comparing n + 1 bytes takes in the NUL, so a field that merely begins with the text is
  // refused; n < N keeps the comparison inside the field.
  return n < N && std::memcmp(field, text, n + 1) == 0;
}

}  // namespace

int OpenCode(Kind kind) { return Info(kind).open; }
int IoCode(Kind kind) { return Info(kind).io; }
int CheckCode(Kind kind) { return Info(kind).check; }
std::int32_t FirstRecord(Kind kind) { return Info(kind).first; }

int OpenFd(const std::string& path, bool write) {
  if (path.empty()) return -1;
  return plat::OpenDescriptor(path, write ? plat::OpenMode::ReadWrite : plat::OpenMode::Read);
}

int CreateFd(const std::string& path) {
  if (path.empty()) return -1;
  return plat::OpenDescriptor(path, plat::OpenMode::CreateExclusive);
}

void CloseFd(int fd) { plat::CloseDescriptor(fd); }

bool SeekTo(int fd, std::int64_t offset) { return plat::SeekTo(fd, offset); }

bool ReadAll(int fd, void* buffer, std::size_t count) { return plat::ReadExact(fd, buffer, count); }

bool WriteAll(int fd, const void* buffer, std::size_t count) { return plat::WriteExact(fd, buffer, count); }

bool ReadAt(int fd, std::int64_t offset, void* buffer, std::size_t count) {
  return SeekTo(fd, offset) && ReadAll(fd, buffer, count);
}

bool WriteAt(int fd, std::int64_t offset, const void* buffer, std::size_t count) {
  return SeekTo(fd, offset) && WriteAll(fd, buffer, count);
}

bool WriteZeros(int fd, std::size_t count) {
  static const char zeros[1024] = {};
  while (count > 0) {
    const std::size_t n = std::min(count, sizeof zeros);
    if (!WriteAll(fd, zeros, n)) return false;
    count -= n;
  }
  return true;
}

bool HeaderMatches(const VEC_HEAD& h, Kind kind) {
  return TextIs(h.banner, Info(kind).banner) && TextIs(h.cpu, kCpuTag) && TextIs(h.version, kVersion);
}

namespace {

// ReadHeader's checks of a header read from the file.
int CheckHeader(int fd, Kind kind, const VEC_HEAD& h) {
  if (!HeaderMatches(h, kind)) return CheckCode(kind);
  // Walks and appends are bounded by `end`: it must lie in the file.
  return RecordInFile(fd, 0, h.end) ? 0 : IoCode(kind);
}

// CheckHeader, then RecordAreaSane.
int CheckAppendHeader(int fd, Kind kind, const VEC_HEAD& h) {
  if (const int rc = CheckHeader(fd, kind, h); rc != 0) return rc;
  return RecordAreaSane(h, kind) ? 0 : IoCode(kind);
}

}  // namespace

int ReadHeader(int fd, Kind kind, VEC_HEAD& out) {
  if (!ReadAt(fd, 0, &out, sizeof out)) return IoCode(kind);
  return CheckHeader(fd, kind, out);
}

bool RecordInFile(int fd, std::int64_t offset, std::int64_t length) {
  if (offset < 0 || length < 0) return false;
  const std::int64_t size = plat::DescriptorSize(fd);
  // Subtracting from the size avoids the overflow that offset + length could cause. In a file of
  // 1000 bytes, offset 640 allows a length of 360 but not 361.
  return size >= 0 && offset <= size && length <= size - offset;
}

// The result is either a descriptor the caller must close or a negative code. The caller's header
// is filled only on success, and the position is left just after the header.
int OpenChecked(const std::string& path, Kind kind, bool write, VEC_HEAD* header) {
  const int fd = OpenFd(path, write);
  if (fd < 0) return OpenCode(kind);
  VEC_HEAD h;
  const int rc = ReadHeader(fd, kind, h);
  if (rc != 0) {
    CloseFd(fd);
    return rc;
  }
  if (header) *header = h;
  return fd;
}

bool RecordAreaSane(const VEC_HEAD& h, Kind kind) {
  // The smallest record of each kind: an object without strings, islands
  // or labels; a vertex head; a label head with an empty text and its NUL.
  static constexpr std::int64_t kSmallest[3] = {92, 48, kLabelHeadBytes + 1};
  // The order tests come first, so the division works on a non-negative size. Dividing also avoids
  // multiplying an unchecked count: 96 bytes of vertex records allow a count of at most 2.
  return h.first >= FirstRecord(kind) && h.first <= h.last && h.last <= h.end && h.count >= 0 &&
         h.count <= (std::int64_t{h.end} - h.first) / kSmallest[static_cast<int>(kind)];
}

int ReadAppendHeader(int fd, Kind kind, VEC_HEAD& out) {
  if (!ReadAt(fd, 0, &out, sizeof out)) return IoCode(kind);
  return CheckAppendHeader(fd, kind, out);
}

int PeekAppendHeader(int fd, Kind kind, VEC_HEAD& out) {
  // A positional read leaves the descriptor's position where it was.
  if (!plat::ReadExactAt(fd, 0, &out, sizeof out)) return IoCode(kind);
  return CheckAppendHeader(fd, kind, out);
}

bool FitsAfter(std::int32_t end, std::int64_t length) {
  // The sum is formed in 64 bits because end is a 32-bit offset and would overflow before the
  // comparison.
  return length >= 0 && static_cast<std::int64_t>(end) + length <= INT32_MAX;
}

VEC_HEAD NewHeader(Kind kind, std::int32_t key, std::uint8_t geoFlag, double xmin, double xmax, double ymin,
                   double ymax) {
  VEC_HEAD h{};
  plat::CopyToField(h.banner, Info(kind).banner);
  plat::CopyToField(h.cpu, kCpuTag);
  plat::CopyToField(h.version, kVersion);
  h.key = key;
  if (kind == Kind::Object) {
    h.commentOffset = kCommentOffset;
    h.commentSize = kCommentBytes;
    h.geoOffset = kObjectGeoOffset;
    h.productOffset = kProductOffset;
    h.productSize = kProductBytes;
    h.nextId = 1;
  }
  h.count = 0;
  // With all three equal the area is empty, and the first record committed starts exactly at the
  // kind's first offset.
  h.first = h.last = h.end = FirstRecord(kind);
  h.geoFlag = geoFlag;
  h.xmin = xmin;
  h.xmax = xmax;
  h.ymin = ymin;
  h.ymax = ymax;
  return h;
}

// The record's bytes belong in the file before this call, since a header whose end lies past the
// file is refused by ReadHeader. The addition is unchecked here, so FitsAfter has to come first.
// With end 640 and length 96, last becomes 640 and end 736. The header in memory stays advanced
// even when the write fails.
bool CommitRecord(int fd, VEC_HEAD& h, std::int32_t length) {
  const std::int32_t start = h.end;
  h.count += 1;
  h.last = start;
  h.end = start + length;
  return WriteAt(fd, 0, &h, sizeof h);
}

// Changes only the header in memory; the new extent reaches the file with the next header write,
// such as CommitRecord's.
void Widen(VEC_HEAD& h, double xmin, double xmax, double ymin, double ymax) {
  h.xmin = std::min(h.xmin, xmin);
  h.xmax = std::max(h.xmax, xmax);
  h.ymin = std::min(h.ymin, ymin);
  h.ymax = std::max(h.ymax, ymax);
}

}  // namespace vec
