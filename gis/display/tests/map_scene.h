// Map files with contents for rendering tests, written at literal offsets:
// a KIF image of two halves with its colour table, a QAF image of one value
// and a vector set of objects and labels, all with the same georeference.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "gis/display/primitives.h"
#include "gis/display/tests/layer_fixtures.h"
#include "platform/gdi/gdi_types.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/vector/tests/vec_bytes.h"

namespace scene {

using kiftest::Bytes;

// One map unit per pixel cell of 2 x 2: cell (c, r) is centred on map
// (origin_x + 2c, origin_y - 2r).
struct KifImage {
  double origin_x = 1, origin_y = 148;
  int columns = 80, rows = 60;
  int split = 40;                    // columns below hold low, the others high
  std::uint8_t low = 10, high = 20;  // samples; display values are sample + 1
  COLORREF low_colour = RGB(30, 90, 160), high_colour = RGB(190, 160, 90);
  std::string label_path;            // the channel's label file, if any
};

inline void WriteKifImage(const std::string& path, const KifImage& k) {
  kiftest::Head h;
  h.first_col = 0, h.last_col = k.columns - 1, h.first_row = 0, h.last_row = k.rows - 1;
  h.origin_x = k.origin_x, h.origin_y = k.origin_y, h.cell_x = 2, h.cell_y = 2;
  Bytes b = kiftest::MakeFile(h);
  kiftest::Chan ch;
  ch.title = "Backscatter";
  ch.valid_min = 0, ch.valid_max = 254;
  kiftest::PutChan(b, 1, ch);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  b.text(kiftest::ChanAt(1) + 1792, k.label_path);
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  for (int r = 0; r < k.rows; ++r)
    for (int c = 0; c < k.columns; ++c)
      b.u8(data + static_cast<std::size_t>(r * k.columns + c), c < k.split ? k.low : k.high);
  // Colour table (red, green, blue planes of int16) of the display values.
  const std::size_t lut = kiftest::ChanAt(1) + 256;
  for (const auto& [value, colour] : {std::pair{k.low + 1, k.low_colour}, std::pair{k.high + 1, k.high_colour}}) {
    b.i16(lut + 2 * static_cast<std::size_t>(value), static_cast<std::int16_t>(colour & 0xFF));
    b.i16(lut + 512 + 2 * static_cast<std::size_t>(value), static_cast<std::int16_t>((colour >> 8) & 0xFF));
    b.i16(lut + 1024 + 2 * static_cast<std::size_t>(value), static_cast<std::int16_t>((colour >> 16) & 0xFF));
  }
  kiftest::WriteFile(path, b);
}

// A QAF image of cells 2 x 2 holding one sample.
inline void WriteQafImage(const std::string& path, double origin_x, double origin_y, int columns, int rows,
                          std::uint8_t sample) {
  kiftest::QafHead h;
  h.first_col = 0, h.last_col = columns - 1, h.first_row = 0, h.last_row = rows - 1;
  h.origin_x = origin_x, h.origin_y = origin_y, h.cell_x = 2, h.cell_y = 2;
  Bytes b = kiftest::MakeQaf(h);
  kiftest::PutQafRange(b, 1, 0, 254);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) b.u8(kiftest::QafSampleAt(h, c, r, 1), sample);
  kiftest::WriteFile(path, b);
}

// A vector set built object by object.
struct VectorSet {
  vectest::TestSet set;

  // A one-string object; its record offset.
  std::int32_t Add(int type, const std::vector<vectest::P>& pts, std::int32_t colour, std::int32_t style = 1) {
    const std::int32_t v = vectest::AppendVertex(set.vtx, pts);
    vectest::Obj o{type};
    o.S(v, static_cast<std::int32_t>(pts.size())).Attr(colour).Style(style);
    o.xmin = o.ymin = 1e300;
    o.xmax = o.ymax = -1e300;
    for (const vectest::P& p : pts) {
      o.xmin = std::min(o.xmin, p.x), o.xmax = std::max(o.xmax, p.x);
      o.ymin = std::min(o.ymin, p.y), o.ymax = std::max(o.ymax, p.y);
    }
    o.Area(type == 3 ? (o.xmax - o.xmin) * (o.ymax - o.ymin) : 0);
    return vectest::AppendObject(set.vob, o);
  }
  // A label of `size` map units, its anchor at the bottom left of the text.
  void Label(const std::string& text, double x, double y, double size, std::int32_t colour) {
    const std::size_t at = vectest::AppendLabel(set.vlb, text, colour);
    set.vlb.i32(at + 8, TEXT_ALIGN_LEFT | TEXT_ALIGN_BOTTOM);
    set.vlb.f64(at + 64, size);
    set.vlb.f64(at + 72, x);
    set.vlb.f64(at + 80, y);
  }
  // Writes <dir>/<title>.ZRB_VOB/_VTX/_VLB with the extent; the object
  // file's path.
  std::string Write(const std::string& dir, const std::string& title, double xmin, double xmax, double ymin,
                    double ymax) {
    for (Bytes* b : {&set.vob, &set.vtx, &set.vlb}) {
      b->f64(96, xmin);
      b->f64(104, xmax);
      b->f64(112, ymin);
      b->f64(120, ymax);
    }
    layertest::PutBytes(set.vob, 1152, layertest::GeoBytes(7));
    return set.Write(dir, title).objectPath;
  }
};

}  // namespace scene
