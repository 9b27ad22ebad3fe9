/*
 * Looks for the tools and locales a test names and words what is missing. A tool lookup walks PATH
 * folder by folder, a locale is probed by building it, and the Need functions turn a miss into a
 * message, an empty string meaning the need is met. The environment is read afresh on each call,
 * so a changed PATH or KRV_REQUIRE_MACHINE counts at once.
 */
#include "testing/machine_needs.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace krv_testing {

namespace {

bool IsExecutableFile(const std::string& path) {
  // A folder can pass the X_OK test too, hence the check for a regular file; stat follows symbolic
  // links.
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// PATH as the shell sees it; the system's default path when it is unset.
std::string SearchPath() {
  if (const char* path = std::getenv("PATH")) return path;
  // Without a buffer, confstr returns the size needed including the NUL: 14 for a 13-character
  // path, which pop_back then cuts to 13.
  std::string fallback(::confstr(_CS_PATH, nullptr, 0), '\0');
  if (!fallback.empty()) {
    ::confstr(_CS_PATH, fallback.data(), fallback.size());
    fallback.pop_back();  // the terminating NUL
  }
  return fallback;
}

}  // namespace

std::string FindOnPath(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return IsExecutableFile(path) ? path : std::string();
  }
  const std::string folders = SearchPath();
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = folders.find(':', begin);
    std::string folder = folders.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    // "/a::/b" is searched as /a, then ., then /b.
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + std::string(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return {};
    begin = end + 1;
  }
}

bool LocaleInstalled(std::string_view name) {
  const std::string text(name);
  // Builds a separate locale object, so the process's own locale stays as it is; the mask asks for
  // every category.
  locale_t probe = ::newlocale(LC_ALL_MASK, text.c_str(), static_cast<locale_t>(nullptr));
  if (probe == static_cast<locale_t>(nullptr)) return false;
  ::freelocale(probe);
  return true;
}

std::string NeedTools(std::initializer_list<ToolPackage> tools) {
  // The missing tools by package, packages in the order first named.
  std::vector<std::pair<std::string_view, std::string>> byPackage;
  for (const ToolPackage& t : tools) {
    if (!FindOnPath(t.tool).empty()) continue;
    // The linear search keeps packages in first-named order: {a, p}, {b, q}, {c, p}, all missing,
    // give "needs a, c (Debian package p); needs b (Debian package q)".
    auto it = std::find_if(byPackage.begin(), byPackage.end(), [&](const auto& p) { return p.first == t.package; });
    if (it == byPackage.end()) byPackage.emplace_back(t.package, std::string(t.tool));
    else it->second += ", " + std::string(t.tool);
  }
  std::string missing;
  for (const auto& [package, names] : byPackage) {
    if (!missing.empty()) missing += "; ";
    missing += "needs " + names + " (Debian package " + std::string(package) + ")";
  }
  return missing;
}

std::string NeedTool(std::string_view tool, std::string_view package) { return NeedTools({{tool, package}}); }

std::string NeedLocale(std::string_view locale, std::string_view package) {
  if (LocaleInstalled(locale)) return {};
  return "needs locale " + std::string(locale) + " (Debian package " + std::string(package) + ", then locale-gen " +
         std::string(locale) + ")";
}

bool MachineRequired() {
  const char* value = std::getenv(kRequireMachineVariable);
  // Any other value counts as set, even "no".
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

std::string RequiredMessage(std::string_view missing) {
  return std::string(missing) + "; " + kRequireMachineVariable + " is set, so this fails rather than skips";
}

int MissingExitStatus(std::string_view missing) {
  if (MachineRequired()) {
    std::fprintf(stderr, "%s\n", RequiredMessage(missing).c_str());
    return 1;
  }
  // A string_view need not end in a NUL, so its length is passed along.
  std::fprintf(stderr, "skipped: %.*s\n", static_cast<int>(missing.size()), missing.data());
  return kSkippedExitStatus;
}

}  // namespace krv_testing
