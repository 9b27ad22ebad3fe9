// World grid indices and track-set names.
#include "kifutil/world_grid.h"

#include <cmath>

namespace kifutil {

std::int64_t GridIndex(double v) {
  constexpr double kFar = 4.0e18;  // well inside the 64-bit range
  const double t = v + 0.5;
  // NaN fails `t > 0` and so takes the low end; converting it or an infinity to an integer would
  // be undefined.
  if (!std::isfinite(t)) return t > 0 ? static_cast<std::int64_t>(kFar) : -static_cast<std::int64_t>(kFar);
  if (t >= kFar) return static_cast<std::int64_t>(kFar);
  if (t <= -kFar) return -static_cast<std::int64_t>(kFar);
  // Truncation goes toward zero: 2.5 gives 3, but -1.2 gives 0.
  return static_cast<std::int64_t>(std::trunc(t));
}

bool WorldCellLimits(double cell_x, double cell_y, double x_min, double x_max, double y_min, double y_max,
                     CellLimits* out) {
  const double ox = GridOriginX(cell_x);
  const double oy = GridOriginY(cell_y);
  // Rows grow as y falls, so y_max gives the first row. With cell_x 10, ox is -21000005 and x_min
  // -21000000 gives 0.5, hence column 1.
  const std::int64_t v[4] = {GridIndex((x_min - ox) / cell_x), GridIndex((x_max - ox) / cell_x),
                             GridIndex((oy - y_max) / cell_y), GridIndex((oy - y_min) / cell_y)};
  std::int32_t* dst[4] = {&out->first_col, &out->last_col, &out->first_row, &out->last_row};
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    const bool fits = IsCellLimit(v[i]);
    *dst[i] = fits ? static_cast<std::int32_t>(v[i]) : 0;
    // The loop runs on after a misfit, so all four limits are set.
    ok = ok && fits;
  }
  return ok;
}

bool OnWorldGrid(const KIF_HEAD& head) {
  constexpr double kTolerance = 1e-6;
  // A NaN origin or cell size fails the comparison and gives false.
  return std::fabs(head.origin_x - GridOriginX(head.cell_x)) <= kTolerance * std::fabs(head.cell_x) &&
         std::fabs(head.origin_y - GridOriginY(head.cell_y)) <= kTolerance * std::fabs(head.cell_y);
}

}  // namespace kifutil
