/*
 * Opens targets and starts programs through a presenter that can be exchanged at run time.
 * ShellExecute and RunProgram ask Current() for the installed presenter, with the desktop one as
 * fallback, and hand back its numeric result. The desktop presenter spawns processes directly from
 * word lists, while the recording one stores each call under a mutex and takes its answer from a
 * queue.
 */
#include "platform/ui/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

extern char** environ;

namespace plat {
namespace {

// Starts argv; the child's pid, or -1 with errno-like `error` set.
pid_t Spawn(const std::vector<std::string>& argv, int* error) {
  // The array borrows the strings' own buffers, so argv must stay alive and unchanged until the
  // spawn returns. posix_spawnp needs the null pointer as its end mark.
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  *error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  return *error == 0 ? pid : -1;
}

class DesktopShell : public ShellPresenter {
 public:
  // Blocks until xdg-open exits, because its exit status is the result. ENOENT from the spawn
  // means that xdg-open itself is not there, hence "no handler" rather than "file not found".
  int open(const std::string& target, int) override {
    int error = 0;
    const pid_t pid = Spawn({"xdg-open", target}, &error);
    if (pid < 0) return error == ENOENT ? SE_ERR_NOASSOC : 0;
    int status = 0;
    // An end by a signal has no exit status and counts as a failure to start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 0;
    // xdg-open: 0 done, 2 no such file, 3 no handler tool, 4 the action failed.
    switch (WEXITSTATUS(status)) {
      case 0: return 42;
      case 2: return SE_ERR_FNF;
      case 3:
      case 4: return SE_ERR_NOASSOC;
      default: return 0;
    }
  }
  int run(const std::vector<std::string>& argv, int) override {
    // Spawn passes args[0] as the program, so an empty list must not get that far.
    if (argv.empty() || argv[0].empty()) return SE_ERR_FNF;
    int error = 0;
    const pid_t pid = Spawn(argv, &error);
    if (pid < 0) return error == ENOENT ? SE_ERR_FNF : 0;
    // The program runs on; its end is collected in the background.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    // Reports only that the program started; how it ends is not passed on.
    return 33;
  }
};

DesktopShell g_desktop;
// Not owned: an installed presenter must stay alive until another one replaces it.
std::atomic<ShellPresenter*> g_presenter{nullptr};

// The installed presenter, else the desktop one.
ShellPresenter& Current() {
  ShellPresenter* p = g_presenter.load();
  return p ? *p : g_desktop;
}

// The next scripted answer; 42, a success, once the script is used up.
int NextAnswer(std::deque<int>& answers) {
  if (answers.empty()) return 42;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

ShellPresenter* SetShellPresenter(ShellPresenter* presenter) { return g_presenter.exchange(presenter); }

int RunProgram(const std::vector<std::string>& argv, int showCommand) { return Current().run(argv, showCommand); }

// Quotes toggle grouping anywhere in a word, so a "b c"d gives the words a and b cd. A pair of
// quotes with nothing inside gives an empty word, because the quote alone sets inWord. A quote
// left open groups everything up to the end, and there is no escape character.
std::vector<std::string> SplitCommandWords(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

int RecordingShellPresenter::open(const std::string& target, int) {
  std::lock_guard lock(mutex_);
  opens_.push_back(target);
  return NextAnswer(openAnswers_);
}

int RecordingShellPresenter::run(const std::vector<std::string>& argv, int) {
  std::lock_guard lock(mutex_);
  runs_.push_back(argv);
  return NextAnswer(runAnswers_);
}

void RecordingShellPresenter::answerOpen(int result) {
  std::lock_guard lock(mutex_);
  openAnswers_.push_back(result);
}

void RecordingShellPresenter::answerRun(int result) {
  std::lock_guard lock(mutex_);
  runAnswers_.push_back(result);
}

// Returns a copy made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<std::string> RecordingShellPresenter::opens() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::vector<std::vector<std::string>> RecordingShellPresenter::runs() const {
  std::lock_guard lock(mutex_);
  return runs_;
}

}  // namespace plat

HINSTANCE ShellExecute(HWND, const char* verb, const char* file, const char*, const char*, int showCommand) {
  int result = SE_ERR_NOASSOC;
  if (!file || !*file)
    result = SE_ERR_FNF;
  else if (!verb || std::strcmp(verb, "open") == 0)
    result = plat::Current().open(file, showCommand);
  // The handle is just the number in pointer form; callers convert it back to compare it with 32.
  return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(result));
}
