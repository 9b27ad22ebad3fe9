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

// Cells of a tile side on a grid of `cell`.
std::int64_t TileCells(double cell) { return GridIndex(kMergeTileSize / cell); }

bool AllZero(const std::uint8_t* p, std::size_t n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// A tiled input whose chain holds no record contributes nothing.
bool HasNoTiles(HANDLE input, const KIF_HEAD& h) {
  if (h.line_bytes != 0) return false;
  const int fd = FdFromHandle(input);
  kif::TileChain chain(fd, h.data_offset, plat::DescriptorSize(fd));
  return !chain.Next() && !chain.failed();
}

// The tiled merge's target: the output's C_KIF object and its tile list.
class TiledTarget : public MergeTarget {
 public:
  TiledTarget(HWND progress, int op) : progress_(progress), op_(op) {}
  int minNames() const override { return 1; }
  int tiled() const override { return 1; }

  // Tiles must be at least one cell wide and high, and a tile's record must
  // stay within the chain's 32-bit sizes and its cell limits within 32 bits.
  int check(const KIF_MERGE_ITEM& m) override {
    const std::int64_t w = TileCells(m.cell_x), h = TileCells(m.cell_y);
    const bool fits = w >= 1 && h >= 1 && w * h * std::abs(int{m.bytes_per_sample}) + kif::kTileHeadBytes <= INT32_MAX &&
                      std::int64_t{m.last_col} + w - 1 <= INT32_MAX && std::int64_t{m.last_row} + h - 1 <= INT32_MAX;
    return fits ? 0 : ReportFailure(kStrBadFormat, kCaptionMerge);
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
  const std::int64_t w = GridIndex(tileSize / header->cell_x), h = GridIndex(tileSize / header->cell_y);
  *count = 0;
  if (w < 1 || h < 1) return 0;
  try {
    list->clear();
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
  if (HasNoTiles(input, ih)) return 0;
  const int bytes = std::abs(int{oh.bytes_per_sample});
  const KIF_TILE_HEAD& first = tiles.front();
  const std::int64_t pixels = (std::int64_t{first.last_row} - first.first_row + 1) * (std::int64_t{first.last_col} - first.first_col + 1);
  std::vector<std::uint8_t> tile, row;
  try {
    tile.resize(static_cast<std::size_t>(pixels * bytes));
    row.resize(static_cast<std::size_t>((std::int64_t{first.last_col} - first.first_col + 1) * ih.bytes_per_sample));
  } catch (const std::bad_alloc&) {
    return KifutilError(-22, "Memory alloc Error in AddNewKif");
  }
  const std::int64_t count = static_cast<std::int64_t>(tiles.size());
  for (std::int64_t i = 0; i < count; ++i) {
    ProgressStep(progress, i, count);
    KIF_TILE_HEAD& t = tiles[static_cast<std::size_t>(i)];
    // The input's cells in this tile and inside the image.
    const std::int32_t left = std::max({t.first_col, ih.first_col, oh.first_col});
    const std::int32_t right = std::min({t.last_col, ih.last_col, oh.last_col});
    const std::int32_t top = std::max({t.first_row, ih.first_row, oh.first_row});
    const std::int32_t bottom = std::min({t.last_row, ih.last_row, oh.last_row});
    if (right < left || bottom < top) continue;
    if (t.size != 0) {
      KIF_TILE_HEAD stored;
      char* data = reinterpret_cast<char*>(tile.data());
      const int rc = output->ReadTileData(t.next - t.size, &stored, &data);
      if (rc < 0) return KifutilError(rc, "Error while reading merged file in AddNewKif");
    } else {
      std::fill(tile.begin(), tile.end(), 0);
    }
    const std::int64_t n = std::int64_t{right} - left + 1;
    bool modified = false;
    for (std::int32_t k = top; k <= bottom; ++k) {
      const int rc = ReadInputSegment(input, ih, ic, channel, left, k, row.data(), n);
      if (rc != 0) return KifutilError(rc, "Unable to read File " + inputPath + " in AddNewKif");
      if (AllZero(row.data(), static_cast<std::size_t>(n * ih.bytes_per_sample))) continue;
      const std::int64_t at = (std::int64_t{k} - t.first_row) * t.line_bytes + (std::int64_t{left} - t.first_col) * bytes;
      MergeTileValues(merged, tile.data() + at, row.data(), n, op);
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
