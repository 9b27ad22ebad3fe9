// Mosaic files: a run opening an existing mosaic reads its geometry into
// the settings (for a side-scan and a terrain-surface run); a side-scan run
// then paints two overlapping batches into it, a new tile at the end of the
// file's chain and that tile grown in place, and the result is read back
// line by line and tile by tile.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/kif_read.h"
#include "mosaic/batch_paint.h"
#include "mosaic/mosaic_file.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/file.h"

namespace {

// Settings of a growing mosaic in UTM zone 31 with 0.5 m cells.
MOSAIC_SETUP Setup(std::int16_t kind) {
  MOSAIC_SETUP s = *mosaictest::MakeSetup(0.5f);
  s.kind = kind;
  return s;
}

// Paints two batch windows of 6 x 5 cells into the mosaic at `path`, the
// second two columns east of the first, beside the extent the header holds
// (or anywhere in an empty mosaic). A window that the file cannot take is
// refused before anything is written.
void Paint(const char* path, MOSAIC_SETUP* setup, const KIF_HEAD& header) {
  mosaic::MosaicPainter painter;
  painter.header_image = header;
  if (mosaic::OpenMosaicOutputHandle(0, path, &painter.paint_file) != 0) return;
  constexpr std::int32_t kCols = 6, kRows = 5;
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max() - 2 * kCols;
  mosaic::BatchBox box;
  box.cols = kCols;
  box.rows = kRows;
  box.first_col = std::clamp(header.last_col, 0, kLast);
  box.first_row = std::clamp(header.first_row, 0, kLast);
  for (int batch = 0; batch < 2; ++batch) {
    std::vector<std::uint8_t> grid(kCols * kRows), hits(grid.size(), 1);
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<std::uint8_t>(i % 7 == 3 ? 0 : 1 + i);
    fuzz::RefusalKeepsFile("WriteMosaicTile", path, [&] {
      const int rc = mosaic::WriteMosaicTile(setup, &painter, grid.data(), hits.data(), box, 1, 1000.0);
      return rc == mosaic::kPaintWriteFailed ? -rc : rc;
    });
    box.first_col += 2;
  }
  mosaic::OpenMosaicOutputHandle(1, nullptr, &painter.paint_file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MOSAIC_SETUP kSideScan = Setup(mosaic::kSideScan);
  static const MOSAIC_SETUP kTerrain = Setup(mosaic::kTerrainSurface);
  const std::string path = fuzz::WriteInput("mosaic.ZRB_QIF", data, size);
  for (const MOSAIC_SETUP* base : {&kTerrain, &kSideScan}) {
    auto setup = std::make_unique<MOSAIC_SETUP>(*base);
    KIF_HEAD header;
    if (mosaic::OpenMosaicKif(path.c_str(), setup.get(), mosaic::kMosaicProduct, &header) != 0) continue;
    if (base == &kSideScan) Paint(path.c_str(), setup.get(), header);
    plat::File file;
    if (file.open(path, plat::OpenMode::Read) != plat::FileStatus::Ok) continue;
    fuzz::ReadKif(path.c_str(), file.size());
  }
  return 0;
}
