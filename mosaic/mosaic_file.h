// Mosaic files: KIF raster files with one 8-bit side-scan channel, written
// by this library's own code.
//
// Every mosaic lies on one world grid per cell size: origin x =
// -21,000,000 - cell_x / 2 and origin y = 21,000,000 + cell_y / 2, so that
// mosaics (and merges) with equal cell sizes share their cell indices. A
// run's mosaic grows: its header starts with an empty extent (all cell
// limits 0, line_bytes 0) and the painter appends tiles. DLLCreateSideScanKif
// makes a fixed-extent strip mosaic for a caller who knows the area.
//
// Results: 0 success, -1 failure. A file that was being created is deleted
// on any later failure; a file that was only opened is left as it was.
#pragma once

#include <cstdint>

#include "gis/raster/kif_file.h"
#include "kifutil/world_grid.h"
#include "mosaic/mosaic_export.h"
#include "mosaic/mosaic_setup.h"

namespace mosaic {

// The product value of mosaics made by runs (KIF_HEAD::product_flags).
inline constexpr std::int32_t kMosaicProduct = 2;
// MOSAIC_SETUP::extent_mode of a growing mosaic.
inline constexpr std::int16_t kGrowingExtent = 2;
// MOSAIC_SETUP::kind.
inline constexpr std::int16_t kSideScan = 0;
inline constexpr std::int16_t kTerrainSurface = 1;

// Products whose channel of interest is the file's second channel.
inline constexpr std::int32_t kSecondChannelProducts = 0x01 | 0x20 | 0x40 | 0x80;

inline constexpr char kSideScanKind[] = "NARIX GEO_ENCODE";

// Grid origin of a cell size: the world grid of merged files.
using kifutil::GridOriginX;
using kifutil::GridOriginY;

// depth_min of a depth-range code, in single precision as the settings hold it.
inline constexpr double kDepthMin0 = static_cast<double>(-3276.7f);
inline constexpr double kDepthMin1 = static_cast<double>(-6553.4f);

// The output-file choice of a run.
struct MosaicFileDialog {
  std::int32_t reserved;
  std::int32_t product_flags;  // product value of the mosaic (2 in runs)
  std::int32_t overwrite;      // 1: always create anew; 0: merge into an existing mosaic that fits
};

// Opens the mosaic at `path` for the run, or creates it. With `overwrite`
// set, a new mosaic replaces any file there. Otherwise a missing file is
// created, and an existing file must be a mosaic that fits the settings
// (product, kind, data type, readable records): one that does not is left
// untouched and the result is -1. Clears the 24 reserved bytes at 3536 of
// the settings. `header_image` (may be null) receives the main header that
// the painter keeps.
int OpenOrCreateMosaic(const char* path, MOSAIC_SETUP* setup, const MosaicFileDialog* dialog,
                       KIF_HEAD* header_image);

// Reads an existing mosaic's geometry into the settings, after checking that
// it holds `product_flags`, at least one channel, a data type of 1 to 8 and
// a channel of the settings' kind, and that it holds what its header
// declares: limits that run forwards, a strip mosaic's rows, a tiled
// mosaic's chain starting inside the file (kif::TileChainStart). A tiled mosaic
// is sparse: its extent may be far larger than its file. The file is closed
// again.
int OpenMosaicKif(const char* path, MOSAIC_SETUP* setup, std::int32_t product_flags, KIF_HEAD* header_image);

// Creates a new side-scan mosaic (growing when the settings' extent_mode is
// 2, else a fixed-extent strip file over x_min, y_max, width, height) and
// writes its geometry back into the settings.
int CreateMosaicKif(const char* path, MOSAIC_SETUP* setup, std::int32_t product_flags, KIF_HEAD* header_image);

// The painter's own read/write descriptor on the run's mosaic. Mode 0 opens
// `output_path` into *paint_file (a warning box "Unable to Create File " and
// -1 when it cannot); mode 1 closes a valid descriptor. -1 marks it invalid.
int OpenMosaicOutputHandle(int mode, const char* output_path, int* paint_file);

}  // namespace mosaic

extern "C" {

// Creates a fixed-extent strip mosaic over the settings' x_min, y_max,
// width and height, all cells 0 (no data). Writes data_type,
// bytes_per_sample, n_channels, y_min, x_max, depth_min and depth_max into
// the settings; the cell limits are not written back.
MOSAIC_API int DLLCreateSideScanKif(const char* path, MOSAIC_SETUP* setup);

}  // extern "C"
