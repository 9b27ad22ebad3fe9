// Vector sets drawn into headless image windows on a view of one map unit
// per pixel: map (x, y) is pixel column x, row height - 1 - y.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gis/display/stroke_symbols.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/symbol_library.h"
#include "gis/vector/tests/vec_bytes.h"

namespace vrtest {

using Pixel = std::pair<int, int>;
using Pixels = std::set<Pixel>;
using vectest::Obj;
using vectest::P;

// One map unit per pixel, the whole window shown.
inline void UnitView(IMAGE_CONTEXT* c) {
  c->view_xmin = 0;
  c->view_xmax = c->width - 1;
  c->view_px = 1;
  c->view_ymin = 0;
  c->view_ymax = c->height - 1;
  c->view_py = 1;
  c->area_x0 = c->area_y0 = 0;
  c->label_scale = 1;
}

inline Pixel MapPixel(const IMAGE_CONTEXT* c, double x, double y) {
  return {static_cast<int>(x), c->height - 1 - static_cast<int>(y)};
}

// Pixels of the off-screen bitmap (or of the screen) that hold the colour.
inline Pixels PixelsWith(const ImageWindow& w, COLORREF colour, bool screen) {
  Pixels out;
  for (int y = 0; y < w.ctx()->height; ++y)
    for (int x = 0; x < w.ctx()->width; ++x)
      if ((screen ? w.Screen(x, y) : w.Cache(x, y)) == colour) out.insert({x, y});
  return out;
}
inline Pixels CacheWith(const ImageWindow& w, COLORREF colour) { return PixelsWith(w, colour, false); }
inline Pixels ScreenWith(const ImageWindow& w, COLORREF colour) { return PixelsWith(w, colour, true); }

// Pixels of a cosmetic line from a to b (end excluded), horizontal or
// vertical, in pixel coordinates.
inline Pixels Segment(Pixel a, Pixel b) {
  Pixels out;
  const int dx = (b.first > a.first) - (b.first < a.first), dy = (b.second > a.second) - (b.second < a.second);
  for (Pixel p = a; p != b; p = {p.first + dx, p.second + dy}) out.insert(p);
  return out;
}

// A test folder holding a vector set, a window of 200 x 100 pixels with a
// unit view and a work buffer.
class VectorSetTest : public vectest::VecDir {
 protected:
  void SetUp() override {
    vectest::VecDir::SetUp();
    UnitView(win_.ctx());
    win_.FillCache(RGB(0, 0, 0));
    win_.FillScreen(RGB(0, 0, 0));
    krv::display::SetSymbolFoldersForTesting(dir_.c_str(), dir_.c_str());
  }
  void TearDown() override {
    krv::display::SetSymbolFoldersForTesting(nullptr, nullptr);
    vectest::VecDir::TearDown();
  }
  // The set's extent covers the view unless given.
  VEC_NAME Write(double xmin = 0, double xmax = 199, double ymin = 0, double ymax = 99) {
    for (kiftest::Bytes* b : {&set_.vob, &set_.vtx, &set_.vlb}) {
      b->f64(96, xmin);
      b->f64(104, xmax);
      b->f64(112, ymin);
      b->f64(120, ymax);
    }
    return set_.Write(dir_);
  }
  // A string and a one-string object of that type over it; the object's
  // offset.
  std::int32_t Add(int type, const std::vector<P>& pts, std::int32_t colour, std::int32_t style = 1) {
    const std::int32_t v = vectest::AppendVertex(set_.vtx, pts);
    Obj o{type};
    o.strings = {{v, static_cast<std::int32_t>(pts.size())}};
    o.attribute = colour;
    o.style = style;
    Extent(o, pts);
    return vectest::AppendObject(set_.vob, o);
  }
  static void Extent(Obj& o, const std::vector<P>& pts) {
    o.xmin = o.ymin = 1e300;
    o.xmax = o.ymax = -1e300;
    for (const P& p : pts) {
      o.xmin = std::min(o.xmin, p.x);
      o.xmax = std::max(o.xmax, p.x);
      o.ymin = std::min(o.ymin, p.y);
      o.ymax = std::max(o.ymax, p.y);
    }
  }
  // A point-symbol library beside the library.
  void Symbols(const std::vector<layertest::Symbol>& symbols) {
    kiftest::WriteFile(dir_ + "/PointSym.ZRB", layertest::SymbolLibrary(symbols));
  }
  IMAGE_CONTEXT* ctx() const { return win_.ctx(); }

  ImageWindow win_{200, 100};
  vectest::TestSet set_;
  alignas(16) unsigned char buf_[4096];
};

}  // namespace vrtest
