/*
 * Provides three static controls that paint themselves: a filled colour field, a strip of palette
 * colours, and that strip with a scale of numbers over it. Setters store the data, and the OnPaint
 * methods draw from it inside the shared WithPaintDc frame. The scale variant reuses PaintStrip
 * and adds its labels afterwards through a separate window context.
 */
#include "gui/color_rect.h"

#include <cstdio>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_paint.h"

namespace {

// The common paint frame: BeginPaint, the callback on the paint context,
// EndPaint.
template <typename Paint>
void WithPaintDc(HWND hwnd, Paint paint) {
  PAINTSTRUCT ps{};
  CDC dc(::BeginPaint(hwnd, &ps));
  // EndPaint has to follow BeginPaint even when no context came back, so only the callback depends
  // on the test.
  if (dc.m_hDC) paint(dc);
  ::EndPaint(hwnd, &ps);
}

}  // namespace

CColorRect::CColorRect() = default;
CColorRect::~CColorRect() = default;

BOOL CColorRect::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CStatic::Create("", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CColorRect::SetColor(COLORREF colour) {
  m_crColor = colour;
  if (!m_hWnd) return;
  // Invalidate alone would wait for the message loop; UpdateWindow makes the new colour appear
  // before the call returns.
  Invalidate(TRUE);
  UpdateWindow();
}

void CColorRect::OnPaint() {
  WithPaintDc(m_hWnd, [this](CDC& dc) {
    RECT client{};
    GetClientRect(&client);
    const HPEN pen = CreatePen(PS_DOT, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    const LOGBRUSH solid{BS_SOLID, m_crColor, 0};
    const HBRUSH brush = CreateBrushIndirect(&solid);
    const HGDIOBJ oldPen = ::SelectObject(dc.m_hDC, pen);
    const HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, brush);
    // One call draws both parts: the dotted pen gives the outline and the solid brush the fill.
    // Both are deselected before they are deleted.
    Rectangle(dc.m_hDC, client.left, client.top, client.right, client.bottom);
    ::SelectObject(dc.m_hDC, oldPen);
    ::SelectObject(dc.m_hDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  });
}

CPaletteRect::CPaletteRect() = default;
CPaletteRect::~CPaletteRect() = default;

BOOL CPaletteRect::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CStatic::Create(nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id);
}

void CPaletteRect::setpalette(unsigned char palette[3][256]) {
  // Entry 0 of the palette is left out, so entries 1 to 255 land at indexes 0 to 254, the range
  // PaintStrip reads.
  for (int k = 1; k < 256; ++k) {
    m_red[k - 1] = palette[0][k];
    m_green[k - 1] = palette[1][k];
    m_blue[k - 1] = palette[2][k];
  }
  if (m_hWnd) Invalidate(TRUE);
}

void CPaletteRect::PaintStrip(CDC& dc) {
  RECT strip{};
  GetClientRect(&strip);
  strip.left += 2;
  strip.top += 2;
  strip.right -= 2;
  strip.bottom -= 2;
  // Each edge is rounded from the exact position, so neighbouring cells share an edge and no error
  // builds up. In a strip 100 pixels wide, cell 0 runs from 0 to 0 and is empty, cell 1 covers
  // pixel 0, and the last cell ends at 100.
  const double width = (strip.right - strip.left) / 255.0;
  for (int i = 0; i < 255; ++i) {
    const RECT cell{strip.left + static_cast<int>(i * width + 0.5), strip.top,
                    strip.left + static_cast<int>((i + 1) * width + 0.5), strip.bottom};
    dc.FillSolidRect(&cell, RGB(m_red[i], m_green[i], m_blue[i]));
  }
}

void CPaletteRect::OnPaint() {
  WithPaintDc(m_hWnd, [this](CDC& dc) { PaintStrip(dc); });
}

CPaletteRectGrd::CPaletteRectGrd() = default;
CPaletteRectGrd::~CPaletteRectGrd() = default;

// Only stores the values; labels follow them at the next paint.
void CPaletteRectGrd::SetGrd(double min, double max, unsigned char count, bool show) {
  m_dMin = min;
  m_dMax = max;
  m_nCount = count;
  m_bShow = show;
}

void CPaletteRectGrd::OnPaint() {
  WithPaintDc(m_hWnd, [this](CDC& dc) { PaintStrip(dc); });
  // A count of 0 also has to stop here because the loop's formulas divide by it.
  if (!m_bShow || m_nCount == 0) return;
  RECT client{};
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  ::SetBkMode(dc, TRANSPARENT);
  const double range = m_dMax - m_dMin;
  for (int i = 0; i < m_nCount; ++i) {
    // With a range of 0 to 100 and a count of 4, the labels are 0, 25, 50 and 75, placed at x = 0,
    // 50, 100 and 150 in a control 200 wide. The maximum itself gets no label.
    const double value = range / m_nCount * i + m_dMin;
    char text[64];
    const int length = std::snprintf(text, sizeof text, range > 10 ? "|%.0f" : "|%.1f", value);
    // snprintf returns the length the full text would need, so it is cut to the 63 characters that
    // fit; a negative result draws nothing.
    const int shown = length < 0 ? 0 : (length < static_cast<int>(sizeof text) ? length : static_cast<int>(sizeof text) - 1);
    TextOut(dc, (i * client.right) / m_nCount, -2, text, shown);
  }
  ::ReleaseDC(m_hWnd, dc);
}
