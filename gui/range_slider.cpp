/*
 * Paints a two-ended range slider and turns mouse input into a new selection. Painting comes first
 * in the flow: Layout places channel and thumbs and works out the pixels per unit, and DrawChannel
 * stores the painted band, which the thumbs, hit testing and clicks then read. Mouse moves choose
 * the hovered part, a button press turns it into the dragged part, and further moves go through
 * Drag to TryMin and TryMax. Each accepted change repaints at once, so the stored band matches the
 * selection before the next mouse message, and is then posted to the parent.
 */
#include "gui/range_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/cursor_clip.h"
#include "platform/ui/redraw.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

namespace {

// Thumb shapes chosen by the window style.
constexpr DWORD kStyleTop = 0x0004;   // horizontal: pointing up; vertical: pointing left
// Tested before kStyleTop, so it wins when both bits are set. With neither bit the thumb points
// down, or right when vertical.
constexpr DWORD kStyleBoth = 0x0008;  // a rounded box
// Layout reserves this much room at the channel ends and HitTest accepts this much beside the
// band, so drawing and hit testing have to go on sharing it.
constexpr int kThumb = 8;             // thumb size along the slider
constexpr int kCorner = 2;

// The window handle fills %ld, which gives each slider its own pair of messages. Whoever registers
// the same text with the same handle gets the same number, so the wording has to stay exactly as
// it is.
constexpr const char* kChangedName = "CCustomSlider Selection Changed  - %ld - {92610D9C-BCEC-47e7-8D9E-FA52A5FFDFB0}";
constexpr const char* kChangingName = "CCustomSlider Selection Changing - %ld - {92610D9C-BCEC-47e7-8D9E-FA52A5FFDFB0}";

// Channel-wise mean, rounded down.
COLORREF Mean(COLORREF a, COLORREF b) {
  // The shift also rounds a negative difference down: 160 and 105 give 160 - 28 = 132.
  const auto mid = [](int x, int y) { return static_cast<BYTE>(x + ((y - x) >> 1)); };
  return RGB(mid(GetRValue(a), GetRValue(b)), mid(GetGValue(a), GetGValue(b)), mid(GetBValue(a), GetBValue(b)));
}

// trunc(length * (value - min) / (max - min)) without overflow.
int Scale(int length, int value, int min, int max) {
  // The product and the differences are taken in 64 bits because both can exceed an int. Callers
  // must make sure that max is above min, or this divides by zero. A length of 180 with value 5 in
  // 0 to 10 gives 90.
  return static_cast<int>(static_cast<std::int64_t>(length) * (static_cast<std::int64_t>(value) - min) /
                          (static_cast<std::int64_t>(max) - min));
}

// The macros keep the sign of each half, so a point left of or above the client area stays
// negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CCustomSliderCtrl::CCustomSliderCtrl()
    : m_crSelection(GetSysColor(COLOR_HIGHLIGHT)),
      m_crChannel(GetSysColor(COLOR_WINDOW)),
      m_crThumb(GetSysColor(COLOR_BTNFACE)),
      m_crBackground(GetSysColor(COLOR_BTNFACE)) {
  // The shades have to be derived before the pens are made from them. No window is needed yet, so
  // a slider can be coloured before it is attached.
  GetColors();
  CreatePens();
  CreateBrushes();
}

// The font dates from PreSubclassWindow, while the pens and the brush exist from construction on.
CCustomSliderCtrl::~CCustomSliderCtrl() {
  DeletePens();
  DeleteBrushes();
  m_font.DeleteObject();
}

// ---- colours -------------------------------------------------------------------

COLORREF CCustomSliderCtrl::LightenColor(COLORREF colour, BYTE amount) {
  // The sum is an int and is clamped before the cast: 240 + 51 becomes 255, where a bare cast to
  // BYTE would wrap to 35.
  const auto up = [amount](int c) { return static_cast<BYTE>(std::min(c + amount, 255)); };
  return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

COLORREF CCustomSliderCtrl::DarkenColor(COLORREF colour, BYTE amount) {
  // Clamped at the other end: 30 - 51 becomes 0 instead of wrapping to 235.
  const auto down = [amount](int c) { return static_cast<BYTE>(std::max(c - amount, 0)); };
  return RGB(down(GetRValue(colour)), down(GetGValue(colour)), down(GetBValue(colour)));
}

// The second shades build on the first ones, so the order matters. A thumb channel of 192 gives
// 243 and then 255 for the light shades, 141 and then 90 for the dark ones. System colours are
// read again on each call, so a change of any slider colour also picks up a new system scheme.
void CCustomSliderCtrl::GetColors() {
  m_crThumbLight1 = LightenColor(m_crThumb, 51);
  m_crThumbLight2 = LightenColor(m_crThumbLight1, 51);
  m_crThumbDark1 = DarkenColor(m_crThumb, 51);
  m_crThumbDark2 = DarkenColor(m_crThumbDark1, 51);
  m_crDeepShadow = Mean(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
  m_crSoftShadow = Mean(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
  m_crHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
}

void CCustomSliderCtrl::CreatePens() {
  // The same pen members are filled again on every colour change, so the old pens are released
  // first.
  DeletePens();
  m_penThumb.CreatePen(PS_SOLID, 1, m_crThumb);
  m_penThumbLight1.CreatePen(PS_SOLID, 1, m_crThumbLight1);
  m_penThumbLight2.CreatePen(PS_SOLID, 1, m_crThumbLight2);
  m_penThumbDark1.CreatePen(PS_SOLID, 1, m_crThumbDark1);
  m_penThumbDark2.CreatePen(PS_SOLID, 1, m_crThumbDark2);
  m_penDeepShadow.CreatePen(PS_SOLID, 1, m_crDeepShadow);
  m_penSoftShadow.CreatePen(PS_SOLID, 1, m_crSoftShadow);
  m_penHighlight.CreatePen(PS_SOLID, 1, m_crHighlight);
}

void CCustomSliderCtrl::DeletePens() {
  // The handle test lets the constructor's first CreatePens pass through here while no pen exists
  // yet.
  for (CPen* pen : {&m_penThumb, &m_penThumbLight1, &m_penThumbLight2, &m_penThumbDark1, &m_penThumbDark2,
                    &m_penDeepShadow, &m_penSoftShadow, &m_penHighlight})
    if (pen->GetSafeHandle()) pen->DeleteObject();
}

void CCustomSliderCtrl::CreateBrushes() {
  DeleteBrushes();
  m_brBackground.CreateSolidBrush(m_crBackground);
}

void CCustomSliderCtrl::DeleteBrushes() {
  if (m_brBackground.GetSafeHandle()) m_brBackground.DeleteObject();
}

void CCustomSliderCtrl::SetSelectionColor(COLORREF colour) {
  m_crSelection = colour;
  PenColoursChanged(true);
}

void CCustomSliderCtrl::SetThumbColor(COLORREF colour) {
  m_crThumb = colour;
  PenColoursChanged(true);
}

// No repaint is forced here, so the new colour shows with the next paint.
void CCustomSliderCtrl::SetChannelColor(COLORREF colour) {
  m_crChannel = colour;
  PenColoursChanged(false);
}

// Shades first, then pens, since the pens copy the shades. The caller decides whether the window
// is repainted at once.
void CCustomSliderCtrl::PenColoursChanged(bool redraw) {
  GetColors();
  CreatePens();
  if (redraw) RedrawNow();
}

void CCustomSliderCtrl::SetBackgroundColor(COLORREF colour) {
  m_crBackground = colour;
  GetColors();
  // The background is the one colour here that is kept as a brush, so this setter rebuilds the
  // brush and leaves the pens alone.
  CreateBrushes();
  RedrawNow();
}

// ---- range and selection ----------------------------------------------------------

void CCustomSliderCtrl::SetRange(int min, int max) {
  m_nMin = min;
  m_nMax = max;
  // Each end is tested on its own against the new range. A selection of 2 to 8 becomes 2 to 5
  // after SetRange(0, 5).
  if (m_nSelMin < min || m_nSelMin > max) m_nSelMin = min;
  if (m_nSelMax < min || m_nSelMax > max) m_nSelMax = max;
  Invalidate(TRUE);
}

void CCustomSliderCtrl::SetSel(int min, int max) {
  int low = m_nSelMin;
  int high = m_nSelMax;
  if (m_nMin <= min && min <= m_nMax && min < max)
    low = min;
  else if (min < m_nMin)
    low = m_nMin;
  if (m_nMin <= max && max <= m_nMax && max > min)
    high = max;
  else if (max < m_nMax)
    high = m_nMax;
  // Ends that would cross leave the selection as it was.
  if (low > high) return;
  // An unchanged selection costs no repaint. A changed one is not posted to the parent from here,
  // so a parent may call SetSel while handling the slider's messages without starting a loop.
  if (low == m_nSelMin && high == m_nSelMax) return;
  m_nSelMin = low;
  m_nSelMax = high;
  RedrawNow();
}

void CCustomSliderCtrl::RedrawNow() {
  // Setters may run before a window is attached; the values are then simply kept for the first
  // paint. RDW_UPDATENOW paints before returning, which brings m_rcSelection up to date for the
  // next hit test.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Posting does not wait for the parent. During a fast drag the parent may therefore read a
// selection newer than the one that caused the message.
void CCustomSliderCtrl::PostToParent(UINT message) const {
  ::PostMessage(GetParent(), message, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// ---- set-up --------------------------------------------------------------------

void CCustomSliderCtrl::PreSubclassWindow() {
  // Only the low 32 bits of the handle go into the name, as a signed number; a listener that
  // builds the name itself has to convert the handle the same way.
  const long handle = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(m_hWnd));
  char name[160];
  std::snprintf(name, sizeof name, kChangedName, handle);
  m_nMsgChanged = RegisterWindowMessage(name);
  std::snprintf(name, sizeof name, kChangingName, handle);
  m_nMsgChanging = RegisterWindowMessage(name);
  RECT client{};
  GetClientRect(&client);
  // A square window counts as horizontal. The font below depends on this choice, so it has to be
  // made first.
  m_bHorizontal = client.right - client.left >= client.bottom - client.top;
  m_font.DeleteObject();
  // The escapement is in tenths of a degree, so 900 turns the text upwards for a vertical slider.
  // The negative height asks for a character height, which is why users of m_lf take its absolute
  // value.
  m_font.Attach(::CreateFont(-8, -6, m_bHorizontal ? 0 : 900, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS,
                             "Arial"));
  m_font.GetLogFont(&m_lf);
  CWnd::PreSubclassWindow();
}

// ---- layout and painting -----------------------------------------------------------

void CCustomSliderCtrl::Layout(const RECT& c, RECT* caption) {
  const int h = std::abs(static_cast<int>(m_lf.lfHeight));
  const bool hasCaption = m_eType == csc_time_window || m_eType == csc_zoom;
  RECT& t = *caption;
  if (m_bHorizontal) {
    t = hasCaption ? RECT{c.left + 2, c.top + 2, c.right - 2, c.top + h + 4} : RECT{c.left - 2, 0, c.right - 2, 0};
    m_rcChannel = RECT{t.left, t.bottom + 2, t.right, c.bottom - 2};
    m_rcThumbMin = RECT{-kThumb, t.bottom + 2, 0, c.bottom - 2};
    m_rcThumbMax = RECT{0, t.bottom + 2, kThumb, c.bottom - 2};
    // The channel gives up a thumb's length at each end that can be resized, so a thumb still fits
    // when the selection reaches the range's end. A 200 by 40 client with a caption and 8 pixel
    // font gets a channel from x 10 to 190; with a range of 0 to 10 that is 18 pixels per unit.
    if (m_bResizeMinEnabled) m_rcChannel.left += kThumb;
    if (m_bResizeMaxEnabled) m_rcChannel.right -= kThumb;
  } else {
    t = hasCaption ? RECT{c.left + 2, c.top + 2, c.left + h + 4, c.bottom - 2} : RECT{0, c.top + 2, 0, c.bottom - 2};
    m_rcChannel = RECT{t.right + 2, t.top, c.right - 2, t.bottom};
    m_rcThumbMin = RECT{t.right + 2, 0, c.right - 2, kThumb};
    m_rcThumbMax = RECT{t.right + 2, -kThumb, c.right - 2, 0};
    if (m_bResizeMinEnabled) m_rcChannel.bottom -= kThumb;
    if (m_bResizeMaxEnabled) m_rcChannel.top += kThumb;
  }
  // Measured after the thumbs' room is taken off. Drag does nothing while the resulting scale is
  // 0.
  const int length = m_bHorizontal ? m_rcChannel.right - m_rcChannel.left : m_rcChannel.bottom - m_rcChannel.top;
  // Without a usable range or channel nothing can be measured in units.
  m_dPixelsPerUnit = RangeUsable() && length > 0 ? static_cast<double>(length) / (static_cast<double>(m_nMax) - m_nMin) : 0.0;
}

void CCustomSliderCtrl::OnPaint() {
  PAINTSTRUCT paint{};
  CDC dc(::BeginPaint(m_hWnd, &paint));
  if (!dc.m_hDC) return;
  RECT client{};
  GetClientRect(&client);
  RECT caption{};
  Layout(client, &caption);

  // The background is filled everywhere except in the channel, which is painted once by
  // DrawChannel, so the band does not flicker during a drag. OnEraseBkgnd paints nothing, so this
  // fill is what clears the old picture.
  HRGN outside = CreateRectRgnIndirect(&client);
  HRGN channel = CreateRectRgnIndirect(&m_rcChannel);
  CombineRgn(outside, outside, channel, RGN_DIFF);
  SelectClipRgn(dc.m_hDC, outside);
  dc.FillRect(&client, m_brBackground);
  SelectClipRgn(dc.m_hDC, nullptr);
  // Selecting a clip region copies it, so both regions can be deleted although the DC has used one
  // of them.
  DeleteObject(outside);
  DeleteObject(channel);

  DrawCaption(&dc, caption);
  // Has to run before DrawThumbs, which places the thumbs at the band edges stored here.
  DrawChannel(&dc, m_rcChannel, m_bHorizontal ? TRUE : FALSE);
  DrawThumbs(&dc);
  // Drawn last so that the numbers lie on top of the band.
  if (m_eType == csc_range_labels) DrawRangeLabels(&dc);
  ::EndPaint(m_hWnd, &paint);
}

void CCustomSliderCtrl::DrawCaption(CDC* dc, const RECT& t) {
  char text[96];
  // The length is derived from the two ends: a selection of 20 to 50 reads as origin 20 and length
  // 30. The zoom caption shows the upper end alone.
  if (m_eType == csc_time_window)
    std::snprintf(text, sizeof text, "Origin = %d ms - Length = %d ms", m_nSelMin, m_nSelMax - m_nSelMin);
  else if (m_eType == csc_zoom)
    std::snprintf(text, sizeof text, "Zoom x %d", m_nSelMax);
  else
    return;
  HGDIOBJ oldFont = dc->SelectObject(m_font);
  dc->SetTextColor(m_crSelection);
  dc->SetBkColor(m_crBackground);
  dc->SetBkMode(OPAQUE);
  // Turned text runs upwards from its reference point, so a vertical caption starts at the bottom
  // of its rectangle.
  const int y = m_bHorizontal ? t.top : t.bottom;
  ExtTextOut(dc->m_hDC, t.left, y, 0, nullptr, text, static_cast<UINT>(std::strlen(text)), nullptr);
  dc->SelectObject(oldFont);
}

void CCustomSliderCtrl::DrawChannel(CDC* dc, const RECT& channel, BOOL horizontal) {
  RECT r = channel;
  if (m_nMin != 0 || m_nMax != 0) {
    r.top += 1;
    r.bottom -= 1;
  }
  if (horizontal) {
    r.left += 1;
    r.right -= 1;
    r.bottom += 1;
  } else {
    r.top += 1;
    r.bottom -= 1;
  }
  const bool enabled = IsWindowEnabled(m_hWnd) != FALSE;
  // A disabled slider shows system greys in place of its own colours. Both brushes live for this
  // call only and are deleted at its end.
  HBRUSH channelBrush = CreateSolidBrush(enabled ? m_crChannel : GetSysColor(COLOR_3DDKSHADOW));
  HBRUSH selectionBrush = CreateSolidBrush(enabled ? m_crSelection : GetSysColor(COLOR_3DLIGHT));

  // An empty selection or range draws no band and leaves m_rcSelection as it was; DrawThumbs
  // returns on the same condition, so it does not use the old rectangle.
  if (RangeUsable() && m_nSelMin < m_nSelMax) {
    RECT band = channel;
    const int length = horizontal ? channel.right - channel.left : channel.bottom - channel.top;
    const int pMin = Scale(length, m_nSelMin, m_nMin, m_nMax);
    const int pMax = Scale(length, m_nSelMax, m_nMin, m_nMax);
    if (horizontal) {
      // Both ends are scaled from the range minimum and then drawn in by 2 pixels. In a channel
      // from 10 to 190, selecting 2 to 5 of 0 to 10 gives 46 to 100 and finally 48 to 98.
      band.left = channel.left + pMin;
      band.right = band.left + (pMax - pMin);
      band = RECT{band.left + 2, band.top + 2, band.right - 2, band.bottom - 1};
    } else {
      if (m_bReverseVert && m_bResizeMinEnabled && m_bResizeMaxEnabled) {
        band.top = channel.top + pMin;
        band.bottom = band.top + (pMax - pMin);
      } else {
        band.bottom = channel.bottom - pMin;
        band.top = band.bottom - (pMax - pMin);
      }
      band = RECT{band.left + 1, band.top + 2, band.right - 1, band.bottom - 2};
    }
    FillRect(dc->m_hDC, &band, selectionBrush);
    // This is the rectangle that thumbs, hit testing and clicks work with, so it has to be stored
    // after the insets.
    m_rcSelection = band;
    // Keeps the channel body, which is filled next over the whole length, from covering the band.
    ExcludeClipRect(dc->m_hDC, band.left, band.top, band.right, band.bottom);
  }

  const int across = horizontal ? r.bottom - r.top : r.right - r.left;
  // Both tests ask for at least 4 pixels across; a thinner channel gets only the edge lines below.
  if ((horizontal && across > 3) || (!horizontal && across >= 4)) {
    HGDIOBJ oldPen = dc->SelectObject(m_penDeepShadow);
    HGDIOBJ oldBrush = dc->SelectObject(channelBrush);
    RoundRect(dc->m_hDC, r.left, r.top, r.right, r.bottom, kCorner, kCorner);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  // Lifts the exclusion of the band, so that the edges and everything painted later are not
  // clipped by it.
  SelectClipRgn(dc->m_hDC, nullptr);

  const RECT b{r.left - 1, r.top - 1, r.right + 1, r.bottom};
  // Shadow along the left and top and highlight along the bottom and right make the channel look
  // sunken.
  const POINT soft[] = {{b.left, b.bottom - 2}, {b.left, b.top + 2}, {b.left + 2, b.top}, {b.right - 2, b.top}};
  const POINT light[] = {{b.left + 1, b.bottom - 1}, {b.left + 2, b.bottom},     {b.right - 2, b.bottom},
                         {b.right - 2, b.bottom - 1}, {b.right - 1, b.bottom - 1}, {b.right - 1, b.top + 2},
                         {b.right - 3, b.top}};
  HGDIOBJ oldPen = dc->SelectObject(m_penSoftShadow);
  Polyline(dc->m_hDC, soft, 4);
  dc->SelectObject(m_penHighlight);
  Polyline(dc->m_hDC, light, 7);
  dc->SelectObject(oldPen);
  DeleteObject(channelBrush);
  DeleteObject(selectionBrush);
}

// ---- thumbs --------------------------------------------------------------------

void CCustomSliderCtrl::DrawThumbs(CDC* dc) {
  if (!RangeUsable() || m_nSelMin >= m_nSelMax) return;
  if (m_bHorizontal) {
    if (m_bResizeMinEnabled) DrawHorizontalThumb(dc, m_rcSelection.left, true);
    if (m_bResizeMaxEnabled) DrawHorizontalThumb(dc, m_rcSelection.right, false);
    return;
  }
  // The end at the top is the maximum, or the minimum when reversed.
  const int top = m_rcSelection.top;
  const int bottom = m_rcSelection.bottom;
  if (m_bResizeMinEnabled) DrawVerticalThumb(dc, m_bReverseVert ? top : bottom, true);
  if (m_bResizeMaxEnabled) DrawVerticalThumb(dc, m_bReverseVert ? bottom : top, false);
}

void CCustomSliderCtrl::DrawHorizontalThumb(CDC* dc, const int& edge, bool minimumThumb) {
  // The minimum thumb ends at its edge and the maximum thumb starts at it: with a band from 48 to
  // 98 they cover 40 to 48 and 98 to 106.
  RECT thumb = minimumThumb ? m_rcThumbMin : m_rcThumbMax;
  thumb.left += edge;
  thumb.right += edge;
  DrawThumbShape(dc, thumb, false);
}

void CCustomSliderCtrl::DrawVerticalThumb(CDC* dc, const int& edge, bool minimumThumb) {
  // Thumbs lie outside the band: above its top edge, below its bottom edge.
  const bool atTop = minimumThumb == m_bReverseVert;
  // The rectangle is chosen by place, not by role: m_rcThumbMax reaches upwards from an edge and
  // m_rcThumbMin downwards. A reversed slider's minimum thumb sits at the top and so uses
  // m_rcThumbMax.
  RECT thumb = atTop ? m_rcThumbMax : m_rcThumbMin;
  thumb.top += edge;
  thumb.bottom += edge;
  DrawThumbShape(dc, thumb, true);
}

// The thumb's outline in the frame colour, filled with the thumb colour,
// with light and dark edges. Points are built along the slider (u) and
// across it (v), so that one description serves both orientations.
void CCustomSliderCtrl::DrawThumbShape(CDC* dc, RECT thumb, bool vertical) {
  const DWORD style = GetStyle();
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  HPEN framePen = CreatePen(PS_SOLID, 1, frame);
  HBRUSH fill = CreateSolidBrush(m_crThumb);
  HGDIOBJ oldPen = dc->SelectObject(framePen);
  HGDIOBJ oldBrush = dc->SelectObject(fill);
  const int l = thumb.left, t = thumb.top, r = thumb.right, b = thumb.bottom;
  if (style & kStyleBoth) {
    RoundRect(dc->m_hDC, l, t, r, b, kCorner, kCorner);
    const RECT in{l + 1, t + 1, r - 1, b - 1};
    const RECT top{in.left, in.top, in.right - 1, in.top + 1};
    const RECT left{in.left, in.top, in.left + 1, in.bottom - 1};
    const RECT right{in.right - 1, in.top, in.right, in.bottom};
    const RECT bottom{in.left, in.bottom - 1, in.right, in.bottom};
    dc->FillSolidRect(&top, m_crThumbLight1);
    dc->FillSolidRect(&left, m_crThumbLight1);
    dc->FillSolidRect(&right, m_crThumbDark1);
    dc->FillSolidRect(&bottom, m_crThumbDark1);
    // The corners come after the strips because they overwrite their ends: lightest at the top
    // left, darkest at the bottom right, and the plain thumb colour where light meets dark.
    SetPixelV(dc->m_hDC, in.left, in.top, m_crThumbLight2);
    SetPixelV(dc->m_hDC, in.right - 1, in.top, m_crThumb);
    SetPixelV(dc->m_hDC, in.right - 1, in.bottom - 1, m_crThumbDark2);
    SetPixelV(dc->m_hDC, in.left, in.bottom - 1, m_crThumb);
  } else {
    // u runs across the thumb's width, v along its height (turned for a
    // vertical slider).
    const int u0 = vertical ? t : l, u1 = vertical ? b : r;
    const int v0 = vertical ? l : t, v1 = vertical ? r : b;
    // Half the thumb size sets the slope of the tip. A size of 8 gives 4, and the tip is then a
    // flat edge two pixels wide, at u0 + 3 and u0 + 4.
    const int h = (u1 - u0) >> 1;
    const auto at = [vertical](int u, int v) { return vertical ? POINT{v, u} : POINT{u, v}; };
    const bool pointsBack = (style & kStyleTop) != 0;  // up, or left when vertical
    // Both outlines end on their first point. The fill below depends on that, since a gap in the
    // frame would let it run out over the channel.
    if (pointsBack) {
      const POINT outline[] = {at(u0, v0 + h - 1), at(u0, v1 - 2),     at(u0 + 1, v1 - 1), at(u1 - 2, v1 - 1),
                               at(u1 - 1, v1 - 2), at(u1 - 1, v0 + h - 1), at(u1 - h, v0), at(u0 + h - 1, v0),
                               at(u0, v0 + h - 1)};
      Polyline(dc->m_hDC, outline, 9);
    } else {
      const POINT outline[] = {at(u0, v0 + 1),     at(u0, v1 - h),     at(u0 + h - 1, v1 - 1), at(u1 - h, v1 - 1),
                               at(u1 - 1, v1 - h), at(u1 - 1, v0 + 1), at(u1 - 2, v0),        at(u0, v0),
                               at(u0, v0 + 1)};
      Polyline(dc->m_hDC, outline, 9);
    }
    const POINT seed = at(u0 + h, v0 + h);
    // Fills from inside the outline up to the frame colour, using the brush selected above, so the
    // outline has to be drawn first and in exactly that colour.
    FloodFill(dc->m_hDC, seed.x, seed.y, frame);
    if (u1 - u0 > 5) {
      const auto line = [&](CPen& pen, POINT from, POINT to) {
        dc->SelectObject(pen);
        MoveToEx(dc->m_hDC, from.x, from.y, nullptr);
        LineTo(dc->m_hDC, to.x, to.y);
      };
      // The side lines stop where the slanted part begins, which is at the low v end for a thumb
      // pointing back and at the high v end otherwise.
      const int vTop = pointsBack ? v0 + h : v0 + 1;
      const int vBottom = pointsBack ? v1 - 2 : v1 - h;
      line(m_penThumbLight1, at(u0 + 1, vTop), at(u0 + 1, vBottom));
      if (!pointsBack) line(m_penThumbLight2, at(u0 + 1, v0 + 1), at(u1 - 2, v0 + 1));
      line(m_penThumbDark1, at(u1 - 2, vTop), at(u1 - 2, vBottom));
      if (pointsBack) line(m_penThumbDark2, at(u0 + 2, v1 - 2), at(u1 - 2, v1 - 2));
    }
  }
  // The old objects return to the DC before the deletes, as a selected pen or brush must not be
  // deleted. This also takes out whichever member pen the edge lines selected last.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  DeleteObject(framePen);
  DeleteObject(fill);
}

// The range's ends written inside the channel, when both fit in half of
// it. A vertical slider writes them turned, the minimum at its minimum end.
void CCustomSliderCtrl::DrawRangeLabels(CDC* dc) {
  // The longest int, -2147483648, needs 11 characters and the terminator, so 16 are enough.
  char low[16], high[16];
  std::snprintf(low, sizeof low, "%d", m_nMin);
  std::snprintf(high, sizeof high, "%d", m_nMax);
  const int lowLen = static_cast<int>(std::strlen(low)), highLen = static_cast<int>(std::strlen(high));
  HGDIOBJ oldFont = dc->SelectObject(m_font);
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkMode(TRANSPARENT);
  SIZE lowSize{}, highSize{};
  GetTextExtentPoint32(dc->m_hDC, low, lowLen, &lowSize);
  GetTextExtentPoint32(dc->m_hDC, high, highLen, &highSize);
  const int h = std::abs(static_cast<int>(m_lf.lfHeight));
  const RECT& ch = m_rcChannel;
  if (m_bHorizontal) {
    if (lowSize.cx + highSize.cx < (ch.right - ch.left) / 2) {
      // Centres the text height between the channel's one pixel borders: for a channel from 2 to
      // 38 and a height of 8, y is 3 + 13 = 16.
      const int y = ch.top + 1 + (ch.bottom - ch.top - 2 - h) / 2;
      TextOut(dc->m_hDC, ch.left + 3, y, low, lowLen);
      TextOut(dc->m_hDC, ch.right - 3 - highSize.cx, y, high, highLen);
    }
  } else if (lowSize.cy + highSize.cy < (ch.bottom - ch.top) / 2) {
    // Turned text runs upwards from its reference point, its top to the left.
    const int x = ch.left + 1 + (ch.right - ch.left - 2 - h) / 2;
    const auto atBottom = [&](const char* text, int length) { TextOut(dc->m_hDC, x, ch.bottom - 3, text, length); };
    // The extent is measured as if the text were level, so cx is its run length. Starting that far
    // below the top makes the upward text end 3 pixels from the channel's edge.
    const auto atTop = [&](const char* text, int length, const SIZE& size) {
      TextOut(dc->m_hDC, x, ch.top + 3 + size.cx, text, length);
    };
    if (m_bReverseVert) {
      atTop(low, lowLen, lowSize);
      atBottom(high, highLen);
    } else {
      atBottom(low, lowLen);
      atTop(high, highLen, highSize);
    }
  }
  dc->SelectObject(oldFont);
}

// ---- mouse ---------------------------------------------------------------------

LRESULT CCustomSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnButtonDown(PointOf(lParam), message == WM_RBUTTONDOWN);
      return Default();
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      OnButtonUp();
      return Default();
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return Default();
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      return Default();
    case WM_SETCURSOR:
      ShowCursor();
      // TRUE stops further handling, which would otherwise put the window class's cursor back.
      return TRUE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// Works on the band as last painted and looks only at the coordinate along the slider. With a
// horizontal band from 48 to 98, x from 40 to 48 is the minimum end, 98 to 106 the maximum end and
// 49 to 97 the band; the edge pixels belong to the ends.
int CCustomSliderCtrl::HitTest(POINT p) const {
  if (!RangeUsable()) return kNone;
  const RECT& s = m_rcSelection;
  if (m_bHorizontal) {
    if (p.x >= s.left - kThumb && p.x <= s.left) return kMinEnd;
    if (p.x >= s.right && p.x <= s.right + kThumb) return kMaxEnd;
    return p.x > s.left && p.x < s.right ? kBand : kNone;
  }
  const int topEnd = m_bReverseVert ? kMinEnd : kMaxEnd;
  const int bottomEnd = m_bReverseVert ? kMaxEnd : kMinEnd;
  if (p.y >= s.top - kThumb && p.y <= s.top) return topEnd;
  if (p.y >= s.bottom && p.y <= s.bottom + kThumb) return bottomEnd;
  return p.y > s.top && p.y < s.bottom ? kBand : kNone;
}

void CCustomSliderCtrl::ShowCursor() const {
  const char* name = IDC_ARROW;
  if (m_nHoverPart == kMinEnd || m_nHoverPart == kMaxEnd) name = m_bHorizontal ? IDC_SIZEWE : IDC_SIZENS;
  if (m_nHoverPart == kBand) name = IDC_SIZEALL;
  ::SetCursor(::LoadCursor(nullptr, name));
}

// A part whose move or resize is disabled counts as none. Since a drag starts from the hovered
// part, this is also what keeps disabled parts from being dragged.
void CCustomSliderCtrl::SetHoverPart(int part) {
  const bool allowed = part == kNone || (part == kMinEnd && m_bResizeMinEnabled) ||
                       (part == kMaxEnd && m_bResizeMaxEnabled) || (part == kBand && m_bMoveEnabled);
  const int now = allowed ? part : kNone;
  if (now == m_nHoverPart) return;
  m_nHoverPart = now;
  ShowCursor();
}

void CCustomSliderCtrl::OnMouseMove(POINT point) {
  // While dragging, the hovered part is not looked up again, so part and cursor stay the same even
  // when the pointer leaves the thumb.
  if (m_nDragPart == kNone)
    SetHoverPart(HitTest(point));
  else
    Drag(point);
}

// The new minimum has to stay below the current maximum, so the selection keeps at least one unit.
// False also means no change, which spares callers a repaint and a message.
bool CCustomSliderCtrl::TryMin(int value) {
  if (value < m_nMin || value >= m_nSelMax || value == m_nSelMin) return false;
  m_nSelMin = value;
  return true;
}

bool CCustomSliderCtrl::TryMax(int value) {
  if (value <= m_nSelMin || value > m_nMax || value == m_nSelMax) return false;
  m_nSelMax = value;
  return true;
}

void CCustomSliderCtrl::OnButtonDown(POINT p, bool right) {
  // A second button pressed during a drag is ignored, so the start values of the running drag are
  // kept.
  if (m_nDragPart != kNone) return;
  if (RangeUsable()) {
    const RECT& s = m_rcSelection;
    const RECT& ch = m_rcChannel;
    int end = kNone;  // the end a click beside the band steps
    if (m_bHorizontal) {
      // Clicks count as beside the band only beyond the thumb's reach and still within the
      // channel.
      if (p.x < s.left - kThumb && p.x > ch.left) end = kMinEnd;
      if (p.x > s.right + kThumb && p.x < ch.right) end = kMaxEnd;
    } else {
      if (p.y < s.top - kThumb && p.y > ch.top) end = m_bReverseVert ? kMinEnd : kMaxEnd;
      if (p.y > s.bottom + kThumb && p.y < ch.bottom) end = m_bReverseVert ? kMaxEnd : kMinEnd;
    }
    const int step = right ? 1 : -1;  // the left button widens, the right one narrows
    bool stepped = false;
    // The signs mirror each other: with the left button step is -1, so the minimum goes down by
    // one or the maximum goes up by one. A step refused at the range's end falls through to the
    // code below.
    if (end == kMinEnd && m_bResizeMinEnabled) stepped = TryMin(m_nSelMin + step);
    if (end == kMaxEnd && m_bResizeMaxEnabled) stepped = TryMax(m_nSelMax - step);
    if (stepped) {
      RedrawNow();
      PostToParent(m_nMsgChanging);
      return;
    }
  }
  // Drag always measures from these start values and not from the previous move, so rounding
  // errors do not add up.
  m_ptDragStart = p;
  m_nDragStartMin = m_nSelMin;
  m_nDragStartMax = m_nSelMax;
  m_bSymmetricDrag = right;
  // The part comes from the last mouse move, not from the press itself. The pointer is then
  // confined to the client area, given in screen coordinates, so moves and the release keep
  // reaching this window; OnButtonUp lifts the confinement.
  if (m_nHoverPart != kNone) {
    RECT client{};
    GetClientRect(&client);
    POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
    ClientToScreen(m_hWnd, &topLeft);
    ClientToScreen(m_hWnd, &bottomRight);
    const RECT screen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    ::ClipCursor(&screen);
    m_nDragPart = m_nHoverPart;
  }
}

void CCustomSliderCtrl::Drag(POINT p) {
  // A scale of 0 marks an unusable range or channel and would be divided by below.
  if (m_dPixelsPerUnit <= 0.0) return;
  int d = 0;
  // The distance is made positive towards larger values. Screen y grows downwards, so an upright
  // slider with its minimum at the bottom needs the opposite sign.
  if (m_bHorizontal)
    d = p.x - m_ptDragStart.x;
  else
    d = m_bReverseVert ? p.y - m_ptDragStart.y : m_ptDragStart.y - p.y;
  const int units = static_cast<int>(std::trunc(d / m_dPixelsPerUnit + 0.5));
  bool changed = false;
  if (!m_bSymmetricDrag) {
    if (m_nDragPart == kMinEnd) changed = TryMin(m_nDragStartMin + units);
    if (m_nDragPart == kMaxEnd) changed = TryMax(m_nDragStartMax + units);
    if (m_nDragPart == kBand) {
      const int low = m_nDragStartMin + units, high = m_nDragStartMax + units;
      // The band moves only if both ends fit, so its length is kept. Starting at 2 to 5 in a range
      // of 0 to 10, a move of 6 units would end at 11 and is refused, leaving the last accepted
      // position.
      if (low >= m_nMin && high <= m_nMax && low != m_nSelMin && high != m_nSelMax) {
        m_nSelMin = low;
        m_nSelMax = high;
        changed = true;
      }
    }
  } else {
    // The dragged end follows the pointer and the other end goes the opposite way: pulling the
    // minimum of 3 to 7 up by 1 gives 4 to 6. With the whole band, both ends take the same sign.
    // Each end is accepted or refused separately.
    const bool a = TryMin(m_nDragStartMin + (m_nDragPart == kMaxEnd ? -units : units));
    const bool b = TryMax(m_nDragStartMax + (m_nDragPart == kMinEnd ? -units : units));
    changed = a || b;
  }
  if (!changed) return;
  RedrawNow();
  PostToParent(m_nMsgChanging);
}

void CCustomSliderCtrl::OnButtonUp() {
  // A release without a drag, such as after a single step, posts nothing. A drag that ends posts
  // the changed message even if the selection is back where it began.
  if (m_nDragPart == kNone) return;
  m_nDragPart = kNone;
  ::ClipCursor(nullptr);
  PostToParent(m_nMsgChanged);
}

// Takes the range's ends directly, whichever parts are enabled, and posts neither of the two
// messages.
void CCustomSliderCtrl::OnDoubleClick() {
  m_nSelMin = m_nMin;
  m_nSelMax = m_nMax;
  RedrawNow();
}
