// Rectangular map grids: the spacing ladder, the labelled grid with its
// tick crosses, and the plain grid at a given origin.
#include "gis/display/map_grids.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/src/map_furniture.h"

namespace krv::display {

// Truncation goes toward zero, so 1234.9 gives "1234" and -7.8 gives "-7". NaN is tested first
// because both clamp comparisons are false for it and it would pass through; it prints as 0. The
// longest text, a clamped negative value, has 20 characters and fits the 24 bytes with its
// terminator.
void FormatWhole(char out[24], double v) {
  constexpr double kLimit = 9.2e18;  // within the range of long
  const double t = std::isnan(v) ? 0 : std::trunc(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
  std::snprintf(out, 24, "%ld", static_cast<long>(t));
}

int PrintLabel(IMAGE_CONTEXT* ctx, int colour, int height, float angle, std::int32_t align, int x, int y,
               const char* text) {
  TEXT_SPEC spec{};
  spec.align = align;
  std::strcpy(spec.face, "Arial");
  spec.weight = 400;
  spec.pitch_family = 0x22;
  spec.colour = colour;
  spec.angle = angle;
  spec.height = height;
  spec.x = x;
  spec.y = y;
  return IMAGE_PRINT(ctx, &spec, text);
}

// The first corner is repeated at the end so that `corners + i` always has two points to read; i =
// 3 closes the outline from bottom left to top left.
void DrawFrame(IMAGE_CONTEXT* ctx, int colour, const PixelFrame& f) {
  const POINT corners[5] = {{f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}, {f.left, f.top}};
  for (int i = 0; i < 4; ++i) IMAGE_POLY(ctx, colour, 1, 1, 2, corners + i);
}

bool ClipToWindow(IMAGE_CONTEXT* ctx, int x0, int y0, int x1, int y1) {
  x0 = x0 < ctx->win_x0 ? ctx->win_x0 : x0;
  y0 = y0 < ctx->win_y0 ? ctx->win_y0 : y0;
  x1 = x1 > ctx->win_x1 ? ctx->win_x1 : x1;
  y1 = y1 > ctx->win_y1 ? ctx->win_y1 : y1;
  return x0 <= x1 && y0 <= y1 && IMAGE_CLIP(ctx, x0, y0, x1, y1) == 0;
}

}  // namespace krv::display

namespace {

using krv::display::PixelFrame;

constexpr double kRound = 0.5;
constexpr int kLabelHeight = 12;
constexpr std::int32_t kLabelAlign = TEXT_ALIGN_LEFT | TEXT_ALIGN_BASELINE;

using krv::display::LadderRow;

// The spacing ladder in map units: grid lines `step` apart and tick crosses
// `minor` apart.
constexpr LadderRow kGridLadder[] = {
    {1e8, 5e7, 2.5e7},   {5e7, 2.5e7, 1.25e7}, {2.5e7, 1e7, 5e6},   {1e7, 5e6, 2.5e6}, {5e6, 2.5e6, 1.25e6},
    {2.5e6, 1e6, 5e5},   {1e6, 5e5, 2.5e5},    {5e5, 2.5e5, 1.25e5}, {2.5e5, 1e5, 5e4}, {1e5, 5e4, 2.5e4},
    {5e4, 2.5e4, 1.25e4}, {2.5e4, 1e4, 5e3},   {1e4, 5e3, 2.5e3},   {5e3, 2.5e3, 1250}, {2.5e3, 1000, 500},
    {1000, 500, 250},    {500, 250, 125},      {250, 100, 50},
};

// The window's origin and view, and the view as the grid area.
void CopyViewAndArea(const IMAGE_CONTEXT* ctx, GRID_SPEC* g) {
  // Any area the caller stored in the record is overwritten here, so the grid area equals the view
  // each time GRIDINIT or GRID_DRW runs.
  krv::display::CopyView(ctx, g);
  g->xmin = ctx->view_xmin;
  g->xmax = ctx->view_xmax;
  g->ymin = ctx->view_ymin;
  g->ymax = ctx->view_ymax;
}

// The multiples k x step of a spacing from ceil(lo / step) to
// floor(hi / step), as a first index and a count; false when there are
// more than `limit`.
struct Axis {
  // A whole number held as a double, since lo / step may lie outside the integer range.
  double first = 0;
  std::int64_t count = 0;
  double step = 0;

  // Needs s > 0, which callers check with UsableStep. For lo = 120, hi = 980, s = 250 the indexes
  // run from ceil(0.48) = 1 to floor(3.92) = 3, so count is 3 and At gives 250, 500 and 750. A
  // range with no multiple in it is a success with count 0.
  bool Lay(double lo, double hi, double s, std::int64_t limit) {
    step = s;
    first = std::ceil(lo / s);
    count = krv::display::IndexCount(first, std::floor(hi / s), 1, limit);
    return count >= 0;
  }
  // Each position is multiplied out from its index instead of adding the step repeatedly, so
  // rounding errors do not build up along the axis.
  double At(std::int64_t i) const { return (first + static_cast<double>(i)) * step; }
};

// Drawing one grid: its record, frame and pen.
struct Grid {
  // Both pointers are borrowed from the caller for one draw. GRID_DRW fills this struct by
  // position, so the order of ctx, g and f matters.
  IMAGE_CONTEXT* ctx;
  const GRID_SPEC* g;
  PixelFrame f;

  void Line(POINT a, POINT b) const {
    const POINT pts[2] = {a, b};
    IMAGE_POLY(ctx, g->colour, 1, 1, 2, pts);
  }
  // The value read down at the top and up at the bottom of its column.
  void LabelColumn(double x, int col) const {
    char text[24];
    krv::display::FormatWhole(text, x);
    const int at = krv::display::AddPixels(col, 12);
    krv::display::PrintLabel(ctx, g->colour, kLabelHeight, -90, kLabelAlign, at, krv::display::AddPixels(f.top, 13), text);
    krv::display::PrintLabel(ctx, g->colour, kLabelHeight, 90, kLabelAlign, at, krv::display::AddPixels(f.bottom, -13), text);
  }
  // The value at both ends of its row.
  void LabelRow(double y, int row) const {
    char text[24];
    krv::display::FormatWhole(text, y);
    const int n = static_cast<int>(std::strlen(text));
    const int at = krv::display::AddPixels(row, -12);
    krv::display::PrintLabel(ctx, g->colour, kLabelHeight, 0, kLabelAlign, krv::display::AddPixels(f.left, 12), at, text);
    // The text width is estimated from its length in whole-number division: 6 characters give 3 +
    // 1 = 4, so the label starts 48 pixels left of the right edge; 8 characters give 4 + 2 = 6, so
    // 72.
    krv::display::PrintLabel(ctx, g->colour, kLabelHeight, 0, kLabelAlign, krv::display::AddPixels(f.right, -12 * (n / 2 + n / 4)), at, text);
  }
  bool InX(double x) const { return x >= g->xmin && x <= g->xmax; }
  bool InY(double y) const { return y >= g->ymin && y <= g->ymax; }
  // Strict at the view's edges: a position exactly on an edge is left out, where DrawFrame has
  // already drawn the outline.
  bool InsideX(double x) const { return x > g->view_xmin && x < g->view_xmax && InX(x); }
  bool InsideY(double y) const { return y > g->view_ymin && y < g->view_ymax && InY(y); }

  int MajorLines(const Axis& xs, const Axis& ys) const {
    for (std::int64_t i = 0; i < xs.count; ++i) {
      // Polled once per line, so a stop request ends the drawing early. The non-zero value travels
      // up as the result of GRID_DRW, and lines already drawn stay.
      if (const int stop = STOPIT(ctx); stop != 0) return stop;
      const double x = xs.At(i);
      if (!InX(x)) continue;
      const int col = f.Column(x, kRound);
      Line({col, f.Row(g->ymin, kRound)}, {col, f.Row(g->ymax, kRound)});
      if (g->major_labels != 0) LabelColumn(x, col);
    }
    for (std::int64_t j = 0; j < ys.count; ++j) {
      if (const int stop = STOPIT(ctx); stop != 0) return stop;
      const double y = ys.At(j);
      // Horizontal lines use the strict test, so one on the top or bottom edge is skipped; the
      // vertical lines above use InX, which includes the edges.
      if (!InsideY(y)) continue;
      const int row = f.Row(y, kRound);
      Line({f.Column(g->xmin, kRound), row}, {f.Column(g->xmax, kRound), row});
      if (g->major_labels != 0) LabelRow(y, row);
    }
    return 0;
  }

  // Crosses at the minor positions: the vertical strokes column by column,
  // then the horizontal strokes row by row.
  int MinorMarks(const Axis& xs, const Axis& ys) const {
    // The ladder's minor step is half its major step, so with those steps every second minor
    // position falls on a major line and gets a cross and label there too.
    for (std::int64_t i = 0; i < xs.count; ++i) {
      if (const int stop = STOPIT(ctx); stop != 0) return stop;
      const double x = xs.At(i);
      if (!InsideX(x)) continue;
      const int col = f.Column(x, kRound);
      for (std::int64_t j = 0; j < ys.count; ++j) {
        const double y = ys.At(j);
        // One pixel size of map units either way moves the row by one, so the stroke reaches one
        // row above and one below the position.
        if (InsideY(y)) Line({col, f.Row(y - g->view_py, kRound)}, {col, f.Row(y + g->view_py, kRound)});
      }
      if (g->minor_labels != 0) LabelColumn(x, col);
    }
    for (std::int64_t j = 0; j < ys.count; ++j) {
      if (const int stop = STOPIT(ctx); stop != 0) return stop;
      const double y = ys.At(j);
      if (!InsideY(y)) continue;
      const int row = f.Row(y, kRound);
      for (std::int64_t i = 0; i < xs.count; ++i) {
        const double x = xs.At(i);
        if (InsideX(x)) Line({f.Column(x - g->view_px, kRound), row}, {f.Column(x + g->view_px, kRound), row});
      }
      if (g->minor_labels != 0) LabelRow(y, row);
    }
    return 0;
  }
};

// GRID_DRW calls this even when ClipToWindow was false, because that may also mean IMAGE_CLIP
// itself failed.
void RestoreClip(IMAGE_CONTEXT* ctx) { IMAGE_CLIP(ctx, ctx->win_x0, ctx->win_y0, ctx->win_x1, ctx->win_y1); }

}  // namespace

extern "C" {

KRV_API int GRIDINIT(IMAGE_CONTEXT* ctx, GRID_SPEC* g) {
  if (ctx == nullptr || g == nullptr) return krv::kErrBadParam;
  CopyViewAndArea(ctx, g);
  krv::display::LadderSteps(kGridLadder, g->xmax - g->xmin, &g->x_step, &g->x_minor);
  krv::display::LadderSteps(kGridLadder, g->ymax - g->ymin, &g->y_step, &g->y_minor);
  g->major_lines = 1;
  g->minor_marks = 1;
  g->init_flag = 1;
  return 0;
}

KRV_API int GRID_DRW(IMAGE_CONTEXT* ctx, GRID_SPEC* g) {
  if (ctx == nullptr || g == nullptr) return krv::kErrBadParam;
  // The view is taken afresh, so the grid follows a pan or zoom since GRIDINIT. The steps are kept
  // as they stand in the record and are not chosen again for the new extent.
  CopyViewAndArea(ctx, g);
  const Grid grid{ctx, g, PixelFrame(g->origin_x, g->origin_y, g->view_xmin, g->view_xmax, g->view_px, g->view_ymin,
                                     g->view_ymax, g->view_py)};
  if (!grid.f.Usable()) return 0;  // no view: nothing is drawn
  if (!krv::display::UsableStep(g->x_step) || !krv::display::UsableStep(g->y_step)) return krv::kErrBadParam;
  // Minor steps are checked only when the marks are wanted; otherwise mxs and mys stay empty and
  // unused.
  const bool minor = g->minor_marks != 0;
  if (minor && (!krv::display::UsableStep(g->x_minor) || !krv::display::UsableStep(g->y_minor)))
    return krv::kErrBadParam;
  Axis xs, ys, mxs, mys;
  // The limit is one position per pixel column or row: an 801-column frame over an extent of 10000
  // with step 10 needs about 1001 lines and is refused. All axes are laid before drawing starts,
  // so a refusal leaves the image and the clip unchanged.
  if (!xs.Lay(g->xmin, g->xmax, g->x_step, grid.f.Columns()) || !ys.Lay(g->ymin, g->ymax, g->y_step, grid.f.Rows()))
    return krv::kErrBadParam;
  if (minor && (!mxs.Lay(g->xmin, g->xmax, g->x_minor, grid.f.Columns()) ||
                !mys.Lay(g->ymin, g->ymax, g->y_minor, grid.f.Rows())))
    return krv::kErrBadParam;
  int result = 0;
  if (krv::display::ClipToWindow(ctx, grid.f.left, grid.f.top, grid.f.right, grid.f.bottom)) {
    krv::display::DrawFrame(ctx, g->colour, grid.f);
    if (g->major_lines != 0) result = grid.MajorLines(xs, ys);
    // Skipped after a stop in the major lines, so that the stop code is what the caller gets.
    if (result == 0 && minor) result = grid.MinorMarks(mxs, mys);
  }
  RestoreClip(ctx);
  return result;
}

KRV_API int FarmGridDraw(IMAGE_CONTEXT* ctx, const FARM_GRID_SPEC* f) {
  if (ctx == nullptr || f == nullptr) return krv::kErrBadParam;
  if (!krv::display::UsableStep(f->x_step) || !krv::display::UsableStep(f->y_step)) return krv::kErrBadParam;
  const PixelFrame v = PixelFrame::Of(ctx);
  if (!v.Usable()) return 0;  // no view: nothing is drawn
  // Whole k with view_xmin <= x_origin + k x_step <= view_xmax, and the same
  // in y; each line once.
  const double kx = std::ceil((v.xmin - f->x_origin) / f->x_step);
  // The index may be negative when the origin lies above the view: ymin = 100, y_origin = 1000 and
  // y_step = 250 give ceil(-3.6) = -3, so the first line is at 250.
  const double ky = std::ceil((v.ymin - f->y_origin) / f->y_step);
  const std::int64_t nx = krv::display::IndexCount(kx, std::floor((v.xmax - f->x_origin) / f->x_step), 1, v.Columns());
  const std::int64_t ny = krv::display::IndexCount(ky, std::floor((v.ymax - f->y_origin) / f->y_step), 1, v.Rows());
  // Too many lines on one axis rejects the whole call, before anything is drawn.
  if (nx < 0 || ny < 0) return krv::kErrBadParam;
  if (krv::display::ClipToWindow(ctx, ctx->area_x0, ctx->area_y0, ctx->area_x1, ctx->area_y1)) {
    for (std::int64_t i = 0; i < nx; ++i) {
      const double x = f->x_origin + (kx + static_cast<double>(i)) * f->x_step;
      // Recomputing x from its index can round to just outside the view even though kx was chosen
      // inside it; such a line is dropped.
      if (x < v.xmin || x > v.xmax) continue;
      // This grid truncates to a pixel, unlike the labelled grid, which rounds with kRound. The
      // same map value can therefore land one column apart in the two.
      const int col = v.Column(x, 0);
      const POINT line[2] = {{col, ctx->area_y0}, {col, ctx->area_y1}};
      IMAGE_POLY(ctx, f->colour, 1, 1, 2, line);
    }
    for (std::int64_t j = 0; j < ny; ++j) {
      const double y = f->y_origin + (ky + static_cast<double>(j)) * f->y_step;
      if (y < v.ymin || y > v.ymax) continue;
      const int row = v.Row(y, 0);
      const POINT line[2] = {{ctx->area_x0, row}, {ctx->area_x1, row}};
      IMAGE_POLY(ctx, f->colour, 1, 1, 2, line);
    }
  }
  // The clip goes back to the full width and height here, not to the win_ bounds that RestoreClip
  // uses.
  IMAGE_CLIP(ctx, 0, 0, ctx->width - 1, ctx->height - 1);
  return 0;
}

}  // extern "C"
