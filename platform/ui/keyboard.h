// Key state and the virtual key codes the kit's controls test.
//
// GetKeyState and GetAsyncKeyState report a key as down with the high bit
// (0x8000) of their result. The modifier keys are read from the Qt
// application; other keys are reported up. A program or test may put its
// own state in place (OverrideKeyState), which both functions then report.
#pragma once

#include <functional>

#include "platform/messages/msg_types.h"

inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;

short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

namespace plat::ui {
// `isDown` answers for every key while installed; null restores Qt's state.
void OverrideKeyState(std::function<bool(int virtualKey)> isDown);
}  // namespace plat::ui
