/*
 * Scrolls a dialog's child controls when its client area is smaller than at initialisation, and
 * moves or stretches registered controls when its window grows. OnInitDialog records the starting
 * size; from then on OnSize scrolls back to the origin and, while scrolling is enabled, recomputes
 * the ranges within which the scroll messages move the view. Positions and ranges are kept in
 * scroll units, while window moves are in pixels. The resizing dialog runs the scrolling work
 * first, since its stored rectangles hold only for an unscrolled view.
 */
#include "gui/scroll_dialog.h"

#include <algorithm>
#include <cstdint>

#include "platform/messages/window.h"
#include "platform/ui/metrics.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_pos.h"
#include "platform/ui/window_paint.h"

namespace {

constexpr int kHorzUnit = 8;  // pixels of one horizontal scroll unit
constexpr int kVertUnit = 4;  // pixels of one vertical scroll unit

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The change `wanted` limited so that `pos` stays within 0..`max`.
int Limited(int wanted, int pos, int max) { return std::clamp(pos + wanted, 0, std::max(max, 0)) - pos; }

// For a scroll bar control lParam holds its window handle; a handle whose object is not a
// CScrollBar gives null.
CScrollBar* BarOf(LPARAM lParam) {
  return dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)));
}

}  // namespace

LRESULT CGripper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) {
    const auto packed = static_cast<std::uintptr_t>(lParam);
    // The packed point is in screen coordinates and each half is signed: 0xFFF6 must read as -10,
    // which occurs on a monitor left of or above the primary one.
    return OnNcHitTest(POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))});
  }
  return CScrollBar::WindowProc(message, wParam, lParam);
}

LRESULT CGripper::OnNcHitTest(POINT) {
  const LRESULT hit = Default();
  return hit == HTCLIENT ? HTBOTTOMRIGHT : hit;
}

CScrollDialog::CScrollDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CScrollDialog::~CScrollDialog() = default;

void CScrollDialog::DoDataExchange(CDataExchange*) {}

BOOL CScrollDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nHscrollPos = 0;
  m_nVscrollPos = 0;
  GetClientRect(&m_rcOriginal);
  // Set after the layout size is stored, since OnSize would otherwise compute ranges from an
  // all-zero rectangle.
  m_bInitialized = TRUE;
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  const int cy = GetSystemMetrics(SM_CYHSCROLL);
  const RECT grip{m_rcOriginal.right - cx, m_rcOriginal.bottom - cy, m_rcOriginal.right, m_rcOriginal.bottom};
  m_Grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEBOX | SBS_SIZEBOXBOTTOMRIGHTALIGN | SBS_SIZEGRIP, grip, this,
                AFX_IDW_SIZE_BOX);
  return TRUE;
}

LRESULT CScrollDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto packed = static_cast<std::uintptr_t>(wParam);
  switch (message) {
    case WM_HSCROLL:
      OnHScroll(LOWORD(packed), HIWORD(packed), BarOf(lParam));
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(packed), HIWORD(packed), BarOf(lParam));
      return 0;
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

void CScrollDialog::EnableGripper(bool enable) {
  m_bGripper = enable;
  if (!m_hWnd) return;
  ResetScrollbars();
  SetupScrollbars();
}

void CScrollDialog::EnableScrolling(bool enable) {
  m_bScrolling = enable;
  if (!m_hWnd) return;
  ResetScrollbars();
  SetupScrollbars();
}

void CScrollDialog::ResetScrollbars() {
  // Positive offsets undo the scrolling: at horizontal position 5 the child controls move 40
  // pixels right. The offsets come from the positions, so these are zeroed afterwards.
  ScrollWindow(m_hWnd, m_nHscrollPos * kHorzUnit, 0, nullptr, nullptr);
  ScrollWindow(m_hWnd, 0, m_nVscrollPos * kVertUnit, nullptr, nullptr);
  m_nHscrollPos = 0;
  m_nVscrollPos = 0;
  SetScrollPos(m_hWnd, SB_HORZ, 0, TRUE);
  SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
}

// Derives ranges, grip and bars from the current client size. It can lower a position without
// moving the scrolled controls, so ResetScrollbars has to run first.
void CScrollDialog::SetupScrollbars() {
  if (!m_bScrolling) return;
  RECT client{};
  GetClientRect(&client);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(m_hWnd, &placement);
  const bool maximized = placement.showCmd == SW_SHOWMAXIMIZED;

  // Whole units that do not fit: a layout 400 wide in a client 350 wide gives 50 / 8 = 6. A larger
  // client gives zero or less, which the maximum below turns into 0.
  m_nHorzInc = (Width(m_rcOriginal) - Width(client)) / kHorzUnit;
  m_nVertInc = (Height(m_rcOriginal) - Height(client)) / kVertUnit;

  const bool showGrip = m_nHorzInc <= 0 && m_nVertInc <= 0 && !maximized && m_bGripper;
  if (m_Grip.m_hWnd) ::ShowWindow(m_Grip.m_hWnd, showGrip ? SW_SHOW : SW_HIDE);

  m_nHscrollMax = std::max(m_nHorzInc, 0);
  m_nHscrollPos = std::min(m_nHscrollPos, m_nHscrollMax);
  // A range of 0 to 0 hides the bar. Redrawing waits for the SetScrollPos call that follows.
  SetScrollRange(m_hWnd, SB_HORZ, 0, m_nHscrollMax, FALSE);
  SetScrollPos(m_hWnd, SB_HORZ, m_nHscrollPos, TRUE);

  m_nVscrollMax = std::max(m_nVertInc, 0);
  m_nVscrollPos = std::min(m_nVscrollPos, m_nVscrollMax);
  SetScrollRange(m_hWnd, SB_VERT, 0, m_nVscrollMax, FALSE);
  SetScrollPos(m_hWnd, SB_VERT, m_nVscrollPos, TRUE);

  if (maximized) return;
  HWND grip = GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_SIZE_BOX));
  if (!grip) return;
  RECT rect{};
  GetWindowRect(grip, &rect);
  MoveWindow(grip, client.right - Width(rect), client.bottom - Height(rect), Width(rect), Height(rect), TRUE);
}

void CScrollDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_bInitialized) return;
  ResetScrollbars();
  SetupScrollbars();
}

void CScrollDialog::OnHScroll(UINT code, UINT pos, CScrollBar*) {
  int wanted = 0;
  switch (code) {
    case SB_LINELEFT: wanted = -1; break;
    case SB_LINERIGHT: wanted = 1; break;
    case SB_PAGELEFT: wanted = -8; break;
    case SB_PAGERIGHT: wanted = 8; break;
    // Tracking reports an absolute position, so it is turned into a change; codes not listed
    // change nothing.
    case SB_THUMBTRACK: wanted = static_cast<int>(pos) - m_nHscrollPos; break;
    case SB_LEFT: wanted = -m_nHscrollPos; break;
    case SB_RIGHT: wanted = m_nHscrollMax - m_nHscrollPos; break;
    default: break;
  }
  // At position 3 with maximum 5, a page right wants 8; Limited gives 2, and the controls move 16
  // pixels left.
  const int change = Limited(wanted, m_nHscrollPos, m_nHscrollMax);
  if (change != 0) {
    m_nHscrollPos += change;
    ScrollWindow(m_hWnd, -change * kHorzUnit, 0, nullptr, nullptr);
    SetScrollPos(m_hWnd, SB_HORZ, m_nHscrollPos, TRUE);
  }
  Default();
}

void CScrollDialog::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  int wanted = 0;
  switch (code) {
    case SB_LINEUP: wanted = -1; break;
    case SB_LINEDOWN: wanted = 1; break;
    // A vertical page is the whole hidden height, at least one unit, so one page step reaches the
    // end of the range.
    case SB_PAGEUP: wanted = std::min(-m_nVertInc, -1); break;
    case SB_PAGEDOWN: wanted = std::max(m_nVertInc, 1); break;
    case SB_THUMBTRACK: wanted = static_cast<int>(pos) - m_nVscrollPos; break;
    case SB_TOP: wanted = -m_nVscrollPos; break;
    case SB_BOTTOM: wanted = m_nVscrollMax - m_nVscrollPos; break;
    default: break;
  }
  const int change = Limited(wanted, m_nVscrollPos, m_nVscrollMax);
  if (change != 0) {
    m_nVscrollPos += change;
    ScrollWindow(m_hWnd, 0, -change * kVertUnit, nullptr, nullptr);
    SetScrollPos(m_hWnd, SB_VERT, m_nVscrollPos, TRUE);
  }
  Default();
}

CResizingDialog::CResizingDialog(UINT templateId, CWnd* parent) : CScrollDialog(templateId, parent) {}

CResizingDialog::~CResizingDialog() { ClearControls(); }

void CResizingDialog::ClearControls() {
  // The array holds plain pointers, so RemoveAll alone would leak the records.
  for (INT_PTR i = 0; i < m_arControls.GetSize(); ++i) delete static_cast<DlgControlInfo*>(m_arControls[i]);
  m_arControls.RemoveAll();
}

void CResizingDialog::DoDataExchange(CDataExchange* dx) { CScrollDialog::DoDataExchange(dx); }

BOOL CResizingDialog::OnInitDialog() {
  CScrollDialog::OnInitDialog();
  // The baseline for OnSize is the whole window, not the client area that the scroll ranges use.
  GetWindowRect(m_hWnd, &m_rcInitialWindow);
  ClearControls();
  EnableGripper(false);
  return TRUE;
}

void CResizingDialog::AddDlgControl(UINT id, bool fixTop, bool fixBottom, bool fixLeft, bool fixRight) {
  HWND control = GetDlgItem(m_hWnd, static_cast<int>(id));
  if (!control) return;
  auto* info = new DlgControlInfo{id, {}, fixTop, fixBottom, fixLeft, fixRight};
  GetWindowRect(control, &info->rcInitial);
  POINT topLeft{info->rcInitial.left, info->rcInitial.top};
  POINT bottomRight{info->rcInitial.right, info->rcInitial.bottom};
  ScreenToClient(m_hWnd, &topLeft);
  ScreenToClient(m_hWnd, &bottomRight);
  info->rcInitial = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  m_arControls.Add(info);
}

void CResizingDialog::OnSize(UINT type, int cx, int cy) {
  CScrollDialog::OnSize(type, cx, cy);
  // Minimising gives a zero client size, which must not lay the controls out.
  if (!m_hWnd || !::IsWindow(m_hWnd) || cx < 1 || cy < 1) return;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  const int dx = Width(window) - Width(m_rcInitialWindow);
  const int dy = Height(window) - Height(m_rcInitialWindow);
  if (dx == 0 && dy == 0) return;
  bool moved = false;
  for (INT_PTR i = 0; i < m_arControls.GetSize(); ++i) {
    const auto* info = static_cast<const DlgControlInfo*>(m_arControls[i]);
    HWND control = GetDlgItem(m_hWnd, static_cast<int>(info->nID));
    if (!control) continue;
    RECT r = info->rcInitial;
    // Each axis acts only on growth and starts from the stored rectangle, so repeated sizing does
    // not accumulate offsets. With dx = 60 a control from 10 to 90 becomes 70 to 150 with neither
    // side fixed, and 10 to 150 with only the left one fixed.
    if (dx > 0) {
      if (!info->bFixLeft) r.left += dx;
      if (!info->bFixRight) r.right += dx;
    }
    if (dy > 0) {
      if (!info->bFixTop) r.top += dy;
      if (!info->bFixBottom) r.bottom += dy;
    }
    MoveWindow(control, r.left, r.top, Width(r), Height(r), TRUE);
    moved = true;
  }
  if (moved) InvalidateRect(m_hWnd, nullptr, TRUE);
}
