// Dimensions: object lengths, areas and extents for projected and
// geographic sets, chunked reads, the dimension state, centroids and vertex
// extents.
#include "gis/vector/vec_dim.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/vec_bytes.h"

namespace {

using namespace vectest;

// Checks the measuring functions against figures that can be worked out by hand. Most tests build
// a set in memory, set the state byte at 81 where it matters, write the files, call one function
// and read the result back from disk. An appended object has area -1, which marks it as not yet
// measured, unless the test stores another value. The fixture's work buffer is lent to the
// functions for reading points, with its size in bytes; some tests pass a much smaller one to
// force reading in pieces.
class VecDimTest : public VecDir {
 protected:
  std::vector<double> work = std::vector<double>(64);
  unsigned bytes() const { return static_cast<unsigned>(work.size() * 8); }
};

// 3-4-5 triangle, closed.
const std::vector<P> kTriangle = {{0, 0}, {4, 0}, {4, 3}, {0, 0}};

TEST(VvArea, ClosedStrings) {
  const double square[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const double clockwise[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  // The area has no sign: both directions round the unit square give 1. One point or none gives 0.
  EXPECT_EQ(VV_Area(5, square), 1.0);
  EXPECT_EQ(VV_Area(5, clockwise), 1.0);
  EXPECT_EQ(VV_Area(1, square), 0.0);
  EXPECT_EQ(VV_Area(0, square), 0.0);
}

TEST_F(VecDimTest, ProjectedAreaAndLengthOfPendingObjects) {
  TestSet set;
  const std::int32_t tri = AppendVertex(set.vtx, kTriangle);
  const std::int32_t line = AppendVertex(set.vtx, {{10, 10}, {10, 20}});
  const std::int32_t a = AppendObject(set.vob, Obj(3).S(tri, 4));
  // The negated offset must still lead to the same vertex record; the line's length of 10 below
  // shows that it does.
  const std::int32_t l = AppendObject(set.vob, Obj(2).S(-line, 2));
  set.vob.u8(81, 1);
  // An inside-out extent, with each minimum above its maximum, so the first measured object
  // replaces all four values.
  set.vob.f64(96, 1e300), set.vob.f64(104, -1e300), set.vob.f64(112, 1e300), set.vob.f64(120, -1e300);
  const VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(VO_CALC(&names, work.data(), bytes()), 0);

  const Bytes o = ReadFile(names.objectPath);
  // The length at 72 is the perimeter, 4 + 3 + 5 = 12, and the area at 64 is 4 * 3 / 2 = 6. The
  // box follows from 32 as x min, x max, y min, y max.
  EXPECT_EQ(o.get<double>(a + 72), 12.0);
  EXPECT_EQ(o.get<double>(a + 64), 6.0);
  EXPECT_EQ(o.get<double>(a + 32), 0.0);
  EXPECT_EQ(o.get<double>(a + 40), 4.0);
  EXPECT_EQ(o.get<double>(a + 48), 0.0);
  EXPECT_EQ(o.get<double>(a + 56), 3.0);
  EXPECT_EQ(o.get<double>(l + 72), 10.0);
  EXPECT_EQ(o.get<double>(l + 64), 0.0);
  // The file extent is widened; the state stays.
  EXPECT_EQ(o.get<double>(96), 0.0);
  EXPECT_EQ(o.get<double>(104), 10.0);
  EXPECT_EQ(o.get<double>(120), 20.0);
  EXPECT_EQ(o.get<std::uint8_t>(81), 1);
}

TEST_F(VecDimTest, ChunksOfASmallBufferGiveTheSameDimensions) {
  std::vector<P> ring;
  for (int i = 0; i <= 40; ++i) {
    const double t = i * 6.283185307179586 / 40;
    ring.push_back({std::cos(t) * 100, std::sin(t) * 100});
  }
  // The sine of a full turn does not come out as exactly zero, so the first point is copied to
  // close the ring exactly.
  ring.back() = ring.front();
  double area[2], length[2];
  for (int k = 0; k < 2; ++k) {
    TestSet set;
    const std::int32_t v = AppendVertex(set.vtx, ring);
    const std::int32_t a = AppendObject(set.vob, Obj(3).S(-v, 41));
    set.vob.u8(81, 1);
    const VEC_NAME names = set.Write(dir_, "k" + std::to_string(k));
    // Two points per chunk at the smallest, 64 at the largest.
    std::vector<double> buf(k == 0 ? 6 : 200);
    ASSERT_EQ(VO_CALC(&names, buf.data(), static_cast<unsigned>(buf.size() * 8)), 0);
    const Bytes o = ReadFile(names.objectPath);
    area[k] = o.get<double>(a + 64);
    length[k] = o.get<double>(a + 72);
  }
  EXPECT_NEAR(area[0], area[1], 1e-6);
  EXPECT_NEAR(length[0], length[1], 1e-9);
  // A regular polygon of 40 sides and radius 100 has the area 20 * 10000 * sin(9 degrees),
  // slightly below that of the circle.
  EXPECT_NEAR(area[1], 31286.893008, 1e-3);
}

TEST_F(VecDimTest, GeographicLengthsAndAreasOnTheSphere) {
  TestSet set;
  // Flag 1 makes the set geographic, so the points are degrees; EmptyFile writes 2, for a
  // projected set.
  set.vob.u8(80, 1);
  const std::int32_t eq = AppendVertex(set.vtx, {{0, 0}, {1, 0}});
  const std::int32_t sq = AppendVertex(set.vtx, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
  const std::int32_t l = AppendObject(set.vob, Obj(2).S(eq, 2));
  const std::int32_t a = AppendObject(set.vob, Obj(3).S(sq, 5));
  set.vob.u8(81, 1);
  const VEC_NAME names = set.Write(dir_);
  ASSERT_EQ(VO_CALC(&names, work.data(), bytes()), 0);
  const Bytes o = ReadFile(names.objectPath);
  // This factor differs from pi / 180 in the tenth digit. Using the exact value here would break
  // both comparisons, since the area may be off by only one part in 1e12.
  const double rad = 0.017453292522222223;
  // Both results use the radius 6367445: 12734890 is twice that and 40544355828025 is its square.
  // One degree along the equator comes to about 111133.
  EXPECT_DOUBLE_EQ(o.get<double>(l + 72), std::asin(std::sin(rad / 2)) * 12734890.0);
  // Segments x1 y2 cos(y1) - x2 y1 cos(y2) in radians: 0, r r, r r cos(r), 0.
  const double expected = (rad * rad + rad * rad * std::cos(rad)) / 2 * 40544355828025.0;
  EXPECT_NEAR(o.get<double>(a + 64), expected, expected * 1e-12);
}

TEST_F(VecDimTest, StateDecidesWhatIsMeasured) {
  struct Case {
    std::uint8_t state;
    bool measured;  // the object with a stored area
    bool extentReset;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, true}};
  // State 0 leaves the file untouched, state 1 passes over an object that already has an area, and
  // state 2 measures it again and rebuilds the extent from nothing. The stored 99 and the wide
  // extent of 500 each way show which of these happened.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    TestSet set;
    const std::int32_t v = AppendVertex(set.vtx, kTriangle);
    const std::int32_t done = AppendObject(set.vob, Obj(3).S(v, 4).Area(99));
    set.vob.u8(81, c.state);
    set.vob.f64(96, -500), set.vob.f64(104, 500), set.vob.f64(112, -500), set.vob.f64(120, 500);
    const VEC_NAME names = set.Write(dir_);
    const Bytes before = ReadFile(names.objectPath);
    ASSERT_EQ(VO_CALC(&names, work.data(), bytes()), 0);
    const Bytes o = ReadFile(names.objectPath);
    if (c.state == 0) {
      EXPECT_EQ(o.data(), before.data());
    }
    EXPECT_EQ(o.get<double>(done + 64), c.measured ? 6.0 : 99.0);
    EXPECT_EQ(o.get<double>(96), c.extentReset ? 0.0 : -500.0);
  }
}

TEST_F(VecDimTest, DeletedStringDeletesTheObject) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, kTriangle, 0);
  const std::int32_t a = AppendObject(set.vob, Obj(3).S(v, 4));
  set.vob.u8(81, 1);
  const VEC_NAME names = set.Write(dir_);
  EXPECT_EQ(VO_CALC(&names, work.data(), bytes()), -35);
  // Deletion is recorded by negating the type, so 3 becomes -3 and the next run passes over the
  // object.
  EXPECT_EQ(ReadFile(names.objectPath).get<std::int32_t>(a + 12), -3);
  VEC_HEAD h;
  EXPECT_EQ(VO_LIMIT(&names, &h, work.data(), bytes()), 0);  // now deleted: skipped
  // The full recomputation reports the same find as an I/O error.
  TestSet again;
  AppendObject(again.vob, Obj(2).S(AppendVertex(again.vtx, kTriangle, 0), 4));
  const VEC_NAME other = again.Write(dir_, "again");
  EXPECT_EQ(VO_LIMIT(&other, &h, work.data(), bytes()), -32);
  EXPECT_EQ(ReadFile(other.objectPath).get<std::int32_t>(3200 + 12), -2);
}

TEST_F(VecDimTest, OneObjectClearsTheStateUnlessItIsAnArea) {
  for (int type : {2, 3}) {
    TestSet set;
    const std::int32_t v = AppendVertex(set.vtx, kTriangle);
    // A deleted object with the same id comes first, so the search by id must go past it to the
    // live one.
    AppendObject(set.vob, Obj(-type).S(v, 4).Id(5));
    const std::int32_t live = AppendObject(set.vob, Obj(type).S(v, 4).Id(5));
    set.vob.u8(81, 1);
    const VEC_NAME names = set.Write(dir_);
    VEC_HEAD h{};
    ASSERT_EQ(VO_CALC2(&names, 5, &h, work.data(), bytes()), 0);
    EXPECT_EQ(h.state, type == 3 ? 1 : 0);
    EXPECT_EQ(ReadFile(names.objectPath).get<double>(live + 72), 12.0);
    EXPECT_EQ(ReadFile(names.objectPath).get<std::uint8_t>(81), h.state);
    // An id that no object has is refused.
    EXPECT_EQ(VO_CALC2(&names, 6, &h, work.data(), bytes()), -6);
  }
}

TEST_F(VecDimTest, LimitRecomputesTheFileExtent) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, {{5, 6}, {7, 9}});
  AppendObject(set.vob, Obj(2).S(v, 2).Area(0));
  // The stored extent is far too wide. Widening alone could never shrink it, so the values below
  // prove that it was rebuilt.
  set.vob.f64(96, -1000), set.vob.f64(104, 1000), set.vob.f64(112, -1000), set.vob.f64(120, 1000);
  const VEC_NAME names = set.Write(dir_);
  VEC_HEAD h{};
  ASSERT_EQ(VO_LIMIT(&names, &h, work.data(), bytes()), 0);
  EXPECT_EQ(h.xmin, 5.0);
  EXPECT_EQ(h.xmax, 7.0);
  EXPECT_EQ(h.ymin, 6.0);
  EXPECT_EQ(h.ymax, 9.0);
  EXPECT_EQ(ReadFile(names.objectPath).get<double>(104), 7.0);
}

TEST_F(VecDimTest, VertexExtentsAreRecomputed) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, {{1, 2}, {3, -4}, {-5, 6}});
  const std::int32_t dead = AppendVertex(set.vtx, {{100, 100}}, 0);
  // Vertex records keep their extent as x min, y min, x max, y max from 16, whereas the header
  // from 96 has x min, x max, y min, y max.
  set.vtx.f64(v + 16, 0), set.vtx.f64(v + 24, 0), set.vtx.f64(v + 32, 0), set.vtx.f64(v + 40, 0);
  set.vtx.f64(96, 0), set.vtx.f64(104, 0), set.vtx.f64(112, 0), set.vtx.f64(120, 0);
  const VEC_NAME names = set.Write(dir_);
  std::vector<double> small(6);
  ASSERT_EQ(VV_LIMIT(names.vertexPath, small.data(), 48), 0);
  const Bytes b = ReadFile(names.vertexPath);
  EXPECT_EQ(b.get<double>(v + 16), -5.0);  // x min, y min, x max, y max
  EXPECT_EQ(b.get<double>(v + 24), -4.0);
  EXPECT_EQ(b.get<double>(v + 32), 3.0);
  EXPECT_EQ(b.get<double>(v + 40), 6.0);
  EXPECT_EQ(b.get<double>(dead + 16), 100.0);  // deleted: untouched
  EXPECT_EQ(b.get<double>(96), -5.0);
  // The deleted point at (100, 100) would have made this 100 had it been counted.
  EXPECT_EQ(b.get<double>(120), 6.0);
}

TEST_F(VecDimTest, Centroids) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, {{0, 0}, {4, 0}, {4, 4}, {0, 0}});
  const std::int32_t dead = AppendVertex(set.vtx, {{1000, 1000}}, 0);
  AppendObject(set.vob, Obj(3).S(v, 4).S(dead, 1).Box(0, 4, 0, 6));
  const std::int32_t empty = AppendVertex(set.vtx, {{9, 9}}, 0);
  AppendObject(set.vob, Obj(2).S(empty, 1));
  const VEC_NAME names = set.Write(dir_);
  double x = 0, y = 0;
  // With 0 the centre comes from the stored box, not the points: the box reaches y = 6, giving 3,
  // though no live point lies above 4.
  ASSERT_EQ(VO_CENT(&names, 0, 1, &x, &y, work.data(), bytes()), 0);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 3.0);
  // Two points per chunk: the repeated chunk ends are counted once.
  std::vector<double> small(6);
  // With 1 it is the mean of the live points, the closing one included: x is (0 + 4 + 4 + 0) / 4 =
  // 2 and y is 4 / 4 = 1. Counting the chunk ends twice would give x = 16 / 6, and the deleted
  // string at 1000 would shift both.
  ASSERT_EQ(VO_CENT(&names, 1, 1, &x, &y, small.data(), 48), 0);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 1.0);
  // Object 2 has only a deleted string, so there is nothing to average; object 3 does not exist.
  EXPECT_EQ(VO_CENT(&names, 1, 2, &x, &y, work.data(), bytes()), -6);
  EXPECT_EQ(VO_CENT(&names, 0, 3, &x, &y, work.data(), bytes()), -6);
}

TEST_F(VecDimTest, RefusalsAndStops) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, kTriangle);
  AppendObject(set.vob, Obj(3).S(v, 4));
  set.vob.u8(81, 1);
  const VEC_NAME names = set.Write(dir_);
  // A buffer must hold two points beyond the 16 bytes kept back.
  EXPECT_EQ(VO_CALC(&names, work.data(), 47), -6);
  EXPECT_EQ(VO_CALC(&names, nullptr, 4096), -6);
  VEC_NAME missing = names;
  missing.vertexPath[0] = 'x';
  EXPECT_EQ(VO_CALC(&missing, work.data(), bytes()), -41);
  // A cancel that is already pending stops the call with -2. It is cleared again because the flag
  // would otherwise reach later tests.
  GIS_Escape(1);
  EXPECT_EQ(VO_CALC(&names, work.data(), bytes()), -2);
  GIS_Escape(0);
}

}  // namespace
