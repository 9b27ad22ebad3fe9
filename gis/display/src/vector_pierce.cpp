// Piercing a vector set at a map point: the objects that contain the point
// or lie within a radius of it, nearest first.
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/display/src/pierce.h"
#include "gis/display/src/vector_files.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_query.h"

namespace krv::display {

namespace {

constexpr unsigned kWorkBytes = 16384;

struct Candidate {
  double distance;
  std::int32_t id;
  std::int32_t inside;
};

// Containing candidates first, then by ascending distance.
bool Before(const Candidate& a, const Candidate& b) {
  if (a.inside != b.inside) return a.inside != 0;
  return a.distance < b.distance;
}

// Shell sort with the gaps 1, 4, 13, 40, ...
void SortCandidates(Candidate* c, std::size_t n) {
  std::size_t gap = 1;
  while (3 * gap + 1 < n) gap = 3 * gap + 1;
  for (; gap > 0; gap /= 3) {
    for (std::size_t i = gap; i < n; ++i) {
      const Candidate moving = c[i];
      std::size_t j = i;
      for (; j >= gap && Before(moving, c[j - gap]); j -= gap) c[j] = c[j - gap];
      c[j] = moving;
    }
  }
}

// Distance and ray crossings of one object, gathered piece by piece over
// its strings.
class ObjectProbe {
 public:
  // pts holds the reader's capacity of points.
  ObjectProbe(double x, double y, PointReader* reader, double (*pts)[2]) : x_(x), y_(y), reader_(reader), pts_(pts) {}

  // Measures string `ref` (a vertex record offset, negative when used
  // reversed) of `bytes` bytes of points; counts crossings for areas.
  int AddString(int vfd, std::int32_t ref, std::int32_t bytes, bool area) {
    const std::int64_t at = std::llabs(static_cast<std::int64_t>(ref)) + vec::kVertexHeadBytes;
    const std::int64_t n = bytes > 0 ? bytes / 16 : 0;
    return reader_->Read(vfd, at, n, true, [&](std::int64_t k) {
      for (std::int64_t i = 0; i < k; ++i) reader_->Point(i, &pts_[i][0], &pts_[i][1]);
      const double pt[2] = {x_, y_};
      V_SNAP_PT near;
      const double d = V_SNAP(&near, pt, pts_, static_cast<short>(k));
      if (d >= 0 && d < distance_) distance_ = d;
      if (area) CountCrossings(k);
      return 0;
    });
  }

  double distance() const { return distance_; }
  bool inside() const { return crossings_ % 2 == 1; }

 private:
  // Edges whose y range holds the point's y (lower end included, upper end
  // not, so that a vertex on the ray counts once) and that cross the ray
  // from the point towards smaller x.
  void CountCrossings(std::int64_t k) {
    for (std::int64_t i = 0; i + 1 < k; ++i) {
      const double ax = pts_[i][0], ay = pts_[i][1], bx = pts_[i + 1][0], by = pts_[i + 1][1];
      if ((ay <= y_ && y_ < by) || (by <= y_ && y_ < ay)) {
        const double cross_x = ax + (y_ - ay) * (bx - ax) / (by - ay);
        if (cross_x <= x_) ++crossings_;
      }
    }
  }

  double x_, y_;
  PointReader* reader_;
  double (*pts_)[2];
  double distance_ = DBL_MAX;
  std::int64_t crossings_ = 0;
};

}  // namespace

int PierceVectorSet(const char* object_path, int* out, int max, double x, double y, double radius) {
  VEC_NAME names{};
  int r = VEC_FILES(&names, object_path);
  if (r < 0) return r;
  VEC_HEAD head;
  OpenFile objects(OpenVectorFile(names.objectPath, VecKind::kObjects, &head));
  if (objects.get() < 0) return objects.get();
  OpenFile vertices(OpenVectorFile(names.vertexPath, VecKind::kVertices, nullptr));
  if (vertices.get() < 0) return vertices.get();

  // No more candidates than records; room is made as they are found, so a
  // count the file cannot hold costs nothing.
  const std::size_t slots = static_cast<std::size_t>(head.count > 0 && head.count < max ? head.count : max);
  std::vector<Candidate> found;
  std::unique_ptr<unsigned char[]> work(new (std::nothrow) unsigned char[kWorkBytes]);
  if (work == nullptr) return kErrNoMemory;
  PointReader reader(work.get(), kWorkBytes);
  // The points of a piece, copied for V_SNAP.
  std::unique_ptr<double[][2]> pts(new (std::nothrow) double[static_cast<std::size_t>(reader.capacity())][2]);
  if (pts == nullptr) return kErrNoMemory;
  if (slots == 0) return 0;
  ReadAhead ahead(objects.get(), vertices.get());
  ObjectRecord rec;
  r = WalkRecords(nullptr, head, 4, vec::kObjectHeadBytes, kErrObjectIo, objects.get(), [&](std::int32_t at) {
    const int e = rec.Read(objects.get(), at);
    if (e != 0) return e;
    if (rec.head().type < 0) return 0;
    ObjectProbe probe(x, y, &reader, pts.get());
    for (int i = 0; i < rec.strings(); ++i) {
      std::int32_t ref = 0, bytes = 0;
      int s = rec.StringRef(i, &ref, &bytes);
      if (s == 0) s = probe.AddString(vertices.get(), ref, bytes, rec.head().type == 3);
      if (s != 0) return s;
    }
    if (probe.inside() || probe.distance() <= radius) {
      try {
        found.push_back(Candidate{probe.distance(), rec.head().id, probe.inside() ? 1 : 0});
      } catch (const std::bad_alloc&) {
        return kErrNoMemory;
      }
    }
    return found.size() >= slots ? 1 : 0;
  });
  if (r != 0) return r;
  SortCandidates(found.data(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i) out[i] = found[i].id;
  return static_cast<int>(found.size());
}

}  // namespace krv::display
