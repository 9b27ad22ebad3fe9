// The process-wide escape flag that cancels long operations.
#pragma once

#include "gis/krv_export.h"

extern "C" {

// Stores value in the escape flag and returns the previous value
// (sign-extended). While the flag is non-zero every STOPIT reports -2.
KRV_API int GIS_Escape(char value);

}  // extern "C"
