// The pixel buffer of an image window: line writes with compositing, the
// identify records of 8-bit windows, the colour look-up tables and the
// cross-hair position, all through one entry point.
//
// Pixel buffer rows run bottom-up: window row y is buffer row win_y1 - y.
// 8-bit palette mode keeps one PIXEL_ID per pixel; RGB mode keeps three
// planes of one byte per pixel (red, green, blue) and a line buffer.
//
// Tag of the line operations: bits 0-15 entry index, bits 16-23 kind,
// bits 24-31 plane (RGB mode, 1..3).
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

// Operations of IMAGE_IO.
inline constexpr int IMAGE_IO_NOP = 0;
inline constexpr int IMAGE_IO_READ_IDS = 1;     // out: count PIXEL_ID
inline constexpr int IMAGE_IO_WRITE = 2;        // in/out: count display bytes, composited
inline constexpr int IMAGE_IO_WRITE_RAW = 3;    // in: count display bytes
inline constexpr int IMAGE_IO_WRITE_16 = 4;     // in: count 16-bit colour pixels (X1R5G5B5)
inline constexpr int IMAGE_IO_READ_LUT = 7;     // out: 256 int16
inline constexpr int IMAGE_IO_LOAD_LUT = 8;     // in: 256 int16
inline constexpr int IMAGE_IO_READ_CURSOR = 9;  // out: 3 int16
inline constexpr int IMAGE_IO_MOVE_CURSOR = 10; // in: 2 int16

extern "C" {

// Returns count (lines), 256 (tables), 3 or 2 (cursor), 0 (no operation);
// -5 when the context is not ready, -3 for an unknown operation (or a bad
// table for op 8), -6 for a line, plane or position out of range (nothing
// is written then).
KRV_API int IMAGE_IO(IMAGE_CONTEXT* ctx, int op, int tag, int y, int x, int count, void* buf);

}  // extern "C"
