// Reading vector sets for the renderers: opening the object, vertex and
// label files, object records with their references, the walk over a file's
// records, and vertex strings read piece by piece into the caller's buffer.
// Internal to the library.
#pragma once

#include <cstdint>

#include "gis/display/gis_records.h"
#include "gis/vector/vec_records.h"
#include "platform/base/win_types.h"

namespace krv::display {

// A descriptor closed when the object goes.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return fd_; }
  void reset(int fd);

 private:
  int fd_ = -1;
};

enum class VecKind { kObjects = 0, kVertices = 1, kLabels = 2 };

// Opens a vector file read-only (path copied up to 259 characters, ending at
// the first control character) and checks its header; the descriptor or the
// kind's open, read or header code.
int OpenVectorFile(const char* path, VecKind kind, VEC_HEAD* head);

// The rectangle meets the view, edges included.
bool MeetsView(const IMAGE_CONTEXT* ctx, double xmin, double xmax, double ymin, double ymax);
// A view to draw into: pixel sizes above 0.
bool HasView(const IMAGE_CONTEXT* ctx);

// An object record: its head and the int32 values behind it, read at need.
class ObjectRecord {
 public:
  // Reads the head at offset; 0 or -32.
  int Read(int fd, std::int32_t offset);
  const VO_HEAD& head() const { return head_; }
  std::int32_t offset() const { return offset_; }
  int strings() const { return head_.nStrings > 0 ? head_.nStrings : 0; }
  // String reference i: vertex record offset (negative: used reversed) and
  // byte count; 0 or -32.
  int StringRef(int i, std::int32_t* vertexOffset, std::int32_t* bytes);
  // Island count and island i's object-record offset; 0 or -32.
  int IslandCount(std::int32_t* count);
  int Island(int i, std::int32_t* objectOffset);
  // Label count and label reference i {record offset, record length}.
  int LabelCount(std::int32_t* count);
  int LabelRef(int i, std::int32_t* labelOffset, std::int32_t* record);

 private:
  int Int32At(std::int64_t rel, std::int32_t* out);
  int fd_ = -1;
  std::int32_t offset_ = 0;
  VO_HEAD head_{};
  std::int32_t islands_ = -1;   // island count once read
  unsigned char block_[512];    // the bytes behind the head, as far as read
  std::int64_t have_ = 0;
};

// Walks the records of a file from the header's first record for its
// record count, each record's length (int32 at `lengthAt` of the record)
// leading to the next, polling STOPIT at each. fn(offset) returns 0 to go
// on, 1 to stop with 0, or a negative code that ends the walk. A record too
// short to hold its head ends the walk. Returns 0, fn's code or -1/-2.
template <typename Fn>
int WalkRecords(IMAGE_CONTEXT* ctx, const VEC_HEAD& h, int lengthAt, int headBytes, int readCode, int fd, Fn fn);

// The object with that id, found as the renderers find it: the first record
// with the id and a type >= 0, else the last record read when it has the id
// (deleted). 0 with the record read, -6 none, -32, -1/-2.
int FindObject(IMAGE_CONTEXT* ctx, int fd, const VEC_HEAD& h, std::int32_t id, ObjectRecord* out);

// The caller's work buffer: points are read into it piece by piece.
class PointReader {
 public:
  PointReader(void* buf, unsigned size);
  // Points per piece: the size from the buffer's first 8-byte boundary
  // rounded down to whole points, less one.
  std::int64_t capacity() const { return capacity_; }
  // Reads the n points starting at file offset `at` piece by piece and
  // calls fn(count) for each piece (its points through Point); with
  // `overlap` every piece after
  // the first starts with the last point of the one before. 0, fn's
  // negative code, -42 on a short read, -6 when the buffer holds fewer than
  // two points.
  template <typename Fn>
  int Read(int fd, std::int64_t at, std::int64_t n, bool overlap, Fn fn);
  // Point i of the last piece read.
  void Point(std::int64_t i, double* x, double* y) const;
  // Turns the first n points of the last piece into client pixels in place
  // and returns them.
  const POINT* ToPixels(const IMAGE_CONTEXT* ctx, std::int64_t n);

 private:
  int ReadPiece(int fd, std::int64_t at, std::int64_t n);
  unsigned char* buf_;
  std::int64_t capacity_;
};

// Points of the vertex record at offset as its head gives them: record
// length - 48, less the extra caller bytes of a state-2 record. 0 with the
// head and the count, or -42.
int ReadVertexHead(int fd, std::int32_t offset, VV_HEAD* head, std::int64_t* points);

// Reads ahead in the files of one renderer call: while the object lives,
// reads of these descriptors on this thread go through a block kept per
// file, so that the small records of a file walk cost few system calls.
// Nothing is kept beyond the object (other writers may change the files
// between calls).
class ReadAhead {
 public:
  ReadAhead(int fd1, int fd2 = -1, int fd3 = -1);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Reads through the block of fd; false when fd has none here.
  bool Read(int fd, std::int64_t at, void* out, std::int64_t n, int* result);

 private:
  struct Block {
    int fd = -1;
    std::int64_t start = 0, length = 0;
    unsigned char* bytes = nullptr;
  };
  Block blocks_[3];
  ReadAhead* outer_;
};

// ---- templates ----

int ReadBytesAt(int fd, std::int64_t at, void* out, std::int64_t n);
int PollStop(IMAGE_CONTEXT* ctx);

template <typename Fn>
int WalkRecords(IMAGE_CONTEXT* ctx, const VEC_HEAD& h, int lengthAt, int headBytes, int readCode, int fd, Fn fn) {
  std::int64_t at = h.first;
  for (std::int32_t i = 0; i < h.count; ++i) {
    const int stop = PollStop(ctx);
    if (stop != 0) return stop;
    std::int32_t length = 0;
    if (ReadBytesAt(fd, at + lengthAt, &length, 4) != 0) return readCode;
    if (length < headBytes) return 0;
    const int r = fn(static_cast<std::int32_t>(at));
    if (r < 0) return r;
    if (r > 0) return 0;
    at += length;
    if (at > INT32_MAX) return 0;
  }
  return 0;
}

template <typename Fn>
int PointReader::Read(int fd, std::int64_t at, std::int64_t n, bool overlap, Fn fn) {
  if (n <= 0) return 0;
  if (capacity_ < 2) return -6;
  std::int64_t done = 0;
  while (done < n) {
    const std::int64_t start = done == 0 || !overlap ? done : done - 1;
    const std::int64_t count = n - start < capacity_ ? n - start : capacity_;
    const int r = ReadPiece(fd, at + 16 * start, count);
    if (r != 0) return r;
    const int f = fn(count);
    if (f < 0) return f;
    done = start + count;
  }
  return 0;
}

}  // namespace krv::display
