/*
 * Toolbars are arranged here along the edges of a frame window or inside small floating windows.
 * The frame keeps one list of docked and one of floating bars; docking or floating a bar first
 * removes it from both, then RecalcLayout places the docked bars one after another in the space
 * still free. A bar answers CalcDynamicLayout with its size and, as it does so, stores the button
 * rectangles that painting and hit testing read. A click is sent as WM_COMMAND to the window given
 * at creation, wherever the bar is docked or floating.
 */
#include "gui/control_bar.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window_pos.h"

namespace {

constexpr const char* kBarClass = "VgxControlBar";
constexpr const char* kFrameClass = "VgxFrameWnd";
constexpr const char* kFloatClass = "VgxFloatingBar";

// The kit's window classes: plain windows whose objects do the work.
void RegisterKitClasses() {
  // The initialiser of a function-local static runs once, so the classes are registered on the
  // first call and later calls cost next to nothing.
  static const bool done = [] {
    for (const char* name : {kBarClass, kFrameClass, kFloatClass}) {
      WNDCLASS wc{};
      wc.lpfnWndProc = &DefWindowProc;
      wc.lpszClassName = name;
      RegisterClass(&wc);
    }
    return true;
  }();
  (void)done;
}

HWND MakeWindow(const char* className, const char* title, DWORD style, int x, int y, int cx, int cy, HWND parent,
                UINT id) {
  RegisterKitClasses();
  // For a child window the menu argument carries the control id, hence the cast from a number to a
  // handle.
  return CreateWindowEx(0, className, title, style, x, y, cx, cy, parent,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

void Fill(HDC dc, const RECT& rect, int colourIndex) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

}  // namespace

// ---- control bar -----------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::~CControlBar() = default;

// A bar without content is as large as its borders, whatever length and mode are asked for.
SIZE CControlBar::CalcDynamicLayout(int, DWORD) {
  return SIZE{m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder};
}

// ---- toolbar ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CToolBar::~CToolBar() {
  // The window may already be gone, destroyed together with its parent, so the handle is checked
  // before use.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CToolBar::Create(CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  RegisterKitClasses();
  // The 1 by 1 size is a placeholder; docking or floating the bar gives it its real size.
  if (!CreateEx(0, kBarClass, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1, 1}, parent, id)) return FALSE;
  // The owner stays the window passed here, even when floating later moves the bar under another
  // parent.
  m_hWndOwner = parent->GetSafeHwnd();
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  // The arguments are checked before the old buttons are dropped, so a refused call changes
  // nothing. New buttons have empty rectangles and cannot be hit until CalcDynamicLayout runs; a
  // count of 0 clears the bar.
  m_buttons.assign(static_cast<std::size_t>(count), Button{});
  for (int i = 0; i < count; ++i) m_buttons[static_cast<std::size_t>(i)].id = ids[i];
  Invalidate();
  return TRUE;
}

void CToolBar::SetSizes(SIZE button) {
  // The stored size is at least 1 by 1 and takes effect at the next layout, not at once.
  m_sizeButton = SIZE{std::max<LONG>(button.cx, 1), std::max<LONG>(button.cy, 1)};
}

UINT CToolBar::GetItemID(int index) const {
  // An index out of range gives the same answer as a real separator, so callers must compare with
  // GetCount to tell them apart.
  return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].id : ID_SEPARATOR;
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
  if (!rect) return;
  *rect = index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].rect : RECT{};
}

bool CToolBar::IsWrapped(int index) const {
  return index >= 0 && index < GetCount() && m_buttons[static_cast<std::size_t>(index)].wrap;
}

int CToolBar::GetRowCount() const {
  if (m_buttons.empty()) return 0;
  // In a column the wrap flags are set on all buttons but the last, so counting them would give
  // the number of buttons instead of 1.
  if (m_bColumn) return 1;
  int rows = 1;
  for (std::size_t i = 0; i + 1 < m_buttons.size(); ++i) rows += m_buttons[i].wrap ? 1 : 0;
  return rows;
}

SIZE CToolBar::Bordered(SIZE content) const {
  return SIZE{content.cx + m_cxLeftBorder + m_cxRightBorder, content.cy + m_cyTopBorder + m_cyBottomBorder};
}

// Rows no wider than `width` (borders included); a row holds at least one
// button.
SIZE CToolBar::LayOutRows(int width) {
  m_bColumn = false;
  // The borders come off first because x below counts from the left border, not from the window's
  // edge.
  const long available = static_cast<long>(width) - m_cxLeftBorder - m_cxRightBorder;
  long x = 0;
  long widest = 0;
  int rows = m_buttons.empty() ? 0 : 1;
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    Button& b = m_buttons[i];
    b.wrap = false;
    const long w = b.id == ID_SEPARATOR ? kSeparator : m_sizeButton.cx;
    // The wrap mark goes on the last button of the full row. With buttons 24 wide and 60
    // available, two reach 48 and a third would reach 72, so the second is marked and the third
    // starts row 2 at 0. The test x > 0 keeps a button wider than the row from wrapping forever
    // into empty rows.
    if (x > 0 && x + w > available) {
      m_buttons[i - 1].wrap = true;
      x = 0;
      ++rows;
    }
    const long top = m_cyTopBorder + static_cast<long>(rows - 1) * m_sizeButton.cy;
    b.rect = RECT{static_cast<LONG>(m_cxLeftBorder + x), static_cast<LONG>(top),
                  static_cast<LONG>(m_cxLeftBorder + x + w), static_cast<LONG>(top + m_sizeButton.cy)};
    x += w;
    widest = std::max(widest, x);
  }
  // This is the content without borders, with the width of the widest row: 48 by two button
  // heights in the example above.
  return SIZE{static_cast<LONG>(widest), static_cast<LONG>(rows) * m_sizeButton.cy};
}

SIZE CToolBar::LayOutColumn() {
  m_bColumn = true;
  LONG y = 0;
  for (Button& b : m_buttons) {
    const LONG h = b.id == ID_SEPARATOR ? kSeparator : m_sizeButton.cy;
    b.rect = RECT{m_cxLeftBorder, m_cyTopBorder + y, m_cxLeftBorder + m_sizeButton.cx, m_cyTopBorder + y + h};
    b.wrap = true;
    y += h;
  }
  // Nothing follows the last button, so it must not be marked as wrapped.
  if (!m_buttons.empty()) m_buttons.back().wrap = false;
  return SIZE{m_buttons.empty() ? 0 : m_sizeButton.cx, y};
}

SIZE CToolBar::CalcDynamicLayout(int length, DWORD mode) {
  SIZE size{};
  // Even without LM_COMMIT this is more than a query: it rewrites the button rectangles, so the
  // last call has to be the one for the place where the bar really is.
  if (mode & LM_HORZDOCK) {
    // With INT_MAX as width no button wraps, and a horizontally docked bar is a single row.
    size = Bordered(LayOutRows(INT_MAX));
  } else if (mode & LM_VERTDOCK) {
    size = Bordered(LayOutColumn());
  } else {
    const int width = (mode & LM_MRUWIDTH) ? m_nMRUWidth : length;
    size = Bordered(LayOutRows(width));
    // The width reached is kept, not the one asked for. A request that fits 60 pixels of buttons
    // may use 48, and laying out for 48 gives the same rows again.
    if (mode & LM_COMMIT) m_nMRUWidth = size.cx;
  }
  Invalidate();
  return size;
}

int CToolBar::ButtonAt(POINT point) const {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const RECT& r = m_buttons[i].rect;
    // Right and bottom edges are exclusive, so a point on the border of two neighbours belongs to
    // one of them. Separators are skipped and count as no hit.
    if (m_buttons[i].id != ID_SEPARATOR && point.x >= r.left && point.x < r.right && point.y >= r.top &&
        point.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONUP) {
    const auto packed = static_cast<std::uintptr_t>(lParam);
    // The casts to short keep the sign: a coordinate word of 0xFFFF is -1, not 65535.
    const int index = ButtonAt(POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))});
    if (index >= 0 && m_hWndOwner)
      ::SendMessage(m_hWndOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_buttons[static_cast<std::size_t>(index)].id), 0),
                    reinterpret_cast<LPARAM>(m_hWnd));
    return 0;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

void CToolBar::OnPaint() {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return;
  RECT client{};
  GetClientRect(&client);
  Fill(dc, client, COLOR_BTNFACE);
  RECT frame = client;
  DrawEdge(dc, &frame, BDR_RAISEDOUTER, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // Labels count the real buttons from 1: a button, a separator and a button show 1 and 2.
  int number = 0;
  for (const Button& b : m_buttons) {
    // The drawing calls take a pointer to a modifiable RECT, while the buttons are const here, so
    // they work on a copy.
    RECT r = b.rect;
    if (b.id == ID_SEPARATOR) {
      // A groove across the row (or column).
      RECT groove = m_bColumn ? RECT{r.left + 2, r.top + 3, r.right - 2, r.top + 5}
                              : RECT{r.left + 3, r.top + 2, r.left + 5, r.bottom - 2};
      DrawEdge(dc, &groove, BDR_SUNKENOUTER, BF_RECT);
      continue;
    }
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    const std::string label = std::to_string(++number);
    DrawText(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  ReleaseDC(m_hWnd, dc);
}

// ---- frame -----------------------------------------------------------------

CFrameWnd::~CFrameWnd() {
  // Floating windows go before the frame's own. A bar still inside one loses its window with it,
  // which is why CToolBar's destructor asks IsWindow.
  for (const Floating& f : m_floating)
    if (::IsWindow(f.window)) ::DestroyWindow(f.window);
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CFrameWnd::Create(const char* title, int width, int height) {
  RegisterKitClasses();
  return CreateEx(0, kFrameClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0);
}

void CFrameWnd::Undock(CControlBar* bar) {
  std::erase_if(m_docked, [&](const Docked& d) { return d.bar == bar; });
  for (auto it = m_floating.begin(); it != m_floating.end(); ++it) {
    if (it->bar != bar) continue;
    // The handle is copied because the erase destroys the entry it is read from; the iterator is
    // invalid afterwards too, so the loop must end with the break.
    const HWND window = it->window;
    m_floating.erase(it);
    ::SetParent(bar->GetSafeHwnd(), m_hWnd);
    // By now the bar is back under the frame. Destroying the floating window earlier would have
    // destroyed the bar's window as its child.
    if (::IsWindow(window)) ::DestroyWindow(window);
    break;
  }
  bar->m_bFloating = false;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId) {
  if (!bar || !bar->GetSafeHwnd() || !m_hWnd) return;
  Undock(bar);
  // The list order is the layout order, so docking a bar again, even at the same side, moves it
  // behind the others.
  m_docked.push_back(Docked{bar, dockBarId});
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT point, int width) {
  if (!bar || !bar->GetSafeHwnd() || !m_hWnd) return;
  Undock(bar);
  // The layout comes before the window because its result sets the window's size; LM_COMMIT also
  // makes the bar remember this width.
  const SIZE size = bar->CalcDynamicLayout(width, LM_HORZ | LM_COMMIT);
  HWND window = MakeWindow(kFloatClass, "", WS_POPUP | WS_CAPTION | WS_VISIBLE, point.x, point.y, size.cx, size.cy,
                           m_hWnd, 0);
  if (!window) return;
  ::SetParent(bar->GetSafeHwnd(), window);
  MoveWindow(bar->GetSafeHwnd(), 0, 0, size.cx, size.cy, TRUE);
  bar->m_bFloating = true;
  m_floating.push_back(Floating{bar, window});
  // If the bar was docked before, the remaining docked bars now close the gap it left.
  RecalcLayout();
}

HWND CFrameWnd::FloatingWindowOf(const CControlBar* bar) const {
  for (const Floating& f : m_floating)
    if (f.bar == bar) return f.window;
  return nullptr;
}

void CFrameWnd::RecalcLayout() {
  if (!m_hWnd) return;
  RECT free{};
  GetClientRect(&free);
  // Earlier bars limit later ones. In a client area of 800 by 600, a top bar 30 high leaves the
  // space from y = 30, so a left bar 40 wide then sits at 0,30 and leaves 40,30 to 800,600.
  for (const Docked& d : m_docked) {
    HWND hwnd = d.bar->GetSafeHwnd();
    if (d.side == AFX_IDW_DOCKBAR_TOP || d.side == AFX_IDW_DOCKBAR_BOTTOM) {
      // The length of -1 has no effect on a toolbar, since the docked modes do not read it.
      const SIZE size = d.bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
      const LONG y = d.side == AFX_IDW_DOCKBAR_TOP ? free.top : free.bottom - size.cy;
      MoveWindow(hwnd, free.left, y, size.cx, size.cy, TRUE);
      (d.side == AFX_IDW_DOCKBAR_TOP ? free.top : free.bottom) += d.side == AFX_IDW_DOCKBAR_TOP ? size.cy : -size.cy;
    } else {
      const SIZE size = d.bar->CalcDynamicLayout(-1, LM_VERTDOCK);
      // A side that is not top, bottom or left is treated as right.
      const LONG x = d.side == AFX_IDW_DOCKBAR_LEFT ? free.left : free.right - size.cx;
      MoveWindow(hwnd, x, free.top, size.cx, size.cy, TRUE);
      (d.side == AFX_IDW_DOCKBAR_LEFT ? free.left : free.right) += d.side == AFX_IDW_DOCKBAR_LEFT ? size.cx : -size.cx;
    }
    d.bar->Invalidate();
  }
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // Bars at the bottom and right are placed from the far edges, so they have to be moved whenever
  // the client area changes.
  RecalcLayout();
}
