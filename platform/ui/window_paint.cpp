/*
 * Carries repaint, focus and cursor calls over to Qt widgets. The repaint and focus functions and
 * GetCursorPos run themselves again on the GUI thread when called elsewhere. SetCursor does not
 * wait: off the GUI thread it stores the cursor and raises a flag, and SendSetCursor applies the
 * result once WM_SETCURSOR has been answered. ApplyControlColours asks a control, then its parent,
 * for colours and turns the answer into a palette.
 */
#include "platform/ui/window_paint.h"

#include <atomic>

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QPointer>

#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

// The widget that SetCursor may change, set only while SendSetCursor waits for its message.
// QPointer turns null if a handler destroys the widget; other threads see their own empty copy.
thread_local QPointer<QWidget> t_cursorWidget;
std::atomic<HCURSOR> g_cursor{nullptr};
// Set when a window of another thread set the cursor while handling the
// WM_SETCURSOR that the GUI thread waits for.
std::atomic<bool> g_cursorFromOtherThread{false};

struct Shape {
  std::uintptr_t id;
  Qt::CursorShape shape;
};
// The ids equal the IDC_ values, and LoadCursor returns the id itself as the handle, so a handle
// can be matched here by value. No entry may use BlankCursor, which ShowCursorOn takes to mean
// "not found".
constexpr Shape kShapes[] = {
    {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},     {32515, Qt::CrossCursor},
    {32516, Qt::UpArrowCursor}, {32642, Qt::SizeFDiagCursor}, {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},
    {32645, Qt::SizeVerCursor}, {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
};

// A system cursor by its shape, a cursor loaded from resources by its picture.
void ShowCursorOn(QWidget* widget, HCURSOR cursor) {
  // Blank stands for "no system cursor matched" and is also the final answer for a null cursor,
  // which hides the pointer, or for a handle without a picture.
  Qt::CursorShape shape = Qt::BlankCursor;
  for (const Shape& s : kShapes)
    if (reinterpret_cast<HCURSOR>(s.id) == cursor) shape = s.shape;
  POINT hot{};
  if (shape == Qt::BlankCursor && cursor)
    if (const std::optional<QImage> picture = plat::IconImage(cursor, &hot)) {
      widget->setCursor(QCursor(QPixmap::fromImage(*picture), hot.x, hot.y));
      return;
    }
  widget->setCursor(shape);
}

}  // namespace

LRESULT SendSetCursor(HWND hwnd, QWidget* widget, UINT mouseMessage) {
  t_cursorWidget = widget;
  // Cleared before sending, so that a SetCursor that another thread made earlier is not taken for
  // an answer to this message.
  g_cursorFromOtherThread = false;
  const LRESULT result =
      SendMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(1 /* HTCLIENT */, static_cast<WORD>(mouseMessage)));
  if (g_cursorFromOtherThread.exchange(false) && widget) ShowCursorOn(widget, g_cursor);
  // From here on a SetCursor on this thread only records the cursor, as no widget is waiting for
  // it.
  t_cursorWidget = nullptr;
  return result;
}

}  // namespace plat::ui

using namespace plat::ui;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (OffGuiThread()) return OnGui([&] { return InvalidateRect(hwnd, rect, erase); });
  plat::HostWidget* host = plat::ExistingHostOf(hwnd);
  if (!IsWindow(hwnd)) return FALSE;
  UiWindow* record = ExistingRecord(hwnd);
  if (!record || !record->control) {
    // WM_PAINT through the window's queue; its host shows the new image.
    plat::InvalidateWindowPaint(hwnd);
    return TRUE;
  }
  // A control without a host has nothing to redraw, and the call still succeeds. Otherwise its
  // look is refreshed before update(), which only schedules a paint for later.
  if (host) {
    if (UiWindow* record = ExistingRecord(hwnd); record && record->control) record->control->refreshLook(hwnd);
    host->update();
    if (host->content()) host->content()->update();
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (OffGuiThread()) return OnGui([&] { return UpdateWindow(hwnd); });
  plat::HostWidget* host = plat::ExistingHostOf(hwnd);
  if (!IsWindow(hwnd)) return FALSE;
  // repaint() paints before it returns, unlike update(). A hidden or missing host is skipped and
  // the result is still TRUE.
  if (host && host->isVisible()) {
    host->repaint();
    if (host->content()) host->content()->repaint();
  }
  return TRUE;
}

HWND SetFocus(HWND hwnd) {
  if (OffGuiThread()) return OnGui([&] { return SetFocus(hwnd); });
  // Read before the focus moves; it is returned even when the window has no host and nothing
  // changes.
  const HWND previous = GetFocus();
  plat::HostWidget* host = plat::HostOf(hwnd);
  if (!host) return previous;
  QWidget* target = host->content() ? host->content() : host;
  // Qt delivers keys only to the active window, so the top-level window is activated along with
  // the focus request.
  target->window()->activateWindow();
  target->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND GetFocus() {
  // Another thread sees the focus only when one of its own windows has it.
  if (OffGuiThread()) {
    const HWND focus = OnGui([] { return GetFocus(); });
    return GetWindowThreadProcessId(focus, nullptr) == GetCurrentThreadId() ? focus : nullptr;
  }
  // The focus usually sits on a control's inner widget, so the walk goes up through the parents to
  // the nearest host, which knows the window handle.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    if (auto* host = dynamic_cast<plat::HostWidget*>(w)) return host->hwnd();
  return nullptr;
}

namespace {

// The platform's GetActiveWindow while this module is loaded: the window
// whose Qt window is active.
HWND ActiveHostWindow() {
  if (OffGuiThread()) {
    const HWND active = OnGui([] { return ActiveHostWindow(); });
    return GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId() ? active : nullptr;
  }
  // An active Qt window that is not a host, such as a plain Qt dialog, counts as no active window.
  if (auto* host = dynamic_cast<plat::HostWidget*>(QApplication::activeWindow())) return host->hwnd();
  return nullptr;
}

// The comma expression registers the query during static initialisation; the constant exists only
// to make that call run.
const bool g_activeWindowAnswered = (plat::SetActiveWindowQuery(&ActiveHostWindow), true);

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  // The name is used as a number and never read as text, so an ordinary string simply matches no
  // entry.
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  if (instance) return nullptr;
  for (const Shape& s : kShapes)
    if (s.id == id) return reinterpret_cast<HCURSOR>(id);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_cursor.exchange(cursor);
  // Another thread does not wait for the GUI thread: when it handles the
  // WM_SETCURSOR that the GUI thread sent, the GUI thread shows the cursor
  // once the answer is back.
  if (OffGuiThread())
    g_cursorFromOtherThread = true;
  else if (QWidget* widget = t_cursorWidget.data())
    ShowCursorOn(widget, cursor);
  return previous;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  if (OffGuiThread()) return OnGui([&] { return GetCursorPos(point); });
  const QPoint p = QCursor::pos();
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

namespace plat::ui {

bool ApplyControlColours(HWND hwnd, QWidget* widget, UINT message) {
  // A memory DC on which nothing is drawn: it gives the message handler a place to set the text
  // colour, which is read back below.
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  // The control itself is asked first, with the message offset by OCM__BASE. Only a zero answer
  // passes the plain message on to the parent.
  LRESULT brush = SendMessage(hwnd, OCM__BASE + message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  if (!brush)
    if (const HWND parent = GetParent(hwnd))
      brush = SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
  // Starts from the application's palette and not the widget's current one, so colours from an
  // earlier answer disappear once no brush is returned.
  QPalette palette = QApplication::palette(widget);
  const bool coloured = brush != 0;
  if (coloured) {
    LOGBRUSH logBrush{};
    // Only a solid brush has one colour to copy into the background roles. With another kind of
    // brush those keep their defaults, while the text colours still apply.
    if (GetObject(reinterpret_cast<HGDIOBJ>(brush), sizeof logBrush, &logBrush) && logBrush.lbStyle == BS_SOLID) {
      palette.setColor(QPalette::Window, ToColor(logBrush.lbColor));
      palette.setColor(QPalette::Base, ToColor(logBrush.lbColor));
    }
    palette.setColor(QPalette::WindowText, ToColor(GetTextColor(dc)));
    palette.setColor(QPalette::Text, ToColor(GetTextColor(dc)));
  }
  DeleteDC(dc);
  // Compared before the setters run, as afterwards the old and new look could no longer be told
  // apart.
  const bool changed = widget->autoFillBackground() != coloured || widget->palette() != palette;
  widget->setAutoFillBackground(coloured);
  widget->setPalette(palette);
  return changed;
}

}  // namespace plat::ui
