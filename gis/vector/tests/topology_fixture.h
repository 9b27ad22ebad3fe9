// Test-side pieces of the topology tests: strings as a set stores them,
// their polygons as WKT, and GDAL's ogrinfo (SQLite dialect) as the
// independent judge of containment and equality.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/tests/run_command.h"
#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vo_edit.h"

namespace topotest {

using vectest::P;

// A string of an object: its stored points and whether the object uses it
// reversed (a negative reference).
struct Str {
  std::vector<P> pts;
  bool reversed = false;
};

// A closed square ring with its lower left corner at (x0, y0).
inline std::vector<P> Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
}

// Bounds of the strings' points: {xmin, xmax, ymin, ymax}.
inline std::vector<double> BoxOf(const std::vector<Str>& strings) {
  std::vector<double> b = {1e300, -1e300, 1e300, -1e300};
  for (const Str& s : strings)
    for (const P& p : s.pts) {
      b[0] = std::min(b[0], p.x), b[1] = std::max(b[1], p.x);
      b[2] = std::min(b[2], p.y), b[3] = std::max(b[3], p.y);
    }
  return b;
}

// Appends the vertex records of the strings and an object of that type
// referring to them, its extent the points' bounds; its offset. `shared`
// strings (vertex offsets, reference signs included) come first.
inline std::int32_t AddObject(vectest::TestSet& set, std::int32_t type, const std::vector<Str>& strings,
                              const std::vector<std::pair<std::int32_t, std::int32_t>>& shared = {},
                              std::vector<std::int32_t>* offsets = nullptr) {
  vectest::Obj o(type);
  for (auto [off, n] : shared) o.S(off, n);
  for (const Str& s : strings) {
    const std::int32_t v = vectest::AppendVertex(set.vtx, s.pts);
    if (offsets) offsets->push_back(v);
    o.S(s.reversed ? -v : v, static_cast<std::int32_t>(s.pts.size()));
  }
  const std::vector<double> b = BoxOf(strings);
  o.Box(b[0], b[1], b[2], b[3]);
  return vectest::AppendObject(set.vob, o);
}

// The ring the strings make in the order of use, junction points once.
inline std::vector<P> Ring(const std::vector<Str>& strings) {
  std::vector<P> ring;
  for (const Str& s : strings) {
    std::vector<P> pts = s.pts;
    if (s.reversed) std::reverse(pts.begin(), pts.end());
    for (const P& p : pts)
      if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y) ring.push_back(p);
  }
  return ring;
}

inline std::string Wkt(const std::vector<P>& ring) {
  std::ostringstream s;
  s.precision(17);
  s << "POLYGON((";
  for (std::size_t i = 0; i < ring.size(); ++i) s << (i ? "," : "") << ring[i].x << " " << ring[i].y;
  s << "))";
  return s.str();
}

// The set's object and vertex files opened read-only, with the offsets and
// heads of the objects with ids 1 and 2 (the functions taking descriptors
// are handed these).
struct TwoObjects {
  explicit TwoObjects(const VEC_NAME& names) {
    for (int k = 0; k < 2; ++k) offset[k] = VO_FIND(&head[k], names.objectPath, k + 1);
    ofd = VOB_OPEN(names.objectPath, 0);
    vfd = VTX_OPEN(names.vertexPath, 0);
  }
  ~TwoObjects() {
    VOB_CLOSE(ofd);
    VTX_CLOSE(vfd);
  }
  TwoObjects(const TwoObjects&) = delete;
  TwoObjects& operator=(const TwoObjects&) = delete;
  int offset[2];
  VO_HEAD head[2];
  int ofd, vfd;
};

// The island list of the object record at `at`, read at literal offsets.
inline std::vector<std::int32_t> IslandList(const vectest::Bytes& o, std::size_t at) {
  const std::size_t list = at + 84 + 8 * static_cast<std::size_t>(o.get<std::int32_t>(at + 80));
  std::vector<std::int32_t> out(static_cast<std::size_t>(o.get<std::int32_t>(list)));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = o.get<std::int32_t>(list + 4 + 4 * i);
  return out;
}

// GDAL's answer to a spatial predicate on two polygons per case: writes
// the rows {case, role, WKT} to <dir>/geom.csv and runs
// SELECT o.c, <predicate>(i.geometry, o.geometry) over the pairs of roles
// "o" and "i". The answers by case name (-1 when a case is missing). The
// test needs the tool: KRV_NEED_TOOL("ogrinfo", "gdal-bin").
inline std::map<std::string, int> Ogr(const std::string& dir, const std::string& predicate,
                                      const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>&
                                          cases) {
  const std::string csv = dir + "/geom.csv";
  {
    std::ofstream out(csv);
    out << "c,role,WKT\n";
    for (const auto& [name, wkt] : cases) out << name << ",o,\"" << wkt.first << "\"\n" << name << ",i,\"" << wkt.second << "\"\n";
  }
  const std::string sql = "SELECT o.c AS c, " + predicate +
                          "(i.geometry, o.geometry) AS r FROM geom o JOIN geom i ON o.c = i.c "
                          "WHERE o.role = 'o' AND i.role = 'i'";
  const std::string out = vectest::RunCommand("ogrinfo -q -dialect sqlite -sql \"" + sql + "\" '" + csv + "' 2>&1");
  std::map<std::string, int> answers;
  std::istringstream lines(out);
  std::string line, name;
  while (std::getline(lines, line)) {
    const auto c = line.find("c (String) = ");
    const auto r = line.find("r (Integer) = ");
    if (c != std::string::npos) name = line.substr(c + 13);
    if (r != std::string::npos) answers[name] = std::atoi(line.c_str() + r + 14);
  }
  EXPECT_EQ(answers.size(), cases.size()) << out;
  return answers;
}

}  // namespace topotest
