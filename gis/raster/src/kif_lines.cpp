// C_KIF: the view, line reads and writes, display values, strips over a
// window and the tile records of tiled files.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "gis/core/err_code.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/src/kif_io.h"
#include "gis/raster/src/kif_readahead.h"
#include "gis/raster/src/kif_sample_loops.h"
#include "gis/raster/src/kif_tiles.h"

using namespace krv;

namespace {

using kif::samples::SampleOps;
using kif::samples::Valid;

// The operations of the channel's type; nullptr when its samples are not
// interpreted (codes outside 1 to 8), or when its sample size does not
// match its type or exceeds the file's.
const SampleOps* OpsFor(const KIF_CHAN_HEAD& ch, const KIF_HEAD& h) {
  const kif::TypeInfo* t = kif::ChannelType(ch, h);
  return t == nullptr ? nullptr : kif::samples::OpsOfType(t->code);
}

Valid ValidOf(const KIF_CHAN_HEAD& ch) {
  const double lo = ch.valid_min;
  const double hi = ch.valid_max;
  return Valid{lo, hi, lo == hi ? 0.0 : 254.0 / (hi - lo)};
}

bool IsTiled(const KIF_HEAD& h) { return h.line_bytes == 0; }

std::int64_t Width(const KIF_HEAD& h) { return std::int64_t{h.last_col} - h.first_col + 1; }

// A run of `count` samples from `col` on row `row` meets the limits.
bool Meets(const KIF_HEAD& h, std::int64_t col, std::int64_t row, std::int64_t count) {
  return col <= h.last_col && col + count - 1 >= h.first_col && row >= h.first_row && row <= h.last_row;
}

// The run lies wholly within the limits.
bool Within(const KIF_HEAD& h, std::int64_t col, std::int64_t row, std::int64_t count) {
  return col >= h.first_col && col + count - 1 <= h.last_col && row >= h.first_row && row <= h.last_row;
}

}  // namespace

// ---------------------------------------------------------------------------
// View

int C_KIF::SetResolution(KIF_HEAD* view) {
  view_head_ = file_head_;
  resampled_ = 0;
  FreeMaps();
  if (view != nullptr) {
    if (!(view->cell_x > 0) || !(view->cell_y > 0)) return kErrBadParam;
    const KIF_HEAD& f = file_head_;
    const double vx = view->cell_x, vy = view->cell_y;
    view_head_.origin_x = view->origin_x;
    view_head_.origin_y = view->origin_y;
    view_head_.cell_x = vx;
    view_head_.cell_y = vy;
    view_head_.first_col = kif::TruncToInt32(
        (f.origin_x + f.first_col * f.cell_x - f.cell_x / 2 + vx / 2 - view->origin_x) / vx);
    view_head_.last_col = kif::TruncToInt32(
        (f.origin_x + f.last_col * f.cell_x + f.cell_x / 2 - vx / 2 - view->origin_x) / vx);
    view_head_.first_row = kif::TruncToInt32(
        (view->origin_y - (f.origin_y - f.first_row * f.cell_y + f.cell_y / 2 - vy / 2)) / vy);
    view_head_.last_row = kif::TruncToInt32(
        (view->origin_y - (f.origin_y - f.last_row * f.cell_y - f.cell_y / 2 + vy / 2)) / vy);
    if (view_head_.first_col != f.first_col || view_head_.last_col != f.last_col ||
        view_head_.first_row != f.first_row || view_head_.last_row != f.last_row) {
      resampled_ = 1;
    }
  }
  window_ = {view_head_.first_col, view_head_.last_col, view_head_.first_row, view_head_.last_row};
  InitGetStrip();
  InitSetStrip();
  file_line_bytes_ = 0;
  return 0;
}

int C_KIF::BuildFileToViewMap() {
  if (file_to_view_) return 0;
  const std::int64_t width = Width(file_head_);
  const std::int64_t view_width = Width(view_head_);
  if (width < 1 || view_width < 1) return kErrBadParam;
  file_to_view_.reset(new (std::nothrow) std::int32_t[static_cast<std::size_t>(width)]);
  if (!file_to_view_) return kErrNoMemory;
  // The view column offset holding the centre of each file column.
  for (std::int64_t i = 0; i < width; ++i) {
    const double x = ::FileX_2_MapX(&file_head_, static_cast<LONG>(file_head_.first_col + i));
    const std::int64_t col = std::int64_t{::MapX_2_FileX(&view_head_, x)} - view_head_.first_col;
    file_to_view_[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::clamp<std::int64_t>(col, 0, view_width - 1));
  }
  return 0;
}

unsigned char* C_KIF::Grow(std::vector<unsigned char>& buffer, std::size_t bytes) {
  try {
    if (buffer.size() < bytes) buffer.resize(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return buffer.data();
}

// ---------------------------------------------------------------------------
// Reading

int C_KIF::GetLine(int col, int row, char* buf, int count) {
  if (count <= 0) return kErrBadParam;
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  return ReadSamples(col, row, count, buf, false);
}

int C_KIF::GetColor(int col, int row, unsigned char* out, int count) {
  if (count <= 0) return kErrBadParam;
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  std::memset(out, 0, static_cast<std::size_t>(count));
  if (IsTiled(file_head_) && std::strncmp(chan_head_.kind_name, "PR", 2) == 0) {
    return ReadSeismicColor(col, row, out, count);
  }
  return ReadSamples(col, row, count, out, true);
}

// Samples (or display values) of a run addressed on the view grid.
int C_KIF::ReadSamples(int col, int row, int count, void* out, bool display) {
  if (!IsTiled(file_head_)) {
    if (!Meets(view_head_, col, row, count)) return kErrBadParam;
    last_row_ = row;
  } else if (display && !Within(view_head_, col, row, count)) {
    return kErrBadParam;
  }
  if (!resampled_) return ReadFileRun(col, row, count, out, display);

  // Resampled view: each view cell takes the file cell under its centre.
  // The file columns are worked out for the run alone, so that nothing is
  // sized by the view's width, which a view much finer than the file makes
  // as large as 32 bits allow.
  const SampleOps* ops = OpsFor(chan_head_, file_head_);
  if (ops == nullptr) return 0;
  const std::size_t elem = display ? 1 : static_cast<std::size_t>(chan_head_.bytes_per_sample);
  auto* dst = static_cast<unsigned char*>(out);
  if (!display) ops->fill(dst, static_cast<std::size_t>(count));
  const std::int64_t v0 = std::max<std::int64_t>(col, view_head_.first_col);
  const std::int64_t v1 = std::min<std::int64_t>(std::int64_t{col} + count - 1, view_head_.last_col);
  if (v0 > v1) return 0;
  auto file_col = [&](std::int64_t v) -> std::int64_t {
    return ::MapX_2_FileX(&file_head_, ::FileX_2_MapX(&view_head_, static_cast<LONG>(v)));
  };
  const LONG file_row = ::MapY_2_FileY(&file_head_, ::FileY_2_MapY(&view_head_, row));
  const std::int64_t f0 = file_col(v0);
  const std::int64_t span = file_col(v1) - f0 + 1;
  if (span >= 1 && span <= 2 * (v1 - v0 + 1) + 16) {
    // One read of the file row under the run.
    unsigned char* line = Grow(scratch_, static_cast<std::size_t>(span) * elem);
    if (line == nullptr) return kErrNoMemory;
    if (display) std::memset(line, 0, static_cast<std::size_t>(span));
    if (int rc = ReadFileRun(f0, file_row, span, line, display); rc != 0) return rc;
    for (std::int64_t v = v0; v <= v1; ++v) {
      std::memcpy(dst + (v - col) * elem, line + (file_col(v) - f0) * elem, elem);
    }
    return 0;
  }
  // A view much coarser than the file: each view cell reads its one cell.
  unsigned char* cell = Grow(scratch_, elem);
  if (cell == nullptr) return kErrNoMemory;
  for (std::int64_t v = v0; v <= v1; ++v) {
    if (display) *cell = 0;
    if (int rc = ReadFileRun(file_col(v), file_row, 1, cell, display); rc != 0) return rc;
    std::memcpy(dst + (v - col) * elem, cell, elem);
  }
  return 0;
}

// Samples (or display values) of a run on the file grid: the background
// (display value 0) wherever the file has no valid sample.
int C_KIF::ReadFileRun(std::int64_t col, std::int64_t row, std::int64_t count, void* out, bool display) {
  const SampleOps* ops = OpsFor(chan_head_, file_head_);
  if (ops == nullptr) return 0;
  const auto bytes = static_cast<std::size_t>(chan_head_.bytes_per_sample);
  auto* dst = static_cast<unsigned char*>(out);
  if (IsTiled(file_head_)) {
    return ReadTileRun(col, row, count, out, display);
  }

  // Strip files: the background goes only where the file has no column.
  const KIF_HEAD& h = file_head_;
  std::int64_t c0 = std::max<std::int64_t>(col, h.first_col);
  std::int64_t c1 = std::min<std::int64_t>(col + count - 1, h.last_col);
  if (row < h.first_row || row > h.last_row || c0 > c1) {
    c0 = col + count;  // nothing of the file: all background
    c1 = c0 - 1;
  }
  if (!display) {
    ops->fill(dst, static_cast<std::size_t>(c0 - col));
    ops->fill(dst + (c1 + 1 - col) * bytes, static_cast<std::size_t>(col + count - 1 - c1));
  }
  if (c0 > c1) return 0;
  const auto n = static_cast<std::size_t>(c1 - c0 + 1);
  const std::int64_t at = kif::StripSampleOffset(h, channel_, c0, row);
  const Valid valid = ValidOf(chan_head_);
  if (display) {
    unsigned char* raw = Grow(raw_, n * bytes);
    if (raw == nullptr) return kErrNoMemory;
    if (int rc = ReadStrip(at, raw, n * bytes); rc != 0) return rc;
    ops->display(dst + (c0 - col), raw, n, bytes, valid);
    return 0;
  }
  // Read straight into the caller's buffer, then put the background over
  // the samples outside the valid range.
  unsigned char* run = dst + (c0 - col) * bytes;
  if (int rc = ReadStrip(at, run, n * bytes); rc != 0) {
    ops->fill(run, n);
    return rc;
  }
  ops->filter(run, n, valid);
  return 0;
}

int C_KIF::ReadStrip(std::int64_t offset, void* out, std::size_t bytes) {
  if (!ahead_) {
    ahead_.reset(new (std::nothrow) kif::ReadAhead);
    if (!ahead_) return kErrNoMemory;
  }
  return ahead_->Read(file_, offset, out, bytes);
}

int C_KIF::ReadTileRun(std::int64_t col, std::int64_t row, std::int64_t count, void* out, bool display) {
  const SampleOps* ops = OpsFor(chan_head_, file_head_);
  auto* dst = static_cast<unsigned char*>(out);
  const auto bytes = static_cast<std::size_t>(chan_head_.bytes_per_sample);
  // Samples: the run is put together from left to right. Columns left of
  // `filled` have been written or set to the background; a record whose
  // part lies wholly right of them is put down as it is (its invalid
  // samples as the background), one reaching back over them is laid over
  // what earlier records wrote.
  std::int64_t filled = col;
  auto fill_to = [&](std::int64_t end) {
    if (!display && end > filled) ops->fill(dst + (filled - col) * bytes, static_cast<std::size_t>(end - filled));
    filled = std::max(filled, end);
  };
  if (!tiles_) {
    tiles_.reset(new (std::nothrow) kif::TileCache);
    if (!tiles_) {
      fill_to(col + count);
      return kErrNoMemory;
    }
  }
  int rc = tiles_->Refresh(file_, file_head_);
  if (rc == 0 && tiles_->entries.empty()) rc = kErrImageIo;  // not even a first record
  if (rc != 0) {
    fill_to(col + count);
    return rc;
  }

  const Valid valid = ValidOf(chan_head_);
  const auto stride = static_cast<std::size_t>(file_head_.bytes_per_sample);
  const std::int64_t last = col + count - 1;
  tiles_->BeginLine();
  tiles_->ForRow(row, [&](std::size_t index, const kif::TileCache::Entry& e) {
    if (rc != 0) return;
    const std::int64_t c0 = std::max<std::int64_t>(col, e.head.first_col);
    const std::int64_t c1 = std::min<std::int64_t>(last, e.head.last_col);
    if (c0 > c1) return;
    const auto n = static_cast<std::size_t>(c1 - c0 + 1);
    const unsigned char* src =
        tiles_->Samples(file_, file_head_, index, channel_, c0, row, (n - 1) * stride + bytes, &rc);
    if (src == nullptr) return;
    if (display) {
      ops->display(dst + (c0 - col), src, n, stride, valid);
    } else if (c0 >= filled) {
      fill_to(c0);
      ops->put(dst + (c0 - col) * bytes, src, n, stride, valid);
      filled = c1 + 1;
    } else {
      fill_to(c1 + 1);
      ops->copy(dst + (c0 - col) * bytes, src, n, stride, valid);
    }
  });
  tiles_->EndLine();
  fill_to(col + count);
  return rc;
}

// Display values of seismic profile files: one trace record per column,
// its samples running down the rows.
int C_KIF::ReadSeismicColor(int col, int row, unsigned char* out, int count) {
  const KIF_HEAD& h = file_head_;
  if (col < h.first_col || col > h.last_col) return kErrBadParam;
  KIF_TILE_HEAD first;
  if (kif::ReadAt(file_, h.data_offset, &first, sizeof first) != 0) return kErrImageIo;
  const std::int64_t trace = kif::SeismicTraceOffset(h, col, first.size);
  KIF_TILE_HEAD t;
  if (kif::ReadAt(file_, trace, &t, sizeof t) != 0) return kErrImageIo;
  const std::int64_t r0 = std::max<std::int64_t>(row, t.first_row);
  const std::int64_t r1 = std::min<std::int64_t>(std::int64_t{row} + count - 1, t.last_row);
  if (r0 > r1) return kErrBadParam;
  const SampleOps* ops = OpsFor(chan_head_, h);
  if (ops == nullptr) return 0;
  const auto stride = static_cast<std::size_t>(h.bytes_per_sample);
  const std::int64_t rows = std::int64_t{t.last_row} - t.first_row + 1;
  if (!kif::TileRecordFits(trace, t, file_.size()) || rows * h.bytes_per_sample > t.size - kif::kTileHeadBytes) {
    return kErrImageIo;
  }
  const auto n = static_cast<std::size_t>(r1 - r0 + 1);
  unsigned char* raw = Grow(raw_, n * stride);
  if (raw == nullptr) return kErrNoMemory;
  if (int rc = kif::ReadAt(file_, kif::SeismicSampleOffset(trace, t, r0, h.bytes_per_sample), raw, n * stride);
      rc != 0) {
    return rc;
  }
  ops->display(out + (r0 - row), raw, n, stride, ValidOf(chan_head_));
  return 0;
}

// ---------------------------------------------------------------------------
// Writing

int C_KIF::SetLine(int col, int row, char* buf, int count) {
  if (count <= 0 || IsTiled(file_head_)) return kErrBadParam;
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  const KIF_HEAD& v = view_head_;
  if (!Within(v, col, row, count)) return kErrBadParam;
  last_row_ = row;
  const int bytes = chan_head_.bytes_per_sample;
  if (bytes < 1) return kErrBadParam;
  if (!resampled_) {
    const std::int64_t at = kif::StripSampleOffset(file_head_, channel_, col, row, bytes);
    return kif::WriteAt(file_, at, buf, static_cast<std::size_t>(count) * bytes);
  }

  // Resampled: the file row under the view row, from the file column under
  // the run's first view column on; each file sample takes the view sample
  // whose column holds its centre. The file row is built behind the
  // caller's samples.
  if (int rc = BuildFileToViewMap(); rc != 0) return rc;
  const KIF_HEAD& f = file_head_;
  const std::int64_t file_row = ::MapY_2_FileY(&f, ::FileY_2_MapY(&v, row));
  if (file_row < f.first_row || file_row > f.last_row) return kErrBadParam;
  const std::int64_t c0 = std::max<std::int64_t>(::MapX_2_FileX(&f, ::FileX_2_MapX(&v, col)), f.first_col);
  const std::int64_t n = std::min<std::int64_t>(kif::TruncToInt32(count * v.cell_x / f.cell_x + 1),
                                                std::int64_t{f.last_col} - c0 + 1);
  if (n <= 0) return 0;
  auto* samples = reinterpret_cast<unsigned char*>(buf);
  unsigned char* file_line = samples + std::size_t(count) * bytes;
  for (std::int64_t j = 0; j < n; ++j) {
    const std::int64_t view_col = file_to_view_[static_cast<std::size_t>(c0 + j - f.first_col)];
    const std::int64_t k = std::clamp<std::int64_t>(view_col - (col - v.first_col), 0, count - 1);
    std::memcpy(file_line + j * bytes, samples + k * bytes, static_cast<std::size_t>(bytes));
  }
  const std::int64_t at = kif::StripSampleOffset(f, channel_, c0, file_row, bytes);
  return kif::WriteAt(file_, at, file_line, static_cast<std::size_t>(n) * bytes);
}

int C_KIF::GetBufBytes(int n) {
  if (int rc = LoadChanHeader(); rc != 0) return rc;
  std::int64_t samples = n;
  if (resampled_) samples += kif::TruncToInt32(n * view_head_.cell_x / file_head_.cell_x + 1);
  const std::int64_t bytes = samples * chan_head_.bytes_per_sample;
  if (bytes > std::numeric_limits<int>::max()) return kErrNoMemory;
  return static_cast<int>(bytes);
}

int C_KIF::GetBufPixels(int size) {
  const int one = GetBufBytes(1);
  if (one <= 0) return one < 0 ? one : kErrBadParam;
  const std::int64_t width = std::int64_t{window_.last_col} - window_.first_col + 1;
  return static_cast<int>(std::min<std::int64_t>(size / one, width));
}

// ---------------------------------------------------------------------------
// Strips

int C_KIF::SetStripLimits(tagKIF_LIMITS* window) {
  if (window != nullptr) {
    const tagKIF_LIMITS& w = *window;
    const KIF_HEAD& v = view_head_;
    if (w.first_col > w.last_col || w.first_row > w.last_row || w.first_col < v.first_col ||
        w.last_col > v.last_col || w.first_row < v.first_row || w.last_row > v.last_row) {
      return kErrBadParam;
    }
    window_ = w;
  } else {
    window_ = {view_head_.first_col, view_head_.last_col, view_head_.first_row, view_head_.last_row};
  }
  InitGetStrip();
  InitSetStrip();
  return 0;
}

void C_KIF::InitGetStrip() {
  read_row_ = window_.first_row;
  read_col_ = window_.first_col;
  last_row_ = window_.first_row;
}

void C_KIF::InitSetStrip() {
  write_row_ = window_.first_row;
  write_col_ = window_.first_col;
  last_row_ = window_.first_row;
}

int C_KIF::GetStrip(char* buf, int n) {
  if (read_row_ > window_.last_row) return 0;
  if (n <= 0) return kErrBadParam;
  const int count = static_cast<int>(std::min<std::int64_t>(n, std::int64_t{window_.last_col} - read_col_ + 1));
  if (int rc = GetLine(static_cast<int>(read_col_), static_cast<int>(read_row_), buf, count); rc != 0) return rc;
  kif::StepStrip(read_row_, read_col_, count, window_.first_col, window_.last_col);
  return count;
}

int C_KIF::SetStrip(char* buf, int n) {
  if (write_row_ > window_.last_row) return 0;
  if (n <= 0 || write_col_ + n - 1 > window_.last_col) return kErrBadParam;
  if (int rc = SetLine(static_cast<int>(write_col_), static_cast<int>(write_row_), buf, n); rc != 0) return rc;
  kif::StepStrip(write_row_, write_col_, n, window_.first_col, window_.last_col);
  return n;
}

int C_KIF::GetPercentDone() {
  const double rows = static_cast<double>(window_.last_row) - window_.first_row + 1;
  return static_cast<int>((static_cast<double>(last_row_) - window_.first_row) / rows * 100.0);
}

// ---------------------------------------------------------------------------
// Tile records

int C_KIF::GetTileHeader(KIF_TILE_HEAD* out) {
  if (!IsTiled(file_head_)) return -1;
  return kif::ReadAt(file_, file_head_.data_offset, out, sizeof *out);
}

int C_KIF::GetNextTileHeader(KIF_TILE_HEAD* head, LONG* pos) {
  std::memset(head, 0, sizeof *head);
  const std::int64_t start = file_head_.data_offset;
  if (!IsTiled(file_head_)) {
    *pos = file_head_.data_offset;
    return -1;
  }
  const std::int64_t length = file_.size();
  if (length < 0) return kErrImageIo;
  // A record counts only when the file holds all of it; a record still
  // being appended (or cut short) ends the chain before it.
  auto whole = [&](std::int64_t at, KIF_TILE_HEAD* t) {
    return at + kif::kTileHeadBytes <= length && kif::ReadAt(file_, at, t, sizeof *t) == 0 &&
           kif::TileRecordFits(at, *t, length);
  };
  const std::int64_t at = *pos == 0 ? start : *pos;
  KIF_TILE_HEAD t;
  if (!whole(at, &t)) {
    if (at == start) {
      *pos = file_head_.data_offset;
      return -2;
    }
    return kErrImageIo;
  }
  *head = t;
  *pos = t.next;
  const std::int64_t next = kif::TileNext(at, t, length);
  KIF_TILE_HEAD following;
  return next < 0 || !whole(next, &following) ? 3 : 0;
}

int C_KIF::ReadTileData(LONG pos, KIF_TILE_HEAD* head, char** data) {
  LONG next = pos;
  const int rc = GetNextTileHeader(head, &next);
  if (rc < 0 || data == nullptr) return rc;
  if (*data == nullptr) return kErrBadParam;
  const std::int64_t at = pos == 0 ? file_head_.data_offset : pos;
  if (int r = kif::ReadAt(file_, at + kif::kTileHeadBytes, *data, static_cast<std::size_t>(head->size) - kif::kTileHeadBytes);
      r != 0) {
    return r;
  }
  return rc;
}

int C_KIF::UpdateTile(KIF_TILE_HEAD* head, char* data, LONG nPixels, bool append) {
  if (!IsTiled(file_head_)) return -1;
  if (nPixels < 0) return kErrBadParam;
  const std::int64_t bytes = std::int64_t{nPixels} * file_head_.bytes_per_sample;
  if (!append) {
    // Rewrites the samples of an existing record in place.
    const std::int64_t at = std::int64_t{head->next} - head->size;
    const std::int64_t length = file_.size();
    if (at < file_head_.data_offset || !kif::TileRecordFits(at, *head, length) ||
        bytes > std::int64_t{head->size} - kif::kTileHeadBytes) {
      return kErrBadParam;
    }
    if (tiles_) tiles_->DropData();
    return kif::WriteAt(file_, at + kif::kTileHeadBytes, data, static_cast<std::size_t>(bytes));
  }

  // Appends at the end of the chain as the index knows it, brought up to
  // date with what other writers appended meanwhile.
  if (!tiles_) {
    tiles_.reset(new (std::nothrow) kif::TileCache);
    if (!tiles_) return kErrNoMemory;
  }
  if (int rc = tiles_->Refresh(file_, file_head_); rc != 0) return rc;
  std::int64_t end = kif::TileChainStart(file_head_, file_.size());
  if (end < 0) return kErrImageIo;
  std::int64_t prev = 0;
  if (!tiles_->entries.empty()) {
    const kif::TileCache::Entry& last = tiles_->entries.back();
    prev = last.pos;
    end = last.pos + last.head.size;
  }
  return kif::AppendTile(file_.fd(), end, prev, head, data, static_cast<std::size_t>(bytes)) ? 0 : kErrImageIo;
}
