// Test-side writer of world line files: header, latitude index and line
// records set at their literal offsets, independently of the reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/byte_writer.h"

namespace wdbtest {

using krv_testing::Bytes;
using LonLat = std::pair<double, double>;

// One line record: its points and stored limits (the points' extent unless
// set), state and length (48 + 16 per point unless set).
struct Line {
  std::vector<LonLat> pts;
  std::uint8_t state = 1;
  double west = 0, south = 0, east = 0, north = 0;
  bool limits_set = false;
  std::int32_t length = -1;

  Line() = default;
  explicit Line(std::vector<LonLat> p) : pts(std::move(p)) {
    if (pts.empty()) return;
    west = east = pts[0].first;
    south = north = pts[0].second;
    for (const LonLat& q : pts) {
      west = std::min(west, q.first), east = std::max(east, q.first);
      south = std::min(south, q.second), north = std::max(north, q.second);
    }
  }
};

inline constexpr std::size_t kRecordsAt = 848;  // behind the index of -89 .. 90

// A whole file. The index entry of latitude L names the first record whose
// southern limit does not lie north of every view whose northern limit
// truncates to L (the end when there is none).
struct File {
  std::string banner = "WDB Vertices", tag = "i86", version = "2.0 ";
  std::vector<Line> lines;  // in file order

  Bytes Build() const {
    Bytes b(kRecordsAt);
    b.text(0, banner);
    b.text(24, tag);
    b.text(32, version);
    std::vector<std::size_t> at;
    std::size_t end = kRecordsAt;
    for (const Line& l : lines) {
      at.push_back(end);
      const std::int32_t length = l.length >= 0 ? l.length : static_cast<std::int32_t>(48 + 16 * l.pts.size());
      b.i32(end, length);
      b.u8(end + 4, l.state);
      b.f64(end + 16, l.west);
      b.f64(end + 24, l.south);
      b.f64(end + 32, l.east);
      b.f64(end + 40, l.north);
      for (std::size_t k = 0; k < l.pts.size(); ++k) {
        b.f64(end + 48 + 16 * k, l.pts[k].first);
        b.f64(end + 56 + 16 * k, l.pts[k].second);
      }
      end += 48 + 16 * l.pts.size();
    }
    b.resize(end);
    b.i32(76, static_cast<std::int32_t>(end));
    for (int lat = -89; lat <= 90; ++lat) {
      const double upper = lat >= 0 ? lat + 1 : lat;
      std::size_t entry = end;
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].south <= upper) {
          entry = at[i];
          break;
        }
      b.i32(484 + 4 * lat, static_cast<std::int32_t>(entry));
    }
    return b;
  }
};

}  // namespace wdbtest
