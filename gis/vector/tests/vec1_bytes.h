// Test-side writer of version-1 vector sets (".VOB", ".VTX", ".VLB"): every
// field at its literal offset, independently of the production records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gis/raster/tests/kif_bytes.h"

namespace vec1test {

using kiftest::Bytes;

// The common header: count at 64, geographic flag at 80, a byte at 84, the
// next id at 88, the extent at 96..127; then zeros up to the first record.
inline Bytes Header(std::size_t first, std::int32_t count, std::uint8_t geo_flag = 1) {
  Bytes b(first);
  b.i32(64, count);
  b.u8(80, geo_flag);
  b.u8(84, 0x5A);
  b.i32(88, 77);
  b.f64(96, 10.0);
  b.f64(104, 90.0);
  b.f64(112, 20.0);
  b.f64(120, 80.0);
  return b;
}

inline Bytes VertexFile() { return Header(256, 0); }
inline Bytes ObjectFile() { return Header(512, 0); }
inline Bytes LabelFile() { return Header(512, 0); }

inline void Count(Bytes& b) { b.i32(64, b.get<std::int32_t>(64) + 1); }

// Appends a vertex record (40-byte head, then the points); its offset.
inline std::int32_t AddVertices(Bytes& b, const std::vector<std::pair<double, double>>& points,
                                std::uint8_t state = 2) {
  const std::size_t at = b.size();
  b.i32(at, static_cast<std::int32_t>(40 + 16 * points.size()));
  b.u8(at + 4, state);
  b.f64(at + 8, 1.0);   // xmin
  b.f64(at + 16, 2.0);  // ymin
  b.f64(at + 24, 3.0);  // xmax
  b.f64(at + 32, 4.0);  // ymax
  for (std::size_t i = 0; i < points.size(); ++i) {
    b.f64(at + 40 + 16 * i, points[i].first);
    b.f64(at + 48 + 16 * i, points[i].second);
  }
  Count(b);
  return static_cast<std::int32_t>(at);
}

struct Object {
  std::int32_t id = 1, type = 2, colour = 3;
  std::vector<std::pair<std::int32_t, std::int32_t>> strings{};  // {vertex offset, bytes}
  std::vector<std::int32_t> islands{};                            // old object offsets
};

// Appends an object record (76-byte head, strings, island count, islands,
// closing word); its offset.
inline std::int32_t AddObject(Bytes& b, const Object& o, std::int32_t back = 0) {
  const std::size_t at = b.size();
  const auto length = static_cast<std::int32_t>(76 + 8 * o.strings.size() + 4 + 4 * o.islands.size() + 4);
  b.i32(at, back);
  b.i32(at + 4, length);
  b.i32(at + 8, o.id);
  b.i32(at + 12, o.type);
  b.i32(at + 16, 0x1234);
  b.i32(at + 20, o.colour);
  b.f64(at + 24, 11.0);
  b.f64(at + 32, 12.0);
  b.f64(at + 40, 13.0);
  b.f64(at + 48, 14.0);
  b.f64(at + 56, 15.5);
  b.f64(at + 64, 16.5);
  b.i32(at + 72, static_cast<std::int32_t>(o.strings.size()));
  std::size_t p = at + 76;
  for (const auto& [offset, bytes] : o.strings) {
    b.i32(p, offset);
    b.i32(p + 4, bytes);
    p += 8;
  }
  b.i32(p, static_cast<std::int32_t>(o.islands.size()));
  p += 4;
  for (std::int32_t island : o.islands) {
    b.i32(p, island);
    p += 4;
  }
  b.i32(p, 0x7EADBEEF);
  Count(b);
  return static_cast<std::int32_t>(at);
}

struct Label {
  std::string text = "Wreck";
  std::uint8_t low = 0x03, mid = 0, high = 0x11;
  std::int16_t colour = 6, font = 0;
  float angle = 0, slant = 5;
  double height = 10, x = 100, y = 200;
  bool deleted = false;  // text length 0, the text bytes still there
};

// Appends a label record (105-byte head, text, NUL); its offset.
inline std::int32_t AddLabel(Bytes& b, const Label& l) {
  const std::size_t at = b.size();
  const auto length = static_cast<std::int32_t>(105 + l.text.size() + 1);
  b.i32(at, 0);
  b.i32(at + 4, length);
  b.u8(at + 8, l.low);
  b.u8(at + 10, l.mid);
  b.u8(at + 11, l.high);
  b.i16(at + 14, l.colour);
  b.i16(at + 24, l.font);
  b.f32(at + 32, l.angle);
  b.f32(at + 36, l.slant);
  b.f64(at + 40, l.height);
  b.f64(at + 56, l.x);
  b.f64(at + 64, l.y);
  b.f64(at + 72, 1.5);
  b.f64(at + 80, 2.5);
  b.f64(at + 88, 3.5);
  b.f64(at + 96, 4.5);
  b.u8(at + 104, static_cast<std::uint8_t>(l.deleted ? 0 : l.text.size()));
  b.text(at + 105, l.text);
  b.u8(at + 105 + l.text.size(), 0);
  Count(b);
  return static_cast<std::int32_t>(at);
}

}  // namespace vec1test
