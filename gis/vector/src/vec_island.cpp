// Islands: the test whether one area lies inside another, and the search
// of a set for areas lying inside areas with the same label text.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_island_links.h"
#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/vec_topology.h"

using vec::BlockReader;
using vec::StringFiles;

namespace {

struct Point {
  double x, y;
};

// The test point of an inner string of n points (n > 0) in stored order:
// the mean of two points, else point floor((n + 1) / 2), the only point of
// a one-point string. 0 or -42.
int TestPoint(const StringFiles& f, std::int32_t ref, std::int64_t n, Point& p) {
  const std::int64_t base = vec::AbsOffset(ref) + 48;
  if (n == 2) {
    Point two[2];
    if (!f.vtx->Read(base, two, sizeof two)) return krv::kErrVertexIo;
    p = {(two[0].x + two[1].x) / 2, (two[0].y + two[1].y) / 2};
    return 0;
  }
  const std::int64_t k = n == 1 ? 0 : (n + 1) / 2;
  return f.vtx->Read(base + 16 * k, &p, sizeof p) ? 0 : krv::kErrVertexIo;
}

// Whether segment (x1, y1)-(x2, y2) crosses the horizontal line through p
// left of p. A vertex on the line counts as lying 0.001 above it.
bool CrossesLeft(double x1, double y1, double x2, double y2, const Point& p) {
  if (y1 == p.y) y1 = p.y + 0.001;
  if (y2 == p.y) y2 = p.y + 0.001;
  if ((y1 > p.y) == (y2 > p.y)) return false;
  if (x1 > p.x && x2 > p.x) return false;
  if (x1 == x2) return x1 < p.x;
  return x1 + (p.y - y1) * (x2 - x1) / (y2 - y1) <= p.x;
}

// Crossings of the strings of `refs` left of p; the count, or -42.
long long Crossings(const StringFiles& f, const std::vector<std::int32_t>& refs, const Point& p) {
  long long count = 0;
  for (std::size_t i = 0; i < refs.size(); i += 2) {
    std::int64_t n;
    const int rc = vec::StringPoints(f, refs[i], refs[i + 1], n);
    if (rc != 0) return rc;
    const int walked = vec::ForEachChunk(*f.vtx, refs[i], n, f.work, f.cap, krv::kErrVertexIo,
                                         [&](const double (*pts)[2], int k) {
      for (int j = 1; j < k; ++j) count += CrossesLeft(pts[j - 1][0], pts[j - 1][1], pts[j][0], pts[j][1], p);
      return 0;
    });
    if (walked != 0) return walked;
  }
  return count;
}

// A label's text; 0 or -52 when the record does not lie in the file.
int LabelText(BlockReader& lbl, const VEC_HEAD& lh, std::int32_t offset, std::string& text) {
  if (!vec::LabelHeadInside(lh, offset)) return krv::kErrLabelIo;
  std::int16_t length;
  if (!lbl.Read(static_cast<std::int64_t>(offset) + 120, &length, sizeof length)) return krv::kErrLabelIo;
  const std::int64_t start = static_cast<std::int64_t>(offset) + vec::kLabelHeadBytes;
  if (length < 0 || length > vec::kLabelTextMax || start + length > lh.end) return krv::kErrLabelIo;
  text.resize(static_cast<std::size_t>(length));
  return lbl.Read(start, text.data(), text.size()) ? 0 : krv::kErrLabelIo;
}

bool Within(const vec::Summary& in, const vec::Summary& out) {
  return in.xmin >= out.xmin && in.xmax <= out.xmax && in.ymin >= out.ymin && in.ymax <= out.ymax;
}

// Compares one labelled area with every other area; pairs {outer id, inner
// id} of its islands go to the pair file.
int IslandsOf(const StringFiles& f, BlockReader& lbl, const VEC_HEAD& lh, vec::SummaryPages& pages, std::size_t i,
              vec::PairFile& pairs) {
  vec::Summary a;
  int rc = pages.Get(0, i, a);
  if (rc != 0 || a.aux == 0) return rc;
  std::string text, other;
  if ((rc = LabelText(lbl, lh, a.aux, text)) != 0) return rc;
  VO_HEAD outer;
  if (!vec::ReadObjectHead(*f.obj, *f.oh, a.offset, outer)) return krv::kErrObjectIo;
  for (std::size_t j = 0; j < pages.size(); ++j) {
    vec::Summary b;
    if (j == i) continue;
    if ((rc = pages.Get(1, j, b)) != 0) return rc;
    if (b.aux == 0 || !Within(b, a)) continue;
    if (b.aux != a.aux) {
      if ((rc = LabelText(lbl, lh, b.aux, other)) != 0) return rc;
      if (other != text) continue;
    }
    VO_HEAD inner;
    if (!vec::ReadObjectHead(*f.obj, *f.oh, b.offset, inner)) return krv::kErrObjectIo;
    const int found = vec::IslandTest(f, a.offset, outer, b.offset, inner);
    if (found < 0) return found;
    if (found == 1 || (found == 2 && b.offset < a.offset)) {
      if ((rc = pairs.Add(a.id, b.id)) != 0) return rc;
    }
  }
  return 0;
}

}  // namespace

namespace vec {

int IslandTest(const StringFiles& f, std::int32_t outerOffset, const VO_HEAD& outer, std::int32_t innerOffset,
               const VO_HEAD& inner) {
  const Extent eo{outer.xmin, outer.xmax, outer.ymin, outer.ymax};
  if (!eo.Meets({inner.xmin, inner.xmax, inner.ymin, inner.ymax})) return 0;
  std::vector<std::int32_t> orefs, irefs;
  int rc = ReadReferences(f, outerOffset, outer, orefs);
  if (rc == 0) rc = ReadReferences(f, innerOffset, inner, irefs);
  if (rc != 0) return rc;
  std::unordered_set<std::int64_t> shared;
  for (std::size_t i = 0; i < orefs.size(); i += 2) shared.insert(AbsOffset(orefs[i]));
  std::size_t own = 0;
  while (own < irefs.size() && shared.count(AbsOffset(irefs[own]))) own += 2;
  if (own == irefs.size()) return irefs.empty() ? 0 : 2;
  std::int64_t n;
  if ((rc = StringPoints(f, irefs[own], irefs[own + 1], n)) != 0) return rc;
  if (n == 0) return 0;
  Point p;
  if ((rc = TestPoint(f, irefs[own], n, p)) != 0) return rc;
  if (p.x < eo.xmin || p.x > eo.xmax || p.y < eo.ymin || p.y > eo.ymax) return 0;
  const long long crossings = Crossings(f, orefs, p);
  if (crossings < 0) return static_cast<int>(crossings);
  return static_cast<int>(crossings % 2);
}

}  // namespace vec

extern "C" {

int ISLAND(int objectFd, int vertexFd, int outerOffset, const VO_HEAD* outer, int innerOffset, const VO_HEAD* inner,
           double* work, unsigned bytes) {
  if (!outer || !inner || !work || vec::WorkPoints(bytes) < 2) return krv::kErrBadParam;
  VEC_HEAD oh, vh;
  const int rc = vec::ReadHeaders(objectFd, vertexFd, oh, vh);
  if (rc != 0) return rc;
  BlockReader obj(objectFd), vtx(vertexFd);
  const StringFiles f{&obj, &oh, &vtx, &vh, work, vec::WorkPoints(bytes)};
  return vec::IslandTest(f, outerOffset, *outer, innerOffset, *inner);
}

int ISLANDS(const VEC_NAME* names, void* work, unsigned workBytes, void* work2, unsigned work2Bytes) {
  if (!names || !work || vec::WorkPoints(workBytes) < 2 || !work2 || work2Bytes < 8) return krv::kErrBadParam;
  vec::SetFiles s;
  int rc = s.OpenObject(names, true);
  if (rc != 0 || s.oh.state == 0) return rc;
  if ((rc = s.OpenCompanions(names, true)) != 0) return rc;
  BlockReader obj(s.ofd), vtx(s.vfd), lbl(s.lfd);
  const StringFiles f{&obj, &s.oh, &vtx, &s.vh, static_cast<double*>(work), vec::WorkPoints(workBytes)};
  vec::PairFile pairs;
  if ((rc = pairs.Create()) != 0) return rc;
  vec::SummaryPages pages;
  // Summaries of the areas; aux is the first label's offset, 0 when the
  // area has no label.
  rc = vec::SummariseAreas(obj, s.oh, pages,
                           [](const vec::ObjectRecord& rec) { return rec.labels.empty() ? 0 : rec.labels[0]; });
  if (rc != 0) return rc;
  rc = vec::ForEachSummary(pages, vec::kTextFindIslands,
                           [&](std::size_t i) { return IslandsOf(f, lbl, s.lh, pages, i, pairs); });
  if (rc != 0) return rc;
  if (pairs.count() == 0 && (s.oh.state & 2) == 0) {
    s.oh.state = 0;
    return vec::WriteAt(s.ofd, 0, &s.oh, sizeof s.oh) ? 0 : krv::kErrObjectIo;
  }
  return vec::RewriteWithIslands(names->objectPath, obj, s.oh, pairs, work2, work2Bytes);
}

}  // extern "C"
