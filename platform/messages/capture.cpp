/*
 * Keeps two pieces of process-wide state: the window that holds the capture, under a mutex, and
 * the nesting depth of wait cursors, in an atomic. SetCapture and ReleaseCapture swap the holder
 * under the lock but send WM_CAPTURECHANGED after releasing it, so the window's handler can call
 * back in here without a deadlock.
 */
#include "platform/messages/capture.h"

#include <atomic>
#include <mutex>

#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace {

std::mutex g_capture_mutex;
HWND g_capture = nullptr;
std::atomic<int> g_wait_depth{0};
std::atomic<plat::WaitCursorHook> g_wait_hook{nullptr};

// Swaps the holder; the previous one, when it still exists.
HWND Exchange(HWND next) {
  std::lock_guard lock(g_capture_mutex);
  HWND previous = g_capture;
  g_capture = next;
  return previous != nullptr && IsWindow(previous) ? previous : nullptr;
}

void WaitDepthChanged(int depth) {
  if (plat::WaitCursorHook hook = g_wait_hook.load()) hook(depth);
}

}  // namespace

HWND SetCapture(HWND hwnd) {
  if (hwnd != nullptr && !IsWindow(hwnd)) return GetCapture();
  HWND previous = Exchange(hwnd);
  if (previous != nullptr && previous != hwnd)
    SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return previous;
}

BOOL ReleaseCapture() {
  HWND previous = Exchange(nullptr);
  if (previous != nullptr) SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(g_capture_mutex);
  if (g_capture != nullptr && !IsWindow(g_capture)) g_capture = nullptr;
  return g_capture;
}

namespace plat {

void BeginWaitCursor() { WaitDepthChanged(++g_wait_depth); }

void EndWaitCursor() {
  // A failed exchange reloads depth and tries again. At depth 0 the loop stops, so an unmatched
  // end neither goes negative nor calls the hook.
  int depth = g_wait_depth.load();
  while (depth > 0 && !g_wait_depth.compare_exchange_weak(depth, depth - 1)) {
  }
  if (depth > 0) WaitDepthChanged(depth - 1);
}

int WaitCursorDepth() { return g_wait_depth.load(); }

void SetWaitCursorHook(WaitCursorHook hook) { g_wait_hook.store(hook); }

}  // namespace plat
