/*
 * Makes the process's Qt application when there is none and runs its events. A scope owns just the
 * application it made, so its end leaves an earlier one alone. The loop and event functions reach
 * Qt through its global instance, not through a scope.
 */
#include "platform/ui/application.h"

#include <optional>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/gdi/gui_app.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/internal.h"
#include "platform/ui/qt_app.h"

namespace plat {

struct ApplicationScope::State {
  std::optional<OwnArguments> arguments;
  std::unique_ptr<QtPlatformApp> app;  // last: ends before the arguments
};

ApplicationScope::ApplicationScope(int& argc, char** argv) : state_(std::make_unique<State>()) {
  if (!QCoreApplication::instance()) state_->app = std::make_unique<QtPlatformApp>(argc, argv);
}

ApplicationScope::ApplicationScope(const char* name) : state_(std::make_unique<State>()) {
  if (QCoreApplication::instance()) return;
  OwnArguments& arguments = state_->arguments.emplace(name);
  state_->app = std::make_unique<QtPlatformApp>(arguments.argc, arguments.argv);
}

// Defined here, where State is complete, because unique_ptr must be able to delete it.
ApplicationScope::~ApplicationScope() = default;

std::unique_ptr<ApplicationScope> MakeOffscreenApplication(const char* name) {
  // Must come first: Qt picks its platform while the application is constructed.
  UseOffscreenPlatformUnlessSet();
  return std::make_unique<ApplicationScope>(name);
}

int RunApplicationLoop() {
  if (ui::OnGuiThread()) return QCoreApplication::exec();
  MSG msg{};
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  // GetMessage ends the loop with 0 on WM_QUIT or -1 on failure; a failure returns 0.
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

void ProcessApplicationEvents(int maxTimeMs) {
  if (!QCoreApplication::instance()) return;
  if (maxTimeMs > 0)
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxTimeMs);
  else
    QCoreApplication::processEvents();
}

}  // namespace plat
