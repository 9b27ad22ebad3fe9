// The display engine's records and its process-wide tables: the GIS (one
// per process: header, up to 4096 layer entries, georeference record and
// projection blocks), the moving assets, and the image-window context that
// every renderer and drawing primitive takes as its first argument.
//
// GIS_HEAD and GIS_ENTRY are stored byte for byte in the "GIS" sub-file of a
// project container file (little-endian); GIS_INFO is a caller buffer. They
// keep their sizes and offsets. IMAGE_CONTEXT lives in memory only and keeps
// its field order; hosts reach it through Image_Get_Context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/krv_export.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

inline constexpr int GIS_MAX_ENTRIES = 4096;
inline constexpr int GIS_MAX_ASSETS = 64;
inline constexpr int IMAGE_MAX_WINDOWS = 10;
inline constexpr int IMAGE_MAX_DRAW_FNS = 64;

// Header of a GIS (first 64 bytes of the "GIS" sub-file).
struct GIS_HEAD {
  char banner[8];               // "GIS 2.10" (older "GIS 2.00"), no terminator
  std::int32_t count;           // used entries
  std::int32_t first_offset;    // offset of the first entry in the sub-file
  double xmin;                  // extent of all entries
  double xmax;
  double cell_x;                // smallest image cell width (1 when none)
  double ymin;
  double ymax;
  double cell_y;                // smallest image cell height (1 when none)
};
static_assert(sizeof(GIS_HEAD) == 64);
static_assert(offsetof(GIS_HEAD, count) == 8 && offsetof(GIS_HEAD, first_offset) == 12);
static_assert(offsetof(GIS_HEAD, xmin) == 16 && offsetof(GIS_HEAD, xmax) == 24 && offsetof(GIS_HEAD, cell_x) == 32);
static_assert(offsetof(GIS_HEAD, ymin) == 40 && offsetof(GIS_HEAD, ymax) == 48 && offsetof(GIS_HEAD, cell_y) == 56);

// One layer of the GIS (464 bytes in memory and in the sub-file).
struct GIS_ENTRY {
  char name[64];                // unique entry name, NUL-terminated
  double xmin;                  // map extent of the layer
  double xmax;
  double cell_x;                // 0 for vector sets and data logs
  double ymin;
  double ymax;
  double cell_y;
  double valid_min;             // smallest stored value of the channel
  double valid_max;             // largest stored value
  std::int32_t channel;         // 1-based; 0 for vector sets and data logs
  char type;                    // 'I' KIF, 'A' QAF, 'V' vector set, 'L' data log; 0 free
  std::uint8_t unit_type;
  std::uint8_t unit;
  char unit_name[32];
  std::uint8_t scaled;          // 1: physical = stored x value_factor + value_offset
  double value_offset;
  double value_factor;
  double display_offset;        // stored = (display value - 1) x display_scale + display_offset
  double display_scale;
  std::uint8_t value_class;
  std::uint8_t decimals;
  std::uint8_t linked;          // 1 with a link database (always for vector sets)
  std::uint8_t labels;          // 1 when a matching label file was found
  char path[260];
};
static_assert(sizeof(GIS_ENTRY) == 464);
static_assert(offsetof(GIS_ENTRY, xmin) == 64 && offsetof(GIS_ENTRY, cell_x) == 80 && offsetof(GIS_ENTRY, ymin) == 88);
static_assert(offsetof(GIS_ENTRY, cell_y) == 104 && offsetof(GIS_ENTRY, valid_min) == 112 &&
              offsetof(GIS_ENTRY, valid_max) == 120);
static_assert(offsetof(GIS_ENTRY, channel) == 128 && offsetof(GIS_ENTRY, type) == 132 &&
              offsetof(GIS_ENTRY, unit_type) == 133 && offsetof(GIS_ENTRY, unit) == 134);
static_assert(offsetof(GIS_ENTRY, unit_name) == 135 && offsetof(GIS_ENTRY, scaled) == 167 &&
              offsetof(GIS_ENTRY, value_offset) == 168 && offsetof(GIS_ENTRY, value_factor) == 176);
static_assert(offsetof(GIS_ENTRY, display_offset) == 184 && offsetof(GIS_ENTRY, display_scale) == 192 &&
              offsetof(GIS_ENTRY, value_class) == 200 && offsetof(GIS_ENTRY, decimals) == 201);
static_assert(offsetof(GIS_ENTRY, linked) == 202 && offsetof(GIS_ENTRY, labels) == 203 &&
              offsetof(GIS_ENTRY, path) == 204);

// Entry layout of a "GIS 2.00" sub-file (384 bytes).
struct GIS_ENTRY_V200 {
  char name[64];
  double xmin;
  double xmax;
  double cell_x;
  double ymin;
  double ymax;
  double cell_y;
  std::int32_t channel;
  char type;
  std::uint8_t linked;
  char path[266];
};
static_assert(sizeof(GIS_ENTRY_V200) == 384);
static_assert(offsetof(GIS_ENTRY_V200, channel) == 112 && offsetof(GIS_ENTRY_V200, type) == 116 &&
              offsetof(GIS_ENTRY_V200, linked) == 117 && offsetof(GIS_ENTRY_V200, path) == 118);

inline constexpr char GIS_BANNER[8] = {'G', 'I', 'S', ' ', '2', '.', '1', '0'};
inline constexpr char GIS_BANNER_V200[8] = {'G', 'I', 'S', ' ', '2', '.', '0', '0'};
// Size of a "GIS" sub-file created by the library: header and room for
// every entry, used or not.
inline constexpr std::int32_t GIS_SUBFILE_SIZE =
    static_cast<std::int32_t>(sizeof(GIS_HEAD) + GIS_MAX_ENTRIES * sizeof(GIS_ENTRY));
static_assert(GIS_SUBFILE_SIZE == 1900608);

// Caller buffer of GIS_Info / GIS_Info_Set (648 bytes).
#pragma pack(push, 4)
struct GIS_INFO {
  char version[32];             // product version
  std::int32_t count;           // used entries
  std::int32_t max_entries;     // 4096
  std::int32_t assets;          // assets in use
  std::int32_t max_assets;      // 64
  std::int32_t max_windows;     // 10
  char proj_name[36];           // GEO_REC bytes 36..71
  double xmin;                  // the header's extent and cell sizes
  double xmax;
  double cell_x;
  double ymin;
  double ymax;
  double cell_y;
  GEO_REC geo;
};
#pragma pack(pop)
static_assert(sizeof(GIS_INFO) == 648);
static_assert(offsetof(GIS_INFO, count) == 32 && offsetof(GIS_INFO, max_windows) == 48 &&
              offsetof(GIS_INFO, proj_name) == 52 && offsetof(GIS_INFO, xmin) == 88 &&
              offsetof(GIS_INFO, cell_y) == 128 && offsetof(GIS_INFO, geo) == 136);

// The moving assets (positions shared by all windows).
struct ASSET_TABLE {
  double x[GIS_MAX_ASSETS];
  double y[GIS_MAX_ASSETS];
  double heading[GIS_MAX_ASSETS];  // radians counter-clockwise from east
  std::int32_t count;              // slots in use
  std::int32_t key[GIS_MAX_ASSETS];  // the host's key; 0 = free slot
};

// Identify record of one pixel of an 8-bit image window.
struct PIXEL_ID {
  std::int16_t entry;           // GIS entry that painted the pixel
  std::int8_t kind;             // 1 class, 2 measured value, 3 link key; 0 nothing
  std::uint8_t value;           // display value 1..255; 0 nothing painted
};
static_assert(sizeof(PIXEL_ID) == 4);

struct IMAGE_CONTEXT;
// A draw callback of an image window.
using IMAGE_DRAW_FN = int (*)(IMAGE_CONTEXT* ctx, void* data);

// One registered image window. All fields are zero in a free record.
struct IMAGE_CONTEXT {
  HWND hwnd;                    // host window; 0 = record free
  HPALETTE palette;             // only on palette-based displays
  HBITMAP bitmap;               // off-screen bitmap, width x height
  BITMAPINFO* bmi;              // header and 256 colour-table entries
  BYTE* pixels;                 // pixel buffer (identify records or planes)
  HDC mem_dc;                   // holds bitmap
  HGDIOBJ mem_dc_old;
  HDC line_dc;                  // holds line_bitmap
  HBITMAP line_bitmap;          // width x 1, one composed line
  HGDIOBJ line_dc_old;
  HDC mask_dc;                  // holds mask_bitmap
  HBITMAP mask_bitmap;          // width x 1 monochrome transparency mask
  HGDIOBJ mask_dc_old;
  HWND notify_hwnd;             // invalidated after a look-up table is loaded
  std::int8_t mode;             // 2 8-bit palette, 3 RGB; tens: 0 overwrite, 1 min, 2 max, 3 mean
  std::uint8_t redraw;          // 1: the next paint renders anew
  std::uint8_t painting;        // 1 while a paint runs
  std::uint8_t escape;          // cancel request of the render in progress
  std::int32_t win_x0, win_x1, win_y0, win_y1;
  std::int32_t width, height;   // client size at the last (re)allocation
  std::int32_t bits;            // 8 or 24
  std::int32_t planes;          // 1 (8-bit) or 3 (RGB)
  std::int32_t clip_x0, clip_x1, clip_y0, clip_y1;
  std::uint8_t cursor_on;
  std::uint8_t cursor_shown;
  std::uint8_t cursor_aux;
  std::int32_t cursor_x, cursor_y;
  std::int32_t cursor_drawn_x, cursor_drawn_y;
  std::int32_t area_x0, area_y0, area_x1, area_y1;
  double view_xmin, view_xmax;  // map x of the left and right pixel columns
  double view_px;               // map units per pixel, x
  double view_ymin, view_ymax;  // map y of the bottom and top pixel rows
  double view_py;               // map units per pixel, y
  double view_aux;
  double label_scale;
  IMAGE_DRAW_FN draw_fn[IMAGE_MAX_DRAW_FNS];
  std::uint8_t draw_when[IMAGE_MAX_DRAW_FNS];
  void* draw_data[IMAGE_MAX_DRAW_FNS];
  std::int8_t entry_shown[GIS_MAX_ENTRIES];
  std::int8_t entry_line_style[GIS_MAX_ENTRIES];
  std::int32_t entry_colour[GIS_MAX_ENTRIES];
  double entry_line_width[GIS_MAX_ENTRIES];
  std::int32_t entry_fill_style[GIS_MAX_ENTRIES];
  std::int32_t entry_fill_colour[GIS_MAX_ENTRIES];
  std::int8_t entry_symbol[GIS_MAX_ENTRIES];
  std::int8_t entry_labels[GIS_MAX_ENTRIES];
  std::int32_t entry_label_colour[GIS_MAX_ENTRIES];
  char entry_list_file[GIS_MAX_ENTRIES][13];
  std::int8_t entry_list[GIS_MAX_ENTRIES];
  std::int32_t asset_colour[GIS_MAX_ASSETS];
  std::int32_t asset_symbol[GIS_MAX_ASSETS];
  double asset_size[GIS_MAX_ASSETS];
};

// The process-wide tables, zero when the library has been loaded. The
// escape flag and the product version are kept by the library's start-up
// (GIS_Escape, gis/core/escape.h).
extern "C" {
KRV_API extern GIS_HEAD GIS_Header;
KRV_API extern GIS_ENTRY GIS_Entry_Table[GIS_MAX_ENTRIES];
KRV_API extern GEO_REC GIS_GeoRec;
KRV_API extern LLNE_PARAMS GIS_Proj_Blocks[2];
KRV_API extern ASSET_TABLE Asset_Table;
KRV_API extern IMAGE_CONTEXT Image_Context_Table[IMAGE_MAX_WINDOWS];
}
