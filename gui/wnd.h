// The kit's window object: a C++ object bound to a platform window.
//
// A CWnd either wraps a window (Attach: the object only names it) or
// subclasses it (SubclassWindow: the window's messages go through the
// object's WindowProc first, and Default() hands the current message to the
// procedure the window had before). Handlers are virtual functions that
// WindowProc dispatches to; each one defaults to Default(). A subclassed
// window is let go when it is destroyed or when the object is.
//
// Invalidate asks the window to be painted again; a subclassed window also
// gets one WM_PAINT once its thread runs its messages.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/runtime_class.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/messages/msg_types.h"

class VGX_API CWnd : public CObject {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT

  // Names a window without taking its messages.
  BOOL Attach(HWND hwnd);
  HWND Detach();
  // Takes the window's messages; calls PreSubclassWindow first. FALSE when
  // the window does not exist or another object has it already.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(int id, HWND parent);
  HWND UnsubclassWindow();
  // The object that subclassed the window, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);

  virtual BOOL DestroyWindow();
  // User input (keys, mouse buttons) for this window or one of its
  // children, before it is dispatched: the kit asks the target's object and
  // then those of its parents in turn; TRUE drops the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Makes a window (null class: the kit's default window class, whose
  // procedure is DefWindowProc) and subclasses it. The platform has no child
  // pop-ups: WS_POPUP with WS_CHILD makes a pop-up owned by the parent,
  // placed in screen coordinates.
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  int GetDlgCtrlID() const;
  HWND GetParent() const;
  BOOL GetClientRect(RECT* rect) const;
  CString GetWindowText() const;
  BOOL SetWindowText(const char* text);
  DWORD GetStyle() const;
  BOOL IsWindow() const;
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
  BOOL KillTimer(UINT_PTR id);
  void SetFont(const CFont* font, BOOL redraw = TRUE);
  HFONT GetFont() const;
  // `erase` is kept for callers: the whole window is always repainted.
  void Invalidate(BOOL erase = TRUE);
  // Paints now what Invalidate asked for: a subclassed window with a paint
  // pending is sent WM_PAINT at once (the posted one repaints the same).
  BOOL UpdateWindow();

 protected:
  // Called when a window was just subclassed, before anything else reaches
  // the object.
  virtual void PreSubclassWindow() {}
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The current message to the procedure the window had before.
  LRESULT Default();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  virtual void OnPaint() { Default(); }
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDestroy() { Default(); }

 private:
  struct Current {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  static LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC oldProc_ = nullptr;
  Current current_;
  bool paintPosted_ = false;
};
