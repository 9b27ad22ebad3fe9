// Image windows: registration and release, the view operations and the
// conversions between client pixels and map coordinates.
#include "gis/display/image_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gis/core/err_code.h"
#include "gis/display/image_io.h"
#include "gis/display/src/display_internal.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"

namespace {

using krv::display::FindContext;
using krv::display::InvalidateWindow;

// Zoom, Zoom2 and Pan refuse a view with an edge beyond this map coordinate, on either axis and in
// either direction; the other view calls do not test it.
constexpr double kViewBound = 2.1e7;
// Smallest map units per pixel for Image_Win and Image_Zoom. A rectangle shrunk to a point would
// otherwise give a pixel size of 0, which ViewSet reads as no view at all.
constexpr double kMinPixel = 1e-6;
// BITMAPINFO declares a single colour entry, so the room for 256 has to be added by hand.
constexpr std::size_t kBitmapInfoSize = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

void ClientSize(HWND hwnd, int* w, int* h) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  *w = rc.right - rc.left;
  *h = rc.bottom - rc.top;
}

// Indexes 0 to 255 are valid only because Create allocates kBitmapInfoSize bytes; bmi must not be
// null here.
RGBQUAD* ColourTable(IMAGE_CONTEXT* ctx) { return ctx->bmi->bmiColors; }

// Releases what a context owns and zeroes it. Each device context gets its
// previous bitmap back before it is deleted.
void ReleaseContext(IMAGE_CONTEXT* ctx) {
  // GDI does not delete a bitmap that is still selected into a context, so the bitmap goes last.
  // The null tests let this run on a record that Create filled only in part.
  auto release_dc = [](HDC dc, HGDIOBJ old, HBITMAP bitmap) {
    if (dc != nullptr) {
      if (old != nullptr) SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
  };
  release_dc(ctx->mem_dc, ctx->mem_dc_old, ctx->bitmap);
  release_dc(ctx->line_dc, ctx->line_dc_old, ctx->line_bitmap);
  release_dc(ctx->mask_dc, ctx->mask_dc_old, ctx->mask_bitmap);
  if (ctx->palette != nullptr) DeleteObject(ctx->palette);
  for (void*& data : ctx->draw_data) std::free(data);
  krv::display::RemoveSelectionLists(ctx);
  std::free(ctx->bmi);
  std::free(ctx->pixels);
  // Zeroing also clears hwnd, and a null hwnd is what Image_Create looks for when it wants a free
  // record.
  std::memset(ctx, 0, sizeof *ctx);
}

// A memory context holding a new bitmap; false when either cannot be made.
bool MakeMemoryDc(HDC window_dc, HBITMAP bitmap, HDC* dc, HGDIOBJ* old) {
  *dc = CreateCompatibleDC(window_dc);
  if (*dc == nullptr) return false;
  *old = SelectObject(*dc, bitmap);
  return true;
}

// Builds a context in a free record. A failure returns at once and leaves what was already made in
// the record; Image_Create then hands it to ReleaseContext, so every handle must be stored in ctx
// as soon as it exists.
int Create(IMAGE_CONTEXT* ctx, HWND hwnd, HDC dc, int bits) {
  int mode = 0;
  // Depths 4, 8 and 16 all share one 8-bit plane; only 24 gets three planes, and then only on a
  // screen of at least 16 bits per pixel.
  if (bits == 4 || bits == 8 || bits == 16) {
    mode = 2;
  } else if (bits == 24) {
    if (GetDeviceCaps(dc, BITSPIXEL) < 16) return krv::kErrBadParam;
    mode = 3;
  } else {
    return krv::kErrBadParam;
  }

  std::memset(ctx, 0, sizeof *ctx);
  ctx->bmi = static_cast<BITMAPINFO*>(std::calloc(1, kBitmapInfoSize));
  if (ctx->bmi == nullptr) return krv::kErrNoMemory;
  int w = 0, h = 0;
  ClientSize(hwnd, &w, &h);
  // A client area without width or height still gets a 1 x 1 bitmap; SpansPixels later refuses the
  // views that would divide by its extent of 0.
  w = std::max(w, 1);
  h = std::max(h, 1);
  BITMAPINFOHEADER& hd = ctx->bmi->bmiHeader;
  hd.biSize = sizeof(BITMAPINFOHEADER);
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = mode == 3 ? 24 : 8;
  hd.biCompression = BI_RGB;
  hd.biClrUsed = 256;

  const std::size_t size = krv::display::PixelBufferSize(mode, w, h);
  if (size == 0) return krv::kErrNoMemory;
  ctx->pixels = static_cast<BYTE*>(std::calloc(1, size));
  if (ctx->pixels == nullptr) return krv::kErrNoMemory;

  // Made from the window's DC, since a fresh memory DC holds a monochrome bitmap and anything
  // compatible with it would be monochrome too.
  ctx->bitmap = CreateCompatibleBitmap(dc, w, h);
  if (ctx->bitmap == nullptr) return krv::kErrDibCreate;
  if (!MakeMemoryDc(dc, ctx->bitmap, &ctx->mem_dc, &ctx->mem_dc_old)) return krv::kErrNoMemory;
  HBRUSH brush = CreateSolidBrush(krv::display::ImageBackgroundColor());
  HGDIOBJ old_brush = SelectObject(ctx->mem_dc, brush);
  PatBlt(ctx->mem_dc, 0, 0, w, h, PATCOPY);
  // The brush must leave the context before it can be deleted.
  SelectObject(ctx->mem_dc, old_brush);
  DeleteObject(brush);

  ctx->line_bitmap = CreateCompatibleBitmap(dc, w, 1);
  if (ctx->line_bitmap == nullptr) return krv::kErrDibCreate;
  if (!MakeMemoryDc(dc, ctx->line_bitmap, &ctx->line_dc, &ctx->line_dc_old)) return krv::kErrNoMemory;
  ctx->mask_bitmap = CreateBitmap(w, 1, 1, 1, nullptr);
  if (ctx->mask_bitmap == nullptr) return krv::kErrDibCreate;
  if (!MakeMemoryDc(dc, ctx->mask_bitmap, &ctx->mask_dc, &ctx->mask_dc_old)) return krv::kErrNoMemory;

  ctx->mode = static_cast<std::int8_t>(mode);
  // Window and clip rectangles include their last pixel: a width of 800 gives x from 0 to 799.
  ctx->win_x0 = 0;
  ctx->win_x1 = w - 1;
  ctx->win_y0 = 0;
  ctx->win_y1 = h - 1;
  ctx->width = w;
  ctx->height = h;
  ctx->bits = hd.biBitCount;
  ctx->clip_x0 = 0;
  ctx->clip_x1 = w - 1;
  ctx->clip_y0 = 0;
  ctx->clip_y1 = h - 1;
  ctx->planes = mode == 3 ? 3 : 1;

  // Starts with a grey ramp, so index 200 shows as (200, 200, 200). The palette below is made from
  // this table and has to come after it.
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    ColourTable(ctx)[i] = RGBQUAD{v, v, v, 0};
  }
  if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) {
    ctx->palette = krv::display::PaletteOfTable(ColourTable(ctx));
    if (ctx->palette == nullptr) return krv::kErrNoMemory;
  }

  // Set only once everything above has succeeded, because a record with a window handle counts as
  // taken.
  ctx->hwnd = hwnd;
  IMAGE_IO(ctx, 0, 0, 0, 0, 0, nullptr);
  return 0;
}

// After a successful view change: the next paint renders anew.
int ViewChanged(IMAGE_CONTEXT* ctx) {
  ctx->redraw = 1;
  InvalidateWindow(ctx->hwnd);
  return 0;
}

// The edges are the centres of the outer pixels, hence w - 1: 101 pixels of 2 units around 1000
// run from 900 to 1100. The size is passed in because the resize calls use the new client area
// while ctx still holds the old one.
void SetCentredView(IMAGE_CONTEXT* ctx, double cx, double cy, double px, double py, int w, int h) {
  const double half_w = (w - 1) / 2.0, half_h = (h - 1) / 2.0;
  ctx->view_px = px;
  ctx->view_py = py;
  ctx->view_xmin = cx - half_w * px;
  ctx->view_xmax = cx + half_w * px;
  ctx->view_ymin = cy - half_h * py;
  ctx->view_ymax = cy + half_h * py;
}

// Holds the top left corner and grows right and down; map y rises upward, so the bottom edge is
// found by subtracting.
void SetCornerView(IMAGE_CONTEXT* ctx, double left, double top, double px, double py) {
  ctx->view_px = px;
  ctx->view_py = py;
  ctx->view_xmin = left;
  ctx->view_xmax = left + (ctx->width - 1) * px;
  ctx->view_ymax = top;
  ctx->view_ymin = top - (ctx->height - 1) * py;
}

// A zeroed record has pixel sizes of 0, so this is false until the first view is set. It guards
// the divisions by view_px and view_py.
bool ViewSet(const IMAGE_CONTEXT* ctx) { return ctx->view_px > 0 && ctx->view_py > 0; }

// The views that divide by the window's extent need two pixels each way.
bool SpansPixels(int w, int h) { return w >= 2 && h >= 2; }

bool OutOfBounds(double xmin, double xmax, double ymin, double ymax) {
  return xmin < -kViewBound || xmax > kViewBound || ymin < -kViewBound || ymax > kViewBound;
}

// Centred view with the bounds rule of Zoom and Zoom2.
int ZoomTo(IMAGE_CONTEXT* ctx, double x, double y, double px, double py) {
  const double half_w = (ctx->width - 1) / 2.0, half_h = (ctx->height - 1) / 2.0;
  // A refused view is not reported as an error: the old view stays, nothing is repainted and the
  // caller gets 0, as on success.
  if (OutOfBounds(x - half_w * px, x + half_w * px, y - half_h * py, y + half_h * py)) return 0;
  SetCentredView(ctx, x, y, px, py, ctx->width, ctx->height);
  return ViewChanged(ctx);
}

// Offsets of the view within the client area (the view may be narrower).
void ViewOffsets(const IMAGE_CONTEXT* ctx, int* dx, int* dy) {
  // Needs a view that is set. With 800 client pixels and a view of 700 units at 2 per pixel, the
  // view takes 350 pixels and starts at (800 - 350) / 2 = 225. A view wider than the client area
  // is capped to it and gets offset 0.
  int wc = 0, hc = 0;
  ClientSize(ctx->hwnd, &wc, &hc);
  const int nx = std::min(krv::display::SaturatedPixel((ctx->view_xmax - ctx->view_xmin) / ctx->view_px), wc);
  const int ny = std::min(krv::display::SaturatedPixel((ctx->view_ymax - ctx->view_ymin) / ctx->view_py), hc);
  *dx = static_cast<int>((static_cast<std::int64_t>(wc) - nx) / 2);
  *dy = static_cast<int>((static_cast<std::int64_t>(hc) - ny) / 2);
}

void RealizeAndRepaint(IMAGE_CONTEXT* ctx) {
  HDC dc = GetDC(ctx->hwnd);
  if (dc == nullptr) return;
  HPALETTE old = SelectPalette(dc, ctx->palette, FALSE);
  // RealizePalette returns how many entries were mapped anew; with none changed, no repaint is
  // asked for.
  if (RealizePalette(dc) > 0) InvalidateWindow(ctx->hwnd);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(ctx->hwnd, dc);
}

}  // namespace

extern "C" {

KRV_API int Image_Create(HWND hwnd, int bits) {
  // A window can hold one context only; a second registration fails just like an invalid handle.
  if (hwnd == nullptr || !IsWindow(hwnd) || FindContext(hwnd) != nullptr) return krv::kErrBadWindow;
  IMAGE_CONTEXT* ctx = nullptr;
  for (IMAGE_CONTEXT& c : Image_Context_Table)
    if (c.hwnd == nullptr) {
      ctx = &c;
      break;
    }
  if (ctx == nullptr) return krv::kErrImageContext;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return krv::kErrNoMemory;
  const int result = Create(ctx, hwnd, dc, bits);
  ReleaseDC(hwnd, dc);
  if (result < 0) ReleaseContext(ctx);  // the record stays free
  return result;
}

KRV_API int Image_Destroy(HWND hwnd) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  ReleaseContext(ctx);
  // Must follow the release, which zeroes the whole record and would wipe this value.
  ctx->escape = 255;
  return 0;
}

KRV_API IMAGE_CONTEXT* Image_Get_Context(HWND hwnd) { return FindContext(hwnd); }

KRV_API void Image_Escape(HWND hwnd, int value) {
  // Only the low byte is kept: 256 stores 0 and -1 stores 255.
  if (IMAGE_CONTEXT* ctx = FindContext(hwnd)) ctx->escape = static_cast<std::uint8_t>(value & 0xFF);
}

KRV_API int Image_Draw(HWND hwnd, double x, double y, double r) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // Written as a negation so that NaN is refused along with zero and negative radii.
  if (!(r > 0) || !SpansPixels(ctx->width, ctx->height)) return krv::kErrBadParam;
  // The larger pixel size makes the radius fit both ways. For r = 1200 in 801 x 601 pixels the
  // candidates are 3 and 4; 4 wins and the view spans 3200 x 2400 units.
  const double p = std::max(2 * r / (ctx->width - 1), 2 * r / (ctx->height - 1));
  SetCentredView(ctx, x, y, p, p, ctx->width, ctx->height);
  return ViewChanged(ctx);
}

KRV_API int Image_Draw2(HWND hwnd, double x, double y, double sx, double sy) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (!(sx > 0) || !(sy > 0) || !SpansPixels(ctx->width, ctx->height)) return krv::kErrBadParam;
  // Here x and y are the top left corner, not the centre, and each axis has its own scale. A cell
  // is never drawn wider than four pixels: with cells of 30 units the pixel size stays at 7.5 or
  // more.
  const double px = std::max(2 * sx / (ctx->width - 1), GIS_Header.cell_x / 4);
  const double py = std::max(2 * sy / (ctx->height - 1), GIS_Header.cell_y / 4);
  SetCornerView(ctx, x, y, px, py);
  return ViewChanged(ctx);
}

KRV_API int Image_Win(HWND hwnd, double xmin, double xmax, double ymin, double ymax) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // Equal edges are accepted, so a single point is a valid rectangle; kMinPixel then supplies the
  // scale.
  if (!(xmin <= xmax) || !(ymin <= ymax) || !SpansPixels(ctx->width, ctx->height)) return krv::kErrBadParam;
  double p = std::max((xmax - xmin) / (ctx->width - 1), (ymax - ymin) / (ctx->height - 1));
  if (!(p > kMinPixel)) p = kMinPixel;
  SetCentredView(ctx, (xmin + xmax) / 2, (ymin + ymax) / 2, p, p, ctx->width, ctx->height);
  return ViewChanged(ctx);
}

KRV_API int Image_Win2(HWND hwnd, double xmin, double xmax, double ymin, double ymax) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (!(xmin <= xmax) || !(ymin <= ymax) || !SpansPixels(ctx->width, ctx->height)) return krv::kErrBadParam;
  const double px = std::max((xmax - xmin) / (ctx->width - 1), GIS_Header.cell_x / 4);
  const double py = std::max((ymax - ymin) / (ctx->height - 1), GIS_Header.cell_y / 4);
  // When the cell limit raised a pixel size, the view reaches past xmax or below ymin, while the
  // top left corner stays exact.
  SetCornerView(ctx, xmin, ymax, px, py);
  return ViewChanged(ctx);
}

KRV_API int Image_Zoom(HWND hwnd, double x, double y, double p) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // No check of the window's extent is needed, since the pixel size is given and nothing is
  // divided by the width or height.
  if (!(p > 0)) return krv::kErrBadParam;
  if (p <= kMinPixel) p = kMinPixel;
  return ZoomTo(ctx, x, y, p, p);
}

KRV_API int Image_Zoom2(HWND hwnd, double x, double y, double px, double py) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (!(px > 0) || !(py > 0)) return krv::kErrBadParam;
  // Raised before ZoomTo, so the bounds are tested against the view that would really be set.
  px = std::max(px, GIS_Header.cell_x / 4);
  py = std::max(py, GIS_Header.cell_y / 4);
  return ZoomTo(ctx, x, y, px, py);
}

KRV_API int Image_Pan(HWND hwnd, double dx, double dy) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  // Tested before ViewSet, so a zero shift succeeds even when no view exists.
  if (dx == 0 && dy == 0) return 0;
  if (!ViewSet(ctx)) return krv::kErrBadParam;
  const double xmin = ctx->view_xmin + dx, xmax = ctx->view_xmax + dx;
  const double ymin = ctx->view_ymin + dy, ymax = ctx->view_ymax + dy;
  // The shift is dropped whole, not shortened to the bound: moving an edge from 2.0e7 by 2e6
  // leaves the view where it was.
  if (OutOfBounds(xmin, xmax, ymin, ymax)) return 0;
  ctx->view_xmin = xmin;
  ctx->view_xmax = xmax;
  ctx->view_ymin = ymin;
  ctx->view_ymax = ymax;
  return ViewChanged(ctx);
}

KRV_API int Image_Size(HWND hwnd) {
  // Comes before the context lookup, so a minimised window returns 0 whether or not it is
  // registered, and its view is kept.
  if (krv::display::IsMinimised(hwnd)) return 0;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  int w = 0, h = 0;
  ClientSize(hwnd, &w, &h);
  if (w == ctx->width && h == ctx->height) return 0;
  ctx->escape = 255;
  ctx->redraw = 1;
  if (!ViewSet(ctx)) return 0;
  const double cx = (ctx->view_xmin + ctx->view_xmax) / 2, cy = (ctx->view_ymin + ctx->view_ymax) / 2;
  // The shorter side is what must stay visible. A 3200 x 2400 view gives half = 1200; in a new
  // 1001 x 401 window the candidates are 2.4 and 6, and 6 keeps all 2400 units in both directions.
  const double half = std::min((ctx->view_xmax - ctx->view_xmin) / 2, (ctx->view_ymax - ctx->view_ymin) / 2);
  if (!(half > 0) || !SpansPixels(w, h)) return 0;
  const double p = std::max(2 * half / (w - 1), 2 * half / (h - 1));
  SetCentredView(ctx, cx, cy, p, p, w, h);
  InvalidateWindow(hwnd);
  return 0;
}

KRV_API int Image_Size2(HWND hwnd) {
  if (krv::display::IsMinimised(hwnd)) return 0;
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (!ViewSet(ctx)) return 0;
  int w = 0, h = 0;
  ClientSize(hwnd, &w, &h);
  if (!SpansPixels(w, h)) return krv::kErrBadParam;
  const double cx = (ctx->view_xmin + ctx->view_xmax) / 2, cy = (ctx->view_ymin + ctx->view_ymax) / 2;
  // Unlike Image_Size, each axis keeps its own extent and only the scale changes: 8000 units over
  // 1001 pixels become 8 per pixel, unless the cell limit is larger.
  const double px = std::max((ctx->view_xmax - ctx->view_xmin) / (w - 1), GIS_Header.cell_x / 4);
  const double py = std::max((ctx->view_ymax - ctx->view_ymin) / (h - 1), GIS_Header.cell_y / 4);
  // Returns before redraw is set, so an unchanged size and scale cost no new rendering.
  if (w == ctx->width && h == ctx->height && px == ctx->view_px && py == ctx->view_py) return 0;
  ctx->redraw = 1;
  SetCentredView(ctx, cx, cy, px, py, w, h);
  InvalidateWindow(hwnd);
  return 0;
}

KRV_API int Client_2_Map(HWND hwnd, double out[2], const int pt[2]) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (out == nullptr || pt == nullptr || !ViewSet(ctx)) return krv::kErrBadParam;
  int dx = 0, dy = 0;
  ViewOffsets(ctx, &dx, &dy);
  // With offset 225, 2 units per pixel and xmin 1000, client x 325 gives 100 * 2 + 1000 = 1200.
  // The cast to double comes first so that the subtraction cannot overflow an int.
  out[0] = (static_cast<double>(pt[0]) - dx) * ctx->view_px + ctx->view_xmin;
  out[1] = ctx->view_ymax - (static_cast<double>(pt[1]) - dy) * ctx->view_py;
  return 0;
}

KRV_API int Map_2_Client(HWND hwnd, int out[2], const double pt[2]) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (out == nullptr || pt == nullptr || !ViewSet(ctx)) return krv::kErrBadParam;
  int dx = 0, dy = 0;
  ViewOffsets(ctx, &dx, &dy);
  // Points far outside the view can give quotients beyond int, where a plain cast is undefined in
  // C++; hence the two helpers instead of a cast and a plus sign.
  out[0] = krv::display::AddPixels(krv::display::SaturatedPixel((pt[0] - ctx->view_xmin) / ctx->view_px), dx);
  out[1] = krv::display::AddPixels(krv::display::SaturatedPixel((ctx->view_ymax - pt[1]) / ctx->view_py), dy);
  return 0;
}

KRV_API int Image_PaletteChanged(HWND hwnd) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  // The palette exists only on palette devices; elsewhere, and for unregistered windows, the call
  // does nothing and still returns 0.
  if (ctx != nullptr && ctx->palette != nullptr) RealizeAndRepaint(ctx);
  return 0;
}

KRV_API int Image_QueryNewPalette(HWND hwnd) {
  IMAGE_CONTEXT* ctx = FindContext(hwnd);
  // Palettes here are exact, so there is nothing to unrealise first.
  if (ctx != nullptr && ctx->palette != nullptr) RealizeAndRepaint(ctx);
  return 0;
}

}  // extern "C"
