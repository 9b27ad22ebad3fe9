// The kit's tree control: a CWnd on the platform's tree, with its items
// named by HTREEITEM handles.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/base/cstring.h"
#include "platform/ui/controls.h"

class VGX_API CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)

 public:
  // Creates the tree as a child of `parent` and subclasses it.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Insertion; each returns the new item, or null.
  HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
  HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                       LPARAM param, HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // The item with its children; TVI_ROOT or DeleteAllItems: every item.
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();

  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(TVITEM* item);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT stateMask) const;
  CString GetItemText(HTREEITEM item) const;
  // Client coordinates of the item's text (textOnly) or whole row; FALSE
  // for an item out of view or no item.
  BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;

  UINT GetCount() const;
  UINT GetVisibleCount() const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  BOOL SelectItem(HTREEITEM item);
  BOOL Expand(HTREEITEM item, UINT code);

  // The item at a client point (null for none); `flags` gets where in
  // its row the point lies (TVHT_*).
  HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
};
