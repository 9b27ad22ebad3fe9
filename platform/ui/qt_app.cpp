#include "platform/ui/qt_app.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "platform/messages/capture.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/internal.h"
#include "platform/ui/window_look.h"

namespace plat {
namespace {

const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
// Messages run per pass before Qt gets its turn again.
constexpr int kBatch = 256;

// A PeekMessage or GetMessage of the GUI thread runs Qt events when nothing
// waits for it (a poll), so that repaints reach the screen, the widgets'
// own timers run and a wait wakes for what arrives. What belongs to the
// caller's retrieval waits for the caller: the pump leaves the platform
// queue alone, and the user's input becomes messages in that queue (see
// HeldInput). Only the poll's own loop level is held; a loop that runs
// inside it (a message box, a modal dialog) pumps and takes input as always.
int g_pollLevel = -1;  // GUI thread: the Qt loop level of the poll under way

bool HeldForRetrieval() { return g_pollLevel >= 0 && QThread::currentThread()->loopLevel() == g_pollLevel; }

// Runs the GUI thread's platform messages from the Qt event loop. Arrivals
// on the GUI thread post a pump event; other threads wake the loop through
// an event descriptor, so that nothing they allocate is handed to Qt (and
// the hand-over is one that thread checkers see). A message handler may run
// a nested loop (a message box, a modal dialog) in the middle of a pass,
// and the messages that were due when the pass began (a timer's, among
// them) are announced only once; so while a pass is under way a short
// timer, which nested loops do run, keeps pumping.
class Pump : public QObject {
 public:
  Pump() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    nested_.setInterval(5);
    QObject::connect(&nested_, &QTimer::timeout, this, [this] {
      scheduled_ = false;
      Run();
    });
    if (wakeFd_ >= 0) {
      wake_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
      QObject::connect(wake_, &QSocketNotifier::activated, this, [this] {
        eventfd_t count;
        eventfd_read(wakeFd_, &count);
        scheduled_ = false;
        Run();
      });
    }
  }
  ~Pump() override {
    delete wake_;
    if (wakeFd_ >= 0) close(wakeFd_);
  }
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  static void Hook(void* context) {
    auto* pump = static_cast<Pump*>(context);
    if (pump->scheduled_.exchange(true)) return;
    if (pump->wakeFd_ >= 0 && std::this_thread::get_id() != pump->guiThread_)
      eventfd_write(pump->wakeFd_, 1);
    else
      QCoreApplication::postEvent(pump, new QEvent(kPumpEvent));
  }

  bool event(QEvent* event) override {
    if (event->type() != kPumpEvent) return QObject::event(event);
    scheduled_ = false;
    Run();
    return true;
  }

  // The retrieval that polled returns: the pump passes it held back run
  // from the Qt loop.
  void RetrievalDone() {
    if (!held_) return;
    held_ = false;
    Hook(this);
  }

 private:
  void Run() {
    if (HeldForRetrieval()) {
      held_ = true;
      return;
    }
    if (depth_++ == 0) nested_.start();
    PumpPlatformMessages();
    if (--depth_ == 0) nested_.stop();
  }

  std::atomic<bool> scheduled_{false};
  const std::thread::id guiThread_ = std::this_thread::get_id();
  const int wakeFd_;
  QSocketNotifier* wake_ = nullptr;
  QTimer nested_;
  int depth_ = 0;  // passes under way on the GUI thread
  bool held_ = false;  // a pass was due during a poll
};

// User input that reaches a widget during a poll is held as a message in
// the platform queue, to a hidden window of the GUI thread; dispatching the
// message hands the input on to the widget. So input waits for the
// caller's own retrieval, in its order among the posted messages, as
// Win32 input does. Held: what comes from the window system (spontaneous
// events; Qt has given a clicked widget the focus already) and shortcuts.
// Events that code sends to a widget go on, as sends do.
class HeldInput : public QObject {
 public:
  HeldInput() : window_(ui::CreateHiddenWindow(kClass, &Proc)), message_(RegisterWindowMessage(kClass)) {
    SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~HeldInput() override {
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  // Placed first among the application's event filters (ahead of the one
  // that routes controls' input as messages) for the poll.
  void Watch() { QCoreApplication::instance()->installEventFilter(this); }
  void Unwatch() { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event == handingOn_ || !HeldForRetrieval() || !IsUserInput(receiver, *event)) return false;
    // A held close box must not close the widget now.
    event->setAccepted(event->type() != QEvent::Close);
    held_.push_back(Held{++serial_, receiver, std::unique_ptr<QEvent>(event->clone())});
    PostMessage(window_, message_, 0, static_cast<LPARAM>(serial_));
    return true;
  }

 private:
  static constexpr const char* kClass = "KrvHeldInput";

  struct Held {
    std::uint64_t serial;
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };

  static bool IsUserInput(QObject* receiver, const QEvent& event) {
    if (event.type() == QEvent::Shortcut) return true;
    if (!event.spontaneous()) return false;
    // The close box reaches the window of a top-level widget; the widget
    // then gets a close event of its own making.
    if (event.type() == QEvent::Close && receiver->isWindowType()) return ShowsHost(static_cast<QWindow*>(receiver));
    if (!receiver->isWidgetType()) return false;
    switch (event.type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
        return true;
      default:
        return false;
    }
  }

  static bool ShowsHost(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->windowHandle() == window) return dynamic_cast<HostWidget*>(widget) != nullptr;
    return false;
  }

  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HeldInput*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!self || message != self->message_) return DefWindowProc(hwnd, message, wParam, lParam);
    self->HandOn(static_cast<std::uint64_t>(lParam));
    return 0;
  }

  void HandOn(std::uint64_t serial) {
    // The messages leave the queue in order: those before this one were
    // taken and never dispatched, and their input is dropped with them.
    while (!held_.empty() && held_.front().serial < serial) held_.pop_front();
    if (held_.empty() || held_.front().serial != serial) return;
    Held input = std::move(held_.front());
    held_.pop_front();
    if (!input.receiver) return;
    const QEvent* previous = handingOn_;
    handingOn_ = input.event.get();
    QCoreApplication::sendEvent(input.receiver, input.event.get());
    handingOn_ = previous;
  }

  const HWND window_;
  const UINT message_;
  std::deque<Held> held_;
  std::uint64_t serial_ = 0;
  const QEvent* handingOn_ = nullptr;
};

Pump* g_pump = nullptr;             // GUI thread
HeldInput* g_heldInput = nullptr;   // GUI thread
bool g_pumping = false;  // GUI thread: the Qt loop runs the platform queue

// The poll of a PeekMessage or GetMessage on the GUI thread (a program's
// wait that runs the messages sent to it, a long operation that spins
// messages). Not while the Qt loop runs the platform queue: a message
// handler's own retrieval then leaves Qt alone.
bool PollQtEvents(void*, bool wait) {
  if (g_pumping || !ui::OnGuiThread()) return false;
  const int outerLevel = g_pollLevel;
  g_pollLevel = QThread::currentThread()->loopLevel();
  if (g_heldInput) g_heldInput->Watch();
  QCoreApplication::processEvents(wait ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                       : QEventLoop::AllEvents);
  if (g_heldInput && outerLevel < 0) g_heldInput->Unwatch();
  g_pollLevel = outerLevel;
  return true;
}

void RetrievalDone(void*) {
  if (g_pump) g_pump->RetrievalDone();
}

struct ModalLoop {
  QEventLoop* loop = nullptr;  // null: a GetMessage loop
  bool quit = false;
};
thread_local std::vector<ModalLoop*> t_modalLoops;

// WM_QUIT ends the innermost modal loop that is still running and goes on
// to the loops outside it; with none left it ends the application's loop.
void HandleQuit(int code) {
  for (auto it = t_modalLoops.rbegin(); it != t_modalLoops.rend(); ++it) {
    if ((*it)->quit) continue;
    (*it)->quit = true;
    if ((*it)->loop) (*it)->loop->exit();
    PostQuitMessage(code);
    return;
  }
  QCoreApplication::exit(code);
}

// The wait cursor shows over the whole application while any is asked for.
void ShowWaitCursor(int depth) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  if (depth == 1 && QApplication::overrideCursor() == nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (depth == 0 && QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

}  // namespace

QtPlatformApp::QtPlatformApp(int& argc, char** argv) : QApplication(argc, argv) {
  std::setlocale(LC_NUMERIC, "C");
  g_pump = new Pump();
  SetMessageQueueHook(&Pump::Hook, g_pump);
  UsePaletteSysColors(true);
  g_heldInput = new HeldInput();
  SetQueuePoller(QueuePoller{&PollQtEvents, &RetrievalDone, nullptr});
  ui::StartGuiRelay();
  SetWaitCursorHook(&ShowWaitCursor);
}

QtPlatformApp::~QtPlatformApp() {
  SetWaitCursorHook(nullptr);
  ui::StopGuiRelay();
  SetQueuePoller(QueuePoller{});
  delete g_heldInput;
  g_heldInput = nullptr;
  UsePaletteSysColors(false);
  SetMessageQueueHook(nullptr, nullptr);
  delete g_pump;
  g_pump = nullptr;
}

int PumpPlatformMessages() {
  int count = 0;
  MSG msg;
  const bool outer = ui::OnGuiThread() && !g_pumping;
  if (outer) g_pumping = true;
  struct Done {
    bool outer;
    ~Done() {
      if (outer) g_pumping = false;
    }
  } done{outer};
  while (count < kBatch && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      HandleQuit(static_cast<int>(msg.wParam));
      break;
    }
    ++count;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (count == kBatch && g_pump && ui::OnGuiThread()) Pump::Hook(g_pump);
  SyncHosts();
  return count;
}

bool RunModalLoop(bool (*done)(void* context), void* context) {
  ModalLoop modal;
  t_modalLoops.push_back(&modal);
  if (ui::OnGuiThread()) {
    QEventLoop loop;
    modal.loop = &loop;
    PumpPlatformMessages();
    while (!done(context) && !modal.quit) loop.exec();
  } else {
    MSG msg;
    while (!done(context)) {
      const BOOL got = GetMessage(&msg, nullptr, 0, 0);
      if (got == 0) {
        modal.quit = true;
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (got < 0) break;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  t_modalLoops.pop_back();
  return !modal.quit;
}

void WakeModalLoop() {
  bool plainLoop = false;
  for (ModalLoop* modal : t_modalLoops) {
    if (modal->loop)
      modal->loop->exit();
    else
      plainLoop = true;
  }
  // A GetMessage loop wakes on any message.
  if (plainLoop) PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace plat
