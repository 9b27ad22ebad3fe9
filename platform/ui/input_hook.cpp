/*
 * Holds one process-wide hook in an atomic pointer; SendInput passes to SendMessage only what the
 * hook answers with zero.
 */
#include "platform/ui/input_hook.h"

#include <atomic>

#include "platform/messages/message_queue.h"

namespace plat::ui {
namespace {
std::atomic<InputHook> g_hook{nullptr};
}  // namespace

InputHook SetInputHook(InputHook hook) { return g_hook.exchange(hook); }

bool SendInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A single load: test and call see the same hook.
  if (const InputHook hook = g_hook.load()) {
    MSG msg{hwnd, message, wParam, lParam, 0, POINT{0, 0}};
    if (hook(&msg)) return false;
  }
  SendMessage(hwnd, message, wParam, lParam);
  return true;
}
}  // namespace plat::ui
