/*
 * Keeps one process-wide clip rectangle under a mutex and brings reported mouse positions into it
 * by going through screen coordinates.
 */
#include "platform/ui/cursor_clip.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <optional>

#include "platform/ui/window_pos.h"

namespace {

std::mutex g_mutex;
std::optional<RECT> g_clip;

}  // namespace

BOOL ClipCursor(const RECT* rect) {
  std::lock_guard lock(g_mutex);
  // An empty or inverted rectangle clears the clip as null does, so a stored one is at least one
  // pixel each way and the clamps in ClipReportedPoint get ordered bounds.
  if (rect && rect->right > rect->left && rect->bottom > rect->top)
    g_clip = *rect;
  else
    g_clip.reset();
  return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard lock(g_mutex);
  *rect = g_clip ? *g_clip : RECT{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  return TRUE;
}

namespace plat {

POINT ClipReportedPoint(HWND hwnd, POINT client) {
  std::optional<RECT> clip;
  {
    std::lock_guard lock(g_mutex);
    clip = g_clip;
  }
  if (!clip) return client;
  POINT screen = client;
  if (!ClientToScreen(hwnd, &screen)) return client;
  const int dx = screen.x - client.x;
  const int dy = screen.y - client.y;
  // The right and bottom edges lie outside the rectangle.
  screen.x = std::clamp(screen.x, clip->left, clip->right - 1);
  screen.y = std::clamp(screen.y, clip->top, clip->bottom - 1);
  // The offset found before clamping turns the point back into client coordinates.
  return POINT{screen.x - dx, screen.y - dy};
}

}  // namespace plat
