// Reading back a registered window class.
#pragma once

#include "platform/messages/msg_types.h"

// Fills `wc` with what the class was registered with (its name as
// registered); FALSE when no class has that name. Classes keep their icon
// handle; cursor and background are not kept and come back null.
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* wc);
