// The about box of the suite's dialog programs.
#pragma once

#include "platform/base/win_types.h"

#define KRV_ABOUT_API __attribute__((visibility("default")))

extern "C" {

// Shows the about box of the program whose module is `instance` (null: the
// running program) and returns when the user has closed it; returns IDOK.
KRV_ABOUT_API int LoadJyrAboutbox2(HINSTANCE instance);

}
