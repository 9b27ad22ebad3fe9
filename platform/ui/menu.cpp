/*
 * Keeps menus as item lists in one process-wide table, looked up by handle under g_mutex; a
 * sub-menu is an item whose id is another handle in that table. To show a menu, TrackPopupMenu
 * lets the owner update it, turns it into a description with owner-drawn items already rendered,
 * and hands that to the presenter. The choice is then returned or posted as WM_COMMAND. Messages
 * to the owner go out with the lock released, since the owner may call these functions again.
 */
#include "platform/ui/menu.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/surface.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/presenters.h"

namespace {

struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;  // a command, or the sub-menu with MF_POPUP
  std::string text;
  ULONG_PTR data = 0;  // MF_OWNERDRAW
};

struct Menu {
  std::vector<Item> items;
};

// Menus are process-wide; handles count up from here.
std::mutex g_mutex;
std::map<std::uintptr_t, Menu> g_menus;
// Handles are not given out again after a menu is destroyed, so a stale one fails the lookup
// instead of reaching another menu.
std::uintptr_t g_next = 0x00020000;

// The caller holds g_mutex; the pointer is good only until the lock is released or the menu is
// erased.
Menu* FindLocked(HMENU menu) {
  auto it = g_menus.find(reinterpret_cast<std::uintptr_t>(menu));
  return it == g_menus.end() ? nullptr : &it->second;
}

HMENU Create() {
  std::lock_guard lock(g_mutex);
  const std::uintptr_t handle = g_next++;
  // Indexing alone inserts the empty menu and so makes the handle known.
  g_menus[handle];
  return reinterpret_cast<HMENU>(handle);
}

// The position of an item: by position, or by command (searching
// sub-menus; *owner gets the menu that holds it).
int Locate(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  // The caller holds g_mutex. With a sub-menu {10, 11} followed by command 20, looking for 11
  // gives 1 with the sub-menu as owner, and 20 gives 1 with `menu` as owner.
  Menu* m = FindLocked(menu);
  if (!m) return -1;
  *owner = menu;
  if (flags & MF_BYPOSITION) return item < m->items.size() ? static_cast<int>(item) : -1;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (it.flags & MF_POPUP) {
      // A failed search can leave *owner at the sub-menu, so it is set back before the loop goes
      // on; a later match would otherwise be paired with the wrong menu.
      if (int found = Locate(reinterpret_cast<HMENU>(it.id), item, flags, owner); found >= 0) return found;
      *owner = menu;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Runs `change` on an item; -1 when there is none.
template <typename F>
UINT WithItem(HMENU menu, UINT item, UINT flags, F&& change) {
  // `change` runs under the lock, so it must not call the public menu functions, which lock again.
  std::lock_guard lock(g_mutex);
  HMENU owner = nullptr;
  const int position = Locate(menu, item, flags, &owner);
  if (position < 0) return static_cast<UINT>(-1);
  return change(FindLocked(owner)->items[static_cast<std::size_t>(position)]);
}

void DestroyLocked(HMENU menu) {
  Menu* m = FindLocked(menu);
  if (!m) return;
  // Copied because the erase frees the list. Erasing before descending also means that a menu
  // reached a second time is no longer found and ends that branch.
  const std::vector<Item> items = m->items;
  g_menus.erase(reinterpret_cast<std::uintptr_t>(menu));
  for (const Item& item : items)
    if (item.flags & MF_POPUP) DestroyLocked(reinterpret_cast<HMENU>(item.id));
}

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  std::lock_guard lock(g_mutex);
  HMENU owner = nullptr;
  const int at = Locate(menu, position, flags, &owner);
  if (at < 0) return FALSE;
  Menu* m = FindLocked(owner);
  // A copy, since the erase invalidates references into the list. The sub-menu is destroyed only
  // on request; after RemoveMenu its handle stays usable and is the caller's to destroy.
  const Item item = m->items[static_cast<std::size_t>(at)];
  m->items.erase(m->items.begin() + at);
  if (destroy && (item.flags & MF_POPUP)) DestroyLocked(reinterpret_cast<HMENU>(item.id));
  return TRUE;
}

// What the owner draws for an owner-drawn item, in one state.
std::shared_ptr<plat::GdiSurface> DrawItem(HWND owner, HMENU menu, const Item& item, const MEASUREITEMSTRUCT& size,
                                           UINT state) {
  // An owner that left the measured size at 0 still gets a surface of one pixel each way.
  auto surface = plat::GdiSurface::Create(std::max<int>(static_cast<int>(size.itemWidth), 1),
                                          std::max<int>(static_cast<int>(size.itemHeight), 1));
  HDC dc = plat::CreateSurfaceDC(surface);
  DRAWITEMSTRUCT draw{ODT_MENU,
                      0,
                      static_cast<UINT>(item.id),
                      ODA_DRAWENTIRE,
                      state,
                      reinterpret_cast<HWND>(menu),
                      dc,
                      RECT{0, 0, static_cast<LONG>(size.itemWidth), static_cast<LONG>(size.itemHeight)},
                      item.data};
  // SendMessage returns after the owner has handled the message, so `draw` can live on the stack
  // and the device context can go right after.
  SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
  DeleteDC(dc);
  return surface;
}

// The presenter's view of a menu; owner-drawn items are measured and drawn
// by the owner (with the lock released: the owner may use menus).
std::vector<plat::PopupMenuItem> Describe(HMENU menu, HWND owner) {
  // Works on a copy of the items, so changes the owner makes while it measures and draws do not
  // disturb the loop.
  std::vector<Item> items;
  {
    std::lock_guard lock(g_mutex);
    if (Menu* m = FindLocked(menu)) items = m->items;
  }
  std::vector<plat::PopupMenuItem> out;
  for (const Item& item : items) {
    plat::PopupMenuItem described;
    described.flags = item.flags;
    described.id = item.id;
    described.text = item.text;
    if (item.flags & MF_POPUP) {
      // The stored id is a menu handle here, not a command, so it is not passed on as one.
      described.id = 0;
      described.submenu = Describe(reinterpret_cast<HMENU>(item.id), owner);
    } else if (item.flags & MF_OWNERDRAW) {
      // Width and height start at 0 and are filled in by the owner's answer.
      MEASUREITEMSTRUCT size{ODT_MENU, 0, static_cast<UINT>(item.id), 0, 0, item.data};
      SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&size));
      const UINT disabled = (item.flags & MF_GRAYED) ? ODS_GRAYED : (item.flags & MF_DISABLED) ? ODS_DISABLED : 0;
      const UINT checked = (item.flags & MF_CHECKED) ? ODS_CHECKED : 0;
      described.picture = DrawItem(owner, menu, item, size, disabled | checked);
      // Both looks are rendered up front, so highlighting an item needs no further call to the
      // owner.
      described.selectedPicture = DrawItem(owner, menu, item, size, disabled | checked | ODS_SELECTED);
    }
    out.push_back(std::move(described));
  }
  return out;
}

Item MakeItem(UINT flags, UINT_PTR id, const char* item) {
  Item made;
  // MF_BYPOSITION only says how the insert position was meant; kept, it would show up in
  // GetMenuState.
  made.flags = flags & ~MF_BYPOSITION;
  made.id = id;
  // For an owner-drawn item the pointer is stored as a plain value and handed back in item.data,
  // so what it points to must outlive its use by the owner. Text is copied.
  if (flags & MF_OWNERDRAW)
    made.data = reinterpret_cast<ULONG_PTR>(item);
  else if (!(flags & MF_SEPARATOR) && item)
    made.text = item;
  return made;
}

}  // namespace

HMENU CreatePopupMenu() { return Create(); }
HMENU CreateMenu() { return Create(); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lock(g_mutex);
  if (!FindLocked(menu)) return FALSE;
  // Takes the whole tree of sub-menus along; their handles are invalid afterwards too.
  DestroyLocked(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard lock(g_mutex);
  return FindLocked(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* item) {
  std::lock_guard lock(g_mutex);
  Menu* m = FindLocked(menu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(flags, id, item));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item) {
  std::lock_guard lock(g_mutex);
  Menu* m = FindLocked(menu);
  if (!m) return FALSE;
  HMENU owner = menu;
  // By position, past the end (or -1) appends; by command, before that item.
  int at = (flags & MF_BYPOSITION) ? static_cast<int>(std::min<std::size_t>(position, m->items.size()))
                                   : Locate(menu, position, flags, &owner);
  // An unknown command appends to `menu` itself; the owner is reset because the failed search may
  // have moved it. By position, 7 in a menu of three items already became 3 above.
  if (at < 0) {
    owner = menu;
    at = static_cast<int>(m->items.size());
  }
  Menu* target = FindLocked(owner);
  target->items.insert(target->items.begin() + at, MakeItem(flags, id, item));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(g_mutex);
  const Menu* m = FindLocked(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lock(g_mutex);
  const Menu* m = FindLocked(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const Item& item = m->items[static_cast<std::size_t>(position)];
  // A sub-menu has no command, so it answers -1 just like a bad position.
  return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard lock(g_mutex);
  const Menu* m = FindLocked(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
  const Item& item = m->items[static_cast<std::size_t>(position)];
  return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  return WithItem(menu, item, flags, [](Item& it) { return it.flags; });
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  std::string text;
  // The text is copied out under the lock; the 0 returned by the lambda only tells "found" from
  // -1.
  if (WithItem(menu, item, flags, [&](Item& it) {
        text = it.text;
        return 0u;
      }) == static_cast<UINT>(-1))
    return 0;
  // Without a buffer the answer is the full length, not counting the terminator.
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  // One byte is kept for the terminator: "&Close" with size 4 gives "&Cl" and returns 3.
  const int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  return n;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  // `enable` serves twice: its MF_BYPOSITION bit steers the lookup, its grey and disabled bits
  // become the new state. With neither set the item is enabled; the previous bits are returned.
  return WithItem(menu, item, enable, [&](Item& it) {
    const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
  });
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  // Same double use of `check`; other flags of the item stay as they were.
  return WithItem(menu, item, check, [&](Item& it) {
    const UINT old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
  });
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  // Sent before the items are described, so what the owner changes in reply is what gets shown.
  SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  plat::PopupMenuCall call;
  call.owner = owner;
  call.x = x;
  call.y = y;
  call.flags = flags;
  call.items = Describe(menu, owner);
  plat::UiPresenter* presenter = plat::GetUiPresenter();
  // Without a presenter nothing is chosen, yet the owner still gets the closing message below.
  UINT_PTR chosen = presenter ? presenter->trackPopupMenu(call) : 0;
  // A disabled or greyed item cannot be chosen.
  const UINT state = chosen ? GetMenuState(menu, static_cast<UINT>(chosen), MF_BYCOMMAND) : static_cast<UINT>(-1);
  // -1 has every bit set, so it must be ruled out first; otherwise a command not found in the menu
  // would count as disabled.
  if (state != static_cast<UINT>(-1) && (state & (MF_DISABLED | MF_GRAYED))) chosen = 0;
  SendMessage(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // The result is the command itself, 0 for none, and no WM_COMMAND follows.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  // Posted rather than sent, so the owner handles the command from its queue, after
  // WM_UNINITMENUPOPUP.
  if (chosen && !(flags & TPM_NONOTIFY))
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  // The window's record is used on the GUI thread only here; other threads wait for the answer.
  if (plat::ui::OffGuiThread()) return plat::ui::OnGui([&] { return GetSystemMenu(hwnd, revert); });
  plat::ui::UiWindow* record = plat::ui::Record(hwnd);
  if (!record) return nullptr;
  // Reverting drops the window's menu and returns null; the next call without `revert` builds a
  // fresh one.
  if (revert) {
    if (record->systemMenu) DestroyMenu(record->systemMenu);
    record->systemMenu = nullptr;
    return nullptr;
  }
  // Built on first request and kept, so items a caller adds are still there when the menu is
  // shown.
  if (!record->systemMenu) {
    record->systemMenu = CreatePopupMenu();
    AppendMenu(record->systemMenu, MF_STRING, SC_CLOSE, "&Close");
  }
  return record->systemMenu;
}

namespace plat::ui {

void ShowSystemMenu(HWND hwnd, int x, int y) {
  // Null for an unknown window; TrackPopupMenu then returns FALSE and nothing is sent.
  const HMENU menu = GetSystemMenu(hwnd, FALSE);
  const auto chosen = static_cast<UINT_PTR>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, hwnd, nullptr));
  // The window may have been destroyed while its menu was open. The point travels as x in the low
  // word and y in the high word.
  if (chosen && IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, chosen, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace plat::ui
