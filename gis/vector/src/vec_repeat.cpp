// Repeated objects: the test whether one object repeats another, and the
// removal of marked area objects that repeat another area object.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/vector/src/vec_topology_parts.h"
#include "gis/vector/vec_topology.h"

using vec::BlockReader;
using vec::StringFiles;

namespace {

// Whether the n stored points at record offsets a and b are equal, in the
// same order or with a's reversed: 1, 0, or -42. Each half of the work
// buffer holds a chunk.
int SamePoints(const StringFiles& f, std::int64_t a, std::int64_t b, std::int64_t n, bool reversed) {
  const std::int64_t half = f.cap / 2;
  double* pa = f.work;
  double* pb = f.work + 2 * half;
  for (std::int64_t i = 0; i < n;) {
    const std::int64_t k = std::min(half, n - i);
    const std::int64_t fromA = reversed ? n - i - k : i;
    if (!f.vtx->Read(b + 48 + 16 * i, pb, static_cast<std::size_t>(16 * k)) ||
        !f.vtx->Read(a + 48 + 16 * fromA, pa, static_cast<std::size_t>(16 * k))) {
      return krv::kErrVertexIo;
    }
    for (std::int64_t j = 0; j < k; ++j) {
      const std::int64_t ja = reversed ? k - 1 - j : j;
      if (pb[2 * j] != pa[2 * ja] || pb[2 * j + 1] != pa[2 * ja + 1]) return 0;
    }
    i += k;
  }
  return 1;
}

// Whether string reference i of B matches one of A's references: 1, 0, or
// -42.
int Matches(const StringFiles& f, const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
            std::size_t i) {
  std::int64_t nb;
  int rc = vec::StringPoints(f, b[i], b[i + 1], nb);
  if (rc != 0) return rc;
  for (std::size_t k = 0; k < a.size(); k += 2) {
    if (vec::AbsOffset(a[k]) == vec::AbsOffset(b[i])) return 1;
  }
  for (std::size_t k = 0; k < a.size(); k += 2) {
    if (a[k + 1] != b[i + 1]) continue;
    std::int64_t na;
    if ((rc = vec::StringPoints(f, a[k], a[k + 1], na)) != 0) return rc;
    for (const bool reversed : {false, true}) {
      rc = SamePoints(f, vec::AbsOffset(a[k]), vec::AbsOffset(b[i]), nb, reversed);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

// Object heads and summaries alike.
template <typename Boxed>
bool SameExtent(const Boxed& a, const Boxed& b) {
  return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// Compares area i with every other area of equal extent where one of the two
// is marked; pairs {marked id, other id} go to the pair file.
int RepeatsOf(const StringFiles& f, vec::SummaryPages& pages, std::size_t i, vec::PairFile& pairs) {
  vec::Summary a;
  int rc = pages.Get(0, i, a);
  if (rc != 0) return rc;
  VO_HEAD ha;
  bool haveA = false;
  for (std::size_t j = 0; j < pages.size(); ++j) {
    vec::Summary b;
    if (j == i) continue;
    if ((rc = pages.Get(1, j, b)) != 0) return rc;
    if ((a.aux >= 0 && b.aux >= 0) || !SameExtent(a, b)) continue;
    VO_HEAD hb;
    if (!haveA && !(haveA = vec::ReadObjectHead(*f.obj, *f.oh, a.offset, ha))) return krv::kErrObjectIo;
    if (!vec::ReadObjectHead(*f.obj, *f.oh, b.offset, hb)) return krv::kErrObjectIo;
    const int repeats = vec::RepeatTest(f, a.offset, ha, b.offset, hb);
    if (repeats < 0) return repeats;
    if (repeats == 1) rc = a.aux < 0 ? pairs.Add(a.id, b.id) : pairs.Add(b.id, a.id);
    if (rc != 0) return rc;
  }
  return 0;
}

// Clears every mark: a negative style is negated back (as an unsigned word,
// so that 0x80000000 stays what it is instead of overflowing).
int ClearMarks(vec::SetFiles& fs) {
  BlockReader obj(fs.ofd);
  return vec::WalkObjects(obj, fs.oh, 0, [&](vec::ObjectRecord& rec) {
    if (rec.head.style >= 0) return 0;
    rec.head.style = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(rec.head.style));
    obj.Drop();
    return vec::WriteAt(fs.ofd, rec.offset, &rec.head, sizeof rec.head) ? 0 : krv::kErrObjectIo;
  });
}

// Finds the pairs of repeating areas of the open set.
int FindRepeats(vec::SetFiles& fs, double* work, int cap, vec::PairFile& pairs) {
  BlockReader obj(fs.ofd), vtx(fs.vfd);
  const StringFiles f{&obj, &fs.oh, &vtx, &fs.vh, work, cap};
  vec::SummaryPages pages;
  // Summaries of the areas; aux is the style word.
  int rc = vec::SummariseAreas(obj, fs.oh, pages, [](const vec::ObjectRecord& rec) { return rec.head.style; });
  if (rc != 0) return rc;
  return vec::ForEachSummary(pages, vec::kTextRepeats, [&](std::size_t i) { return RepeatsOf(f, pages, i, pairs); });
}

// Plans the kills of the marked objects of the pairs. A marked object goes
// only while the object it repeats stays: of two marked objects repeating
// each other, the first killed keeps the other. The number planned, or a
// negative code.
int PlanKills(const VEC_NAME* names, vec::PairFile& found, void* pairs, unsigned pairBytes,
              vec::ObjectKiller& killer) {
  if (found.count() == 0) return 0;
  int rc = killer.Open(names);
  if (rc != 0) return rc;
  std::unordered_set<std::int32_t> killed;
  rc = found.ForEachBlock(pairs, pairBytes, [&](const std::int32_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::int32_t marked = p[2 * i], other = p[2 * i + 1];
      if (killed.count(marked) || killed.count(other)) continue;
      const int k = killer.Plan(marked);
      if (k == krv::kErrBadParam) continue;  // no live object with that id any more
      if (k < 0) return k;
      killed.insert(marked);
    }
    return 0;
  });
  return rc != 0 ? rc : static_cast<int>(killed.size());
}

}  // namespace

namespace vec {

int RepeatTest(const StringFiles& f, std::int32_t offsetA, const VO_HEAD& a, std::int32_t offsetB, const VO_HEAD& b) {
  if (!SameExtent(a, b)) return 0;
  std::vector<std::int32_t> ra, rb;
  int rc = ReadReferences(f, offsetA, a, ra);
  if (rc == 0) rc = ReadReferences(f, offsetB, b, rb);
  if (rc != 0) return rc;
  for (std::size_t i = 0; i < rb.size(); i += 2) {
    const int m = Matches(f, ra, rb, i);
    if (m <= 0) return m;
  }
  return 1;
}

}  // namespace vec

extern "C" {

int OBJ_REPEAT(int objectFd, int vertexFd, int offsetA, const VO_HEAD* a, int offsetB, const VO_HEAD* b, void* work,
               unsigned bytes) {
  if (!a || !b || !work || vec::WorkPoints(bytes) < 2) return krv::kErrBadParam;
  VEC_HEAD oh, vh;
  const int rc = vec::ReadHeaders(objectFd, vertexFd, oh, vh);
  if (rc != 0) return rc;
  BlockReader obj(objectFd), vtx(vertexFd);
  const StringFiles f{&obj, &oh, &vtx, &vh, static_cast<double*>(work), vec::WorkPoints(bytes)};
  return vec::RepeatTest(f, offsetA, *a, offsetB, *b);
}

int VO_DelRepeatObjects(const VEC_NAME* names, void* work, int workBytes, void* pairs, unsigned pairBytes) {
  if (!names || !work || workBytes < 0 || vec::WorkPoints(static_cast<unsigned>(workBytes)) < 2 || !pairs ||
      pairBytes < 8) {
    return krv::kErrBadParam;
  }
  vec::PairFile found;
  int rc = found.Create();
  if (rc != 0) return rc;
  vec::SetFiles fs;
  rc = fs.OpenObject(names, true);
  if (rc == 0) rc = fs.OpenCompanions(names, false);
  const int cap = vec::WorkPoints(static_cast<unsigned>(workBytes));
  if (rc == 0) rc = FindRepeats(fs, static_cast<double*>(work), cap, found);
  if (rc != 0) return rc;
  // Every kill is planned and checked, the label file opened with it, before
  // the marks are cleared.
  vec::ObjectKiller killer;
  const int kills = PlanKills(names, found, pairs, pairBytes, killer);
  if (kills < 0) return kills;
  rc = ClearMarks(fs);
  if (rc == 0) rc = killer.Write();
  return rc != 0 ? rc : kills;
}

}  // extern "C"
