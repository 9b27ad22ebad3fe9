// Test fixtures of the kit: the Qt application of the test program, a window
// that records what is posted and sent to it, pumping, pixels, and running
// helper programs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace plat {
class GdiSurface;
}

namespace guitest {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // steady-clock milliseconds when it arrived
};

// A top-level window that records every message from WM_CREATE on and
// answers with DefWindowProc (or `answer`, when set and it returns true).
class RecordingWindow {
 public:
  explicit RecordingWindow(int width = 300, int height = 200);
  ~RecordingWindow();
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Records of one message number.
  std::vector<Received> received(UINT message) const;
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> answer;

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  std::vector<Received> log_;
  friend void PumpAll();
};

// Runs the thread's messages and the Qt events until nothing is left.
void PumpAll();
// Pumps until `done` or `timeoutMs` passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// The colour word of a pixel of a window's screen image (CLR_INVALID when
// it has none).
COLORREF ScreenPixel(HWND hwnd, int x, int y);
// How many pixels of the window's screen image have the colour.
int CountPixels(HWND hwnd, COLORREF colour);
// Every pixel of an image (the host's 32-bit pixel words), row by row;
// empty without one.
std::vector<unsigned int> Pixels(const std::shared_ptr<plat::GdiSurface>& surface);
// Every pixel of a window's screen image.
std::vector<unsigned int> Pixels(HWND hwnd);

// Runs a program with arguments and waits; returns its exit status (-1 when
// it could not run) and its standard output.
int RunProgram(const std::string& path, const std::vector<std::string>& args, std::string* output);

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh empty folder under the test's temporary space.
std::string FreshFolder(const std::string& name);

}  // namespace guitest
