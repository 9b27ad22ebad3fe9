// The Qt GUI application of a program that shows no windows.
//
// Fonts and images come through Qt, so a process that draws text needs a Qt
// GUI application even when nothing is shown (tests, benchmarks). Programs
// with windows hold a plat::ApplicationScope (platform/ui/application.h)
// instead.
#pragma once

#include <memory>
#include <string>

#include "platform/base/win_types.h"

namespace plat {

// Chooses Qt's offscreen platform unless QT_QPA_PLATFORM names one already.
void UseOffscreenPlatformUnlessSet();

// The argument list of a Qt application made without the program's own
// arguments: the program name alone. It must outlive the application.
struct OwnArguments {
  explicit OwnArguments(const char* name);
  OwnArguments(const OwnArguments&) = delete;
  OwnArguments& operator=(const OwnArguments&) = delete;

  std::string name;
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
};

// Holds a Qt GUI application on the offscreen platform (unless
// QT_QPA_PLATFORM names another) for its life. When the process has a Qt
// application already, that one is left alone and nothing is made.
class OffscreenGuiApplication {
 public:
  // With the program's arguments; they must outlive the object.
  OffscreenGuiApplication(int& argc, char** argv);
  // With an argument list of its own that holds only `name`.
  explicit OffscreenGuiApplication(const char* name);
  ~OffscreenGuiApplication();
  OffscreenGuiApplication(const OffscreenGuiApplication&) = delete;
  OffscreenGuiApplication& operator=(const OffscreenGuiApplication&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Saves a window's screen image as a picture file, in the format that the
// name's extension gives; false when the window has no screen image or the
// file could not be written.
bool SaveScreenImage(HWND hwnd, const char* path);

}  // namespace plat
