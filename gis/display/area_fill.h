// Area fills of vector sets (solid, six hatches and 8x8 patterns, islands
// left open) and the legend swatches of fill styles, line styles and point
// symbols.
//
// Fill colour (VO_Fill): -1 the object's colour, -2 the object's colour on
// the window only, any other value the colour word itself; a word with a bit
// above bit 24 set fills nothing. Fill style < 0 takes bits 4 to 27 of the
// object's style word when its bit 28 is set. Codes: 1 solid, 2 to 7
// hatches, 11 to 16, 20 to 37 and 40 to 49 patterns; others fill nothing.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

extern "C" {

// Fills the area record at recordOffset of two open files. 0 (also when
// nothing is filled), -4, -32, -42, -3, -5, -1/-2.
KRV_API int VO_Fill(IMAGE_CONTEXT* ctx, int colour, int style, int objectFd, int vertexFd, int recordOffset,
                    void* buf, unsigned size);
// Finds the object by id and fills it; adds -31/-32/-33, -41/-42/-43, -6
// and 1 (outside the view).
KRV_API int VO_Fill2(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, int id, void* buf,
                     unsigned size);
// Fills every area of a set that is not an island of another area. Note the
// order: style, colour.
KRV_API int VOB_Fill(IMAGE_CONTEXT* ctx, VEC_NAME* names, int style, int colour, void* buf, int size);

// Legend swatch of fill style `index` (0 to 7 codes 0 to 7, 8 to 13 codes 11
// to 16, 14 to 31 codes 20 to 37, from 32 codes 40 onwards): 0, -5, or the
// code when it names no fill (nothing drawn).
KRV_API int Win_Fill(HDC dc, const RECT* r, unsigned index, COLORREF colour);
// Legend swatch of line style 1 to 5 (frame only for others); 0.
KRV_API int Win_Line(HDC dc, const RECT* r, int style, COLORREF colour);
// Legend swatch of point symbol index + 1; 0 or -80.
KRV_API int Win_Point(HDC dc, const RECT* r, int index, COLORREF colour);

}  // extern "C"
