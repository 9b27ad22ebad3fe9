/*
 * Turns calls on a tree control into TVM_ messages and casts the results back to handles and
 * flags. The control itself holds the items, and this object caches nothing about them. The short
 * InsertItem forms fill in a mask and pass through the long one to the structure form, while the
 * item data, state and text accessors go through GetItem and SetItem. In each request the mask
 * says which fields count.
 */
#include "gui/tree_ctrl.h"

#include <cstring>
#include <string>

#include "gui/std_controls.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateChildControl(*this, WC_TREEVIEW, 0, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert) {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = param;
  return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  // Only TVIF_TEXT is set, so the zeros passed for images, state and param are ignored by the
  // control.
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}

// TVI_ROOT stands for the invisible parent of the top-level items, so deleting it empties the
// tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

BOOL CTreeCtrl::GetItem(TVITEM* item) const {
  return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SetItem(TVITEM* item) {
  return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM get{};
  get.mask = TVIF_PARAM;
  get.hItem = item;
  // A failed lookup also gives 0, so callers can't tell it from a stored 0.
  return GetItem(&get) ? static_cast<DWORD_PTR>(get.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEM set{};
  set.mask = TVIF_PARAM;
  set.hItem = item;
  set.lParam = static_cast<LPARAM>(data);
  return SetItem(&set);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT stateMask) const {
  TVITEM get{};
  get.mask = TVIF_STATE;
  get.hItem = item;
  get.stateMask = stateMask;
  // Masked again so that bits the caller did not ask for stay out of the result, whatever else the
  // control reports.
  return GetItem(&get) ? (get.state & stateMask) : 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 2) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    TVITEM get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = buffer.data();
    get.cchTextMax = size;
    if (!GetItem(&get)) return CString();
    const std::size_t length = std::strlen(buffer.c_str());
    // A text that fills the buffer may have been cut short, so one spare character is required:
    // with 256, lengths up to 254 are returned, while 255 tries again with 512.
    if (length + 1 < static_cast<std::size_t>(size)) return CString(buffer.substr(0, length));
  }
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  // TVM_GETITEMRECT reads the item handle from the start of the same rectangle it then overwrites
  // with the answer, so the handle must be copied in before sending.
  std::memcpy(rect, &item, sizeof item);
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}

UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  // TVGN_CARET makes the item the selected one; other codes of this message only scroll to it or
  // mark it as a drop target.
  return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info{point, 0, nullptr};
  const HTREEITEM item = HitTest(&info);
  // Written even when no item was hit, since the flags then tell where the point lies.
  if (flags) *flags = info.flags;
  return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
