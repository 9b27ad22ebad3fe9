// Shared by the grid, graticule and world line drawing: the pixel frame of
// a view, map-to-pixel conversion, grid positions by whole index, label
// texts and the projection of a longitude/latitude point. Internal to the
// library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geodesy/projection.h"
#include "gis/display/gis_records.h"
#include "gis/display/primitives.h"
#include "gis/display/src/display_internal.h"

namespace krv::display {

// A view and the window pixels it covers: columns left..right, rows
// top..bottom.
struct PixelFrame {
  double xmin = 0, xmax = 0, px = 0, ymin = 0, ymax = 0, py = 0;
  int left = 0, top = 0, right = 0, bottom = 0;

  PixelFrame() = default;
  PixelFrame(int x0, int y0, double vx0, double vx1, double vpx, double vy0, double vy1, double vpy)
      : xmin(vx0), xmax(vx1), px(vpx), ymin(vy0), ymax(vy1), py(vpy), left(x0), top(y0),
        right(AddPixels(x0, SaturatedPixel((vx1 - vx0) / vpx))),
        bottom(AddPixels(y0, SaturatedPixel((vy1 - vy0) / vpy))) {}
  // The window's own view and draw area.
  static PixelFrame Of(const IMAGE_CONTEXT* c) {
    return PixelFrame(c->area_x0, c->area_y0, c->view_xmin, c->view_xmax, c->view_px, c->view_ymin, c->view_ymax,
                      c->view_py);
  }

  // Pixel sizes above 0 and every value a finite number.
  bool Usable() const {
    return std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax) &&
           std::isfinite(px) && std::isfinite(py) && px > 0 && py > 0;
  }
  // Columns and rows of the frame (at least 1).
  std::int64_t Columns() const { return static_cast<std::int64_t>(right) - left + 1; }
  std::int64_t Rows() const { return static_cast<std::int64_t>(bottom) - top + 1; }

  // Column and row of a map point; `half` 0.5 rounds, 0 truncates.
  int Column(double x, double half) const { return SaturatedPixel(left + (x - xmin) / px + half); }
  int Row(double y, double half) const { return SaturatedPixel(top + (ymax - y) / py + half); }
  POINT Pixel(double x, double y, double half) const { return POINT{Column(x, half), Row(y, half)}; }
  bool Holds(POINT p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// The two points lie beyond the same edge of the rectangle.
template <typename T>
bool BothBeyond(T ax, T ay, T bx, T by, T x0, T y0, T x1, T y1) {
  return (ax < x0 && bx < x0) || (ax > x1 && bx > x1) || (ay < y0 && by < y0) || (ay > y1 && by > y1);
}

// A spacing that can lay out positions.
inline bool UsableStep(double step) { return std::isfinite(step) && step > 0; }

// Whole indexes first, first + dir, ..., last (dir = +1 or -1): how many,
// or -1 when the range is not finite or holds more than `limit` of them.
inline std::int64_t IndexCount(double first, double last, int dir, std::int64_t limit) {
  if (!std::isfinite(first) || !std::isfinite(last)) return -1;
  const double n = (last - first) * dir + 1;
  if (n <= 0) return 0;
  return n > static_cast<double>(limit) ? -1 : static_cast<std::int64_t>(n);
}

// One row of a spacing ladder: an extent of at least `extent` gets lines
// `step` apart and ticks `minor` apart.
struct LadderRow {
  double extent, step, minor;
};

// Steps of an extent from the first row of the ladder (largest extent
// first) that it reaches; below the last row a tenth of the extent for both.
template <std::size_t N>
void LadderSteps(const LadderRow (&ladder)[N], double extent, double* step, double* minor) {
  for (const LadderRow& r : ladder)
    if (extent >= r.extent) {
      *step = r.step;
      *minor = r.minor;
      return;
    }
  *step = *minor = extent / 10;
}

// Copies the window's draw-area origin and view into a furniture record.
template <typename Spec>
void CopyView(const IMAGE_CONTEXT* ctx, Spec* g) {
  g->origin_x = static_cast<std::int16_t>(ctx->area_x0);
  g->origin_y = static_cast<std::int16_t>(ctx->area_y0);
  g->view_xmin = ctx->view_xmin;
  g->view_xmax = ctx->view_xmax;
  g->view_px = ctx->view_px;
  g->view_ymin = ctx->view_ymin;
  g->view_ymax = ctx->view_ymax;
  g->view_py = ctx->view_py;
}

// "%ld" of a map value, truncated (and held within the range of the type).
void FormatWhole(char out[24], double v);

// A label of the furniture: Arial, weight 400, at a pixel position.
int PrintLabel(IMAGE_CONTEXT* ctx, int colour, int height, float angle, std::int32_t align, int x, int y,
               const char* text);

// Draws the frame's outline as four 2-point lines.
void DrawFrame(IMAGE_CONTEXT* ctx, int colour, const PixelFrame& f);

// Clips drawing to the part of the rectangle inside the window; false when
// nothing of it is inside.
bool ClipToWindow(IMAGE_CONTEXT* ctx, int x0, int y0, int x1, int y1);

// Map coordinates of a longitude/latitude point: projected through the
// forward block when proj_type is 2, else the degrees themselves. False
// when the point cannot be projected.
inline bool ProjectPoint(LLNE_PARAMS* forward, int proj_type, double lon, double lat, double* x, double* y) {
  if (proj_type != 2) {
    *x = lon;
    *y = lat;
    return true;
  }
  const double in[2] = {lon, lat};
  double out[2];
  if (LL_2_NE(out, in, forward) != 0 || !std::isfinite(out[0]) || !std::isfinite(out[1])) return false;
  *x = out[0];
  *y = out[1];
  return true;
}

}  // namespace krv::display
