// Terrain models: depths from a KIF file with a "SURFACE" channel, and the
// correction of side-scan pings for the relief of the seabed.
//
// A stored value v (unsigned, low 16 bits) of the terrain channel gives the
// depth -(v * inv_scale + offset_scaled), positive downwards; v = 0 is no
// data. Only strip files are read: a tiled terrain model is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "mosaic/mosaic_export.h"

#pragma pack(push, 4)

// An open terrain model (2048 bytes, caller-owned).
struct BATHY_DATA {
  char path[260];                 // in: path of the terrain KIF file
  std::int32_t file;              // open read-only descriptor, or -1
  double origin_x;                // grid of the model
  double origin_y;
  double cell_x;
  double cell_y;                  // held in single precision
  std::int32_t last_col;
  std::int32_t first_col;
  std::int32_t first_row;
  std::int32_t last_row;
  std::int32_t line_bytes;
  std::int32_t data_offset;
  std::int32_t bytes_per_sample;
  std::int32_t channel;           // 0-based index of the terrain channel
  std::int32_t n_channels;
  std::uint8_t reserved[4];
  double inv_scale;               // 1 / scale_divisor (1 when the channel is unscaled)
  double offset_scaled;           // scale_offset * inv_scale
  GEO_REC georec;                 // the model's projection
  LLNE_PARAMS forward;
  LLNE_PARAMS inverse;
};

#pragma pack(pop)

static_assert(sizeof(BATHY_DATA) == 2048);
static_assert(offsetof(BATHY_DATA, file) == 260);
static_assert(offsetof(BATHY_DATA, origin_x) == 264);
static_assert(offsetof(BATHY_DATA, origin_y) == 272);
static_assert(offsetof(BATHY_DATA, cell_x) == 280);
static_assert(offsetof(BATHY_DATA, cell_y) == 288);
static_assert(offsetof(BATHY_DATA, last_col) == 296);
static_assert(offsetof(BATHY_DATA, first_col) == 300);
static_assert(offsetof(BATHY_DATA, first_row) == 304);
static_assert(offsetof(BATHY_DATA, last_row) == 308);
static_assert(offsetof(BATHY_DATA, line_bytes) == 312);
static_assert(offsetof(BATHY_DATA, data_offset) == 316);
static_assert(offsetof(BATHY_DATA, bytes_per_sample) == 320);
static_assert(offsetof(BATHY_DATA, channel) == 324);
static_assert(offsetof(BATHY_DATA, n_channels) == 328);
static_assert(offsetof(BATHY_DATA, inv_scale) == 336);
static_assert(offsetof(BATHY_DATA, offset_scaled) == 344);
static_assert(offsetof(BATHY_DATA, georec) == 352);
static_assert(offsetof(BATHY_DATA, forward) == 864);
static_assert(offsetof(BATHY_DATA, inverse) == 1456);

// Result of DLLInitBathyData for a tiled terrain model, which has no rows
// to read cells from.
#define BATHY_TILED_MODEL (-3)

namespace mosaic {

// Sides of a ping: port only, starboard only, both.
inline constexpr int kPortSide = 0;
inline constexpr int kStarboardSide = 1;
inline constexpr int kBothSides = 2;

// Marks a missing value in a depth profile.
inline constexpr float kNoDepth = -1.0f;

// The cell of a point in model coordinates, 0-based within the model's
// stored cells; -1 outside.
int BathyCellFromXY(const BATHY_DATA* rec, double x, double y, int* col, int* row);

// The depth of a cell; -1 when it holds no data or cannot be read.
int ReadBathyCell(const BATHY_DATA* rec, int col, int row, double* depth);

// The depth profile below a ping's n output samples (spacing q, across the
// heading in degrees, sonar at (x, y) in model coordinates and `altitude`
// above the seabed at its centre), as vertical distances from the sonar
// down to the seabed; kNoDepth where none is known. -1 when either end of
// the line lies outside the model.
int SampleBathyProfile(const BATHY_DATA* rec, double x, double y, double heading, double altitude, int n, int sides,
                       double q, float* profile);

// Moves each of a ping's n resampled samples (flat-seabed ground ranges) to
// the cell whose true slant range matches over the model's relief. `dst`
// cells that no sample reaches are 0. -1 (dst untouched) when the profile
// cannot be sampled.
int BathyCorrectPing(const std::uint8_t* src, double x, double y, int n, int sides, double q, double heading,
                     double altitude, const BATHY_DATA* rec, float* profile, std::uint8_t* dst);

}  // namespace mosaic

extern "C" {

// Opens the terrain model at rec->path and reads its grid, scaling and
// projection. 0, or -1 (BATHY_TILED_MODEL for a tiled file) with rec->file
// -1; a file that does not hold what its header declares
// (kif::HoldsDeclaredData: limits that run forwards, every row) gives -1.
MOSAIC_API int DLLInitBathyData(BATHY_DATA* rec);

// The depth below (x, y), given in the projection `from` with its blocks.
// 0 with *depth set, or -1 (conversion failed, outside, no data).
MOSAIC_API int DLLExtractBathyData(BATHY_DATA* rec, double x, double y, const GEO_REC* from,
                                   const LLNE_PARAMS* fromInverse, const LLNE_PARAMS* fromForward, double* depth);

// Closes the model; 0.
MOSAIC_API int DLLCloseBathyData(BATHY_DATA* rec);

}  // extern "C"
