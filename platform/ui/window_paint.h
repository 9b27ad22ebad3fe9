// Repainting windows, the mouse cursor and the keyboard focus.
#pragma once

#include "platform/base/msgbox.h"
#include "platform/messages/msg_types.h"

// Asks the window to be painted again: a window gets WM_PAINT through its
// queue (PeekMessage / GetMessage return it once nothing else waits) and
// its host then shows what it drew; a standard control shows its own look
// again. The rectangle and the erase flag are accepted; the whole window
// repaints.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Repaints now what InvalidateRect asked for.
BOOL UpdateWindow(HWND hwnd);

// The system cursors (LoadCursor with a null instance).
inline const char* const IDC_ARROW = reinterpret_cast<const char*>(32512);
inline const char* const IDC_IBEAM = reinterpret_cast<const char*>(32513);
inline const char* const IDC_WAIT = reinterpret_cast<const char*>(32514);
inline const char* const IDC_CROSS = reinterpret_cast<const char*>(32515);
inline const char* const IDC_UPARROW = reinterpret_cast<const char*>(32516);
inline const char* const IDC_SIZENWSE = reinterpret_cast<const char*>(32642);
inline const char* const IDC_SIZENESW = reinterpret_cast<const char*>(32643);
inline const char* const IDC_SIZEWE = reinterpret_cast<const char*>(32644);
inline const char* const IDC_SIZENS = reinterpret_cast<const char*>(32645);
inline const char* const IDC_SIZEALL = reinterpret_cast<const char*>(32646);
inline const char* const IDC_NO = reinterpret_cast<const char*>(32648);
inline const char* const IDC_HAND = reinterpret_cast<const char*>(32649);

// A system cursor; null for any other name (there are no cursor resources).
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
// Sets the cursor of the window the mouse is over (called while handling
// WM_SETCURSOR, on whichever thread owns the window); returns the previous
// one. Null hides it.
HCURSOR SetCursor(HCURSOR cursor);
// Screen position of the mouse.
BOOL GetCursorPos(POINT* point);

// Gives the window (a control: its Qt widget) the keyboard focus and
// activates its top-level window; returns the window that had the focus.
// The focus change itself arrives as WM_KILLFOCUS / WM_SETFOCUS (a control
// reports it to its parent, an edit as EN_KILLFOCUS / EN_SETFOCUS) once
// the Qt window is active.
HWND SetFocus(HWND hwnd);
// The window that has the keyboard focus, or null. On a thread other than
// the GUI thread: only when that window belongs to the calling thread.
HWND GetFocus();
// GetActiveWindow (platform/base/msgbox.h) answers, while this module is
// loaded, the top-level window whose Qt window is active.
