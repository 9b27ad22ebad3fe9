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
// column, is passed over). `make_case` fills a projected record, zeroed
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
    if (r[0] == "case" && r[1] != "proj_code") {
      GEO_REC g;
      std::memset(&g, 0, sizeof g);
      g.geo_proj_type = 2;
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

}  // namespace geodesy_test
