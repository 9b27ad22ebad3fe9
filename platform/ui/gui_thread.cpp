// Work handed to the GUI thread by the threads that own windows there.
//
// The GUI thread keeps a hidden relay window. A task from another thread is
// sent to it, so the other thread waits for the task while it keeps running
// the messages sent to it (a dialog's procedure that a control's
// notification reaches, for one); a task that need not be waited for is
// queued and the relay is told with a post.
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/internal.h"

namespace plat::ui {
namespace {

constexpr const char* kRelayClass = "KrvGuiThreadRelay";
constexpr UINT kRunTask = WM_USER + 1;
constexpr UINT kRunQueued = WM_USER + 2;

std::atomic<HWND> g_relay{nullptr};
std::atomic<DWORD> g_guiThread{0};

std::mutex g_queuedMutex;
std::vector<std::function<void()>> g_queued;

void RunQueued() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(g_queuedMutex);
    tasks.swap(g_queued);
  }
  for (const auto& task : tasks) task();
}

LRESULT RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 0;
  }
  if (message == kRunQueued) {
    RunQueued();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

HWND CreateHiddenWindow(const char* className, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClass(&wc);  // fails harmlessly once the class is there
  return CreateWindowEx(0, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

void StartGuiRelay() {
  g_guiThread = GetCurrentThreadId();
  g_relay = CreateHiddenWindow(kRelayClass, &RelayProc);
}

void StopGuiRelay() {
  const HWND relay = g_relay.exchange(nullptr);
  RunQueued();
  if (relay) DestroyWindow(relay);
  g_guiThread = 0;
}

bool OffGuiThread() { return g_relay.load() != nullptr && g_guiThread.load() != GetCurrentThreadId(); }

void RunOnGuiThread(const std::function<void()>& task) {
  const HWND relay = g_relay.load();
  if (!relay || g_guiThread.load() == GetCurrentThreadId()) {
    task();
    return;
  }
  SendMessage(relay, kRunTask, 0, reinterpret_cast<LPARAM>(&task));
}

void QueueOnGuiThread(std::function<void()> task) {
  const HWND relay = g_relay.load();
  if (!relay) {
    task();
    return;
  }
  {
    std::lock_guard lock(g_queuedMutex);
    g_queued.push_back(std::move(task));
  }
  PostMessage(relay, kRunQueued, 0, 0);
}

}  // namespace plat::ui
