// What tests need of the machine: tools found as the shell finds them,
// locales, and the one rule for a need that is not met: skip with a message
// naming the Debian package, fail instead under KRV_REQUIRE_MACHINE. The
// rule is proved on this program itself: the disabled probes below are run
// in a child process under each setting of the variable.
#include "testing/machine_needs.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace {

using krv_testing::ScopedEnv;
using krv_testing::TempFolder;

constexpr char kNoTool[] = "krv-no-such-tool";
constexpr char kNoPackage[] = "krv-no-such-package";
constexpr char kNoLocale[] = "xx_NO.UTF-8";

// What the shell's own lookup gives for `name` under the current PATH.
std::string ShellFinds(const std::string& name) {
  std::string out;
  if (FILE* p = ::popen(("command -v '" + name + "'").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ::pclose(p);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(MachineNeeds, FindsToolsAsTheShellDoes) {
  TempFolder dir;
  for (const char* folder : {"first", "second", "empty"}) ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
  const auto script = [&](const std::string& path, mode_t mode) {
    krv_testing::WriteBytes(path, "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  };
  script(dir / "first/plain", 0644);    // not executable: passed over
  script(dir / "second/plain", 0755);
  script(dir / "first/both", 0755);     // the first folder wins
  script(dir / "second/both", 0755);
  ASSERT_EQ(::mkdir(dir.file("second/folder").c_str(), 0755), 0);  // a folder is no tool
  ScopedEnv path("PATH", dir / "empty" + ":" + dir / "first" + ":" + dir / "second");

  struct Case {
    std::string name, found;
  };
  const Case cases[] = {
      {"plain", dir / "second/plain"}, {"both", dir / "first/both"},       {"folder", ""},
      {kNoTool, ""},                   {dir / "first/both", dir / "first/both"}, {dir / "first/plain", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(krv_testing::FindOnPath(c.name), c.found) << c.name;
    // The shell names a path it cannot run as well; only its search is compared.
    if (c.name.find('/') == std::string::npos) {
      EXPECT_EQ(ShellFinds(c.name), c.found) << c.name;
    }
  }
}

TEST(MachineNeeds, MessagesNameWhatIsMissingAndItsPackage) {
  EXPECT_EQ(krv_testing::NeedTool(kNoTool, kNoPackage), "needs krv-no-such-tool (Debian package krv-no-such-package)");
  EXPECT_EQ(krv_testing::NeedTool("sh", "dash"), "");
  // Every missing tool of a list is named, by package in the order named.
  EXPECT_EQ(krv_testing::NeedTools({{kNoTool, kNoPackage},
                                    {"sh", "dash"},
                                    {"krv-other-tool", "krv-other-package"},
                                    {"krv-third-tool", kNoPackage}}),
            "needs krv-no-such-tool, krv-third-tool (Debian package krv-no-such-package); "
            "needs krv-other-tool (Debian package krv-other-package)");
  EXPECT_EQ(krv_testing::NeedTools({{"sh", "dash"}, {"env", "coreutils"}}), "");
  EXPECT_TRUE(krv_testing::LocaleInstalled("C"));
  EXPECT_TRUE(krv_testing::LocaleInstalled("POSIX"));
  EXPECT_FALSE(krv_testing::LocaleInstalled(kNoLocale));
  EXPECT_EQ(krv_testing::NeedLocale(kNoLocale, "locales"),
            "needs locale xx_NO.UTF-8 (Debian package locales, then locale-gen xx_NO.UTF-8)");
  EXPECT_EQ(krv_testing::NeedLocale("C", "locales"), "");
}

// Programs outside GoogleTest exit with CTest's skip status, or fail under
// the variable; "0" and "" leave it off.
TEST(MachineNeeds, ExitStatusOfAProgramThatMissesANeed) {
  const std::pair<std::optional<std::string>, int> cases[] = {
      {std::nullopt, 77}, {"", 77}, {"0", 77}, {"1", 1}, {"yes", 1}};
  for (const auto& [value, status] : cases) {
    ScopedEnv require("KRV_REQUIRE_MACHINE", value);
    EXPECT_EQ(krv_testing::MissingExitStatus("needs x (Debian package y)"), status) << value.value_or("(unset)");
  }
}

// ---- The rule, on probes run in a child process

// Probes that ran past their need would say so.
TEST(MachineNeedsProbe, DISABLED_MissingTool) {
  KRV_NEED_TOOL(kNoTool, kNoPackage);
  ADD_FAILURE() << "ran past a missing tool";
}

TEST(MachineNeedsProbe, DISABLED_MissingLocale) {
  KRV_NEED_LOCALE(kNoLocale, "locales");
  ADD_FAILURE() << "ran past a missing locale";
}

TEST(MachineNeedsProbe, DISABLED_PresentToolAndLocale) {
  KRV_NEED_TOOL("sh", "dash");
  KRV_NEED_LOCALE("C", "locales");
  std::printf("probe ran its body\n");
}

class MachineNeedsProbeFixture : public testing::Test {
 protected:
  void SetUp() override { KRV_NEED_TOOL(kNoTool, kNoPackage); }
};

TEST_F(MachineNeedsProbeFixture, DISABLED_MissingToolInSetUp) { ADD_FAILURE() << "ran past a missing tool"; }

struct ProbeRun {
  int status;
  std::string output;

  // What a probe printed, from its start line to its verdict line.
  std::string of(const std::string& probe) const {
    const std::size_t begin = output.find("[ RUN      ] " + probe + "\n");
    if (begin == std::string::npos) return {};
    const std::size_t verdict = output.find(" " + probe + " (", begin);
    return output.substr(begin, verdict == std::string::npos ? std::string::npos : output.find('\n', verdict) - begin);
  }
};

// Runs every probe of this program in one child, with KRV_REQUIRE_MACHINE
// as given.
ProbeRun RunProbes(std::optional<std::string> require) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {-1, "cannot find this program"};
  self[n] = '\0';
  ScopedEnv variable("KRV_REQUIRE_MACHINE", std::move(require));
  ScopedEnv shards("GTEST_TOTAL_SHARDS", std::nullopt), index("GTEST_SHARD_INDEX", std::nullopt);
  const std::string command =
      std::string("'") + self + "' --gtest_also_run_disabled_tests '--gtest_filter=MachineNeedsProbe*.*' 2>&1";
  ProbeRun run{-1, ""};
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) run.output += buf;
    const int status = ::pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

TEST(MachineNeeds, AMissingNeedSkipsAndFailsUnderTheVariable) {
  const std::string tool = "needs krv-no-such-tool (Debian package krv-no-such-package)";
  const std::string locale = "needs locale xx_NO.UTF-8 (Debian package locales, then locale-gen xx_NO.UTF-8)";
  const std::string required = "; KRV_REQUIRE_MACHINE is set";
  struct Probe {
    const char* name;
    std::string message;
  };
  const Probe missing[] = {{"MachineNeedsProbe.DISABLED_MissingTool", tool},
                           {"MachineNeedsProbe.DISABLED_MissingLocale", locale},
                           {"MachineNeedsProbeFixture.DISABLED_MissingToolInSetUp", tool}};
  const char* const present = "MachineNeedsProbe.DISABLED_PresentToolAndLocale";
  struct Setting {
    std::optional<std::string> require;
    int status;
    const char* verdict;     // of the probes that miss a need
    std::string afterwards;  // what follows their message
  };
  const Setting settings[] = {{std::nullopt, 0, "[  SKIPPED ]", "\n"},
                              {"0", 0, "[  SKIPPED ]", "\n"},
                              {"1", 1, "[  FAILED  ]", required}};
  for (const Setting& s : settings) {
    SCOPED_TRACE("KRV_REQUIRE_MACHINE " + s.require.value_or("unset"));
    const ProbeRun run = RunProbes(s.require);
    EXPECT_EQ(run.status, s.status) << run.output;
    for (const Probe& p : missing) {
      const std::string out = run.of(p.name);
      EXPECT_NE(out.find(std::string(s.verdict) + " " + p.name), std::string::npos) << run.output;
      EXPECT_NE(out.find(p.message + s.afterwards), std::string::npos) << out;
      EXPECT_EQ(out.find("ran past"), std::string::npos) << out;
    }
    const std::string out = run.of(present);
    EXPECT_NE(out.find(std::string("[       OK ] ") + present), std::string::npos) << run.output;
    EXPECT_NE(out.find("probe ran its body"), std::string::npos) << out;
  }
}

}  // namespace
