// Terrain models: open the model, take depths at cells over its grid in its
// own projection, close it.
#include <cstring>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "mosaic/bathy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("terrain.ZRB_QIF", data, size);
  auto rec = std::make_unique<BATHY_DATA>();
  std::memset(rec.get(), 0, sizeof *rec);
  std::strncpy(rec->path, path.c_str(), sizeof rec->path - 1);
  if (DLLInitBathyData(rec.get()) != 0) return 0;
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 8; ++j) {
      // Points across the model's extent and a little beyond it.
      const double col = rec->first_col + (static_cast<double>(rec->last_col) - rec->first_col + 2) * i / 8.0 - 1;
      const double row = rec->first_row + (static_cast<double>(rec->last_row) - rec->first_row + 2) * j / 8.0 - 1;
      const double x = rec->origin_x + col * rec->cell_x;
      const double y = rec->origin_y - row * rec->cell_y;
      double depth = 0;
      DLLExtractBathyData(rec.get(), x, y, &rec->georec, &rec->inverse, &rec->forward, &depth);
    }
  }
  DLLCloseBathyData(rec.get());
  return 0;
}
