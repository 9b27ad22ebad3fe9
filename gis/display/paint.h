// The cross-hair cursor of an image window: two inverted lines across the
// whole window, on the screen only.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"

extern "C" {

// Inverts the old cross-hair back (when shown) and, unless erase is set,
// draws it at (cursor_x, cursor_y). Does nothing while cursor_on is 0.
KRV_API int CUR_DRAW(IMAGE_CONTEXT* ctx, int erase);

}  // extern "C"
