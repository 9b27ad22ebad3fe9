/*
 * Paints an owner-drawn button that consists of a single icon. SetIcon stores the picture settings
 * and forces a repaint, the parent's draw request comes back as OCM_DRAWITEM, and DrawItem lays
 * down the frame and then the icon, directly or through DrawStretched.
 */
#include "gui/big_icon.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/draw_state.h"
#include "platform/gdi/objects.h"
#include "platform/ui/metrics.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

CBigIcon::CBigIcon() = default;
CBigIcon::~CBigIcon() = default;

void CBigIcon::SetIcon(HICON icon, int stretch, int frame) {
  m_hIcon = icon;
  m_bStretch = stretch;
  m_nFrame = frame;
  // The settings are kept even without a window, so SetIcon may be called before the button is
  // attached.
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

void CBigIcon::SizeToContent() {
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 2 * GetSystemMetrics(SM_CXICON), 2 * GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CBigIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OCM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// The button's picture shrunk to icon size, the icon over it, and the
// result stretched back over the whole button.
void CBigIcon::DrawStretched(HDC dc, const RECT& client, int cx, int cy) const {
  // At an icon size of 32 and a button of 64 by 64, the picture is halved, the icon is drawn over
  // it, and each pixel comes back as a 2 by 2 block.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, cx, cy);
  HDC memory = CreateCompatibleDC(dc);
  if (bitmap && memory) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(memory, 0, 0, cx, cy, dc, 0, 0, client.right, client.bottom, SRCCOPY);
    DrawIcon(memory, 0, 0, m_hIcon);
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, cx, cy, SRCCOPY);
    // The bitmap has to leave the memory context before it is deleted, as GDI does not delete a
    // selected bitmap.
    SelectObject(memory, old);
  }
  // Either creation may have failed alone, so each handle is released on its own test.
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
}

void CBigIcon::DrawItem(DRAWITEMSTRUCT* draw) {
  // Without an icon nothing is painted, not even the frame.
  if (!draw || !m_hIcon) return;
  const HDC dc = draw->hDC;
  RECT client{};
  GetClientRect(&client);
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  // The frame goes first. In stretched mode it is therefore part of the picture that DrawStretched
  // shrinks and enlarges again.
  if (m_nFrame == 1)
    DrawFrameControl(dc, &client, DFC_BUTTON, DFCS_FLAT);
  else if (m_nFrame == 2)
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Centring a 32 pixel icon in a button 100 wide gives x = 34. In a button 20 wide it gives -6,
  // so the icon is cut on both sides.
  if (m_bStretch)
    DrawStretched(dc, client, cx, cy);
  else
    DrawIcon(dc, (client.right - cx) / 2, (client.bottom - cy) / 2, m_hIcon);
}
