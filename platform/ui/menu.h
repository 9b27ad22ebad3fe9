// Menus and pop-up menus.
//
// A menu is a list of items: strings, separators, sub-menus and owner-drawn
// items (whose owner measures them with WM_MEASUREITEM and draws them with
// WM_DRAWITEM into an image the menu then shows). TrackPopupMenu shows a
// pop-up menu through the UI presenter (presenters.h) and tells the owner
// which command was chosen.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/messages/msg_types.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

inline constexpr UINT WM_UNINITMENUPOPUP = 0x0125;

// lParam of WM_MEASUREITEM: the owner fills in the size.
struct MEASUREITEMSTRUCT {
  UINT CtlType;  // ODT_MENU, ODT_BUTTON ...
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};

HMENU CreatePopupMenu();
HMENU CreateMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// `item` is the text, or for MF_OWNERDRAW the item data; `id` is the
// command, or with MF_POPUP the sub-menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item);
// DeleteMenu destroys a sub-menu it removes; RemoveMenu keeps it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

int GetMenuItemCount(HMENU menu);  // -1 for no menu
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a sub-menu or nothing
HMENU GetSubMenu(HMENU menu, int position);
// The item's MF_ flags, -1 for no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// Both return the previous state of the item, -1 for no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);

// WM_SYSCOMMAND commands (the low four bits are the system's own).
inline constexpr UINT SC_CLOSE = 0xF060;

// The window's system menu (created with a "Close" item, SC_CLOSE, on first
// use); `revert` drops the window's changes and returns null. Alt+Space in
// a top-level window with WS_SYSMENU shows it; the choice arrives as
// WM_SYSCOMMAND with the item's command. A dialog closes on SC_CLOSE.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Sends the owner WM_INITMENUPOPUP, measures and draws the owner-drawn
// items, shows the menu at (x, y) on the screen and waits for a choice.
// With TPM_RETURNCMD it returns the chosen command (0: none); otherwise it
// posts WM_COMMAND with the command to the owner (not with TPM_NONOTIFY)
// and returns TRUE.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
