// Test fixtures: the Qt application of the test program, a top-level window
// that logs what it receives, and waiting with a failure guard.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace uitest {

struct Entry {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT notifyCode;  // WM_NOTIFY: the code of the payload
};

// A window of the GUI thread that logs every message from WM_CREATE on.
// `react`, when set, may answer a message; otherwise DefWindowProc does.
class LoggingWindow {
 public:
  explicit LoggingWindow(DWORD style = WS_OVERLAPPED | WS_VISIBLE, HWND parent = nullptr, int x = 0, int y = 0,
                         int width = 400, int height = 300, int id = 0);
  ~LoggingWindow();
  LoggingWindow(const LoggingWindow&) = delete;
  LoggingWindow& operator=(const LoggingWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> react;

  const std::vector<Entry>& log() const { return log_; }
  // The logged message numbers, only those listed in `wanted` (all when empty).
  std::vector<UINT> messages(std::vector<UINT> wanted = {}) const;
  // (control id, notification code) of each WM_COMMAND.
  std::vector<std::pair<int, int>> commands() const;
  // The codes of the WM_NOTIFY messages.
  std::vector<UINT> notifications() const;
  void clear() { log_.clear(); }

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  std::vector<Entry> log_;
};

// Runs Qt events (and with them, through the queue hook, the platform
// queue) until `done` is true; false when it was not after ten seconds.
bool WaitFor(const std::function<bool()>& done);
// Runs the Qt events that are pending now.
void Pump();

}  // namespace uitest
