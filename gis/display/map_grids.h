// Map furniture drawn over an image window, typically from a draw callback:
// a rectangular grid in map units with labelled lines and tick crosses
// (GRIDINIT chooses the spacing, GRID_DRW draws), a longitude/latitude
// graticule with degree, minute and second labels (GRATINIT chooses the
// spacing and prepares the projection, GRAT_DRW draws), and a plain grid at
// a given origin and spacing (FarmGridDraw). LL_LIMIT finds the
// longitude/latitude box of a window's view. Everything goes into the
// off-screen bitmap and onto the window (unless the colour word says
// otherwise).
//
// The records are the caller's; their fields keep this order and natural
// alignment. Results: 0, or -6 for a null pointer, a spacing that is not a
// finite number above 0, more grid positions on an axis than the view has
// pixels, or a view whose longitude/latitude box cannot be found; -14 no
// GIS; -8 the GIS's georeference cannot be set up; -1/-2 stop requests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/projection.h"
#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

// Record of GRIDINIT and GRID_DRW.
struct GRID_SPEC {
  std::int32_t colour;          // colour word of lines and labels
  std::int16_t origin_x;        // copies of area_x0, area_y0
  std::int16_t origin_y;
  double view_xmin, view_xmax, view_px;  // copies of the view
  double view_ymin, view_ymax, view_py;
  std::int16_t major_lines;     // non-zero: draw the grid lines
  std::int16_t major_labels;    // non-zero: label them
  std::int16_t minor_marks;     // non-zero: tick crosses at the minor spacing
  std::int16_t minor_labels;    // non-zero: label the minor positions
  double xmin, xmax;            // grid area (the view)
  double x_step;                // spacing of the grid lines in x
  double ymin, ymax;
  double y_step;
  double x_minor, y_minor;      // minor spacing
  std::int16_t init_flag;       // 1 after GRIDINIT; not read by the drawing
};
static_assert(sizeof(GRID_SPEC) == 136);
static_assert(offsetof(GRID_SPEC, view_xmin) == 8 && offsetof(GRID_SPEC, major_lines) == 56 &&
              offsetof(GRID_SPEC, minor_labels) == 62);
static_assert(offsetof(GRID_SPEC, xmin) == 64 && offsetof(GRID_SPEC, x_step) == 80 &&
              offsetof(GRID_SPEC, y_step) == 104 && offsetof(GRID_SPEC, y_minor) == 120 &&
              offsetof(GRID_SPEC, init_flag) == 128);

// Record of GRATINIT and GRAT_DRW.
struct GRAT_SPEC {
  std::int32_t colour;
  std::int16_t origin_x;
  std::int16_t origin_y;
  double view_xmin, view_xmax, view_px;
  double view_ymin, view_ymax, view_py;
  double lon_min, lon_max, lat_min, lat_max;  // degrees, from LL_LIMIT
  double lon_step, lat_step;    // spacing of meridians and parallels, degrees
  double lon_minor, lat_minor;  // tick spacing, degrees
  std::int16_t reserved;
  std::int16_t init_flag;       // 1 after GRATINIT; not read by the drawing
  std::int32_t proj_type;       // 2 projected; else map coordinates are degrees
  LLNE_PARAMS inverse;          // map -> longitude/latitude
  LLNE_PARAMS forward;          // longitude/latitude -> map
};
static_assert(sizeof(GRAT_SPEC) == 1312);
static_assert(offsetof(GRAT_SPEC, lon_min) == 56 && offsetof(GRAT_SPEC, lon_step) == 88 &&
              offsetof(GRAT_SPEC, lat_minor) == 112 && offsetof(GRAT_SPEC, reserved) == 120 &&
              offsetof(GRAT_SPEC, init_flag) == 122);
static_assert(offsetof(GRAT_SPEC, proj_type) == 124 && offsetof(GRAT_SPEC, inverse) == 128 &&
              offsetof(GRAT_SPEC, forward) == 720);

// Record of FarmGridDraw (map units).
struct FARM_GRID_SPEC {
  std::int32_t colour;
  double x_step, y_step;
  double x_origin, y_origin;
};
static_assert(sizeof(FARM_GRID_SPEC) == 40);
static_assert(offsetof(FARM_GRID_SPEC, x_step) == 8 && offsetof(FARM_GRID_SPEC, y_origin) == 32);

extern "C" {

// Copies the window's origin and view into the record, takes the view as
// the grid area and chooses the major and minor spacing from the view's
// width and height; switches lines and tick crosses on and keeps the
// colour and the label switches. 0, or -6.
KRV_API int GRIDINIT(IMAGE_CONTEXT* ctx, GRID_SPEC* g);
// Draws the frame, the grid lines with their values and the tick crosses,
// clipped to the view's pixels; the clip is the whole window afterwards.
KRV_API int GRID_DRW(IMAGE_CONTEXT* ctx, GRID_SPEC* g);
// Prepares the record from the window and the GIS's georeference record:
// projection blocks, the longitude/latitude box of the view and the
// spacing of meridians and parallels.
KRV_API int GRATINIT(IMAGE_CONTEXT* ctx, GRAT_SPEC* g);
// Draws the frame, meridians and parallels with their labels and the tick
// marks along them.
KRV_API int GRAT_DRW(IMAGE_CONTEXT* ctx, GRAT_SPEC* g);
// Lines at x_origin + k x_step and y_origin + k y_step across the draw
// area; the clip is the whole window afterwards.
KRV_API int FarmGridDraw(IMAGE_CONTEXT* ctx, const FARM_GRID_SPEC* f);
// box = lon_min, lon_max, lat_min, lat_max of the window's view, to a
// quarter pixel; with proj_type 2 through NE_2_LL and the inverse block,
// otherwise the map coordinates are degrees. -6 when no point of the view
// has a longitude and latitude, or the view is not a number.
KRV_API int LL_LIMIT(double box[4], IMAGE_CONTEXT* ctx, LLNE_PARAMS* inverse, int proj_type);

}  // extern "C"
