// The application of a GUI program, for code that does not deal with Qt.
//
// A program holds an ApplicationScope on its main thread before it makes
// any window, and runs its loop with RunApplicationLoop. Tests make theirs
// with MakeOffscreenApplication.
#pragma once

#include <memory>

namespace plat {

class QtPlatformApp;

// Holds the process's Qt application (a QtPlatformApp, platform/ui/qt_app.h)
// for its life. When the process has a Qt application already, that one is
// left alone and nothing is made.
class ApplicationScope {
 public:
  // With the program's arguments; they must outlive the object.
  ApplicationScope(int& argc, char** argv);
  // With an argument list of its own that holds only `name`.
  explicit ApplicationScope(const char* name);
  ~ApplicationScope();
  ApplicationScope(const ApplicationScope&) = delete;
  ApplicationScope& operator=(const ApplicationScope&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// An application on Qt's offscreen platform (unless QT_QPA_PLATFORM names
// another), with an argument list that holds only `name`.
std::unique_ptr<ApplicationScope> MakeOffscreenApplication(const char* name);

// Runs the application's loop until quit is posted and returns the quit
// code: on the thread of the Qt application the Qt event loop (which pumps
// the platform queue), elsewhere a GetMessage loop.
int RunApplicationLoop();

// Runs the messages that are waiting for the calling thread now, then
// brings the hosts in line. Returns the number of messages dispatched.
int PumpPlatformMessages();

// Runs the Qt events that are waiting, for at most `maxTimeMs` milliseconds
// when it is above 0; nothing without a Qt application.
void ProcessApplicationEvents(int maxTimeMs = 0);

}  // namespace plat
