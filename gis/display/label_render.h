// Drawing the labels of a label file into an image window: every label
// (VLB_DISP), the labels of one object (VO_LABL) and one label by number
// (VL_DRAW). Labels are laid out straight, fitted between two points or
// along an arc; labels flagged as numbers (0x10000) are printed with one
// decimal and the point centred on the anchor, and VLB_DISP leaves out a
// numeric label that would overlap one drawn before it.
//
// Colour: > 0 replaces the label's colour, -2 takes the label's colour on
// the window only, 0 and other negative values the label's colour. A label
// whose colour word has a bit above bit 24 set is not drawn.
//
// Results: 0, -4 no window, -5 no device context, -31/-32/-33 object file,
// -51/-52/-53 label file, -81 font, -3 memory, -6 label not drawn
// (VL_DRAW), -1/-2 stop requests.
#pragma once

#include <cstdint>

#include "gis/display/gis_records.h"
#include "gis/krv_export.h"
#include "gis/vector/vec_records.h"

// Label flag of a numeric label.
inline constexpr std::int32_t LABEL_NUMERIC = 0x10000;

extern "C" {

KRV_API int VLB_DISP(IMAGE_CONTEXT* ctx, const char* labelPath, int colour);
KRV_API int VO_LABL(IMAGE_CONTEXT* ctx, int colour, VEC_NAME* names, int id);
// Label number `number` (1-based, every record counted).
KRV_API int VL_DRAW(IMAGE_CONTEXT* ctx, int colour, const char* labelPath, int number);

}  // extern "C"
