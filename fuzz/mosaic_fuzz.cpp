// Mosaic files: a run opening an existing mosaic reads its geometry into
// the settings (for a side-scan and a terrain-surface run), then the
// painter reads it back line by line and tile by tile.
#include <memory>

#include "fuzz/fuzz_input.h"
#include "fuzz/kif_read.h"
#include "mosaic/mosaic_file.h"
#include "mosaic/tests/mosaic_test_support.h"

namespace {

// Settings of a growing mosaic in UTM zone 31 with 0.5 m cells.
MOSAIC_SETUP Setup(std::int16_t kind) {
  MOSAIC_SETUP s = *mosaictest::MakeSetup(0.5f);
  s.kind = kind;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MOSAIC_SETUP kSideScan = Setup(mosaic::kSideScan);
  static const MOSAIC_SETUP kTerrain = Setup(mosaic::kTerrainSurface);
  const std::string path = fuzz::WriteInput("mosaic.ZRB_QIF", data, size);
  for (const MOSAIC_SETUP* base : {&kSideScan, &kTerrain}) {
    auto setup = std::make_unique<MOSAIC_SETUP>(*base);
    KIF_HEAD header;
    if (mosaic::OpenMosaicKif(path.c_str(), setup.get(), mosaic::kMosaicProduct, &header) == 0) {
      fuzz::ReadKif(path.c_str(), static_cast<std::int64_t>(size));
    }
  }
  return 0;
}
