/*
 * Routes each window's messages to the Recorder given at its creation, through a map from handle
 * to Recorder that all threads share. The entry is made at WM_NCCREATE and dropped at
 * WM_NCDESTROY, so a Recorder must outlive its windows. One mutex guards the map and another each
 * log, which lets a test read the log while a window thread is still adding to it.
 */
#include "testing/recording_window.h"

#include <chrono>
#include <future>
#include <map>

namespace msgtest {
namespace {

std::mutex g_mapMu;
std::map<HWND, Recorder*> g_recorders;

Recorder* RecorderOf(HWND hwnd) {
  std::lock_guard lock(g_mapMu);
  auto it = g_recorders.find(hwnd);
  return it == g_recorders.end() ? nullptr : it->second;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    std::lock_guard lock(g_mapMu);
    g_recorders[hwnd] = static_cast<Recorder*>(cs->lpCreateParams);
  }
  // Looked up before the erase below, so that WM_NCDESTROY itself is still logged.
  Recorder* rec = RecorderOf(hwnd);
  if (message == WM_NCDESTROY) {
    std::lock_guard lock(g_mapMu);
    g_recorders.erase(hwnd);
  }
  if (!rec) return DefWindowProc(hwnd, message, wParam, lParam);
  rec->add(Received{hwnd, message, wParam, lParam, GetCurrentThreadId()});
  LRESULT result = 0;
  // No lock is held here: react may read the log or create and destroy recording windows, which
  // re-enters this procedure and would deadlock on a held mutex.
  if (rec->react && rec->react(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<Received> Recorder::log() const {
  std::lock_guard lock(mu_);
  return log_;
}

std::vector<UINT> Recorder::messages(UINT first, UINT last) const {
  std::lock_guard lock(mu_);
  std::vector<UINT> out;
  for (const auto& r : log_)
    if (r.message >= first && r.message <= last) out.push_back(r.message);
  return out;
}

std::size_t Recorder::count(UINT message) const {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& r : log_) n += r.message == message;
  return n;
}

void Recorder::clear() {
  std::lock_guard lock(mu_);
  log_.clear();
}

void Recorder::add(const Received& r) {
  std::lock_guard lock(mu_);
  log_.push_back(r);
}

HWND CreateRecordingWindow(Recorder& rec, const char* title, HWND parent, DWORD style, int controlId) {
  // The static initializer runs once, even when several threads make their first window together.
  static const ATOM registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = kRecordingClass;
    return RegisterClass(&wc);
  }();
  (void)registered;
  HMENU menu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(controlId));
  // The last argument arrives as lpCreateParams in WM_NCCREATE, where RecordingProc picks it up.
  return CreateWindowEx(0, kRecordingClass, title, style, 0, 0, 120, 80, parent, menu, nullptr, &rec);
}

bool PumpUntil(const std::function<bool()>& done, int guardMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    // Asked after the queue is drained and before the clock is read, so a condition met by the
    // last messages counts even when time is up.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

WindowThread::WindowThread(Recorder& rec, const char* title, DWORD style) {
  std::promise<std::pair<HWND, DWORD>> created;
  auto ready = created.get_future();
  thread_ = std::thread([&rec, title, style, &created] {
    HWND hwnd = CreateRecordingWindow(rec, title, nullptr, style);
    created.set_value({hwnd, GetCurrentThreadId()});
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  });
  // Blocks until the thread has made its window, so both members are final when the constructor
  // returns, and the promise captured by reference is still there when it is set.
  std::tie(hwnd_, threadId_) = ready.get();
}

WindowThread::~WindowThread() {
  // WM_QUIT makes GetMessage return 0; the thread then destroys its own window before join
  // returns.
  PostThreadMessage(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void Latch::set() {
  std::lock_guard lock(mu_);
  set_ = true;
  cv_.notify_all();
}

bool Latch::wait(int guardMs) {
  std::unique_lock lock(mu_);
  // The predicate covers a set() that came before the wait, as well as spurious wakeups.
  return cv_.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return set_; });
}

bool Latch::isSet() const {
  std::lock_guard lock(mu_);
  return set_;
}

}  // namespace msgtest
