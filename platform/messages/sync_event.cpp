/*
 * Implements waitable events on one process-wide table guarded by a single mutex. A handle is only
 * a number that maps to a shared Event, so several handles can reach one event, and named events
 * are also found through a second map. Each public call locks the table and looks its handle or
 * name up afresh. A wait sleeps on the event's own condition variable, which releases the table
 * mutex, so other threads can set, reset or close meanwhile.
 */
#include "platform/messages/sync_event.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct Event {
  bool manualReset = false;
  bool signalled = false;
  std::string name;  // empty: unnamed
  // Open handles to this event, not waiters; reaching 0 is what frees the name.
  int handles = 0;
  std::condition_variable cv;
};

struct Events {
  std::mutex mu;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Event>> handles;
  std::unordered_map<std::string, std::shared_ptr<Event>> names;  // while a handle is open
  std::uintptr_t next = kFirstHandle;

  static constexpr std::uintptr_t kFirstHandle = 0x1000;
  static constexpr std::uintptr_t kLastHandle = 0x7FFFFFF0;
};

Events& Table() {
  static Events* events = new Events();  // outlives every thread
  return *events;
}

// Handle values step by 4 through a wide range before one is used again.
HANDLE AddHandleLocked(Events& e, const std::shared_ptr<Event>& event) {
  std::uintptr_t value;
  // After the counter wraps from 0x7FFFFFF0 to 0x1000 it can meet values that are still open, and
  // these are skipped.
  do {
    value = e.next;
    e.next = e.next >= Events::kLastHandle ? Events::kFirstHandle : e.next + 4;
  } while (e.handles.count(value));
  ++event->handles;
  e.handles.emplace(value, event);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Event> FindLocked(Events& e, HANDLE handle) {
  auto it = e.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == e.handles.end() ? nullptr : it->second;
}

BOOL SetSignalled(HANDLE handle, bool signalled) {
  Events& e = Table();
  std::lock_guard lock(e.mu);
  auto event = FindLocked(e, handle);
  if (!event) return FALSE;
  event->signalled = signalled;
  // Every waiter re-checks; for automatic reset the first one through resets it.
  if (signalled) event->cv.notify_all();
  return TRUE;
}

}  // namespace

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char* name) {
  Events& e = Table();
  std::lock_guard lock(e.mu);
  if (name && *name) {
    auto it = e.names.find(name);
    if (it != e.names.end()) return AddHandleLocked(e, it->second);
  }
  auto event = std::make_shared<Event>();
  event->manualReset = manualReset != FALSE;
  event->signalled = initialState != FALSE;
  if (name && *name) {
    event->name = name;
    e.names.emplace(event->name, event);
  }
  return AddHandleLocked(e, event);
}

HANDLE OpenEvent(DWORD, BOOL, const char* name) {
  if (!name || !*name) return nullptr;
  Events& e = Table();
  std::lock_guard lock(e.mu);
  auto it = e.names.find(name);
  return it == e.names.end() ? nullptr : AddHandleLocked(e, it->second);
}

BOOL SetEvent(HANDLE handle) { return SetSignalled(handle, true); }

BOOL ResetEvent(HANDLE handle) { return SetSignalled(handle, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  Events& e = Table();
  std::unique_lock lock(e.mu);
  // This reference keeps the event and its condition variable alive if another thread closes the
  // handle during the wait.
  std::shared_ptr<Event> event = FindLocked(e, handle);
  if (!event) return WAIT_FAILED;
  // Checked before sleeping as well as after each wakeup, so a timeout of 0 simply polls the
  // state.
  auto signalled = [&] { return event->signalled; };
  if (timeoutMs == INFINITE)
    event->cv.wait(lock, signalled);
  else if (!event->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), signalled))
    return WAIT_TIMEOUT;
  // The mutex has been held since the flag was seen set, so just one waiter consumes an
  // automatic-reset signal.
  if (!event->manualReset) event->signalled = false;
  return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
  Events& e = Table();
  std::lock_guard lock(e.mu);
  auto it = e.handles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == e.handles.end()) return FALSE;
  // Held past the erase below, since the table entry may be the last owner and the count and name
  // are still read.
  std::shared_ptr<Event> event = it->second;
  e.handles.erase(it);
  if (--event->handles == 0 && !event->name.empty()) e.names.erase(event->name);
  return TRUE;
}
