// Tool tips. The tip shows (a QToolTip) once the mouse has rested on a tool
// for the initial delay; a button press or leaving the tool hides it. The
// tool tip window is visible while its tip shows.
#include <cstring>

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

// Keeps a list of tools, finds the one under the mouse and shows its text after a delay. Mouse
// input comes in two ways, through TTM_RELAYEVENT or through an event filter on the windows of
// TTF_SUBCLASS tools, and both end in mouse(). That method makes the tool under the point current
// and starts the timer, whose timeout calls show(). pop() undoes all of this: it stops the timer,
// forgets the current tool and hides the tip.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::string text;
  LPARAM lParam = 0;
};

class ToolTip : public Control, public QObject {
 public:
  explicit ToolTip(HWND hwnd) : hwnd_(hwnd) {
    timer_.setSingleShot(true);
    timer_.setInterval(500);
    QObject::connect(&timer_, &QTimer::timeout, &guard_, [this] { show(); });
  }

  bool handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* info = reinterpret_cast<TOOLINFO*>(lParam);
    *result = 0;
    switch (message) {
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) pop();
        return true;
      case TTM_SETDELAYTIME:
        // Only the initial delay has an effect, in milliseconds from the low word; other delay
        // types are accepted and ignored.
        if (wParam == TTDT_INITIAL) timer_.setInterval(std::max(static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam))), 0));
        return true;
      case TTM_ADDTOOL: {
        if (!info) return true;
        Tool tool{info->uFlags, info->hwnd, info->uId, info->rect, info->lpszText ? info->lpszText : "", info->lParam};
        // The window has to be filtered here, since the owner of such a tool need not relay its
        // mouse events.
        if (tool.flags & TTF_SUBCLASS) watch(tool);
        tools_.push_back(tool);
        *result = TRUE;
        return true;
      }
      case TTM_DELTOOL:
        if (Tool* tool = find(info)) {
          if (current_ == tool - tools_.data()) pop();
          tools_.erase(tools_.begin() + (tool - tools_.data()));
        }
        return true;
      case TTM_NEWTOOLRECT:
        if (Tool* tool = find(info)) tool->rect = info->rect;
        return true;
      case TTM_UPDATETIPTEXT:
        if (Tool* tool = find(info)) {
          tool->text = info->lpszText ? info->lpszText : "";
          // Text of a tip already on screen is replaced at once; otherwise the new text waits for
          // the next show().
          if (current_ == tool - tools_.data() && QToolTip::isVisible()) show();
        }
        return true;
      case TTM_GETTEXT:
        if (Tool* tool = find(info); tool && info->lpszText) std::strcpy(info->lpszText, tool->text.c_str());
        return true;
      case TTM_GETTOOLINFO:
        if (Tool* tool = find(info)) {
          fill(*tool, info);
          *result = TRUE;
        }
        return true;
      case TTM_GETTOOLCOUNT:
        *result = static_cast<LRESULT>(tools_.size());
        return true;
      case TTM_GETCURRENTTOOL:
        // The result is still 0 here, which says that there is no current tool.
        if (current_ < 0) return true;
        if (info) fill(tools_[static_cast<std::size_t>(current_)], info);
        *result = TRUE;
        return true;
      case TTM_SETMAXTIPWIDTH:
        return true;
      case TTM_POP:
        pop();
        return true;
      case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
          mouse(msg->hwnd, msg->message, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
        return true;
      default:
        return false;
    }
  }

 protected:
  // Mouse events of the windows of TTF_SUBCLASS tools.
  bool eventFilter(QObject* watched, QEvent* event) override {
    for (const Tool& tool : tools_) {
      if (!(tool.flags & TTF_SUBCLASS)) continue;
      QWidget* host = ExistingHostOf(tool.hwnd);
      // The mouse events may go to the host's focus proxy instead of the host, so either one
      // counts.
      if (!host || (watched != host && watched != host->focusProxy())) continue;
      const auto type = event->type();
      if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::Leave) {
        // Leaving is passed on as a move to a point outside the client area, so that hit() finds
        // no tool there and the tip goes away.
        POINT p{-1, -1};
        if (type != QEvent::Leave) {
          const QPoint local = static_cast<QMouseEvent*>(event)->position().toPoint();
          const QPoint inHost = static_cast<QWidget*>(watched)->mapTo(host, local);
          p = POINT{inHost.x(), inHost.y()};
        }
        // Any button is reported as the left one, because mouse() treats all button messages
        // alike.
        mouse(tool.hwnd, type == QEvent::MouseButtonPress ? WM_LBUTTONDOWN : WM_MOUSEMOVE, p);
      }
      // One match is enough: hit() searches all tools itself, and going on would deliver the same
      // event again for each further tool of this window.
      break;
    }
    return false;
  }

 private:
  // A tool is identified by window and id together. The pointer leads into tools_ and is good only
  // until a tool is added or removed.
  Tool* find(const TOOLINFO* info) {
    if (!info) return nullptr;
    for (Tool& tool : tools_)
      if (tool.hwnd == info->hwnd && tool.id == info->uId) return &tool;
    return nullptr;
  }

  static void fill(const Tool& tool, TOOLINFO* info) {
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->lParam = tool.lParam;
    if (info->lpszText) std::strcpy(info->lpszText, tool.text.c_str());
  }

  void watch(const Tool& tool) {
    if (HostWidget* host = HostOf(tool.hwnd)) {
      // Qt keeps a filter object only once per watched object, so several tools on one window do
      // not multiply the events.
      host->installEventFilter(this);
      if (host->focusProxy()) {
        // Without tracking, Qt sends moves only while a button is held, and resting the mouse on a
        // tool would go unnoticed.
        host->focusProxy()->setMouseTracking(true);
        host->focusProxy()->installEventFilter(this);
      }
    }
  }

  // The tool under a point of `hwnd`'s client area, -1 for none.
  int hit(HWND hwnd, POINT p) const {
    RECT client{};
    GetClientRect(hwnd, &client);
    for (std::size_t i = 0; i < tools_.size(); ++i) {
      const Tool& tool = tools_[i];
      // With TTF_IDISHWND the id is itself a window handle and the whole client area is the tool;
      // otherwise rect marks a part of the tool's window.
      const HWND window = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
      if (window != hwnd) continue;
      const RECT r = (tool.flags & TTF_IDISHWND) ? client : tool.rect;
      // Right and bottom are exclusive: a rect from 0 to 16 contains 15 but not 16. Where tools
      // overlap, the one added first wins.
      if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
    }
    return -1;
  }

  void mouse(HWND hwnd, UINT message, POINT p) {
    if (message != WM_MOUSEMOVE) {
      // The range runs over the down, up and double-click messages of the left, right and middle
      // buttons.
      if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) pop();
      return;
    }
    const int tool = active_ ? hit(hwnd, p) : -1;
    // Moves within the same tool neither restart the delay nor hide a tip that is showing.
    if (tool == current_) return;
    pop();
    // Must follow pop(), which resets current_ to -1.
    current_ = tool;
    if (tool >= 0) timer_.start();
  }

  void show() {
    if (current_ < 0 || !active_) return;
    const Tool& tool = tools_[static_cast<std::size_t>(current_)];
    // The tip is drawn by QToolTip; the tool tip window gets the text and visibility so that its
    // state matches what is on screen.
    SetWindowText(hwnd_, tool.text.c_str());
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    QToolTip::showText(QCursor::pos(), ToQt(tool.text), ExistingHostOf(tool.hwnd));
  }

  void pop() {
    timer_.stop();
    current_ = -1;
    if (IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
    QToolTip::hideText();
  }

  HWND hwnd_;
  std::vector<Tool> tools_;
  bool active_ = true;
  // Index into tools_, or -1. It is set when the mouse enters a tool, so it can name one whose tip
  // is still waiting for the timer.
  int current_ = -1;
  QTimer timer_;
};

LRESULT ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    UiWindow* record = Record(hwnd);
    // Answering WM_CREATE with -1 makes the window creation fail.
    if (!record || !OnGuiThread()) return -1;
    record->control = std::make_unique<ToolTip>(hwnd);
    return 0;
  }
  UiWindow* record = ExistingRecord(hwnd);
  LRESULT result = 0;
  if (record && record->control && record->control->handle(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The initialiser registers the window class during static initialisation; the value only gives it
// something to initialise.
const bool g_registered = [] {
  WNDCLASS wc{};
  wc.lpfnWndProc = &GuiThreadProc<&ToolTipProc>;
  wc.lpszClassName = TOOLTIPS_CLASS;
  RegisterClass(&wc);
  return true;
}();

}  // namespace
}  // namespace plat::ui
