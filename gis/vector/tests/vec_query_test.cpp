// Spatial queries: point in area, scan-line intervals (vertices on the line,
// touching stretches, the spill file, the output limit, rotated frames),
// selection by polygon, and nearest objects and points.
#include "gis/vector/vec_query.h"

#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vec_file.h"

namespace {

using namespace vectest;

// Feeds small hand-made shapes to the query functions and compares the results with values worked
// out by hand, mostly as exact doubles. The V_ tests pass point arrays straight in. The
// VecQueryTest cases build a TestSet in memory, write it to dir_, and query it through the
// descriptors from VOB_OPEN and VTX_OPEN or through the VEC_NAME. A vertex record has to be
// appended before the object that uses it, because the object stores the offset AppendVertex
// returns, negated for a string used in reverse. Object ids are expected in order of appending,
// counted from 1.
const double kSquare[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

TEST(VInterval, UnitSquare) {
  // The rule is half-open: the bottom edge y = 0 gives an interval, the top edge y = 1 gives none.
  // This matches counting a vertex on the line as below it: at 0.0 both upright sides cross, at
  // 1.0 nothing does.
  struct Case {
    double y;
    int intervals;
  } cases[] = {{0.5, 1}, {1.0, 0}, {0.0, 1}, {1.5, 0}, {-0.1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    double xs[8] = {};
    // Starting at -1 proves that the count is written even when there is no interval.
    int count = -1;
    EXPECT_EQ(V_Interval(xs, c.y, 8, &count, 5, kSquare), c.intervals);
    EXPECT_EQ(count, c.intervals);
    if (c.intervals == 1) {
      EXPECT_EQ(xs[0], 0.0);
      EXPECT_EQ(xs[1], 1.0);
    }
  }
}

TEST(VInterval, ConcavePolygonGivesSeparateStretches) {
  // A "U": two stretches at y = 2, one at y = 0.5.
  const double u[9][2] = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}};
  double xs[8];
  int count = 0;
  // The results are pairs of start and end. At y = 2 the upright sides at 0, 1, 2 and 3 cross,
  // giving [0, 1] and [2, 3]; at 0.5 the notch is not reached and the outer sides at 0 and 3
  // remain.
  ASSERT_EQ(V_Interval(xs, 2, 8, &count, 9, u), 2);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 1.0);
  EXPECT_EQ(xs[2], 2.0);
  EXPECT_EQ(xs[3], 3.0);
  ASSERT_EQ(V_Interval(xs, 0.5, 8, &count, 9, u), 1);
  EXPECT_EQ(xs[1], 3.0);
}

// A comb of `teeth` teeth hanging from a bar: the line y = 0.5 crosses
// tooth i over [4i, 4i + 1].
std::vector<double> Comb(int teeth) {
  std::vector<double> p;
  auto add = [&p](double x, double y) { p.push_back(x), p.push_back(y); };
  add(0, 1);
  for (int i = 0; i < teeth; ++i) {
    const double x = 4.0 * i;
    // The first tooth goes straight down from the bar's corner (0, 1), so it needs no point at the
    // root.
    if (i > 0) add(x, 0.9);
    add(x, 0), add(x + 1, 0), add(x + 1, 0.9);
  }
  // The bar ends above the right side of the last tooth: 4(teeth - 1) + 1 = 4 * teeth - 3, which
  // is 13 for four teeth.
  add(4.0 * teeth - 3, 1);
  add(0, 1);
  return p;
}

TEST(VInterval, ManyCrossingsPassThroughTheSpillFileAndStaySorted) {
  // 1600 crossings, found in ascending order and, walked backwards, in
  // descending order across all blocks.
  const std::vector<double> comb = Comb(800);
  std::vector<double> backwards;
  // Steps by whole points, so x stays before y while the order of the points is reversed. Stopping
  // at i = 2 keeps the unsigned i - 2 from wrapping.
  for (std::size_t i = comb.size(); i >= 2; i -= 2) backwards.push_back(comb[i - 2]), backwards.push_back(comb[i - 1]);
  // The cast gives both list elements the same pointer type; without it the braced list would have
  // no common type to deduce.
  for (const std::vector<double>* polygon : {&comb, static_cast<const std::vector<double>*>(&backwards)}) {
    const int n = static_cast<int>(polygon->size() / 2);
    // Room for 2048 values against the 1600 needed, so the output limit plays no part here.
    std::vector<double> xs(2048);
    int count = 0;
    ASSERT_EQ(V_Interval(xs.data(), 0.5, 2048, &count, n, reinterpret_cast<const double(*)[2]>(polygon->data())),
              800);
    for (int i = 0; i < 800; ++i) {
      ASSERT_EQ(xs[2 * i + 0], 4.0 * i);
      ASSERT_EQ(xs[2 * i + 1], 4.0 * i + 1);
    }
  }
}

TEST(VInterval, OutputStopsBeforeTheLimit) {
  const std::vector<double> comb = Comb(4);
  std::vector<double> xs(6, -7.0);
  int count = 0;
  // Room for 5 values: two intervals, the sixth value untouched.
  EXPECT_EQ(V_Interval(xs.data(), 0.5, 5, &count, static_cast<int>(comb.size() / 2),
                       reinterpret_cast<const double(*)[2]>(comb.data())),
            2);
  // The line meets four teeth, yet the count is that of the intervals stored. The third interval
  // would need values 5 and 6, so it is left out whole rather than cut in half.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(xs[3], 5.0);
  EXPECT_EQ(xs[4], -7.0);
  EXPECT_EQ(xs[5], -7.0);
}

TEST(VInterval, TouchingStretchesMerge) {
  // Two squares sharing the edge x = 1, as one string.
  const double two[8][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}};
  const double back[3][2] = {{2, 1}, {1, 1}, {1, 0}};
  std::vector<double> all;
  for (auto& p : two) all.push_back(p[0]), all.push_back(p[1]);
  for (auto& p : back) all.push_back(p[0]), all.push_back(p[1]);
  double xs[8];
  int count = 0;
  // The crossings sort to 0, 1, 1, 2, that is [0, 1] and [1, 2], which join into [0, 2]. The point
  // (2, 1) occurs twice in the string, making an edge of no length that must add no crossing.
  ASSERT_EQ(V_Interval(xs, 0.5, 8, &count, 11, reinterpret_cast<const double(*)[2]>(all.data())), 1);
  EXPECT_EQ(xs[0], 0.0);
  EXPECT_EQ(xs[1], 2.0);
}

TEST(VSnap, NearestPointOfAPolyline) {
  const double line[3][2] = {{0, 0}, {10, 0}, {10, 10}};
  V_SNAP_PT p;
  const double a[2] = {4, 3};
  // The foot of (4, 3) on the first segment is (4, 0). The from and to members are the indices of
  // the points that end the nearest segment.
  EXPECT_EQ(V_SNAP(&p, a, line, 3), 3.0);
  EXPECT_EQ(p.x, 4.0);
  EXPECT_EQ(p.y, 0.0);
  EXPECT_EQ(p.from, 0);
  EXPECT_EQ(p.to, 1);
  const double b[2] = {13, 14};
  // (13, 14) lies past the end of the second segment, so the distance is taken to (10, 10):
  // offsets 3 and 4 give 5.
  EXPECT_EQ(V_SNAP(&p, b, line, 3), 5.0);
  EXPECT_EQ(p.from, 1);
  EXPECT_EQ(p.to, 2);
  const double c[2] = {3, 4};
  // With a count of 1 the other points must be ignored: (3, 4) is 5 away from (0, 0), and both
  // indices name that single point.
  EXPECT_EQ(V_SNAP(&p, c, line, 1), 5.0);
  EXPECT_EQ(p.from, 0);
  EXPECT_EQ(p.to, 0);
}

class VecQueryTest : public VecDir {
 protected:
  // 64 doubles are 512 bytes. The size arguments in the calls below are bytes, not doubles.
  std::vector<double> work = std::vector<double>(64);
};

TEST_F(VecQueryTest, ContainsTestsTheAreaWithThatId) {
  // A point on the bottom edge lies on the test line, whose vertices move
  // up: it is outside.
  TestSet set;
  // A triangle stored clockwise and referenced reversed, in two chunks.
  const std::int32_t v = AppendVertex(set.vtx, {{0, 0}, {0, 10}, {10, 0}, {0, 0}});
  const std::int32_t line = AppendVertex(set.vtx, {{0, 0}, {5, 5}});
  AppendObject(set.vob, Obj(3).S(-v, 4).Box(0, 10, 0, 10));
  AppendObject(set.vob, Obj(2).S(line, 2).Box(0, 5, 0, 5));
  const VEC_NAME names = set.Write(dir_);
  const int ofd = VOB_OPEN(names.objectPath, 0);
  const int vfd = VTX_OPEN(names.vertexPath, 0);
  ASSERT_GE(ofd, 0);
  ASSERT_GE(vfd, 0);
  // The slanted side is x + y = 10. The point (8, 8) is within the stored box but beyond that
  // side, so the box alone cannot answer; (0.5, 9) and (9, 0.5) sum to 9.5 and are just inside.
  struct Case {
    double x, y;
    int result;
  } cases[] = {{2, 2, 1}, {8, 8, 0}, {10, 10, 0}, {11, 1, 0}, {0.5, 9, 1}, {9, 0.5, 1}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(VO_Contains_XY(ofd, vfd, 1, c.x, c.y, work.data(), 48), c.result);
  }
  // Object 2 is a line and id 3 does not exist; neither names an area, and both give -6.
  EXPECT_EQ(VO_Contains_XY(ofd, vfd, 2, 1, 1, work.data(), 512), -6);
  EXPECT_EQ(VO_Contains_XY(ofd, vfd, 3, 1, 1, work.data(), 512), -6);
  // One byte less than the 48 used above, which hold three points of 16 bytes.
  EXPECT_EQ(VO_Contains_XY(ofd, vfd, 1, 1, 1, work.data(), 47), -6);
  VOB_CLOSE(ofd);
  VTX_CLOSE(vfd);
}

TEST_F(VecQueryTest, IntervalsOfAStoredObjectInTurnedFrames) {
  TestSet set;
  const std::int32_t v = AppendVertex(set.vtx, {{10, 20}, {14, 20}, {14, 22}, {10, 22}, {10, 20}});
  const std::int32_t a = AppendObject(set.vob, Obj(3).S(v, 5).Box(10, 14, 20, 22));
  const VEC_NAME names = set.Write(dir_);
  const int ofd = VOB_OPEN(names.objectPath, 0);
  const int vfd = VTX_OPEN(names.vertexPath, 0);
  double xs[8], ys[8];
  int count = 0;
  // The numbers are the cosine and sine of the turn, then those of the opposite turn: 1, 0, 1, 0
  // for none and 0, 1, 0, -1 for 90 degrees.
  const double horizontal[4] = {1, 0, 1, 0};
  // The object is named by its record offset here, not by its id as in VO_Contains_XY.
  ASSERT_EQ(VO_Interval(ofd, vfd, a, 0, 21, horizontal, xs, ys, 8, &count, nullptr), 1);
  EXPECT_EQ(xs[0], 10.0);
  EXPECT_EQ(ys[0], 21.0);
  EXPECT_EQ(xs[1], 14.0);
  EXPECT_EQ(ys[1], 21.0);
  EXPECT_EQ(VO_Interval(ofd, vfd, a, 0, 25, horizontal, xs, ys, 8, &count, nullptr), 0);
  // Turned by 90 degrees: the scan line runs along y through x = 13.
  const double up[4] = {0, 1, 0, -1};
  ASSERT_EQ(VO_Interval(ofd, vfd, a, 13, 0, up, xs, ys, 8, &count, nullptr), 1);
  EXPECT_EQ(xs[0], 13.0);
  EXPECT_EQ(xs[1], 13.0);
  // The order of the two ends along the turned line is left open, so the smaller and larger are
  // compared.
  EXPECT_EQ(std::min(ys[0], ys[1]), 20.0);
  EXPECT_EQ(std::max(ys[0], ys[1]), 22.0);
  // The kept points follow a change of the vertex file.
  VTX_CLOSE(vfd);
  Bytes changed = set.vtx;
  // Past the 48-byte record head each point takes 16 bytes, so this moves the x of points 1 and 2
  // from 14 to 16. A result of 14 below would come from the old points.
  changed.f64(v + 48 + 16 * 1, 16), changed.f64(v + 48 + 16 * 2, 16);
  WriteFile(names.vertexPath, changed);
  const int vfd2 = VTX_OPEN(names.vertexPath, 0);
  ASSERT_EQ(VO_Interval(ofd, vfd2, a, 0, 21, horizontal, xs, ys, 8, &count, nullptr), 1);
  EXPECT_EQ(xs[1], 16.0);
  EXPECT_EQ(VO_Interval(ofd, vfd2, 9000, 0, 21, horizontal, xs, ys, 8, &count, nullptr), -32);
  VOB_CLOSE(ofd);
  VTX_CLOSE(vfd2);
}

// A record claiming more string references than its file holds ends at
// once; a record without strings has no interval.
TEST_F(VecQueryTest, IntervalsOfRecordsWithoutOrWithTooManyStrings) {
  TestSet set;
  // The box covers y = 21, so the zero result has to come from the missing strings and not from
  // the box.
  const std::int32_t none = AppendObject(set.vob, Obj(3).Box(10, 14, 20, 22));
  const std::int32_t claims = AppendObject(set.vob, Obj(3).Box(10, 14, 20, 22));
  // Both fields are raised together: 200,000,000 references of 8 bytes need 1.6 billion bytes,
  // which fits the claimed length of 2,147,483,647. The record agrees with itself, and the file's
  // real size is what contradicts it.
  set.vob.i32(claims + 4, 0x7FFFFFFF);     // record length
  set.vob.i32(claims + 80, 200'000'000);   // string references
  const VEC_NAME names = set.Write(dir_);
  const int ofd = VOB_OPEN(names.objectPath, 0);
  const int vfd = VTX_OPEN(names.vertexPath, 0);
  double xs[8], ys[8];
  int count = -1;
  const double horizontal[4] = {1, 0, 1, 0};
  EXPECT_EQ(VO_Interval(ofd, vfd, none, 0, 21, horizontal, xs, ys, 8, &count, nullptr), 0);
  EXPECT_EQ(count, 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(VO_Interval(ofd, vfd, claims, 0, 21, horizontal, xs, ys, 8, &count, nullptr), -32);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  VOB_CLOSE(ofd);
  VTX_CLOSE(vfd);
}

TEST_F(VecQueryTest, PolygonSelectsObjectsInsideOrCrossingIt) {
  TestSet set;
  const std::int32_t inside = AppendVertex(set.vtx, {{5, 5}});
  const std::int32_t across = AppendVertex(set.vtx, {{-5, 2}, {15, 2}});
  const std::int32_t away = AppendVertex(set.vtx, {{50, 50}, {60, 60}});
  const std::int32_t near = AppendVertex(set.vtx, {{-1, -1}, {-1, 11}});
  AppendObject(set.vob, Obj(1).S(inside, 1).Box(5, 5, 5, 5));
  // Both ends are outside the polygon, so testing the vertices alone would miss this line.
  AppendObject(set.vob, Obj(2).S(across, 2).Box(-5, 15, 2, 2));
  AppendObject(set.vob, Obj(2).S(away, 2).Box(50, 60, 50, 60));
  // Same geometry as the first object, but the negative type marks it deleted.
  AppendObject(set.vob, Obj(-1).S(inside, 1).Box(5, 5, 5, 5));
  AppendObject(set.vob, Obj(2).S(near, 2).Box(-1, -1, -1, 11));
  // The first string is far off, so finding this object requires looking at its second string too.
  AppendObject(set.vob, Obj(2).S(away, 2).S(across, 2).Box(-5, 60, 2, 60));
  const VEC_NAME names = set.Write(dir_);
  const double poly[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  int ids[8] = {};
  ASSERT_EQ(VO_POLY(&names, poly, 5, ids, nullptr), 3);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 6);
  const double open[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The ring must repeat its first point at the end; an open one is refused.
  EXPECT_EQ(VO_POLY(&names, open, 4, ids, nullptr), -6);
}

TEST_F(VecQueryTest, SnapFindsTheNearestLiveObject) {
  TestSet set;
  const std::int32_t point = AppendVertex(set.vtx, {{3, 3}});
  const std::int32_t line = AppendVertex(set.vtx, {{0, 10}, {10, 10}});
  const std::int32_t slanted = AppendVertex(set.vtx, {{20, 0}, {30, 10}});
  AppendObject(set.vob, Obj(-1).S(point, 1).Box(3, 3, 3, 3));                // deleted
  // This point is 1 away from (3, 4), nearer than the line at 6, so picking it would show up at
  // once. Its attribute is the first bit above the 0x1FFFFFF that object 4 carries without being
  // skipped.
  AppendObject(set.vob, Obj(1).S(point, 1).Box(3, 3, 3, 3).Attr(0x2000000));  // not snapped
  AppendObject(set.vob, Obj(2).S(line, 2).Box(0, 10, 10, 10));
  AppendObject(set.vob, Obj(2).S(-slanted, 2).Box(20, 30, 0, 10).Attr(0x1FFFFFF));
  const VEC_NAME names = set.Write(dir_);
  const double box[4] = {-100, 100, -100, 100};
  VO_HEAD out;
  double d = 0;
  ASSERT_EQ(VO_SNAP(&out, &d, &names, 3, 4, box, work.data(), 512), 2);
  EXPECT_EQ(out.id, 3);
  EXPECT_EQ(d, 6.0);
  // The foot of (30, 0) on the slanted line is (25, 5), so the distance is the root of 25 + 25.
  ASSERT_EQ(VO_SNAP(&out, &d, &names, 30, 0, box, work.data(), 512), 2);
  EXPECT_EQ(out.id, 4);
  EXPECT_NEAR(d, std::sqrt(50.0), 1e-12);
  // Beyond the segment's end the end point counts.
  ASSERT_EQ(VO_SNAP(&out, &d, &names, 12, 10, box, work.data(), 512), 2);
  EXPECT_EQ(out.id, 3);
  EXPECT_EQ(d, 2.0);
  const double far[4] = {500, 600, 500, 600};
  // The objects are outside this box, so nothing is found, and the id left by the previous hit
  // must be reset to 0.
  EXPECT_EQ(VO_SNAP(&out, &d, &names, 3, 4, far, work.data(), 512), 0);
  EXPECT_EQ(out.id, 0);
  EXPECT_EQ(VO_SNAP(&out, &d, &names, 3, 4, box, work.data(), 40), -6);
  GIS_Escape(1);
  EXPECT_EQ(VO_SNAP(&out, &d, &names, 3, 4, box, work.data(), 512), -2);
  // The cancel request outlives the call, so it is withdrawn here to keep it from stopping later
  // tests.
  GIS_Escape(0);
}

}  // namespace
