// The Qt application of a GUI program and the pump of its message queue.
//
// Construct one QtPlatformApp on the main thread before any window is made
// (code that does not deal with Qt holds a plat::ApplicationScope,
// platform/ui/application.h). It resets LC_NUMERIC to "C" (Qt sets the
// locale from the environment), answers the button face of GetSysColor
// from the application's palette (platform/ui/window_look.h), and it lets
// the Qt event loop pump the thread's platform message queue:
// whenever a message is posted or sent to the thread, a timer comes due or
// quit is posted, the loop runs the queued messages (PeekMessage and
// DispatchMessage) and then brings the window hosts in line. Every Qt event
// loop does this, so modal loops (dialogs, message boxes, file choosers)
// pump the platform queue too. A PeekMessage or GetMessage of the GUI
// thread runs Qt events as well when nothing waits for it (repaints go on,
// GetMessage waits there), but what is posted meanwhile and the user's
// input stay in the platform queue for that caller to take and dispatch.
// It also starts the relay through which
// other threads have the widgets of their windows (a dialog a worker runs)
// and their message boxes driven on the GUI thread.
//
// WM_QUIT ends the innermost modal loop (and is posted again for the loops
// outside it) or, with no modal loop running, the application's exec().
#pragma once

#include <QApplication>

#include "platform/ui/application.h"

namespace plat {

class QtPlatformApp : public QApplication {
 public:
  QtPlatformApp(int& argc, char** argv);
  ~QtPlatformApp() override;
  QtPlatformApp(const QtPlatformApp&) = delete;
  QtPlatformApp& operator=(const QtPlatformApp&) = delete;
};

// A modal loop: runs Qt events (and with them the platform queue) until
// `done()` is true or quit is posted; returns false for quit. Without a Qt
// application on this thread it runs a GetMessage loop instead.
bool RunModalLoop(bool (*done)(void* context), void* context);
// Wakes the innermost modal loop so that it checks its condition.
void WakeModalLoop();

}  // namespace plat
