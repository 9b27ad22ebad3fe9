/*
 * Keeps one application object alive for the whole test run and gives tests a window that records
 * its traffic. Proc appends each message to the log before offering it to react, and the query
 * methods filter that log in arrival order. WaitFor and Pump process events, so tests can let
 * queued work arrive before they read the log.
 */
#include "testing/ui_test_support.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace uitest {
namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<plat::ApplicationScope>("platform_ui_tests"); }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<plat::ApplicationScope> app_;
};

// Registers during static initialization, ahead of RUN_ALL_TESTS; gtest owns and deletes the
// environment.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment());

constexpr const char* kClass = "UiTestLoggingWindow";

}  // namespace

LoggingWindow::LoggingWindow(DWORD style, HWND parent, int x, int y, int width, int height, int id) {
  // The static runs registration once per process, since registering the same class name again
  // would fail.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &LoggingWindow::Proc;
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  // Proc already runs inside this call, while hwnd_ is still null, so it finds the object through
  // the `this` passed here.
  hwnd_ = CreateWindowEx(0, kClass, "logging window", style, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, this);
}

LoggingWindow::~LoggingWindow() {
  // The window may already be gone, for instance destroyed with its parent.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT LoggingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtr(hwnd, GWLP_USERDATA,
                     reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<LoggingWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (self && message != WM_NCCREATE && message != WM_NCDESTROY) {
    // Copied now because the NMHDR belongs to the sender and may not outlive the call.
    const UINT code = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
    self->log_.push_back(Entry{message, wParam, lParam, code});
    if (self->react)
      if (std::optional<LRESULT> answer = self->react(message, wParam, lParam)) return *answer;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<UINT> LoggingWindow::messages(std::vector<UINT> wanted) const {
  std::vector<UINT> out;
  for (const Entry& e : log_)
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), e.message) != wanted.end())
      out.push_back(e.message);
  return out;
}

std::vector<std::pair<int, int>> LoggingWindow::commands() const {
  std::vector<std::pair<int, int>> out;
  // A wParam of 0x00010005 gives the pair (5, 1).
  for (const Entry& e : log_)
    if (e.message == WM_COMMAND) out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
  return out;
}

std::vector<UINT> LoggingWindow::notifications() const {
  std::vector<UINT> out;
  for (const Entry& e : log_)
    if (e.message == WM_NOTIFY) out.push_back(e.notifyCode);
  return out;
}

bool WaitFor(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Tested before any events run, so an already true condition returns at once.
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    plat::ProcessApplicationEvents(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void Pump() { plat::ProcessApplicationEvents(); }

}  // namespace uitest
