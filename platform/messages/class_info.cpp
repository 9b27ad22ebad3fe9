/*
 * Looks up a window class by its folded name under the global lock and copies out its kept fields;
 * the instance argument plays no part.
 */
#include "platform/messages/class_info.h"

#include <mutex>

#include "platform/messages/queue_state.h"

using namespace plat::msgq;

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* wc) {
  if (!className || !wc) return FALSE;
  State& s = Global();
  std::lock_guard lock(s.mu);
  const auto it = s.classes.find(Fold(className));
  if (it == s.classes.end()) return FALSE;
  const WindowClass& c = it->second;
  *wc = WNDCLASS{};
  // Fields not assigned below, such as cbClsExtra and lpszMenuName, stay zero from the reset.
  wc->style = c.style;
  wc->lpfnWndProc = c.proc;
  wc->cbWndExtra = c.windowExtraBytes;
  wc->hInstance = c.instance;
  wc->hIcon = c.icon;
  wc->lpszClassName = c.name.c_str();  // valid while the class stays registered
  return TRUE;
}
