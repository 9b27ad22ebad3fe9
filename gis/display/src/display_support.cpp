// Window services of the display engine: repaint requests, the minimised
// state and the clipped drawing targets of an image window.
#include "gis/display/src/display_internal.h"

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace krv::display {

void InvalidateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  // Paint requests of one window coalesce, as invalidated areas do: a
  // window of this thread that still has one waiting gets no second one.
  if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
    MSG waiting;
    if (PeekMessage(&waiting, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) return;
  }
  PostMessage(hwnd, WM_PAINT, 0, 0);
}

HPALETTE PaletteOfTable(const RGBQUAD* table) {
  std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(storage.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    pal->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return CreatePalette(pal);
}

bool IsMinimised(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0; }

DrawTargets::DrawTargets(IMAGE_CONTEXT* ctx, bool to_cache) : ctx_(ctx) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return;
  window_ = GetDC(ctx->hwnd);
  if (window_ == nullptr) return;
  HRGN clip = CreateRectRgn(ctx->clip_x0, ctx->clip_y0, AddPixels(ctx->clip_x1, 1), AddPixels(ctx->clip_y1, 1));
  SelectClipRgn(window_, clip);
  if (to_cache && ctx->mem_dc != nullptr) {
    cache_ = ctx->mem_dc;
    SelectClipRgn(cache_, clip);
  }
  DeleteObject(clip);
}

DrawTargets::~DrawTargets() {
  if (cache_ != nullptr) SelectClipRgn(cache_, nullptr);
  if (window_ != nullptr) ReleaseDC(ctx_->hwnd, window_);
}

POINT MapToPixel(const IMAGE_CONTEXT* ctx, double x, double y) {
  return POINT{AddPixels(SaturatedPixel((x - ctx->view_xmin) / ctx->view_px), ctx->area_x0),
               AddPixels(SaturatedPixel((ctx->view_ymax - y) / ctx->view_py), ctx->area_y0)};
}

}  // namespace krv::display
