// Map furniture drawn into a headless image window: views in map units,
// UTM and geographic georeference records with their projection blocks,
// the pixels drawn in one colour and the labels written.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/display/tests/vector_fixture.h"
#include "platform/gdi/text.h"

namespace furntest {

using vrtest::Pixel;
using vrtest::Pixels;

// A UTM record of the zone on GRS 1980 (ellipse code 3).
inline GEO_REC UtmRecord(int zone, bool south = false) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 2;
  r.geo_proj_code = 3503;
  r.geo_zone = zone;
  r.geo_y0 = south ? -1.0 : 0.0;
  return r;
}

// A geographic record.
inline GEO_REC GeographicRecord() {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  r.geo_proj_type = 1;
  r.geo_proj_code = 100;
  return r;
}

// The forward and inverse blocks of a record.
struct Blocks {
  LLNE_PARAMS fwd{}, inv{};
  explicit Blocks(const GEO_REC& r) { EXPECT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0); }
  // Map coordinates of a longitude/latitude point; false when it has none.
  bool Forward(double lon, double lat, double* x, double* y) {
    const double in[2] = {lon, lat};
    double out[2];
    if (LL_2_NE(out, in, &fwd) != 0) return false;
    *x = out[0], *y = out[1];
    return true;
  }
};

// A window of w x h pixels whose view spans xmin..xmax and ymin..ymax over
// the draw area starting at (x0, y0); both surfaces black, the text log of
// the off-screen bitmap on.
class FurnitureTest : public ::testing::Test {
 protected:
  FurnitureTest(int w = 201, int h = 151) : win_(w, h) {}
  void SetUp() override {
    win_.FillCache(RGB(0, 0, 0));
    win_.FillScreen(RGB(0, 0, 0));
    plat::EnableTextLog(ctx()->mem_dc, true);
  }
  void TearDown() override { plat::EnableTextLog(ctx()->mem_dc, false); }

  // The view's pixel sizes follow from the extent and the pixels it covers.
  void View(double xmin, double xmax, double ymin, double ymax, int x0 = 0, int y0 = 0, int columns = 0,
            int rows = 0) {
    IMAGE_CONTEXT* c = ctx();
    columns = columns > 0 ? columns : c->width - x0;
    rows = rows > 0 ? rows : c->height - y0;
    c->view_xmin = xmin, c->view_xmax = xmax, c->view_px = (xmax - xmin) / (columns - 1);
    c->view_ymin = ymin, c->view_ymax = ymax, c->view_py = (ymax - ymin) / (rows - 1);
    c->area_x0 = x0, c->area_y0 = y0;
    c->area_x1 = x0 + columns - 1, c->area_y1 = y0 + rows - 1;
  }
  // Pixel of a map point, truncated or rounded as the drawing does.
  Pixel At(double x, double y, double half = 0) const {
    const IMAGE_CONTEXT* c = ctx();
    return {static_cast<int>(c->area_x0 + (x - c->view_xmin) / c->view_px + half),
            static_cast<int>(c->area_y0 + (c->view_ymax - y) / c->view_py + half)};
  }
  Pixels Drawn(COLORREF colour) const { return vrtest::CacheWith(win_, colour); }
  // Some pixel of the set lies within one pixel of p.
  static bool Near(const Pixels& s, Pixel p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (s.count({p.first + dx, p.second + dy})) return true;
    return false;
  }
  std::vector<plat::TextLogEntry> Labels() const { return plat::TextLog(ctx()->mem_dc); }
  IMAGE_CONTEXT* ctx() const { return win_.ctx(); }

  ImageWindow win_;
};

}  // namespace furntest
