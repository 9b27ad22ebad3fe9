/*
 * Ties native menu handles to CMenu objects and passes owner-draw messages on to them. A map
 * shared by all threads and guarded by a mutex gains an entry in Attach and loses it in Detach.
 * HandleOwnerMessage looks the object up there: by handle for drawing, by item id for measuring,
 * with the pop-up last opened on the thread tried first.
 */
#include "gui/menu.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_mutex;
// Built on first use, so it is ready even for a menu created during static initialisation. Callers
// hold g_mutex.
std::unordered_map<HMENU, CMenu*>& Objects() {
  static std::unordered_map<HMENU, CMenu*> objects;
  return objects;
}

// The pop-up menu the thread is opening.
thread_local HMENU t_popup = nullptr;

bool HasItem(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1); }

CMenu* MenuOfItem(UINT id) {
  // FromHandlePermanent locks g_mutex itself, and the mutex is not recursive, so this must stay
  // ahead of the lock below. Trying the open pop-up first settles ids that occur in several menus.
  if (CMenu* popup = CMenu::FromHandlePermanent(t_popup); popup && HasItem(t_popup, id)) return popup;
  std::lock_guard lock(g_mutex);
  for (const auto& [handle, object] : Objects())
    if (HasItem(handle, id)) return object;
  return nullptr;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  std::lock_guard lock(g_mutex);
  // A handle belongs to one object at a time; m_hMenu is set only once the map has accepted it.
  if (!Objects().emplace(menu, this).second) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (!menu) return nullptr;
  {
    std::lock_guard lock(g_mutex);
    auto it = Objects().find(menu);
    if (it != Objects().end() && it->second == this) Objects().erase(it);
  }
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  // The entry goes before the handle dies, since Windows may reuse the value for another menu.
  HMENU menu = Detach();
  return menu ? ::DestroyMenu(menu) : FALSE;
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  std::lock_guard lock(g_mutex);
  auto it = Objects().find(menu);
  return it == Objects().end() ? nullptr : it->second;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* item) { return ::AppendMenu(m_hMenu, flags, id, item); }

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char* item) {
  return ::InsertMenu(m_hMenu, position, flags, id, item);
}

// The native call reports failure as -1, which becomes 4294967295 here.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, rect);
}

void CMenu::DrawItem(DRAWITEMSTRUCT*) {}
void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}

BOOL CMenu::HandleOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP:
      t_popup = reinterpret_cast<HMENU>(wParam);
      return FALSE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!measure || measure->CtlType != ODT_MENU) return FALSE;
      CMenu* menu = MenuOfItem(measure->itemID);
      if (!menu) return FALSE;
      menu->MeasureItem(measure);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (!draw || draw->CtlType != ODT_MENU) return FALSE;
      // For menu items hwndItem carries the menu handle, so no search by id is needed.
      CMenu* menu = FromHandlePermanent(reinterpret_cast<HMENU>(draw->hwndItem));
      if (!menu) return FALSE;
      menu->DrawItem(draw);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
