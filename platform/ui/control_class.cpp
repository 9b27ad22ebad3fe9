// The window procedure that all standard controls share, and their classes.
#include <algorithm>
#include <map>
#include <string>

#include <QFont>
#include <QWidget>

#include "platform/base/cp1252.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

// The controls whose keys, mouse buttons and focus changes pass through
// their window procedures.
bool RoutesInput(HWND hwnd) {
  char className[32];
  GetClassName(hwnd, className, sizeof className);
  for (const char* name : {WC_EDIT, RICHEDIT_CLASS, WC_BUTTON, WC_LISTBOX, WC_STATIC})
    if (CompareNoCase1252(className, name) == 0) return true;
  return false;
}

// A control keeps the font it is given and shows its text in it, in the
// family that text output uses for the font; null gives the widget its
// default font back.
void SetControlFont(UiWindow& record, HFONT font) {
  record.font = font;
  QWidget* widget = record.control ? record.control->widget() : nullptr;
  if (widget) widget->setFont(QtFontOf(font));
}

// One procedure per class: the factory is a template argument.
template <ControlFactory make>
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto& create = *reinterpret_cast<const CREATESTRUCT*>(lParam);
    UiWindow* record = Record(hwnd);
    if (!record || !OnGuiThread()) return -1;
    record->x = create.x == CW_USEDEFAULT ? 0 : create.x;
    record->y = create.y == CW_USEDEFAULT ? 0 : create.y;
    HostWidget* host = HostOf(hwnd);
    if (!host) return -1;
    record->control = make(hwnd, create);
    host->setContent(record->control->widget());
    if (UiWindow* parent = Record(GetParent(hwnd))) parent->children.push_back(hwnd);
    if (RoutesInput(hwnd)) RouteControlInput(hwnd);
    SyncHost(hwnd);
    return 0;
  }
  UiWindow* record = ExistingRecord(hwnd);
  LRESULT result = 0;
  if (record && record->control && record->control->handle(hwnd, message, wParam, lParam, &result)) {
    if (message == WM_SETTEXT) ControlRedrawn(hwnd);
    return result;
  }
  if (record && record->routesInput && IsControlInputMessage(message)) {
    HandOnControlInput(hwnd, message, wParam, lParam);
    // A right click asks the control for its context menu, at the screen
    // point of the click.
    if (message == WM_RBUTTONUP && IsWindow(hwnd)) {
      POINT point{static_cast<short>(LOWORD(static_cast<DWORD>(lParam))),
                  static_cast<short>(HIWORD(static_cast<DWORD>(lParam)))};
      ClientToScreen(hwnd, &point);
      SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(point.x, point.y));
    }
    return 0;
  }
  switch (message) {
    case WM_SETFONT:
      if (record) SetControlFont(*record, reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETFONT:
      return record ? reinterpret_cast<LRESULT>(record->font) : 0;
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_SIZE:
    case WM_MOVE:
    case WM_SETTEXT:
      result = DefWindowProc(hwnd, message, wParam, lParam);
      SyncHost(hwnd);
      return result;
    case WM_DESTROY:
      if (UiWindow* parent = ExistingRecord(GetParent(hwnd))) std::erase(parent->children, hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

template <ControlFactory make>
void Register(const char* name) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &GuiThreadProc<&ControlProc<make>>;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace
}  // namespace plat::ui

namespace plat {

BOOL RegisterStandardControls() {
  static const bool registered = [] {
    using namespace plat::ui;
    Register<&MakeStatic>(WC_STATIC);
    Register<&MakeButton>(WC_BUTTON);
    Register<&MakeEdit>(WC_EDIT);
    Register<&MakeListBox>(WC_LISTBOX);
    Register<&MakeTabControl>(WC_TABCONTROL);
    Register<&MakeProgressBar>(PROGRESS_CLASS);
    Register<&MakeListView>(WC_LISTVIEW);
    Register<&MakeSlider>(TRACKBAR_CLASS);
    Register<&MakeTree>(WC_TREEVIEW);
    Register<&MakeRichEdit>(RICHEDIT_CLASS);
    Register<&MakeScrollBar>(WC_SCROLLBAR);
    return true;
  }();
  return registered ? TRUE : FALSE;
}

namespace {
// The classes exist as soon as the library is loaded.
const BOOL g_registered = RegisterStandardControls();
}  // namespace

}  // namespace plat
