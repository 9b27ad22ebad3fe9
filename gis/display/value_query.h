// What lies under a point: the value of the pixel of an image window (from
// its identify records), the layer that painted it, the value of an image
// layer or the objects of a vector layer at a map point, and the image
// layers with a value at a window point.
//
// Results: -6 bad argument (also an identify record that names no entry, or
// an entry of the wrong kind for the record), -16 no entry of that name, -4
// window not registered, -3 no memory; file and IMAGE_IO errors are passed
// on; -1/-2 stop requests during a vector walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

// The value of one pixel (Image_Get_Value), zeroed before it is filled.
struct PIXEL_VALUE {
  double value;                 // physical value
  char text[32];                // the value formatted
  char unit_text[32];           // the entry's unit name
  std::uint8_t zero[16];        // stays zero
  std::int32_t unit_type;       // the entry's, sign-extended
  std::int32_t unit;
};
static_assert(sizeof(PIXEL_VALUE) == 96);
static_assert(offsetof(PIXEL_VALUE, value) == 0 && offsetof(PIXEL_VALUE, text) == 8 &&
              offsetof(PIXEL_VALUE, unit_text) == 40);
static_assert(offsetof(PIXEL_VALUE, unit_type) == 88 && offsetof(PIXEL_VALUE, unit) == 92);

extern "C" {

// Reads the identify record of client pixel (x, y) and fills out by its
// kind: 0 nothing; 1 the class number (display value - 1) as text; 2 the
// physical value of an image entry with its unit; 3 the rounded physical
// value of a KIF entry as text; 4 nothing. Returns the kind; -6 for another
// kind (out stays zeroed).
KRV_API int Image_Get_Value(PIXEL_VALUE* out, IMAGE_CONTEXT* ctx, int x, int y);

// Copies the entry that painted client pixel (x, y); its slot index, or -1
// when no layer painted the pixel.
KRV_API int Image_Get_Entry(GIS_ENTRY* out, IMAGE_CONTEXT* ctx, int x, int y);

// Pierces the entry at map point (x, y). A KIF image: the value of the cell
// that holds the point (8-bit channels the sample itself, wider ones the
// sample scaled from the valid range to 0..255) in out[0] and 1; 0 with
// nothing written when the point holds no value. A vector set: the ids of
// up to max objects that contain the point or lie within radius of it,
// those containing it first, then by distance; their number. -6 for QAF
// images, data logs, max below 1 and a negative radius.
KRV_API int GIS_Pierce(int* out, int max, const char* name, double x, double y, double radius);

// Copies into out every image entry (table order; only those the window
// shows when shown_only is 1) whose extent holds the map point of client
// point pt and whose cell there holds a non-zero value, counting them in
// *count. 0, or the first open or channel-header error of a file.
KRV_API int GIS_Image_Pierce(GIS_ENTRY* out, int* count, IMAGE_CONTEXT* ctx, const int pt[2], int shown_only);

}  // extern "C"
