// Painting of processed batches into the mosaic file.
#include "mosaic/batch_paint.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "gis/raster/kif_chain.h"
#include "mosaic/ping_batch.h"
#include "platform/base/file.h"
#include "platform/base/msgbox.h"

namespace mosaic {
namespace {

constexpr double kDegToRad = 0.017453292519944444;
constexpr int kMaxGapCells = 1001;
constexpr std::int64_t kTileHead = kif::kTileHeadBytes;

int WriteFailed() {
  MessageBox(nullptr, "unable to write file", "mosaic", MB_OK);
  return kPaintWriteFailed;
}

// Finds the last whole record of the file's tile chain: it becomes the
// `prev` of the next new tile, which goes where that record ends. False
// when the file has no chain that lies inside it (kif::TileChainStart).
bool FindChainEnd(MosaicPainter* p) {
  if (p->paint_file < 0) return false;
  const std::int64_t start = kif::TileChainStart(p->header_image, plat::DescriptorSize(p->paint_file));
  kif::ChainEnd found;
  if (start < 0 || !kif::FindChainEnd(p->paint_file, start, &found)) return false;
  p->last_tile_offset =
      static_cast<std::int32_t>(std::min<std::int64_t>(found.last, std::numeric_limits<std::int32_t>::max()));
  p->chain_end = found.end;
  return true;
}

// Forgets the current tile; after a failure the chain is looked up afresh.
void DropTile(MosaicPainter* p, bool failed) {
  p->tile_header_image.size = 0;
  p->tile_buffer.reset();
  if (failed) p->chain_end = -1;
}

// A tile's line of `cols` samples of `bps` bytes fits its 32-bit field.
bool TileLineFits(std::int64_t cols, std::int32_t bps) {
  const std::int64_t bytes = cols * bps;
  return bytes >= std::numeric_limits<std::int32_t>::min() && bytes <= std::numeric_limits<std::int32_t>::max();
}

// 5 x 5 median fill of empty cells surrounded on at least three quadrants.
void FillHoles(std::uint8_t* grid, std::uint8_t* copy, int cols, int rows) {
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  std::memcpy(copy, grid, cells);
  for (int r = 2; r < rows - 2; ++r) {
    for (int c = 2; c < cols - 2; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * cols + c;
      if (grid[at] != 0) continue;
      std::uint8_t values[25];
      int n = 0;
      unsigned quadrants = 0;
      for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
          const std::uint8_t v = copy[at + static_cast<std::ptrdiff_t>(dr) * cols + dc];
          if (v == 0) continue;
          values[n++] = v;
          quadrants |= 1u << ((dr < 0 ? 0 : 2) + (dc < 0 ? 0 : 1));
        }
      }
      if (__builtin_popcount(quadrants) < 3) continue;
      std::sort(values, values + n);
      grid[at] = values[(n - 1) / 2];
    }
  }
}

// A window cell of a map point, as doubles (may lie far outside).
struct Cell {
  double c, r;
};

// Mean of the non-zero samples at i - 1 to i + 1.
double LocalMean(const std::uint8_t* s, int n, int i) {
  int sum = 0, count = 0;
  for (int k = std::max(0, i - 1); k <= std::min(n - 1, i + 1); ++k) {
    if (s[k] != 0) {
      sum += s[k];
      ++count;
    }
  }
  return count == 0 ? 0 : static_cast<double>(sum) / count;
}

}  // namespace

int AccumulateCell(std::uint8_t* grid, std::uint8_t* hits, int c, int r, int cols, std::uint8_t v) {
  const std::size_t i = static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
  if (hits[i] == 0) {
    grid[i] = v;
    hits[i] = 1;
  } else if (hits[i] < 255) {
    grid[i] = static_cast<std::uint8_t>(std::trunc((hits[i] * static_cast<double>(grid[i]) + v) / (hits[i] + 1) + 0.5));
    hits[i] += 1;
  }
  return 0;
}

int PaintBatch(MosaicContext* ctx, MOSAIC_SETUP* settings, MosaicPainter* painter, double* x_min, double* x_max,
               double* y_min, double* y_max) {
  if (ctx->process_bytes == 0) return 0;
  const BatchBox box = ctx->processed_box;
  const std::int64_t window = std::int64_t{box.cols} * box.rows;
  if (box.cols <= 0 || box.rows <= 0 || window > static_cast<std::int64_t>(ctx->grid.size())) return 0;
  std::uint8_t* grid = ctx->grid.data();
  std::uint8_t* hits = ctx->hits.data();
  // Only the window is painted, so only the window is cleared.
  std::memset(grid, 0, static_cast<std::size_t>(window));
  std::memset(hits, 0, static_cast<std::size_t>(window));

  const double ox = settings->origin_x, oy = settings->origin_y;
  const double cx = settings->cell_x, cy = settings->cell_y;
  auto cell_of = [&](double x, double y) {
    return Cell{std::trunc((x - ox) / cx + 0.5) - box.first_col, std::trunc((oy - y) / cy + 0.5) - box.first_row};
  };
  auto inside = [&](const Cell& k) { return k.c >= 0 && k.c < box.cols && k.r >= 0 && k.r < box.rows; };

  const std::uint8_t* batch = ctx->process_batch.data();
  bool have_prev = false;
  PING_BATCH_ENTRY prev{};
  const std::uint8_t* prev_samples = nullptr;
  for (int k = 0; k < ctx->sorted_count; ++k) {
    const std::int32_t offset = ctx->sort_table[static_cast<std::size_t>(k)].offset;
    const PING_BATCH_ENTRY e = EntryAt(batch, offset);
    if (std::isnan(e.x) || std::isnan(e.y)) continue;
    const std::uint8_t* s = batch + offset + kEntryHeadBytes;
    const int n = e.samples;
    // With both sides the nadir lies between the port half's last pixel and
    // the starboard half's first, half a pixel from each.
    const double centre = e.sides == kPortSide ? n - 1.0 : e.sides == kStarboardSide ? 0.0 : (n - 1) / 2.0;
    const double h = e.heading * kDegToRad;
    const double ch = std::cos(h), sh = std::sin(h);
    const bool gap = ctx->gap_fill != 0 && have_prev && prev.sides == e.sides &&
                     prev.pixel_spacing == e.pixel_spacing;
    const double pch = std::cos(prev.heading * kDegToRad), psh = std::sin(prev.heading * kDegToRad);
    bool have_last = false;
    Cell last{0, 0};
    for (int i = 0; i < n; ++i) {
      const std::uint8_t v = s[i];
      if (v == 0) continue;
      const double l = (i - centre) * static_cast<double>(e.pixel_spacing);
      const Cell cur = cell_of(e.x + l * ch, e.y - l * sh);
      if (have_last && cur.c == last.c && cur.r == last.r) continue;
      have_last = true;
      last = cur;
      if (!inside(cur)) continue;
      const int c = static_cast<int>(cur.c), r = static_cast<int>(cur.r);
      if (gap && i < prev.samples && prev_samples[i] != 0) {
        const Cell from = cell_of(prev.x + l * pch, prev.y - l * psh);
        const bool far_apart = std::fabs(cur.c - from.c) > 1 || std::fabs(cur.r - from.r) > 1;
        const bool addressable = std::fabs(from.c) < 1e9 && std::fabs(from.r) < 1e9;
        if (far_apart && addressable) {
          const double H = LocalMean(prev_samples, prev.samples, i);
          const double J = LocalMean(s, n, i);
          const std::int64_t c0 = static_cast<std::int64_t>(from.c), r0 = static_cast<std::int64_t>(from.r);
          const std::int64_t dc = c - c0, dr = r - r0;
          const double length = std::hypot(static_cast<double>(dc), static_cast<double>(dr));
          auto plot = [&](std::int64_t lc, std::int64_t lr) {
            if (lc < 0 || lc >= box.cols || lr < 0 || lr >= box.rows) return;
            const double t = std::hypot(static_cast<double>(lc - c0), static_cast<double>(lr - r0)) / length;
            const double value = std::trunc((1 - t) * H + t * J + 0.5);
            AccumulateCell(grid, hits, static_cast<int>(lc), static_cast<int>(lr), box.cols,
                           static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)));
          };
          if (std::llabs(dr) < std::llabs(dc)) {
            const std::int64_t lo = std::min<std::int64_t>(c0, c), hi = std::max<std::int64_t>(c0, c);
            for (std::int64_t col = lo; col <= hi && col - lo < kMaxGapCells; ++col) {
              plot(col, r0 + (col - c0) * dr / dc);
            }
          } else {
            const std::int64_t lo = std::min<std::int64_t>(r0, r), hi = std::max<std::int64_t>(r0, r);
            for (std::int64_t row = lo; row <= hi && row - lo < kMaxGapCells; ++row) {
              plot(c0 + (row - r0) * dc / dr, row);
            }
          }
          continue;
        }
      }
      AccumulateCell(grid, hits, c, r, box.cols, v);
    }
    prev = e;
    prev_samples = s;
    have_prev = true;
  }

  const int rc = WriteMosaicTile(settings, painter, grid, hits, box, ctx->gap_fill, ctx->processed_swath);
  if (rc != 0 && ctx->paint_result == 0) ctx->paint_result = rc;
  const double fcx = settings->cell_x, fcy = settings->cell_y;
  *x_min = box.first_col * fcx + settings->origin_x;
  *x_max = (static_cast<double>(box.first_col) + box.cols) * fcx + settings->origin_x;
  *y_max = settings->origin_y - box.first_row * fcy;
  *y_min = settings->origin_y - (static_cast<double>(box.first_row) + box.rows) * fcy;
  return rc;
}

int WriteMosaicTile(MOSAIC_SETUP* settings, MosaicPainter* painter, std::uint8_t* grid, std::uint8_t* hits,
                    const BatchBox& box, int gap_fill, double swath) {
  KIF_HEAD& h = painter->header_image;
  const std::int32_t w_last_row = box.first_row + box.rows - 1;
  const std::int32_t w_last_col = box.first_col + box.cols - 1;
  const bool first_batch = h.first_row == 0 && h.last_row == 0;
  if (first_batch) {
    painter->last_tile_offset = 0;
    painter->tile_header_image = KIF_TILE_HEAD{};
  }
  // Where the window goes, that its record fits a tile and the file's 2 GiB
  // and that there is memory for it are settled before anything is grown or
  // written: a file that cannot take the window is left as it was, and the
  // header claims no extent that no tile covers.
  if (painter->tile_header_image.size == 0 && painter->chain_end < 0 && !FindChainEnd(painter)) {
    DropTile(painter, true);
    return WriteFailed();
  }
  if (!TileLineFits(box.cols, h.bytes_per_sample)) return WriteFailed();
  const std::int32_t bps = h.bytes_per_sample;
  KIF_TILE_HEAD& cur = painter->tile_header_image;
  const bool new_tile = cur.size == 0;
  // The record: a new tile of exactly the window appended to the chain, or
  // the current tile grown to the union of itself and the window, which
  // replaces the chain's last record in place.
  KIF_TILE_HEAD t = cur;
  std::int64_t offset = painter->last_tile_offset;
  if (new_tile) {
    t = KIF_TILE_HEAD{};
    t.first_col = box.first_col;
    t.last_col = w_last_col;
    t.first_row = box.first_row;
    t.last_row = w_last_row;
    t.prev = painter->last_tile_offset;
    offset = painter->chain_end;
  } else {
    t.first_row = std::min(cur.first_row, box.first_row);
    t.last_row = std::max(cur.last_row, w_last_row);
    t.first_col = std::min(cur.first_col, box.first_col);
    t.last_col = std::max(cur.last_col, w_last_col);
  }
  const std::int64_t width = std::int64_t{t.last_col} - t.first_col + 1;
  const std::int64_t height = std::int64_t{t.last_row} - t.first_row + 1;
  const std::int64_t size = width * height + kTileHead;
  if (!kif::TileAppendFits(offset, size) || !TileLineFits(width, bps)) {
    if (!new_tile) DropTile(painter, false);
    return WriteFailed();
  }
  // A chain never ends beyond the file: one cut short since its end was
  // found is looked up afresh by the next batch.
  const std::int64_t length = plat::DescriptorSize(painter->paint_file);
  if (length < 0 || offset > length) {
    DropTile(painter, true);
    return WriteFailed();
  }
  t.line_bytes = static_cast<std::int32_t>(width * bps);
  std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
  if (!record) {
    DropTile(painter, false);
    return WriteFailed();
  }

  if (!first_batch) {
    h.first_row = std::min(h.first_row, box.first_row);
    h.last_row = std::max(h.last_row, w_last_row);
    h.first_col = std::min(h.first_col, box.first_col);
    h.last_col = std::max(h.last_col, w_last_col);
  } else {
    h.first_row = box.first_row;
    h.last_row = w_last_row;
    h.first_col = box.first_col;
    h.last_col = w_last_col;
  }

  const double cx = settings->cell_x, cy = settings->cell_y;
  settings->first_row = h.first_row;
  settings->last_row = h.last_row;
  settings->first_col = h.first_col;
  settings->last_col = h.last_col;
  settings->y_max = settings->origin_y - h.first_row * cy;
  settings->y_min = settings->origin_y - h.last_row * cy;
  settings->x_min = h.first_col * cx + settings->origin_x;
  settings->x_max = h.last_col * cx + settings->origin_x;
  settings->width = settings->x_max - settings->x_min;
  settings->height = settings->y_max - settings->y_min;

  int rc = 0;
  if (!plat::WriteExactAt(painter->paint_file, 0, &h, sizeof h)) rc = WriteFailed();

  if (gap_fill != 0 && box.rows > 4 && box.cols > 4) FillHoles(grid, hits, box.cols, box.rows);

  std::uint8_t* cells = record.get() + kTileHead;
  if (new_tile) {
    std::memcpy(cells, grid, static_cast<std::size_t>(size - kTileHead));
  } else {
    // Each row of the grown tile is written once: the old tile's row with
    // zeros around it, or zeros; then the window's cells that hold data.
    const std::int64_t old_cols = std::int64_t{cur.last_col} - cur.first_col + 1;
    const std::int64_t left = std::int64_t{cur.first_col} - t.first_col;
    const std::int64_t right = width - left - old_cols;
    const std::uint8_t* old_cells = painter->tile_buffer.get() + kTileHead;
    for (std::int64_t r = 0; r < height; ++r) {
      std::uint8_t* row = cells + r * width;
      const std::int64_t old_r = r + t.first_row - cur.first_row;
      if (old_r < 0 || old_r > std::int64_t{cur.last_row} - cur.first_row) {
        std::memset(row, 0, static_cast<std::size_t>(width));
        continue;
      }
      std::memset(row, 0, static_cast<std::size_t>(left));
      std::memcpy(row + left, old_cells + old_r * old_cols, static_cast<std::size_t>(old_cols));
      std::memset(row + left + old_cols, 0, static_cast<std::size_t>(right));
    }
    for (std::int64_t r = 0; r < box.rows; ++r) {
      std::uint8_t* dst = cells + (r + box.first_row - t.first_row) * width + (box.first_col - t.first_col);
      const std::uint8_t* src = grid + r * box.cols;
      for (std::int32_t c = 0; c < box.cols; ++c) {
        if (src[c] != 0) dst[c] = src[c];
      }
    }
  }
  if (!kif::AppendTile(painter->paint_file, offset, t.prev, &t, cells, static_cast<std::size_t>(size - kTileHead))) {
    DropTile(painter, true);
    return WriteFailed();
  }
  std::memcpy(record.get(), &t, sizeof t);
  painter->last_tile_offset = static_cast<std::int32_t>(offset);
  painter->chain_end = offset + size;
  cur = t;
  // A tile larger than the square of the swath is closed: the next batch
  // starts a new one. A new tile stays open.
  if (!new_tile && swath * swath < static_cast<double>(height) * static_cast<double>(width) * h.cell_x * h.cell_x) {
    DropTile(painter, false);
  } else {
    painter->tile_buffer = std::move(record);
  }
  return rc;
}

}  // namespace mosaic
