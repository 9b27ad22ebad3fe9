// The input hook: every key and mouse-button message that a standard
// control receives from the user passes the hook first. A non-zero answer
// drops the message (the control never sees it). A class library installs
// the hook to let its window objects filter input before it is dispatched.
#pragma once

#include "platform/messages/msg_types.h"

namespace plat::ui {
using InputHook = BOOL (*)(MSG* msg);
// Installs the hook (null: none); returns the previous one.
InputHook SetInputHook(InputHook hook);
// Sends the input message to `hwnd` unless the hook drops it; true when it
// was sent.
bool SendInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
}  // namespace plat::ui
