// Opening targets and starting programs: words stay words, results follow
// the opener's codes.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/shell.h"

namespace {

// Checks how a command line is split into words, how ShellExecute turns a presenter's answers into
// result codes, and how RunProgram starts a program from separate words. The second test puts a
// RecordingShellPresenter in place of a real opener, while the third starts a real process and
// watches the file system for its effect.
TEST(Shell, CommandLinesSplitIntoWords) {
  using Words = std::vector<std::string>;
  struct Row {
    const char* command;
    Words words;
  } rows[] = {
      {"browser -new", {"browser", "-new"}},
      {"\"/opt/my browser/run\" --tab ", {"/opt/my browser/run", "--tab"}},
      {"  a\t b  ", {"a", "b"}},
      {"x \"\" y", {"x", "", "y"}},
      {"", {}},
  };
  // Quotes keep blanks inside a word and are dropped themselves. An empty pair still gives an
  // empty word, an empty line gives none.
  for (const Row& row : rows) EXPECT_EQ(plat::SplitCommandWords(row.command), row.words) << row.command;
}

TEST(Shell, OpenGoesThroughThePresenter) {
  plat::RecordingShellPresenter shell;
  // The answer of 2 serves the first open only; the second one succeeds.
  shell.answerOpen(2);
  const auto code = [](HINSTANCE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); };
  EXPECT_EQ(code(ShellExecute(nullptr, "open", "/no/such/file", nullptr, nullptr, SW_SHOW)), 2);
  EXPECT_GT(code(ShellExecute(nullptr, nullptr, "http://example.org/", nullptr, nullptr, SW_SHOW)), 32);
  EXPECT_EQ(code(ShellExecute(nullptr, "print", "a.txt", nullptr, nullptr, SW_SHOW)), SE_ERR_NOASSOC);
  EXPECT_EQ(code(ShellExecute(nullptr, "open", "", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
  // Neither the print verb nor the empty target got as far as the presenter.
  EXPECT_EQ(shell.opens(), (std::vector<std::string>{"/no/such/file", "http://example.org/"}));
}

// A program started from words gets a word with shell characters as it is.
TEST(Shell, ProgramsStartWithoutACommandInterpreter) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "krv-shell-test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string odd = (folder / "a; touch b").string();
  EXPECT_GT(plat::RunProgram({"touch", odd}, SW_SHOW), 31);
  // The file may appear after RunProgram has returned, so the test polls for up to five seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::exists(odd) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(folder / "b"));
  // A shell would have ended the command at the semicolon and left this file.
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
  EXPECT_EQ(plat::RunProgram({"krv-no-such-program"}, SW_SHOW), 2);
  EXPECT_EQ(plat::RunProgram({}, SW_SHOW), 2);
  std::filesystem::remove_all(folder);
}

}  // namespace
