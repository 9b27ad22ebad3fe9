// The world grid on which merged files and mosaics lie, and the names of
// the track-line vector set that goes with a mosaic.
//
// For cell sizes cell_x, cell_y the grid origin (the centre of cell 0) is
// x = -21,000,000 - cell_x / 2 and y = 21,000,000 + cell_y / 2, so that
// files of equal cell sizes share their cell indices: equal indices mean
// the same place in all of them. Map values become cell indices by
// trunc((x - origin_x) / cell_x + 0.5) and trunc((origin_y - y) / cell_y + 0.5).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "gis/raster/kif_file.h"
#include "platform/base/fixed_text.h"

namespace kifutil {

inline double GridOriginX(double cell_x) { return -21000000.0 - cell_x / 2; }
inline double GridOriginY(double cell_y) { return 21000000.0 + cell_y / 2; }

// The main header of a new file of this system on the world grid of the
// cell sizes, with the fixed layout (channel blocks from 3072, data after
// the last one); the cell limits and line length are the caller's.
inline KIF_HEAD WorldGridHeader(double cell_x, double cell_y, std::int32_t n_channels, std::int16_t data_type,
                                std::int16_t bytes_per_sample, std::int32_t product_flags, std::int32_t depth_range) {
  KIF_HEAD h{};
  plat::CopyToField(h.banner, kif::kBanner);
  plat::CopyToField(h.version, kif::kVersion);
  plat::CopyToField(h.cpu, kif::kCpu);
  h.n_channels = n_channels;
  h.data_type = data_type;
  h.bytes_per_sample = bytes_per_sample;
  h.origin_x = GridOriginX(cell_x);
  h.origin_y = GridOriginY(cell_y);
  h.cell_x = cell_x;
  h.cell_y = cell_y;
  plat::CopyToField(h.x_name, "Easting");
  plat::CopyToField(h.y_name, "Northing");
  plat::CopyToField(h.x_unit, "meters");
  plat::CopyToField(h.y_unit, "meters");
  h.coord_kind = 2;
  h.data_offset = static_cast<std::int32_t>(kif::DataOffset(n_channels));
  h.chan_offset = kif::kChanOffset;
  h.chan_size = kif::kChanSize;
  h.comment_offset = kif::kCommentOffset;
  h.georec_offset = kif::kGeoRecOffset;
  h.reserved_offset = kif::kReservedOffset;
  h.product_flags = product_flags;
  h.depth_range = depth_range;
  return h;
}

// Cell limits of a map extent.
struct CellLimits {
  std::int32_t first_col = 0;
  std::int32_t last_col = 0;
  std::int32_t first_row = 0;
  std::int32_t last_row = 0;
};

// The grid index of a value already divided by its cell size and offset
// from the origin: trunc(v + 0.5), in 64 bits, saturating far outside the
// 32-bit range; a value that is not finite gives the lowest value.
std::int64_t GridIndex(double v);

// True when an index can be a cell limit of a file (1 to 2^31 - 1).
inline bool IsCellLimit(std::int64_t v) { return v >= 1 && v <= INT32_MAX; }

// The cell limits of the extent x_min..x_max, y_min..y_max on the world grid
// of the cell sizes. A limit that cannot be a cell limit (tiny cells, far or
// not finite values) is given as 0, which no file accepts; false then.
bool WorldCellLimits(double cell_x, double cell_y, double x_min, double x_max, double y_min, double y_max,
                     CellLimits* out);

// True when the header's origin lies on the world grid of its cell sizes
// (within a millionth of a cell).
bool OnWorldGrid(const KIF_HEAD& head);

// A path without the extension of its file name (the folders' dots stay);
// the path is read up to 259 characters. (Inline: the mosaic library uses
// it too.)
inline std::string PathStem(const char* path) {
  std::string stem(path, strnlen(path, 259));
  const std::size_t slash = stem.find_last_of("/\\");
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  return stem;
}

// Names of the track set of a mosaic path: "<drive, folder, name>_track"
// with the three vector extensions.
inline void TrackSetNames(const char* mosaic_path, char object_path[256], char vertex_path[256],
                          char label_path[256]) {
  const std::string base = PathStem(mosaic_path) + "_track";
  std::snprintf(object_path, 256, "%s.ZRB_VOB", base.c_str());
  std::snprintf(vertex_path, 256, "%s.ZRB_VTX", base.c_str());
  std::snprintf(label_path, 256, "%s.ZRB_VLB", base.c_str());
}

}  // namespace kifutil
