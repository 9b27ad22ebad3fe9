// A tree whose items carry their own colours: a background and a text
// colour for the selected and for the unselected state, a normal or bold
// font and a free value for the application. The control paints the
// visible items itself over the tree's own drawing, root items as bands
// across the whole width (framed in 3-D unless m_bFrameRoots is cleared).
//
// Every item inserted through this class gets a record, owned by the
// control and attached to the item as its item data. A colour of CLR_NONE
// stands for the system colour of that place; the initial colours are 0,
// so an item whose colours are never set shows as a black band with black
// text. Items without a record of this control (inserted with the
// CTreeCtrl calls, or whose item data was replaced) keep the tree's own
// look, and the calls below leave them alone.
#pragma once

#include "gui/tree_ctrl.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

class CColorTreeItem;

class VGX_API CColorTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CColorTreeCtrl)

 public:
  CColorTreeCtrl() = default;
  ~CColorTreeCtrl() override;

  // Insert as the CTreeCtrl calls do, then give the new item its record
  // (a caller's item data is replaced by it).
  virtual HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                               HTREEITEM after = TVI_LAST);
  virtual HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  virtual HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                               LPARAM param, HTREEITEM parent, HTREEITEM after);
  virtual HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
  // Deletes the item with its record; an item without one stays. The
  // records of its children stay until DeleteAllItems.
  virtual void DeleteItem(HTREEITEM item);
  virtual void DeleteAllItems();

  void AddItemInfos(HTREEITEM item);
  // The item's record; null when its item data is not a record of this
  // control for that item.
  CColorTreeItem* GetItemDatas(HTREEITEM item);
  BOOL SetItemDatas(HTREEITEM item, CColorTreeItem* data);
  // Store and repaint the item's row; nothing when nothing changes.
  void SetItemColors(HTREEITEM item, COLORREF bkSelected, COLORREF bk, COLORREF textSelected, COLORREF text);
  // 1 bold, 0 normal; a root item is bold for any value but 0.
  void SetItemBold(HTREEITEM item, int bold);
  DWORD GetUserData(HTREEITEM item);
  bool SetUserData(HTREEITEM item, DWORD value);

  CPtrArray m_arItemDatas;  // of CColorTreeItem*, owned, in insertion order
  bool m_bFrameRoots = true;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  void OnPaint() override;
  void OnClick(NMHDR* header, LRESULT* result);

 private:
  void InvalidateRow(HTREEITEM item);
  void PaintItem(HDC dc, HTREEITEM item, const RECT& client, HFONT normal, HFONT bold);
};
