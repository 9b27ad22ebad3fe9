// Drawing the objects of a vector set into an image window: one object by
// its id, one record of files the caller holds open, a whole set, the
// objects of an object-list file with their own display attributes, every
// string of a vertex file, and an arc through three points.
//
// Colour argument (VO_DISP, VO_DRAW, VOB_DISP): > 0 replaces the object's
// colour, -2 takes the object's colour on the window only, 0 and other
// negative values take the object's colour. A colour word with a bit above
// bit 24 set draws nothing. Style > 0 replaces the object's style word (its
// low 4 bits are the pen code); width is in map units. Points are read into
// the caller's work buffer (at least 48 bytes).
//
// Results: 0 drawn (or nothing to draw), 1 the set or the object lies
// outside the view, else -4 no window, -31/-32/-33 object file, -41/-42/-43
// vertex file, -6 no such object, -80 point symbol unavailable, -91/-92
// object-list file, -3 memory, -5 a drawing primitive failed, -1/-2 stop
// requests.
#pragma once

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

extern "C" {

KRV_API int VO_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, double width, int symbol, int id,
                    void* buf, unsigned size);
// styleOrSymbol > 0 replaces the line style of strings and the symbol of
// point objects.
KRV_API int VO_DRAW(IMAGE_CONTEXT* ctx, int objectFd, int vertexFd, int recordOffset, int colour,
                    int styleOrSymbol, double width, void* buf, unsigned size);
KRV_API int VOB_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, double width, int symbol,
                     void* buf, unsigned size);
KRV_API int VOL_DISP(IMAGE_CONTEXT* ctx, VEC_NAME* names, const char* listPath, void* buf, int size);
// Every live string of a vertex file in one colour word (taken as given).
// Re-centres the view in the window (area_x0, area_y0) for good.
KRV_API int VV_DRAW(IMAGE_CONTEXT* ctx, int colour, const char* vertexPath, void* buf, unsigned size);
// Arc through arc[0..5] = (x1, y1, x2, y2, x3, y3); the centre goes to
// arc[6], arc[7], the points to out (map) and pix (pixels, one row lower
// than the other renderers place them), room for 361 each; direction 64
// counter-clockwise, 96 clockwise. Collinear points: 0, nothing computed.
// Style <= 0 computes without drawing.
KRV_API int V_ARC(IMAGE_CONTEXT* ctx, int colour, int style, double width, double arc[8], double out[][2],
                  int pix[][2], int* count, char* direction);

}  // extern "C"
