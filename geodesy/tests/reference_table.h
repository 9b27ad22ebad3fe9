// Reading the comma-separated reference tables that tools/ scripts write
// (and the shared geoid table): '#' lines are comments.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/tests/prepared_blocks.h"

namespace geodesy_test {

inline std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string field;
  while (std::getline(ss, field, ',')) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

inline double Num(const std::string& s) {
  double v = NAN;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << "not a number: " << s;
  return v;
}

inline std::vector<std::vector<std::string>> ReadRows(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') rows.push_back(SplitFields(line));
  return rows;
}

// The records by case name and the points of a table of 'case' rows and
// 'point' rows (each section's header row, whose second field names a
// column: "proj_code" or "name", "case", is passed over). `make_case` fills a projected record, zeroed
// otherwise, from a case row; `make_point` makes a point of a point row.
template <class Point>
struct CaseTables {
  std::map<std::string, GEO_REC> cases;
  std::vector<Point> points;
};
template <class Point, class MakeCase, class MakePoint>
CaseTables<Point> ReadCaseTables(const std::string& path, MakeCase make_case, MakePoint make_point) {
  CaseTables<Point> t;
  for (const auto& r : ReadRows(path)) {
    if (r[0] == "case" && r[1] != "proj_code" && r[1] != "name") {
      GEO_REC g = Blank();
      make_case(r, g);
      t.cases[r[1]] = g;
    } else if (r[0] == "point" && r[1] != "case") {
      t.points.push_back(make_point(r));
    }
  }
  return t;
}

// Longitudes compared modulo 360.
inline double LonDiff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Calls `check(record, blocks, point)` for every point of every case, the
// case's blocks prepared once, each call traced by case and point; stops at
// the first fatal failure.
template <class Tables, class Check>
void ForEachCasePoint(const Tables& t, Check check) {
  for (const auto& [name, g] : t.cases) {
    Blocks b = Prepare(g);
    for (const auto& p : t.points) {
      if (p.name != name) continue;
      SCOPED_TRACE(name + " " + std::to_string(p.lon) + " " + std::to_string(p.lat));
      check(g, b, p);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// An easting and northing within `tol` metres of the expected.
inline void ExpectPlane(const double en[2], double e, double n, double tol) {
  EXPECT_NEAR(en[0], e, tol);
  EXPECT_NEAR(en[1], n, tol);
}

// A latitude within `tol` degrees of the expected and, off the poles, a
// longitude within `tol` modulo 360.
inline void ExpectGeographic(const double ll[2], double lon, double lat, double tol) {
  EXPECT_NEAR(ll[1], lat, tol);
  if (std::fabs(lat) < 90) {
    EXPECT_LE(LonDiff(ll[0], lon), tol);
  }
}

}  // namespace geodesy_test
