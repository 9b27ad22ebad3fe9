// QAF renderer: pixel-interleaved rows read segment by segment, the drawn
// channel's sample picked out of each cell through a column map.
//
// The work buffer holds the background sample first and file samples behind
// it, so that column-map entry 0 (no cell of the file) reads the background
// and entry e the e-th sample of the segment read. A segment that does not
// fit is read in pieces.
#include "gis/display/qaf_render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/image_io.h"
#include "gis/display/src/raster_values.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_open.h"
#include "gis/raster/qaf_file.h"

using namespace krv;

namespace {

constexpr int kMaxWork = 0x7ffffff0;

int ReadAt(plat::File& f, std::int64_t at, void* out, std::size_t n) {
  return at >= 0 && f.readExactAt(static_cast<std::uint64_t>(at), out, n) == plat::FileStatus::Ok ? 0 : kErrAppIo;
}

}  // namespace

extern "C" {

KRV_API int QAF_DISP(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size) {
  if (ctx == nullptr) return kErrImageContext;
  plat::File file;
  const std::string name = kif::CopyPath(path);
  if (name.empty() || file.open(name, plat::OpenMode::Read) != plat::FileStatus::Ok) return kErrAppOpen;
  tagQAF_HEAD h;
  if (ReadAt(file, 0, &h, sizeof h) != 0) return kErrAppIo;
  if (std::memcmp(h.banner, qaf::kBanner, sizeof h.banner) != 0) return kErrAppNotApp;
  if (channel < 1 || channel > h.n_channels) return kErrBadParam;
  tagQAF_CHANHEAD chan;
  if (ReadAt(file, std::int64_t{h.chan_offset} + std::int64_t{channel - 1} * h.chan_size, &chan, sizeof chan) != 0) {
    return kErrAppIo;
  }

  // A sample type outside the table (or a sample size that does not match
  // it) has no display values: such a file is drawn transparent.
  display::ValueMapper mapper;
  const int bps = qaf::SampleBytes(h.sample_type);
  if (bps == 0 || h.bytes_per_sample != bps || !mapper.ForQaf(h.sample_type, chan.valid_min, chan.valid_max)) return 0;
  const std::int64_t bytes = std::min(size, kMaxWork) & ~7;
  if (buf == nullptr || bytes < 2 * bps) return kErrBadParam;
  auto* work = static_cast<unsigned char*>(buf);
  mapper.Background(work);
  const std::int64_t capacity = bytes - bps;

  const display::FileGrid grid = display::GridOf(h.coord_kind, h.origin_x, h.origin_y, h.cell_x, h.cell_y);
  if (!(grid.cell_x > 0) || !(grid.cell_y > 0) || h.last_col < h.first_col || h.last_row < h.first_row) return 0;
  const display::Edges e = display::EdgesOf(grid, h.first_col, h.last_col, h.first_row, h.last_row);
  if (!display::SetDrawArea(ctx)) return 0;
  if (e.right < ctx->view_xmin || e.left > ctx->view_xmax) return 0;

  // Column map: the 1-based file column under each window column, 0 for none.
  const int width = ctx->width;
  if (width <= 0) return 0;
  std::unique_ptr<std::int32_t[]> colmap(new (std::nothrow) std::int32_t[static_cast<std::size_t>(width)]());
  if (!colmap) return kErrNoMemory;
  const std::int64_t ncols = std::int64_t{h.last_col} - h.first_col + 1;
  std::int64_t cmin = ncols + 1, cmax = 0;
  double x = ctx->view_xmin;
  for (int j = std::max(ctx->area_x0, 0); j <= ctx->win_x1 && j < width; ++j, x += ctx->view_px) {
    if (x < e.left) continue;
    if (x >= e.right || x >= ctx->view_xmax) break;
    const std::int64_t c = std::clamp<std::int64_t>(static_cast<std::int64_t>((x - e.left) / grid.cell_x) + 1, 1, ncols);
    colmap[j] = static_cast<std::int32_t>(c);
    cmin = std::min(cmin, c);
    cmax = std::max(cmax, c);
  }
  if (cmax == 0) return 0;
  // Entries into the segment live in the 32-bit column map.
  if ((cmax - cmin + 1) * h.n_channels > std::numeric_limits<std::int32_t>::max()) return kErrAppIo;

  // The row segment cmin..cmax and the entries into it.
  const std::int64_t cell_bytes = std::int64_t{h.n_channels} * bps;
  const std::int64_t seg_bytes = (cmax - cmin + 1) * cell_bytes;
  const std::int64_t seg_start = kif::Saturate(kif::Wide{cmin - 1} * cell_bytes);
  for (int j = 0; j < width; ++j) {
    if (colmap[j] != 0) colmap[j] = static_cast<std::int32_t>((colmap[j] - cmin) * h.n_channels + channel);
  }

  // The converted line is kept apart from the line handed to IMAGE_IO,
  // which returns composited values in its buffer.
  std::unique_ptr<std::uint8_t[]> line(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width)]());
  std::unique_ptr<std::uint8_t[]> sent(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width)]());
  if (!line || !sent) return kErrNoMemory;
  const int tag = display::LineTag(entry, 2, planes);
  const bool whole_rows = seg_bytes <= capacity;
  const std::int64_t last_r = std::int64_t{h.last_row} - h.first_row;
  std::int64_t prev_r = -1;
  double y = ctx->view_ymax;
  for (int i = std::max(ctx->area_y0, 0); i <= ctx->win_y1; ++i, y -= ctx->view_py) {
    if (int stop = STOPIT(ctx); stop != 0) return stop;
    if (y <= ctx->view_ymin) break;
    if (y > e.top) continue;
    if (y < e.bottom) break;
    const std::int64_t r = static_cast<std::int64_t>((e.top - y) / grid.cell_y);
    if (r > last_r) break;
    const std::int64_t row_at = kif::Saturate(kif::Wide{h.data_offset} + kif::Wide{r} * h.line_bytes + seg_start);
    if (whole_rows) {
      if (r != prev_r) {
        if (ReadAt(file, row_at, work + bps, static_cast<std::size_t>(seg_bytes)) != 0) return kErrAppIo;
        for (int j = 0; j < width; ++j) line[j] = mapper.Map(work + std::int64_t{colmap[j]} * bps);
      }
    } else {
      int j = 0;
      for (std::int64_t p = 0; p < seg_bytes; p += capacity) {
        if (int stop = STOPIT(ctx); stop != 0) return stop;
        const std::int64_t n = std::min(capacity, seg_bytes - p);
        if (ReadAt(file, row_at + p, work + bps, static_cast<std::size_t>(n)) != 0) return kErrAppIo;
        const std::int64_t before = p / bps;  // samples of the segment in earlier pieces
        const std::int64_t end = before + n / bps;
        for (; j < width; ++j) {
          const std::int64_t k = colmap[j];
          if (k > end) break;
          line[j] = mapper.Map(k == 0 ? work : work + (k - before) * bps);
        }
      }
    }
    prev_r = r;
    std::memcpy(sent.get(), line.get(), static_cast<std::size_t>(width));
    if (IMAGE_IO(ctx, IMAGE_IO_WRITE, tag, i, 0, width, sent.get()) < 0) return kErrImageContext;
  }
  return 0;
}

}  // extern "C"
