/*
 * Drives a platform tool tip window by sending it TTM_ messages. Create makes the window and only
 * attaches to it, so its messages bypass this object's WindowProc, yet the destructor still
 * destroys it. A tool is known by its owner window and id together, so UpdateTipText needs the
 * same pair that AddTool was given.
 */
#include "gui/tooltip_ctrl.h"

#include "platform/messages/window.h"
#include "platform/ui/controls.h"

namespace {

TOOLINFO Tool(CWnd* owner, UINT_PTR id) {
  TOOLINFO info{};
  info.cbSize = sizeof info;
  info.hwnd = owner ? owner->m_hWnd : nullptr;
  info.uId = id;
  return info;
}

}  // namespace

CToolTipCtrl::~CToolTipCtrl() {
  // The window may already have gone with its owner; an attached object is not told and keeps the
  // old handle, hence the IsWindow test.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  if (m_hWnd) return FALSE;
  const HWND hwnd = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP | style, 0, 0, 0, 0,
                                   parent ? parent->m_hWnd : nullptr, nullptr, nullptr, nullptr);
  return hwnd ? Attach(hwnd) : FALSE;
}

BOOL CToolTipCtrl::AddTool(CWnd* owner, const char* text, const RECT* rect, UINT_PTR id) {
  TOOLINFO info = Tool(owner, id);
  if (rect)
    info.rect = *rect;
  else if (owner)
    owner->GetClientRect(&info.rect);
  info.lpszText = const_cast<char*>(text ? text : "");
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* owner, UINT_PTR id) {
  TOOLINFO info = Tool(owner, id);
  info.lpszText = const_cast<char*>(text ? text : "");
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::GetToolCount() const { return m_hWnd ? static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)) : 0; }

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }

void CToolTipCtrl::RelayEvent(const MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
