// Size boxes: scroll-bar controls with SBS_SIZEBOX or SBS_SIZEGRIP show a
// size grip instead of a bar. Pressing it asks the control's procedure
// WM_NCHITTEST (the screen point in lParam); when the answer is
// HTBOTTOMRIGHT, dragging resizes the control's top-level window by the
// distance the mouse moved.
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/internal.h"
#include "platform/ui/scroll.h"
#include "platform/ui/window_pos.h"

namespace plat::ui {
namespace {

HWND TopLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetParent(hwnd);
  return hwnd;
}

class GripWidget : public QWidget {
 public:
  explicit GripWidget(HWND hwnd) : hwnd_(hwnd) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->globalPosition().toPoint();
    const LRESULT hit = SendMessage(hwnd_, WM_NCHITTEST, 0,
                                    MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y())));
    window_ = hit == HTBOTTOMRIGHT ? TopLevelOf(hwnd_) : nullptr;
    if (!window_) return;
    GetWindowRect(window_, &start_);
    pressed_ = at;
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!window_ || !IsWindow(window_) || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint delta = event->globalPosition().toPoint() - pressed_;
    const int width = std::max(1, static_cast<int>(start_.right - start_.left) + delta.x());
    const int height = std::max(1, static_cast<int>(start_.bottom - start_.top) + delta.y());
    MoveWindow(window_, start_.left, start_.top, width, height, TRUE);
  }

  void mouseReleaseEvent(QMouseEvent*) override { window_ = nullptr; }

 private:
  HWND hwnd_;
  HWND window_ = nullptr;
  RECT start_{};
  QPoint pressed_;
};

class SizeBoxControl : public Control {
 public:
  explicit SizeBoxControl(HWND hwnd) { setWidget(new GripWidget(hwnd)); }
  bool handle(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
};

}  // namespace

std::unique_ptr<Control> MakeSizeBox(HWND hwnd, const CREATESTRUCT&) { return std::make_unique<SizeBoxControl>(hwnd); }

}  // namespace plat::ui
