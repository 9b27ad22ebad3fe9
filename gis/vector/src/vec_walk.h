// Walking the records of vector set files: block reads, object records with
// their reference lists, and the points of vertex strings in chunks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_io.h"
#include "gis/vector/vec_records.h"

namespace vec {

// Reads a file through a block cache, so that a walk over small records
// costs one read(2) per block. Writes through the same descriptor must call
// Drop() before the next read of the written range.
class BlockReader {
 public:
  explicit BlockReader(int fd, std::size_t block = 1 << 16) : fd_(fd), block_(block) {}
  bool Read(std::int64_t offset, void* out, std::size_t n);
  void Drop() { size_ = 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::size_t block_;
  std::vector<char> buf_;
  std::int64_t start_ = 0;
  std::size_t size_ = 0;
};

// An object record: its head and the lists behind it.
struct ObjectRecord {
  std::int32_t offset = -1;
  VO_HEAD head{};
  std::vector<std::int32_t> refs;     // {offset, bytes} pairs, 2 x nStrings
  std::vector<std::int32_t> islands;  // object-record offsets
  std::vector<std::int32_t> labels;   // {offset, record} pairs
  int strings() const { return static_cast<int>(refs.size() / 2); }
};

// Reads the head at `offset` and checks that the record lies inside the
// record area (`length` at least 92 and ending at or before `end`).
bool ReadObjectHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VO_HEAD& head);
// Reads the whole record and its lists; false when they do not fit its
// length.
bool ReadObject(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, ObjectRecord& out);

// A vertex head (48 bytes) at `offset` lies inside the file's record area.
inline bool VertexHeadInside(const VEC_HEAD& h, std::int64_t offset) {
  return offset >= h.first && offset + 48 <= h.end;
}
// A label head at `offset` lies inside the file's record area with room
// for the smallest record it can start: its 122 stored bytes and the NUL of
// an empty text.
inline bool LabelHeadInside(const VEC_HEAD& h, std::int64_t offset) {
  return offset >= h.first && offset + kLabelHeadBytes + 1 <= h.end;
}
// The vertex head read at `offset` describes a record inside the file's
// record area: length at least 48, extra bytes within it.
bool VertexFits(const VEC_HEAD& h, std::int64_t offset, const VV_HEAD& head);
// Reads a vertex head at `offset` and checks it lies inside the file's
// record area (VertexFits).
bool ReadVertexHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VV_HEAD& head);
// Reads the 122 stored bytes of a label head at `offset` and checks that
// the record (head, text and NUL) lies inside the file's record area.
bool ReadLabelHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VL_HEAD& head);

// Reads the vertex head that string reference `i` of `rec` names, with the
// point count of the reference; false when the head is bad or the count
// does not fit the record.
bool ReadStringHead(BlockReader& r, const VEC_HEAD& vh, const ObjectRecord& rec, int i, VV_HEAD& v,
                    std::int64_t& points);

// Point count of a vertex record.
inline std::int64_t VertexPoints(const VV_HEAD& v) {
  return (static_cast<std::int64_t>(v.length) - 48 - v.extra) / 16;
}

// Points that a caller's work buffer of `bytes` holds: (bytes rounded down
// to 16) - 16 bytes; below 2 the buffer is refused with -6.
inline int WorkPoints(unsigned bytes) {
  const std::int64_t n = (static_cast<std::int64_t>(bytes & ~15u) - 16) / 16;
  return n > 0x3FFFFFF ? 0x3FFFFFF : static_cast<int>(n);
}

// Reads `n` points of the vertex record at |ref| in chunks of at most `cap`
// points into `work`, in reverse order for a negative reference; every
// chunk after the first begins with the last point of the chunk before.
// `fn(const double (*pts)[2], int count)` returns 0 to go on or a code to
// stop with. Returns 0, fn's code, or `ioCode` on a read failure.
template <typename Fn>
int ForEachChunk(BlockReader& r, std::int32_t ref, std::int64_t n, double* work, int cap, int ioCode, Fn fn) {
  const std::int64_t base = (ref < 0 ? -static_cast<std::int64_t>(ref) : ref) + 48;
  auto pts = reinterpret_cast<double(*)[2]>(work);
  std::int64_t done = 0;  // logical index of the chunk's first point
  while (done < n) {
    const std::int64_t take = std::min<std::int64_t>(cap, n - done);
    if (take < 1) break;
    const std::int64_t storedFirst = ref < 0 ? n - done - take : done;
    if (!r.Read(base + 16 * storedFirst, work, static_cast<std::size_t>(16 * take))) return ioCode;
    if (ref < 0)
      for (std::int64_t i = 0; i < take / 2; ++i)
        for (int k = 0; k < 2; ++k) std::swap(pts[i][k], pts[take - 1 - i][k]);
    const int rc = fn(static_cast<const double(*)[2]>(pts), static_cast<int>(take));
    if (rc != 0) return rc;
    if (done + take >= n) break;
    done += take - 1;  // the next chunk repeats the last point
    if (take < 2) break;
  }
  return 0;
}

// What a walk does before each record: poll STOPIT, advance progress slot 1.
inline constexpr unsigned kPoll = 1;
inline constexpr unsigned kStep = 2;

// What a walk does before each record; 0, or -1/-2 from STOPIT.
inline int BeforeRecord(unsigned what) {
  if (what & kPoll) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
  }
  if (what & kStep) PRCENT(1, 0, 0, 0, nullptr);
  return 0;
}

// Visits the `count` object records from `first`; fn(ObjectRecord&)
// returns 0 to go on, any other value to stop the walk with it. 0 when the
// walk ends, -32 on a bad record, -1/-2 from STOPIT.
template <typename Fn>
int WalkObjects(BlockReader& r, const VEC_HEAD& h, unsigned what, Fn fn) {
  if (!RecordAreaSane(h, Kind::Object)) return krv::kErrObjectIo;
  std::int64_t off = h.first;
  for (int i = 0; i < h.count; ++i) {
    if (const int stop = BeforeRecord(what)) return stop;
    ObjectRecord rec;
    if (!ReadObject(r, h, off, rec)) return krv::kErrObjectIo;
    const int rc = fn(rec);
    if (rc != 0) return rc;
    off += rec.head.length;
  }
  return 0;
}

// The first record with the id (a live one when `liveOnly`) into *out: 0,
// -6 when there is none, or the walk's code.
int FindObject(BlockReader& r, const VEC_HEAD& h, int id, bool liveOnly, unsigned what, ObjectRecord& out);

// The same over vertex records: fn(offset, VV_HEAD&); -42 on a bad record.
template <typename Fn>
int WalkVertices(BlockReader& r, const VEC_HEAD& h, unsigned what, Fn fn) {
  if (!RecordAreaSane(h, Kind::Vertex)) return krv::kErrVertexIo;
  std::int64_t off = h.first;
  for (int i = 0; i < h.count; ++i) {
    if (const int stop = BeforeRecord(what)) return stop;
    VV_HEAD v;
    if (!ReadVertexHead(r, h, off, v)) return krv::kErrVertexIo;
    const int rc = fn(off, v);
    if (rc != 0) return rc;
    off += v.length;
  }
  return 0;
}

// The same over label records: fn(offset, VL_HEAD&) with the head's 122
// stored bytes; -52 on a bad record.
template <typename Fn>
int WalkLabels(BlockReader& r, const VEC_HEAD& h, unsigned what, Fn fn) {
  std::int64_t off = h.first;
  for (int i = 0; i < h.count; ++i) {
    if (const int stop = BeforeRecord(what)) return stop;
    VL_HEAD head;
    if (!ReadLabelHead(r, h, off, head)) return krv::kErrLabelIo;
    const int rc = fn(off, head);
    if (rc != 0) return rc;
    off += head.record;
  }
  return 0;
}

// A box; empty when min > max.
struct Extent {
  double xmin, xmax, ymin, ymax;
  static Extent Empty();
  void Add(double x, double y);
  void Add(const Extent& e);
  bool Meets(const Extent& e) const {
    return xmin <= e.xmax && e.xmin <= xmax && ymin <= e.ymax && e.ymin <= ymax;
  }
};

// Opens the three files by name.
int OpenObjectFile(const char* path, bool write, VEC_HEAD& h);
int OpenVertexFile(const char* path, bool write, VEC_HEAD& h);
int OpenLabelFile(const char* path, bool write, VEC_HEAD& h);

// Closes the descriptors it holds when it goes out of scope.
struct FdGuard {
  std::vector<int> fds;
  ~FdGuard() {
    for (int fd : fds) CloseFd(fd);
  }
  int add(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
};

}  // namespace vec
