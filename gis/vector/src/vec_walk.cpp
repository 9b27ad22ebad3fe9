/*
 * Turns byte ranges of object, vertex and label files into bounds-checked records. Record reads go
 * through a BlockReader window that refills from the requested offset, so ascending reads mostly
 * hit the buffer. The record readers test a head's position before reading it and its lengths
 * against the file header afterwards; the walk templates step by those lengths, so a record that
 * fails ends the walk. FindObject runs on such a walk, and ReadStringHead follows an object's
 * references into the vertex file.
 */
#include "gis/vector/src/vec_walk.h"

#include <cstring>
#include <limits>

#include "gis/core/err_code.h"
#include "platform/base/file.h"

namespace vec {

bool BlockReader::Read(std::int64_t offset, void* out, std::size_t n) {
  if (offset < 0) return false;
  // A request larger than a block goes straight to the file and leaves the buffered window as it
  // was.
  if (n > block_) return ReadAt(fd_, offset, out, n);
  if (offset < start_ || offset + static_cast<std::int64_t>(n) > start_ + static_cast<std::int64_t>(size_)) {
    buf_.resize(block_);
    if (!SeekTo(fd_, offset)) return false;
    // An error reads as the end of the data: the request then fails below.
    const std::int64_t read = plat::ReadUpTo(fd_, buf_.data(), block_);
    const std::size_t got = read > 0 ? static_cast<std::size_t>(read) : 0;
    // Recorded even after a short read: buf_ has been overwritten, so the old range no longer
    // describes it.
    start_ = offset;
    size_ = got;
    if (got < n) return false;
  }
  std::memcpy(out, buf_.data() + (offset - start_), n);
  return true;
}

bool ReadObjectHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VO_HEAD& head) {
  if (offset < h.first || offset + 92 > h.end) return false;
  if (!r.Read(offset, &head, sizeof head)) return false;
  return head.length >= 92 && offset + head.length <= h.end && head.nStrings >= 0 &&
         92 + 8 * static_cast<std::int64_t>(head.nStrings) <= head.length;
}

bool ReadObject(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, ObjectRecord& out) {
  if (!ReadObjectHead(r, h, offset, out.head)) return false;
  out.offset = static_cast<std::int32_t>(offset);
  // The lists start at byte 84, so the smallest record of 92 holds just the two counts. Length 120
  // with nStrings 2 gives 9 words: refs in w[0..3], island count 1 in w[4], the island in w[5],
  // label count 1 in w[6], its pair in w[7..8]. On false, `out` may be partly filled.
  const std::size_t words = static_cast<std::size_t>(out.head.length - 84) / 4;
  std::vector<std::int32_t> w(words);
  if (!r.Read(offset + 84, w.data(), words * 4)) return false;
  const std::size_t ns = static_cast<std::size_t>(out.head.nStrings);
  std::size_t at = 2 * ns;
  out.refs.assign(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(at));
  if (at >= words) return false;
  const std::int32_t ni = w[at++];
  // The extra 1 keeps a word for the label count behind the islands.
  if (ni < 0 || static_cast<std::size_t>(ni) + 1 > words - at) return false;
  out.islands.assign(w.begin() + static_cast<std::ptrdiff_t>(at), w.begin() + static_cast<std::ptrdiff_t>(at + ni));
  at += static_cast<std::size_t>(ni);
  const std::int32_t nl = w[at++];
  if (nl < 0 || 2 * static_cast<std::size_t>(nl) > words - at) return false;
  out.labels.assign(w.begin() + static_cast<std::ptrdiff_t>(at),
                    w.begin() + static_cast<std::ptrdiff_t>(at + 2 * static_cast<std::size_t>(nl)));
  return true;
}

bool VertexFits(const VEC_HEAD& h, std::int64_t offset, const VV_HEAD& head) {
  // Bounding `extra` keeps VertexPoints from going negative: length 100 with extra 4 leaves 48
  // bytes, 3 points.
  return offset >= h.first && head.length >= 48 && offset + head.length <= h.end && head.extra >= 0 &&
         head.extra <= head.length - 48;
}

bool ReadVertexHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VV_HEAD& head) {
  if (!VertexHeadInside(h, offset)) return false;
  if (!r.Read(offset, &head, sizeof head)) return false;
  return VertexFits(h, offset, head);
}

bool ReadLabelHead(BlockReader& r, const VEC_HEAD& h, std::int64_t offset, VL_HEAD& head) {
  head = VL_HEAD{};
  if (!LabelHeadInside(h, offset) || !r.Read(offset, &head, kLabelHeadBytes)) return false;
  // One byte stays reserved for the NUL, so a record of 130 allows at most 7 bytes of text.
  return head.record > kLabelHeadBytes && offset + head.record <= h.end && head.text >= 0 &&
         head.text <= kLabelTextMax && head.text <= head.record - kLabelHeadBytes - 1;
}

bool ReadStringHead(BlockReader& r, const VEC_HEAD& vh, const ObjectRecord& rec, int i, VV_HEAD& v,
                    std::int64_t& points) {
  const std::int32_t ref = rec.refs[2 * static_cast<std::size_t>(i)];
  // The sign only gives the reading direction. Widening before negating keeps the lowest 32-bit
  // value from overflowing.
  if (!ReadVertexHead(r, vh, ref < 0 ? -static_cast<std::int64_t>(ref) : ref, v)) return false;
  points = rec.refs[2 * static_cast<std::size_t>(i) + 1] / 16;
  return points >= 0 && points <= VertexPoints(v);
}

int FindObject(BlockReader& r, const VEC_HEAD& h, int id, bool liveOnly, unsigned what, ObjectRecord& out) {
  const int rc = WalkObjects(r, h, what, [&](ObjectRecord& rec) {
    if (rec.head.id != id || (liveOnly && rec.head.type < 0)) return 0;
    // Returning 1 ends the walk before it touches `rec` again, so the record can be moved out; the
    // walk's own codes are never 1.
    out = std::move(rec);
    return 1;
  });
  if (rc == 1) return 0;
  return rc == 0 ? krv::kErrBadParam : rc;
}

Extent Extent::Empty() {
  // Inverted infinities let the first point set all four sides, and adding an empty box changes
  // nothing.
  constexpr double inf = std::numeric_limits<double>::infinity();
  return {inf, -inf, inf, -inf};
}

void Extent::Add(double x, double y) {
  if (x < xmin) xmin = x;
  if (x > xmax) xmax = x;
  if (y < ymin) ymin = y;
  if (y > ymax) ymax = y;
}

void Extent::Add(const Extent& e) {
  if (e.xmin < xmin) xmin = e.xmin;
  if (e.xmax > xmax) xmax = e.xmax;
  if (e.ymin < ymin) ymin = e.ymin;
  if (e.ymax > ymax) ymax = e.ymax;
}

int OpenObjectFile(const char* path, bool write, VEC_HEAD& h) {
  return OpenChecked(CopyPath(path), Kind::Object, write, &h);
}
int OpenVertexFile(const char* path, bool write, VEC_HEAD& h) {
  return OpenChecked(CopyPath(path), Kind::Vertex, write, &h);
}
int OpenLabelFile(const char* path, bool write, VEC_HEAD& h) {
  return OpenChecked(CopyPath(path), Kind::Label, write, &h);
}

}  // namespace vec
