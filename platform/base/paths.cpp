/*
 * Splits, joins and searches paths, and works out the user's folders from the environment.
 * SplitPath does the parsing for FolderOf, TitleOf, ExtensionOf and ChangeExtension, and MakePath
 * puts the parts together again. FindCompanionFile makes up for a case-sensitive file system by
 * scanning the folder for a name that differs only in case. The folder functions fall through from
 * environment variables to defaults below HomeFolder, and DocumentsFolder also reads the
 * user-dirs.dirs file in ConfigFolder. Nothing is cached, so a changed environment shows at the
 * next call.
 */
#include "platform/base/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"

namespace plat {
namespace {

std::size_t LastSeparator(std::string_view path) {
  auto pos = path.find_last_of("/\\");
  return pos;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Expects '/' separators only. The size check keeps the root: "/" stays "/" instead of becoming
// empty.
std::string StripTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell
// assignment of a double-quoted "$HOME/..." or absolute path.
std::optional<std::string> DocumentsFromUserDirs(const std::string& file) {
  auto content = ReadWholeFile(file);
  if (!content) return std::nullopt;
  std::string_view text = *content;
  std::optional<std::string> found;
  while (!text.empty()) {
    auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // Without a final newline eol is npos; the rest must then be emptied explicitly, or the loop
    // would not end.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    // The key has to start the trimmed line, so a commented-out "#XDG_DOCUMENTS_DIR=..." does not
    // match.
    if (line.substr(0, key.size()) != key) continue;
    std::string_view value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string path;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) {
        path += value[++i];
      } else {
        path += value[i];
      }
    }
    if (path.rfind("$HOME", 0) == 0) {
      // 5 is the length of "$HOME": with the home folder /home/u, "$HOME/Docs" gives /home/u/Docs.
      path = HomeFolder() + path.substr(5);
    } else if (path.empty() || path[0] != '/') {
      continue;  // not a valid entry
    }
    found = StripTrailingSeparators(path);  // the last assignment wins, as in the shell
  }
  return found;
}

}  // namespace

std::string NormalizeSeparators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  // The drive comes off before the separator search, so "C:run1.mst" gives drive "C:", an empty
  // folder and title "run1".
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  std::size_t sep = LastSeparator(path);
  std::string_view name = path;
  if (sep != std::string_view::npos) {
    parts.folder = NormalizeSeparators(path.substr(0, sep + 1));
    name = path.substr(sep + 1);
  }
  std::size_t dot = name.rfind('.');
  // Only the name is searched, so a dot in a folder name does not count: "/a.b/run" has no
  // extension, and "x.tar.gz" has ".gz".
  if (dot == std::string_view::npos || dot == 0) {
    parts.title = std::string(name);
  } else {
    parts.title = std::string(name.substr(0, dot));
    parts.extension = std::string(name.substr(dot));
  }
  return parts;
}

std::string MakePath(const PathParts& parts) {
  return parts.drive + NormalizeSeparators(parts.folder) + parts.title + parts.extension;
}

std::string FileNameOf(std::string_view path) {
  std::size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string FolderOf(std::string_view path) {
  PathParts p = SplitPath(path);
  return p.drive + p.folder;
}

std::string TitleOf(std::string_view path) { return SplitPath(path).title; }
std::string ExtensionOf(std::string_view path) { return SplitPath(path).extension; }

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  PathParts p = SplitPath(path);
  p.extension = std::string(extension);
  return MakePath(p);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string a = NormalizeSeparators(folder);
  std::string b = NormalizeSeparators(name);
  if (a.empty()) return b;
  if (b.empty()) return a;
  while (a.size() > 1 && a.back() == '/') a.pop_back();
  // Slashes at the joint are dropped from both sides, so "/data/" and "/run1" give "/data/run1";
  // an absolute name does not replace the folder.
  std::size_t skip = 0;
  while (skip < b.size() && b[skip] == '/') ++skip;
  // The root keeps its slash in the loop above, so adding another would give "//name".
  if (a == "/") return a + b.substr(skip);
  return a + "/" + b.substr(skip);
}

std::string WithTrailingSeparator(std::string_view folder) {
  std::string out = NormalizeSeparators(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return CompareNoCase1252(a, b) == 0; }

std::optional<std::string> FindCompanionFile(std::string_view path) {
  std::string p = NormalizeSeparators(path);
  if (p.empty()) return std::nullopt;
  if (FileExists(p)) return p;
  std::size_t sep = p.rfind('/');
  // A bare name is looked up in the current folder, and a name directly below the root needs "/"
  // itself, since cutting at sep 0 would leave an empty folder.
  std::string folder = sep == std::string::npos ? std::string(".") : p.substr(0, sep == 0 ? 1 : sep);
  std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
  if (name.empty()) return std::nullopt;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> matches;
  while (struct dirent* e = ::readdir(dir)) {
    if (EqualNoCase(e->d_name, name)) matches.emplace_back(e->d_name);
  }
  ::closedir(dir);
  // readdir returns entries in no set order; sorting makes the choice repeatable when several
  // spellings match.
  std::sort(matches.begin(), matches.end());
  // The prefix comes from the path as given, so a bare name gives back a bare name without "./".
  std::string prefix = sep == std::string::npos ? std::string() : p.substr(0, sep + 1);
  for (const std::string& m : matches) {
    std::string candidate = prefix + m;
    if (FileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> FindCompanionFile(std::string_view path, std::string_view extension) {
  return FindCompanionFile(ChangeExtension(path, extension));
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return StripTrailingSeparators(home);
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, and then only result tells. The strings
  // of pw lie in buf, so they are copied out before it goes.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir)
    return StripTrailingSeparators(result->pw_dir);
  return "/";
}

std::string ConfigFolder() {
  std::string v = Env("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG base directory rules ask.
  if (!v.empty() && v[0] == '/') return StripTrailingSeparators(v);
  return JoinPath(HomeFolder(), ".config");
}

std::string DataFolder() {
  std::string v = Env("XDG_DATA_HOME");
  if (!v.empty() && v[0] == '/') return StripTrailingSeparators(v);
  return JoinPath(HomeFolder(), ".local/share");
}

std::string DocumentsFolder(bool create) {
  // This variable is taken even when relative, while XDG_DOCUMENTS_DIR below must be absolute to
  // count.
  std::string folder = Env("KRV_DOCUMENTS_DIR");
  if (folder.empty()) {
    std::string v = Env("XDG_DOCUMENTS_DIR");
    if (!v.empty() && v[0] == '/') folder = v;
  }
  if (folder.empty()) {
    if (auto fromFile = DocumentsFromUserDirs(JoinPath(ConfigFolder(), "user-dirs.dirs"))) folder = *fromFile;
  }
  if (folder.empty()) folder = JoinPath(HomeFolder(), "Documents");
  folder = StripTrailingSeparators(folder);
  if (create) CreateDirectories(folder);
  return folder;
}

}  // namespace plat
