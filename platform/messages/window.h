// Windows: classes, creation and destruction, the window's own data, lookup.
//
// A window belongs to the thread that created it: its procedure runs on that
// thread only (messages sent from other threads are handed over, see
// message_queue.h), only that thread may destroy it, and when the thread
// ends its windows are destroyed without further messages. A window's id
// fits in 32 bits (IdFromHwnd) and is not handed out again for a long time
// after the window is destroyed, so a stale handle fails cleanly.
//
// The data of a window (text, user data, style, size, parent) may be read and
// written from any thread.
#pragma once

#include "platform/messages/msg_types.h"

// Classes are process-wide and named without regard to case. Registering a
// name that exists fails (0) and leaves the existing class in place.
ATOM RegisterClass(const WNDCLASS* wc);
// Fails while windows of the class exist.
BOOL UnregisterClass(const char* className, HINSTANCE instance);

// Sends WM_NCCREATE (FALSE cancels), WM_CREATE (-1 cancels, the window is then
// destroyed) and WM_SIZE; a child then gets WM_MOVE and, unless it has
// WS_EX_NOPARENTNOTIFY, its parent (and theirs on up, through children
// without that style) WM_PARENTNOTIFY (WM_CREATE, its id; lParam the
// child). Then the window is shown when WS_VISIBLE was given. A window
// without WS_CHILD given a parent is owned by it: it stays a top-level
// window.
// The window has no frame: width and height are its client size
// (CW_USEDEFAULT gives 0). For a WS_CHILD window `menu` is its control id.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
inline HWND CreateWindow(const char* className, const char* windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// Destroys the windows it owns first (newest first); then sends WM_DESTROY
// to the window and to its children and theirs (in creation order, every one
// of them still in place meanwhile), then WM_NCDESTROY, children before
// their parents; kills the windows' timers and drops the messages posted to
// them. Only the thread that owns a window may destroy it (FALSE otherwise);
// a child or owned window of another thread loses its parent instead.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Handles WM_NCCREATE (TRUE), WM_CLOSE (destroys the window), WM_SETTEXT,
// WM_GETTEXT and WM_GETTEXTLENGTH; anything else gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// SetWindowText sends WM_SETTEXT. GetWindowText sends WM_GETTEXT to a window of
// the calling thread and reads the stored text of any other window (so a
// lookup never blocks on a busy thread). Both count bytes; the copy is cut
// to size - 1 bytes and always terminated.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
int GetClassName(HWND hwnd, char* buffer, int size);

// GWLP_USERDATA, GWLP_WNDPROC, GWLP_ID, GWLP_HINSTANCE, GWL_STYLE, GWL_EXSTYLE;
// GWLP_HWNDPARENT can be read only. Setters return the previous value.
// An index of 0 or more is a byte offset into the window's extra bytes (its
// class's cbWndExtra, zero at creation): the LONG_PTR calls read and write 8
// bytes there, the LONG calls 4; a range outside them reads 0 and writes
// nothing.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);

HWND GetParent(HWND hwnd);
// TRUE when `hwnd` is a child (or a child's child...) of `parent`.
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int controlId);
int GetDlgCtrlID(HWND hwnd);
// The thread that owns the window (0 for no window); *processId gets getpid().
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Returns TRUE when the window was disabled before. Sends WM_ENABLE on a change.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Returns TRUE when the window was visible before. Sends WM_SHOWWINDOW on a
// change. A window is visible when it and all its parents have WS_VISIBLE.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);

// The client rectangle is (0, 0, width, height). SetClientSize sends WM_SIZE
// (SIZE_RESTORED, width, height) when the size changes.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL SetClientSize(HWND hwnd, int width, int height);

// Top-level windows (not WS_CHILD, owned ones too) of every thread of the
// process, newest first. Class and title compare without regard to case; a null argument
// matches any. EnumWindows returns FALSE when the callback stopped it.
HWND FindWindow(const char* className, const char* windowName);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// The children of `parent` and theirs, each child followed by its own, in
// creation order. FALSE when the callback stopped it.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
// Relations: GW_CHILD the first child; GW_HWNDFIRST / LAST / NEXT / PREV
// among the window's siblings (children in creation order, top-level windows
// newest first); GW_OWNER the owner of a top-level window.
HWND GetWindow(HWND hwnd, UINT relation);
// Moves the window under another parent (null: none); returns the old one.
HWND SetParent(HWND child, HWND newParent);
// Named values kept with a window; names compare without regard to case.
// RemoveProp returns the value it removed.
BOOL SetProp(HWND hwnd, const char* name, HANDLE data);
HANDLE GetProp(HWND hwnd, const char* name);
HANDLE RemoveProp(HWND hwnd, const char* name);

namespace plat {

// Slots through which other modules attach their own data to a window (the
// drawing layer keeps a window's screen image there). A module registers its
// slot once; `release` is called on the owning thread with the data when the
// window is destroyed (after WM_NCDESTROY) or its thread ends. The layer does
// not guard the data: its owner does.
using WindowExtensionRelease = void (*)(HWND hwnd, void* data);
int RegisterWindowExtension(WindowExtensionRelease release);  // slot, or -1 when all are taken
BOOL SetWindowExtension(HWND hwnd, int slot, void* data);
void* GetWindowExtension(HWND hwnd, int slot);

// The position CreateWindowEx was given for the window (parent client or
// screen coordinates); the window layer above places the window there.
BOOL GetCreationPosition(HWND hwnd, POINT* position);

}  // namespace plat
