// Editing single objects of a vector set in place.
#include "gis/vector/vo_edit.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vo_writer.h"

using vec::BlockReader;
using vec::Extent;
using vec::ObjectRecord;

namespace {

// Pi / 180; VO_ROT takes its angle in degrees while cos and sin want radians.
constexpr double kRadPerDeg = 0.017453292519943295;

// Widened before the sign is dropped, so the smallest 32-bit value gives 2147483648 instead of
// overflowing. String references may be negative; their magnitude is the offset.
std::int64_t Abs(std::int32_t v) { return std::llabs(static_cast<long long>(v)); }

using Offsets = std::unordered_set<std::int64_t>;

// Offsets among `wanted` that a live record other than those at the offsets
// of `skip` refers to (vertex strings, or labels when `labels`).
int UsedElsewhere(BlockReader& r, const VEC_HEAD& h, const Offsets& skip, const Offsets& wanted, bool labels,
                  Offsets& used) {
  // The callback returns 0 for every record so that the walk reaches the end. The answer is in
  // `used`, and the return value only tells whether the walk succeeded.
  return vec::WalkObjects(r, h, 0, [&](ObjectRecord& rec) {
    if (skip.count(rec.offset) || rec.head.type < 0) return 0;
    const auto& list = labels ? rec.labels : rec.refs;
    // Both lists hold pairs of numbers with the offset first, hence the step of 2.
    for (std::size_t i = 0; i < list.size(); i += 2) {
      const std::int64_t at = labels ? list[i] : Abs(list[i]);
      if (wanted.count(at)) used.insert(at);
    }
    return 0;
  });
}

// A record an edit reads, [start, end) in its file, and whether the edit
// rewrites it in place.
struct Span {
  // The end is exclusive, so records that merely touch, such as [100, 180) and [180, 260), do not
  // overlap.
  std::int64_t start, end;
  bool rewritten;
  // Orders by start, then end, then rewritten, which puts identical spans side by side for
  // std::unique.
  auto operator<=>(const Span&) const = default;
};

// True when a record rewritten in place overlaps another record the edit
// reads or rewrites: its rewrite would change bytes still to be read. A
// record named twice counts once.
bool RewriteMeetsAnother(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  // Ends so far of all records and of the rewritten ones: sorted by start,
  // a record meets an earlier one exactly when it starts before that end.
  std::int64_t endAll = INT64_MIN, endRewritten = INT64_MIN;
  for (const Span& s : spans) {
    // A rewritten record may meet no earlier one, a record only read may meet no rewritten one;
    // two that are only read may overlap. With [100, 180) rewritten and [150, 200) read, the
    // second starts at 150, before 180, and the answer is true.
    if (s.start < (s.rewritten ? endAll : endRewritten)) return true;
    endAll = std::max(endAll, s.end);
    if (s.rewritten) endRewritten = std::max(endRewritten, s.end);
  }
  return false;
}

// Widens the header's box in memory and tells whether it changed, so callers write the header only
// when needed. The negated test also turns away an empty box and one with NaN.
bool Grows(VEC_HEAD& h, const Extent& e) {
  if (!(e.xmin <= e.xmax && e.ymin <= e.ymax)) return false;
  const bool grows = e.xmin < h.xmin || e.xmax > h.xmax || e.ymin < h.ymin || e.ymax > h.ymax;
  vec::Widen(h, e.xmin, e.xmax, e.ymin, e.ymax);
  return grows;
}

// A move or a rotation of points.
struct Motion {
  bool rotate = false;
  double dx = 0, dy = 0;              // move
  double cx = 0, cy = 0, angle = 0;   // rotation (degrees)
  double c = 1, s = 0;

  // Turns counterclockwise where y grows upward: with c = 0, s = 1 and centre (10, 10), the point
  // (15, 10) becomes (10, 15).
  void Apply(double& x, double& y) const {
    if (!rotate) {
      x += dx;
      y += dy;
      return;
    }
    // Both differences are taken before x is overwritten, since the new y needs the old x.
    const double rx = x - cx, ry = y - cy;
    x = cx + rx * c - ry * s;
    y = cy + ry * c + rx * s;
  }
};

// 350 turned by 20 gives 370 and becomes 10, while exactly 360 stays 360. Only one full turn is
// taken off, so the sum must lie within -720 to 720 to end up in range.
float TurnAngle(float value, double by) {
  double v = value + by;
  if (v > 360) v -= 360;
  if (v < -360) v += 360;
  return static_cast<float>(v);
}

// Checks every string and label head first and writes afterwards. Returns 0 when the edit stayed
// within the object file's box, 1 when a string was copied or that box grew, or a negative code.
int Transform(const VEC_NAME* names, int id, const Motion& m, double* work, unsigned bytes) {
  if (!names || !work || vec::WorkPoints(bytes) < 2) return krv::kErrBadParam;
  const int cap = vec::WorkPoints(bytes);
  vec::FdGuard g;
  VEC_HEAD oh;
  const int ofd = g.add(vec::OpenObjectFile(names->objectPath, true, oh));
  if (ofd < 0) return ofd;
  BlockReader obj(ofd);
  ObjectRecord rec;
  int rc = vec::FindObject(obj, oh, id, false, vec::kPoll, rec);
  if (rc != 0) return rc;
  VEC_HEAD vh, lh;
  const int vfd = g.add(vec::OpenVertexFile(names->vertexPath, true, vh));
  if (vfd < 0) return vfd;
  const int lfd = g.add(vec::OpenLabelFile(names->labelPath, true, lh));
  if (lfd < 0) return lfd;
  // `shared` holds the strings another live object also uses. Moving those in place would move the
  // other object as well, so this object gets its own copies. `done` holds the offsets already
  // moved.
  Offsets mine, shared, done;
  for (int i = 0; i < rec.strings(); ++i) mine.insert(Abs(rec.refs[2 * i]));
  rc = UsedElsewhere(obj, oh, {rec.offset}, mine, false, shared);
  if (rc != 0) return rc;
  // Points and label heads are rewritten where the object's references
  // place them. Nothing moves unless every string and label head named lies
  // inside its file's record area, the shared strings (copied first) fit
  // the work buffer and can all be appended to the vertex file, and no
  // record rewritten in place overlaps another record the edit reads: not
  // another rewritten string, not a shared string still to be copied, not
  // another label head.
  std::vector<Span> strings, labels;
  std::int64_t copyBytes = 0;
  for (int i = 0; i < rec.strings(); ++i) {
    const std::int64_t at = Abs(rec.refs[2 * i]);
    const bool copied = shared.count(at) != 0;
    VV_HEAD v;
    // A string to be copied must fit the work buffer whole, as VV_ADD_2 takes its points in one
    // call. The others are moved in pieces and may be longer than the buffer.
    if (!vec::ReadAt(vfd, at, &v, sizeof v) || !vec::VertexFits(vh, at, v) ||
        (copied && vec::VertexPoints(v) > cap))
      return krv::kErrVertexIo;
    // 48 bytes of head and 16 for each point, so 10 points take 208. A shared string named twice
    // is counted twice, because each reference gets a copy of its own.
    if (copied) copyBytes += 48 + 16 * vec::VertexPoints(v);
    strings.push_back({at, at + v.length, !copied});
  }
  if (copyBytes > 0 && (!vec::RecordAreaSane(vh, vec::Kind::Vertex) || !vec::FitsAfter(vh.end, copyBytes)))
    return krv::kErrVertexIo;
  if (RewriteMeetsAnother(strings)) return krv::kErrVertexIo;
  for (std::size_t i = 0; i < rec.labels.size(); i += 2) {
    const std::int64_t at = rec.labels[i];
    // Label heads are all rewritten in place; they have no counterpart to the string copies, even
    // if another object refers to them.
    if (!vec::LabelHeadInside(lh, at)) return krv::kErrLabelIo;
    labels.push_back({at, at + vec::kLabelHeadBytes, true});
  }
  if (RewriteMeetsAnother(labels)) return krv::kErrLabelIo;
  int result = 0;
  bool headerGrew = false;
  // A move shifts the object's box by the same amounts, so it can be written ahead of the points.
  // The box of a rotated object is known only after its points are turned and is written after the
  // loop.
  if (!m.rotate) {
    rec.head.xmin += m.dx;
    rec.head.xmax += m.dx;
    rec.head.ymin += m.dy;
    rec.head.ymax += m.dy;
    if (!vec::WriteAt(ofd, rec.offset, &rec.head, sizeof rec.head)) return krv::kErrObjectIo;
    obj.Drop();
    if (Grows(oh, {rec.head.xmin, rec.head.xmax, rec.head.ymin, rec.head.ymax})) {
      headerGrew = true;
      oh.state = 2;
      if (!vec::WriteAt(ofd, 0, &oh, sizeof oh)) return krv::kErrObjectIo;
    }
  }

  // The same buffer seen as points: pts[j][0] is work[2 * j] and pts[j][1] the double after it.
  auto pts = reinterpret_cast<double(*)[2]>(work);
  Extent objectBox = Extent::Empty();
  bool vertexGrew = false;
  for (int i = 0; i < rec.strings(); ++i) {
    // A stop is taken between strings, so a string is not left half moved, but those already
    // handled keep their new place.
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    std::int64_t at = Abs(rec.refs[2 * i]);
    VV_HEAD v;
    if (!vec::ReadAt(vfd, at, &v, sizeof v) || !vec::VertexFits(vh, at, v)) return krv::kErrVertexIo;
    const std::int64_t n = vec::VertexPoints(v);
    if (shared.count(at)) {
      // The read goes on from the position just behind the 48-byte head read above.
      if (n > cap || !vec::ReadAll(vfd, work, static_cast<std::size_t>(16 * n))) return krv::kErrVertexIo;
      const int copy = VV_ADD_2(vfd, static_cast<int>(n), pts);
      if (copy < 0) return copy;
      // The reference keeps its sign; only the offset it carries changes.
      const std::int32_t ref = rec.refs[2 * i] < 0 ? -copy : copy;
      // The pairs of references start 84 bytes into the object record and take 8 bytes each, so
      // the pair for i = 2 is at 100. Only its first half, the offset, is replaced.
      if (!vec::WriteAt(ofd, rec.offset + 84 + 8 * static_cast<std::int64_t>(i), &ref, sizeof ref))
        return krv::kErrObjectIo;
      obj.Drop();
      result = 1;
      at = copy;
      // VV_ADD_2 has changed the vertex file's header on disk. Without rereading it, the write of
      // vh after the loop would put back the old end and lose the copy.
      if (vec::ReadHeader(vfd, vec::Kind::Vertex, vh) != 0 || !vec::ReadAt(vfd, at, &v, sizeof v))
        return krv::kErrVertexIo;
    }
    // A string referred to twice by the object moves once.
    if (!done.insert(at).second || v.state == 0) continue;
    Extent box = Extent::Empty();
    // Moves the points in pieces of at most `cap`: 2500 points with a cap of 1000 go as 1000, 1000
    // and 500.
    for (std::int64_t k = 0; k < n; k += cap) {
      const std::int64_t take = std::min<std::int64_t>(cap, n - k);
      const std::int64_t pos = at + 48 + 16 * k;
      if (!vec::ReadAt(vfd, pos, work, static_cast<std::size_t>(16 * take))) return krv::kErrVertexIo;
      for (std::int64_t j = 0; j < take; ++j) {
        m.Apply(pts[j][0], pts[j][1]);
        box.Add(pts[j][0], pts[j][1]);
      }
      if (!vec::WriteAt(vfd, pos, work, static_cast<std::size_t>(16 * take))) return krv::kErrVertexIo;
    }
    // A move shifts the stored box, while a rotation takes the box gathered from the turned
    // points, since a turned rectangle would not be a tight box.
    if (!m.rotate) box = {v.xmin + m.dx, v.xmax + m.dx, v.ymin + m.dy, v.ymax + m.dy};
    v.xmin = box.xmin;
    v.ymin = box.ymin;
    v.xmax = box.xmax;
    v.ymax = box.ymax;
    if (!vec::WriteAt(vfd, at, &v, sizeof v)) return krv::kErrVertexIo;
    // `|=` calls Grows for every string; with `||` the calls after the first growth would be
    // skipped and the header's box would miss their points.
    vertexGrew |= Grows(vh, box);
    objectBox.Add(box);
    headerGrew |= Grows(oh, box);
  }
  if (vertexGrew && !vec::WriteAt(vfd, 0, &vh, sizeof vh)) return krv::kErrVertexIo;
  if (m.rotate) {
    rec.head.xmin = objectBox.xmin;
    rec.head.xmax = objectBox.xmax;
    rec.head.ymin = objectBox.ymin;
    rec.head.ymax = objectBox.ymax;
    if (!vec::WriteAt(ofd, rec.offset, &rec.head, sizeof rec.head)) return krv::kErrObjectIo;
  }
  // The string boxes can widen the object file's header even when the object's own box did not, so
  // this write comes in addition to the one a move may have made above.
  if (headerGrew) {
    oh.state = 2;
    if (!vec::WriteAt(ofd, 0, &oh, sizeof oh)) return krv::kErrObjectIo;
    result = 1;
  }

  bool labelGrew = false;
  std::unordered_set<std::int64_t> labelsDone;
  for (std::size_t i = 0; i < rec.labels.size(); i += 2) {
    const std::int64_t at = rec.labels[i];
    // A label referred to twice by the object moves once.
    if (!labelsDone.insert(at).second) continue;
    // Only the head is read and written back; the label's text behind it is not touched.
    VL_HEAD l{};
    if (!vec::ReadAt(lfd, at, &l, vec::kLabelHeadBytes)) return krv::kErrLabelIo;
    // All three points of the head move together, but only x, y counts towards the label file's
    // box below.
    m.Apply(l.x, l.y);
    m.Apply(l.x2, l.y2);
    m.Apply(l.cx, l.cy);
    if (m.rotate) {
      // The angles turn along with the points, in degrees, so the text keeps its position relative
      // to the object.
      l.angle = TurnAngle(l.angle, m.angle);
      l.slant = TurnAngle(l.slant, m.angle);
    }
    if (!vec::WriteAt(lfd, at, &l, vec::kLabelHeadBytes)) return krv::kErrLabelIo;
    labelGrew |= Grows(lh, {l.x, l.x, l.y, l.y});
  }
  if (labelGrew && !vec::WriteAt(lfd, 0, &lh, sizeof lh)) return krv::kErrLabelIo;
  return result;
}

}  // namespace

namespace vec {

// Must succeed before Plan or Write is called. `names` must not be null; VO_KILL tests that first.
int ObjectKiller::Open(const VEC_NAME* names) {
  ofd_ = guard_.add(OpenObjectFile(names->objectPath, true, oh_));
  if (ofd_ < 0) return ofd_;
  vfd_ = guard_.add(OpenVertexFile(names->vertexPath, true, vh_));
  if (vfd_ < 0) return vfd_;
  lfd_ = guard_.add(OpenLabelFile(names->labelPath, true, lh_));
  if (lfd_ < 0) return lfd_;
  obj_ = BlockReader(ofd_);
  return 0;
}

// Only collects what is to be deleted, so several objects can be planned before one Write. Objects
// planned earlier count as gone: if A and B share a string, Plan(A) leaves it alone and Plan(B)
// adds it. A refused call leaves the earlier plans as they were.
int ObjectKiller::Plan(int id) {
  ObjectRecord rec;
  int rc = WalkObjects(obj_, oh_, 0, [&](ObjectRecord& r) {
    // Takes the first live object with this id that is not planned yet, so planning the same id
    // again finds a duplicate, if there is one, or ends in kErrBadParam.
    if (r.head.id != id || r.head.type < 0 || objects_.count(r.offset)) return 0;
    rec = std::move(r);
    return 1;
  });
  if (rc != 1) return rc == 0 ? krv::kErrBadParam : rc;
  // What no other live object uses is marked deleted where the references
  // place it: each such vertex and label head must lie inside its file's
  // record area.
  Offsets strings, labels, usedStrings, usedLabels, skip = objects_;
  skip.insert(rec.offset);
  for (int i = 0; i < rec.strings(); ++i) strings.insert(Abs(rec.refs[2 * i]));
  for (std::size_t i = 0; i < rec.labels.size(); i += 2) labels.insert(rec.labels[i]);
  rc = UsedElsewhere(obj_, oh_, skip, strings, false, usedStrings);
  if (rc == 0) rc = UsedElsewhere(obj_, oh_, skip, labels, true, usedLabels);
  if (rc != 0) return rc;
  // All checks come before the first insertion into the members; a bad offset must not leave half
  // an object in the plan.
  for (std::int64_t at : strings) {
    if (!usedStrings.count(at) && !VertexHeadInside(vh_, at)) return krv::kErrVertexIo;
  }
  for (std::int64_t at : labels) {
    if (!usedLabels.count(at) && !LabelHeadInside(lh_, at)) return krv::kErrLabelIo;
  }
  for (std::int64_t at : strings) {
    if (!usedStrings.count(at)) strings_.insert(at);
  }
  for (std::int64_t at : labels) {
    if (!usedLabels.count(at)) labels_.insert(at);
  }
  objects_.insert(rec.offset);
  // A deleted object keeps its type with the sign turned, 3 becoming -3. Type 0 has no negative
  // and is written back as it is.
  types_.emplace_back(rec.offset, rec.head.type > 0 ? -rec.head.type : rec.head.type);
  return 0;
}

// Objects are marked first. If a later write fails, some strings or labels may be left over, but
// no live object refers to a deleted one.
int ObjectKiller::Write() {
  if (types_.empty()) return 0;
  for (const auto& [at, type] : types_) {
    if (!WriteAt(ofd_, at + offsetof(VO_HEAD, type), &type, sizeof type)) return krv::kErrObjectIo;
  }
  // A vertex record's state and the three bytes after it.
  const std::int32_t zero = 0;
  for (std::int64_t at : strings_) {
    if (!WriteAt(vfd_, at + offsetof(VV_HEAD, state), &zero, sizeof zero)) return krv::kErrVertexIo;
  }
  const std::int16_t none = 0;
  for (std::int64_t at : labels_) {
    if (!WriteAt(lfd_, at + offsetof(VL_HEAD, text), &none, sizeof none)) return krv::kErrLabelIo;
  }
  // State 2 is what the edits here store when they change existing records, as VO_DEL and
  // Transform do; VO_COPY stores 1.
  oh_.state = 2;
  return WriteAt(ofd_, 0, &oh_, sizeof oh_) ? 0 : krv::kErrObjectIo;
}

}  // namespace vec

extern "C" {

// Returns the record's offset in the file, not the id. `out` is written only on success.
int VO_FIND(VO_HEAD* out, const char* objectPath, int id) {
  if (!out) return krv::kErrBadParam;
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenObjectFile(objectPath, false, h));
  if (fd < 0) return fd;
  BlockReader r(fd);
  ObjectRecord rec;
  const int rc = vec::FindObject(r, h, id, false, vec::kPoll, rec);
  if (rc != 0) return rc;
  *out = rec.head;
  return rec.offset;
}

// Marks only the object; its strings and labels stay live, unlike with VO_KILL. An id that is
// absent or already deleted gives 0, a deletion gives the record's offset.
int VO_DEL(const char* objectPath, int id) {
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenObjectFile(objectPath, true, h));
  if (fd < 0) return fd;
  BlockReader r(fd);
  ObjectRecord rec;
  const int rc = vec::FindObject(r, h, id, false, vec::kPoll, rec);
  if (rc == krv::kErrBadParam) return 0;
  if (rc != 0) return rc;
  if (rec.head.type < 0) return 0;
  rec.head.type = -rec.head.type;
  h.state = 2;
  if (!vec::WriteAt(fd, rec.offset, &rec.head, sizeof rec.head) || !vec::WriteAt(fd, 0, &h, sizeof h))
    return krv::kErrObjectIo;
  return rec.offset;
}

// Returns 1 on success. Nothing is written until Plan has checked everything the object refers to;
// an unknown id is an error here, where VO_DEL gives 0.
int VO_KILL(const VEC_NAME* names, int id) {
  if (!names) return krv::kErrBadParam;
  vec::ObjectKiller killer;
  int rc = killer.Open(names);
  if (rc == 0) rc = killer.Plan(id);
  if (rc == 0) rc = killer.Write();
  return rc == 0 ? 1 : rc;
}

// Finds the next live object that uses a string. Passing the returned offset back as startOffset
// goes on behind that object, so a caller can loop until 0. A startOffset before the first record
// starts at the beginning.
int VV_REF(VO_HEAD* out, const char* objectPath, int startOffset, int vertexOffset) {
  if (!out) return krv::kErrBadParam;
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenObjectFile(objectPath, false, h));
  if (fd < 0) return fd;
  if (!vec::RecordAreaSane(h, vec::Kind::Object)) return krv::kErrObjectIo;
  BlockReader r(fd);
  std::int64_t off = h.first;
  if (startOffset >= h.first) {
    VO_HEAD head;
    if (!vec::ReadObjectHead(r, h, startOffset, head)) return krv::kErrObjectIo;
    // The search resumes behind the given record; starting at the record itself would find the
    // same object again.
    off = static_cast<std::int64_t>(startOffset) + head.length;
  }
  // The sign is dropped on both sides, so an object that refers to the string with a negative
  // offset is found too.
  const std::int64_t wanted = Abs(vertexOffset);
  while (off < h.end) {
    ObjectRecord rec;
    if (!vec::ReadObject(r, h, off, rec)) return krv::kErrObjectIo;
    if (rec.head.type >= 0)
      for (int i = 0; i < rec.strings(); ++i)
        if (Abs(rec.refs[2 * i]) == wanted) {
          *out = rec.head;
          return rec.offset;
        }
    off += rec.head.length;
  }
  return 0;
}

// Copies the object and its strings and returns its id in the destination. No label file is
// opened, so labels are not carried over. The source is read and checked before the destination
// changes.
int VO_COPY(const VEC_NAME* destination, const VEC_NAME* source, int id) {
  if (!destination || !source) return krv::kErrBadParam;
  vec::FdGuard g;
  VEC_HEAD soh, svh, doh, dvh;
  const int sofd = g.add(vec::OpenObjectFile(source->objectPath, false, soh));
  if (sofd < 0) return sofd;
  const int svfd = g.add(vec::OpenVertexFile(source->vertexPath, false, svh));
  if (svfd < 0) return svfd;
  BlockReader sr(sofd);
  ObjectRecord rec;
  int rc = vec::FindObject(sr, soh, id, false, vec::kPoll, rec);
  if (rc != 0) return rc;
  const int dofd = g.add(vec::OpenObjectFile(destination->objectPath, true, doh));
  if (dofd < 0) return dofd;
  const int dvfd = g.add(vec::OpenVertexFile(destination->vertexPath, true, dvh));
  if (dvfd < 0) return dvfd;
  if (!vec::RecordAreaSane(doh, vec::Kind::Object)) return krv::kErrObjectIo;
  // 84 bytes of head, 8 for each string and 8 for the closing pair of zeros, so 3 strings make
  // 116.
  const std::int64_t length = 92 + 8 * static_cast<std::int64_t>(rec.strings());
  if (!vec::FitsAfter(doh.end, length)) return krv::kErrObjectIo;
  VO_HEAD head = rec.head;
  head.back = doh.end - doh.last;
  head.id = doh.nextId;
  head.length = static_cast<std::int32_t>(length);
  // Every string is read and checked, and the destination's vertex file
  // must take them all, before the first is appended.
  BlockReader vr(svfd);
  // `appended` is the total the destination's vertex file must take, `most` the longest string in
  // points, which sizes one buffer for all of them.
  std::int64_t appended = 0, most = 0;
  for (int i = 0; i < rec.strings(); ++i) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    VV_HEAD v;
    std::int64_t n;
    // A negative byte count is refused here, as the copy below derives the number of points from
    // it.
    if (rec.refs[2 * i + 1] < 0 || !vec::ReadStringHead(vr, svh, rec, i, v, n)) return krv::kErrVertexIo;
    appended += 48 + 16 * n;
    most = std::max(most, n);
  }
  if (!vec::RecordAreaSane(dvh, vec::Kind::Vertex) || !vec::FitsAfter(dvh.end, appended)) return krv::kErrVertexIo;
  std::vector<double> pts;
  try {
    pts.resize(2 * static_cast<std::size_t>(most));
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  std::vector<std::int32_t> tail;
  for (int i = 0; i < rec.strings(); ++i) {
    const std::int32_t ref = rec.refs[2 * i];
    const std::int32_t bytes = rec.refs[2 * i + 1];
    const int n = bytes / 16;
    if (n > 0 && !vr.Read(Abs(ref) + 48, pts.data(), 16 * static_cast<std::size_t>(n))) return krv::kErrVertexIo;
    const int at = VV_ADD_2(dvfd, n, reinterpret_cast<const double(*)[2]>(pts.data()));
    if (at < 0) return at;
    // The new offset takes the sign of the source's reference.
    tail.push_back(ref < 0 ? -at : at);
    tail.push_back(bytes);
  }
  tail.push_back(0);
  tail.push_back(0);
  // The strings are in the vertex file by now, so the object's references are final. Its record is
  // written next and the header last, so the object counts only once it is complete.
  const std::int32_t start = doh.end;
  if (!vec::WriteAt(dofd, start, &head, sizeof head) || !vec::WriteAll(dofd, tail.data(), tail.size() * 4))
    return krv::kErrObjectIo;
  // The copy has taken the old nextId; without this step the next object would get the same id.
  doh.nextId += 1;
  doh.state = 1;
  // An object with an empty box must not widen the file's box.
  if (head.xmin <= head.xmax && head.ymin <= head.ymax) vec::Widen(doh, head.xmin, head.xmax, head.ymin, head.ymax);
  if (!vec::CommitRecord(dofd, doh, head.length)) return krv::kErrObjectIo;
  return head.id;
}

int VO_TRANS(const VEC_NAME* names, int id, double dx, double dy, double* work, unsigned bytes) {
  Motion m;
  m.dx = dx;
  m.dy = dy;
  return Transform(names, id, m, work, bytes);
}

// The angle is in degrees, and positive turns run counterclockwise where y grows upward. `work`
// needs room for at least two points, as in VO_TRANS.
int VO_ROT(const VEC_NAME* names, int id, double cx, double cy, double angle, double* work, unsigned bytes) {
  Motion m;
  m.rotate = true;
  m.cx = cx;
  m.cy = cy;
  m.angle = angle;
  // Sine and cosine are worked out once for all points, while m.angle stays in degrees for the
  // label angles.
  m.c = std::cos(angle * kRadPerDeg);
  m.s = std::sin(angle * kRadPerDeg);
  return Transform(names, id, m, work, bytes);
}

}  // extern "C"
