// The tiled merge: the output's extent divided into square tiles of 200
// map units, written to the output's tile chain only where data arrives.
#pragma once

#include <string>
#include <vector>

#include "gis/raster/kif_access.h"
#include "kifutil/merge_inputs.h"

namespace kifutil {

inline constexpr double kMergeTileSize = 200.0;

// Shows `text` in a warning box captioned "Kifutil Error"; returns `code`.
int KifutilError(int code, const std::string& text);

// Plans the output's tiles from its main header: tiles of
// trunc(tileSize / cell + 0.5) cells, left to right and top to bottom from
// the first cell, reaching past the image at its right and bottom edges;
// none is in the file yet (size 0). The window values are not used. 0, or
// -22 after a box when memory runs out or the plan holds more tiles than
// the output file could hold as records.
int SetTileHeaderList(const KIF_HEAD* header, double x_min, double x_max, double y_min, double y_max,
                      double tileSize, std::vector<KIF_TILE_HEAD>* list, int* count);

// Merges one input (its 0-based `channel`, opened read-only as `input`)
// into the tiles of the open output with operation `op`: a tile is read
// back (or starts empty), takes the input's rows that are not all no data,
// and is written back (appended when new) only when it changed. 0, or a
// negative code after a box.
int AddNewKif(HWND progress, const std::string& inputPath, HANDLE input, int channel, C_KIF* output,
              std::vector<KIF_TILE_HEAD>& tiles, int op, KIF_MERGE_ITEM* merged);

}  // namespace kifutil
