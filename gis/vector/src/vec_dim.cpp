// Dimensions of vector objects and files: extents, lengths, areas and
// centroids.
#include "gis/vector/vec_dim.h"

#include <cmath>
#include <cstdlib>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_walk.h"

using vec::BlockReader;
using vec::Extent;
using vec::ObjectRecord;

namespace {

// Pi is taken here as 3.141592654 (divided by 180), so swapping in a more exact factor would shift
// the last digits of newly measured lengths and areas against those already stored.
constexpr double kRadPerDeg = 0.017453292522222223;
// Twice a sphere radius of 6367445; kRSquared is the square of that radius, so the two have to
// change together.
constexpr double kTwoR = 12734890.0;
constexpr double kRSquared = 40544355828025.0;
constexpr char kProgressText[] = "Area / Length Processing";

// The open files of a measurement.
struct Measure {
  int ofd = -1;
  int vfd = -1;
  // Working copy of the object file's header. Extents are gathered here and reach the file only
  // when the calling operation writes it back.
  VEC_HEAD oh{};
  VEC_HEAD vh{};
  BlockReader* obj = nullptr;
  BlockReader* vtx = nullptr;
  double* work = nullptr;
  int cap = 0;
  bool stopPerString = false;
};

// Measures one object and rewrites its head. A reference to a deleted
// string deletes the object and gives `deletedCode`.
int MeasureObject(Measure& m, ObjectRecord& rec, int deletedCode) {
  const bool geo = m.oh.geoFlag == 1;
  const bool isArea = rec.head.type == 3;
  Extent box = Extent::Empty();
  double length = 0.0;
  double sum = 0.0;
  for (int i = 0; i < rec.strings(); ++i) {
    if (m.stopPerString) {
      const int stop = STOPIT(nullptr);
      if (stop != 0) return stop;
    }
    const std::int32_t ref = rec.refs[2 * i];
    VV_HEAD v;
    std::int64_t n;
    if (!vec::ReadStringHead(*m.vtx, m.vh, rec, i, v, n)) return krv::kErrVertexIo;
    if (v.state == 0) {
      // The sign of the type marks deletion; the test keeps an already negative type from being
      // turned back into a live one.
      if (rec.head.type > 0) rec.head.type = -rec.head.type;
      m.obj->Drop();
      if (!vec::WriteAt(m.ofd, rec.offset, &rec.head, sizeof rec.head)) return krv::kErrObjectIo;
      return deletedCode;
    }
    const int rc = vec::ForEachChunk(*m.vtx, ref, n, m.work, m.cap, krv::kErrVertexIo,
                                     [&](const double (*p)[2], int k) {
      // Starts afresh with each chunk, so no segment is measured across a chunk border; this
      // relies on a later chunk beginning with the last point of the one before.
      double prev[2] = {0, 0};
      for (int j = 0; j < k; ++j) {
        box.Add(p[j][0], p[j][1]);
        double cur[2] = {p[j][0], p[j][1]};
        if (geo) {
          cur[0] *= kRadPerDeg;
          cur[1] *= kRadPerDeg;
        }
        if (j > 0) {
          if (geo) {
            const double sLat = std::sin((cur[1] - prev[1]) / 2);
            const double sLon = std::sin((cur[0] - prev[0]) / 2);
            // Haversine formula: the asin is half the angle between the points, which is why the
            // sum is multiplied by twice the radius after the loop.
            length += std::asin(std::sqrt(sLat * sLat + std::cos(prev[1]) * std::cos(cur[1]) * sLon * sLon));
            // Cross product of points taken as x = longitude * cos(latitude), y = latitude, in
            // radians; the square of the radius turns it into surface units later.
            if (isArea) sum += prev[0] * cur[1] * std::cos(prev[1]) - cur[0] * prev[1] * std::cos(cur[1]);
          } else {
            const double dx = cur[0] - prev[0];
            const double dy = cur[1] - prev[1];
            length += std::sqrt(dx * dx + dy * dy);
            if (isArea) sum += prev[0] * cur[1] - prev[1] * cur[0];
          }
        }
        prev[0] = cur[0];
        prev[1] = cur[1];
      }
      return 0;
    });
    if (rc != 0) return rc;
  }
  // The sign is dropped only after all strings are summed, because the signed parts of a ring made
  // of several strings must add up or cancel first.
  double area = std::fabs(sum) / 2;
  if (geo) {
    length *= kTwoR;
    area *= kRSquared;
  }
  rec.head.xmin = box.xmin;
  rec.head.xmax = box.xmax;
  rec.head.ymin = box.ymin;
  rec.head.ymax = box.ymax;
  // An area of 0 or more also marks the object as measured: a Pending pass skips it from now on.
  rec.head.area = area;
  rec.head.lengthM = length;
  m.obj->Drop();
  if (!vec::WriteAt(m.ofd, rec.offset, &rec.head, sizeof rec.head)) return krv::kErrObjectIo;
  return 0;
}

void WidenBy(VEC_HEAD& h, const VO_HEAD& o) {
  // An object without points keeps an inverted box, which must not reach the header's extent.
  if (o.xmin <= o.xmax && o.ymin <= o.ymax) vec::Widen(h, o.xmin, o.xmax, o.ymin, o.ymax);
}

// Leaves an inverted box, so the first object added sets all four limits. Without it the extent
// could only grow and would keep the reach of objects since moved or deleted.
void ResetExtent(VEC_HEAD& h) {
  const Extent e = Extent::Empty();
  h.xmin = e.xmin;
  h.xmax = e.xmax;
  h.ymin = e.ymin;
  h.ymax = e.ymax;
}

// Opens the object file read-write and the vertex file read-only.
int OpenBoth(const VEC_NAME* names, Measure& m, vec::FdGuard& g) {
  m.ofd = g.add(vec::OpenObjectFile(names->objectPath, true, m.oh));
  if (m.ofd < 0) return m.ofd;
  if (!vec::RecordAreaSane(m.oh, vec::Kind::Object)) return krv::kErrObjectIo;
  m.vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, m.vh));
  if (m.vfd < 0) return m.vfd;
  return 0;
}

enum class Which { Pending, All };

// Measures the live objects selected and widens the header's extent.
int MeasureAll(Measure& m, Which which, int deletedCode) {
  BlockReader obj(m.ofd), vtx(m.vfd);
  // The readers live on this function's stack, so these pointers are valid only until it returns.
  m.obj = &obj;
  m.vtx = &vtx;
  PRCENT(0, 1, m.oh.count, 1, kProgressText);
  return vec::WalkObjects(obj, m.oh, vec::kPoll | vec::kStep, [&](ObjectRecord& rec) {
    if (rec.head.type <= 0 || (which == Which::Pending && rec.head.area >= 0)) return 0;
    const int rc = MeasureObject(m, rec, deletedCode);
    if (rc == 0) WidenBy(m.oh, rec.head);
    return rc;
  });
}

// Two points are the least that hold a segment, and chunks sharing a point could not advance with
// fewer.
bool BadWork(const double* work, unsigned bytes) { return !work || vec::WorkPoints(bytes) < 2; }

}  // namespace

extern "C" {

// The header's state picks the work: 0 returns at once, a state with bit 2 set (2 or 3, say)
// measures every live object into a fresh extent, and another state such as 1 measures only
// objects with a negative area and widens the stored extent.
int VO_CALC(const VEC_NAME* names, double* work, unsigned bytes) {
  if (!names || BadWork(work, bytes)) return krv::kErrBadParam;
  vec::FdGuard g;
  Measure m;
  m.work = work;
  m.cap = vec::WorkPoints(bytes);
  m.stopPerString = true;
  m.ofd = g.add(vec::OpenObjectFile(names->objectPath, true, m.oh));
  if (m.ofd < 0) return m.ofd;
  if (m.oh.state == 0) return 0;
  if (!vec::RecordAreaSane(m.oh, vec::Kind::Object)) return krv::kErrObjectIo;
  const bool full = (m.oh.state & 2) != 0;
  if (full) ResetExtent(m.oh);
  m.vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, m.vh));
  if (m.vfd < 0) return m.vfd;
  const int rc = MeasureAll(m, full ? Which::All : Which::Pending, krv::kErrObjectInvalid);
  if (rc != 0) return rc;
  return vec::WriteAt(m.ofd, 0, &m.oh, sizeof m.oh) ? 0 : krv::kErrObjectIo;
}

// The walk's callback returns 1 once the object is done, which ends the walk and becomes 0 here; a
// walk that ends with 0 met no such id and gives kErrBadParam. The extent is only widened, so it
// does not shrink when the object has become smaller.
int VO_CALC2(const VEC_NAME* names, int id, VEC_HEAD* header, double* work, unsigned bytes) {
  if (!names || !header || BadWork(work, bytes)) return krv::kErrBadParam;
  vec::FdGuard g;
  Measure m;
  m.work = work;
  m.cap = vec::WorkPoints(bytes);
  m.stopPerString = true;
  const int rc = OpenBoth(names, m, g);
  if (rc != 0) return rc;
  *header = m.oh;
  BlockReader obj(m.ofd), vtx(m.vfd);
  m.obj = &obj;
  m.vtx = &vtx;
  const int walked = vec::WalkObjects(obj, m.oh, vec::kPoll, [&](ObjectRecord& rec) {
    if (rec.head.type < 0 || rec.head.id != id) return 0;
    const int mc = MeasureObject(m, rec, krv::kErrObjectInvalid);
    if (mc != 0) return mc;
    const int t = rec.head.type;
    // A header with state 0 makes a later VO_CALC return without measuring; an area object (type
    // 3) leaves the state alone.
    if (t == 1 || t == 2 || t == 5 || t == 6 || t == 7) m.oh.state = 0;
    WidenBy(m.oh, rec.head);
    if (!vec::WriteAt(m.ofd, 0, &m.oh, sizeof m.oh)) return krv::kErrObjectIo;
    *header = m.oh;
    return 1;
  });
  if (walked == 1) return 0;
  return walked == 0 ? krv::kErrBadParam : walked;
}

// Rebuilds the extent from all live objects whatever the header's state. On failure the file's
// header and the caller's stay untouched, though heads measured so far are already rewritten.
int VO_LIMIT(const VEC_NAME* names, VEC_HEAD* header, double* work, unsigned bytes) {
  if (!names || !header || BadWork(work, bytes)) return krv::kErrBadParam;
  vec::FdGuard g;
  Measure m;
  m.work = work;
  m.cap = vec::WorkPoints(bytes);
  const int rc = OpenBoth(names, m, g);
  if (rc != 0) return rc;
  ResetExtent(m.oh);
  const int mc = MeasureAll(m, Which::All, krv::kErrObjectIo);
  if (mc != 0) return mc;
  if (!vec::WriteAt(m.ofd, 0, &m.oh, sizeof m.oh)) return krv::kErrObjectIo;
  *header = m.oh;
  return 0;
}

int VV_LIMIT(const char* vertexPath, double* work, unsigned bytes) {
  if (BadWork(work, bytes)) return krv::kErrBadParam;
  vec::FdGuard g;
  VEC_HEAD h;
  const int fd = g.add(vec::OpenVertexFile(vertexPath, true, h));
  if (fd < 0) return fd;
  const int cap = vec::WorkPoints(bytes);
  BlockReader r(fd);
  PRCENT(0, 1, h.count, 1, kProgressText);
  const int walked = vec::WalkVertices(r, h, vec::kPoll | vec::kStep, [&](std::int64_t off, VV_HEAD& v) {
    if (v.state == 0) return 0;
    Extent box = Extent::Empty();
    const int rc = vec::ForEachChunk(r, static_cast<std::int32_t>(off), vec::VertexPoints(v), work, cap,
                                     krv::kErrVertexIo, [&](const double (*p)[2], int k) {
                                       for (int j = 0; j < k; ++j) box.Add(p[j][0], p[j][1]);
                                       return 0;
                                     });
    if (rc != 0) return rc;
    // Stored as both minima, then both maxima, unlike the argument order of Widen. The 32 bytes
    // from offset 16 end at 48, where the string's points begin.
    const double e[4] = {box.xmin, box.ymin, box.xmax, box.ymax};
    r.Drop();
    if (!vec::WriteAt(fd, off + 16, e, sizeof e)) return krv::kErrVertexIo;
    if (box.xmin <= box.xmax) vec::Widen(h, box.xmin, box.xmax, box.ymin, box.ymax);
    return 0;
  });
  if (walked != 0) return walked;
  return vec::WriteAt(fd, 0, &h, sizeof h) ? 0 : krv::kErrVertexIo;
}

// With mean 0 the centre of the stored box is returned, so the vertex file and work buffer are not
// needed and the head must be up to date. Otherwise the result is the plain average of the
// vertices, not weighted by length or area.
int VO_CENT(const VEC_NAME* names, int mean, int id, double* x, double* y, double* work, unsigned bytes) {
  if (!names || !x || !y) return krv::kErrBadParam;
  if (mean != 0 && BadWork(work, bytes)) return krv::kErrBadParam;
  vec::FdGuard g;
  VEC_HEAD oh;
  const int ofd = g.add(vec::OpenObjectFile(names->objectPath, false, oh));
  if (ofd < 0) return ofd;
  BlockReader obj(ofd);
  ObjectRecord rec;
  const int walked = vec::WalkObjects(obj, oh, vec::kPoll, [&](ObjectRecord& r) {
    if (r.head.id != id) return 0;
    rec = std::move(r);
    return 1;
  });
  if (walked != 1) return walked == 0 ? krv::kErrBadParam : walked;
  if (mean == 0) {
    *x = rec.head.xmin + (rec.head.xmax - rec.head.xmin) / 2;
    *y = rec.head.ymin + (rec.head.ymax - rec.head.ymin) / 2;
    return 0;
  }
  VEC_HEAD vh;
  const int vfd = g.add(vec::OpenVertexFile(names->vertexPath, false, vh));
  if (vfd < 0) return vfd;
  BlockReader vtx(vfd);
  const int cap = vec::WorkPoints(bytes);
  double sx = 0, sy = 0;
  std::int64_t count = 0;
  for (int s = 0; s < rec.strings(); ++s) {
    const std::int32_t ref = rec.refs[2 * s];
    VV_HEAD v;
    std::int64_t n;
    if (!vec::ReadStringHead(vtx, vh, rec, s, v, n)) return krv::kErrVertexIo;
    if (v.state == 0) continue;
    bool first = true;
    const int rc = vec::ForEachChunk(vtx, ref, n, work, cap, krv::kErrVertexIo, [&](const double (*p)[2], int k) {
      // Later chunks repeat the previous chunk's last point, so it is skipped: five points read as
      // chunks of 3 and 3 count 3 + 2.
      for (int j = first ? 0 : 1; j < k; ++j) {
        sx += p[j][0];
        sy += p[j][1];
        ++count;
      }
      first = false;
      return 0;
    });
    if (rc != 0) return rc;
  }
  // Reached with 0 when the object has no strings or all are deleted; x and y are then left unset.
  if (count == 0) return krv::kErrBadParam;
  *x = sx / static_cast<double>(count);
  *y = sy / static_cast<double>(count);
  return 0;
}

// Planar shoelace sum that adds no closing edge, so the first point must be repeated at the end.
// The ring (1,1) (5,1) (5,4) (1,4) (1,1) sums to -4 + 15 + 16 - 3 = 24 and gives 12; without the
// last point it would give 13.5.
double VV_Area(int n, const double pts[][2]) {
  if (n <= 1 || !pts) return 0.0;
  double sum = 0.0;
  for (int i = 1; i < n; ++i) sum += pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1];
  return 0.5 * std::fabs(sum);
}

}  // extern "C"
