/*
 * Binds C++ objects to windows and routes window messages to virtual handlers. SubclassWindow
 * records the object in a map keyed by window handle and installs SubclassProc, which looks the
 * object up for each message, notes the message in current_ and calls WindowProc. A handler that
 * wants the earlier behaviour calls Default, which passes current_ on to the saved procedure. The
 * same map lets the input hook find objects for user input before dispatch. A mutex guards the map
 * but not the objects, and it is released before handlers run, so they may subclass or look up
 * windows themselves.
 */
#include "gui/wnd.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gui/menu.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/input_hook.h"
#include "platform/ui/window_paint.h"

namespace {

// The objects that subclassed windows.
std::mutex g_mutex;
// Built on first use, so it is ready whatever the order of static initialisation. Callers must
// hold g_mutex.
std::unordered_map<HWND, CWnd*>& Objects() {
  static std::unordered_map<HWND, CWnd*> objects;
  return objects;
}

// Offers user input to the objects of the target window and its parents.
BOOL WalkPreTranslate(MSG* msg) {
  // Goes from the target outwards, so a child's object can take a key before its dialog's object
  // sees it; windows without an object are skipped.
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd))
    if (CWnd* object = CWnd::FromHandlePermanent(hwnd))
      if (object->PreTranslateMessage(msg)) return TRUE;
  return FALSE;
}

// The comma expression installs the hook during static initialisation; the bool is there only to
// carry it.
const bool g_inputHook = (plat::ui::SetInputHook(&WalkPreTranslate), true);

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CObject)

CWnd::~CWnd() {
  // Only a subclassed window is released; one that was merely attached is left as it is.
  if (oldProc_) UnsubclassWindow();
}

BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  if (oldProc_) return UnsubclassWindow();
  HWND hwnd = m_hWnd;
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!::IsWindow(hwnd) || m_hWnd) return FALSE;
  {
    std::lock_guard lock(g_mutex);
    // emplace refuses a window that another object already has. The entry must exist before the
    // procedure is swapped, because SubclassProc sends messages for unknown handles straight to
    // DefWindowProc.
    if (!Objects().emplace(hwnd, this).second) return FALSE;
  }
  m_hWnd = hwnd;
  // The object takes the messages first, so that what PreSubclassWindow
  // sends to the window (its font, a repaint) reaches the object's handlers.
  oldProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(int id, HWND parent) { return SubclassWindow(GetDlgItem(parent, id)); }

HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return nullptr;
  // The old procedure goes back only while SubclassProc is still the current one; otherwise this
  // would cut off whoever subclassed the window later.
  if (oldProc_ && ::IsWindow(hwnd) &&
      GetWindowLongPtr(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc))
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
  {
    std::lock_guard lock(g_mutex);
    auto it = Objects().find(hwnd);
    // An object that is only attached can get here with a handle that another object subclassed,
    // and that object's entry must stay.
    if (it != Objects().end() && it->second == this) Objects().erase(it);
  }
  oldProc_ = nullptr;
  m_hWnd = nullptr;
  return hwnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  auto it = Objects().find(hwnd);
  return it == Objects().end() ? nullptr : it->second;
}

LRESULT CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandlePermanent(hwnd);
  if (!self) return ::DefWindowProc(hwnd, message, wParam, lParam);
  // A handler may send its own window another message, which re-enters here. Putting the outer
  // message back afterwards keeps a later Default() in the outer handler from forwarding the inner
  // one.
  const Current saved = self->current_;
  self->current_ = Current{message, wParam, lParam};
  const LRESULT result = self->WindowProc(message, wParam, lParam);
  // Tested after WindowProc, so the earlier procedure still receives WM_NCDESTROY through oldProc_
  // before it is cleared.
  if (message == WM_NCDESTROY) {
    // The window is gone: the object lets it go.
    self->UnsubclassWindow();
    return result;
  }
  self->current_ = saved;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      // Cleared before painting, so an Invalidate made inside OnPaint can post a new request.
      paintPosted_ = false;
      OnPaint();
      return 0;
    case WM_ERASEBKGND: {
      CDC dc(reinterpret_cast<HDC>(wParam));
      return OnEraseBkgnd(&dc);
    }
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
             HIWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_INITMENUPOPUP:
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
      // Owner-drawn items of the kit's menus are measured and drawn by them.
      return CMenu::HandleOwnerMessage(message, wParam, lParam) ? TRUE : Default();
    default:
      return Default();
  }
}

LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An attached object has no earlier procedure, so its messages get the platform's default
  // handling instead.
  if (oldProc_) return CallWindowProc(oldProc_, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
HWND CWnd::GetParent() const { return ::GetParent(m_hWnd); }
BOOL CWnd::GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLong(m_hWnd, GWL_STYLE)); }
BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }

CString CWnd::GetWindowText() const {
  // One extra character holds the terminator: a 5 character title gets a buffer of 6, and the
  // resize below trims it to the length actually copied.
  std::string text(static_cast<std::size_t>(std::max(GetWindowTextLength(m_hWnd), 0)) + 1, '\0');
  const int length = ::GetWindowText(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return CString(std::move(text));
}

BOOL CWnd::SetWindowText(const char* text) { return ::SetWindowText(m_hWnd, text); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return m_hWnd ? ::SetTimer(m_hWnd, id, elapseMs, nullptr) : 0; }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::SetFont(const CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw ? TRUE : FALSE);
}

HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

void CWnd::Invalidate(BOOL erase) {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, erase);
  // A standard control's host repaints only the control's own look, so a
  // subclassed window is sent WM_PAINT for what the object draws itself.
  // Repeated requests before it paints fold into one.
  if (oldProc_ && !paintPosted_) paintPosted_ = PostMessage(WM_PAINT) != FALSE;
}

BOOL CWnd::UpdateWindow() {
  if (!m_hWnd) return FALSE;
  // Sent rather than posted, so painting is done before this returns.
  if (paintPosted_) SendMessage(WM_PAINT);
  return ::UpdateWindow(m_hWnd);
}
