// KIF renderers: strip and tiled files through one tile walk, and seismic
// profile files trace by trace.
//
// The draw area's rows are collected in an output raster of `width` bytes
// per row and sent to the window at the end, one IMAGE_IO call per row that
// received file cells. A strip file is one tile covering the whole image;
// the tiles of a tiled file are drawn in chain order, each writing only the
// display values of its samples that lie in the valid range, so that later
// tiles cover earlier ones except where they hold no data.
#include "gis/display/raster_render.h"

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
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_open.h"

using namespace krv;
using krv::display::Edges;
using krv::display::FileGrid;
using krv::display::ValueMapper;

namespace {

constexpr int kMaxWork = 0x7ffffff0;

// Most bytes between two rows of a tile that one read takes along rather
// than making a second read.
constexpr std::int64_t kBatchGapBytes = std::int64_t{32} << 10;
constexpr std::int64_t kFarOffset = std::numeric_limits<std::int64_t>::max() / 2;

// The map rectangle of KIF_DISP2 and KIF_DISP_SEIS.
struct Rect {
  double x0, x1, y0, y1;
};

// One channel of an open KIF file, ready to be drawn.
struct Source {
  kif::OpenFile f;
  KIF_CHAN_HEAD chan{};
  ValueMapper mapper;
  FileGrid grid{};
  int channel = 1;
  int stride = 1;         // file bytes per sample
  int tag = 0;
  bool drawable = false;  // the channel's samples have display values
};

int OpenSource(const char* path, int channel, int entry, int planes, Source& s) {
  if (int rc = kif::OpenChannel(path, plat::OpenMode::Read, channel, s.f, &s.chan); rc != 0) return rc;
  const KIF_HEAD& h = s.f.head;
  s.channel = channel;
  s.stride = h.bytes_per_sample;
  const bool scaled = s.chan.scaled == 1 && s.chan.scale_divisor != 0.0;
  const int kind = s.chan.has_database != 0 ? 3 : (s.chan.data_type == 1 && !scaled ? 1 : 2);
  s.tag = display::LineTag(entry, kind, planes);
  s.grid = display::GridOf(h.coord_kind, h.origin_x, h.origin_y, h.cell_x, h.cell_y);
  const kif::TypeInfo* type = kif::FindValueType(s.chan.data_type);
  // Channels of types without values, or whose samples would not fit the
  // file's sample size, and grids without a cell size draw nothing.
  s.drawable = type != nullptr && s.stride >= type->bytes && s.stride <= 8 && s.grid.cell_x > 0 &&
               s.grid.cell_y > 0 && s.mapper.ForKif(s.chan.data_type, s.chan.valid_min, s.chan.valid_max);
  return 0;
}

// The draw area's rows: display values, and a flag per row that received cells.
struct Raster {
  int width = 0;
  int rows = 0;
  std::unique_ptr<std::uint8_t[]> px;
  std::unique_ptr<std::uint8_t[]> flags;
  std::unique_ptr<std::int32_t[]> colmap;  // per window column; -1 = no cell

  // The tile walk fills every row it flags completely the first time it
  // touches it, so its rows need not be cleared; `cleared` asks for rows of
  // zeros for renderers that write single pixels.
  int Allocate(int w, int h, bool cleared) {
    width = w;
    rows = h;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    px.reset(cleared ? new (std::nothrow) std::uint8_t[n]() : new (std::nothrow) std::uint8_t[n]);
    flags.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(h)]());
    colmap.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(w)]);
    return px && flags && colmap ? 0 : kErrNoMemory;
  }
  std::uint8_t* Row(int k) { return px.get() + static_cast<std::size_t>(k) * width; }

  // Sends every flagged row; -5 when IMAGE_IO refuses one.
  int Send(IMAGE_CONTEXT* ctx, int tag) {
    for (int k = 0; k < rows; ++k) {
      if (flags[k] != 0 && IMAGE_IO(ctx, IMAGE_IO_WRITE, tag, ctx->area_y0 + k, 0, width, Row(k)) < 0) {
        return kErrImageContext;
      }
    }
    return 0;
  }
};

// A rectangle of cells and where its channel's rows lie in the file.
struct Tile {
  std::int64_t first_col, last_col, first_row, last_row;
  std::int64_t first_line;  // offset of the first row's line of the channel
  std::int64_t row_step;    // bytes from one row's line to the next
};

// The work buffer: file bytes of one row segment, in pieces of `capacity`
// bytes (a multiple of the sample size).
struct Work {
  unsigned char* data;
  std::int64_t capacity;
};

// Column index of x in cells of width `cell` from `left`, within 0..n-1.
std::int64_t CellIndex(double x, double left, double cell, std::int64_t n) {
  const auto c = static_cast<std::int64_t>((x - left) / cell);
  return std::clamp<std::int64_t>(c, 0, n - 1);
}

// Display values of window columns j..end-1 of a row from the samples read
// into `data`, whose first sample is sample `first` of the row segment. A
// fresh row (not yet touched by this render) takes every value, 0 included;
// a row that earlier tiles drew keeps its pixels where the value is 0.
template <class Lookup>
void MapColumns(std::uint8_t* row, const std::int32_t* colmap, int j, int end, const unsigned char* data,
                std::int64_t first, std::int64_t stride, bool fresh, Lookup lookup) {
  if (fresh) {
    for (; j < end; ++j) row[j] = lookup(data + (colmap[j] - first) * stride);
  } else {
    for (; j < end; ++j) {
      const std::uint8_t v = lookup(data + (colmap[j] - first) * stride);
      row[j] = v != 0 ? v : row[j];
    }
  }
}

// MapColumns with the lookup suited to the channel: the mapper's table for
// 8- and 16-bit samples, the general mapping for wider ones.
void MapSpan(const ValueMapper& m, std::uint8_t* row, const std::int32_t* colmap, int j, int end,
             const unsigned char* data, std::int64_t first, std::int64_t stride, bool fresh) {
  const std::uint8_t* table = m.Table();
  if (m.bytes() == 1) {
    if (stride == 1 && fresh) {
      // Packed 8-bit samples into a fresh row: eight columns a step, stored
      // at once.
      for (; j + 8 <= end; j += 8) {
        std::uint8_t v[8];
        for (int u = 0; u < 8; ++u) v[u] = table[data[colmap[j + u] - first]];
        std::memcpy(row + j, v, 8);
      }
    }
    MapColumns(row, colmap, j, end, data, first, stride, fresh, [table](const unsigned char* p) { return table[*p]; });
  } else if (m.bytes() == 2) {
    MapColumns(row, colmap, j, end, data, first, stride, fresh, [table](const unsigned char* p) {
      std::uint16_t raw;
      std::memcpy(&raw, p, 2);
      return table[raw];
    });
  } else {
    MapColumns(row, colmap, j, end, data, first, stride, fresh, [&m](const unsigned char* p) { return m.Map(p); });
  }
}

// The end of one read from `line`, the segment of tile row r under window
// row k: it goes on over the segments of the following rows the view shows
// while the bytes between them stay few and all fit `capacity` bytes.
template <class RowAt, class LineOf>
std::int64_t BatchEnd(int k, std::int64_t r, int rows, std::int64_t line, std::int64_t seg_bytes,
                      std::int64_t capacity, RowAt row_at, LineOf line_of) {
  std::int64_t end = line + seg_bytes;
  for (int k2 = k + 1; k2 < rows; ++k2) {
    const std::int64_t r2 = row_at(k2);
    if (r2 == -2) break;
    if (r2 < 0 || r2 == r) continue;
    const std::int64_t next = line_of(r2);
    if (next - end > kBatchGapBytes || next - line > capacity - seg_bytes) break;
    end = next + seg_bytes;
  }
  return end;
}

// Display values of a row segment larger than the work buffer, read in
// pieces of the buffer's size.
int DrawInPieces(IMAGE_CONTEXT* ctx, Source& s, std::int64_t line, std::int64_t seg_bytes, std::uint8_t* row,
                 const std::int32_t* colmap, int jfirst, int jlast, bool fresh, const Work& work) {
  const std::int64_t stride = s.stride;
  int j = jfirst;
  for (std::int64_t p = 0; p < seg_bytes; p += work.capacity) {
    if (p > 0) {
      if (int stop = STOPIT(ctx); stop != 0) return stop;
    }
    const std::int64_t n = std::min(work.capacity, seg_bytes - p);
    if (kif::ReadAt(s.f.file, line + p, work.data, static_cast<std::size_t>(n)) != 0) return kErrImageIo;
    const std::int64_t first = p / stride;
    const std::int64_t end = first + n / stride;
    // The columns whose samples this piece holds.
    int j_end = jlast + 1;
    if (p + n < seg_bytes) {
      j_end = j;
      while (j_end <= jlast && colmap[j_end] < end) ++j_end;
    }
    MapSpan(s.mapper, row, colmap, j, j_end, work.data, first, stride, fresh);
    j = j_end;
  }
  return 0;
}

int DrawTile(IMAGE_CONTEXT* ctx, Source& s, const Tile& t, const Rect* rect, Raster& out, const Work& work) {
  const Edges e = display::EdgesOf(s.grid, t.first_col, t.last_col, t.first_row, t.last_row);
  if (e.right <= ctx->view_xmin || e.left > ctx->view_xmax || e.bottom >= ctx->view_ymax ||
      e.top < ctx->view_ymin) {
    return 0;
  }
  // Columns: the tile column under each window column. Map x grows with
  // the window column, so the columns on the tile (and in the rectangle)
  // are one run jfirst..jlast, and their tile columns never decrease.
  const std::int64_t ncols = t.last_col - t.first_col + 1;
  const std::int64_t nrows = t.last_row - t.first_row + 1;
  // Column indices live in the 32-bit column map.
  if (ncols > std::numeric_limits<std::int32_t>::max()) return kErrImageIo;
  std::int64_t cmin = ncols, cmax = -1;
  int jfirst = -1, jlast = -1;
  std::int32_t* colmap = out.colmap.get();
  for (int j = std::max(ctx->area_x0, 0); j <= ctx->win_x1 && j < out.width; ++j) {
    const double x = ctx->view_xmin + (j - ctx->area_x0) * ctx->view_px;
    const bool on = x >= e.left && x < e.right && (rect == nullptr || (x >= rect->x0 && x < rect->x1));
    if (!on) {
      if (jfirst >= 0) break;
      continue;
    }
    const std::int64_t c = CellIndex(x, e.left, s.grid.cell_x, ncols);
    colmap[j] = static_cast<std::int32_t>(c);
    cmin = std::min(cmin, c);
    cmax = std::max(cmax, c);
    if (jfirst < 0) jfirst = j;
    jlast = j;
  }
  if (jfirst < 0) return 0;
  for (int j = jfirst; j <= jlast; ++j) colmap[j] -= static_cast<std::int32_t>(cmin);
  const std::int64_t stride = s.stride;
  const std::int64_t seg_bytes = (cmax - cmin + 1) * stride;
  const std::int64_t seg_start = cmin * stride;

  // The tile row under window row k: -1 above the tile (or the rectangle),
  // -2 at or below its end.
  auto row_at = [&](int k) -> std::int64_t {
    const double y = ctx->view_ymax - k * ctx->view_py;
    if (rect != nullptr && y > rect->y1) return -1;
    if (rect != nullptr && y < rect->y0) return -2;
    if (y > e.top) return -1;
    if (y <= e.bottom) return -2;
    return CellIndex(-y, -e.top, s.grid.cell_y, nrows);
  };
  auto line_of = [&](std::int64_t r) {
    return kif::Saturate(kif::Wide{t.first_line} + kif::Wide{r} * t.row_step + seg_start);
  };
  // File bytes held in the work buffer from the last batched read.
  std::int64_t held_start = 0, held_size = 0;

  // Rows, top to bottom.
  std::int64_t prev_r = -1;
  int prev_k = -2;
  for (int k = 0; k < out.rows; ++k) {
    const std::int64_t r = row_at(k);
    if (r == -1) continue;
    if (r == -2) break;
    if (int stop = STOPIT(ctx); stop != 0) return stop;
    std::uint8_t* row = out.Row(k);
    const bool fresh = out.flags[k] == 0;
    if (fresh) {
      // Columns beside the tile show nothing until a later tile draws them.
      std::memset(row, 0, static_cast<std::size_t>(jfirst));
      std::memset(row + jlast + 1, 0, static_cast<std::size_t>(out.width - jlast - 1));
    }
    if (r == prev_r && prev_k == k - 1) {
      std::memcpy(row + jfirst, out.Row(prev_k) + jfirst, static_cast<std::size_t>(jlast - jfirst + 1));
    } else if (seg_bytes <= work.capacity) {
      // A read costs about as much as copying tens of KB, so one read takes
      // the following rows the view shows as well while the bytes between
      // them stay few and all fit the work buffer.
      const std::int64_t line = line_of(r);
      // An offset no file reaches (a corrupt record) fails here, before its
      // sums could overflow.
      if (line < 0 || line > kFarOffset) return kErrImageIo;
      if (line < held_start || line + seg_bytes > held_start + held_size) {
        const std::int64_t end = BatchEnd(k, r, out.rows, line, seg_bytes, work.capacity, row_at, line_of);
        held_size = 0;
        if (kif::ReadAt(s.f.file, line, work.data, static_cast<std::size_t>(end - line)) != 0) return kErrImageIo;
        held_start = line;
        held_size = end - line;
      }
      MapSpan(s.mapper, row, colmap, jfirst, jlast + 1, work.data + (line - held_start), 0, stride, fresh);
    } else {
      const int rc = DrawInPieces(ctx, s, line_of(r), seg_bytes, row, colmap, jfirst, jlast, fresh, work);
      if (rc != 0) return rc;
    }
    out.flags[k] = 1;
    prev_r = r;
    prev_k = k;
  }
  return 0;
}

// The tile record at `pos` of a tiled file as a Tile of the drawn channel;
// -22 when its samples do not fit the record.
int TileOfRecord(const Source& s, std::int64_t pos, const KIF_TILE_HEAD& th, Tile& t) {
  const KIF_HEAD& h = s.f.head;
  const std::int64_t cols = std::int64_t{th.last_col} - th.first_col + 1;
  const std::int64_t rows = std::int64_t{th.last_row} - th.first_row + 1;
  if (cols < 1 || rows < 1 || th.line_bytes < cols * s.stride ||
      kif::kTileHeadBytes + kif::Wide{rows} * h.n_channels * th.line_bytes > th.size) {
    return kErrImageIo;
  }
  t = Tile{th.first_col, th.last_col, th.first_row, th.last_row,
           pos + kif::kTileHeadBytes + std::int64_t{s.channel - 1} * th.line_bytes,
           std::int64_t{h.n_channels} * th.line_bytes};
  return 0;
}

int DrawTiles(IMAGE_CONTEXT* ctx, Source& s, const Rect* rect, Raster& out, const Work& work) {
  const KIF_HEAD& h = s.f.head;
  if (h.line_bytes != 0) {
    const Tile strip{h.first_col, h.last_col, h.first_row, h.last_row,
                     std::int64_t{h.data_offset} + std::int64_t{s.channel - 1} * h.line_bytes,
                     std::int64_t{h.n_channels} * h.line_bytes};
    return DrawTile(ctx, s, strip, rect, out, work);
  }
  // A record still being appended ends the chain.
  kif::TileChain chain(s.f.file.fd(), h.data_offset, s.f.length);
  while (chain.Next()) {
    Tile t;
    int rc = TileOfRecord(s, chain.pos(), chain.head(), t);
    if (rc == 0) rc = DrawTile(ctx, s, t, rect, out, work);
    if (rc != 0) return rc;
  }
  return chain.failed() ? kErrImageIo : 0;
}

int RenderKif(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size,
              const Rect* rect) {
  if (ctx == nullptr) return kErrImageContext;
  Source s;
  int rc = OpenSource(path, channel, entry, planes, s);
  if (rc != 0) return rc;
  if (buf == nullptr || size < 8) return kErrBadParam;
  if (!s.drawable || !display::SetDrawArea(ctx)) return 0;
  const int rows = ctx->area_y1 - ctx->area_y0 + 1;
  if (rows <= 0 || ctx->width <= 0) return 0;
  Raster out;
  if (out.Allocate(ctx->width, rows, false) != 0) return kErrNoMemory;
  const std::int64_t bytes = std::min(size, kMaxWork) & ~7;
  const Work work{static_cast<unsigned char*>(buf), bytes / s.stride * s.stride};
  rc = DrawTiles(ctx, s, rect, out, work);
  if (rc != 0) return rc;
  return out.Send(ctx, s.tag);
}

// One trace of a seismic profile file: its rows and its samples.
struct Trace {
  std::int64_t index = -1;
  std::int64_t first_row = 0, rows = 0;
  double top = 0, bottom = 0;
};

int ReadTrace(Source& s, std::int64_t index, std::int32_t record_size, unsigned char* data, Trace& t) {
  const std::int64_t at = kif::SeismicTraceOffset(s.f.head, s.f.head.first_col + index, record_size);
  KIF_TILE_HEAD th;
  if (kif::ReadAt(s.f.file, at, &th, sizeof th) != 0) return kErrImageIo;
  const std::int64_t rows = std::int64_t{th.last_row} - th.first_row + 1;
  if (rows < 1 || rows * s.stride > record_size - kif::kTileHeadBytes) return kErrImageIo;
  if (kif::ReadAt(s.f.file, at + kif::kTileHeadBytes, data, static_cast<std::size_t>(rows * s.stride)) != 0) {
    return kErrImageIo;
  }
  const Edges e = display::EdgesOf(s.grid, 0, 0, th.first_row, th.last_row);
  t = Trace{index, th.first_row, rows, e.top, e.bottom};
  return 0;
}

}  // namespace

extern "C" {

KRV_API int CheckSeismicFileFormat(const char* path) {
  // Only the layout and the first channel's name decide, whatever the
  // file's version or limits: a file that is no drawable KIF 3.1 image is
  // refused by the renderer it is then given to, which opens it checked.
  kif::OpenFile f;
  const int rc = kif::OpenKif(kif::CopyPath(path), plat::OpenMode::Read, f, false);
  if (rc != 0) return rc;
  if (f.head.line_bytes != 0) return 0;
  KIF_CHAN_HEAD chan;
  if (kif::ReadAt(f.file, kif::ChanBlockOffset(f.head, 1), &chan, sizeof chan) != 0) return kErrImageIo;
  return chan.kind_name[0] == 'P' && chan.kind_name[1] == 'R' ? 1 : 0;
}

KRV_API int KIF_DISP(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size) {
  return RenderKif(ctx, planes, path, channel, entry, buf, size, nullptr);
}

KRV_API int KIF_DISP2(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf, int size,
                      double x0, double x1, double y0, double y1) {
  const Rect rect{x0, x1, y0, y1};
  return RenderKif(ctx, planes, path, channel, entry, buf, size, &rect);
}

KRV_API int KIF_DISP_EXT(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, void* buf,
                         int size, double x0, double x1, double y0, double y1) {
  if (CheckSeismicFileFormat(path) == 1) return KIF_DISP_SEIS(ctx, planes, path, channel, entry, x0, x1, y0, y1);
  if (x0 == 0 && x1 == 0 && y0 == 0 && y1 == 0) return KIF_DISP(ctx, planes, path, channel, entry, buf, size);
  return KIF_DISP2(ctx, planes, path, channel, entry, buf, size, x0, x1, y0, y1);
}

KRV_API int KIF_DISP_SEIS(IMAGE_CONTEXT* ctx, int planes, const char* path, int channel, int entry, double x0,
                          double x1, double y0, double y1) {
  if (ctx == nullptr) return kErrImageContext;
  Source s;
  int rc = OpenSource(path, channel, entry, planes, s);
  if (rc != 0) return rc;
  if (!s.drawable || !display::SetDrawArea(ctx)) return 0;
  const int rows = ctx->area_y1 - ctx->area_y0 + 1;
  if (rows <= 0 || ctx->width <= 0) return 0;
  Raster out;
  if (out.Allocate(ctx->width, rows, true) != 0) return kErrNoMemory;
  const KIF_HEAD& h = s.f.head;
  KIF_TILE_HEAD first;
  if (kif::ReadAt(s.f.file, h.data_offset, &first, sizeof first) != 0) return kErrImageIo;
  if (first.size <= kif::kTileHeadBytes || std::int64_t{h.data_offset} + first.size > s.f.length) return kErrImageIo;
  std::unique_ptr<unsigned char[]> samples(new (std::nothrow) unsigned char[first.size - kif::kTileHeadBytes]);
  if (!samples) return kErrNoMemory;

  const bool use_rect = x0 != 0 && x1 != 0 && y0 != 0 && y1 != 0;
  const Edges file = display::EdgesOf(s.grid, h.first_col, h.last_col, h.first_row, h.last_row);
  if (file.right < ctx->view_xmin || file.left > ctx->view_xmax) return 0;
  if (use_rect && (x1 < ctx->view_xmin || x0 > ctx->view_xmax)) return 0;

  // Every window column from the file's left edge on shows the trace under it.
  const std::int64_t ncols = std::int64_t{h.last_col} - h.first_col + 1;
  std::int32_t* colmap = out.colmap.get();
  std::fill(colmap, colmap + out.width, -1);
  for (int j = std::max(ctx->area_x0, 0); j <= ctx->win_x1 && j < out.width; ++j) {
    const double x = ctx->view_xmin + (j - ctx->area_x0) * ctx->view_px;
    if (x < file.left || (use_rect && x < x0)) continue;
    if (x >= file.right || x >= ctx->view_xmax || (use_rect && x >= x1)) break;
    colmap[j] = static_cast<std::int32_t>(CellIndex(x, file.left, s.grid.cell_x, ncols));
  }

  Trace trace;
  for (int j = 0; j < out.width; ++j) {
    if (colmap[j] < 0) continue;
    if (colmap[j] != trace.index) {
      rc = ReadTrace(s, colmap[j], first.size, samples.get(), trace);
      if (rc != 0) return rc;
    }
    // Row k shows the trace's sample of the row under it.
    for (int k = 0; k < out.rows; ++k) {
      if (int stop = STOPIT(ctx); stop != 0) return stop;
      const double y = ctx->view_ymax - k * ctx->view_py;
      if (y > trace.top || (use_rect && y > y1)) continue;
      if (y <= trace.bottom || (use_rect && y < y0)) break;
      const std::int64_t i = CellIndex(-y, -trace.top, s.grid.cell_y, trace.rows);
      out.Row(k)[j] = s.mapper.Map(samples.get() + i * s.stride);
      out.flags[k] = 1;
    }
  }
  return out.Send(ctx, s.tag);
}

}  // extern "C"
