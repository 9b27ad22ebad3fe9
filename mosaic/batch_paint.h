// Painting of a processed batch: the pings are drawn into a window of mosaic
// cells that covers the batch, averaged with earlier hits of a cell,
// optionally joined by lines between consecutive pings and completed by a
// median fill of small holes, and written into the mosaic file as part of a
// tile record at the end of the file, with the main header grown to the new
// extent.
//
// Results: 0, or 9 when the header or a tile could not be written (or a tile
// would reach beyond the 2 GiB that tile offsets address). A failure shows a
// box "unable to write file", is kept as the run's paint result and painting
// goes on with the next batch.
#pragma once

#include <cstdint>

#include "mosaic/mosaic_run_state.h"

namespace mosaic {

// Paints ctx's processed batch. The four extent values receive the window's
// edges in map units; an empty batch leaves them untouched.
int PaintBatch(MosaicContext* ctx, MOSAIC_SETUP* settings, MosaicPainter* painter, double* x_min, double* x_max,
               double* y_min, double* y_max);

// Averages value v into window cell (c, r); a cell stops changing at 255 hits.
int AccumulateCell(std::uint8_t* grid, std::uint8_t* hits, int c, int r, int cols, std::uint8_t v);

// Grows the mosaic's extent by the window, fills holes (with gap_fill) and
// writes the window into the current tile or a new one. `hits` serves as
// scratch. `swath` is the full swath width of the latest ping. Where the
// record goes, that it fits a tile's line, the chain's 2 GiB and the file,
// and the memory for it are settled before the main header is written: a
// refused window leaves the file, and the header the painter keeps, as
// they were.
int WriteMosaicTile(MOSAIC_SETUP* settings, MosaicPainter* painter, std::uint8_t* grid, std::uint8_t* hits,
                    const BatchBox& box, int gap_fill, double swath);

}  // namespace mosaic
