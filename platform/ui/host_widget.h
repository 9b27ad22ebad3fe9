// The Qt widget that shows a platform window.
//
// Platform windows are shown by host widgets on the GUI thread: a top-level
// window by a top-level widget, a child window by a child widget of its
// parent's host, at the child's position. Standard controls and dialogs get
// theirs when they are made, other top-level windows once they are visible
// (at the next pump), other child windows when a dialog template makes
// them, when they are placed (MoveWindow, SetWindowPos) or through HostOf. The host only
// shows the window and turns Qt input into the window's messages:
// - mouse: WM_SETCURSOR (HTCLIENT, WM_MOUSEMOVE) before every WM_MOUSEMOVE
//   (moves are tracked without a button held); button down/up; a double
//   click arrives as down, up, WM_xBUTTONDBLCLK, up, as Win32 orders them;
//   WM_MOUSEWHEEL;
// - keys: WM_KEYDOWN, then WM_CHAR for each character the key produced,
//   WM_KEYUP;
// - focus: WM_SETFOCUS / WM_KILLFOCUS;
// - size: a resize by the user sets the client size (WM_SIZE);
// - paint: WM_PAINT, then the window's screen image (platform/gdi) is
//   shown. Drawing into the image at other times (from any thread) shows
//   within a few tens of milliseconds; on a standard control such drawing
//   shows over the control until the control draws itself again (its text
//   is set);
// - close box: WM_CLOSE (the window decides whether it goes).
// Standard controls embed a Qt widget that fills their host and handles the
// input itself.
// A top-level window moved by the user keeps its new screen position.
// The messages go to the window's own thread: a window of another thread
// (a worker's dialog) handles them there while the GUI thread waits,
// running what that thread hands back to it.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/messages/msg_types.h"

namespace plat {

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent);
  ~HostWidget() override;

  HWND hwnd() const { return hwnd_; }
  // The window is gone: the widget sends nothing more and is deleted later.
  void detach();

  // A Qt widget that fills the host (standard controls).
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void mouseButton(QMouseEvent* event, int phase);
  // Shows what was drawn into the screen image since the last look.
  void refreshImage();
  HWND hwnd_;
  QWidget* content_ = nullptr;
  QWidget* overlay_ = nullptr;
  qint64 imageKey_ = 0;
  bool refreshing_ = false;
  bool syncingSize_ = false;
  friend void SyncHostGeometry(HostWidget*);
  friend void RefreshScreenImages();
  friend void ControlDrewItself(HostWidget*);
};

// The host of a window, created (hidden unless the window is visible) with
// the hosts of its parents when it does not exist yet. Hosts live on the GUI
// thread, also those of windows that other threads own (a dialog a worker
// runs, with its controls). Null for no window, when called on another
// thread, or without a Qt application.
HostWidget* HostOf(HWND hwnd);
// The host when it exists; never creates one.
HostWidget* ExistingHostOf(HWND hwnd);

// Brings every host of the GUI thread in line with its window: shown,
// enabled, position, size, caption; gives visible top-level windows their
// hosts. The message pump calls it after each batch of messages; the
// standard controls keep theirs in line at once.
void SyncHosts();

}  // namespace plat
