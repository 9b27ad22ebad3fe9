// Interactive drawing tools: a straight line, an arrow, a rectangle, a
// polyline or polygon, a point symbol and a circle drawn into a vector set
// shown in an image window (tool calling form: view_tools.h).
//
// Each tool turns its clicks (or a click plus the sizes of its record) into
// map points, appends them to the set's vertex file, finishes an object in
// the object file (style word 1, attribute = the record's colour), measures
// it, tells the notify window about it when the set has a link database
// (WM_VECT_NEW_LINK), fills and draws it at once. Failures are shown with
// Error_Msg naming the file concerned; the tools then return 1, and what was
// done before the failure stays done. A path field without a NUL is refused
// (-6) before anything is written.
//
// Sizes given in the project's linear unit (mode 1 lengths, rectangle width
// and height) are converted to the base unit and stored back.
#pragma once

#include <cstddef>

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"
#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// Posted to the notify window with wParam 0 and lParam = the new object's id.
inline constexpr UINT WM_VECT_NEW_LINK = 2024;

// Points of the shapes that Make_Arrow and Make_Circle build.
inline constexpr int kArrowPoints = 1001;
inline constexpr int kCirclePoints = 101;

struct VECT_LINE_PARAMS {
  double angle;   // degrees counter-clockwise from the map's x axis
  double length;  // project linear unit; base unit on return (mode 1)
  std::int32_t colour;
  char path[256];  // object file of the set
};

struct VECT_ARROW_PARAMS {
  double angle;
  double length;
  double head_width;   // map units
  double head_length;  // map units
  std::int32_t colour;
  char path[256];
};

struct VECT_RECT_PARAMS {
  double width;   // project linear unit; base unit on return (mode 1)
  double height;
  double line_width;  // map units
  std::int32_t colour;
  std::int32_t line_style;
  std::int32_t fill_style;
  HWND notify;
  char path[256];
};

struct VECT_POLY_PARAMS {
  double line_width;
  std::int32_t type;  // 2 line, 3 area
  std::int32_t colour;
  std::int32_t line_style;
  std::int32_t fill_style;
  HWND notify;
  char path[256];
};

struct VECT_POINT_PARAMS {
  std::int32_t style;   // style word of the object: its symbol number
  std::int32_t colour;
  std::int32_t symbol;  // symbol it is drawn with
  HWND notify;
  char path[256];
};

struct VECT_CIRCLE_PARAMS {
  double line_width;
  std::int32_t colour;
  std::int32_t fill_style;
  HWND notify;
  char path[256];
};

static_assert(offsetof(VECT_LINE_PARAMS, length) == 8 && offsetof(VECT_LINE_PARAMS, colour) == 16 &&
              offsetof(VECT_LINE_PARAMS, path) == 20);
static_assert(offsetof(VECT_ARROW_PARAMS, head_width) == 16 && offsetof(VECT_ARROW_PARAMS, head_length) == 24 &&
              offsetof(VECT_ARROW_PARAMS, colour) == 32 && offsetof(VECT_ARROW_PARAMS, path) == 36);
static_assert(offsetof(VECT_RECT_PARAMS, line_width) == 16 && offsetof(VECT_RECT_PARAMS, colour) == 24 &&
              offsetof(VECT_RECT_PARAMS, fill_style) == 32 && offsetof(VECT_RECT_PARAMS, notify) == 40 &&
              offsetof(VECT_RECT_PARAMS, path) == 40 + sizeof(HWND));
static_assert(offsetof(VECT_POLY_PARAMS, type) == 8 && offsetof(VECT_POLY_PARAMS, fill_style) == 20 &&
              offsetof(VECT_POLY_PARAMS, notify) == 24 && offsetof(VECT_POLY_PARAMS, path) == 24 + sizeof(HWND));
static_assert(offsetof(VECT_POINT_PARAMS, colour) == 4 && offsetof(VECT_POINT_PARAMS, symbol) == 8 &&
              offsetof(VECT_POINT_PARAMS, notify) == (sizeof(HWND) == 8 ? 16 : 12) &&
              offsetof(VECT_POINT_PARAMS, path) == offsetof(VECT_POINT_PARAMS, notify) + sizeof(HWND));
static_assert(offsetof(VECT_CIRCLE_PARAMS, colour) == 8 && offsetof(VECT_CIRCLE_PARAMS, fill_style) == 12 &&
              offsetof(VECT_CIRCLE_PARAMS, notify) == 16 && offsetof(VECT_CIRCLE_PARAMS, path) == 16 + sizeof(HWND));

// Mode 1: one click plus angle and length (or width and height); any other
// mode: two clicks (start and end, or opposite corners). Result 1.
KRV_API int VectOneLine(HWND hwnd, int mode, CDWordArray* clicks, VECT_LINE_PARAMS* p);
KRV_API int VectArrow(HWND hwnd, int mode, CDWordArray* clicks, VECT_ARROW_PARAMS* p);
KRV_API int VectRect(HWND hwnd, int mode, CDWordArray* clicks, VECT_RECT_PARAMS* p);
// n clicked points; a line needs 2, an area 3 (else nothing happens). An
// area is closed on its first point. A type outside 1..7 is shown as -6
// before anything is written. Result 1.
KRV_API int VectPoly(HWND hwnd, int n, CDWordArray* clicks, VECT_POLY_PARAMS* p);
// One click. 1 when the set has a link database (the notice was posted),
// 0 when it has none; 1 after a failure.
KRV_API int VectPoint(HWND hwnd, int mode, CDWordArray* clicks, VECT_POINT_PARAMS* p);
// Centre and a point on the circle. Result 1.
KRV_API int VectCircle(HWND hwnd, int mode, CDWordArray* clicks, VECT_CIRCLE_PARAMS* p);

extern "C" {

// The 1001 outline points of an arrow from (x0, y0) to (x1, y1): start,
// tip, then pairs zigzagging across a head of that length and width behind
// the tip. Returns 1001; the first and last arguments are not used.
KRV_API int Make_Arrow(int unused, double x0, double y0, double x1, double y1, double head_width,
                       double head_length, double out[][2], int unused_size);
// The 101 points of the circle about (cx, cy) through (px, py), the last
// repeating the first. Returns 101.
KRV_API int Make_Circle(double cx, double cy, double px, double py, double out[][2]);
// Posts WM_VECT_NEW_LINK with lParam id to notify when the set of the
// object file has a link database: 1; 0 when it has none; the code of
// VEC_FILES when the object file cannot be read.
KRV_API int Vect_NotifyLink(const char* object_path, HWND notify, int id);
// Fills the area object with that id (VO_Fill); the codes of finding it and
// of opening its files come back unchanged.
KRV_API int Vect_FillObject(IMAGE_CONTEXT* ctx, const VEC_NAME* names, int colour, int fill_style, int id,
                            double* work, unsigned work_bytes);

}  // extern "C"
