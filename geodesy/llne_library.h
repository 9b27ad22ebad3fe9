// The krv_llne library itself: its module handle and product version.
#pragma once

#include "geodesy/llne_export.h"
#include "platform/base/win_types.h"

extern "C" {

// The library's module handle.
LLNE_API HINSTANCE LLNE_Instance(void);

// The library's product version text ("" when the build gives none). The
// text stays valid while the library is loaded.
LLNE_API const char* LLNE_Version(void);

}  // extern "C"
