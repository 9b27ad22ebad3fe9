/*
 * Turns a standard button into an owner-drawn one with hot tracking, icons, its own cursor and a
 * tool tip. Mouse messages maintain m_bMouseOnButton, using the mouse capture to notice when the
 * pointer leaves, and each change of that flag invalidates the window. The next OCM_DRAWITEM
 * reaches DrawItem, which combines the flag with the pressed, focused and disabled bits and paints
 * background, borders, icon, caption and focus rectangle in that order. The setters mostly store a
 * value and ask for a repaint.
 */
#include "gui/button_ext.h"

#include <algorithm>

#include "gui/mem_dc.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/draw_state.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"  // MAKEINTRESOURCE
#include "platform/ui/redraw.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
void OffsetRect(RECT* r, int dx, int dy) { *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy}; }
void InflateRect(RECT* r, int dx, int dy) { *r = RECT{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy}; }

// A layout size in pixels from a hot spot: twice it, kept within a byte.
BYTE IconExtent(DWORD hotSpot) { return static_cast<BYTE>(hotSpot >= 128u ? 255u : hotSpot * 2u); }

// A one-pixel polyline in a system colour (its last point excluded).
void Line(HDC dc, int sysColour, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(sysColour));
  const HGDIOBJ old = SelectObject(dc, pen);
  // The list must hold at least one point, since the first is read before the loop tests for the
  // end.
  auto it = points.begin();
  MoveToEx(dc, it->x, it->y, nullptr);
  for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
  // The pen is taken out of the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Zero sizes and flags make LoadImage use the resource's own size and return an unshared icon,
// which the caller has to destroy. ReleaseIcons does that.
HICON LoadIconResource(int id) {
  const char* name = MAKEINTRESOURCE(id);
  return static_cast<HICON>(LoadImage(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON, 0, 0, 0));
}

}  // namespace

// The colours are copied from the system now. No repaint is asked for, as these setters default to
// FALSE.
CButtonExt::CButtonExt() {
  SetDefaultInactiveBgColor();
  SetDefaultInactiveFgColor();
  SetDefaultActiveBgColor();
  SetDefaultActiveFgColor();
}

CButtonExt::~CButtonExt() {
  // Members are destroyed in reverse order, so m_bmpBk goes before m_dcBk. Selecting the earlier
  // bitmap back means m_bmpBk is no longer in use by then.
  if (m_dcBk.m_hDC && m_pbmpOldBk) m_dcBk.SelectObject(m_pbmpOldBk);
  ReleaseIcons();
  if (m_hCursor) DestroyCursor(m_hCursor);
}

void CButtonExt::Repaint() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CButtonExt::ReleaseIcons() {
  // Both members may hold the same handle, which must be destroyed only once.
  if (m_hIconOut && m_hIconOut != m_hIconIn) DestroyIcon(m_hIconOut);
  if (m_hIconIn) DestroyIcon(m_hIconIn);
  m_hIconIn = m_hIconOut = nullptr;
}

void CButtonExt::SetIcon(int iconInId, int iconOutId) {
  ReleaseIcons();
  m_hIconIn = LoadIconResource(iconInId);
  m_hIconOut = iconOutId == 0 ? m_hIconIn : LoadIconResource(iconOutId);
  ICONINFO info{};
  m_cxIcon = m_cyIcon = 0;
  // An icon's hot spot is its centre, so a 32 pixel icon reports 16 and gets an extent of 32,
  // while a 256 pixel one reports 128 and is held at 255. If the call fails, both extents stay 0.
  if (GetIconInfo(m_hIconIn, &info)) {
    m_cxIcon = IconExtent(info.xHotspot);
    m_cyIcon = IconExtent(info.yHotspot);
    // GetIconInfo creates these two bitmaps for the caller, so they would leak if not deleted
    // here.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
  }
  if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CButtonExt::SetBtnCursor(int cursorId) {
  if (m_hCursor) DestroyCursor(m_hCursor);
  // Cleared before loading, so after a failed load OnSetCursor falls back to the default handling.
  m_hCursor = nullptr;
  if (cursorId == -1) return TRUE;
  const char* name = MAKEINTRESOURCE(cursorId);
  m_hCursor = static_cast<HCURSOR>(LoadImage(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name, IMAGE_CURSOR, 0, 0, 0));
  return m_hCursor ? TRUE : FALSE;
}

void CButtonExt::SetFlat(BOOL flat) {
  m_bIsFlat = flat;
  Repaint();
}

void CButtonExt::SetAlign(int align) {
  if (align == 0 || align == 1) m_nAlign = align;
  Repaint();
}

void CButtonExt::SetShowText(BOOL show) {
  m_bShowText = show;
  Repaint();
}

void CButtonExt::SetColour(COLORREF& slot, COLORREF colour, BOOL repaint) {
  slot = colour;
  if (repaint == TRUE) Repaint();
}

void CButtonExt::SetFlatFocus(BOOL drawFlatFocus, BOOL repaint) {
  m_bDrawFlatFocus = drawFlatFocus;
  if (repaint == TRUE) Repaint();
}

void CButtonExt::SetInactiveBgColor(COLORREF colour, BOOL repaint) { SetColour(m_crInactiveBg, colour, repaint); }

void CButtonExt::SetInactiveFgColor(COLORREF colour, BOOL repaint) { SetColour(m_crInactiveFg, colour, repaint); }

void CButtonExt::SetActiveBgColor(COLORREF colour, BOOL repaint) { SetColour(m_crActiveBg, colour, repaint); }

void CButtonExt::SetActiveFgColor(COLORREF colour, BOOL repaint) { SetColour(m_crActiveFg, colour, repaint); }

void CButtonExt::SetDefaultInactiveBgColor(BOOL repaint) { SetInactiveBgColor(GetSysColor(COLOR_BTNFACE), repaint); }
void CButtonExt::SetDefaultInactiveFgColor(BOOL repaint) { SetInactiveFgColor(GetSysColor(COLOR_BTNTEXT), repaint); }
void CButtonExt::SetDefaultActiveBgColor(BOOL repaint) { SetActiveBgColor(GetSysColor(COLOR_BTNFACE), repaint); }
void CButtonExt::SetDefaultActiveFgColor(BOOL repaint) { SetActiveFgColor(GetSysColor(COLOR_BTNTEXT), repaint); }

// ---- tool tip ----------------------------------------------------------------

void CButtonExt::InitToolTip() {
  // Both the text setters and PreTranslateMessage come through here, and only the first call
  // creates the window. The tip starts inactive, so it stays hidden until a text is set.
  if (m_ToolTip.m_hWnd) return;
  m_ToolTip.Create(this, 0);
  m_ToolTip.Activate(FALSE);
}

void CButtonExt::SetTooltipText(CString* text, BOOL activate) {
  if (!text) return;
  InitToolTip();
  // The button is registered once, as tool 1 over its client area. Later calls find it and change
  // only the text.
  if (m_ToolTip.GetToolCount() == 0) {
    RECT client{};
    GetClientRect(&client);
    m_ToolTip.AddTool(this, *text, &client, 1);
  }
  m_ToolTip.UpdateTipText(*text, this, 1);
  m_ToolTip.Activate(activate);
}

void CButtonExt::SetTooltipText(int stringId, BOOL activate) {
  CString text;
  text.LoadString(static_cast<UINT>(stringId));
  // When no string was loaded, the present tip stays as it is.
  if (!text.IsEmpty()) SetTooltipText(&text, activate);
}

void CButtonExt::ActivateTooltip(BOOL activate) {
  if (m_ToolTip.GetToolCount() == 0) return;
  m_ToolTip.Activate(activate);
}

BOOL CButtonExt::PreTranslateMessage(MSG* msg) {
  InitToolTip();
  // The tip window learns of mouse movement only through relayed messages. Relaying does not
  // consume them, so the base class still gets its turn.
  m_ToolTip.RelayEvent(msg);
  return CButton::PreTranslateMessage(msg);
}

// ---- messages ----------------------------------------------------------------

void CButtonExt::PreSubclassWindow() {
  const DWORD style = LOWORD(GetStyle());
  // The button type is a single value within the BS_TYPEMASK bits. BS_OWNERDRAW replaces it below,
  // so the default-button style has to be noted first.
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_bIsDefault = TRUE;
  SendMessage(BM_SETSTYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, TRUE);
  CButton::PreSubclassWindow();
}

LRESULT CButtonExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDBLCLK:  // a double click acts as a second click
      return DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
    case OCM_DRAWITEM:
      DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    // The capture, focus and mouse-move cases return 0 without calling the base WindowProc because
    // their handlers already call Default().
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      return CButton::WindowProc(message, wParam, lParam);
  }
}

void CButtonExt::OnMouseMove(UINT flags, POINT point) {
  Default();
  // A drag that began elsewhere, with the left button held, does not make this button hot.
  if ((flags & MK_LBUTTON) && !m_bMouseOnButton) return;
  if (!m_bIsFlat) return;
  const HWND self = m_hWnd;
  // The first move over the button makes it hot and takes the capture. From then on moves outside
  // the window arrive here too, which is how leaving is noticed.
  if (::GetCapture() != self && ::GetActiveWindow() && ::GetParent(self)) {
    m_bMouseOnButton = TRUE;
    ::SetCapture(self);
    Repaint();
    return;
  }
  // With the capture held, the point may lie outside the client area, so the window under the
  // pointer is looked up in screen coordinates.
  POINT screen = point;
  ::ClientToScreen(self, &screen);
  if (::WindowFromPoint(screen) == self) return;
  if (m_bMouseOnButton) {
    m_bMouseOnButton = FALSE;
    Repaint();
  }
  // While the left button is down the capture is kept, so that its release still reaches this
  // window. The hot flag is already FALSE here, so the WM_CAPTURECHANGED that follows causes no
  // second repaint.
  if (!(flags & MK_LBUTTON) && ::GetCapture() == self) ::ReleaseCapture();
}

void CButtonExt::OnCaptureChanged(HWND) {
  // The hot flag is not changed here; OnMouseMove and OnKillFocus are the places that clear it.
  if (m_bMouseOnButton) {
    // Only this button's own capture is let go, never a new holder's.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Repaint();
  }
  Default();
}

void CButtonExt::OnKillFocus() {
  Default();
  if (m_bIsFlat && m_bMouseOnButton) {
    m_bMouseOnButton = FALSE;
    Repaint();
  }
}

BOOL CButtonExt::OnSetCursor() {
  if (!m_hCursor) return static_cast<BOOL>(Default());
  ::SetCursor(m_hCursor);
  // TRUE ends the handling of WM_SETCURSOR; calling Default() as well would let it choose another
  // cursor.
  return TRUE;
}

// ---- drawing -----------------------------------------------------------------

void CButtonExt::PaintBk(CDC* dc) {
  RECT client{};
  GetClientRect(&client);
  // The picture is taken once, from the parent's pixels under the button. Later paints reuse it,
  // because by then the screen may show the button itself there.
  if (!m_dcBk.m_hDC) {
    const HWND parent = GetParent();
    RECT place{};
    ::GetWindowRect(m_hWnd, &place);
    // The corner is turned from screen into parent client coordinates: a button at (210, 120) in a
    // parent whose client area starts at (200, 100) is copied from (10, 20).
    POINT corner{place.left, place.top};
    ::ScreenToClient(parent, &corner);
    CDC parentDc(::GetDC(parent));
    if (!m_dcBk.CreateCompatibleDC(&parentDc) ||
        !m_bmpBk.CreateCompatibleBitmap(&parentDc, Width(client), Height(client))) {
      ::ReleaseDC(parent, parentDc.m_hDC);
      m_dcBk.DeleteDC();
      return;
    }
    m_pbmpOldBk = m_dcBk.SelectObject(m_bmpBk);
    m_dcBk.BitBlt(0, 0, Width(client), Height(client), &parentDc, corner.x, corner.y, SRCCOPY);
    ::ReleaseDC(parent, parentDc.m_hDC);
  }
  dc->BitBlt(0, 0, Width(client), Height(client), &m_dcBk, 0, 0, SRCCOPY);
}

void CButtonExt::DrawBorders(CDC* dc, const RECT& r, BOOL pressed) {
  const HDC h = dc->m_hDC;
  const LONG l = r.left, t = r.top, rt = r.right, b = r.bottom;
  if (pressed && m_bIsFlat) {
    if (!m_bDrawBorder) return;
    // LineTo leaves out its end point. For a rectangle from (0, 0) to (10, 10), this line runs
    // from (0, 9) up to (0, 0) and right to (9, 0). The next one runs from (0, 9) to (9, 9) and up
    // to (9, 0), overwriting the two shared corners.
    Line(h, COLOR_BTNSHADOW, {{l, b - 1}, {l, t}, {rt, t}});
    Line(h, COLOR_BTNHILIGHT, {{l, b - 1}, {rt - 1, b - 1}, {rt - 1, t - 1}});
  } else if (pressed) {
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    ::FrameRect(h, &r, shadow);
    DeleteObject(shadow);
  } else if (m_bIsFlat) {
    // A flat button that is neither pressed nor hot shows no border.
    if (!m_bMouseOnButton || !m_bDrawBorder) return;
    Line(h, COLOR_BTNHILIGHT, {{l, b - 1}, {l, t}, {rt, t}});
    Line(h, COLOR_BTNSHADOW, {{l, b - 1}, {rt - 1, b - 1}, {rt - 1, t - 1}});
  } else {
    // Raised look of two nested lines per side. The order matters, since the dark outer line
    // overwrites the ends of both light ones.
    Line(h, COLOR_BTNHILIGHT, {{l, b - 1}, {l, t}, {rt, t}});
    Line(h, COLOR_3DLIGHT, {{l + 1, b - 1}, {l + 1, t + 1}, {rt, t + 1}});
    Line(h, COLOR_3DDKSHADOW, {{l, b - 1}, {rt - 1, b - 1}, {rt - 1, t - 1}});
    Line(h, COLOR_BTNSHADOW, {{l + 1, b - 2}, {rt - 2, b - 2}, {rt - 2, t}});
  }
}

void CButtonExt::DrawTheIcon(CDC* dc, const CString& title, const RECT* item, RECT* caption, BOOL pressed,
                             BOOL disabled) {
  RECT image = *item;
  const int w = Width(*item), h = Height(*item);
  // Beside the caption, a 32 pixel icon starts 3 pixels in and the caption's left edge moves by
  // 35. Above it, the caption's top moves down by the icon height. Without a title the icon is
  // centred both ways.
  if (m_nAlign == 0) {
    if (!title.IsEmpty()) {
      image.left += 3;
      caption->left += m_cxIcon + 3;
    } else {
      image.left += (w - m_cxIcon) / 2;
    }
    image.top += (h - m_cyIcon) / 2;
  } else {
    image.left += (w - m_cxIcon) / 2;
    if (!title.IsEmpty())
      caption->top += m_cyIcon;
    else
      image.top += (h - m_cyIcon) / 2;
  }
  // Icon and caption both move by one pixel when pressed, so they stay aligned with each other.
  if (pressed) OffsetRect(&image, 1, 1);
  const HICON icon = (m_bMouseOnButton || pressed) ? m_hIconIn : m_hIconOut;
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, image.left, image.top, Width(image),
            Height(image), DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
}

void CButtonExt::DrawCaption(CDC* dc, const CString& title, RECT caption, BOOL pressed, BOOL disabled) {
  if (pressed) OffsetRect(&caption, 1, 1);
  const HFONT font = GetFont();
  const HGDIOBJ oldFont = font ? dc->SelectObject(font) : nullptr;
  const bool active = m_bMouseOnButton || pressed;
  dc->SetTextColor(active ? m_crActiveFg : m_crInactiveFg);
  dc->SetBkColor(active ? m_crActiveBg : m_crInactiveBg);
  // DT_CALCRECT draws nothing but shrinks caption to the measured text, so the full area is kept
  // here for centring. Text 40 wide in an area 100 wide moves right by 30.
  const RECT centre = caption;
  dc->DrawText(title, -1, &caption, DT_WORDBREAK | DT_CALCRECT);
  OffsetRect(&caption, (Width(centre) - Width(caption)) / 2, (Height(centre) - Height(caption)) / 2);
  dc->SetBkMode(TRANSPARENT);
  // DST_PREFIXTEXT treats an ampersand in the title as the mark of an underlined access key.
  DrawState(dc->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(title.GetString()), 0, caption.left, caption.top,
            Width(caption), Height(caption), DST_PREFIXTEXT | (disabled ? DSS_DISABLED : DSS_NORMAL));
  if (oldFont) dc->SelectObject(oldFont);
}

void CButtonExt::DrawItem(DRAWITEMSTRUCT* draw) {
  if (!draw) return;
  CDC target(draw->hDC);
  CMemDC dc(&target);
  const BOOL pressed = (draw->itemState & ODS_SELECTED) != 0;
  const BOOL focused = (draw->itemState & ODS_FOCUS) != 0;
  const BOOL disabled = (draw->itemState & ODS_DISABLED) != 0;
  RECT itemRect = draw->rcItem;
  // Only a non-flat button gets the black outer frame; background and borders then move one pixel
  // inwards to leave it visible.
  if (!m_bIsFlat && (focused || GetDefault() == TRUE)) {
    ::FrameRect(dc.m_hDC, &itemRect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&itemRect, -1, -1);
  }
  const bool active = m_bMouseOnButton || pressed;
  if (m_bDrawTransparent)
    PaintBk(&dc);
  else
    dc.FillSolidRect(&itemRect, active ? m_crActiveBg : m_crInactiveBg);
  DrawBorders(&dc, itemRect, pressed);
  // Hidden text counts as an empty title, which also makes DrawTheIcon centre the icon.
  const CString title = m_bShowText ? GetWindowText() : CString();
  // Icon and caption are laid out in the full item rectangle, not the shrunken one, so they do not
  // shift when the focus frame appears.
  RECT caption = draw->rcItem;
  if (m_hIconIn) DrawTheIcon(&dc, title, &draw->rcItem, &caption, pressed, disabled);
  if (!title.IsEmpty()) DrawCaption(&dc, title, caption, pressed, disabled);
  if (focused && (!m_bIsFlat || m_bDrawFlatFocus)) {
    RECT focus = itemRect;
    InflateRect(&focus, -3, -3);
    ::DrawFocusRect(dc.m_hDC, &focus);
  }
}
