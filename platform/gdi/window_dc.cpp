/*
 * Gives a window one shared surface, kept in a window extension slot, and makes device contexts on
 * it. GetDC fetches or creates the surface and wraps it in a new context; BeginPaint and EndPaint
 * go through GetDC and ReleaseDC. Releasing deletes the context alone, so the drawn pixels stay
 * for the next one.
 */
#include "platform/gdi/window_dc.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/messages/window.h"

namespace plat {
namespace {

struct ScreenImage {
  std::shared_ptr<GdiSurface> surface;
};

void ReleaseScreenImage(HWND, void* data) { delete static_cast<ScreenImage*>(data); }

int ScreenImageSlot() {
  static const int slot = RegisterWindowExtension(&ReleaseScreenImage);
  return slot;
}

// Creating a window's image happens once even when two threads ask at once.
std::mutex g_create_mutex;

}  // namespace

std::shared_ptr<GdiSurface> WindowScreenImage(HWND hwnd, bool create) {
  const int slot = ScreenImageSlot();
  if (slot < 0 || !IsWindow(hwnd)) return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  // An empty client area still gets a surface of 1 x 1.
  const int w = std::max<LONG>(1, client.right - client.left);
  const int h = std::max<LONG>(1, client.bottom - client.top);

  std::shared_ptr<GdiSurface> surface;
  {
    std::lock_guard lock(g_create_mutex);
    auto* image = static_cast<ScreenImage*>(GetWindowExtension(hwnd, slot));
    if (!image) {
      if (!create) return nullptr;
      image = new ScreenImage{GdiSurface::Create(w, h)};
      if (!SetWindowExtension(hwnd, slot, image)) {
        delete image;
        return nullptr;
      }
    }
    // The copied pointer keeps the surface alive once the lock is gone.
    surface = image->surface;
  }
  if (surface->width() != w || surface->height() != h) surface->Resize(w, h);
  return surface;
}

}  // namespace plat

HDC GetDC(HWND hwnd) {
  // No window: a context on the screen, for measuring.
  if (!hwnd) return CreateCompatibleDC(nullptr);
  auto surface = plat::WindowScreenImage(hwnd, true);
  return surface ? plat::CreateSurfaceDC(std::move(surface)) : nullptr;
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) { return dc && DeleteDC(dc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  // Clearing first leaves hdc null if GetDC fails, and EndPaint then returns FALSE.
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = GetDC(hwnd);
  if (!paint->hdc) return nullptr;
  GetClientRect(hwnd, &paint->rcPaint);
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}
