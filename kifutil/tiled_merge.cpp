// Merging into a new tiled file.
#include "kifutil/tiled_merge.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "gis/raster/kif_chain.h"
#include "kifutil/kif_merge.h"
#include "kifutil/kif_records.h"
#include "kifutil/kifutil_library.h"
#include "kifutil/strip_merge.h"
#include "kifutil/world_grid.h"
#include "platform/base/msgbox.h"

namespace kifutil {
namespace {

// The tiles planned over cell limits: tiles of w x h cells (a tile side of
// `tileSize` map units in cells) from the first cell, `across` in a row and
// `down` rows of them.
struct TilePlan {
  std::int64_t w = 0, h = 0, across = 0, down = 0;
  kif::Wide count() const { return kif::Wide{across} * down; }
  kif::Wide cells() const { return kif::Wide{w} * h; }
};

TilePlan PlanTiles(double tileSize, double cell_x, double cell_y, std::int64_t first_col, std::int64_t last_col,
                   std::int64_t first_row, std::int64_t last_row) {
  TilePlan p;
  p.w = GridIndex(tileSize / cell_x);
  p.h = GridIndex(tileSize / cell_y);
  if (p.w < 1 || p.h < 1 || last_col < first_col || last_row < first_row) return p;
  p.across = (last_col - first_col) / p.w + 1;
  p.down = (last_row - first_row) / p.h + 1;
  return p;
}

// A plan that a real image can reach: no more tiles than a tiled file
// (data at `data_offset`, samples of `bytes`) can hold as records, however
// large the extent its header declares. A longer plan could never be
// written whole and would only cost memory and time.
bool PlanFits(const TilePlan& p, std::int64_t data_offset, int bytes) {
  const std::int64_t record = kif::Saturate(kif::kTileHeadBytes + p.cells() * bytes);
  return p.count() <= kif::MaxTileRecords(data_offset, record);
}

bool AllZero(const std::uint8_t* p, std::size_t n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// Copies the samples of src that lie in [lo, hi] over dst (a later tile
// record shows through only where it holds valid samples).
template <typename T>
void CopyValid(std::uint8_t* dst, const std::uint8_t* src, std::int64_t n, double lo, double hi) {
  for (std::int64_t i = 0; i < n; ++i) {
    T v;
    std::memcpy(&v, src + i * sizeof(T), sizeof v);
    if (lo <= v && v <= hi) std::memcpy(dst + i * sizeof(T), &v, sizeof v);
  }
}

void CopyValid(std::uint8_t* dst, const std::uint8_t* src, int type, int bytes, std::int64_t n, double lo, double hi) {
  if (type == 1) return CopyValid<std::uint8_t>(dst, src, n, lo, hi);
  if (type == 3) return CopyValid<std::uint16_t>(dst, src, n, lo, hi);
  for (std::int64_t i = 0; i < n; ++i) {
    const double v = kif::LoadSample(src + i * bytes, type);
    if (lo <= v && v <= hi) std::memcpy(dst + i * bytes, src + i * bytes, static_cast<std::size_t>(bytes));
  }
}

// An inclusive rectangle of cells.
struct Rect {
  std::int64_t left, right, top, bottom;
  bool empty() const { return right < left || bottom < top; }
  Rect operator&(const Rect& o) const {
    return {std::max(left, o.left), std::min(right, o.right), std::max(top, o.top), std::min(bottom, o.bottom)};
  }
};

Rect TileRect(const KIF_TILE_HEAD& t) { return {t.first_col, t.last_col, t.first_row, t.last_row}; }
Rect HeadRect(const KIF_HEAD& h) { return {h.first_col, h.last_col, h.first_row, h.last_row}; }

// The cells of a tile record whose samples of `channel` (1-based, of
// `n_channels`, samples of `bytes`) its size may hold: the rows whose line
// of the channel starts inside the record and the columns of the first
// row's line that lie inside it (the last row may hold fewer). A segment is
// read only where it lies wholly inside the record, so no cell outside the
// record is ever taken from it. A record whose line cannot hold its width
// (its lines would overlap) holds none.
Rect HeldRect(const KIF_TILE_HEAD& t, int n_channels, int channel, int bytes) {
  constexpr Rect kNone = {0, -1, 0, -1};
  const Rect r = TileRect(t);
  const std::int64_t line = t.line_bytes;
  const std::int64_t last = std::int64_t{t.size} - kif::kTileHeadBytes - bytes;  // where a last sample starts
  const std::int64_t first = std::int64_t{channel - 1} * line;  // the channel's line of the first row
  if (r.empty() || n_channels < 1 || channel < 1 || bytes < 1 || line < (r.right - r.left + 1) * bytes ||
      last < first) {
    return kNone;
  }
  const std::int64_t rows = (last / line - (channel - 1)) / n_channels + 1;
  const std::int64_t cols = (last - first) / bytes + 1;
  return {r.left, std::min(r.right, r.left + cols - 1), r.top, std::min(r.bottom, r.top + rows - 1)};
}

struct InputTile {
  KIF_TILE_HEAD head;
  std::int64_t pos;
  Rect held;  // HeldRect
};

// One input as AddNewKif reads it: its headers and, for a tiled input, its
// tile records listed under each output tile they meet.
class MergeInput {
 public:
  MergeInput(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel)
      : file_(file), head_(head), chan_(chan), channel_(channel), bytes_(head.bytes_per_sample) {}

  // Lists the input's tile records under the output tiles of the grid
  // `tiles` (planned from `out`, equal tiles in rows) where they hold
  // samples: a record's declared extent counts only as far as its size
  // holds it, so that the lists grow with the file, not with what its
  // records declare.
  bool Index(const KIF_HEAD& out, const std::vector<KIF_TILE_HEAD>& tiles) {
    if (head_.line_bytes != 0) return true;
    const int fd = FdFromHandle(file_);
    kif::TileChain chain(fd, head_.data_offset, plat::DescriptorSize(fd));
    while (chain.Next()) {
      records_.push_back({chain.head(), chain.pos(), HeldRect(chain.head(), head_.n_channels, channel_ + 1, bytes_)});
    }
    if (chain.failed()) return false;
    const std::int64_t w = std::int64_t{tiles[0].last_col} - tiles[0].first_col + 1;
    const std::int64_t h = std::int64_t{tiles[0].last_row} - tiles[0].first_row + 1;
    const std::int64_t across = (std::int64_t{out.last_col} - out.first_col) / w + 1;
    byTile_.assign(tiles.size(), {});
    for (std::size_t k = 0; k < records_.size(); ++k) {
      const Rect r = records_[k].held & HeadRect(out);
      if (r.empty()) continue;
      for (std::int64_t ty = (r.top - out.first_row) / h; ty <= (r.bottom - out.first_row) / h; ++ty)
        for (std::int64_t tx = (r.left - out.first_col) / w; tx <= (r.right - out.first_col) / w; ++tx)
          byTile_[static_cast<std::size_t>(ty * across + tx)].push_back(k);
    }
    return true;
  }

  // Fills `cells` (laid out like output tile i, in the input's sample size)
  // with the input's valid samples over `area`; 0 or a read's negative code.
  int Fill(std::size_t i, const KIF_TILE_HEAD& tile, const Rect& area, std::vector<std::uint8_t>& cells,
           std::vector<std::uint8_t>& row) {
    std::fill(cells.begin(), cells.end(), 0);
    const std::int64_t width = std::int64_t{tile.last_col} - tile.first_col + 1;
    auto at = [&](std::int64_t c, std::int64_t r) {
      return cells.data() + ((r - tile.first_row) * width + (c - tile.first_col)) * bytes_;
    };
    if (head_.line_bytes != 0) {
      const Rect r = area & HeadRect(head_);
      for (std::int64_t k = r.top; k <= r.bottom; ++k) {
        if (const int rc = ReadInputSegment(file_, head_, chan_, channel_, r.left, k, at(r.left, k), r.right - r.left + 1))
          return rc;
      }
      return 0;
    }
    for (std::size_t k : byTile_[i]) {
      const InputTile& t = records_[k];
      const Rect r = area & t.held;
      const std::int64_t n = r.right - r.left + 1;
      for (std::int64_t y = r.top; y <= r.bottom && !r.empty(); ++y) {
        const std::int64_t pos = kif::TileSampleOffset(t.pos, t.head, head_.n_channels, channel_ + 1, r.left, y, bytes_);
        // Only a segment wholly inside the record's samples is read.
        if (pos < t.pos + kif::kTileHeadBytes || pos + n * bytes_ > t.pos + t.head.size) continue;
        if (!plat::ReadExactAt(FdFromHandle(file_), pos, row.data(), static_cast<std::size_t>(n * bytes_))) return -22;
        CopyValid(at(r.left, y), row.data(), head_.data_type, bytes_, n, chan_.valid_min, chan_.valid_max);
      }
    }
    return 0;
  }

  int bytes() const { return bytes_; }
  // False when the input has nothing in output tile i: a tiled input none
  // of whose records holds a cell there.
  bool Meets(std::size_t i) const { return head_.line_bytes != 0 || !byTile_[i].empty(); }

 private:
  HANDLE file_;
  KIF_HEAD head_;
  KIF_CHAN_HEAD chan_;
  int channel_;
  int bytes_;
  std::vector<InputTile> records_;
  std::vector<std::vector<std::size_t>> byTile_;
};

// The tiled merge's target: the output's C_KIF object and its tile list.
class TiledTarget : public MergeTarget {
 public:
  TiledTarget(HWND progress, int op) : progress_(progress), op_(op) {}
  int minNames() const override { return 1; }
  int tiled() const override { return 1; }

  // Tiles must be at least one cell wide and high, and a tile's record must
  // stay within the chain's 32-bit sizes and its cell limits within 32 bits.
  // The plan over the merged extent may hold no more tiles than the output
  // can hold (PlanFits): a larger extent is refused as too large before
  // anything is made.
  int check(const KIF_MERGE_ITEM& m) override {
    const TilePlan plan =
        PlanTiles(kMergeTileSize, m.cell_x, m.cell_y, m.first_col, m.last_col, m.first_row, m.last_row);
    const std::int64_t w = plan.w, h = plan.h;
    const int bytes = std::abs(int{m.bytes_per_sample});
    const bool fits = w >= 1 && h >= 1 && plan.cells() * bytes + kif::kTileHeadBytes <= INT32_MAX &&
                      std::int64_t{m.last_col} + w - 1 <= INT32_MAX && std::int64_t{m.last_row} + h - 1 <= INT32_MAX;
    if (!fits) return ReportFailure(kStrBadFormat, kCaptionMerge);
    return PlanFits(plan, kif::DataOffset(1), bytes) ? 0 : ReportFailure(kStrBadLimits, kCaptionMerge);
  }

  int open(const std::string& out, KIF_MERGE_ITEM* merged) override {
    const int rc = kif_.Open(out.c_str(), merged->channel + 1, 1, nullptr);
    if (rc < 0) return KifutilError(rc, "Unable to open File " + out + " in MergeNewKif");
    KIF_HEAD h;
    kif_.GetMainHeader(&h);
    int count = 0;
    const int planned = SetTileHeaderList(&h, 0, 0, 0, 0, kMergeTileSize, &tiles_, &count);
    return planned < 0 ? KifutilError(planned, "Process aborted in MergeNewKif") : 0;
  }

  int add(HANDLE, const std::string& path, HANDLE input, const KIF_MERGE_ITEM& item, KIF_MERGE_ITEM* merged) override {
    return AddNewKif(progress_, path, input, item.channel, &kif_, tiles_, op_, merged);
  }

 private:
  HWND progress_;
  int op_;
  C_KIF kif_;
  std::vector<KIF_TILE_HEAD> tiles_;
};

}  // namespace

int KifutilError(int code, const std::string& text) {
  MessageBox(nullptr, text.c_str(), "Kifutil Error", MB_ICONWARNING | MB_OK);
  return code;
}

int SetTileHeaderList(const KIF_HEAD* header, double, double, double, double, double tileSize,
                      std::vector<KIF_TILE_HEAD>* list, int* count) {
  const TilePlan plan = PlanTiles(tileSize, header->cell_x, header->cell_y, header->first_col, header->last_col,
                                  header->first_row, header->last_row);
  const std::int64_t w = plan.w, h = plan.h;
  *count = 0;
  if (w < 1 || h < 1) return 0;
  // The list is made at its full length at once, and only when the output
  // could hold every tile of it.
  if (!PlanFits(plan, header->data_offset, std::abs(int{header->bytes_per_sample}))) {
    return KifutilError(-22, "Memory alloc Error in SetTileHeaderList");
  }
  try {
    list->clear();
    list->reserve(static_cast<std::size_t>(plan.count()));
    for (std::int64_t r = header->first_row; r <= header->last_row; r += h) {
      for (std::int64_t c = header->first_col; c <= header->last_col; c += w) {
        KIF_TILE_HEAD t{};
        t.first_col = static_cast<std::int32_t>(c);
        t.last_col = static_cast<std::int32_t>(c + w - 1);
        t.first_row = static_cast<std::int32_t>(r);
        t.last_row = static_cast<std::int32_t>(r + h - 1);
        t.line_bytes = static_cast<std::int32_t>(w * std::abs(int{header->bytes_per_sample}));
        list->push_back(t);
      }
    }
  } catch (const std::bad_alloc&) {
    return KifutilError(-22, "Memory alloc Error in SetTileHeaderList");
  }
  *count = static_cast<int>(list->size());
  return 0;
}

int AddNewKif(HWND progress, const std::string& inputPath, HANDLE input, int channel, C_KIF* output,
              std::vector<KIF_TILE_HEAD>& tiles, int op, KIF_MERGE_ITEM* merged) {
  if (tiles.empty()) return 0;
  KIF_HEAD oh;
  output->GetMainHeader(&oh);
  KIF_HEAD ih;
  KIF_CHAN_HEAD ic;
  if (!ReadInputHeaders(input, channel, &ih, &ic)) {
    return KifutilError(-22, "Unable to read File " + inputPath + " in AddNewKif");
  }
  MergeInput in(input, ih, ic, channel);
  const int bytes = std::abs(int{oh.bytes_per_sample});
  const KIF_TILE_HEAD& first = tiles.front();
  const std::int64_t width = std::int64_t{first.last_col} - first.first_col + 1;
  const std::int64_t pixels = (std::int64_t{first.last_row} - first.first_row + 1) * width;
  std::vector<std::uint8_t> tile, cells, row;
  try {
    tile.resize(static_cast<std::size_t>(pixels * bytes));
    cells.resize(static_cast<std::size_t>(pixels * in.bytes()));
    row.resize(static_cast<std::size_t>(width * in.bytes()));
    // A tiled input without records contributes nothing.
    if (!in.Index(oh, tiles)) return KifutilError(-22, "Unable to read File " + inputPath + " in AddNewKif");
  } catch (const std::bad_alloc&) {
    return KifutilError(-22, "Memory alloc Error in AddNewKif");
  }
  const std::int64_t count = static_cast<std::int64_t>(tiles.size());
  for (std::int64_t i = 0; i < count; ++i) {
    ProgressStep(progress, i, count);
    KIF_TILE_HEAD& t = tiles[static_cast<std::size_t>(i)];
    // The input's cells in this tile and inside the image.
    const Rect area = TileRect(t) & HeadRect(oh) & HeadRect(ih);
    if (area.empty() || !in.Meets(static_cast<std::size_t>(i))) continue;
    if (const int rc = in.Fill(static_cast<std::size_t>(i), t, area, cells, row); rc != 0) {
      return KifutilError(rc, "Unable to read File " + inputPath + " in AddNewKif");
    }
    bool loaded = false;
    bool modified = false;
    const std::int64_t n = area.right - area.left + 1;
    for (std::int64_t k = area.top; k <= area.bottom; ++k) {
      const std::int64_t cell = (k - t.first_row) * width + (area.left - t.first_col);
      const std::uint8_t* src = cells.data() + cell * in.bytes();
      if (AllZero(src, static_cast<std::size_t>(n * in.bytes()))) continue;
      if (!loaded) {
        if (t.size != 0) {
          KIF_TILE_HEAD stored;
          char* data = reinterpret_cast<char*>(tile.data());
          const int rc = output->ReadTileData(t.next - t.size, &stored, &data);
          if (rc < 0) return KifutilError(rc, "Error while reading merged file in AddNewKif");
        } else {
          std::fill(tile.begin(), tile.end(), 0);
        }
        loaded = true;
      }
      MergeTileValues(merged, tile.data() + cell * bytes, src, n, op);
      modified = true;
    }
    if (!modified) continue;
    if (output->UpdateTile(&t, reinterpret_cast<char*>(tile.data()), static_cast<LONG>(pixels), t.size == 0) != 0) {
      return KifutilError(-22, "Error writing merged files--check available disk space.");
    }
  }
  return 0;
}

}  // namespace kifutil

using namespace kifutil;

extern "C" {

KIFUTIL_API int MergeNewKif(HWND progress, const char (*names)[260], int count, const char* output,
                            const int* channels, int op, double x_min, double x_max, double y_min, double y_max) {
  TiledTarget target(progress, op);
  const double window[4] = {x_min, x_max, y_min, y_max};
  return RunMerge(progress, names, count, output, channels, window, target);
}

KIFUTIL_API int mergekif(HWND progress, const char (*names)[260], int count, const char* output, const int* channels,
                         int op) {
  return MergeNewKif(progress, names, count, output, channels, op, 0, 0, 0, 0);
}

}  // extern "C"
