// File-name helpers on CString and the program's per-user and shared folders.
//
// Paths split as the run-time library's path split does: drive ("C:" with its
// colon, else empty), folder (with its leading and trailing separator), title
// (name without extension) and extension (with its dot). Both '/' and '\'
// separate; results are written with '/'. Every helper takes and returns
// whole strings: nothing is cut at a fixed length.
#pragma once

#include <string>

#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

// Output arguments may be null: that part is then not returned.
VGX_API void SplitPath(const CString& path, CString* drive, CString* folder, CString* title, CString* ext);
// path = the given parts joined in the order drive, folder, title, extension,
// nothing added between them; null parts are left out.
VGX_API void MakePath(CString* path, const char* drive, const char* folder, const char* title, const char* ext);
VGX_API void GetPathTitle(const CString& path, CString* title);
VGX_API void GetPathExt(const CString& path, CString* ext);
// Drive and folder, ending with '/'.
VGX_API void GetPathFolder(const CString& path, CString* folder);
VGX_API void GetPathDrive(const CString& path, CString* drive);
VGX_API CString PathTitleOf(CString path);
VGX_API CString PathExtOf(CString path);
VGX_API CString PathFolderOf(CString path);
// Replaces the extension (given with its dot); drive, folder and title stay.
VGX_API void ChangePathExt(CString& path, CString ext);
// Appends `suffix` to the title; the extension stays.
VGX_API void AppendPathTitle(CString& path, CString suffix);
VGX_API void ChangePathTitle(CString& path, CString title);
VGX_API void CopyPathExt(CString* ext, CString path);
// The text reduced to its digits and dots, read as a decimal integer up to
// the first dot ("Version 7.6" gives 7); 0 when no digit leads.
VGX_API long ExtractNumber(CString text);

// The running program's folders under the company sub-folder. Every folder
// string ends with '/'. The per-user folders are the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share) and documents folder; the shared
// folders are the first of $XDG_DATA_DIRS (else /usr/local/share), which
// holds both the shared application data and the shared documents here.
class VGX_API CAppFolders {
 public:
  CAppFolders();

  std::string company;          // "/Veltracorp/"
  std::string title;            // the program's file title + "/"
  std::string exeFolder;        // the program's folder, in lower case
  std::string localAppData;     // user data folder + company
  std::string documents;        // user documents folder + company
  std::string commonAppData;    // shared data folder + company
  std::string commonDocuments;  // shared documents folder + company

  // The folder + title, created with its parents when missing.
  CString GetLocalAppDataFolder() const;
  CString GetDocumentsFolder() const;
  // The folder, + title when `withTitle`; created when missing.
  CString GetCommonAppDataFolder(bool withTitle) const;
  CString GetCommonDocumentsFolder(bool withTitle) const;
  // The folder as above, + `subFolder` (created too) when given, + fileName.
  // The file itself is not created.
  CString GetLocalAppDataFile(const char* subFolder, const char* fileName) const;
  CString GetDocumentsFile(const char* subFolder, const char* fileName) const;
  // Creates the folder with its missing parents when it does not exist;
  // false when it cannot be made.
  static bool CreateFolder(const char* path);
};

// out = the program's folder + name, true; false (out = name) when that path
// is longer than maxLen characters.
VGX_API bool MakeExeFolderPath(const char* name, CString& out, int maxLen);
// True when the path contains "program files", the program's folder in lower
// case, "c:/windows" or "c:/winnt" (compared as written, after '\' became
// '/'), or starts with '.'; false for a null path.
VGX_API bool IsSystemPath(const char* path);
// printf-style formatting of a path in the C locale.
VGX_API void FormatPath(CString& out, const char* format, ...) KRV_PRINTF_FORMAT(2, 3);
