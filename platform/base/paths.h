// Paths: splitting and joining on both separators, companion-file lookup,
// and the user's folders.
//
// Paths stored in records, settings and registry values may use '\'. Here
// '/' is the separator; every function accepts '\' as a separator too and
// writes '/'.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }
// Every '\' becomes '/'.
std::string NormalizeSeparators(std::string_view path);

// The parts of a path as the run-time library's _splitpath gives them:
// drive ("C:" when the path starts with a letter and a colon, else empty),
// folder (with its trailing separator), title (name without extension) and
// extension (with its dot; the last dot of the name, "" when none; a name
// that starts with its only dot is all title). Folders are written with '/'.
struct PathParts {
  std::string drive;
  std::string folder;
  std::string title;
  std::string extension;
};
PathParts SplitPath(std::string_view path);
// drive + folder + title + extension, nothing added between them.
std::string MakePath(const PathParts& parts);

std::string FileNameOf(std::string_view path);    // "run1.mst"
std::string FolderOf(std::string_view path);      // drive + folder: "/data/"
std::string TitleOf(std::string_view path);       // "run1"
std::string ExtensionOf(std::string_view path);   // ".mst"
// Replaces the extension (new one with its dot, or "" to drop it).
std::string ChangeExtension(std::string_view path, std::string_view extension);

// Joins with exactly one '/' between the two (none when either is empty).
std::string JoinPath(std::string_view folder, std::string_view name);
// Folder with one trailing '/' ("" stays "").
std::string WithTrailingSeparator(std::string_view folder);

// Name comparison without case (ASCII and cp1252 letters).
bool EqualNoCase(std::string_view a, std::string_view b);

// A companion file (".ZRB_VTX", ".MDB", ...): the path itself when it exists,
// else the one entry of its folder whose name equals the path's name without
// case (the first in name order when several do); nullopt when none.
std::optional<std::string> FindCompanionFile(std::string_view path);
// The companion of `path` with another extension.
std::optional<std::string> FindCompanionFile(std::string_view path, std::string_view extension);

// The user's home folder ($HOME, else the password database).
std::string HomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigFolder();
// $XDG_DATA_HOME, else ~/.local/share.
std::string DataFolder();
// The user's documents folder: $KRV_DOCUMENTS_DIR when set (tests), else
// $XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents. No trailing separator.
// With `create` the folder (and its parents) is created when missing.
std::string DocumentsFolder(bool create = false);

}  // namespace plat
