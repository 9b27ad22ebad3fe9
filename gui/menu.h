// The kit's menu: a C++ object on a platform menu handle.
//
// Owner-drawn items of a menu that has an object (CreatePopupMenu or
// Attach) are measured and drawn by that object: a CWnd that owns the menu
// hands WM_MEASUREITEM and WM_DRAWITEM for menu items to the object's
// MeasureItem and DrawItem. A drawing request names its menu; a measuring
// request names only the item, so it goes to the menu of the pop-up being
// opened (WM_INITMENUPOPUP) when that has the item, else to the first menu
// object that has it.
#pragma once

#include "gui/vgx_export.h"
#include "platform/messages/msg_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"

class VGX_API CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }  // NOLINT

  BOOL CreatePopupMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL DestroyMenu();
  static CMenu* FromHandlePermanent(HMENU menu);

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* item = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* item = nullptr);
  UINT GetMenuItemCount() const;
  BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT* rect = nullptr);

  // Called for the menu's owner-drawn items.
  virtual void DrawItem(DRAWITEMSTRUCT* draw);
  virtual void MeasureItem(MEASUREITEMSTRUCT* measure);

  // The owner's side: WM_INITMENUPOPUP, WM_MEASUREITEM and WM_DRAWITEM for
  // menu items reach the menu objects here. TRUE when an object took it
  // (WM_INITMENUPOPUP is only noted: FALSE).
  static BOOL HandleOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam);
};
