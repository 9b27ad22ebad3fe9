/*
 * Answers layout sizes, draws the lines of three-dimensional borders and reads a window's
 * placement from its style bits. DrawEdge paints one ring per requested outer or inner edge,
 * shrinking a working copy of the rectangle after each; Ring splits a ring into one-pixel strips
 * that Line fills. Nothing is remembered between calls.
 */
#include "platform/ui/metrics.h"

#include <QApplication>
#include <QStyle>

#include "platform/gdi/colour.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/messages/window.h"
#include "platform/ui/window_pos.h"

namespace {

int ScrollBarExtent() {
  // The scroll bars shown are Qt's; without an application the common size.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 16;
  // Only a QApplication has a widget style to ask, so a plain QCoreApplication takes the fallback
  // above too.
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void Line(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int colourIndex) {
  if (right <= left || bottom <= top) return;
  // The brush belongs to this call; without the DeleteObject below each strip would leak one.
  HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
  const RECT line{left, top, right, bottom};
  FillRect(dc, &line, brush);
  DeleteObject(brush);
}

// One ring of lines just inside `r`: `dark` at the top and left when sunken.
void Ring(HDC dc, const RECT& r, UINT flags, bool sunken, int dark, int light) {
  const int topLeft = sunken ? dark : light;
  const int bottomRight = sunken ? light : dark;
  // Right and bottom are exclusive: for {0,0,10,10} the top strip is {0,0,10,1} and the bottom one
  // {0,9,10,10}. Bottom and right come last, so their colour wins the two shared corners.
  if (flags & BF_TOP) Line(dc, r.left, r.top, r.right, r.top + 1, topLeft);
  if (flags & BF_LEFT) Line(dc, r.left, r.top, r.left + 1, r.bottom, topLeft);
  if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
}

void Shrink(RECT& r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return ScrollBarExtent();
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return kSystemIconSize;
    default:
      return 0;
  }
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!dc || !rect) return FALSE;
  RECT r = *rect;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    Ring(dc, r, flags, (edge & BDR_SUNKENOUTER) != 0, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    Shrink(r, flags);
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    Ring(dc, r, flags, (edge & BDR_SUNKENINNER) != 0, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    Shrink(r, flags);
  }
  // With both edges and BF_RECT, {0,0,20,20} comes back as {2,2,18,18}; sides without a flag do
  // not move.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL IsZoomed(HWND hwnd) { return IsWindow(hwnd) && (GetWindowLong(hwnd, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!placement || !IsWindow(hwnd)) return FALSE;
  *placement = WINDOWPLACEMENT{};
  placement->length = sizeof(WINDOWPLACEMENT);
  const auto style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  // Hidden wins over maximised, so a hidden window with WS_MAXIMIZE still reports SW_HIDE.
  placement->showCmd = !(style & WS_VISIBLE) ? SW_HIDE : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  GetWindowRect(hwnd, &placement->rcNormalPosition);
  return TRUE;
}
