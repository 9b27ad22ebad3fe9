// Rows and columns of a KIF grid that map extents cover, for the raster
// operations that work on the cells under polygons and objects.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gis/raster/kif_file.h"

namespace kif {

// The stored rows whose centre lies within y0..y1 (r0 > r1 when none).
inline void RowsBetween(const KIF_HEAD& h, double y0, double y1, std::int64_t* r0, std::int64_t* r1) {
  const double a = std::ceil((h.origin_y - y1) / h.cell_y);
  const double b = std::floor((h.origin_y - y0) / h.cell_y);
  const double first = h.first_row, last = h.last_row;
  *r0 = static_cast<std::int64_t>(std::isnan(a) ? last + 1 : std::clamp(a, first, last + 1));
  *r1 = static_cast<std::int64_t>(std::isnan(b) ? first - 1 : std::clamp(b, first - 1, last));
}

// Column offset (from first_col) of the cell holding map x, limited to
// -1..width so that it converts safely.
inline std::int64_t ColumnOffsetOf(const KIF_HEAD& h, std::int64_t width, double x) {
  const double c = std::trunc((x - h.origin_x) / h.cell_x + 0.5) - h.first_col;
  if (!(c >= 0)) return -1;
  return c > static_cast<double>(width) ? width : static_cast<std::int64_t>(c);
}

}  // namespace kif
