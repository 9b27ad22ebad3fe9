/*
 * Draws text, icons, bitmaps or caller-drawn content in normal or disabled look, and paints the
 * frames of push buttons and check boxes. DrawState picks the kind of content from the low four
 * bits of its flags: text is measured and drawn here, while pictures are fetched as images, cut to
 * size and passed to DrawPicture. DrawFrameControl nests one-pixel rings around a filled centre,
 * all in system colours. The text colour, background mode and viewport origin changed on the way
 * are put back before returning.
 */
#include "platform/gdi/draw_state.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"

namespace {

// Empty or inverted rectangles are dropped, so callers need not check small sizes. The brush lives
// only for this call and is never selected into the context.
void Fill(HDC dc, const RECT& r, int sysColour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH brush = CreateSolidBrush(GetSysColor(sysColour));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A one-pixel ring just inside `r`: `topLeft` on the top and left sides,
// `bottomRight` on the bottom and right ones.
void Ring(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  // The first two strips stop one pixel short, so the top right and bottom left corners belong to
  // `bottomRight`. In a 10 x 10 box the top strip covers columns 0 to 8 and the right one all of
  // column 9.
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT Shrunk(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

BOOL DrawTextState(HDC dc, const char* text, WPARAM extra, int x, int y, int cx, int cy, UINT flags) {
  if (!text) return FALSE;
  // A zero `extra` means the text ends at its null character.
  const int length = extra ? static_cast<int>(extra) : static_cast<int>(std::strlen(text));
  const UINT format = DT_WORDBREAK | ((flags & 0x000F) == DST_TEXT ? DT_NOPREFIX : 0u);
  RECT box{x, y, x + cx, y + cy};
  // A zero size is measured from the text. A given width stays as the wrapping width; otherwise
  // lines may run to 0x7FFF.
  if (cx == 0 || cy == 0) {
    RECT measured{x, y, x + (cx ? cx : 0x7FFF), y};
    DrawText(dc, text, length, &measured, format | DT_CALCRECT);
    if (!cx) box.right = measured.right;
    if (!cy) box.bottom = measured.bottom;
  }
  // An opaque background would let the second pass of disabled text wipe out the first.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  if (flags & DSS_DISABLED) {
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    // The highlight copy goes first, one pixel down and right, so that the shadow copy lies on top
    // of it.
    RECT lower{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
    DrawText(dc, text, length, &lower, format);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    DrawText(dc, text, length, &box, format);
    SetTextColor(dc, oldColour);
  } else {
    DrawText(dc, text, length, &box, format);
  }
  SetBkMode(dc, oldMode);
  return TRUE;
}

std::optional<QImage> BitmapPicture(HBITMAP bitmap) {
  const std::shared_ptr<plat::GdiSurface> surface = plat::SurfaceOfBitmap(bitmap);
  if (!surface) return std::nullopt;
  // The lock is held while the surface's image is read and converted.
  std::lock_guard lock(surface->mutex());
  return surface->image().convertToFormat(QImage::Format_ARGB32);
}

// The picture at its own size, cut to cx x cy (0: not cut).
QImage Cut(const QImage& image, int cx, int cy) {
  // A limit never enlarges: a 32 x 32 picture with cx 16 and cy 0 becomes 16 x 32.
  const int w = cx ? std::min(cx, image.width()) : image.width();
  const int h = cy ? std::min(cy, image.height()) : image.height();
  if (w == image.width() && h == image.height()) return image;
  return image.copy(0, 0, w, h);
}

}  // namespace

BOOL DrawState(HDC dc, HBRUSH, DRAWSTATEPROC proc, LPARAM data, WPARAM extra, int x, int y, int cx, int cy,
               UINT flags) {
  if (!dc || cx < 0 || cy < 0) return FALSE;
  const bool disabled = (flags & DSS_DISABLED) != 0;
  switch (flags & 0x000F) {
    case DST_COMPLEX: {
      if (!proc) return FALSE;
      POINT old{};
      // The callback draws as if (x, y) were its origin. The old origin is then set outright,
      // which also undoes shifts made by the callback.
      OffsetViewportOrgEx(dc, x, y, &old);
      const BOOL done = proc(dc, data, extra, cx, cy);
      SetViewportOrgEx(dc, old.x, old.y, nullptr);
      return done;
    }
    case DST_TEXT:
    case DST_PREFIXTEXT:
      return DrawTextState(dc, reinterpret_cast<const char*>(data), extra, x, y, cx, cy, flags);
    case DST_ICON: {
      const std::optional<QImage> picture = plat::IconImage(reinterpret_cast<HICON>(data), nullptr);
      return picture && plat::DrawPicture(dc, x, y, Cut(*picture, cx, cy), disabled);
    }
    case DST_BITMAP: {
      const std::optional<QImage> picture = BitmapPicture(reinterpret_cast<HBITMAP>(data));
      return picture && plat::DrawPicture(dc, x, y, Cut(*picture, cx, cy), disabled);
    }
    default:
      return FALSE;
  }
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!dc || !rect || type != DFC_BUTTON) return FALSE;
  const UINT kind = state & 0x00FF;
  if (kind != DFCS_BUTTONCHECK && kind != DFCS_BUTTONPUSH) return FALSE;
  const RECT r = *rect;
  const int inside = kind == DFCS_BUTTONCHECK ? COLOR_WINDOW : COLOR_BTNFACE;
  // The flat look is tested first, so it wins over DFCS_PUSHED.
  if (state & DFCS_FLAT) {
    Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    Fill(dc, Shrunk(r, 1), inside);
    return TRUE;
  }
  // Check boxes look sunken in either state. Swapping dark and light sides is what turns a raised
  // edge into a sunken one.
  const bool sunken = kind == DFCS_BUTTONCHECK || (state & DFCS_PUSHED);
  if (sunken) {
    Ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNHILIGHT);
    Ring(dc, Shrunk(r, 1), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  } else {
    Ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    Ring(dc, Shrunk(r, 1), COLOR_BTNHILIGHT, COLOR_BTNSHADOW);
  }
  // Two rings were drawn, so the centre starts two pixels in.
  Fill(dc, Shrunk(r, 2), inside);
  return TRUE;
}
