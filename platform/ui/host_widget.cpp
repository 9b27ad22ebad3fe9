/*
 * Shows platform windows as Qt widgets and turns the Qt events of those widgets into window
 * messages. HostOf makes a HostWidget on demand, and a UiWindow record kept in a window extension
 * slot links it to its window. Changes flow the other way through SyncHostGeometry, which copies
 * position, size, title, enabled and visible state to the widget, and through a repeating timer
 * that hosts newly shown top-level windows and repaints hosts whose screen image changed. Hosts
 * live on the GUI thread. A sent message may destroy the window, which clears hwnd_ through
 * detach, so handlers test hwnd_ again before using it further.
 */
#include "platform/ui/host_widget.h"

#include <atomic>
#include <set>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include "platform/base/cp1252.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/capture.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor_clip.h"
#include "platform/ui/internal.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

void ReleaseRecord(HWND hwnd, void* data);

int RecordSlot() {
  // Registered once, on first use, together with the callback that gets the record back for
  // release.
  static const int slot = RegisterWindowExtension(&ReleaseRecord);
  return slot;
}

// Windows of the GUI thread that have a host (touched on that thread only).
std::set<HWND>& HostedWindows() {
  static std::set<HWND> windows;
  return windows;
}

void ReleaseRecord(HWND hwnd, void* data) {
  auto* record = static_cast<UiWindow*>(data);
  // The widgets of a window of another thread go on the GUI thread; that
  // thread may be ending, so it does not wait.
  if (OffGuiThread()) {
    // The queued task owns the record from here on. The window may be gone when it runs, so hwnd
    // then serves only as the key to erase.
    QueueOnGuiThread([hwnd, record] { ReleaseRecord(hwnd, record); });
    return;
  }
  HostedWindows().erase(hwnd);
  if (record->host) record->host->detach();
  if (record->systemMenu) DestroyMenu(record->systemMenu);
  delete record;
}

}  // namespace

UiWindow* ExistingRecord(HWND hwnd) {
  return static_cast<UiWindow*>(GetWindowExtension(hwnd, RecordSlot()));
}

// Finds or creates the record. Once stored in the slot it belongs to the window and is freed by
// ReleaseRecord; null means that hwnd is no window or that the slot could not be set.
UiWindow* Record(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  if (UiWindow* record = ExistingRecord(hwnd)) return record;
  auto* record = new UiWindow();
  // A window starts where CreateWindowEx put it.
  POINT created{};
  if (GetCreationPosition(hwnd, &created)) {
    record->x = created.x;
    record->y = created.y;
  }
  if (!SetWindowExtension(hwnd, RecordSlot(), record)) {
    delete record;
    return nullptr;
  }
  return record;
}

bool OnGuiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString ToQt(std::string_view bytes) { return QString::fromStdString(DisplayUtf8(bytes)); }

// The choice of encoding is made for the whole text: "é" alone becomes one CP1252 byte, but "éж"
// stays UTF-8 with four bytes, because one character without a CP1252 code is enough to keep it
// all in UTF-8.
std::string FromQt(const QString& text) {
  const std::string utf8 = text.toStdString();
  for (const QChar c : text)
    if (CodePointToCp1252(c.unicode()) < 0) return utf8;
  return Utf8ToCp1252(utf8);
}

std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLength(hwnd);
  // The extra byte is room for the terminator; the resize below then cuts the string to the length
  // really copied.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), length + 1)));
  return text;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

LRESULT Notify(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND parent = GetParent(control);
  if (!parent) return 0;
  // The control sees its own notification first, as OCM__BASE + message, and a non-zero answer
  // keeps it from the parent. That answer is passed back only for WM_NOTIFY; other messages give
  // 0.
  if (LRESULT taken = SendMessage(control, OCM__BASE + message, wParam, lParam)) return message == WM_NOTIFY ? taken : 0;
  return SendMessage(parent, message, wParam, lParam);
}

void NotifyParent(HWND control, WORD code) {
  Notify(control, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
         reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, void* payload, UINT code) {
  // The payload must begin with an NMHDR. It is filled in here, so callers set only the fields
  // that follow it.
  auto* header = static_cast<NMHDR*>(payload);
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  return Notify(control, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(payload));
}

void SyncHost(HWND hwnd) {
  HostWidget* host = ExistingHostOf(hwnd);
  if (!host) return;
  SyncHostGeometry(host);
}

void ControlRedrawn(HWND hwnd) {
  if (HostWidget* host = ExistingHostOf(hwnd)) ControlDrewItself(host);
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

LPARAM PointParam(const QPoint& p) {
  // Each coordinate is kept as a signed 16-bit word, so points left of or above the origin
  // survive: (-5, 10) gives the low word 0xFFFB and the high word 0x000A.
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(p.x())),
                    static_cast<WORD>(static_cast<std::int16_t>(p.y())));
}

// The Win32 virtual-key code of a Qt key; 0 for keys without one.
WPARAM VirtualKey(int key) {
  // Qt numbers digits and capital letters by their ASCII codes, which are their virtual-key codes
  // too, so these pass unchanged.
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  // The function keys run in sequence in both numberings: F5 is 0x70 + 4 = 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    // Qt reports Shift+Tab as Key_Backtab, while Win32 has a single Tab key and tells the two
    // apart by the Shift state.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

}  // namespace plat::ui

namespace plat {

void RefreshScreenImages();

namespace {
BOOL HostTopLevel(HWND hwnd, LPARAM thread);
}  // namespace

using namespace plat::ui;


HostWidget::HostWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  // Without tracking, Qt would deliver moves only while a button is held.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  UiWindow* record = ExistingRecord(hwnd);
  // The record must be marked as a dialog before its host is made, because the policy is chosen
  // from it only here.
  setFocusPolicy(record && record->dialog ? Qt::NoFocus : Qt::StrongFocus);
}

HostWidget::~HostWidget() = default;

void HostWidget::detach() {
  // Cleared first, so that events caused by hide() find no window and are dropped. The deletion is
  // deferred because detach can be reached from inside one of this widget's own event handlers.
  hwnd_ = nullptr;
  hide();
  deleteLater();
}

void HostWidget::setContent(QWidget* content) {
  content_ = content;
  content->setParent(this);
  content->setGeometry(rect());
  content->show();
  setFocusPolicy(Qt::NoFocus);
  // Focus given to the host goes on to the content, which is why the host itself refuses focus.
  setFocusProxy(content);
}

namespace {

// Draws the window's screen image (the background when it has none).
void DrawScreenImage(QWidget* widget, HWND hwnd) {
  QPainter painter(widget);
  const std::shared_ptr<GdiSurface> surface = hwnd ? WindowScreenImage(hwnd, false) : nullptr;
  if (!surface) {
    painter.fillRect(widget->rect(), widget->palette().window());
    return;
  }
  // The window may belong to another thread that draws into the same surface, so the lock is held
  // while the image is read.
  std::lock_guard lock(surface->mutex());
  painter.drawImage(0, 0, surface->image());
}

// Shows a control's screen image over its Qt widget.
class ImageOverlay : public QWidget {
 public:
  ImageOverlay(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    // Clicks and moves pass through to the control's widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override { DrawScreenImage(this, hwnd_); }

 private:
  HWND hwnd_;
};

}  // namespace

void HostWidget::paintEvent(QPaintEvent*) {
  if (!hwnd_ || content_) return;
  // A repaint for a new screen image does not ask the window to paint.
  if (!refreshing_) {
    // Validated before the message is sent, so that an invalidation made during painting is not
    // wiped out afterwards.
    ValidateWindowPaint(hwnd_);
    SendMessage(hwnd_, WM_PAINT, 0, 0);
  }
  refreshing_ = false;
  // If the window was destroyed while handling WM_PAINT, hwnd_ is null here and the background is
  // drawn.
  DrawScreenImage(this, hwnd_);
}

void HostWidget::refreshImage() {
  if (!hwnd_ || !isVisible()) return;
  const std::shared_ptr<GdiSurface> surface = WindowScreenImage(hwnd_, false);
  if (!surface) return;
  qint64 key;
  {
    std::lock_guard lock(surface->mutex());
    // QImage changes its cache key whenever the image is modified, so comparing keys makes a timer
    // beat without new drawing cost almost nothing.
    key = surface->image().cacheKey();
  }
  if (key == imageKey_) return;
  imageKey_ = key;
  if (!content_) {
    // Without this flag paintEvent would send WM_PAINT, the window would draw and change the image
    // key, and the next beat would ask for yet another repaint.
    refreshing_ = true;
    update();
    return;
  }
  if (!overlay_) overlay_ = new ImageOverlay(hwnd_, this);
  overlay_->setGeometry(rect());
  overlay_->raise();
  overlay_->show();
  overlay_->update();
}

// Makes the control's own widget visible again. Taking over the current image key matters as much
// as hiding the overlay: otherwise the next refreshImage would see an unknown key and lay the old
// image back over the widget.
void ControlDrewItself(HostWidget* host) {
  if (host->overlay_) host->overlay_->hide();
  if (const std::shared_ptr<GdiSurface> surface = WindowScreenImage(host->hwnd_, false)) {
    std::lock_guard lock(surface->mutex());
    host->imageKey_ = surface->image().cacheKey();
  }
}

void RefreshScreenImages() {
  const std::set<HWND> windows = HostedWindows();
  for (HWND hwnd : windows)
    if (HostWidget* host = ExistingHostOf(hwnd)) host->refreshImage();
}

void HostWidget::resizeEvent(QResizeEvent*) {
  if (content_) content_->setGeometry(rect());
  if (overlay_) overlay_->setGeometry(rect());
  // Only a top-level resize that came from Qt goes back to the window; syncingSize_ marks one that
  // SyncHostGeometry is making itself. The scroll bars are inside the widget but outside the
  // client area, so a width of 400 with 17 of room gives a client width of 383.
  if (hwnd_ && !syncingSize_ && isWindow()) {
    const QSize room = ScrollBarRoom(hwnd_);
    SetClientSize(hwnd_, width() - room.width(), height() - room.height());
    PlaceScrollBars(hwnd_, this);
  }
}

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!hwnd_) return;
  // While another window holds the mouse capture, the moves are its own,
  // in its client coordinates.
  if (const HWND capture = GetCapture(); capture && capture != hwnd_) {
    POINT at{event->position().toPoint().x(), event->position().toPoint().y()};
    ClientToScreen(hwnd_, &at);
    ScreenToClient(capture, &at);
    SendMessage(capture, WM_MOUSEMOVE, MouseKeys(event->buttons(), event->modifiers()), PointParam(QPoint(at.x, at.y)));
    return;
  }
  SendSetCursor(hwnd_, this, WM_MOUSEMOVE);
  // The window may have been destroyed while it handled the cursor message.
  if (!hwnd_) return;
  const QPoint at = event->position().toPoint();
  const POINT clipped = ClipReportedPoint(hwnd_, POINT{at.x(), at.y()});
  SendMessage(hwnd_, WM_MOUSEMOVE, MouseKeys(event->buttons(), event->modifiers()),
              PointParam(QPoint(clipped.x, clipped.y)));
}

// phase 0: down, 1: up, 2: double click.
void HostWidget::mouseButton(QMouseEvent* event, int phase) {
  if (!hwnd_) return;
  // A control whose input passes through its procedure had the button
  // message already; what its widget left over goes no further.
  if (const UiWindow* record = ExistingRecord(hwnd_); record && record->routesInput) return;
  UINT first;
  switch (event->button()) {
    case Qt::LeftButton: first = WM_LBUTTONDOWN; break;
    case Qt::RightButton: first = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: first = WM_MBUTTONDOWN; break;
    default: return;
  }
  // Win32 numbers down, up and double click of a button in sequence, so the phase is simply added:
  // WM_LBUTTONDOWN 0x0201 + 1 is WM_LBUTTONUP 0x0202.
  SendMessage(hwnd_, first + static_cast<UINT>(phase), MouseKeys(event->buttons(), event->modifiers()),
              PointParam(event->position().toPoint()));
  // The context menu request follows the button-up message and carries screen coordinates. The
  // handler of the first message may have destroyed the window, hence the new test of hwnd_.
  if (phase == 1 && event->button() == Qt::RightButton && hwnd_) {
    const QPoint global = event->globalPosition().toPoint();
    SendMessage(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), PointParam(global));
  }
}

void HostWidget::mousePressEvent(QMouseEvent* event) { mouseButton(event, 0); }
void HostWidget::mouseReleaseEvent(QMouseEvent* event) { mouseButton(event, 1); }
void HostWidget::mouseDoubleClickEvent(QMouseEvent* event) { mouseButton(event, 2); }

void HostWidget::wheelEvent(QWheelEvent* event) {
  if (!hwnd_) return;
  const int delta = event->angleDelta().y();
  const QPoint global = event->globalPosition().toPoint();
  // The high word holds the signed wheel delta, so -120 travels as 0xFF88. Unlike the button and
  // move messages, this one carries screen coordinates.
  SendMessage(hwnd_, WM_MOUSEWHEEL,
              MAKEWPARAM(static_cast<WORD>(MouseKeys(event->buttons(), event->modifiers())),
                         static_cast<WORD>(static_cast<std::int16_t>(delta))),
              PointParam(global));
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
  if (!hwnd_) return;
  // Keys that reach a host from a widget inside it (a control's Qt widget
  // did not want them) only serve the dialog keys.
  if (hasFocus() && !content_) {
    const WPARAM vk = VirtualKey(event->key());
    if (vk) SendMessage(hwnd_, WM_KEYDOWN, vk, 1);
    // One WM_CHAR goes out per byte, after the WM_KEYDOWN, so text that FromQt leaves in UTF-8
    // arrives as several messages. hwnd_ is tested each time because any of them may destroy the
    // window.
    for (const char c : FromQt(event->text()))
      if (hwnd_ && static_cast<unsigned char>(c) >= 0x08) SendMessage(hwnd_, WM_CHAR, static_cast<unsigned char>(c), 1);
    return;
  }
  if (UiWindow* record = ExistingRecord(hwnd_); record && record->dialog && DialogHandlesKey(hwnd_, event->key()))
    return;
  // An ignored key goes on to the parent widget, and so climbs through nested hosts until a dialog
  // handles it.
  event->ignore();
}

void HostWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!hwnd_ || !hasFocus() || content_) {
    event->ignore();
    return;
  }
  if (const WPARAM vk = VirtualKey(event->key())) SendMessage(hwnd_, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
}

void HostWidget::focusInEvent(QFocusEvent*) {
  // A host with content passes focus on to it, so only a plain host reports focus changes from
  // here.
  if (hwnd_ && !content_) SendMessage(hwnd_, WM_SETFOCUS, 0, 0);
}

void HostWidget::focusOutEvent(QFocusEvent*) {
  if (hwnd_ && !content_) SendMessage(hwnd_, WM_KILLFOCUS, 0, 0);
}

void HostWidget::closeEvent(QCloseEvent* event) {
  if (!hwnd_) return;
  // The widget stays open and the window decides: if it answers WM_CLOSE by destroying itself,
  // detach hides the widget.
  event->ignore();
  SendMessage(hwnd_, WM_CLOSE, 0, 0);
}

void HostWidget::moveEvent(QMoveEvent* event) {
  if (!hwnd_ || syncingSize_ || !isWindow()) return;
  UiWindow* record = ExistingRecord(hwnd_);
  const QPoint position = geometry().topLeft();
  // A position equal to the record is only the echo of a move the window already knows about, and
  // sends no WM_MOVE.
  if (!record || (record->x == position.x() && record->y == position.y())) return;
  record->x = position.x();
  record->y = position.y();
  SendMessage(hwnd_, WM_MOVE, 0, PointParam(event->pos()));
}

// Brings the widget in line with its window, never the reverse. Repeated calls are cheap, since
// geometry, title and visibility are set only when they differ.
void SyncHostGeometry(HostWidget* host) {
  const HWND hwnd = host->hwnd();
  UiWindow* record = ExistingRecord(hwnd);
  if (!record) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  const DWORD style = Style(hwnd);
  // A child moved to another parent (SetParent) moves into that parent's host.
  if (style & WS_CHILD) {
    QWidget* parentHost = HostOf(GetParent(hwnd));
    // Qt hides a widget when its parent changes; the visibility step at the end shows it again.
    if (parentHost && host->parentWidget() != parentHost) host->setParent(parentHost);
  }
  // setGeometry can run moveEvent and resizeEvent at once, and the flag stops them from sending
  // the same change back to the window.
  host->syncingSize_ = true;
  const QSize room = ScrollBarRoom(hwnd);
  // The reverse of the sum in resizeEvent: a client width of 383 and 17 of scroll bar room make a
  // widget 400 wide.
  const QRect wanted(record->x, record->y, client.right + room.width(), client.bottom + room.height());
  if (host->geometry() != wanted) host->setGeometry(wanted);
  PlaceScrollBars(hwnd, host);
  host->syncingSize_ = false;
  host->setEnabled(!(style & WS_DISABLED));
  if (host->isWindow()) {
    const QString title = ToQt(WindowText(hwnd));
    if (host->windowTitle() != title) host->setWindowTitle(title);
  }
  const bool visible = (style & WS_VISIBLE) != 0;
  // isVisibleTo tells whether a child would show once its parent does, so a child of a hidden
  // parent is not set again on each pass.
  if (host->isVisibleTo(host->parentWidget()) != visible || (host->isWindow() && host->isVisible() != visible))
    host->setVisible(visible);
}

// Only looks up and creates nothing, so callers can use it to leave windows without a host alone.
HostWidget* ExistingHostOf(HWND hwnd) {
  UiWindow* record = ExistingRecord(hwnd);
  return record ? record->host.data() : nullptr;
}

// Finds or creates the host. Parents come first, by recursion: a button in a child window of a
// dialog gets its host after those two. Null is returned off the GUI thread, for a handle that is
// no window, and for a child whose parent cannot be hosted.
HostWidget* HostOf(HWND hwnd) {
  if (!OnGuiThread() || !IsWindow(hwnd)) return nullptr;
  UiWindow* record = Record(hwnd);
  if (!record) return nullptr;
  if (record->host) return record->host;
  QWidget* parentHost = nullptr;
  if (Style(hwnd) & WS_CHILD) {
    parentHost = HostOf(GetParent(hwnd));
    if (!parentHost) return nullptr;
  }
  auto* host = new HostWidget(hwnd, parentHost);
  // Stored before the first sync, which can send messages: a nested call for the same window then
  // finds this host and does not make a second one.
  record->host = host;
  if (!parentHost && (Style(hwnd) & WS_SYSMENU)) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), host);
    QObject::connect(shortcut, &QShortcut::activated, host, [host] {
      // A detached host lives on until its deferred deletion and has no window by then.
      if (host->hwnd()) ShowSystemMenu(host->hwnd(), host->geometry().x(), host->geometry().y());
    });
  }
  // Screen images drawn at any time show within a few tens of milliseconds.
  static QPointer<QTimer> refresh;
  if (!refresh) {
    // The timer belongs to the application object and dies with it; the QPointer then turns null
    // and the next host starts a new one.
    refresh = new QTimer(QCoreApplication::instance());
    // Top-level windows shown since (an owned pop-up shown by its owner's
    // code) get their hosts on the same beat.
    QObject::connect(refresh.data(), &QTimer::timeout, [] {
      EnumWindows(&HostTopLevel, static_cast<LPARAM>(GetCurrentThreadId()));
      RefreshScreenImages();
    });
    refresh->start(40);
  }
  HostedWindows().insert(hwnd);
  SyncHostGeometry(host);
  return host;
}

namespace {

// Visible top-level windows of this thread get their hosts (windows that
// are only a control's state, such as a tool tip, have none).
BOOL HostTopLevel(HWND hwnd, LPARAM thread) {
  // TRUE continues the enumeration, so windows that are skipped must return it as well.
  if (GetWindowThreadProcessId(hwnd, nullptr) != static_cast<DWORD>(thread) || !IsWindowVisible(hwnd)) return TRUE;
  const UiWindow* record = ExistingRecord(hwnd);
  if (!record || (!record->host && !record->control)) HostOf(hwnd);
  return TRUE;
}

}  // namespace

void SyncHosts() {
  if (!OnGuiThread()) return;
  EnumWindows(&HostTopLevel, static_cast<LPARAM>(GetCurrentThreadId()));
  // A copy is walked because showing or hiding a host can send messages whose handlers create or
  // destroy windows, and that changes the set.
  const std::set<HWND> windows = HostedWindows();
  for (HWND hwnd : windows)
    if (HostWidget* host = ExistingHostOf(hwnd)) SyncHostGeometry(host);
}


}  // namespace plat
