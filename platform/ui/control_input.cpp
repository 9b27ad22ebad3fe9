// Input of the standard controls through their window procedures.
//
// Qt hands keys, mouse buttons and focus changes straight to a control's Qt
// widget. For edits, rich edits, buttons, list boxes and statics an
// application-wide filter stops such an event and sends the window the
// messages it stands for (WM_KEYDOWN, WM_CHAR for each character, WM_KEYUP;
// WM_xBUTTONDOWN / UP / DBLCLK; WM_SETFOCUS / WM_KILLFOCUS). The control's
// own procedure, when the message reaches it, hands the event on to the Qt
// widget; so the input hook and then a subclass see each message first and
// may change or swallow it. A message sent by the program (WM_CHAR '5')
// acts as typed input does. While another window holds the mouse capture,
// moves over such a control go to that window instead.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/base/cp1252.h"
#include "platform/messages/capture.h"
#include "platform/ui/input_hook.h"
#include "platform/ui/internal.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

// A Qt event stopped on its way to a control, while its messages run.
struct StoppedEvent {
  HWND hwnd;
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;  // a copy to hand on
  bool handedOn = false;
};
thread_local std::vector<StoppedEvent*> t_stopped;
// The event being handed on: the filter lets it pass.
thread_local const QEvent* t_passing = nullptr;

// The window of a routed control whose widget (or a widget inside it)
// `watched` is; null otherwise.
HWND RoutedControlOf(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || dynamic_cast<HostWidget*>(widget)) return nullptr;
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    auto* host = dynamic_cast<HostWidget*>(w);
    if (!host) continue;
    if (!host->hwnd() || !host->content() || !(host->content() == widget || host->content()->isAncestorOf(widget)))
      return nullptr;
    const UiWindow* record = ExistingRecord(host->hwnd());
    return record && record->routesInput ? host->hwnd() : nullptr;
  }
  return nullptr;
}

void Deliver(QObject* receiver, QEvent* event) {
  const QEvent* previous = t_passing;
  t_passing = event;
  QCoreApplication::sendEvent(receiver, event);
  t_passing = previous;
}

// Hands the stopped event on when `matches` says the message is the one it
// stands for; true when it did.
template <typename Match>
bool HandOnStopped(HWND hwnd, Match&& matches) {
  for (auto it = t_stopped.rbegin(); it != t_stopped.rend(); ++it) {
    StoppedEvent& stopped = **it;
    if (stopped.hwnd != hwnd || stopped.handedOn || !matches(*stopped.event)) continue;
    stopped.handedOn = true;
    if (stopped.receiver) Deliver(stopped.receiver, stopped.event.get());
    return true;
  }
  return false;
}

UINT MouseMessage(const QMouseEvent& event) {
  UINT down;
  switch (event.button()) {
    case Qt::LeftButton: down = WM_LBUTTONDOWN; break;
    case Qt::RightButton: down = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: down = WM_MBUTTONDOWN; break;
    default: return 0;
  }
  if (event.type() == QEvent::MouseButtonRelease) return down + 1;
  if (event.type() == QEvent::MouseButtonDblClick) return down + 2;
  return down;
}

// The Qt key of a character typed as WM_CHAR.
int KeyOfChar(unsigned char c) {
  switch (c) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case ' ': return Qt::Key_Space;
    default: break;
  }
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  return Qt::Key_unknown;
}

// The Qt key of a virtual key that types no character (0 for others).
int KeyOfVirtualKey(WPARAM vk) {
  static constexpr int kKeys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,   Qt::Key_Home,   Qt::Key_Left,
                                  Qt::Key_Up,     Qt::Key_Right,    Qt::Key_Down,  Qt::Key_Insert, Qt::Key_Delete};
  for (int key : kKeys)
    if (VirtualKey(key) == vk) return key;
  return 0;
}

QWidget* ContentOf(HWND hwnd) {
  HostWidget* host = ExistingHostOf(hwnd);
  return host ? host->content() : nullptr;
}

// A button message the program sent: a mouse event at its point.
void SynthesizeMouse(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* content = ContentOf(hwnd);
  if (!content) return;
  const QPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  QWidget* target = content->childAt(point);
  if (!target) target = content;
  const int offset = static_cast<int>(message - WM_LBUTTONDOWN) % 3;
  const int first = static_cast<int>(message - WM_LBUTTONDOWN) / 3;
  const Qt::MouseButton button = first == 0 ? Qt::LeftButton : first == 1 ? Qt::RightButton : Qt::MiddleButton;
  const QEvent::Type type = offset == 0   ? QEvent::MouseButtonPress
                            : offset == 1 ? QEvent::MouseButtonRelease
                                          : QEvent::MouseButtonDblClick;
  Qt::MouseButtons buttons;
  if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
  if (wParam & MK_MBUTTON) buttons |= Qt::MiddleButton;
  const QPointF local = target->mapFrom(content, point);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
  Deliver(target, &event);
}

void SynthesizeKey(HWND hwnd, int key, const QString& text) {
  QWidget* content = ContentOf(hwnd);
  if (!content) return;
  QWidget* target = content->focusProxy() ? content->focusProxy() : content;
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  Deliver(target, &event);
}

// The control character a key typed with Control (and without Alt) stands
// for: Ctrl+A is 1 ... Ctrl+Z is 26; 0 for other keys.
char ControlCharacter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::AltModifier)) return 0;
  if (key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return 0;
  return static_cast<char>(key.key() - Qt::Key_A + 1);
}

class InputRouter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event == t_passing) return false;
    if (event->type() == QEvent::MouseMove) return MoveToCaptureHolder(watched, *event);
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        break;
      default:
        return false;
    }
    const HWND hwnd = RoutedControlOf(watched);
    if (!hwnd) return false;
    StoppedEvent stopped{hwnd, watched, std::unique_ptr<QEvent>(event->clone())};
    t_stopped.push_back(&stopped);
    SendMessages(hwnd, watched, *event);
    t_stopped.pop_back();
    return true;
  }

 private:
  // While another window holds the mouse capture, a move over a control
  // (whose Qt widget would take it) is that window's, in its client
  // coordinates. True when the move went there.
  static bool MoveToCaptureHolder(QObject* watched, const QEvent& event) {
    const HWND hwnd = RoutedControlOf(watched);
    if (!hwnd) return false;
    const HWND capture = GetCapture();
    if (!capture || capture == hwnd) return false;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QWidget* content = ContentOf(hwnd);
    const auto* widget = static_cast<const QWidget*>(watched);
    const QPoint local = content ? widget->mapTo(content, mouse.position().toPoint()) : mouse.position().toPoint();
    POINT at{local.x(), local.y()};
    ClientToScreen(hwnd, &at);
    ScreenToClient(capture, &at);
    SendMessage(capture, WM_MOUSEMOVE, MouseKeys(mouse.buttons(), mouse.modifiers()), PointParam(QPoint(at.x, at.y)));
    return true;
  }

  static void SendMessages(HWND hwnd, QObject* watched, const QEvent& event) {
    switch (event.type()) {
      case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (const WPARAM vk = VirtualKey(key.key())) SendInput(hwnd, WM_KEYDOWN, vk, 1);
        std::string characters = FromQt(key.text());
        if (const char control = ControlCharacter(key)) characters.assign(1, control);
        for (const char c : characters)
          if (IsWindow(hwnd)) SendInput(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
        // Keys that stand for no message at all (a dead key) still act.
        if (!VirtualKey(key.key()) && key.text().isEmpty()) HandOnStopped(hwnd, [](const QEvent&) { return true; });
        return;
      }
      case QEvent::KeyRelease:
        if (const WPARAM vk = VirtualKey(static_cast<const QKeyEvent&>(event).key()))
          SendInput(hwnd, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
        return;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        SendMessage(hwnd, event.type() == QEvent::FocusIn ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        return;
      default: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        const UINT message = MouseMessage(mouse);
        if (!message) {
          HandOnStopped(hwnd, [](const QEvent&) { return true; });
          return;
        }
        const QWidget* content = ContentOf(hwnd);
        const auto* widget = static_cast<const QWidget*>(watched);
        const QPoint point = content ? widget->mapTo(content, mouse.position().toPoint()) : mouse.position().toPoint();
        SendInput(hwnd, message, MouseKeys(mouse.buttons(), mouse.modifiers()), PointParam(point));
        return;
      }
    }
  }
};

}  // namespace

void RouteControlInput(HWND hwnd) {
  static InputRouter* router = [] {
    auto* r = new InputRouter();
    r->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(r);
    return r;
  }();
  (void)router;
  if (UiWindow* record = ExistingRecord(hwnd)) record->routesInput = true;
}

bool IsControlInputMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SETFOCUS ||
         message == WM_KILLFOCUS || (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

void HandOnControlInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto key = [](const QEvent& e) -> const QKeyEvent& { return static_cast<const QKeyEvent&>(e); };
  switch (message) {
    case WM_KEYDOWN:
      // A key that types a character acts through its WM_CHAR.
      if (HandOnStopped(hwnd, [&](const QEvent& e) {
            return e.type() == QEvent::KeyPress && VirtualKey(key(e).key()) == wParam && key(e).text().isEmpty();
          }))
        return;
      if (const int qtKey = KeyOfVirtualKey(wParam)) SynthesizeKey(hwnd, qtKey, QString());
      return;
    case WM_CHAR: {
      const auto c = static_cast<unsigned char>(wParam);
      if (HandOnStopped(hwnd, [&](const QEvent& e) {
            if (e.type() != QEvent::KeyPress) return false;
            if (const char control = ControlCharacter(key(e))) return static_cast<unsigned char>(control) == c;
            const std::string text = FromQt(key(e).text());
            return !text.empty() && static_cast<unsigned char>(text[0]) == c;
          }))
        return;
      const char bytes[2] = {static_cast<char>(c), '\0'};
      SynthesizeKey(hwnd, KeyOfChar(c), ToQt(bytes));
      return;
    }
    case WM_KEYUP:
      HandOnStopped(hwnd, [&](const QEvent& e) {
        return e.type() == QEvent::KeyRelease && VirtualKey(key(e).key()) == wParam;
      });
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const QEvent::Type type = message == WM_SETFOCUS ? QEvent::FocusIn : QEvent::FocusOut;
      HandOnStopped(hwnd, [&](const QEvent& e) { return e.type() == type; });
      return;
    }
    default:
      if (HandOnStopped(hwnd, [&](const QEvent& e) {
            return (e.type() == QEvent::MouseButtonPress || e.type() == QEvent::MouseButtonRelease ||
                    e.type() == QEvent::MouseButtonDblClick) &&
                   MouseMessage(static_cast<const QMouseEvent&>(e)) == message;
          }))
        return;
      SynthesizeMouse(hwnd, message, wParam, lParam);
      return;
  }
}

bool SendClipboardCommand(HWND edit, WPARAM character) {
  UINT command = 0;
  if (character == 0x18) command = WM_CUT;
  if (character == 0x03) command = WM_COPY;
  if (character == 0x16) command = WM_PASTE;
  if (!command) return false;
  SendMessage(edit, command, 0, 0);
  return true;
}

}  // namespace plat::ui
