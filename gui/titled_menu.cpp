/*
 * Gives a pop-up menu a caption-like heading by inserting a disabled owner-drawn item whose item
 * data is a pointer to the title's characters. When the item has to be sized or painted,
 * MeasureItem and DrawItem read the text back through that pointer. Both select the same bold
 * font, so the reserved size fits what is drawn.
 */
#include "gui/titled_menu.h"

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/metrics.h"

namespace {

const char* ItemText(ULONG_PTR data) { return data ? reinterpret_cast<const char*>(data) : ""; }

}  // namespace

CTitledMenu::CTitledMenu() : m_nTitleID(RegisterWindowMessage("Pop Up Menu Title")) {
  m_Font.Attach(CreatePopupMenuTitleFont());
}

CTitledMenu::~CTitledMenu() { m_Font.DeleteObject(); }

HFONT CTitledMenu::CreatePopupMenuTitleFont() {
  HGDIOBJ stock = GetStockObject(ANSI_VAR_FONT);
  if (!stock) return nullptr;
  LOGFONT lf{};
  if (GetObject(stock, sizeof lf, &lf) == 0) return nullptr;
  lf.lfWeight = 700;
  return CreateFontIndirect(&lf);
}

void CTitledMenu::AddMenuTitle(const char* title) {
  m_strTitle = title ? title : "";
  if (!m_hMenu) return;
  // With MF_OWNERDRAW the menu keeps this pointer as item data, not a copy of the text, so
  // m_strTitle must hold its buffer unchanged while the item exists.
  InsertMenu(0, MF_BYPOSITION | MF_OWNERDRAW | MF_DISABLED, m_nTitleID, m_strTitle.GetString());
  InsertMenu(1, MF_BYPOSITION | MF_SEPARATOR);
}

void CTitledMenu::MeasureItem(MEASUREITEMSTRUCT* measure) {
  if (!measure) return;
  const char* text = ItemText(measure->itemData);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m_Font.m_hObject);
  SIZE size{};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Adds room for the check mark column and margins: a 60 by 13 text with a 15 pixel check mark
  // gives 85 by 21.
  measure->itemWidth = static_cast<UINT>(size.cx + GetSystemMetrics(SM_CXMENUCHECK) + 10);
  measure->itemHeight = static_cast<UINT>(size.cy + 8);
}

void CTitledMenu::DrawItem(DRAWITEMSTRUCT* draw) {
  if (!draw || !draw->hDC) return;
  HDC dc = draw->hDC;
  const COLORREF oldBk = SetBkColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
  // Given no text, ETO_OPAQUE just fills the rectangle with the background colour set above.
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &draw->rcItem, nullptr, 0, nullptr);
  RECT rect = draw->rcItem;
  DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  HGDIOBJ oldFont = SelectObject(dc, m_Font.m_hObject);
  rect = draw->rcItem;
  rect.left += GetSystemMetrics(SM_CXMENUCHECK) + 8;
  DrawText(dc, ItemText(draw->itemData), -1, &rect, DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, oldFont);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBk);
  SetTextColor(dc, oldText);
}
