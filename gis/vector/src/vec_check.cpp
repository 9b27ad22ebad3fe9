// Validation of the string references of a set and the node connection
// check of its lines and areas.
#include <cstdint>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/src/vec_walk.h"
#include "gis/vector/vec_topology.h"

using vec::BlockReader;
using vec::ObjectRecord;

namespace {

// One string reference of a live object: 0, -35, -36 or -42. A point
// object names its record by the offset as stored; lines and areas may
// name it reversed.
int CheckReference(BlockReader& vtx, const VEC_HEAD& vh, std::int32_t ref, std::int32_t bytes, bool asStored) {
  const std::int64_t off = asStored ? ref : vec::AbsOffset(ref);
  if (bytes <= 0 || bytes % 16 != 0) return krv::kErrObjectInvalid;
  if (off < vh.first || off >= vh.end) return krv::kErrObjectVertexString;
  VV_HEAD v;
  if (!vec::ReadVertexHead(vtx, vh, off, v)) return krv::kErrVertexIo;
  if (v.state == 0) return krv::kErrObjectVertexString;
  return bytes / 16 <= vec::VertexPoints(v) ? 0 : krv::kErrObjectInvalid;
}

int CheckObject(BlockReader& vtx, const VEC_HEAD& vh, const ObjectRecord& rec) {
  const int t = rec.head.type;
  const bool point = t == 1 || t == 5 || t == 7;
  const bool chain = t == 2 || t == 3 || t == 6;
  if (!point && !chain) return 0;
  if (point ? rec.strings() != 1 : rec.strings() < 1) return krv::kErrObjectInvalid;
  for (int i = 0; i < rec.strings(); ++i) {
    const int stop = STOPIT(nullptr);
    if (stop != 0) return stop;
    const int rc = CheckReference(vtx, vh, rec.refs[2 * i], rec.refs[2 * i + 1], point);
    if (rc != 0) return rc;
  }
  return 0;
}

struct Point {
  double x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Start and end point of string reference i, in the direction of use:
// 1 when read, 0 when the string has no points, or -42.
int Ends(BlockReader& vtx, const VEC_HEAD& vh, const ObjectRecord& rec, int i, Point& start, Point& end) {
  const std::int32_t ref = rec.refs[2 * i];
  if (rec.refs[2 * i + 1] / 16 <= 0) return 0;
  VV_HEAD v;
  std::int64_t n;
  if (!vec::ReadStringHead(vtx, vh, rec, i, v, n)) return krv::kErrVertexIo;
  const std::int64_t base = vec::AbsOffset(ref) + 48;
  if (!vtx.Read(base, &start, sizeof start) || !vtx.Read(base + 16 * (n - 1), &end, sizeof end)) {
    return krv::kErrVertexIo;
  }
  if (ref < 0) std::swap(start, end);
  return 1;
}

// 0 when the record's strings connect, 1 when they do not, or -42.
int Disconnected(BlockReader& vtx, const VEC_HEAD& vh, const ObjectRecord& rec) {
  const int t = rec.head.type;
  const bool area = t == 3;
  if (!area && !((t == 2 || t == 6) && rec.strings() > 1)) return 0;
  Point first{}, previous{};
  for (int i = 0; i < rec.strings(); ++i) {
    Point start, end;
    const int rc = Ends(vtx, vh, rec, i, start, end);
    if (rc < 0) return rc;
    if (rc == 0) return 1;
    if (i == 0) first = start;
    else if (!(start == previous)) return 1;
    previous = end;
  }
  return area && rec.strings() > 0 && !(previous == first) ? 1 : 0;
}

// Opens the two files read-only and visits the live records with progress
// under the text `textId`: fn(vertex reader, vertex header, record, 1-based
// position) returns 0 to go on or a code to stop with.
template <typename Fn>
int CheckRecords(const VEC_NAME* names, int textId, Fn fn) {
  if (!names) return krv::kErrBadParam;
  vec::SetFiles f;
  int rc = f.OpenObject(names, false);
  if (rc == 0) rc = f.OpenCompanions(names, false);
  if (rc != 0) return rc;
  BlockReader obj(f.ofd), vtx(f.vfd);
  PRCENT(0, 1, f.oh.count, 1, vec::LibraryText(textId).c_str());
  int position = 0;
  return vec::WalkObjects(obj, f.oh, vec::kPoll | vec::kStep, [&](ObjectRecord& rec) {
    ++position;
    return rec.head.type <= 0 ? 0 : fn(vtx, f.vh, rec, position);
  });
}

}  // namespace

extern "C" {

int VOB_CK(const VEC_NAME* names, int* failing) {
  if (failing) *failing = 0;
  return CheckRecords(names, vec::kTextValidation,
                      [&](BlockReader& vtx, const VEC_HEAD& vh, const ObjectRecord& rec, int position) {
    const int bad = CheckObject(vtx, vh, rec);
    if ((bad == krv::kErrObjectInvalid || bad == krv::kErrObjectVertexString) && failing) *failing = position;
    return bad;
  });
}

int NODE_CK(const VEC_NAME* names) {
  return CheckRecords(names, vec::kTextNodes,
                      [](BlockReader& vtx, const VEC_HEAD& vh, const ObjectRecord& rec, int position) {
    const int d = Disconnected(vtx, vh, rec);
    return d == 1 ? position : d;
  });
}

}  // extern "C"
