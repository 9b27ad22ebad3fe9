/*
 * Finds the Qt widget that displays a window and then posts mouse events to it, reads its type or
 * value, or counts its paint events. The widget is looked up through HostOf, which may create the
 * host on the spot and gives null off the GUI thread, so these calls belong on that thread.
 */
#include "platform/ui/host_input.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/host_widget.h"

namespace plat {
namespace {

// The widget the user sees for `control`: the embedded standard control, or
// the host itself.
QWidget* ShownWidget(HWND control) {
  HostWidget* host = HostOf(control);
  if (host == nullptr) return nullptr;
  return host->content() != nullptr ? host->content() : host;
}

}  // namespace

bool PostHostClick(HWND control) {
  QWidget* widget = ShownWidget(control);
  if (widget == nullptr) return false;
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt reports the buttons held after the event, so a release of the only button carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QCoreApplication::postEvent(
        widget, new QMouseEvent(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
  }
  return true;
}

bool HostShowsPushButton(HWND control) { return qobject_cast<QPushButton*>(ShownWidget(control)) != nullptr; }

std::optional<int> HostProgressValue(HWND control) {
  const auto* bar = qobject_cast<QProgressBar*>(ShownWidget(control));
  if (bar == nullptr) return std::nullopt;
  return bar->value();
}

class HostPaintCounter::Filter : public QObject {
 public:
  explicit Filter(QWidget* widget) : widget_(widget) {
    if (widget != nullptr) widget->installEventFilter(this);
  }
  ~Filter() override {
    // The QPointer is null once the widget has been destroyed first, and there is then no filter
    // to remove.
    if (!widget_.isNull()) widget_->removeEventFilter(this);
  }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // FALSE lets the event go on, so counting does not keep the widget from painting.
    return false;
  }

 private:
  QPointer<QWidget> widget_;
};

HostPaintCounter::HostPaintCounter(HWND control) : filter_(std::make_unique<Filter>(ShownWidget(control))) {}
HostPaintCounter::~HostPaintCounter() = default;
int HostPaintCounter::count() const { return filter_->paints; }

}  // namespace plat
