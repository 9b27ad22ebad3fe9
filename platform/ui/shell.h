// Opening a target with the desktop's handler and starting a program.
//
// Both go through a replaceable shell presenter. The desktop one opens a
// target with `xdg-open target` and starts a program from a list of words,
// never through a command interpreter: a target or an argument is always
// one word, whatever it holds. Tests install a recording presenter that
// keeps the calls and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/messages/msg_types.h"

// Results of opening a target: above 32 on success; otherwise 0 (could not
// start), ERROR_FILE_NOT_FOUND (2) or SE_ERR_NOASSOC (31).
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_NOASSOC = 31;

// The verb must be null or "open"; other verbs give SE_ERR_NOASSOC.
HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters, const char* folder,
                       int showCommand);

namespace plat {

class ShellPresenter {
 public:
  virtual ~ShellPresenter() = default;
  // Opens the target with its handler; the result as ShellExecute gives it.
  virtual int open(const std::string& target, int showCommand) = 0;
  // Starts a program (argv[0], looked up on the path) with the following
  // words as its arguments, without waiting for it: above 31 when it
  // started, 2 when the program was not found, 0 otherwise.
  virtual int run(const std::vector<std::string>& argv, int showCommand) = 0;
};

// Installs a presenter (null: the desktop one); returns the previous one.
ShellPresenter* SetShellPresenter(ShellPresenter* presenter);
// Starts a program through the current presenter.
int RunProgram(const std::vector<std::string>& argv, int showCommand);

// Splits a command line into words: blanks separate words, double quotes
// group blanks into a word and are removed.
std::vector<std::string> SplitCommandWords(const std::string& command);

// Records opens and runs; answers each from its queue (then with 42, a
// success).
class RecordingShellPresenter : public ShellPresenter {
 public:
  RecordingShellPresenter() : previous_(SetShellPresenter(this)) {}
  ~RecordingShellPresenter() override { SetShellPresenter(previous_); }
  RecordingShellPresenter(const RecordingShellPresenter&) = delete;
  RecordingShellPresenter& operator=(const RecordingShellPresenter&) = delete;

  int open(const std::string& target, int showCommand) override;
  int run(const std::vector<std::string>& argv, int showCommand) override;
  void answerOpen(int result);
  void answerRun(int result);
  std::vector<std::string> opens() const;
  std::vector<std::vector<std::string>> runs() const;

 private:
  ShellPresenter* previous_;
  mutable std::mutex mutex_;
  std::deque<int> openAnswers_, runAnswers_;
  std::vector<std::string> opens_;
  std::vector<std::vector<std::string>> runs_;
};

}  // namespace plat
