/*
 * Items of a tree get their own colours and weight through records that the control keeps in a
 * list and also stores as the items' item data. Insertion creates the record, the setters look it
 * up through GetItemDatas, change it and invalidate the item's row. OnPaint lets the tree draw
 * itself into an off-screen bitmap, has PaintItem draw over the rows that have a record, and
 * copies the result to the window. The list decides which records exist: item data that is not
 * found in it is ignored.
 */
#include "gui/color_tree.h"

#include <algorithm>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

// The colours, weight and user value of one item.
class CColorTreeItem {
 public:
  // The handle is fixed for the record's lifetime; GetItemDatas and DeleteItem compare it to tie
  // the record to its item.
  CColorTreeItem(HTREEITEM item, COLORREF bk, COLORREF bkSelected, COLORREF text, COLORREF textSelected)
      : m_crBk(bk), m_crBkSelected(bkSelected), m_crText(text), m_crTextSelected(textSelected), m_hItem(item) {}
  virtual ~CColorTreeItem() = default;

  COLORREF GetBkColor(bool selected) const { return selected ? m_crBkSelected : m_crBk; }
  void SetBkColor(COLORREF colour, bool selected) { (selected ? m_crBkSelected : m_crBk) = colour; }
  COLORREF GetTextColor(bool selected) const { return selected ? m_crTextSelected : m_crText; }
  void SetTextColor(COLORREF colour, bool selected) { (selected ? m_crTextSelected : m_crText) = colour; }
  int GetBold() const { return m_nBold; }
  void SetBold(int bold) { m_nBold = bold; }
  HTREEITEM GetItem() const { return m_hItem; }
  DWORD GetUserData() const { return m_dwUserData; }
  void SetUserData(DWORD value) { m_dwUserData = value; }

 private:
  COLORREF m_crBk;
  COLORREF m_crBkSelected;
  COLORREF m_crText;
  COLORREF m_crTextSelected;
  int m_nBold = -1;  // 0 normal, 1 bold, -1 not set
  HTREEITEM m_hItem;
  DWORD m_dwUserData = 0;
};

namespace {

CColorTreeItem* At(const CPtrArray& records, INT_PTR i) { return static_cast<CColorTreeItem*>(records[i]); }

// CLR_NONE is resolved at paint time and stays in the record, so such an item follows later
// changes of the system colours.
COLORREF OrSystem(COLORREF colour, int index) { return colour == CLR_NONE ? GetSysColor(index) : colour; }

// The button face lightened by 0x20 in each channel, a channel stopping at
// 0xFF: a light face must not carry into the next channel (0xEFEFEF would
// turn into a near-black 0x100F0F).
COLORREF LighterFace() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The sum is computed as int, so it can pass 0xFF before it is cut: 0xC0 becomes 0xE0, while
  // 0xF0 gives 0x110 and ends at 0xFF.
  const auto up = [](BYTE channel) { return static_cast<BYTE>(std::min(channel + 0x20, 0xFF)); };
  return RGB(up(GetRValue(face)), up(GetGValue(face)), up(GetBValue(face)));
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A 3-D frame: top and left edges in one colour, bottom and right edges in
// the other.
void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  // The top and left edges stop one pixel short, which leaves the top right and bottom left
  // corners to the second colour. For a 10 by 5 rectangle at 0,0 the top edge covers x 0 to 8 and
  // the right edge is the column x = 9.
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

}  // namespace

IMPLEMENT_DYNAMIC(CColorTreeCtrl, CTreeCtrl)

CColorTreeCtrl::~CColorTreeCtrl() {
  // The array holds untyped pointers, so the records must be deleted through At, which restores
  // their type and lets the destructor run.
  for (INT_PTR i = 0; i < m_arItemDatas.GetSize(); ++i) delete At(m_arItemDatas, i);
  m_arItemDatas.RemoveAll();
}

HTREEITEM CColorTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent,
                                     HTREEITEM after) {
  // The qualified call does the real insertion; AddItemInfos then overwrites the item data, so the
  // order cannot be swapped.
  const HTREEITEM item = CTreeCtrl::InsertItem(text, image, selectedImage, parent, after);
  AddItemInfos(item);
  return item;
}

HTREEITEM CColorTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  const HTREEITEM item = CTreeCtrl::InsertItem(text, parent, after);
  AddItemInfos(item);
  return item;
}

HTREEITEM CColorTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                     UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after) {
  const HTREEITEM item = CTreeCtrl::InsertItem(mask, text, image, selectedImage, state, stateMask, param, parent, after);
  AddItemInfos(item);
  return item;
}

HTREEITEM CColorTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert) {
  const HTREEITEM item = CTreeCtrl::InsertItem(insert);
  AddItemInfos(item);
  return item;
}

void CColorTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item) return;
  // The record is found by its handle, not through the item data, so an item whose data the
  // application replaced can still be deleted here.
  for (INT_PTR i = 0; i < m_arItemDatas.GetSize(); ++i) {
    CColorTreeItem* record = At(m_arItemDatas, i);
    if (record->GetItem() != item) continue;
    delete record;
    // The record leaves the list before the tree deletes the item. Should GetItemDatas be called
    // meanwhile, it finds the old pointer in no list entry and returns null without touching freed
    // memory.
    m_arItemDatas.RemoveAt(i);
    CTreeCtrl::DeleteItem(item);
    Invalidate(FALSE);
    return;
  }
}

void CColorTreeCtrl::DeleteAllItems() {
  for (INT_PTR i = 0; i < m_arItemDatas.GetSize(); ++i) delete At(m_arItemDatas, i);
  m_arItemDatas.RemoveAll();
  CTreeCtrl::DeleteAllItems();
}

void CColorTreeCtrl::AddItemInfos(HTREEITEM item) {
  // Also for a failed insertion: that record belongs to no item and goes
  // with the control.
  auto* record = new CColorTreeItem(item, 0, 0, 0, 0);
  // From here on the list owns the record, while the item data is a second, non-owning pointer to
  // it.
  m_arItemDatas.Add(record);
  SetItemDatas(item, record);
}

CColorTreeItem* CColorTreeCtrl::GetItemDatas(HTREEITEM item) {
  // The item data is trusted only when it is one of this control's records
  // and that record names the item: the application may have put anything
  // there, and items inserted past this class have none.
  if (!item) return nullptr;
  const auto data = reinterpret_cast<void*>(GetItemData(item));
  if (!data) return nullptr;
  // Pointers are compared before anything is read through them, so a foreign value in the item
  // data is not dereferenced. The search is linear and runs for each row painted, so its cost
  // grows with the number of records.
  for (INT_PTR i = 0; i < m_arItemDatas.GetSize(); ++i)
    if (m_arItemDatas[i] == data) return At(m_arItemDatas, i)->GetItem() == item ? At(m_arItemDatas, i) : nullptr;
  return nullptr;
}

// This neither adds the record to the list nor takes ownership; GetItemDatas will not return a
// record that is missing from m_arItemDatas.
BOOL CColorTreeCtrl::SetItemDatas(HTREEITEM item, CColorTreeItem* data) {
  return SetItemData(item, reinterpret_cast<DWORD_PTR>(data));
}

// The selected colour comes before the unselected one in both pairs, so swapped arguments compile
// without complaint.
void CColorTreeCtrl::SetItemColors(HTREEITEM item, COLORREF bkSelected, COLORREF bk, COLORREF textSelected,
                                   COLORREF text) {
  CColorTreeItem* record = GetItemDatas(item);
  if (!record) return;
  if (record->GetBkColor(true) == bkSelected && record->GetBkColor(false) == bk &&
      record->GetTextColor(true) == textSelected && record->GetTextColor(false) == text)
    return;
  record->SetBkColor(bkSelected, true);
  record->SetBkColor(bk, false);
  record->SetTextColor(textSelected, true);
  record->SetTextColor(text, false);
  InvalidateRow(item);
}

void CColorTreeCtrl::SetItemBold(HTREEITEM item, int bold) {
  CColorTreeItem* record = GetItemDatas(item);
  if (!record || record->GetBold() == bold) return;
  record->SetBold(bold);
  InvalidateRow(item);
}

// A result of 0 can mean a stored 0 or an item without a record; SetUserData tells the two apart
// by its return value.
DWORD CColorTreeCtrl::GetUserData(HTREEITEM item) {
  const CColorTreeItem* record = GetItemDatas(item);
  return record ? record->GetUserData() : 0;
}

bool CColorTreeCtrl::SetUserData(HTREEITEM item, DWORD value) {
  CColorTreeItem* record = GetItemDatas(item);
  if (!record) return false;
  record->SetUserData(value);
  return true;
}

// The item's row from 3 pixels left of its text to past the client's right
// edge, repainted without erasing.
void CColorTreeCtrl::InvalidateRow(HTREEITEM item) {
  RECT row{};
  // The tree reports no rectangle for an item that is not shown, for instance under a collapsed
  // parent, and then there is nothing to repaint.
  if (!GetItemRect(item, &row, TRUE)) return;
  RECT client{};
  GetClientRect(&client);
  // The 3 pixels match the left edge of a root item's band in PaintItem, including the stop at 0:
  // a text starting at 2 gives 0, not -1.
  row.left = std::max<LONG>(row.left - 3, 0);
  row.right = client.right + 1;
  ::InvalidateRect(m_hWnd, &row, FALSE);
}

LRESULT CColorTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tree's notifications go to its parent, which reflects them back as OCM_NOTIFY; apart from
  // clicks they take the base class's path.
  if (message == OCM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == NM_CLICK) {
    LRESULT result = 0;
    OnClick(reinterpret_cast<NMHDR*>(lParam), &result);
    return TRUE;  // taken: the parent does not get it
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

void CColorTreeCtrl::PreSubclassWindow() { CTreeCtrl::PreSubclassWindow(); }

// A click anywhere in an item's row, its indentation and expand button
// included, selects the item at once.
void CColorTreeCtrl::OnClick(NMHDR*, LRESULT* result) {
  // NM_CLICK brings no coordinates, so the cursor position is read and converted to the client
  // coordinates HitTest expects.
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  UINT flags = 0;
  const HTREEITEM item = HitTest(point, &flags);
  if (item && (flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON | TVHT_ONITEMRIGHT))) {
    SelectItem(item);
    *result = 0;
  }
}

void CColorTreeCtrl::OnPaint() {
  PAINTSTRUCT paint{};
  HDC paintDc = ::BeginPaint(m_hWnd, &paint);
  if (!paintDc) return;
  // An empty tree has no rows to draw over, but BeginPaint still has to be matched by EndPaint.
  if (GetCount() == 0) {
    ::EndPaint(m_hWnd, &paint);
    return;
  }
  RECT client{};
  GetClientRect(&client);
  RECT clip{};
  GetClipBox(paintDc, &clip);
  HDC dc = CreateCompatibleDC(paintDc);
  // The bitmap is made from the window's context: a new memory context holds a monochrome bitmap,
  // and a bitmap compatible with that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(paintDc, client.right - client.left, client.bottom - client.top);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  // The tree's own look first, then the items over it.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);

  LOGFONT lf{};
  GetObject(GetFont(), sizeof lf, &lf);
  HFONT normal = CreateFontIndirect(&lf);
  // Just the weight differs, so both fonts share face and height and a change of weight keeps the
  // row height.
  lf.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirect(&lf);
  HTREEITEM item = GetFirstVisibleItem();
  // GetVisibleCount counts rows that fit completely; the extra one covers a row cut off at the
  // bottom edge.
  for (UINT n = GetVisibleCount() + 1; item && n > 0; --n, item = GetNextVisibleItem(item))
    PaintItem(dc, item, client, normal, bold);
  // PaintItem selects the previous font back before it returns, so neither font is in use when it
  // is deleted.
  DeleteObject(normal);
  DeleteObject(bold);

  BitBlt(paintDc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc, clip.left, clip.top, SRCCOPY);
  // The bitmap must be out of the context before it is deleted, since GDI does not delete a
  // selected bitmap.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ::EndPaint(m_hWnd, &paint);
}

void CColorTreeCtrl::PaintItem(HDC dc, HTREEITEM item, const RECT& client, HFONT normal, HFONT bold) {
  const CColorTreeItem* record = GetItemDatas(item);
  RECT text{};
  if (!record || !GetItemRect(item, &text, TRUE)) return;  // the tree's own look stays
  const bool root = GetParentItem(item) == nullptr;
  const bool selected = (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0;
  const CString label = GetItemText(item);
  SIZE extent{};
  GetTextExtentPoint32(dc, label.GetString(), label.GetLength(), &extent);

  RECT band{};
  COLORREF bk = 0;
  COLORREF fore = 0;
  bool heavy = false;
  if (root) {
    band = RECT{std::max<LONG>(text.left - 3, 0), text.top, client.right + 1, text.bottom};
    if (selected)
      bk = record->GetBkColor(true) == CLR_NONE ? LighterFace() : record->GetBkColor(true);
    else
      bk = OrSystem(record->GetBkColor(false), COLOR_BTNFACE);
    fore = OrSystem(record->GetTextColor(selected), COLOR_BTNTEXT);
    // A weight never set is -1, which makes a root item bold here and leaves a child item normal
    // in the branch below.
    heavy = record->GetBold() != 0;
  } else {
    // A child's band begins at its text, so the lines, button and icon drawn by the tree to the
    // left of it stay visible.
    band = RECT{text.left, text.top, client.right, text.bottom};
    bk = OrSystem(record->GetBkColor(selected), selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    fore = OrSystem(record->GetTextColor(selected), selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    heavy = record->GetBold() == 1;
  }
  Fill(dc, band, bk);
  // TextOut fills the character cells with the background colour, which therefore has to equal the
  // band's.
  SetBkColor(dc, bk);
  SetTextColor(dc, fore);
  HGDIOBJ oldFont = SelectObject(dc, heavy ? bold : normal);
  // For a text rectangle starting at 20, a root's band starts at 17 and its label at 19, while a
  // child's label starts at 22.
  const int x = root ? band.left + 2 : text.left + 2;
  TextOut(dc, x, text.top + (text.bottom - text.top - extent.cy) / 2, label.GetString(), label.GetLength());
  SelectObject(dc, oldFont);
  // The top and left edges take the band's own colour and do not stand out; what shows is the
  // shadow at the bottom and right.
  if (root && m_bFrameRoots) Draw3dRect(dc, band, bk, GetSysColor(COLOR_BTNSHADOW));
}
