// What a test needs of the machine beyond what it builds against: command-
// line tools it runs (an independent tool to compare with, the sqlite3 shell,
// Python for an oracle script) and locales it switches to.
//
// One rule for all of them: a test whose need is not met skips, with a
// message naming what is missing and the Debian package that brings it;
// when the environment variable KRV_REQUIRE_MACHINE is set (to anything but
// "" or "0"), it fails with the same message instead. The entry script sets
// it for its test run, so that a run can never pass by skipping.
//
// In a test body (or a fixture's SetUp):
//   KRV_NEED_TOOL("gdalinfo", "gdal-bin");
//   KRV_NEED_TOOLS({"gdalwarp", "gdal-bin"}, {"python3", "python3"});
//   KRV_NEED_LOCALE("de_DE.UTF-8", "locales");
// Each returns from the test when the need is not met, so they come before
// anything that uses the tool or the locale. Programs that are not
// GoogleTest tests (the benchmarks' smoke runs) use NeedTool and
// MissingExitStatus.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace krv_testing {

inline constexpr const char kRequireMachineVariable[] = "KRV_REQUIRE_MACHINE";
// The exit status of a program that skipped its run (CTest's skip status).
inline constexpr int kSkippedExitStatus = 77;

// The file that running `name` through the shell would start: `name`
// itself when it holds a '/', else the first executable regular file of
// that name in the folders of PATH (an empty entry is the current folder;
// without PATH, the system's default path). Empty when there is none.
std::string FindOnPath(std::string_view name);

// Whether the locale can be set (its data is installed).
bool LocaleInstalled(std::string_view name);

struct ToolPackage {
  std::string_view tool, package;  // the command, the Debian package that brings it
};

// Empty when every tool is found on PATH, else what is missing, by package:
// "needs gdalwarp, gdalinfo (Debian package gdal-bin); needs python3 (Debian package python3)".
std::string NeedTools(std::initializer_list<ToolPackage> tools);
std::string NeedTool(std::string_view tool, std::string_view package);

// Empty when the locale is installed, else
// "needs locale de_DE.UTF-8 (Debian package locales, then locale-gen de_DE.UTF-8)".
std::string NeedLocale(std::string_view locale, std::string_view package);

// Whether a missing need fails (KRV_REQUIRE_MACHINE is set) rather than skips.
bool MachineRequired();

// The message a failing test gives for `missing` under KRV_REQUIRE_MACHINE.
std::string RequiredMessage(std::string_view missing);

// For programs outside GoogleTest: writes `missing` to standard error and
// returns the status to exit with: kSkippedExitStatus, or 1 when
// KRV_REQUIRE_MACHINE is set.
int MissingExitStatus(std::string_view missing);

}  // namespace krv_testing

// Skips the test, or fails it under KRV_REQUIRE_MACHINE, when `missing`
// (a NeedTool/NeedLocale result) is not empty.
#define KRV_NEED(missing)                                                       \
  do {                                                                          \
    if (const std::string krv_missing_ = (missing); !krv_missing_.empty()) {    \
      if (::krv_testing::MachineRequired())                                     \
        GTEST_FAIL() << ::krv_testing::RequiredMessage(krv_missing_);           \
      else                                                                      \
        GTEST_SKIP() << krv_missing_;                                           \
    }                                                                           \
  } while (false)

#define KRV_NEED_TOOL(tool, package) KRV_NEED(::krv_testing::NeedTool(tool, package))
#define KRV_NEED_TOOLS(...) KRV_NEED(::krv_testing::NeedTools({__VA_ARGS__}))
#define KRV_NEED_LOCALE(locale, package) KRV_NEED(::krv_testing::NeedLocale(locale, package))
