// Layers of an image window: which GIS entries a window shows and how
// (display planes of images; colour, line style and width, point symbol,
// fill, labels and a selection of objects with their own attributes for
// vector sets), and the render of all shown layers into the window.
//
// Layers are drawn in three passes, each in list order: KIF images, then
// QAF images, then vector sets. Data logs are never drawn.
//
// Results: 0, or -4 window not registered, -14 no GIS, -16 no entry of that
// name or number, -6 bad settings, a data log, an entry already shown, not
// shown or not a vector set; renderer, file and look-up-table errors are
// passed on and end a render (what was drawn before stays).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "platform/base/win_types.h"

// A window's settings of one entry (Image_Entry_Info), 160 bytes.
#pragma pack(push, 4)
struct IMAGE_ENTRY_INFO {
  std::int32_t mode;
  std::int32_t win_x0, win_x1, win_y0, win_y1;
  std::int32_t width, height;
  std::int32_t bits;
  std::int32_t planes;
  std::int32_t entry_shown;
  std::int32_t area_x0, area_y0, area_x1, area_y1;
  double view_xmin, view_xmax, view_px;
  double view_ymin, view_ymax, view_py;
  double view_aux;
  double label_scale;
  std::int32_t entry_line_style;
  std::int32_t entry_colour;
  double entry_line_width;
  std::int32_t entry_fill_style;
  std::int32_t entry_fill_colour;
  std::int32_t entry_symbol;
  std::int32_t entry_labels;
  std::int32_t entry_label_colour;
  std::int32_t entry_list;
};
#pragma pack(pop)
static_assert(sizeof(IMAGE_ENTRY_INFO) == 160);
static_assert(offsetof(IMAGE_ENTRY_INFO, entry_shown) == 36 && offsetof(IMAGE_ENTRY_INFO, area_x0) == 40 &&
              offsetof(IMAGE_ENTRY_INFO, area_y1) == 52 && offsetof(IMAGE_ENTRY_INFO, view_xmin) == 56);
static_assert(offsetof(IMAGE_ENTRY_INFO, view_py) == 96 && offsetof(IMAGE_ENTRY_INFO, label_scale) == 112 &&
              offsetof(IMAGE_ENTRY_INFO, entry_line_style) == 120 && offsetof(IMAGE_ENTRY_INFO, entry_colour) == 124);
static_assert(offsetof(IMAGE_ENTRY_INFO, entry_line_width) == 128 &&
              offsetof(IMAGE_ENTRY_INFO, entry_fill_style) == 136 && offsetof(IMAGE_ENTRY_INFO, entry_symbol) == 144 &&
              offsetof(IMAGE_ENTRY_INFO, entry_label_colour) == 152 && offsetof(IMAGE_ENTRY_INFO, entry_list) == 156);

// Modes of Image_Entry_Objects.
inline constexpr int SELECT_REPLACE = 0;
inline constexpr int SELECT_SET = 1;
inline constexpr int SELECT_ADD = 2;
inline constexpr int SELECT_REMOVE = 3;

extern "C" {

// Shows the entry in the window. Images: colour_or_planes is the number of
// display planes (0 counts as 1, at most the window's planes); vector sets:
// colour >= -1, line style -1..5 (0 fills only), width >= 0, symbol
// -1..255, fill style >= -1. label_colour >= -1. With redraw set the window
// is asked to paint again (and, for images, the pixel buffer is cleared).
KRV_API int Image_Entry_Add(HWND hwnd, const char* name, int colour_or_planes, int line_style, double line_width,
                            int symbol, int labels, int label_colour, int fill_style, int fill_colour, int redraw);
// Stops showing the entry (its layer and labels).
KRV_API int Image_Entry_Del(HWND hwnd, const char* name, int redraw);
// The window's settings of the n-th used entry (1-based, list order); the
// entry's slot index.
KRV_API int Image_Entry_Info(HWND hwnd, int n, IMAGE_ENTRY_INFO* out);
// Selection display of a vector entry from a list file of 32-byte records
// {id, line style, line width, colour, fill style, fill colour, 4 spare}
// sorted by id: SELECT_REPLACE, SELECT_SET, SELECT_ADD or SELECT_REMOVE.
// Objects whose attributes change are drawn at once.
KRV_API int Image_Entry_Objects(HWND hwnd, const char* name, int mode, const char* list_path);

// Renders every layer the window shows into its pixel buffer, off-screen
// bitmap and screen.
KRV_API int GIS_DISP(IMAGE_CONTEXT* ctx, GIS_HEAD* head, GIS_ENTRY* table);
// Renders one shown KIF image (slot `entry`), limited to the map rectangle
// unless all four values are 0. -6 for an entry that is not a KIF image
// shown in the window.
KRV_API int IMAGE_DISP(IMAGE_CONTEXT* ctx, int entry, double xmin, double xmax, double ymin, double ymax);

}  // extern "C"
