// Test-side writer and reader of vector set files: every field is set and
// read at its literal offset, independently of the production records, so
// that a wrong offset in the library cannot hide behind the same wrong
// offset here.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/tests/kif_bytes.h"
#include "gis/vector/vec_records.h"

namespace vectest {

using kiftest::Bytes;
using kiftest::Exists;
using kiftest::ReadFile;
using kiftest::WriteFile;

inline constexpr char kObjects[] = "Kor-V Vector Objects";
inline constexpr char kVertices[] = "Kor-V Vector Vertices";
inline constexpr char kLabels[] = "Kor-V Vector Labels";

// A whole empty file of the kind at literal offsets: the header with an
// empty record area, then zeros up to the first record.
inline Bytes EmptyFile(const std::string& banner, std::int32_t key) {
  const std::int32_t first = banner == kObjects ? 3200 : 640;
  Bytes b(static_cast<std::size_t>(first));
  b.text(0, banner);
  b.text(24, "i86");
  b.text(32, "2.0");
  b.i32(40, key);
  b.i32(64, 0);
  b.i32(68, first);
  b.i32(72, first);
  b.i32(76, first);
  b.u8(80, 2);
  if (first == 3200) {
    b.i32(44, 1664);
    b.i32(48, 1024);
    b.i32(52, 1152);
    b.i32(56, 2688);
    b.i32(60, 512);
    b.i32(88, 1);
  }
  return b;
}

// Appends a label record (head at literal offsets, text, NUL) and updates
// the header's count, last and end.
inline std::size_t AppendLabel(Bytes& b, const std::string& text, std::int32_t colour = 0) {
  const std::size_t at = b.size();
  const auto last = static_cast<std::size_t>(b.get<std::int32_t>(72));
  const auto record = static_cast<std::int32_t>(123 + text.size());
  b.resize(at + static_cast<std::size_t>(record));
  b.i32(at + 0, static_cast<std::int32_t>(at - last));
  b.i32(at + 4, record);
  b.text(at + 12, "Arial");
  b.i16(at + 44, 400);
  b.i32(at + 52, colour);
  b.f64(at + 72, 1000.0 + static_cast<double>(at));
  b.i16(at + 120, static_cast<std::int16_t>(text.size()));
  b.text(at + 122, text);
  b.i32(64, b.get<std::int32_t>(64) + 1);
  b.i32(72, static_cast<std::int32_t>(at));
  b.i32(76, static_cast<std::int32_t>(at + static_cast<std::size_t>(record)));
  return at;
}

// A point of a test string.
struct P {
  double x, y;
};

// Appends a vertex record (head at literal offsets, points, `extra` zero
// bytes) and updates the header's count, last and end; its offset.
inline std::int32_t AppendVertex(Bytes& b, const std::vector<P>& pts, std::uint8_t state = 2,
                                 std::int32_t extra = 0) {
  const std::size_t at = b.size();
  const auto length = static_cast<std::int32_t>(48 + 16 * pts.size() + static_cast<std::size_t>(extra));
  b.resize(at + static_cast<std::size_t>(length));
  b.i32(at + 0, length);
  b.u8(at + 4, state);
  b.i32(at + 8, -1);
  b.i32(at + 12, extra);
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    b.f64(at + 48 + 16 * i, pts[i].x);
    b.f64(at + 56 + 16 * i, pts[i].y);
    xmin = std::min(xmin, pts[i].x);
    xmax = std::max(xmax, pts[i].x);
    ymin = std::min(ymin, pts[i].y);
    ymax = std::max(ymax, pts[i].y);
  }
  b.f64(at + 16, xmin);
  b.f64(at + 24, ymin);
  b.f64(at + 32, xmax);
  b.f64(at + 40, ymax);
  b.i32(64, b.get<std::int32_t>(64) + 1);
  b.i32(72, static_cast<std::int32_t>(at));
  b.i32(76, static_cast<std::int32_t>(at) + length);
  return static_cast<std::int32_t>(at);
}

// An object record to append: string references {offset, points}, islands
// (object-record offsets) and label references {offset, record length}.
struct Obj {
  explicit Obj(std::int32_t t) : type(t) {}
  Obj& S(std::int32_t offset, std::int32_t points) {
    strings.emplace_back(offset, points);
    return *this;
  }
  Obj& Island(std::int32_t offset) {
    islands.push_back(offset);
    return *this;
  }
  Obj& Label(std::int32_t offset, std::int32_t record) {
    labels.emplace_back(offset, record);
    return *this;
  }
  Obj& Box(double x0, double x1, double y0, double y1) {
    xmin = x0, xmax = x1, ymin = y0, ymax = y1;
    return *this;
  }
  Obj& Area(double a) {
    area = a;
    return *this;
  }
  Obj& Id(std::int32_t v) {
    id = v;
    return *this;
  }
  Obj& Attr(std::int32_t v) {
    attribute = v;
    return *this;
  }
  Obj& Style(std::int32_t v) {
    style = v;
    return *this;
  }

  std::int32_t type;
  std::vector<std::pair<std::int32_t, std::int32_t>> strings;
  std::vector<std::int32_t> islands;
  std::vector<std::pair<std::int32_t, std::int32_t>> labels;
  std::int32_t style = 0;
  std::int32_t attribute = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double area = -1;
  std::int32_t id = 0;  // 0: the header's next id
};

// Appends an object record at literal offsets and updates the header's
// count, last, end and next id; its offset.
inline std::int32_t AppendObject(Bytes& b, const Obj& o) {
  const std::size_t at = b.size();
  const auto length = static_cast<std::int32_t>(92 + 8 * o.strings.size() + 4 * o.islands.size() +
                                                8 * o.labels.size());
  const auto last = static_cast<std::size_t>(b.get<std::int32_t>(72));
  const std::int32_t id = o.id ? o.id : b.get<std::int32_t>(88);
  b.resize(at + static_cast<std::size_t>(length));
  b.i32(at + 0, static_cast<std::int32_t>(at - last));
  b.i32(at + 4, length);
  b.i32(at + 8, id);
  b.i32(at + 12, o.type);
  b.i32(at + 16, o.style);
  b.i32(at + 20, o.attribute);
  b.f64(at + 32, o.xmin);
  b.f64(at + 40, o.xmax);
  b.f64(at + 48, o.ymin);
  b.f64(at + 56, o.ymax);
  b.f64(at + 64, o.area);
  b.i32(at + 80, static_cast<std::int32_t>(o.strings.size()));
  std::size_t p = at + 84;
  for (auto [off, n] : o.strings) {
    b.i32(p, off);
    b.i32(p + 4, 16 * n);
    p += 8;
  }
  b.i32(p, static_cast<std::int32_t>(o.islands.size()));
  p += 4;
  for (std::int32_t isl : o.islands) {
    b.i32(p, isl);
    p += 4;
  }
  b.i32(p, static_cast<std::int32_t>(o.labels.size()));
  p += 4;
  for (auto [off, rec] : o.labels) {
    b.i32(p, off);
    b.i32(p + 4, rec);
    p += 8;
  }
  b.i32(64, b.get<std::int32_t>(64) + 1);
  b.i32(72, static_cast<std::int32_t>(at));
  b.i32(76, static_cast<std::int32_t>(at) + length);
  b.i32(88, std::max(b.get<std::int32_t>(88), id + 1));
  return static_cast<std::int32_t>(at);
}

// The three files of a test set, built in memory and written together.
struct TestSet {
  Bytes vob = EmptyFile(kObjects, 7);
  Bytes vtx = EmptyFile(kVertices, 7);
  Bytes vlb = EmptyFile(kLabels, 7);

  // Writes <dir>/<title>.ZRB_VOB, .ZRB_VTX and .ZRB_VLB, the names block
  // naming them; the names.
  VEC_NAME Write(const std::string& dir, const std::string& title = "s") {
    VEC_NAME names{};
    const std::string base = dir + "/" + title;
    std::snprintf(names.objectPath, sizeof names.objectPath, "%s.ZRB_VOB", base.c_str());
    std::snprintf(names.vertexPath, sizeof names.vertexPath, "%s.ZRB_VTX", base.c_str());
    std::snprintf(names.labelPath, sizeof names.labelPath, "%s.ZRB_VLB", base.c_str());
    vob.text(128, names.vertexPath);
    vob.text(384, names.labelPath);
    WriteFile(names.objectPath, vob);
    WriteFile(names.vertexPath, vtx);
    WriteFile(names.labelPath, vlb);
    return names;
  }
};

inline std::int64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// A folder per test, removed afterwards, with the working folder restored.
class VecDir : public kiftest::TempDir {
 protected:
  void SetUp() override {
    kiftest::TempDir::SetUp();
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    cwd_ = buf;
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(cwd_.c_str()), 0);
    kiftest::TempDir::TearDown();
  }
  std::string cwd_;
};

}  // namespace vectest
