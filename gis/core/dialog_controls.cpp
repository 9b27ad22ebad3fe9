// The colour swatch button and the owner-drawn list box.
#include "gis/core/dialog_controls.h"

#include "gis/core/err_code.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/messages/window.h"

namespace {

// Fills the whole bitmap with one colour.
void FillBitmap(HBITMAP bitmap, const RECT& area, COLORREF colour) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  SelectObject(dc, previous);
  DeleteObject(brush);
  DeleteDC(dc);
}

}  // namespace

CColorButton::~CColorButton() {
  // The button must not go on naming a bitmap that is deleted with us.
  if (::IsWindow(m_hWnd) && bitmap_.m_hObject && GetBitmap() == bitmap_.m_hObject) SetBitmap(nullptr);
}

int CColorButton::SetColor(COLORREF colour) {
  color_ = colour;
  if (!::IsWindow(m_hWnd)) return krv::kErrFunction;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!bitmap_.m_hObject) {
    // A colour bitmap of the button's client size, as the button's device
    // context would make it; asking the button for a device context would
    // give the standard control a screen image that covers its face.
    HBITMAP bitmap = CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
    if (!bitmap) return krv::kErrFunction;
    bitmap_.Attach(bitmap);
  }
  BITMAP info{};
  bitmap_.GetObject(sizeof info, &info);
  FillBitmap(static_cast<HBITMAP>(bitmap_.m_hObject), RECT{0, 0, info.bmWidth, info.bmHeight}, colour);
  SetBitmap(static_cast<HBITMAP>(bitmap_.m_hObject));
  return 0;
}

void COwnerDrawListBox::MeasureItem(MEASUREITEMSTRUCT* measure) {
  if (measure) measure->itemHeight = static_cast<UINT>(m_ItemHeight);
}

void COwnerDrawListBox::DrawItem(DRAWITEMSTRUCT* draw) {
  if (!draw) return;
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(draw->hDC, &draw->rcItem, brush);
  DeleteObject(brush);
  if (draw->itemState & ODS_FOCUS) DrawFocusRect(draw->hDC, &draw->rcItem);
  if (draw->itemID == static_cast<UINT>(-1) || !PaintItem) return;
  RECT inner = draw->rcItem;
  inner.left += 3;
  inner.top += 3;
  inner.right -= 3;
  inner.bottom -= 3;
  CDC dc(draw->hDC);
  PaintItem(&dc, &inner, static_cast<int>(draw->itemID), GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}
