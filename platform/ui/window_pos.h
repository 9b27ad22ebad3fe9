// Window positions.
//
// A window's position is kept by this layer: a child's is relative to its
// parent's client area, a top-level window's is on the screen. Windows have
// no frame, so the window rectangle and the client area have the same size.
// Positions are kept with the window's host on the GUI thread; calls from
// other threads are handed to it.
#pragma once

#include "platform/messages/msg_types.h"

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline const HWND HWND_TOP = nullptr;

// Sends WM_MOVE (client position) when the position changes and WM_SIZE
// when the size changes.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Position and size as MoveWindow; SWP_SHOWWINDOW / SWP_HIDEWINDOW show or
// hide; HWND_TOP (or any insert-after window) raises the window above its
// siblings unless SWP_NOZORDER is given.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// In screen coordinates.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
// The deepest visible, enabled window whose rectangle holds the screen
// point: among top-level windows the newest, among children the last
// created; a disabled child gives its parent. Null when no window is there.
HWND WindowFromPoint(POINT point);
