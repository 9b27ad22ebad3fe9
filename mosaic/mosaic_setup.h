// MOSAIC_SETUP: the settings of a mosaic run (3700 bytes). The acquisition
// host fills the "in" fields; the library computes the "out" fields into its
// copy, and DLLCreateSideScanKif into the caller's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

#pragma pack(push, 4)

struct MOSAIC_SETUP {
  std::uint8_t reserved0[4];
  GEO_REC source_georec;          // in: projection of the ping coordinates
  GEO_REC mosaic_georec;          // in: projection of the mosaic; an opened file's own record replaces it
  LLNE_PARAMS source_inverse;     // in: blocks prepared by LL_NE_DATA
  LLNE_PARAMS mosaic_inverse;
  LLNE_PARAMS source_forward;
  LLNE_PARAMS mosaic_forward;
  std::int32_t data_offset;       // out: file offset of the cell data
  std::int32_t first_row;         // out: cell limits
  std::int32_t last_col;
  std::int32_t first_col;
  std::int32_t last_row;
  double origin_x;                // out: grid origin
  double origin_y;
  double x_min;                   // in (fixed extent), out
  double x_max;                   // out
  double y_min;                   // out
  double y_max;                   // in (fixed extent), out
  double width;                   // in (fixed extent), out: x_max - x_min
  double height;                  // in (fixed extent), out: y_max - y_min
  float cell_x;                   // in: cell size in mosaic map units, > 0
  float cell_y;
  std::int32_t depth_range_code;  // in: 0 depths to 3276.7 m, 1 to 6553.4 m
  std::uint8_t reserved1[4];
  std::int16_t kind;              // in: 0 side-scan mosaic, 1 terrain surface
  std::int16_t n_channels;        // out
  std::int32_t bytes_per_sample;  // out
  std::int32_t data_type;         // out: KIF data type code
  std::int32_t line_bytes;        // out
  std::int32_t rows;              // out: last_row - first_row + 1
  std::int32_t cols;              // out: last_col - first_col + 1
  double scale_offset;            // out: the channel's scaling
  double scale_divisor;
  std::uint8_t reserved2[24];     // cleared once the mosaic file is open
  std::uint8_t reserved3[4];
  double depth_min;               // out: -3276.7 or -6553.4, in single precision
  double depth_max;               // out: 0
  std::uint8_t reserved4[116];
  std::int16_t extent_mode;       // in: 2 growing (tiled) mosaic, else fixed extent
  std::uint8_t reserved5[2];
};

#pragma pack(pop)

static_assert(sizeof(MOSAIC_SETUP) == 3700);
static_assert(offsetof(MOSAIC_SETUP, source_georec) == 4);
static_assert(offsetof(MOSAIC_SETUP, mosaic_georec) == 516);
static_assert(offsetof(MOSAIC_SETUP, source_inverse) == 1028);
static_assert(offsetof(MOSAIC_SETUP, mosaic_inverse) == 1620);
static_assert(offsetof(MOSAIC_SETUP, source_forward) == 2212);
static_assert(offsetof(MOSAIC_SETUP, mosaic_forward) == 2804);
static_assert(offsetof(MOSAIC_SETUP, data_offset) == 3396);
static_assert(offsetof(MOSAIC_SETUP, first_row) == 3400);
static_assert(offsetof(MOSAIC_SETUP, last_col) == 3404);
static_assert(offsetof(MOSAIC_SETUP, first_col) == 3408);
static_assert(offsetof(MOSAIC_SETUP, last_row) == 3412);
static_assert(offsetof(MOSAIC_SETUP, origin_x) == 3416);
static_assert(offsetof(MOSAIC_SETUP, origin_y) == 3424);
static_assert(offsetof(MOSAIC_SETUP, x_min) == 3432);
static_assert(offsetof(MOSAIC_SETUP, x_max) == 3440);
static_assert(offsetof(MOSAIC_SETUP, y_min) == 3448);
static_assert(offsetof(MOSAIC_SETUP, y_max) == 3456);
static_assert(offsetof(MOSAIC_SETUP, width) == 3464);
static_assert(offsetof(MOSAIC_SETUP, height) == 3472);
static_assert(offsetof(MOSAIC_SETUP, cell_x) == 3480);
static_assert(offsetof(MOSAIC_SETUP, cell_y) == 3484);
static_assert(offsetof(MOSAIC_SETUP, depth_range_code) == 3488);
static_assert(offsetof(MOSAIC_SETUP, kind) == 3496);
static_assert(offsetof(MOSAIC_SETUP, n_channels) == 3498);
static_assert(offsetof(MOSAIC_SETUP, bytes_per_sample) == 3500);
static_assert(offsetof(MOSAIC_SETUP, data_type) == 3504);
static_assert(offsetof(MOSAIC_SETUP, line_bytes) == 3508);
static_assert(offsetof(MOSAIC_SETUP, rows) == 3512);
static_assert(offsetof(MOSAIC_SETUP, cols) == 3516);
static_assert(offsetof(MOSAIC_SETUP, scale_offset) == 3520);
static_assert(offsetof(MOSAIC_SETUP, scale_divisor) == 3528);
static_assert(offsetof(MOSAIC_SETUP, reserved2) == 3536);
static_assert(offsetof(MOSAIC_SETUP, depth_min) == 3564);
static_assert(offsetof(MOSAIC_SETUP, depth_max) == 3572);
static_assert(offsetof(MOSAIC_SETUP, extent_mode) == 3696);
