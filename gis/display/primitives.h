// Drawing primitives of an image window: clip rectangle, polyline, ellipse,
// pixel-positioned text, map-positioned labels and in-memory strings.
//
// Colour word: 0x000000..0xFFFFFF draws into the off-screen bitmap and onto
// the window; with bit 24 set (0x1000000..0x1FFFFFF) onto the window only;
// -1 (IMAGE_POLY, IMAGE_PRINT) onto the window only, IMAGE_POLY inverting the
// screen pixels and IMAGE_PRINT keeping the text colour. Everything drawn is
// clipped to the context's clip rectangle on both surfaces.
#pragma once

#include <cstdint>

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

// Alignment bits of TEXT_SPEC and of label flags.
inline constexpr std::int32_t TEXT_ALIGN_LEFT = 0x8000;
inline constexpr std::int32_t TEXT_ALIGN_CENTRE = 0x4000;
inline constexpr std::int32_t TEXT_ALIGN_RIGHT = 0x2000;
inline constexpr std::int32_t TEXT_ALIGN_TOP = 0x1000;
inline constexpr std::int32_t TEXT_ALIGN_BASELINE = 0x800;
inline constexpr std::int32_t TEXT_ALIGN_BOTTOM = 0x400;

// Further label flags of IMAGE_TEXT.
inline constexpr std::int32_t LABEL_SCALED = 0x80;                // size x label_scale
inline constexpr std::int32_t LABEL_ARC_DIRECTION = 0x20000000;   // characters advance counter-clockwise
inline constexpr std::int32_t LABEL_ARC = 0x40000000;             // text along an arc about the third point
inline constexpr std::int32_t LABEL_FIT = static_cast<std::int32_t>(0x80000000u);  // fit between anchor and second point

// One line of text at a pixel position (IMAGE_PRINT).
struct TEXT_SPEC {
  std::int32_t align;           // TEXT_ALIGN_* bits; none = left, top
  char face[32];                // font face name
  std::int16_t weight;
  std::uint8_t style;           // bit 0 italic, bit 1 underline, bit 2 strike-out
  std::uint8_t charset;
  std::uint8_t pitch_family;
  std::int32_t colour;          // colour word
  float angle;                  // degrees counter-clockwise
  std::int32_t height;          // > 0 cell height in pixels, < 0 points; 0 invalid
  std::int32_t x, y;            // anchor, client pixels
};

extern "C" {

// Stores (x0, y0)-(x1, y1), both corners inside, as the clip rectangle.
// -5 no window or device context; -6 unless it lies within the window
// limits with x0 <= x1 and y0 <= y1.
KRV_API int IMAGE_CLIP(IMAGE_CONTEXT* ctx, int x0, int y0, int x1, int y1);

// Polyline through n client-pixel points. Pen code (low 4 bits): 2 dashed,
// 3 dotted, 4 dash-dot, 5 dash-dot-dot (one pixel wide), 6 smooth curve on
// the window only, others solid of the given width (at most 512; 0 = one
// pixel). -6 when n < 2 or width < 0; -5 no device context; else 0.
KRV_API int IMAGE_POLY(IMAGE_CONTEXT* ctx, int colour, int pen, int width, int n, const POINT* pts);

// Ellipse about (cx, cy) with half-axes |ex - cx| and |ey - cy|, in map
// coordinates, drawn as a 101-point string.
KRV_API int IMAGE_CIRCLE(IMAGE_CONTEXT* ctx, int colour, double cx, double cy, double ex, double ey);

// One line of text. 1 when the anchor lies more than 1000 pixels outside
// the window (nothing drawn); -6 empty text or height 0; -4 no window; -5
// no device context; -81 the font cannot be made; else 0.
KRV_API int IMAGE_PRINT(IMAGE_CONTEXT* ctx, const TEXT_SPEC* format, const char* text);

// One label in map coordinates; 0 also when its anchor lies outside the
// view. -6 empty text, size not above 0 or an arc of radius 0; -4 no
// window; -5 no device context; -81 font failure; -1/-2 from STOPIT during
// an arc text.
KRV_API int IMAGE_TEXT(IMAGE_CONTEXT* ctx, const VL_HEAD* label, const char* text);

// A string of n map points (n >= 2; 0 without drawing when its extent misses
// the view) or, for n = 1, the eight-armed point marker.
KRV_API int V_DRAW(IMAGE_CONTEXT* ctx, int colour, int n, const double pts[][2]);

}  // extern "C"
