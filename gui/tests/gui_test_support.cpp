/*
 * Gives the GUI tests an off-screen application, a window that logs its messages, and helpers for
 * pumping, pixels, child programs, environment variables and folders. A global test environment,
 * registered during static initialisation, creates the application before the first test and drops
 * it after the last. A test acts on a window, calls PumpAll so that posted messages and Qt events
 * are handled, and then reads the log or the screen image. The pixel readers hold the surface's
 * mutex for as long as they use its image.
 */
#include "gui/tests/gui_test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/gdi/colour.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/application.h"

extern char** environ;

namespace guitest {
namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = plat::MakeOffscreenApplication("gui_tests"); }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<plat::ApplicationScope> app_;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// to make the registration run before main.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment());

constexpr const char* kClass = "GuiTestRecordingWindow";

// The count is cut to 32 bits and wraps after about 49.7 days, so times are best compared by
// unsigned subtraction.
DWORD NowMs() {
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
}

}  // namespace

RecordingWindow::RecordingWindow(int width, int height) {
  // The class name can be registered only once, so the static makes the first window do it for all
  // later ones.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &RecordingWindow::Proc;
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  // Messages reach Proc before this call returns and hwnd_ is set. Passing `this` as the creation
  // parameter lets WM_NCCREATE tie the object to the handle in time.
  hwnd_ = CreateWindowEx(0, kClass, "recording window", WS_OVERLAPPED | WS_VISIBLE, 0, 0, width, height, nullptr,
                         nullptr, nullptr, this);
}

RecordingWindow::~RecordingWindow() {
  // A test may already have destroyed the window.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

LRESULT RecordingWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtr(hwnd, GWLP_USERDATA,
                     reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (self && message != WM_NCCREATE && message != WM_NCDESTROY) {
    // The message is logged before `answer` sees it, so answered messages are recorded too.
    self->log_.push_back(Received{message, wParam, lParam, NowMs()});
    LRESULT result = 0;
    if (self->answer && self->answer(message, wParam, lParam, &result)) return result;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<Received> RecordingWindow::received(UINT message) const {
  std::vector<Received> out;
  for (const Received& r : log_)
    if (r.message == message) out.push_back(r);
  return out;
}

void PumpAll() {
  // Messages and Qt events can cause one another, so both are run in turn until a round finds no
  // message. The limit ends an exchange in which the events keep posting new ones.
  for (int round = 0; round < 100; ++round) {
    int handled = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
      ++handled;
    }
    plat::ProcessApplicationEvents();
    if (handled == 0) break;
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    PumpAll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The condition gets a last look after the deadline. With a timeout of 0 it is checked once,
  // without pumping.
  return done();
}

COLORREF ScreenPixel(HWND hwnd, int x, int y) {
  const auto surface = plat::WindowScreenImage(hwnd, false);
  if (!surface) return CLR_INVALID;
  std::lock_guard lock(surface->mutex());
  const auto& image = surface->image();
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return CLR_INVALID;
  return plat::PixelToColor(image.pixel(x, y));
}

std::vector<unsigned int> Pixels(const std::shared_ptr<plat::GdiSurface>& surface) {
  std::vector<unsigned int> out;
  if (!surface) return out;
  std::lock_guard lock(surface->mutex());
  const auto& image = surface->image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.push_back(image.pixel(x, y));
  return out;
}

std::vector<unsigned int> Pixels(HWND hwnd) { return Pixels(plat::WindowScreenImage(hwnd, false)); }

int CountPixels(HWND hwnd, COLORREF colour) {
  const auto surface = plat::WindowScreenImage(hwnd, false);
  if (!surface) return 0;
  std::lock_guard lock(surface->mutex());
  const auto& image = surface->image();
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (plat::PixelToColor(image.pixel(x, y)) == colour) ++count;
  return count;
}

int RunProgram(const std::string& path, const std::vector<std::string>& args, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not change until the program is
  // started.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to be closed, or the read loop would never see the end
  // of the output.
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  // The output is read to its end before waiting. A child that filled the pipe would otherwise
  // block while the parent waited for it.
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (output) *output = out;
  // A program ended by a signal also gives -1, though its output is still handed over.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied because setenv may invalidate the pointer. An empty optional means the
  // variable was unset, which differs from set but empty.
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

std::string FreshFolder(const std::string& name) {
  // Inside the test run's own home where it has one: shards of the program
  // run side by side and share test fixtures, so a fixed folder would be
  // emptied under another shard's feet.
  // Taken once, before any test points the variable elsewhere.
  static const std::filesystem::path home = [] {
    const char* documents = std::getenv("KRV_DOCUMENTS_DIR");
    // A documents folder of "/h/docs" gives the home "/h" and test folders under "/h/tmp".
    return documents && *documents ? std::filesystem::path(documents).parent_path()
                                   : std::filesystem::path(KRV_BINARY_DIR) / "test-home" / "gui_tests";
  }();
  const std::filesystem::path folder = home / "tmp" / name;
  // Asking for the same name again empties the earlier folder. A folder that does not exist is no
  // error.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace guitest
