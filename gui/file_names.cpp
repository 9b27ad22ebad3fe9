/*
 * Splits, joins and edits path strings, and works out the program's data and document folders. The
 * helpers that change a path split it, replace or extend one part and join it again. The
 * CAppFolders constructor computes the folder strings; its Get methods create the folder on disk
 * before returning it and do not report a failure to do so. IsSystemPath takes the program's
 * folder from the same class.
 */
#include "gui/file_names.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <string_view>

#include "platform/base/cp1252.h"
#include "platform/base/file.h"
#include "platform/base/module.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"

namespace {

void Set(CString* out, const std::string& value) {
  if (out) *out = value;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// A variable set to an empty text counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// The first entry of $XDG_DATA_DIRS.
std::string SharedDataFolder() {
  const std::string dirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share");
  // "/a:/b" gives "/a"; without a colon find returns npos and the whole text is taken. A leading
  // colon gives an empty entry and so the fallback.
  const std::string first = dirs.substr(0, dirs.find(':'));
  return first.empty() ? std::string("/usr/local/share") : first;
}

std::string UserDataFolder() { return EnvOr("XDG_DATA_HOME", plat::HomeFolder() + "/.local/share"); }

std::string Lower(std::string text) {
  plat::MakeLower1252(text);
  return text;
}

CString EnsureFolder(const std::string& folder) {
  CAppFolders::CreateFolder(folder.c_str());
  return CString(folder);
}

// The folder must already end with a slash: "/d/app/" with "maps\eu" and "a.txt" gives
// "/d/app/maps/eu/a.txt". A null file name gives the folder alone.
CString FolderFile(const std::string& folder, const char* subFolder, const char* fileName) {
  std::string path = folder;
  if (subFolder && *subFolder) {
    path = WithSlash(path + plat::NormalizeSeparators(subFolder));
    CAppFolders::CreateFolder(path.c_str());
  }
  if (fileName) path += plat::NormalizeSeparators(fileName);
  return CString(path);
}

}  // namespace

// The parts are split off before an output is written, so an output may be the path itself.
void SplitPath(const CString& path, CString* drive, CString* folder, CString* title, CString* ext) {
  const plat::PathParts parts = plat::SplitPath(path.view());
  Set(drive, parts.drive);
  Set(folder, parts.folder);
  Set(title, parts.title);
  Set(ext, parts.extension);
}

// The joined text is built apart, so a part may point into the old text of `path`.
void MakePath(CString* path, const char* drive, const char* folder, const char* title, const char* ext) {
  if (!path) return;
  std::string out;
  for (const char* part : {drive, folder, title, ext})
    if (part) out += plat::NormalizeSeparators(part);
  *path = out;
}

void GetPathTitle(const CString& path, CString* title) { SplitPath(path, nullptr, nullptr, title, nullptr); }
void GetPathExt(const CString& path, CString* ext) { SplitPath(path, nullptr, nullptr, nullptr, ext); }
void GetPathDrive(const CString& path, CString* drive) { SplitPath(path, drive, nullptr, nullptr, nullptr); }

void GetPathFolder(const CString& path, CString* folder) {
  if (!folder) return;
  const plat::PathParts parts = plat::SplitPath(path.view());
  *folder = parts.drive + parts.folder;
}

CString PathTitleOf(CString path) {
  CString title;
  GetPathTitle(path, &title);
  return title;
}

CString PathExtOf(CString path) {
  CString ext;
  GetPathExt(path, &ext);
  return ext;
}

CString PathFolderOf(CString path) {
  CString folder;
  GetPathFolder(path, &folder);
  return folder;
}

// An empty extension removes the old one: "a/b.txt" becomes "a/b".
void ChangePathExt(CString& path, CString ext) {
  plat::PathParts parts = plat::SplitPath(path.view());
  parts.extension = ext.str();
  path = plat::MakePath(parts);
}

// "a/b.txt" with "_1" becomes "a/b_1.txt".
void AppendPathTitle(CString& path, CString suffix) {
  plat::PathParts parts = plat::SplitPath(path.view());
  parts.title += suffix.str();
  path = plat::MakePath(parts);
}

void ChangePathTitle(CString& path, CString title) {
  plat::PathParts parts = plat::SplitPath(path.view());
  parts.title = title.str();
  path = plat::MakePath(parts);
}

void CopyPathExt(CString* ext, CString path) { GetPathExt(path, ext); }

// Characters other than digits are skipped, a minus sign too, so "v1b2.5" gives 12.
long ExtractNumber(CString text) {
  long value = 0;
  for (const char c : text.view()) {
    if (c == '.') break;
    if (c < '0' || c > '9') continue;
    const int digit = c - '0';
    // Tested before the multiplication, which could overflow. With a limit of 127, value 12 and
    // digit 8 stop here, as 12 > (127 - 8) / 10 = 11, while 12 and 7 go on to give 127.
    if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
    value = value * 10 + digit;
  }
  return value;
}

// Members are initialised in the order of their declaration, so `company` must stay declared
// before the folders that append it. Its leading slash separates it from the base folder.
CAppFolders::CAppFolders()
    : company("/Veltracorp/"),
      title(plat::TitleOf(plat::ProgramPath()) + "/"),
      exeFolder(Lower(plat::FolderOf(plat::ProgramPath()))),
      localAppData(UserDataFolder() + company),
      documents(plat::DocumentsFolder() + company),
      commonAppData(SharedDataFolder() + company),
      commonDocuments(SharedDataFolder() + company) {}

CString CAppFolders::GetLocalAppDataFolder() const { return EnsureFolder(localAppData + title); }
CString CAppFolders::GetDocumentsFolder() const { return EnsureFolder(documents + title); }

CString CAppFolders::GetCommonAppDataFolder(bool withTitle) const {
  return EnsureFolder(withTitle ? commonAppData + title : commonAppData);
}

CString CAppFolders::GetCommonDocumentsFolder(bool withTitle) const {
  return EnsureFolder(withTitle ? commonDocuments + title : commonDocuments);
}

CString CAppFolders::GetLocalAppDataFile(const char* subFolder, const char* fileName) const {
  return FolderFile(GetLocalAppDataFolder().str(), subFolder, fileName);
}

CString CAppFolders::GetDocumentsFile(const char* subFolder, const char* fileName) const {
  return FolderFile(GetDocumentsFolder().str(), subFolder, fileName);
}

bool CAppFolders::CreateFolder(const char* path) {
  if (!path || !*path) return false;
  return plat::CreateDirectories(plat::NormalizeSeparators(path)) == plat::FileStatus::Ok;
}

bool MakeExeFolderPath(const char* name, CString& out, int maxLen) {
  out = name;
  const std::string path = plat::FolderOf(plat::ProgramPath()) + (name ? name : "");
  // A path of exactly maxLen characters is accepted; a negative maxLen refuses every path.
  if (static_cast<long long>(path.size()) > maxLen) return false;
  out = path;
  return true;
}

bool IsSystemPath(const char* path) {
  if (!path) return false;
  // Worked out on the first call and kept for the rest of the run.
  static const std::string exeFolder = CAppFolders().exeFolder;
  const std::string p = plat::NormalizeSeparators(path);
  // An empty mark would be found in every path, so it is skipped.
  for (std::string_view mark : {std::string_view("program files"), std::string_view(exeFolder),
                                std::string_view("c:/windows"), std::string_view("c:/winnt")})
    if (!mark.empty() && p.find(mark) != std::string::npos) return true;
  return !p.empty() && p.front() == '.';
}

void FormatPath(CString& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  out = plat::VFormatC(format, args);
  va_end(args);
}
