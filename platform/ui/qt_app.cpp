#include "platform/ui/qt_app.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <thread>
#include <vector>

#include <QEvent>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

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

 private:
  void Run() {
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
};

Pump* g_pump = nullptr;  // GUI thread
bool g_pumping = false;  // GUI thread: the Qt loop runs the platform queue

// A program's own PeekMessage loop on the GUI thread (a long operation that
// spins messages) lets Qt deliver its input and repaints first.
void PollQtEvents(void*) {
  if (!g_pumping) QCoreApplication::processEvents(QEventLoop::AllEvents);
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
  SetQueuePoller(&PollQtEvents, nullptr);
  ui::StartGuiRelay();
  SetWaitCursorHook(&ShowWaitCursor);
}

QtPlatformApp::~QtPlatformApp() {
  SetWaitCursorHook(nullptr);
  ui::StopGuiRelay();
  SetQueuePoller(nullptr, nullptr);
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
