// Interactive editing tools on the labels and objects of a vector set shown
// in an image window (tool calling form: view_tools.h): placing a label and
// repeating it at the set's point objects, deleting the label or object
// nearest to a click, and moving one by a drag.
//
// Questions and notices are message boxes owned by the tool's window and
// captioned with the running program's name. The item in question is
// highlighted in white on the window only; answering No shows the cached
// image again at the next paint, a change renders the layers anew.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gis/krv_export.h"
#include "platform/base/cstring.h"
#include "platform/base/win_types.h"

// Colour word of the highlight: white, on the window only.
inline constexpr std::int32_t kToolHighlight = 0x1FFFFFF;

struct VECT_LABEL_PARAMS {
  double angle;  // degrees; mode 2: above 360 takes the drag's angle (stored back)
  double size;   // character height, map units
  double ref_x;  // position of the source object, for the repeat pass
  double ref_y;
  std::int32_t source_id;  // object the label belongs to; negative: no repeat pass
  std::int32_t colour;
  std::int32_t flags;         // placement flags of the label record
  std::int32_t weight;        // low 16 bits used
  std::int32_t charset;       // low 8 bits used
  std::int32_t pitch_family;  // low 8 bits used
  std::uint8_t style;         // italic 1, underline 2, strike-out 4
  char label_path[260];
  char font[32];
  char text[80];  // the label's text; the repeat pass leaves the last one here
  // "DRAWING_AREA", "DRAWING_LENGTH" or a field of the set's link table,
  // read up to its first NUL.
  char field[64];
};

struct VECT_PICK_PARAMS {
  double line_width;  // of an object's highlight, map units
  std::int32_t kind;  // 0 objects, 1 labels, 2 both; VectMove stores what it picked (0 or 1)
  // VectDelete: symbol of a point object's highlight; VectMove: the picked
  // object id or label number, stored back.
  std::int32_t item;
  char path[256];  // object file of the set
};

static_assert(offsetof(VECT_LABEL_PARAMS, source_id) == 32 && offsetof(VECT_LABEL_PARAMS, pitch_family) == 52 &&
              offsetof(VECT_LABEL_PARAMS, style) == 56 && offsetof(VECT_LABEL_PARAMS, label_path) == 57 &&
              offsetof(VECT_LABEL_PARAMS, font) == 317 && offsetof(VECT_LABEL_PARAMS, text) == 349 &&
              offsetof(VECT_LABEL_PARAMS, field) == 429 && sizeof(VECT_LABEL_PARAMS) == 496);
static_assert(offsetof(VECT_PICK_PARAMS, kind) == 8 && offsetof(VECT_PICK_PARAMS, item) == 12 &&
              offsetof(VECT_PICK_PARAMS, path) == 16 && sizeof(VECT_PICK_PARAMS) == 272);

// Mode 4: values 0-1 anchor, 4-5 second point, 6-7 third point, value 8 a
// code (64 makes the label curved counter-clockwise), angle 0. Mode 2:
// point 0 anchor, point 1 second and third point. Other modes: point 0 all
// three. With a source id >= 0 the label is repeated at every other point
// object of the set, at the same offset, with the text the field names.
// Result 1.
KRV_API int VectLabel(HWND hwnd, int mode, CDWordArray* clicks, VECT_LABEL_PARAMS* p);
// Deletes the nearest item after asking. 1, or the link-table code when the
// object's row could not be deleted (the object stays deleted).
KRV_API int VectDelete(HWND hwnd, int mode, CDWordArray* clicks, VECT_PICK_PARAMS* p);
// Mode 1 picks the nearest item after asking: 0 when confirmed (its
// reference pixel is put into the first two click values), else 1. Other
// modes move the picked item by the drag from point 0 to point 1: 1.
KRV_API int VectMove(HWND hwnd, int mode, CDWordArray* clicks, VECT_PICK_PARAMS* p);
