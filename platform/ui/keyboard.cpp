/*
 * Answers key queries from an installed override, otherwise from the modifier state Qt reports at
 * that moment.
 */
#include "platform/ui/keyboard.h"

#include <QGuiApplication>
#include <mutex>

namespace {

std::mutex g_mutex;
std::function<bool(int)>& Override() {
  static std::function<bool(int)> isDown;
  return isDown;
}

bool IsDown(int virtualKey) {
  {
    std::lock_guard lock(g_mutex);
    // Runs with g_mutex held, so the override must not call GetKeyState or OverrideKeyState: the
    // mutex is not recursive.
    if (Override()) return Override()(virtualKey);
  }
  if (!QGuiApplication::instance()) return false;
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  switch (virtualKey) {
    case VK_SHIFT:
      return modifiers.testFlag(Qt::ShiftModifier);
    case VK_CONTROL:
      return modifiers.testFlag(Qt::ControlModifier);
    case VK_MENU:
      return modifiers.testFlag(Qt::AltModifier);
    default:
      return false;
  }
}

}  // namespace

// 0x8000 is negative as a short, so both `& 0x8000` and `< 0` detect a held key.
short GetKeyState(int virtualKey) { return IsDown(virtualKey) ? static_cast<short>(0x8000) : 0; }
short GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

namespace plat::ui {
void OverrideKeyState(std::function<bool(int)> isDown) {
  std::lock_guard lock(g_mutex);
  Override() = std::move(isDown);
}
}  // namespace plat::ui
