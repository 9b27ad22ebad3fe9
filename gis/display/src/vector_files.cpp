// Reading vector sets for the renderers.
#include "gis/display/src/vector_files.h"

#include <cstring>
#include <new>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/src/display_internal.h"
#include "gis/vector/vec_open.h"
#include "platform/base/file.h"

namespace krv::display {

// Opens vector files with their headers checked and reads records and points from them with
// positioned reads. ReadBytesAt is the shared path: the record walk, ObjectRecord and PointReader
// all go through it, and it asks the thread's innermost ReadAhead before it turns to the file
// itself. FindObject walks the record heads and then loads an ObjectRecord, which resolves its
// references on demand. ReadVertexHead yields the point count that a PointReader can then be
// given. ReadAhead objects form a chain per thread, so they must be destroyed in the reverse order
// of their construction.
OpenFile::~OpenFile() { vec::CloseFd(fd_); }

void OpenFile::reset(int fd) {
  vec::CloseFd(fd_);
  fd_ = fd;
}

int OpenVectorFile(const char* path, VecKind kind, VEC_HEAD* head) {
  if (path == nullptr) return vec::OpenCode(static_cast<vec::Kind>(kind));
  return vec::OpenChecked(vec::CopyPath(path), static_cast<vec::Kind>(kind), false, head);
}

bool MeetsView(const IMAGE_CONTEXT* ctx, double xmin, double xmax, double ymin, double ymax) {
  // Negating the four "lies beyond" tests makes touching count: with a view of 0 to 10, a box from
  // 10 to 20 still meets it. A NaN bound fails its comparison and so does not exclude the box.
  return !(xmax < ctx->view_xmin || xmin > ctx->view_xmax || ymax < ctx->view_ymin || ymin > ctx->view_ymax);
}

bool HasView(const IMAGE_CONTEXT* ctx) { return ctx->view_px > 0 && ctx->view_py > 0; }

namespace {

constexpr std::int64_t kReadAheadBytes = 64 * 1024;
thread_local ReadAhead* active_read_ahead = nullptr;

// Positioned read of up to n bytes; the count read (short at the end of the
// file), or -1.
std::int64_t ReadUpTo(int fd, std::int64_t at, unsigned char* p, std::int64_t n) {
  return n <= 0 ? 0 : plat::ReadUpToAt(fd, at, p, static_cast<std::size_t>(n));
}

}  // namespace

ReadAhead::ReadAhead(int fd1, int fd2, int fd3) : outer_(active_read_ahead) {
  const int fds[3] = {fd1, fd2, fd3};
  for (int i = 0; i < 3; ++i) {
    if (fds[i] < 0) continue;
    blocks_[i].bytes = new (std::nothrow) unsigned char[kReadAheadBytes];
    // The descriptor is entered only once the block has its memory. After a failed allocation fd
    // stays -1, Read passes the block over, and reads of that file go straight to the descriptor.
    if (blocks_[i].bytes != nullptr) blocks_[i].fd = fds[i];
  }
  active_read_ahead = this;
}

ReadAhead::~ReadAhead() {
  for (Block& b : blocks_) delete[] b.bytes;
  active_read_ahead = outer_;
}

bool ReadAhead::Read(int fd, std::int64_t at, void* out, std::int64_t n, int* result) {
  for (Block& b : blocks_) {
    // The fd < 0 test is needed because unused blocks hold -1 and would otherwise match an invalid
    // descriptor.
    if (b.fd != fd || fd < 0) continue;
    if (n > kReadAheadBytes) return false;
    // A request not wholly inside the block reloads it from the requested offset. With bytes 0 to
    // 65535 held, 100 bytes at 65000 are served from memory, while 100 bytes at 65500 reload from
    // 65500.
    if (at < b.start || at + n > b.start + b.length) {
      const std::int64_t got = ReadUpTo(fd, at, b.bytes, kReadAheadBytes);
      b.start = at;
      b.length = got < 0 ? 0 : got;
    }
    *result = at >= b.start && at + n <= b.start + b.length ? 0 : -1;
    // A request running past the end of the file gives -1 and leaves out untouched; true is still
    // returned, so the caller does not try the file again.
    if (*result == 0) std::memcpy(out, b.bytes + (at - b.start), static_cast<std::size_t>(n));
    return true;
  }
  return outer_ != nullptr && outer_->Read(fd, at, out, n, result);
}

int ReadBytesAt(int fd, std::int64_t at, void* out, std::int64_t n) {
  // Positioned reads: one call each, and the descriptor's position (which
  // a caller holding the files may rely on) stays where it was.
  auto* p = static_cast<unsigned char*>(out);
  if (fd < 0 || at < 0 || n < 0) return -1;
  int cached = 0;
  if (active_read_ahead != nullptr && active_read_ahead->Read(fd, at, out, n, &cached)) return cached;
  return ReadUpTo(fd, at, p, n) == n ? 0 : -1;
}

int PollStop(IMAGE_CONTEXT* ctx) { return STOPIT(ctx); }

int ObjectRecord::Read(int fd, std::int32_t offset) {
  fd_ = fd;
  offset_ = offset;
  // The same object is read again for one record after another, so the cached island count and the
  // extent of the block must be dropped before anything can fail.
  islands_ = -1;
  have_ = 0;
  if (ReadBytesAt(fd, offset, &head_, sizeof head_) != 0) return kErrObjectIo;
  // The references of most records fit the block; read them with the head's
  // neighbours in one go when the record says they are there.
  const std::int64_t rest = static_cast<std::int64_t>(head_.length) - static_cast<std::int64_t>(sizeof head_);
  if (rest > 0) {
    const std::int64_t want = rest < static_cast<std::int64_t>(sizeof block_) ? rest : sizeof block_;
    // A failure here is not an error: have_ stays 0 and Int32At fetches each value from the file
    // when it is asked for.
    if (ReadBytesAt(fd, offset + static_cast<std::int64_t>(sizeof head_), block_, want) == 0) have_ = want;
  }
  return 0;
}

int ObjectRecord::Int32At(std::int64_t rel, std::int32_t* out) {
  // rel counts from the end of the head. A value that would straddle the end of the held bytes is
  // read whole from the file.
  if (rel >= 0 && rel + 4 <= have_) {
    std::memcpy(out, block_ + rel, 4);
    return 0;
  }
  if (ReadBytesAt(fd_, offset_ + static_cast<std::int64_t>(sizeof head_) + rel, out, 4) != 0) return kErrObjectIo;
  return 0;
}

int ObjectRecord::StringRef(int i, std::int32_t* vertexOffset, std::int32_t* bytes) {
  const int r = Int32At(8 * static_cast<std::int64_t>(i), vertexOffset);
  return r != 0 ? r : Int32At(8 * static_cast<std::int64_t>(i) + 4, bytes);
}

int ObjectRecord::IslandCount(std::int32_t* count) {
  if (islands_ < 0) {
    const int r = Int32At(8 * static_cast<std::int64_t>(strings()), &islands_);
    if (r != 0) return r;
    // A negative count is kept as 0, which also marks it as read. LabelCount and LabelRef add it
    // to their offsets and would otherwise step backwards.
    if (islands_ < 0) islands_ = 0;
  }
  *count = islands_;
  return 0;
}

int ObjectRecord::Island(int i, std::int32_t* objectOffset) {
  return Int32At(8 * static_cast<std::int64_t>(strings()) + 4 + 4 * static_cast<std::int64_t>(i), objectOffset);
}

int ObjectRecord::LabelCount(std::int32_t* count) {
  std::int32_t islands = 0;
  const int r = IslandCount(&islands);
  if (r != 0) return r;
  // The label count follows the string pairs, the island count and the island offsets: 3 strings
  // and 2 islands put it at 24 + 4 + 8 = 36, and the label pairs start at 40.
  return Int32At(8 * static_cast<std::int64_t>(strings()) + 4 + 4 * static_cast<std::int64_t>(islands), count);
}

int ObjectRecord::LabelRef(int i, std::int32_t* labelOffset, std::int32_t* record) {
  std::int32_t islands = 0;
  const int r = IslandCount(&islands);
  if (r != 0) return r;
  const std::int64_t at = 8 * static_cast<std::int64_t>(strings()) + 8 + 4 * static_cast<std::int64_t>(islands) +
                          8 * static_cast<std::int64_t>(i);
  const int a = Int32At(at, labelOffset);
  return a != 0 ? a : Int32At(at + 4, record);
}

int FindObject(IMAGE_CONTEXT* ctx, int fd, const VEC_HEAD& h, std::int32_t id, ObjectRecord* out) {
  bool found = false;
  bool last_has_id = false;
  std::int32_t last = -1;
  const int r = WalkRecords(ctx, h, 4, vec::kObjectHeadBytes, kErrObjectIo, fd, [&](std::int32_t at) {
    std::int32_t head[4];
    if (ReadBytesAt(fd, at, head, sizeof head) != 0) return kErrObjectIo;
    last = at;
    last_has_id = head[2] == id;
    // A deleted record with the id does not end the search, since a live one may follow. It counts
    // only if it is the last record read: deleted 7 then 9 gives -6 for id 7, but 9 then deleted 7
    // returns the deleted record.
    if (last_has_id && head[3] >= 0) {
      found = true;
      return 1;
    }
    return 0;
  });
  if (r != 0) return r;
  if (!found && !last_has_id) return kErrBadParam;
  return out->Read(fd, last);
}

PointReader::PointReader(void* buf, unsigned size) : buf_(nullptr), capacity_(0) {
  if (buf == nullptr) return;
  // Pixels are written over the points in place: start on an 8-byte
  // boundary so that they can be handed on as POINT records.
  const auto start = reinterpret_cast<std::uintptr_t>(buf);
  const std::uintptr_t skip = (8 - start % 8) % 8;
  if (size < skip) return;
  buf_ = static_cast<unsigned char*>(buf) + skip;
  // A buffer of 16384 aligned bytes gives 1024 - 1 = 1023 points. One below 16 bytes gives -1,
  // which Read refuses as it does any capacity under 2.
  capacity_ = static_cast<std::int64_t>((size - skip) / 16) - 1;
}

const POINT* PointReader::ToPixels(const IMAGE_CONTEXT* ctx, std::int64_t n) {
  // A pixel takes 8 bytes and a point 16, so writing pixel i cannot reach a point after i.
  // Afterwards Point no longer returns the coordinates of this piece.
  auto* out = reinterpret_cast<POINT*>(buf_);
  for (std::int64_t i = 0; i < n; ++i) {
    double x, y;
    Point(i, &x, &y);  // point i lies at or after the pixel written for it
    out[i] = MapToPixel(ctx, x, y);
  }
  return out;
}

int PointReader::ReadPiece(int fd, std::int64_t at, std::int64_t n) {
  return ReadBytesAt(fd, at, buf_, 16 * n) == 0 ? 0 : kErrVertexIo;
}

void PointReader::Point(std::int64_t i, double* x, double* y) const {
  std::memcpy(x, buf_ + 16 * i, 8);
  std::memcpy(y, buf_ + 16 * i + 8, 8);
}

int ReadVertexHead(int fd, std::int32_t offset, VV_HEAD* head, std::int64_t* points) {
  if (ReadBytesAt(fd, offset, head, sizeof *head) != 0) return kErrVertexIo;
  std::int64_t bytes = static_cast<std::int64_t>(head->length) - vec::kVertexHeadBytes;
  // With a 48-byte head, a length of 148 leaves 100 bytes, or 6 whole points; 20 extra bytes in a
  // state-2 record reduce that to 80 bytes, or 5 points.
  if (head->state == 2 && head->caller > 0 && head->extra > 0) bytes -= head->extra;
  *points = bytes > 0 ? bytes / 16 : 0;
  return 0;
}

}  // namespace krv::display
