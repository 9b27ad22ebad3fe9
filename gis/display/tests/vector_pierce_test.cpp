// Piercing a vector layer at a map point, checked against SQLite's spatial
// functions run by ogrinfo on the same geometry as WKT: which areas contain
// the point, and the distance of the point to each object (an area's
// boundary, a line, a point).
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/tests/descriptor_count.h"
#include "gis/display/tests/layer_fixtures.h"
#include "gis/display/tests/outside_tool.h"
#include "gis/display/value_query.h"
#include "gis/vector/tests/vec_bytes.h"

namespace {

using vectest::P;
using Ring = std::vector<P>;

struct TestObject {
  int type;                 // 1 point, 2 line, 3 area; negative deleted
  std::vector<Ring> strings;
};

std::vector<P> Circle(double cx, double cy, double r, int n) {
  std::vector<P> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  pts.push_back(pts.front());
  return pts;
}

// The objects in file order; their ids are 1, 2, ...
std::vector<TestObject> Objects() {
  return {
      {3, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}},                  // 1 square
      {3, {{{200, 0}, {300, 0}, {300, 100}, {200, 100}, {200, 0}},              // 2 square with a hole
           {{230, 30}, {270, 30}, {270, 70}, {230, 70}, {230, 30}}}},
      {2, {{{0, 150}, {300, 150}}}},                                            // 3 line
      {1, {{{150, 120}}}},                                                      // 4 point
      {3, {Circle(500, 50, 45, 3000)}},                                         // 5 circle over three pieces
      {-3, {{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, -1000}}}},   // 6 deleted
      {3, {{{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}}}},                // 7 inside the first
      {3, {{{600, 50}, {650, 0}, {700, 50}, {650, 100}, {600, 50}}}},           // 8 diamond
  };
}

std::string WriteSet(const std::string& dir, const std::vector<TestObject>& objects) {
  vectest::TestSet set;
  for (const TestObject& o : objects) {
    vectest::Obj rec{o.type};
    rec.xmin = rec.ymin = 1e300;
    rec.xmax = rec.ymax = -1e300;
    for (const Ring& s : o.strings) {
      rec.S(vectest::AppendVertex(set.vtx, s), static_cast<std::int32_t>(s.size()));
      for (const P& p : s) {
        rec.xmin = std::min(rec.xmin, p.x), rec.xmax = std::max(rec.xmax, p.x);
        rec.ymin = std::min(rec.ymin, p.y), rec.ymax = std::max(rec.ymax, p.y);
      }
    }
    vectest::AppendObject(set.vob, rec);
  }
  for (kiftest::Bytes* b : {&set.vob, &set.vtx, &set.vlb}) {
    b->f64(96, -100), b->f64(104, 800), b->f64(112, -100), b->f64(120, 200);
  }
  layertest::PutBytes(set.vob, 1152, layertest::GeoBytes(7));
  return set.Write(dir, "pierce").objectPath;
}

std::string Wkt(const TestObject& o) {
  std::ostringstream s;
  s.precision(17);
  const auto ring = [&](const Ring& r) {
    for (std::size_t i = 0; i < r.size(); ++i) s << (i ? "," : "") << r[i].x << " " << r[i].y;
  };
  if (o.type == 1) {
    s << "POINT(" << o.strings[0][0].x << " " << o.strings[0][0].y << ")";
  } else if (o.type == 2) {
    s << "LINESTRING(";
    ring(o.strings[0]);
    s << ")";
  } else {
    s << "POLYGON(";
    for (std::size_t i = 0; i < o.strings.size(); ++i) {
      s << (i ? ",(" : "(");
      ring(o.strings[i]);
      s << ")";
    }
    s << ")";
  }
  return s.str();
}

struct Measure {
  bool inside;
  double distance;
};

// SQLite's answers for every live object and point: [point][id].
std::vector<std::map<int, Measure>> OracleMeasures(const std::vector<TestObject>& objects,
                                                   const std::vector<P>& points, const std::string& scratch) {
  std::ostringstream sql;
  sql.precision(17);
  sql << "WITH objs(id, kind, wkt) AS (VALUES ";
  bool first = true;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].type < 0) continue;
    sql << (first ? "" : ",") << "(" << i + 1 << "," << objects[i].type << ",'" << Wkt(objects[i]) << "')";
    first = false;
  }
  sql << "), pts(pid, x, y) AS (VALUES ";
  for (std::size_t i = 0; i < points.size(); ++i) sql << (i ? "," : "") << "(" << i << "," << points[i].x << "," << points[i].y << ")";
  sql << ") SELECT pid || ' ' || id || ' ' || "
         "(kind = 3 AND ST_Contains(ST_GeomFromText(wkt), MakePoint(x, y))) || ' ' || "
         "printf('%.17g', ST_Distance(MakePoint(x, y), "
         "CASE WHEN kind = 3 THEN ST_Boundary(ST_GeomFromText(wkt)) ELSE ST_GeomFromText(wkt) END)) AS m "
         "FROM objs, pts";
  std::ofstream(scratch) << sql.str();
  const std::string out = tooltest::Run("ogrinfo -q :memory: -dialect SQLite -sql @" + tooltest::ShellWord(scratch));
  std::vector<std::map<int, Measure>> measures(points.size());
  int rows = 0;
  for (const std::string& line : tooltest::Lines(out)) {
    const std::size_t at = line.find("m (String) = ");
    if (at == std::string::npos) continue;
    std::istringstream in(line.substr(at + 13));
    int pid = 0, id = 0, inside = 0;
    std::string d;
    in >> pid >> id >> inside >> d;
    measures.at(static_cast<std::size_t>(pid))[id] = Measure{inside == 1, std::stod(d)};
    ++rows;
  }
  EXPECT_EQ(rows, 7 * static_cast<int>(points.size())) << out.substr(0, 2000);
  return measures;
}

// The ids a pierce with this radius gives by SQLite's measures: containing
// areas, then the others within the radius, each group by distance.
std::vector<int> Expected(const std::map<int, Measure>& m, double radius) {
  std::vector<std::pair<Measure, int>> kept;
  for (const auto& [id, measure] : m)
    if (measure.inside || measure.distance <= radius) kept.push_back({measure, id});
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    if (a.first.inside != b.first.inside) return a.first.inside;
    return a.first.distance < b.first.distance;
  });
  std::vector<int> ids;
  for (const auto& k : kept) ids.push_back(k.second);
  return ids;
}

std::vector<int> Pierce(const char* name, double x, double y, double radius, int max = 16) {
  std::vector<int> out(static_cast<std::size_t>(std::min(max, 16)), 0);
  const int n = GIS_Pierce(out.data(), max, name, x, y, radius);
  EXPECT_GE(n, 0);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

class VectorPierce : public layertest::GisTest {
 protected:
  void SetUp() override {
    layertest::GisTest::SetUp();
    KRV_NEED_TOOL("ogrinfo", "gdal-bin");
    ASSERT_EQ(GIS_Insert("set", WriteSet(dir_, objects_).c_str(), 0), 1);
  }
  std::vector<TestObject> objects_ = Objects();
};

// Every point with radii just above and just below each object's distance:
// the ids, their order and the distances to 1e-9 agree with SQLite.
TEST_F(VectorPierce, IdsAndOrderAgreeWithSqlite) {
  const Ring& circle = objects_[4].strings[0];
  // Across the joins of the circle's pieces (points 1022/1023 and 2044/2045
  // lie on both sides of a join): just outside the middle of the joining
  // edges, and inside at their height, so that the ray crosses them.
  std::vector<P> points = {
      {50, 50}, {250, 50}, {210, 50}, {140, 130}, {320, 170}, {650, 50}, {500, 50}, {-20, 120},
  };
  for (int join : {1022, 2044}) {
    const P a = circle[static_cast<std::size_t>(join)], b = circle[static_cast<std::size_t>(join) + 1];
    const double mx = (a.x + b.x) / 2 - 500, my = (a.y + b.y) / 2 - 50, k = 1.0 + 0.2 / 45;
    points.push_back({500 + mx * k, 50 + my * k});
    points.push_back({500, (a.y + b.y) / 2});
  }
  const std::vector<std::map<int, Measure>> oracle = OracleMeasures(objects_, points, Path("query.sql"));
  for (std::size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_EQ(Pierce("set", points[i].x, points[i].y, 0), Expected(oracle[i], 0));
    for (const auto& [id, m] : oracle[i]) {
      if (m.inside) continue;
      SCOPED_TRACE("object " + std::to_string(id));
      EXPECT_EQ(Pierce("set", points[i].x, points[i].y, m.distance + 1e-9), Expected(oracle[i], m.distance + 1e-9));
      EXPECT_EQ(Pierce("set", points[i].x, points[i].y, m.distance - 1e-9), Expected(oracle[i], m.distance - 1e-9));
    }
  }
  // The cases by name: nested areas by distance to their boundaries, the
  // hole, a vertex on the ray counted once, the joins.
  EXPECT_EQ(Pierce("set", 50, 50, 0), (std::vector<int>{7, 1}));
  EXPECT_EQ(Pierce("set", 250, 50, 0), std::vector<int>{});
  EXPECT_EQ(Pierce("set", 210, 50, 0), std::vector<int>{2});
  EXPECT_EQ(Pierce("set", 650, 50, 0), std::vector<int>{8});
  EXPECT_EQ(Pierce("set", points[9].x, points[9].y, 0), std::vector<int>{5});
  EXPECT_EQ(Pierce("set", points[11].x, points[11].y, 0), std::vector<int>{5});
}

TEST_F(VectorPierce, TheWalkEndsWhenMaxAreKept) {
  // In file order the square (1) is kept before the nested area (7).
  EXPECT_EQ(Pierce("set", 50, 50, 0, 1), std::vector<int>{1});
  EXPECT_EQ(Pierce("set", 50, 50, 1000, 3), (std::vector<int>{1, 3, 2}));  // line 100 away, square 150
  // A count far beyond the set's records needs no room beyond them.
  EXPECT_EQ(Pierce("set", 50, 50, 0, INT_MAX), (std::vector<int>{7, 1}));
}

TEST_F(VectorPierce, BadArguments) {
  int out[4] = {-7, -7, -7, -7};
  const struct {
    const char* what;
    int* out;
    int max;
    const char* name;
    double radius;
    int result;
  } cases[] = {
      {"negative radius", out, 4, "set", -1, -6},
      {"radius not a number", out, 4, "set", std::nan(""), -6},
      {"no room", out, 0, "set", 1, -6},
      {"no buffer", nullptr, 4, "set", 1, -6},
      {"unknown entry", out, 4, "other", 1, -16},
  };
  const int descriptors = fdtest::OpenDescriptors();
  for (const auto& c : cases) EXPECT_EQ(GIS_Pierce(c.out, c.max, c.name, 50, 50, c.radius), c.result) << c.what;
  EXPECT_EQ(out[0], -7);
  // A set whose vertex file went away, then a string reaching past the end
  // of the vertex file.
  const std::string vertices = Path("pierce.ZRB_VTX");
  const kiftest::Bytes kept = kiftest::ReadFile(vertices);
  ASSERT_EQ(::unlink(vertices.c_str()), 0);
  EXPECT_EQ(GIS_Pierce(out, 4, "set", 50, 50, 1), -41);
  kiftest::Bytes cut = kept;
  cut.resize(kept.size() - 16);
  kiftest::WriteFile(vertices, cut);
  EXPECT_EQ(GIS_Pierce(out, 4, "set", 50, 50, 1), -42);
  EXPECT_EQ(fdtest::OpenDescriptors(), descriptors);
}

}  // namespace
