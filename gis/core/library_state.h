// Library-wide facts of krv_main that its start-up keeps: the module handle,
// the library's own file path and product version, and the process-wide
// escape flag that stops long operations. Internal to the library.
#pragma once

#include <atomic>

#include "platform/base/win_types.h"

namespace krv {

// The library's module handle, for loading its own strings.
HMODULE MainModule();
// Full path of the library file (at most 259 characters).
const char* MainModulePath();
// Product version of the library (at most 31 characters).
const char* ProductVersion();

// The escape flag: non-zero asks every running loop that polls STOPIT to
// stop. Set with GIS_Escape; 255 once the library is being unloaded.
std::atomic<char>& EscapeFlag();

}  // namespace krv
