// Internal: the process-wide state of windows, queues and timers.
//
// One mutex guards all of it; procedures, hooks and extension releases are
// always called with it released.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/messages/message_queue.h"
#include "platform/messages/msg_types.h"
#include "platform/messages/window.h"

namespace plat::msgq {

using Clock = std::chrono::steady_clock;
inline constexpr int kExtensionSlots = 8;

struct Queue;

// A message sent from another thread, waiting in the target's queue.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> sender;  // woken when done
  // WM_COPYDATA: the receiver's copy; lParam points at `copy`.
  COPYDATASTRUCT copy{};
  std::vector<BYTE> payload;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  Clock::duration interval{};
  TIMERPROC proc = nullptr;
  Clock::time_point due{};
  Clock::time_point hookedFor{};  // the due time the hook was last called for
};

struct Queue {
  DWORD threadId = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  std::condition_variable cv;
  bool hooked = false;                // guarded by State::mu
  MessageQueueHook hook = nullptr;    // guarded by State::hookMu
  void* hookContext = nullptr;        // guarded by State::hookMu
};

struct WindowClass {
  std::string name;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  ATOM atom = 0;
  int windowExtraBytes = 0;  // cbWndExtra
  HANDLE icon = nullptr;      // hIcon, given back by GetClassInfo
};

struct Window {
  std::shared_ptr<Queue> queue;
  std::string className;
  WNDPROC proc = nullptr;
  std::string text;
  HWND parent = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR controlId = 0;
  HINSTANCE instance = nullptr;
  LONG cx = 0;
  LONG cy = 0;
  LONG x = 0;  // the position given at creation (0 for CW_USEDEFAULT)
  LONG y = 0;
  std::uint64_t serial = 0;  // creation order
  bool destroying = false;
  bool needsPaint = false;  // invalidated: WM_PAINT waits in its thread's queue
  std::vector<BYTE> extraBytes;  // the class's cbWndExtra, zeroed at creation
  std::map<std::string, HANDLE> properties;  // SetProp, by folded name
  std::array<void*, kExtensionSlots> extensions{};
};

struct State {
  std::mutex mu;
  std::unordered_map<DWORD, Window> windows;
  std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
  std::map<std::string, WindowClass> classes;  // by folded name
  std::map<std::string, UINT> registeredMessages;  // by folded name
  UINT nextRegisteredMessage = 0xC000;
  ATOM nextClassAtom = 0xC000;
  DWORD nextWindowId = 0x00010000;
  DWORD nextThreadId = 1;
  UINT_PTR nextThreadTimerId = 1;
  std::uint64_t nextSerial = 1;
  std::array<WindowExtensionRelease, kExtensionSlots> extensionReleases{};
  int extensionSlotsUsed = 0;
  // Wakes the hook of a hooked queue when one of its timers comes due.
  std::condition_variable timerWatchCv;
  bool timerWatcherStarted = false;

  std::mutex hookMu;  // never taken while `mu` is held
};

State& Global();
// True when a window of `q` that passes `filter` needs painting; *hwnd gets
// the oldest such window.
bool PaintPendingLocked(const Queue& q, HWND filter, HWND* hwnd);
std::shared_ptr<Queue> CurrentQueue();
Window* FindLocked(HWND hwnd);
std::string Fold(const char* text);
DWORD TickCount();

// Calls the queue's hook (if any); `mu` must not be held.
void CallHook(Queue& queue);

// Called with `mu` held when a thread ends or a window goes: returns the
// extension data to release once `mu` is released.
struct Release {
  HWND hwnd;
  WindowExtensionRelease release;
  void* data;
};
using Releases = std::vector<Release>;
void EraseWindowLocked(DWORD id, Releases& releases);
void RunReleases(const Releases& releases);

}  // namespace plat::msgq
