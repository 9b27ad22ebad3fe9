/*
 * Paints a progress control itself: a solid or graded bar, an empty part, and a text whose colour
 * switches where the bar ends. Position, range and step live in the object and are not passed on
 * to the control beneath. A new position, set by call or by PBM_SETPOS, goes through SetPos, which
 * repaints at once only if the filled width in pixels changes. OnPaint works the split out anew
 * and leaves the bar and the text to PaintBar and PaintText. New ranges and bar colours ask for no
 * repaint and show at the next one.
 */
#include "gui/text_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/mem_dc.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"
#include "platform/ui/redraw.h"
#include "platform/ui/window_paint.h"

// The default text colours mirror the bar: highlight over the window-coloured empty part, window
// colour over the highlighted bar. Despite the names, m_crTextFgClr is used over the empty part
// and m_crTextBkClr over the bar.
CTextProgressCtrl::CTextProgressCtrl()
    : m_crBarClr1(GetSysColor(COLOR_HIGHLIGHT)),
      m_crBarClr2(GetSysColor(COLOR_HIGHLIGHT)),
      m_crBgClr(GetSysColor(COLOR_WINDOW)),
      m_crTextFgClr(GetSysColor(COLOR_HIGHLIGHT)),
      m_crTextBkClr(GetSysColor(COLOR_WINDOW)),
      m_dwTextStyle(DT_CENTER) {}

CTextProgressCtrl::~CTextProgressCtrl() = default;

void CTextProgressCtrl::SetRange(int lower, int upper) {
  m_nMin = lower;
  m_nMax = upper;
}

void CTextProgressCtrl::SetRange32(int lower, int upper) { SetRange(lower, upper); }

int CTextProgressCtrl::FilledWidth(int clientWidth) const {
  // An empty or inverted range has no filled part to measure.
  if (m_nMax <= m_nMin) return 0;
  // Multiplying first keeps the fraction, and 64 bits keep the product from overflowing: 200
  // pixels times position 20,000,000 is already past an int. A position outside the range is not
  // clamped; 150 of 100 gives 300 pixels for a width of 200.
  const std::int64_t done = static_cast<std::int64_t>(clientWidth) * (static_cast<std::int64_t>(m_nPos) - m_nMin);
  return static_cast<int>(done / (static_cast<std::int64_t>(m_nMax) - m_nMin));
}

int CTextProgressCtrl::SetPos(int pos) {
  if (!::IsWindow(m_hWnd)) return -1;
  const int previous = m_nPos;
  m_nPos = pos;
  RECT client{};
  GetClientRect(&client);
  const int width = FilledWidth(client.right - client.left);
  if (width != m_nBarWidth) {
    m_nBarWidth = width;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  return previous;
}

int CTextProgressCtrl::OffsetPos(int delta) { return SetPos(m_nPos + delta); }
int CTextProgressCtrl::StepIt() { return SetPos(m_nPos + m_nStepSize); }

int CTextProgressCtrl::SetStep(int step) {
  const int previous = m_nStepSize;
  m_nStepSize = step;
  return previous;
}

void CTextProgressCtrl::SetShowText(bool show) {
  // The comparison needs the old value, so it comes before the assignment; Invalidate only marks
  // the window, and the paint that follows sees the new one.
  if (::IsWindow(m_hWnd) && show != m_bShowText) Invalidate();
  m_bShowText = show;
}

void CTextProgressCtrl::SetTextAlign(DWORD align) {
  if (::IsWindow(m_hWnd) && m_bShowText) Invalidate();
  m_dwTextStyle = align;
}

void CTextProgressCtrl::SetFgColor(COLORREF colour) { SetFgColor(colour, colour); }

void CTextProgressCtrl::SetFgColor(COLORREF first, COLORREF second) {
  m_crBarClr1 = first;
  m_crBarClr2 = second;
}

LRESULT CTextProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_SETTEXT:
      return OnSetText(reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT:
      return OnGetText(wParam, reinterpret_cast<char*>(lParam));
    case PBM_SETPOS:
      return OnSetPos(wParam);
    default:
      return CProgressCtrl::WindowProc(message, wParam, lParam);
  }
}

LRESULT CTextProgressCtrl::OnSetText(const char* text) {
  const LRESULT result = Default();
  const char* now = text ? text : "";
  if (m_strText != now) {
    m_strText = now;
    Invalidate();
  }
  return result;
}

LRESULT CTextProgressCtrl::OnGetText(WPARAM size, char* buffer) const {
  if (size == 0 || !buffer) return 0;
  const std::size_t count = std::min(static_cast<std::size_t>(m_strText.GetLength()), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, static_cast<const char*>(m_strText), count);
  buffer[count] = '\0';
  return static_cast<LRESULT>(count);
}

LRESULT CTextProgressCtrl::OnSetPos(WPARAM pos) {
  // SetPos does not tell the control beneath its position, so this answer is that control's own
  // and not m_nPos.
  const LRESULT previous = DefWindowProc(PBM_GETPOS, 0, 0);
  SetPos(static_cast<int>(static_cast<LONG_PTR>(pos)));
  return previous;
}

BOOL CTextProgressCtrl::OnSetCursor() {
  if (m_nCursorId != 0) {
    // Only cursors that load are shown; a missing one leaves the default.
    if (HCURSOR cursor = ::LoadCursor(nullptr, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(m_nCursorId)))) {
      ::SetCursor(cursor);
      // TRUE ends the handling of the message, so the default cursor does not replace this one.
      return TRUE;
    }
  }
  return static_cast<BOOL>(Default());
}

void CTextProgressCtrl::OnSize(UINT type, int cx, int cy) {
  CProgressCtrl::OnSize(type, cx, cy);
  // No position within the range gives a width of -1, so the next such SetPos repaints even if the
  // position is the same.
  m_nBarWidth = -1;
}

void CTextProgressCtrl::OnPaint() {
  PAINTSTRUCT paint{};
  CDC paintDc(::BeginPaint(m_hWnd, &paint));
  if (!paintDc.m_hDC) return;
  // An empty range would divide by zero below. BeginPaint and EndPaint still run for it, since
  // otherwise WM_PAINT would keep coming back.
  if (m_nMin < m_nMax) {
    RECT client{};
    GetClientRect(&client);
    const double fraction =
        (static_cast<double>(m_nPos) - m_nMin) / (static_cast<double>(m_nMax) - static_cast<double>(m_nMin));
    CMemDC dc(&paintDc);
    RECT filled = client;
    filled.right = client.left + static_cast<int>((client.right - client.left) * fraction);
    RECT empty = client;
    empty.left = filled.right;
    if (filled.right != filled.left) PaintBar(dc, filled);
    dc.FillSolidRect(&empty, m_crBgClr);
    if (m_bShowText) PaintText(dc, client, filled, empty, fraction);
  }
  ::EndPaint(m_hWnd, &paint);
}

// A solid bar, or a gradient of one strip per colour step of the channel
// that changes most.
void CTextProgressCtrl::PaintBar(CDC& dc, const RECT& filled) const {
  const int d[3] = {GetRValue(m_crBarClr2) - GetRValue(m_crBarClr1), GetGValue(m_crBarClr2) - GetGValue(m_crBarClr1),
                    GetBValue(m_crBarClr2) - GetBValue(m_crBarClr1)};
  const int steps = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
  if (steps == 0) {
    dc.FillSolidRect(&filled, m_crBarClr1);
    return;
  }
  const int c1[3] = {GetRValue(m_crBarClr1), GetGValue(m_crBarClr1), GetBValue(m_crBarClr1)};
  const float stripWidth = static_cast<float>(filled.right - filled.left) / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    const auto channel = [&](int k) {
      // Each value is worked out from the first colour, so rounding errors do not add up. In the
      // last strip i is steps - 1, so the channel that changes most stops one short: 0 to 255 ends
      // at 254.
      return static_cast<BYTE>(c1[k] + static_cast<int>(std::lround(static_cast<double>(i) * d[k] / steps)));
    };
    // Neighbours round their shared edge the same way, leaving no gap: 300 pixels in 255 steps
    // make strip 5 run from 5 to 7. With more steps than pixels, some strips are empty.
    const RECT strip{filled.left + static_cast<int>(static_cast<float>(i) * stripWidth), filled.top,
                     filled.left + static_cast<int>(static_cast<float>(i + 1) * stripWidth), filled.bottom};
    dc.FillSolidRect(&strip, RGB(channel(0), channel(1), channel(2)));
  }
}

void CTextProgressCtrl::PaintText(CDC& dc, const RECT& client, const RECT& filled, const RECT& empty,
                                  double fraction) const {
  CString text = m_strText;
  if (text.IsEmpty()) {
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(fraction * 100.0));
    text = percent;
  }
  // DT_LEFT is 0 and cannot be tested as a bit, so left is what is neither right nor centred. The
  // space keeps the text off the edge.
  if (m_dwTextStyle & DT_RIGHT)
    text = text + " ";
  else if (!(m_dwTextStyle & DT_CENTER))
    text = CString(" ") + text;
  dc.SetBkMode(TRANSPARENT);
  HGDIOBJ oldFont = m_pFont ? dc.SelectObject(m_pFont->m_hObject) : nullptr;
  const UINT format = m_dwTextStyle | DT_VCENTER | DT_SINGLELINE;
  const struct {
    const RECT& clip;
    COLORREF colour;
  } passes[] = {{filled, m_crTextBkClr}, {empty, m_crTextFgClr}};
  for (const auto& pass : passes) {
    // The saved state brings the full clip area back after each pass. Intersecting can only shrink
    // it, so without this the second pass would have nothing left to draw in.
    const int saved = ::SaveDC(dc.m_hDC);
    ::IntersectClipRect(dc.m_hDC, pass.clip.left, pass.clip.top, pass.clip.right, pass.clip.bottom);
    dc.SetTextColor(pass.colour);
    // Both passes lay the text out in the whole client area, so the two parts of a glyph meet
    // exactly at the bar's end.
    RECT box = client;
    dc.DrawText(text, text.GetLength(), &box, format);
    ::RestoreDC(dc.m_hDC, saved);
  }
  if (oldFont) dc.SelectObject(oldFont);
}
