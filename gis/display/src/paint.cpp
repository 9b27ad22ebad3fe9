// The paint pipeline of an image window: buffers following the client size,
// render or copy from the cache, draw callbacks, assets and the cross-hair.
#include "gis/display/paint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gis/core/err_code.h"
#include "gis/display/assets.h"
#include "gis/display/image_window.h"
#include "gis/display/layer_render.h"
#include "gis/display/src/display_internal.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"

namespace {

using krv::display::FindContext;

// Replaces the bitmap held by a memory context; false when the new one
// cannot be made (the old one is then gone already).
bool ReplaceBitmap(HDC dc, HGDIOBJ old, HBITMAP* bitmap, HBITMAP fresh) {
  // GDI does not delete a bitmap that is still selected into a device context, so the context's
  // original object goes back in first.
  SelectObject(dc, old);
  DeleteObject(*bitmap);
  *bitmap = fresh;
  // The stored handle is already null at this point, so no deleted bitmap is left behind in the
  // context; dc keeps `old` selected.
  if (fresh == nullptr) return false;
  SelectObject(dc, fresh);
  return true;
}

// New buffers for a client area of w x h; 0, or -3 / -7 after the window
// has been destroyed.
int Reallocate(IMAGE_CONTEXT* ctx, HDC hdc, int w, int h) {
  // The new buffers hold no picture yet, so redraw is set to make PaintLayers render instead of
  // copying an empty cache.
  ctx->escape = 0;
  ctx->redraw = 1;
  ctx->bmi->bmiHeader.biWidth = w;
  ctx->bmi->bmiHeader.biHeight = h;
  // The old pixels are released before the new ones are requested, so both never occupy memory
  // together. Their content is not carried over.
  std::free(ctx->pixels);
  const std::size_t size = krv::display::PixelBufferSize(ctx->mode, w, h);
  // A size of 0 from PixelBufferSize is handled like a failed allocation.
  ctx->pixels = size != 0 ? static_cast<BYTE*>(std::calloc(1, size)) : nullptr;
  if (ctx->pixels == nullptr) {
    Image_Destroy(ctx->hwnd);
    return krv::kErrNoMemory;
  }
  // In order: the cache of the full client size, a one-row colour bitmap and a one-row monochrome
  // mask. The first failure stops the chain.
  if (!ReplaceBitmap(ctx->mem_dc, ctx->mem_dc_old, &ctx->bitmap, CreateCompatibleBitmap(hdc, w, h)) ||
      !ReplaceBitmap(ctx->line_dc, ctx->line_dc_old, &ctx->line_bitmap, CreateCompatibleBitmap(hdc, w, 1)) ||
      !ReplaceBitmap(ctx->mask_dc, ctx->mask_dc_old, &ctx->mask_bitmap, CreateBitmap(w, 1, 1, 1, nullptr))) {
    Image_Destroy(ctx->hwnd);
    return krv::kErrDibCreate;
  }
  // Window and clip bounds are inclusive, so a width of 800 gives 0..799. A narrower clip set
  // earlier is lost on a resize.
  ctx->win_x0 = 0;
  ctx->win_x1 = w - 1;
  ctx->win_y0 = 0;
  ctx->win_y1 = h - 1;
  ctx->width = w;
  ctx->height = h;
  ctx->clip_x0 = 0;
  ctx->clip_x1 = w - 1;
  ctx->clip_y0 = 0;
  ctx->clip_y1 = h - 1;
  return 0;
}

void FillWith(HDC dc, COLORREF colour, int w, int h) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, 0, 0, w, h, PATCOPY);
  // The brush has to leave the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(brush);
}

// The window's palette selected and realised in a device context while the
// object lives (nothing on displays without palettes).
class PaletteSelection {
 public:
  PaletteSelection(HDC dc, HPALETTE palette) : dc_(dc) {
    if (palette == nullptr || dc == nullptr) return;
    old_ = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    selected_ = true;
  }
  ~PaletteSelection() {
    // Runs only if the constructor selected a palette, so a null palette or context needs no
    // special care from the users of this class.
    if (selected_) SelectPalette(dc_, old_, FALSE);
  }
  // A copy would put the old palette back twice.
  PaletteSelection(const PaletteSelection&) = delete;
  PaletteSelection& operator=(const PaletteSelection&) = delete;

 private:
  HDC dc_;
  HPALETTE old_ = nullptr;
  bool selected_ = false;
};

// Copies the cache onto hdc; transparent: black pixels of the cache leave
// hdc untouched (a mask of them is ANDed in, then the cache ORed).
void CopyCache(IMAGE_CONTEXT* ctx, HDC hdc, bool transparent) {
  // Both palettes stay selected until the function returns, on the early return too, and are
  // undone in reverse order.
  const PaletteSelection cache_palette(ctx->mem_dc, ctx->palette);
  const PaletteSelection screen_palette(hdc, ctx->palette);
  const int w = ctx->width, h = ctx->height;
  if (!transparent) {
    BitBlt(hdc, 0, 0, w, h, ctx->mem_dc, 0, 0, SRCCOPY);
    return;
  }
  HDC mask_dc = CreateCompatibleDC(ctx->mem_dc);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  if (mask_dc != nullptr && mask != nullptr) {
    HGDIOBJ old_mask = SelectObject(mask_dc, mask);
    // In a colour-to-monochrome blit, source pixels equal to the source's background colour become
    // 1 and the others 0. With black as background the mask is therefore 1 exactly where the cache
    // is black.
    const COLORREF cache_bk = SetBkColor(ctx->mem_dc, RGB(0, 0, 0));
    BitBlt(mask_dc, 0, 0, w, h, ctx->mem_dc, 0, 0, SRCCOPY);
    SetBkColor(ctx->mem_dc, cache_bk);
    // Going back to colour, mask bits of 1 take the background colour and bits of 0 the text
    // colour. White then keeps the target pixel in the AND, and black clears it.
    const COLORREF bk = SetBkColor(hdc, RGB(255, 255, 255));
    const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
    BitBlt(hdc, 0, 0, w, h, mask_dc, 0, 0, SRCAND);
    SetBkColor(hdc, bk);
    SetTextColor(hdc, text);
    // Where the cache is black the OR adds nothing and the target survives; where the cache is red
    // the target was cleared to 0 and becomes red.
    BitBlt(hdc, 0, 0, w, h, ctx->mem_dc, 0, 0, SRCPAINT);
    SelectObject(mask_dc, old_mask);
  }
  // Each handle is tested by itself because one of the two may have been created while the other
  // failed.
  if (mask != nullptr) DeleteObject(mask);
  if (mask_dc != nullptr) DeleteDC(mask_dc);
}

// Calls the callbacks of one kind in slot order; the first negative result.
int RunCallbacks(IMAGE_CONTEXT* ctx, bool after) {
  // The first empty slot ends the list, so the table must stay without gaps; Image_Function_Del
  // closes them.
  for (int i = 0; i < IMAGE_MAX_DRAW_FNS && ctx->draw_fn[i] != nullptr; ++i) {
    if ((ctx->draw_when[i] != 0) != after) continue;
    const int rc = ctx->draw_fn[i](ctx, ctx->draw_data[i]);
    if (rc < 0) return rc;
  }
  return 0;
}

int DrawAssets(IMAGE_CONTEXT* ctx) {
  for (int k = 0; k < GIS_MAX_ASSETS; ++k) {
    // A colour of 0 or below means the asset is not shown in this window. Colour, size and symbol
    // belong to the window, position and heading to the table shared by all.
    if (ctx->asset_colour[k] <= 0) continue;
    const int rc = Asset_Draw(ctx, Asset_Table.x[k], Asset_Table.y[k], ctx->asset_size[k], Asset_Table.heading[k],
                              ctx->asset_colour[k], ctx->asset_symbol[k]);
    if (rc < 0) return rc;
  }
  return 0;
}

// Render or copy, then what goes on top; 1, 0 or a negative code.
int PaintLayers(IMAGE_CONTEXT* ctx, HWND hwnd, HDC hdc, bool transparent, int wc, int hc) {
  int result = 0;
  if (ctx->redraw != 0) {
    // Cleared before rendering, so a redraw requested by a callback during this paint is kept for
    // the next one.
    ctx->redraw = 0;
    result = 1;
    const std::size_t w = static_cast<std::size_t>(ctx->width), cells = w * static_cast<std::size_t>(ctx->height);
    // For 100 x 50 pixels this clears 3 * (100 + 5000) = 15300 bytes in modes ending in 3 and 100
    // + 4 * 5000 = 20100 in the others. It must stay within what PixelBufferSize gave Reallocate.
    std::memset(ctx->pixels, 0, ctx->mode % 10 == 3 ? 3 * (w + cells) : w + 4 * cells);
    if (transparent) {
      // Black is the colour CopyCache treats as see-through, so the cache starts out black and hdc
      // keeps what it shows.
      FillWith(ctx->mem_dc, RGB(0, 0, 0), wc, hc);
    } else {
      FillWith(ctx->mem_dc, krv::display::ImageBackgroundColor(), wc, hc);
      FillWith(hdc, krv::display::ImageBackgroundColor(), wc, hc);
    }
    int rc = GIS_DISP(ctx, &GIS_Header, GIS_Entry_Table);
    // Callbacks with `when` 0 belong to the render: they run after the layers and are skipped when
    // the cache is copied.
    if (rc >= 0 && ctx->hwnd == hwnd) rc = RunCallbacks(ctx, false);
    if (rc < 0) return rc;
  } else {
    CopyCache(ctx, hdc, transparent);
  }
  // A callback may have destroyed the window.
  if (ctx->hwnd != hwnd) return result;
  // These callbacks and the assets run on every paint, after a render or a copy alike, with the
  // assets on top.
  int rc = RunCallbacks(ctx, true);
  if (rc >= 0 && ctx->hwnd == hwnd) rc = DrawAssets(ctx);
  return rc < 0 ? rc : result;
}

int FindCallback(const IMAGE_CONTEXT* ctx, IMAGE_DRAW_FN fn) {
  // Null marks a free slot and can never count as a registered callback.
  if (fn == nullptr) return -1;
  for (int i = 0; i < IMAGE_MAX_DRAW_FNS && ctx->draw_fn[i] != nullptr; ++i)
    if (ctx->draw_fn[i] == fn) return i;
  return -1;
}

// Null data with a positive size passes and is stored as no data; a non-null pointer needs a size
// above 0.
bool BadData(const void* data, int size) { return size < 0 || (data != nullptr && size == 0); }

// A heap copy of the caller's data (null for none); false when the heap
// cannot hold it.
bool CopyData(const void* data, int size, void** out) {
  *out = nullptr;
  if (data == nullptr) return true;
  *out = std::malloc(static_cast<std::size_t>(size));
  if (*out == nullptr) return false;
  std::memcpy(*out, data, static_cast<std::size_t>(size));
  return true;
}

}  // namespace

extern "C" {

KRV_API int Image_Paint(HWND hwnd) {
  // The paint context covers the whole client area.
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  // The early returns of Image_Paint_Dc still pass through EndPaint, which has to match every
  // BeginPaint.
  const int result = Image_Paint_Dc(hwnd, ps.hdc, 0);
  EndPaint(hwnd, &ps);
  return result;
}

KRV_API int Image_Paint_Dc(HWND hwnd, HDC hdc, int transparent) {
  if (krv::display::IsMinimised(hwnd)) return 0;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // Guards against re-entry: a paint triggered from inside a callback returns 0 at once instead of
  // drawing into buffers in use.
  if (ctx->painting != 0) return 0;
  ctx->painting = 1;

  RECT rc{};
  GetClientRect(hwnd, &rc);
  // As at registration, an empty client area counts as one pixel.
  const int wc = std::max(1, static_cast<int>(rc.right - rc.left));
  const int hc = std::max(1, static_cast<int>(rc.bottom - rc.top));
  if (wc != ctx->width || hc != ctx->height) {
    // The window is already destroyed on this path, so the context is not touched again.
    if (const int r = Reallocate(ctx, hdc, wc, hc); r < 0) return r;
  }

  // The cross-hair is switched off while the layers are drawn, and its setting is put back
  // afterwards.
  const std::uint8_t cursor_on = ctx->cursor_on;
  ctx->cursor_on = 0;
  const int result = PaintLayers(ctx, hwnd, hdc, transparent != 0, wc, hc);
  if (ctx->hwnd != hwnd) return result;  // destroyed on the way
  ctx->cursor_on = cursor_on;
  if (result >= 0 && ctx->cursor_shown != 0) {
    // The paint has drawn over the cross-hair, so it is marked as not shown before CUR_DRAW is
    // called again.
    ctx->cursor_shown = 0;
    CUR_DRAW(ctx, 0);
  }
  ctx->painting = 0;
  return result;
}

KRV_API int Image_Function_Add(HWND hwnd, IMAGE_DRAW_FN fn, int when, const void* data, int size) {
  if (BadData(data, size)) return krv::kErrBadParam;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // A function can be registered only once per window, since Image_Function_Mod and
  // Image_Function_Del find their slot by the function pointer.
  if (fn == nullptr || FindCallback(ctx, fn) >= 0) return krv::kErrBadParam;
  int slot = 0;
  while (slot < IMAGE_MAX_DRAW_FNS && ctx->draw_fn[slot] != nullptr) ++slot;
  if (slot == IMAGE_MAX_DRAW_FNS) return krv::kErrFunction;
  void* copy = nullptr;
  if (!CopyData(data, size, &copy)) return krv::kErrNoMemory;
  // The slot is filled only after the copy succeeded, so a failed call leaves the table as it was.
  ctx->draw_fn[slot] = fn;
  // Only the low byte counts: 1 means after the render, but 256 is stored as 0 and means with the
  // render.
  ctx->draw_when[slot] = static_cast<std::uint8_t>(when & 0xFF);
  ctx->draw_data[slot] = copy;
  return 0;
}

KRV_API int Image_Function_Mod(HWND hwnd, IMAGE_DRAW_FN fn, const void* data, int size) {
  if (BadData(data, size)) return krv::kErrBadParam;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  const int slot = FindCallback(ctx, fn);
  if (slot < 0) return krv::kErrBadParam;
  void* copy = nullptr;
  if (!CopyData(data, size, &copy)) return krv::kErrNoMemory;  // the old copy stays
  // Null data is allowed and removes the stored copy without a replacement.
  std::free(ctx->draw_data[slot]);
  ctx->draw_data[slot] = copy;
  return 0;
}

KRV_API int Image_Function_Del(HWND hwnd, IMAGE_DRAW_FN fn) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  const int slot = FindCallback(ctx, fn);
  if (slot < 0) return krv::kErrBadParam;
  std::free(ctx->draw_data[slot]);
  int last = slot;
  // Later entries move down one slot and keep their calling order: deleting the first of A, B, C
  // leaves B, C and an empty slot.
  for (; last + 1 < IMAGE_MAX_DRAW_FNS && ctx->draw_fn[last + 1] != nullptr; ++last) {
    ctx->draw_fn[last] = ctx->draw_fn[last + 1];
    ctx->draw_when[last] = ctx->draw_when[last + 1];
    ctx->draw_data[last] = ctx->draw_data[last + 1];
  }
  // After the shift the last slot still repeats its neighbour's data pointer; clearing it leaves
  // one owner for that memory and ends the list.
  ctx->draw_fn[last] = nullptr;
  ctx->draw_when[last] = 0;
  ctx->draw_data[last] = nullptr;
  return 0;
}

KRV_API int Image_Save(HWND hwnd) {
  if (krv::display::IsMinimised(hwnd)) return 0;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  HDC window = GetDC(hwnd);
  if (window == nullptr) return 0;
  {
    // The inner block ends the palette selections before ReleaseDC gives the window's device
    // context back.
    const PaletteSelection screen_palette(window, ctx->palette);
    const PaletteSelection cache_palette(ctx->mem_dc, ctx->palette);
    // Copies from the window into the cache, so a later paint without redraw shows what was on the
    // window now.
    BitBlt(ctx->mem_dc, 0, 0, ctx->width, ctx->height, window, 0, 0, SRCCOPY);
  }
  ReleaseDC(hwnd, window);
  return 0;
}

KRV_API int Set_Image_BackgroundColor(COLORREF colour) {
  // The colour is shared by all image windows. No repaint is started, so it appears at the next
  // non-transparent render.
  krv::display::ImageBackgroundColor() = colour;
  return 0;
}

KRV_API int Image_Cursor(HWND hwnd, int x, int y, int mode) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (mode == -1) {
    CUR_DRAW(ctx, 1);
    ctx->cursor_on = 0;
    return 0;
  }
  ctx->cursor_x = x;
  ctx->cursor_y = y;
  // Mode 0 moves the position and leaves the on/off setting alone; other values apart from -1 also
  // switch the cross-hair on.
  if (mode != 0) ctx->cursor_on = 1;
  CUR_DRAW(ctx, 0);
  return 0;
}

}  // extern "C"
