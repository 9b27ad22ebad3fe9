// Spatial queries on vector sets and point arrays.
#include "gis/vector/vec_query.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/vector/src/block_sort.h"
#include "gis/vector/src/vec_walk.h"
#include "platform/base/file.h"

using vec::BlockReader;
using vec::Extent;
using vec::ObjectRecord;

namespace {

constexpr std::size_t kCrossingBlock = 512;
constexpr int kOwnBufferPoints = 4096;

struct Pt {
  double x, y;
};
static_assert(sizeof(Pt) == 16);

// Crossing positions of one scan line: a block in memory, the full blocks
// beyond it in a spill file.
class Crossings {
 public:
  ~Crossings() { vec::CloseFd(fd_); }

  int Add(double v) {
    if (has_last_ && v == last_) return 0;
    has_last_ = true;
    last_ = v;
    block_.push_back(v);
    if (block_.size() < kCrossingBlock) return 0;
    return Spill();
  }

  void Clear() {
    block_.clear();
    spilled_ = 0;
    has_last_ = false;
  }

  // Calls fn(v) for every crossing in ascending order.
  template <typename Fn>
  int ForEachSorted(Fn fn) {
    auto less = [](const char* a, const char* b) {
      double x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      return x < y;
    };
    if (spilled_ == 0) {
      vec::ShellSort(reinterpret_cast<char*>(block_.data()), block_.size(), 8, less);
      for (double v : block_) fn(v);
      return 0;
    }
    // Once something is in the file, the rest has to join it so that one sort sees everything. For
    // 1300 crossings, 1024 are there already, 276 are added here, and the loop below reads 512,
    // 512 and 276.
    if (!block_.empty()) {
      const int rc = Spill();
      if (rc != 0) return rc;
    }
    std::vector<double> buf(kCrossingBlock);
    const int rc = vec::SortFileBlocks(fd_, 0, spilled_, 8, kCrossingBlock, reinterpret_cast<char*>(buf.data()),
                                       krv::kErrTempIo, false, less);
    if (rc != 0) return rc;
    for (std::int64_t at = 0; at < spilled_; at += static_cast<std::int64_t>(kCrossingBlock)) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kCrossingBlock, spilled_ - at));
      if (!vec::ReadAt(fd_, at * 8, buf.data(), n * 8)) return krv::kErrTempIo;
      for (std::size_t i = 0; i < n; ++i) fn(buf[i]);
    }
    return 0;
  }

 private:
  int Spill() {
    if (fd_ < 0) {
      char path[260];
      if (NEW_FILE(path, nullptr, "ZRB") != 0) return krv::kErrTempOpen;
      fd_ = vec::OpenFd(path, true);
      // The name goes at once; on POSIX systems the data stay reachable through the descriptor and
      // vanish when it is closed, so no exit leaves a file behind.
      plat::RemoveFile(path);
      if (fd_ < 0) return krv::kErrTempOpen;
    }
    if (!vec::WriteAt(fd_, spilled_ * 8, block_.data(), block_.size() * 8)) return krv::kErrTempIo;
    spilled_ += static_cast<std::int64_t>(block_.size());
    block_.clear();
    return 0;
  }

  std::vector<double> block_;
  int fd_ = -1;
  std::int64_t spilled_ = 0;
  bool has_last_ = false;
  double last_ = 0;
};

// Pairs sorted crossings into inside intervals, merging touching ones, and
// hands at most `cap` intervals to emit(start, end).
class IntervalPairs {
 public:
  explicit IntervalPairs(int cap) : cap_(cap) {}
  // Values must arrive in ascending order; they open and close an interval in turn. The last
  // interval is held back until the next one is known, as it may still grow: 1, 3, 3, 5 gives 1 to
  // 5, not 1 to 3 and 3 to 5. A value left without a partner is dropped.
  void Take(double v) {
    if (!open_) {
      start_ = v;
      open_ = true;
      return;
    }
    open_ = false;
    if (has_ && start_ == end_) {
      end_ = v;
      return;
    }
    Flush();
    has_ = true;
    first_ = start_;
    end_ = v;
  }
  template <typename Emit>
  int Finish(Emit emit) {
    Flush();
    for (const auto& iv : out_) emit(iv.first, iv.second);
    return static_cast<int>(out_.size());
  }

 private:
  void Flush() {
    if (has_ && static_cast<int>(out_.size()) < cap_) out_.push_back({first_, end_});
    has_ = false;
  }
  int cap_;
  bool open_ = false, has_ = false;
  double start_ = 0, first_ = 0, end_ = 0;
  std::vector<std::pair<double, double>> out_;
};

// The smallest step that raises v.
double RaiseLine(double v) {
  // A fixed step would vanish in rounding for larger values, so it doubles until the sum differs.
  // At 1 the first step of 2^-52 is enough; at 4 it takes 2^-50.
  double step = std::ldexp(1.0, -52);
  while (v + step == v) step *= 2;
  return v + step;
}

// Collects the crossings of the line `across` == *line with the strings
// (points already in scan coordinates: x along, y across).
int CollectCrossings(const std::vector<std::vector<Pt>>& strings, double* line, Crossings& c) {
  // When a segment ends on the line, the line is raised a little and the collection starts over
  // with an empty list, as the crossings found so far belong to the old line. The final position
  // is left in *line for the caller.
  for (;;) {
    c.Clear();
    bool raised = false;
    for (const auto& s : strings) {
      for (std::size_t j = 1; j < s.size() && !raised; ++j) {
        const Pt& a = s[j - 1];
        const Pt& b = s[j];
        if (b.y == *line && a.y != *line) {
          *line = RaiseLine(*line);
          raised = true;
          break;
        }
        // Both tests are strict, so a horizontal segment never counts and b.y - a.y can't be zero
        // in the division.
        if ((a.y < *line && b.y > *line) || (a.y > *line && b.y < *line)) {
          const double t = (*line - a.y) / (b.y - a.y);
          const int rc = c.Add(a.x + t * (b.x - a.x));
          if (rc != 0) return rc;
        }
      }
      if (raised) break;
    }
    if (!raised) return 0;
  }
}

// max counts values in an output array and an interval takes two: 10 gives 4 intervals, 3 gives 1,
// and 1 or less gives none.
int Capacity(int max) { return max > 1 ? (max - 1) / 2 : 0; }

// Points of the object record used last by VO_Interval on this thread.
struct IntervalCache {
  int objectFd = -1;
  int vertexFd = -1;
  int offset = -1;
  std::vector<char> record;  // head and string references as read
  plat::FileStamp stamp;  // of the vertex file
  std::vector<std::vector<Pt>> strings;
};
thread_local IntervalCache t_cache;

// Reads the record's head and string references; loads the strings unless
// the cache holds them already.
int LoadRecord(int objectFd, int vertexFd, int offset, VO_HEAD& head) {
  if (offset < vec::kHeadBytes || !vec::ReadAt(objectFd, offset, &head, sizeof head)) return krv::kErrObjectIo;
  // The string references must lie inside the record and the record inside
  // the file before a buffer is sized for them.
  if (head.nStrings < 0 || 92 + 8 * static_cast<std::int64_t>(head.nStrings) > head.length ||
      !vec::RecordInFile(objectFd, offset, std::int64_t{sizeof head} + 8 * std::int64_t{head.nStrings}))
    return krv::kErrObjectIo;
  std::vector<char> record(sizeof head + 8 * static_cast<std::size_t>(head.nStrings));
  std::memcpy(record.data(), &head, sizeof head);
  if (!vec::ReadAll(objectFd, record.data() + sizeof head, record.size() - sizeof head)) return krv::kErrObjectIo;
  const plat::FileStamp stamp = plat::DescriptorStamp(vertexFd);
  if (stamp.size < 0) return krv::kErrVertexIo;
  IntervalCache& c = t_cache;
  if (c.objectFd == objectFd && c.vertexFd == vertexFd && c.offset == offset && c.record == record &&
      c.stamp == stamp)
    return 0;
  // The entry is made invalid before its strings go and valid again after the last one is loaded,
  // so an error in between can't leave half a record that looks complete.
  c.objectFd = -1;
  c.strings.clear();
  std::vector<std::int32_t> refs(2 * static_cast<std::size_t>(head.nStrings));
  if (!refs.empty()) std::memcpy(refs.data(), record.data() + sizeof head, refs.size() * 4);
  for (std::size_t i = 0; i < refs.size(); i += 2) {
    const std::int64_t at = std::llabs(static_cast<long long>(refs[i]));
    VV_HEAD v;
    if (!vec::ReadAt(vertexFd, at, &v, sizeof v)) return krv::kErrVertexIo;
    const std::int64_t n = refs[i + 1] / 16;
    if (n < 0 || n > vec::VertexPoints(v) || at + 48 + 16 * n > stamp.size) return krv::kErrVertexIo;
    std::vector<Pt> pts(static_cast<std::size_t>(n));
    // ReadAll takes no offset; it goes on behind the head just read, so no other read of this
    // descriptor may come between.
    if (!vec::ReadAll(vertexFd, pts.data(), pts.size() * 16)) return krv::kErrVertexIo;
    if (refs[i] < 0) std::reverse(pts.begin(), pts.end());
    c.strings.push_back(std::move(pts));
  }
  c.objectFd = objectFd;
  c.vertexFd = vertexFd;
  c.offset = offset;
  c.record = std::move(record);
  c.stamp = stamp;
  return 0;
}

// A segment counts towards the crossing number of (px, py).
bool SegmentCounts(double x1, double y1, double x2, double y2, double px, double py, bool move) {
  if (move) {
    if (y1 == py) y1 += 0.001;
    if (y2 == py) y2 += 0.001;
  }
  if (!((y1 < py && y2 > py) || (y1 > py && y2 < py))) return false;
  if (x1 > px && x2 > px) return false;
  if (x1 == x2 && x1 == px) return false;
  return x1 + (py - y1) * (x2 - x1) / (y2 - y1) <= px;
}

// Crossing count of a polygon in memory.
int CrossingCount(const double poly[][2], int n, double px, double py, bool move) {
  int count = 0;
  for (int i = 1; i < n; ++i)
    if (SegmentCounts(poly[i - 1][0], poly[i - 1][1], poly[i][0], poly[i][1], px, py, move)) ++count;
  return count;
}

// Tells on which side of the direction p to q the point r lies: 1 left, -1 right. On the same
// line, 0 means within the segment, -1 before p and 1 beyond q. For p (0,0) and q (4,0): (2,3)
// gives 1, (2,0) gives 0, (-1,0) gives -1 and (5,0) gives 1.
int Orient(const double* p, const double* q, const double* r) {
  const double dqx = q[0] - p[0], dqy = q[1] - p[1];
  const double drx = r[0] - p[0], dry = r[1] - p[1];
  const double a = dqy * drx, b = dqx * dry;
  if (a < b) return 1;
  if (a > b) return -1;
  if (dqx * drx < 0 || dqy * dry < 0) return -1;
  if (drx * drx + dry * dry <= dqx * dqx + dqy * dqy) return 0;
  return 1;
}

// Touching counts, because a 0 makes the product 0. Pieces of one line cross only if they share a
// point: (0,0)-(4,0) and (5,0)-(6,0) give 1 * 1 and fail the first test.
bool SegmentsCross(const double* a, const double* b, const double* c, const double* d) {
  return Orient(a, b, c) * Orient(a, b, d) <= 0 && Orient(c, d, b) * Orient(c, d, a) <= 0;
}

Extent BoxOf(const VO_HEAD& h) { return {h.xmin, h.xmax, h.ymin, h.ymax}; }

}  // namespace

extern "C" {

int VO_Contains_XY(int objectFd, int vertexFd, int id, double x, double y, double* work, int bytes) {
  if (!work || bytes < 0 || vec::WorkPoints(static_cast<unsigned>(bytes)) < 2) return krv::kErrBadParam;
  if (objectFd < 0) return krv::kErrObjectIo;
  VEC_HEAD h;
  if (!vec::ReadAt(objectFd, 0, &h, sizeof h)) return krv::kErrObjectIo;
  if (h.count <= 0) return krv::kErrBadParam;
  BlockReader obj(objectFd);
  ObjectRecord rec;
  const int found = vec::FindObject(obj, h, id, false, vec::kPoll, rec);
  if (found != 0) return found;
  if (rec.head.type != 3) return krv::kErrBadParam;
  // A point outside the box returns 0 before the vertex file is looked at, even with a bad
  // vertexFd.
  if (x < rec.head.xmin || x > rec.head.xmax || y < rec.head.ymin || y > rec.head.ymax) return 0;
  if (vertexFd < 0) return krv::kErrVertexIo;
  VEC_HEAD vh;
  if (!vec::ReadAt(vertexFd, 0, &vh, sizeof vh)) return krv::kErrVertexIo;
  BlockReader vtx(vertexFd);
  const int cap = vec::WorkPoints(static_cast<unsigned>(bytes));
  int crossings = 0;
  for (int s = 0; s < rec.strings(); ++s) {
    VV_HEAD v;
    std::int64_t n;
    if (!vec::ReadStringHead(vtx, vh, rec, s, v, n)) return krv::kErrVertexIo;
    // Crossings are added up across chunks and strings, since several strings may together form
    // the outline. The sum relies on neighbouring chunks sharing their border point; otherwise the
    // segment between them would be missed.
    const int rc = vec::ForEachChunk(vtx, rec.refs[2 * s], n, work, cap, krv::kErrVertexIo,
                                     [&](const double (*p)[2], int k) {
      crossings += CrossingCount(p, k, x, y, true);
      return 0;
    });
    if (rc != 0) return rc;
  }
  return crossings % 2;
}

int VO_Interval(int objectFd, int vertexFd, int offset, double x, double y, const double dir[4], double* xs,
                double* ys, int max, int* count, double* work) {
  (void)work;
  if (!dir || !xs || !ys || !count) return krv::kErrBadParam;
  *count = 0;
  if (objectFd < 0) return krv::kErrObjectIo;
  if (vertexFd < 0) return krv::kErrVertexIo;
  VO_HEAD head;
  const int rc = LoadRecord(objectFd, vertexFd, offset, head);
  if (rc != 0) return rc;
  // The first pair turns points into scan coordinates, the second turns results back. Original
  // coordinates come out when dir[2] equals dir[0] and dir[3] equals -dir[1]; {0, 1, 0, -1} scans
  // along the vertical line through x.
  const double c = dir[0], s = dir[1], c2 = dir[2], s2 = dir[3];
  const double cx = head.xmin + (head.xmax - head.xmin) / 2;
  const double cy = head.ymin + (head.ymax - head.ymin) / 2;
  double line = (x - cx) * s + (y - cy) * c;
  // Turning the four corners of the box gives the range the line must hit; outside it the call
  // returns 0 before a string is turned. The negated test below also turns away a NaN.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (double px : {head.xmin, head.xmax})
    for (double py : {head.ymin, head.ymax}) {
      const double a = (px - cx) * s + (py - cy) * c;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  if (!(line >= lo && line <= hi)) return 0;
  std::vector<std::vector<Pt>> scan;
  scan.reserve(t_cache.strings.size());
  for (const auto& str : t_cache.strings) {
    std::vector<Pt> t(str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
      const double dx = str[i].x - cx, dy = str[i].y - cy;
      t[i] = {dx * c - dy * s, dx * s + dy * c};
    }
    scan.push_back(std::move(t));
  }
  Crossings crossings;
  // line may come back slightly raised, and the output below uses that value, so the points
  // returned belong to the line that was really cut.
  int cc = CollectCrossings(scan, &line, crossings);
  if (cc != 0) return cc;
  IntervalPairs pairs(Capacity(max));
  cc = crossings.ForEachSorted([&](double v) { pairs.Take(v); });
  if (cc != 0) return cc;
  int k = 0;
  const int n = pairs.Finish([&](double a, double b) {
    for (double along : {a, b}) {
      xs[k] = cx + along * c2 - line * s2;
      ys[k] = cy + line * c2 + along * s2;
      ++k;
    }
  });
  *count = n;
  return n;
}

int V_Interval(double* xs, double y, int max, int* count, int n, const double pts[][2]) {
  if (!xs || !count || n < 0 || (n > 0 && !pts)) return krv::kErrBadParam;
  *count = 0;
  if (n < 2) return 0;
  double lo = pts[0][1], hi = pts[0][1];
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, pts[i][1]);
    hi = std::max(hi, pts[i][1]);
  }
  if (!(y >= lo && y <= hi)) return 0;
  std::vector<std::vector<Pt>> strings(1, std::vector<Pt>(static_cast<std::size_t>(n)));
  std::memcpy(strings[0].data(), pts, 16 * static_cast<std::size_t>(n));
  // Scan coordinates of a horizontal line: along = x, across = y.
  Crossings crossings;
  double line = y;
  int rc = CollectCrossings(strings, &line, crossings);
  if (rc != 0) return rc;
  IntervalPairs pairs(Capacity(max));
  rc = crossings.ForEachSorted([&](double v) { pairs.Take(v); });
  if (rc != 0) return rc;
  int k = 0;
  const int found = pairs.Finish([&](double a, double b) {
    xs[k++] = a;
    xs[k++] = b;
  });
  *count = found;
  return found;
}

int VO_POLY(const VEC_NAME* names, const double poly[][2], int n, int* ids, double* work) {
  (void)work;
  if (!names || !poly || !ids || n < 2) return krv::kErrBadParam;
  // The ends must be exactly equal, as the edge loops add no closing edge of their own.
  if (poly[0][0] != poly[n - 1][0] || poly[0][1] != poly[n - 1][1]) return krv::kErrBadParam;
  Extent pe = Extent::Empty();
  for (int i = 0; i < n; ++i) pe.Add(poly[i][0], poly[i][1]);
  vec::FdGuard g;
  VEC_HEAD oh, vh;
  const int ofd = g.add(vec::OpenObjectFile(names->objectPath, false, oh));
  if (ofd < 0) return ofd;
  const int vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, vh));
  if (vfd < 0) return vfd;
  BlockReader obj(ofd), vtx(vfd);
  std::vector<double> buf(2 * kOwnBufferPoints);
  std::unordered_set<int> chosen;
  int found = 0;
  PRCENT(0, 1, oh.count, 1, "Examining Objects ...");
  const int walked = vec::WalkObjects(obj, oh, vec::kPoll | vec::kStep, [&](ObjectRecord& rec) {
    if (rec.head.type <= 0 || !BoxOf(rec.head).Meets(pe)) return 0;
    // A string selects its object in one of two ways: a vertex inside the polygon or, failing
    // that, a segment that cuts a polygon edge. The second test catches strings that pass through
    // with no vertex inside. Strings after the first hit are not read.
    bool selected = false;
    for (int s = 0; s < rec.strings() && !selected; ++s) {
      const std::int32_t ref = rec.refs[2 * s];
      VV_HEAD v;
      std::int64_t np;
      if (!vec::ReadStringHead(vtx, vh, rec, s, v, np)) return krv::kErrVertexIo;
      bool anyInside = false;
      int rc = vec::ForEachChunk(vtx, ref, np, buf.data(), kOwnBufferPoints, krv::kErrVertexIo,
                                 [&](const double (*p)[2], int k) {
        for (int j = 0; j < k; ++j) {
          if (p[j][0] < pe.xmin || p[j][0] > pe.xmax || p[j][1] < pe.ymin || p[j][1] > pe.ymax) continue;
          if (CrossingCount(poly, n, p[j][0], p[j][1], false) % 2 == 1) {
            anyInside = true;
            // A positive value ends the reading early and comes back as rc, while errors are
            // negative, hence the rc < 0 test.
            return 1;
          }
        }
        return 0;
      });
      if (rc < 0) return rc;
      if (anyInside) {
        selected = true;
        break;
      }
      rc = vec::ForEachChunk(vtx, ref, np, buf.data(), kOwnBufferPoints, krv::kErrVertexIo,
                             [&](const double (*p)[2], int k) {
        for (int j = 1; j < k; ++j)
          for (int e = 1; e < n; ++e)
            if (SegmentsCross(p[j - 1], p[j], poly[e - 1], poly[e])) return 1;
        return 0;
      });
      if (rc < 0) return rc;
      selected = rc == 1;
    }
    // Several records may carry the same id; it is reported once, at its first match. ids has no
    // size argument, so the caller must leave room for as many entries as there can be distinct
    // ids.
    if (selected && chosen.insert(rec.head.id).second) ids[found++] = rec.head.id;
    return 0;
  });
  return walked != 0 ? walked : found;
}

int VO_SNAP(VO_HEAD* out, double* distance, const VEC_NAME* names, double x, double y, const double box[4],
            double* work, unsigned bytes) {
  if (!out || !distance || !names || !box || !work || vec::WorkPoints(bytes) < 2) return krv::kErrBadParam;
  // With a zeroed head the type returned is 0 when nothing is found; *distance is then left as it
  // was.
  std::memset(out, 0, sizeof *out);
  double best = std::numeric_limits<double>::max();
  vec::FdGuard g;
  VEC_HEAD oh, vh;
  const int ofd = g.add(vec::OpenObjectFile(names->objectPath, false, oh));
  if (ofd < 0) return ofd;
  if (oh.count <= 0) return 0;
  const int vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, vh));
  if (vfd < 0) return vfd;
  if (vh.count <= 0) return out->type;
  const Extent b{box[0], box[1], box[2], box[3]};
  const int cap = vec::WorkPoints(bytes);
  BlockReader obj(ofd), vtx(vfd);
  const int walked = vec::WalkObjects(obj, oh, vec::kPoll, [&](ObjectRecord& rec) {
    if (rec.head.type < 0 || rec.head.attribute >= 0x2000000 || !BoxOf(rec.head).Meets(b)) return 0;
    const int t = rec.head.type;
    const bool pointsOnly = t == 1 || t == 5 || t == 7;
    // Compares squared distances and takes the root for the result alone. The strict < lets the
    // first of several equally near records win.
    auto candidate = [&](double d2) {
      if (d2 < best) {
        best = d2;
        *out = rec.head;
        *distance = std::sqrt(d2);
      }
    };
    for (int s = 0; s < rec.strings(); ++s) {
      const std::int32_t ref = rec.refs[2 * s];
      VV_HEAD v;
      if (!vec::ReadVertexHead(vtx, vh, std::llabs(static_cast<long long>(ref)), v)) return krv::kErrVertexIo;
      const int rc = vec::ForEachChunk(vtx, ref, vec::VertexPoints(v), work, cap, krv::kErrVertexIo,
                                       [&](const double (*p)[2], int k) {
        for (int j = 0; j < k; ++j) {
          const double dx = p[j][0] - x, dy = p[j][1] - y;
          if (pointsOnly) {
            candidate(dx * dx + dy * dy);
            continue;
          }
          if (p[j][0] >= b.xmin && p[j][0] <= b.xmax && p[j][1] >= b.ymin && p[j][1] <= b.ymax)
            candidate(dx * dx + dy * dy);
          if (j == 0) continue;
          const double x1 = p[j - 1][0], y1 = p[j - 1][1], x2 = p[j][0], y2 = p[j][1];
          const Extent seg{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
          if (!seg.Meets(b)) continue;
          double d2, fx, fy;
          if (x1 == x2) {
            d2 = (x - x2) * (x - x2);
            fx = x2;
            fy = y;
          } else if (y1 == y2) {
            d2 = (y - y2) * (y - y2);
            fx = x;
            fy = y2;
          } else {
            // Finds the foot of the perpendicular on y = m * x + c0. For (0,0)-(4,4) and the point
            // (3,1): m = 1, c0 = 0, d2 = 4 / 2 = 2 and the foot is (2,2), which lies on the
            // segment.
            const double m = (y1 - y2) / (x1 - x2);
            const double c0 = y2 - m * x2;
            d2 = (c0 + m * x - y) * (c0 + m * x - y) / (m * m + 1);
            fx = (x + m * (y - c0)) / (m * m + 1);
            fy = m * fx + c0;
          }
          // d2 belongs to the endless line through the segment, and no point of the segment can be
          // nearer than that, so a larger value ends the work on it.
          if (d2 > best) continue;
          if (fx >= seg.xmin && fx <= seg.xmax && fy >= seg.ymin && fy <= seg.ymax)
            candidate(d2);
          else
            candidate((x2 - x) * (x2 - x) + (y2 - y) * (y2 - y));
        }
        return 0;
      });
      if (rc != 0) return rc;
    }
    return 0;
  });
  return walked != 0 ? walked : out->type;
}

double V_SNAP(V_SNAP_PT* out, const double pt[2], const double pts[][2], short n) {
  if (!out || !pt || !pts || n < 1) return -6.0;
  double best = std::numeric_limits<double>::infinity();
  const double px = pt[0], py = pt[1];
  if (n == 1) {
    *out = {pts[0][0], pts[0][1], 0, 0};
    return std::hypot(pts[0][0] - px, pts[0][1] - py);
  }
  for (int i = 1; i < n; ++i) {
    const double ax = pts[i - 1][0], ay = pts[i - 1][1];
    const double dx = pts[i][0] - ax, dy = pts[i][1] - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the place of the foot along the segment, 0 at its start and 1 at its end; clamping
    // moves a foot beyond the ends to the nearer end. For (0,0)-(10,0) and the point (12,5), 1.2
    // becomes 1, the foot is (10,0) and the distance is the root of 29, about 5.39. A segment of
    // length zero uses its start.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double fx = ax + t * dx, fy = ay + t * dy;
    const double d = std::hypot(fx - px, fy - py);
    // On equal distances the earlier segment is kept.
    if (d < best) {
      best = d;
      *out = {fx, fy, i - 1, i};
    }
  }
  return best;
}

}  // extern "C"
