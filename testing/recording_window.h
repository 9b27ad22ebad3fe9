// Test fixtures: a window that records what it receives, a thread that owns
// such a window and runs a message loop, and a pump with a failure guard.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace msgtest {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;  // GetCurrentThreadId() of the thread that ran the procedure
};

// Logs every message of the windows made with it, from WM_NCCREATE to
// WM_NCDESTROY. `react`, when set, runs after the entry is logged and may
// answer the message (return true and set *result); otherwise the message
// goes to DefWindowProc.
class Recorder {
 public:
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> react;

  std::vector<Received> log() const;
  // The numbers of the logged messages, only those in [first, last].
  std::vector<UINT> messages(UINT first = 0, UINT last = 0xFFFFFFFF) const;
  std::size_t count(UINT message) const;
  void clear();
  void add(const Received& r);

 private:
  mutable std::mutex mu_;
  std::vector<Received> log_;
};

inline constexpr const char* kRecordingClass = "RecordingWindow";

// Registers the class on first use. Returns the window, or null.
HWND CreateRecordingWindow(Recorder& rec, const char* title = "recorder", HWND parent = nullptr, DWORD style = 0,
                           int controlId = 0);

// Dispatches the calling thread's messages until done() holds or a generous
// guard time has passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int guardMs = 5000);

// A thread that owns one recording window and runs GetMessage/DispatchMessage
// until WM_QUIT. The destructor ends the loop and joins.
class WindowThread {
 public:
  explicit WindowThread(Recorder& rec, const char* title = "worker", DWORD style = 0);
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
};

// A one-shot flag that threads can wait for, with a failure guard.
class Latch {
 public:
  void set();
  bool wait(int guardMs = 5000);
  bool isSet() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool set_ = false;
};

}  // namespace msgtest
