// Drawing primitives of an image window.
#include "gis/display/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/spline.h"
#include "gis/display/src/display_internal.h"
#include "platform/base/fixed_text.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"

namespace {

using krv::display::DrawTargets;

// Draws lines, circles and text into an image window through GDI. Each output goes to the window's
// DC and, when the colour asks for it, to the cache DC as well; DrawTargets supplies both, and a
// null cache DC is skipped. Shapes in map units run down a chain: IMAGE_CIRCLE builds a closed
// polygon for V_DRAW, which rejects what lies outside the view, converts to pixels and calls
// IMAGE_POLY. IMAGE_TEXT places labels by map point, straight or along an arc, while IMAGE_PRINT
// takes window pixels. Fonts and pens live for one call and must leave the DCs before they are
// deleted.
constexpr int kScreenOnly = 0x1000000;
constexpr int kMaxPenWidth = 512;
constexpr int kPrintMargin = 1000;
constexpr int kSplinePen = 6;
constexpr BYTE kFontOutPrecision = 7;
constexpr BYTE kFontClipPrecision = 16;
constexpr BYTE kFontQuality = 1;

// Where a colour word draws.
enum class Target { kBoth, kScreen, kInvert, kNothing };

// The low 24 bits are the colour itself and bit 24 keeps the output off the cache: 0x0000FF draws
// red on both surfaces, 0x10000FF the same red on the window alone.
Target TargetOf(int colour) {
  if (colour == -1) return Target::kInvert;
  if (colour >= 0 && colour < kScreenOnly) return Target::kBoth;
  if (colour >= kScreenOnly && colour < 2 * kScreenOnly) return Target::kScreen;
  return Target::kNothing;
}

// The style bits are italic (1), underline (2) and strikeout (4), so style 5 is italic and struck
// out.
HFONT MakeFont(int height, int escapement, int orientation, int weight, BYTE style, BYTE charset,
               BYTE pitch_family, const char* face) {
  char name[LF_FACESIZE];  // a face name of at most 31 characters
  plat::CopyToField(name, face);
  return CreateFont(height, 0, escapement, orientation, weight, style & 1, (style >> 1) & 1, (style >> 2) & 1,
                    charset, kFontOutPrecision, kFontClipPrecision, kFontQuality, pitch_family, name);
}

// Text alignment from the alignment bits: left unless centre or right is
// asked (left wins), top unless baseline or bottom is asked (top wins).
UINT AlignOf(std::int32_t bits) {
  // TA_LEFT and TA_TOP are both 0, so with no bits set the result is left and top, and the
  // vertical choice can be or-ed in: 0x4000 with 0x400 gives TA_CENTER | TA_BOTTOM.
  UINT align = TA_LEFT;
  if ((bits & 0x8000) == 0) {
    if ((bits & 0x4000) != 0)
      align = TA_CENTER;
    else if ((bits & 0x2000) != 0)
      align = TA_RIGHT;
  }
  if ((bits & 0x1000) == 0) {
    if ((bits & 0x800) != 0)
      align |= TA_BASELINE;
    else if ((bits & 0x400) != 0)
      align |= TA_BOTTOM;
  }
  return align;
}

int PenStyleOf(int code) {
  switch (code) {
    case 2: return PS_DASH;
    case 3: return PS_DOT;
    case 4: return PS_DASHDOT;
    case 5: return PS_DASHDOTDOT;
    default: return PS_SOLID;
  }
}

// Needs at least one point. The pen is deselected again before returning, so the caller may delete
// it.
void StrokePolyline(HDC dc, HPEN pen, int rop, bool styled, int n, const POINT* pts) {
  HGDIOBJ old_pen = SelectObject(dc, pen);
  SetROP2(dc, rop);
  // A transparent background leaves the image visible in the gaps of a dashed pen; an opaque one
  // would fill them.
  const int old_bk = styled ? SetBkMode(dc, TRANSPARENT) : 0;
  MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
  // LineTo leaves out the end pixel, so with a one-pixel pen a joint is drawn by the following
  // segment only. Under R2_NOT it would otherwise be inverted twice and vanish.
  for (int i = 1; i < n; ++i) LineTo(dc, pts[i].x, pts[i].y);
  if (styled) SetBkMode(dc, old_bk);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, old_pen);
}

// Font, colours and alignment of one text output on a DC, undone when the
// object goes: alignment back, background opaque, previous font selected.
class TextScope {
 public:
  // With set_colour false the DC keeps its text colour; the labels rely on this, as IMAGE_TEXT has
  // set it beforehand.
  TextScope(HDC dc, HFONT font, bool set_colour, COLORREF colour, UINT align) : dc_(dc) {
    old_font_ = SelectObject(dc_, font);
    if (set_colour) SetTextColor(dc_, colour);
    SetBkMode(dc_, TRANSPARENT);
    old_align_ = SetTextAlign(dc_, align);
  }
  // Takes the font out of the DC, so the scope has to end before the font's owner calls
  // DeleteObject.
  ~TextScope() {
    SetTextAlign(dc_, old_align_);
    SetBkMode(dc_, OPAQUE);
    SelectObject(dc_, old_font_);
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_font_;
  UINT old_align_ = 0;
};

int LengthOf(const char* text) { return static_cast<int>(std::strlen(text)); }

// Pixel height of a label of the given size in map units.
int LabelPixelHeight(double size, double py) { return -krv::display::SaturatedPixel(std::ceil(size / py)); }

// Straight label: font, fitted spacing and one TextOut per surface.
int DrawStraightLabel(const IMAGE_CONTEXT* ctx, const DrawTargets& dc, VL_HEAD& lab, const char* text) {
  const int n = LengthOf(text);
  double size = lab.height;
  double angle = lab.angle, tilt = lab.slant;
  double dist = 0;
  const bool scaled = (lab.flags & LABEL_SCALED) != 0;
  // Scaling wins over fitting when both flags are set.
  const bool fit = !scaled && (lab.flags & LABEL_FIT) != 0;
  if (scaled) {
    size *= ctx->label_scale;
  } else if (fit) {
    const double dx = lab.x2 - lab.x, dy = lab.y2 - lab.y;
    dist = std::sqrt(dx * dx + dy * dy);
    // First guess: each character gets an equal share of the distance as its height. 20 characters
    // over 100 map units start at height 5; the spacing loop below then makes up the missing
    // width.
    size = dist / n;
    // A fitted text runs from the first point towards the second, so any centre or right alignment
    // is dropped.
    lab.flags = (lab.flags & ~(TEXT_ALIGN_CENTRE | TEXT_ALIGN_RIGHT)) | TEXT_ALIGN_LEFT;
    angle = std::atan2(dy, dx) * 57.29578;
    tilt = 0;
  }
  // GDI takes angles in tenths of a degree: 45 degrees become 450.
  const int escapement = krv::display::SaturatedPixel(angle * 10);
  // The height is passed negative, which makes GDI match the character height rather than the cell
  // height. Size 10 at 4 map units a pixel is 2.5, rounded up to 3 and passed as -3.
  HFONT font = MakeFont(LabelPixelHeight(size, ctx->view_py), escapement,
                        escapement + krv::display::SaturatedPixel(tilt * 10), lab.fontWeight, lab.fontStyle,
                        lab.fontCharset, lab.fontPitchFamily, lab.font);
  if (font == nullptr) return krv::kErrFontFile;
  const POINT at = krv::display::MapToPixel(ctx, lab.x, lab.y);
  const UINT align = AlignOf(lab.flags);
  {
    TextScope on_window(dc.window(), font, false, 0, align);
    std::unique_ptr<TextScope> on_cache;
    if (dc.cache() != nullptr) on_cache = std::make_unique<TextScope>(dc.cache(), font, false, 0, align);
    int extra = 0;
    if (fit) {
      // Widen the spacing until the text spans the distance, then keep one
      // pixel less than the first spacing that reached it. A gap wider than
      // the window shows nothing more, so the widening stops there (a
      // distance that is far off or not a number would never be reached).
      const int max_extra = std::max(ctx->width, ctx->height);
      SIZE ext{};
      while (extra <= max_extra && GetTextExtentPoint32(dc.window(), text, n, &ext)) {
        // The extent is compared as the diagonal of the text box in map units: 80 by 10 pixels at
        // 2 units a pixel give 160 by 20, about 161.2.
        const double mx = ext.cx * ctx->view_px, my = ext.cy * ctx->view_py;
        if (std::sqrt(mx * mx + my * my) >= dist) break;
        SetTextCharacterExtra(dc.window(), ++extra);
      }
      // If spacing 4 was the first to reach the distance, 3 is used. With extra still 0 the text
      // already spans it and the DCs keep their spacing.
      if (extra > 0) {
        SetTextCharacterExtra(dc.window(), extra - 1);
        if (dc.cache() != nullptr) SetTextCharacterExtra(dc.cache(), extra - 1);
      }
    }
    TextOut(dc.window(), at.x, at.y, text, n);
    if (dc.cache() != nullptr) TextOut(dc.cache(), at.x, at.y, text, n);
    // The spacing belongs to the DC, not to the font, and would stretch later texts if left set.
    if (extra > 0) {
      SetTextCharacterExtra(dc.window(), 0);
      if (dc.cache() != nullptr) SetTextCharacterExtra(dc.cache(), 0);
    }
  }
  DeleteObject(font);
  return 0;
}

// Arc label: one font and one TextOut per character, turned to the arc.
int DrawArcLabel(IMAGE_CONTEXT* ctx, const DrawTargets& dc, const VL_HEAD& lab, const char* text) {
  const int n = LengthOf(text);
  const double cx = lab.cx, cy = lab.cy;
  const double r = std::hypot(lab.x - cx, lab.y - cy);
  // A label point on the centre leaves neither a radius nor a starting angle.
  if (r == 0) return krv::kErrBadParam;
  double a = std::atan2(lab.y - cy, lab.x - cx);
  double size = lab.height;
  const bool counter_clockwise = (lab.flags & LABEL_ARC_DIRECTION) != 0;
  if ((lab.flags & LABEL_FIT) != 0) {
    // The difference of two atan2 angles may point the wrong way round, so a full turn is added or
    // taken off. Counter-clockwise from 170 to -170 degrees gives -340, corrected to 20. Equal
    // angles become a full circle.
    double sweep = std::atan2(lab.y2 - cy, lab.x2 - cx) - a;
    if (counter_clockwise && sweep <= 0) sweep += 2 * std::numbers::pi;
    if (!counter_clockwise && sweep >= 0) sweep -= 2 * std::numbers::pi;
    // Arc length shared among the characters: half a turn at radius 10 with 10 characters gives
    // about 3.14 each.
    size = std::fabs(sweep) * r / n;
  }
  // The angle one character takes up on the arc: size 10 at radius 100 is about 0.0997 radians, or
  // 5.7 degrees.
  double step = std::atan2(size, r), tilt = 0;
  if (counter_clockwise) {
    a += step;
    tilt = static_cast<double>(static_cast<float>(std::numbers::pi / 2));
  } else {
    step = -step;
    tilt = -static_cast<double>(static_cast<float>(std::numbers::pi / 2));
  }
  const UINT align = AlignOf(lab.flags);
  HDC targets[2] = {dc.window(), dc.cache()};
  HGDIOBJ old_fonts[2] = {};
  // Parks the stock font in each DC and remembers the font it displaced, which is selected again
  // after the loop.
  for (int k = 0; k < 2; ++k)
    if (targets[k] != nullptr) {
      SetTextAlign(targets[k], align);
      old_fonts[k] = SelectObject(targets[k], GetStockObject(SYSTEM_FONT));
    }
  HFONT font = nullptr;
  int result = 0;
  const int height = LabelPixelHeight(size, ctx->view_py);
  for (int i = 0; i < n; ++i) {
    // A quit is passed on as it is; any other stop request is reported as a cancel. Both leave
    // through the cleanup below the loop.
    const int stop = STOPIT(ctx);
    if (stop != 0) {
      result = stop == krv::kErrQuit ? krv::kErrQuit : krv::kErrCancel;
      break;
    }
    // The previous character's font is still selected, and GDI does not delete a selected font
    // properly, so the stock font takes its place first.
    if (font != nullptr) {
      for (HDC t : targets)
        if (t != nullptr) SelectObject(t, GetStockObject(SYSTEM_FONT));
      DeleteObject(font);
    }
    // The baseline is at right angles to the radius. A clockwise character at the top of the
    // circle has a = 90 and tilt = -90 degrees, so it stands upright with turn 0.
    const int turn = krv::display::SaturatedPixel((tilt + a) * 57.29577951308232 * 10);
    font = MakeFont(height, turn, turn, lab.fontWeight, lab.fontStyle, lab.fontCharset, lab.fontPitchFamily,
                    lab.font);
    if (font == nullptr) {
      result = krv::kErrFontFile;
      break;
    }
    const POINT at = krv::display::MapToPixel(ctx, cx + std::cos(a) * r, cy + std::sin(a) * r);
    for (HDC t : targets)
      if (t != nullptr) {
        SelectObject(t, font);
        TextOut(t, at.x, at.y, text + i, 1);
      }
    a += step;
  }
  for (int k = 0; k < 2; ++k)
    if (targets[k] != nullptr) {
      // Undoes the transparent mode set by IMAGE_TEXT. The old font goes back before the last
      // character's font is deleted below.
      SetBkMode(targets[k], OPAQUE);
      SelectObject(targets[k], old_fonts[k]);
    }
  if (font != nullptr) DeleteObject(font);
  return result;
}

}  // namespace

extern "C" {

// The corners are inclusive window pixels and must be in order and inside the window rectangle;
// otherwise the stored clip stays as it was.
KRV_API int IMAGE_CLIP(IMAGE_CONTEXT* ctx, int x0, int y0, int x1, int y1) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrImageContext;
  HDC dc = GetDC(ctx->hwnd);
  if (dc == nullptr) return krv::kErrImageContext;
  int result = krv::kErrBadParam;
  if (ctx->win_x0 <= x0 && x0 <= x1 && x1 <= ctx->win_x1 && ctx->win_y0 <= y0 && y0 <= y1 && y1 <= ctx->win_y1) {
    ctx->clip_x0 = x0;
    ctx->clip_x1 = x1;
    ctx->clip_y0 = y0;
    ctx->clip_y1 = y1;
    // A GDI region excludes its right and bottom edges, hence the + 1: columns 0 to 99 need a
    // right edge of 100.
    HRGN region = CreateRectRgn(x0, y0, x1 + 1, y1 + 1);
    SelectClipRgn(dc, region);
    // SelectClipRgn works on a copy, so the region can go at once.
    DeleteObject(region);
    result = 0;
  }
  ReleaseDC(ctx->hwnd, dc);
  return result;
}

KRV_API int IMAGE_POLY(IMAGE_CONTEXT* ctx, int colour, int pen, int width, int n, const POINT* pts) {
  if (n < 2 || width < 0 || pts == nullptr) return krv::kErrBadParam;
  const Target target = TargetOf(colour);
  // A colour word outside the known ranges counts as success with nothing drawn.
  if (target == Target::kNothing) return 0;
  DrawTargets dc(ctx, target == Target::kBoth);
  if (dc.window() == nullptr) return krv::kErrImageContext;
  const int code = pen & 15;
  if (code == kSplinePen) {
    DrawSpline(ctx->hwnd, dc.window(), pts, n, target == Target::kInvert ? 0 : (colour & 0xFFFFFF));
    return 0;
  }
  const bool styled = code >= 2 && code <= 5;
  // CreatePen keeps dashed and dotted styles only up to width 1; a wider pen would come out solid.
  // Width 0 gives a one-pixel line.
  const int pen_width = styled ? 1 : std::min(width, kMaxPenWidth);
  const COLORREF pen_colour = target == Target::kInvert ? 0 : static_cast<COLORREF>(colour & 0xFFFFFF);
  HPEN hpen = CreatePen(PenStyleOf(code), pen_width, pen_colour);
  if (target == Target::kInvert) {
    // Inverting touches only the window, and drawing the same line again restores its pixels.
    StrokePolyline(dc.window(), hpen, R2_NOT, styled, n, pts);
  } else {
    if (dc.cache() != nullptr) StrokePolyline(dc.cache(), hpen, R2_COPYPEN, styled, n, pts);
    StrokePolyline(dc.window(), hpen, R2_COPYPEN, styled, n, pts);
  }
  DeleteObject(hpen);
  return 0;
}

KRV_API int V_DRAW(IMAGE_CONTEXT* ctx, int colour, int n, const double pts[][2]) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrImageContext;
  if (n < 1 || pts == nullptr) return krv::kErrBadParam;
  // The negated comparison also catches a view scale that is not a number.
  if (!(ctx->view_px > 0) || !(ctx->view_py > 0)) return 0;  // no view: nothing is drawn
  if (n == 1) {
    const POINT c = krv::display::MapToPixel(ctx, pts[0][0], pts[0][1]);
    const int x = c.x, y = c.y;
    // A single point becomes a star of four strokes in one polyline. It returns to the centre
    // between strokes, so no stray line joins the arms.
    const POINT star[11] = {{x - 5, y}, {x + 5, y}, {x, y},     {x - 4, y - 4}, {x + 4, y + 4}, {x, y},
                            {x, y - 5}, {x, y + 5}, {x, y},     {x - 4, y + 4}, {x + 4, y - 4}};
    return IMAGE_POLY(ctx, colour, 1, 0, 11, star);
  }
  double xmin = pts[0][0], xmax = pts[0][0], ymin = pts[0][1], ymax = pts[0][1];
  for (int i = 1; i < n; ++i) {
    xmin = std::min(xmin, pts[i][0]);
    xmax = std::max(xmax, pts[i][0]);
    ymin = std::min(ymin, pts[i][1]);
    ymax = std::max(ymax, pts[i][1]);
  }
  // Rejects by bounding box only: a line with both ends outside that crosses the view is kept, and
  // GDI clips it.
  if (xmax < ctx->view_xmin || xmin > ctx->view_xmax || ymax < ctx->view_ymin || ymin > ctx->view_ymax) return 0;
  std::vector<POINT> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  for (int i = 0; i < n; ++i) pixels[i] = krv::display::MapToPixel(ctx, pts[i][0], pts[i][1]);
  return IMAGE_POLY(ctx, colour, 1, 0, n, pixels.data());
}

// Draws an ellipse with axes parallel to the map. (ex, ey) gives the two radii and is not a point
// on the curve: centre (10, 10) with (13, 14) has radii 3 and 4.
KRV_API int IMAGE_CIRCLE(IMAGE_CONTEXT* ctx, int colour, double cx, double cy, double ex, double ey) {
  const double rx = std::fabs(ex - cx), ry = std::fabs(ey - cy);
  double pts[101][2];
  for (int k = 0; k < 100; ++k) {
    // The factor is 2 pi / 100. The last point is copied from the first so that rounding cannot
    // leave the outline open.
    const double t = k * 0.06283185307179587;
    pts[k][0] = cx + std::cos(t) * rx;
    pts[k][1] = cy + std::sin(t) * ry;
  }
  pts[100][0] = pts[0][0];
  pts[100][1] = pts[0][1];
  return V_DRAW(ctx, colour, 101, pts);
}

KRV_API int IMAGE_PRINT(IMAGE_CONTEXT* ctx, const TEXT_SPEC* format, const char* text) {
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (format == nullptr) return krv::kErrBadParam;
  // Tested before the text is looked at, so a far-off position returns 1 even when the text is
  // empty.
  if (format->x < ctx->win_x0 - kPrintMargin || format->x > ctx->win_x1 + kPrintMargin ||
      format->y < ctx->win_y0 - kPrintMargin || format->y > ctx->win_y1 + kPrintMargin)
    return 1;
  if (text == nullptr || text[0] == '\0' || format->height == 0) return krv::kErrBadParam;
  if (ctx->hwnd == nullptr) return krv::kErrBadWindow;
  const Target target = TargetOf(format->colour);
  DrawTargets dc(ctx, target == Target::kBoth);
  if (dc.window() == nullptr) return krv::kErrImageContext;
  int height = format->height;
  // A negative height is in points, 72 to the inch: -12 at 96 dpi becomes 16 pixels.
  if (height < 0) {
    const double dpi = GetDeviceCaps(dc.window(), LOGPIXELSY);
    height = krv::display::SaturatedPixel(std::ceil(dpi * -static_cast<double>(height) / 72));
  }
  const int escapement = krv::display::SaturatedPixel(static_cast<double>(format->angle) * 10);
  HFONT font = MakeFont(height, escapement, escapement, format->weight, format->style, format->charset,
                        format->pitch_family, format->face);
  if (font == nullptr) return krv::kErrFontFile;
  // For the inverting colour word the DC's current text colour is used, as -1 holds no colour of
  // its own.
  const bool set_colour = target != Target::kInvert;
  const COLORREF colour = static_cast<COLORREF>(format->colour & 0xFFFFFF);
  const UINT align = AlignOf(format->align);
  const int n = LengthOf(text);
  {
    TextScope scope(dc.window(), font, set_colour, colour, align);
    TextOut(dc.window(), format->x, format->y, text, n);
  }
  if (dc.cache() != nullptr) {
    TextScope scope(dc.cache(), font, set_colour, colour, align);
    TextOut(dc.cache(), format->x, format->y, text, n);
  }
  DeleteObject(font);
  return 0;
}

KRV_API int IMAGE_TEXT(IMAGE_CONTEXT* ctx, const VL_HEAD* label, const char* text) {
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (label == nullptr) return krv::kErrBadParam;
  // A working copy, because fitting a straight label rewrites its flags.
  VL_HEAD lab = *label;
  if (!(ctx->view_px > 0) || !(ctx->view_py > 0)) return 0;  // no view: nothing is drawn
  // Only the label's first point counts: a text starting outside the view is dropped even if it
  // would reach into it.
  if (lab.x < ctx->view_xmin || lab.x > ctx->view_xmax || lab.y < ctx->view_ymin || lab.y > ctx->view_ymax)
    return 0;
  if (text == nullptr || text[0] == '\0' || !(lab.height > 0)) return krv::kErrBadParam;
  if (ctx->hwnd == nullptr) return krv::kErrBadWindow;
  // The bit alone decides here and TargetOf is not asked, so labels have no inverting mode.
  const bool screen_only = (lab.colour & kScreenOnly) != 0;
  DrawTargets dc(ctx, !screen_only);
  if (dc.window() == nullptr) return krv::kErrImageContext;
  const COLORREF colour = static_cast<COLORREF>(lab.colour & 0xFFFFFF);
  // Set here for both kinds of label: the arc code sets no colour or background mode itself, and
  // the straight code leaves the colour alone.
  for (HDC t : {dc.window(), dc.cache()})
    if (t != nullptr) {
      SetTextColor(t, colour);
      SetBkMode(t, TRANSPARENT);
    }
  if ((lab.flags & LABEL_ARC) != 0) return DrawArcLabel(ctx, dc, lab, text);
  return DrawStraightLabel(ctx, dc, lab, text);
}

}  // extern "C"
