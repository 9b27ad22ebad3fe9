// Assets: the process-wide asset table, the per-window asset settings and
// the glyphs drawn onto and erased from a window.
#include "gis/display/assets.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/display/paint.h"
#include "gis/display/src/display_internal.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_dc.h"

namespace {

using krv::display::FindContext;

// The slot of an asset; -1 when no slot has the key (0 is never a key).
int FindAsset(int key) {
  if (key == 0) return -1;
  for (int i = 0; i < GIS_MAX_ASSETS; ++i)
    if (Asset_Table.key[i] == key) return i;
  return -1;
}

// Calls fn(x, y) for the pixels of the integer line walk from a to b (both
// ends included; the axis with the larger difference steps every pixel, x
// when they are equal) that lie within the window limits. Only the steps
// inside the limits are visited, so a line from far outside costs no more
// than one across the window.
template <typename Fn>
void WalkLine(const IMAGE_CONTEXT* ctx, POINT a, POINT b, Fn fn) {
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major0 = x_major ? a.x : a.y, minor0 = x_major ? a.y : a.x;
  const std::int64_t dmajor = x_major ? dx : dy, dminor = x_major ? dy : dx;
  const std::int64_t lo = x_major ? ctx->win_x0 : ctx->win_y0, hi = x_major ? ctx->win_x1 : ctx->win_y1;
  const std::int64_t steps = std::llabs(dmajor), step = dmajor < 0 ? -1 : 1;
  const std::int64_t minor_step = dminor < 0 ? -1 : 1, rise = std::llabs(dminor);
  // Steps k with major0 + step * k within lo..hi.
  std::int64_t k0 = step > 0 ? lo - major0 : major0 - hi;
  std::int64_t k1 = step > 0 ? hi - major0 : major0 - lo;
  if (k0 < 0) k0 = 0;
  if (k1 > steps) k1 = steps;
  for (std::int64_t k = k0; k <= k1; ++k) {
    // The minor offset rounded half up: k x rise / steps.
    const std::int64_t m =
        steps == 0 ? 0
                   : static_cast<std::int64_t>((__int128{2} * k * rise + steps) / (__int128{2} * steps));
    const std::int64_t major = major0 + step * k, minor = minor0 + minor_step * m;
    const std::int64_t x = x_major ? major : minor, y = x_major ? minor : major;
    if (x >= ctx->win_x0 && x <= ctx->win_x1 && y >= ctx->win_y0 && y <= ctx->win_y1)
      fn(static_cast<int>(x), static_cast<int>(y));
  }
}

// Walks every pixel of a glyph: each stroke of two points or more as lines
// between its consecutive points.
template <typename Fn>
void WalkGlyph(const IMAGE_CONTEXT* ctx, const char* glyph, double x, double y, double size, double heading,
               Fn fn) {
  const double c0 = ctx->area_x0 + (x - ctx->view_xmin) / ctx->view_px;
  const double r0 = ctx->area_y0 + (ctx->view_ymax - y) / ctx->view_py;
  const double cos_h = std::cos(heading), sin_h = std::sin(heading);
  std::vector<POINT> pts;
  krv::display::ForEachStroke(glyph, [&](const signed char* pairs, int n) {
    if (n < 2) return;
    pts.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double dx = pairs[2 * i], dy = pairs[2 * i + 1];
      pts[i].x = krv::display::SaturatedPixel(c0 + size * (cos_h * dx + sin_h * dy) / ctx->view_px);
      pts[i].y = krv::display::SaturatedPixel(r0 + size * (cos_h * dy - sin_h * dx) / ctx->view_py);
    }
    for (int i = 0; i + 1 < n; ++i) WalkLine(ctx, pts[i], pts[i + 1], fn);
  });
}

// Draws (erase false) or erases one glyph.
int RunGlyph(IMAGE_CONTEXT* ctx, double x, double y, double size, double heading, int colour, int symbol,
             bool erase) {
  if (ctx == nullptr) return krv::kErrBadWindow;
  // Nothing is drawn outside the view, nor while the window has no view.
  if (!(ctx->view_px > 0) || !(ctx->view_py > 0)) return 0;
  if (x < ctx->view_xmin || x > ctx->view_xmax || y < ctx->view_ymin || y > ctx->view_ymax) return 0;
  if (ctx->hwnd == nullptr) return krv::kErrBadWindow;
  HDC dc = GetDC(ctx->hwnd);
  if (dc == nullptr) return krv::kErrImageContext;
  const char* lib = krv::display::Asset_Load();
  int rc = 0;
  if (lib == nullptr) {
    rc = krv::kErrFontFile;
  } else if (symbol < 1 || symbol > krv::display::SymbolCount(lib)) {
    rc = krv::kErrBadParam;
  }
  if (rc < 0) {
    ReleaseDC(ctx->hwnd, dc);
    return rc;
  }
  std::uint16_t offset;
  std::memcpy(&offset, lib + 64 + 2 * symbol, sizeof offset);
  const char* glyph = lib + offset;

  std::uint8_t cursor_on = 0;
  if (ctx->cursor_shown != 0) {
    CUR_DRAW(ctx, 1);
    cursor_on = ctx->cursor_on;
  }
  HPALETTE old_palette = nullptr, old_mem_palette = nullptr;
  if (ctx->palette != nullptr) {
    if (erase && ctx->mem_dc != nullptr) {
      old_mem_palette = SelectPalette(ctx->mem_dc, ctx->palette, FALSE);
      RealizePalette(ctx->mem_dc);
    }
    old_palette = SelectPalette(dc, ctx->palette, FALSE);
    RealizePalette(dc);
  }
  if (erase) {
    WalkGlyph(ctx, glyph, x, y, size, heading,
              [&](int px, int py) { BitBlt(dc, px, py, 1, 1, ctx->mem_dc, px, py, SRCCOPY); });
  } else {
    const auto c = static_cast<COLORREF>(colour);
    WalkGlyph(ctx, glyph, x, y, size, heading, [&](int px, int py) { SetPixel(dc, px, py, c); });
  }
  if (cursor_on != 0) CUR_DRAW(ctx, 0);
  if (ctx->palette != nullptr) {
    SelectPalette(dc, old_palette, FALSE);
    if (erase && ctx->mem_dc != nullptr) SelectPalette(ctx->mem_dc, old_mem_palette, FALSE);
  }
  ReleaseDC(ctx->hwnd, dc);
  return 0;
}

// The checks shared by Image_Asset_Add and Image_Asset_Mod. A symbol that
// the loaded asset library does not hold is refused before it is stored, so
// that it cannot block every later move of the asset.
int CheckLook(double size, int key, int colour, int symbol, int* slot) {
  *slot = FindAsset(key);
  if (!(size > 0) || static_cast<unsigned>(colour) > 0xFFFFFFu || *slot < 0) return krv::kErrBadParam;
  const char* lib = krv::display::Asset_Load();
  if (symbol < 1 || (lib != nullptr && symbol > krv::display::SymbolCount(lib))) return krv::kErrBadParam;
  return 0;
}

void StoreLook(IMAGE_CONTEXT* ctx, int slot, double size, int colour, int symbol) {
  ctx->asset_colour[slot] = colour;
  ctx->asset_symbol[slot] = symbol;
  ctx->asset_size[slot] = size;
}

int DrawLook(IMAGE_CONTEXT* ctx, int slot) {
  if (ctx->painting != 0) return 0;
  return Asset_Draw(ctx, Asset_Table.x[slot], Asset_Table.y[slot], ctx->asset_size[slot],
                    Asset_Table.heading[slot], ctx->asset_colour[slot], ctx->asset_symbol[slot]);
}

int EraseLook(IMAGE_CONTEXT* ctx, int slot, double size, int symbol) {
  return Asset_Erase(ctx, Asset_Table.x[slot], Asset_Table.y[slot], size, Asset_Table.heading[slot], symbol);
}

}  // namespace

extern "C" {

KRV_API int GIS_Asset_Add(int key, double x, double y) {
  if (key == 0 || FindAsset(key) >= 0) return krv::kErrBadParam;
  for (int i = 0; i < GIS_MAX_ASSETS; ++i) {
    if (Asset_Table.key[i] != 0) continue;
    Asset_Table.key[i] = key;
    Asset_Table.x[i] = x;
    Asset_Table.y[i] = y;
    Asset_Table.heading[i] = 0;
    ++Asset_Table.count;
    return 0;
  }
  return krv::kErrBadParam;
}

KRV_API int GIS_Asset_Del(int key) {
  const int slot = FindAsset(key);
  if (slot < 0) return krv::kErrBadParam;
  for (IMAGE_CONTEXT& ctx : Image_Context_Table) {
    if (ctx.hwnd == nullptr) continue;
    StoreLook(&ctx, slot, 0, 0, 0);
    krv::display::InvalidateWindow(ctx.hwnd);
  }
  Asset_Table.key[slot] = 0;
  Asset_Table.x[slot] = Asset_Table.y[slot] = Asset_Table.heading[slot] = 0;
  --Asset_Table.count;
  return 0;
}

KRV_API int GIS_Asset_Mov(int key, double x, double y) {
  const int slot = FindAsset(key);
  if (slot < 0) return krv::kErrBadParam;
  const double heading = std::atan2(y - Asset_Table.y[slot], x - Asset_Table.x[slot]);
  for (IMAGE_CONTEXT& ctx : Image_Context_Table) {
    if (ctx.hwnd == nullptr || ctx.asset_symbol[slot] == 0) continue;
    int rc = EraseLook(&ctx, slot, ctx.asset_size[slot], ctx.asset_symbol[slot]);
    if (rc < 0) return rc;
    if (ctx.painting != 0) continue;
    rc = Asset_Draw(&ctx, x, y, ctx.asset_size[slot], heading, ctx.asset_colour[slot], ctx.asset_symbol[slot]);
    if (rc < 0) return rc;
  }
  Asset_Table.x[slot] = x;
  Asset_Table.y[slot] = y;
  Asset_Table.heading[slot] = heading;
  return 0;
}

KRV_API int Image_Asset_Add(HWND hwnd, double size, int key, int colour, int symbol) {
  int slot = -1;
  const int rc = CheckLook(size, key, colour, symbol, &slot);
  if (rc < 0) return rc;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  StoreLook(ctx, slot, size, colour, symbol);
  return DrawLook(ctx, slot);
}

KRV_API int Image_Asset_Mod(HWND hwnd, double size, int key, int colour, int symbol) {
  int slot = -1;
  int rc = CheckLook(size, key, colour, symbol, &slot);
  if (rc < 0) return rc;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  rc = EraseLook(ctx, slot, ctx->asset_size[slot], ctx->asset_symbol[slot]);
  if (rc < 0) return rc;
  StoreLook(ctx, slot, size, colour, symbol);
  return DrawLook(ctx, slot);
}

KRV_API int Image_Asset_Del(HWND hwnd, int key) {
  const int slot = FindAsset(key);
  if (slot < 0) return krv::kErrBadParam;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  const double size = ctx->asset_size[slot];
  const int symbol = ctx->asset_symbol[slot];
  StoreLook(ctx, slot, 0, 0, 0);
  return EraseLook(ctx, slot, size, symbol);
}

KRV_API int Asset_Draw(IMAGE_CONTEXT* ctx, double x, double y, double size, double heading, int colour, int symbol) {
  return RunGlyph(ctx, x, y, size, heading, colour, symbol, false);
}

KRV_API int Asset_Erase(IMAGE_CONTEXT* ctx, double x, double y, double size, double heading, int symbol) {
  return RunGlyph(ctx, x, y, size, heading, 0, symbol, true);
}

}  // extern "C"
