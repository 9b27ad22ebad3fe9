// Windows the kit makes itself, of its own default window class.
#include <cstdint>

#include "gui/wnd.h"
#include "platform/messages/window.h"

namespace {

// Creates the native window behind a CWnd. A caller that names no class gets the default one,
// registered on first use, and the new handle then goes to SubclassWindow. TRUE means both steps
// worked; when the second fails, the new window is destroyed again.
constexpr const char* kDefaultClass = "VgxWnd";

LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProc(hwnd, message, wParam, lParam);
}

bool RegisterDefaultClass() {
  // The initialiser runs once, and its result, failure included, is kept for later calls.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefaultProc;
    wc.lpszClassName = kDefaultClass;
    return RegisterClass(&wc) != 0;
  }();
  return registered;
}

}  // namespace

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  if (!className) {
    if (!RegisterDefaultClass()) return FALSE;
    className = kDefaultClass;
  }
  // Popup wins when both bits are set; the id is then dropped, since only a child passes it as the
  // menu argument.
  if ((style & WS_POPUP) && (style & WS_CHILD)) style &= ~WS_CHILD;
  const HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)) : nullptr;
  const HWND hwnd = CreateWindowEx(exStyle, className, windowName ? windowName : "", style, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                   menu, nullptr, nullptr);
  if (!hwnd) return FALSE;
  if (SubclassWindow(hwnd)) return TRUE;
  ::DestroyWindow(hwnd);
  return FALSE;
}
