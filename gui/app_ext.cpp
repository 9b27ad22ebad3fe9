/*
 * Ties a program to an INI file named after its executable and carries a factory reset across a
 * restart. The constructor builds the path, so the profile methods work before InitInstance. A
 * reset passes through three places: ResetToFactory sets a flag, ExitInstance starts the program
 * again with the reset argument, and InitInstance of the new process removes the file.
 */
#include "gui/app_ext.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "gui/file_names.h"
#include "platform/base/file.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"

extern char** environ;

namespace {

constexpr const char* kResetArg = "/rtfd";

// Starts the program file `path` with one argument, without waiting for it.
bool StartProgram(const std::string& path, const char* arg) {
  // posix_spawn takes an array of non-const char pointers ended by null, so both strings are
  // copied into writable buffers that last through the call.
  std::string program = path;
  std::string argument = arg;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
}

}  // namespace

CWinAppExt::CWinAppExt(const char* appName) : CWinApp(appName) {
  SetProfileName(nullptr);
  const CAppFolders folders;
  CString name = PathTitleOf(CString(plat::ProgramPath()));
  ChangePathExt(name, ".ini");
  const CString path = folders.GetDocumentsFolder() + name;
  SetProfileName(path);
}

CWinAppExt::~CWinAppExt() { SetProfileName(nullptr); }

BOOL CWinAppExt::InitInstance() {
  const std::vector<std::string>& args = CommandArgs();
  // The argument has to match exactly and may stand at any position. An override that reads
  // settings should call this method first, or it reads the old file.
  if (std::find(args.begin(), args.end(), kResetArg) != args.end() && m_pszProfileName)
    plat::RemoveFile(m_pszProfileName);
  return TRUE;
}

int CWinAppExt::ExitInstance() {
  if (m_bResetToFactory) StartProgram(plat::ProgramPath(), kResetArg);
  return CWinApp::ExitInstance();
}

void CWinAppExt::ResetToFactory(bool reset, bool ask) {
  if (reset && ask && m_pMainWnd && m_pMainWnd->m_hWnd) {
    const int answer = MessageBox(m_pMainWnd->m_hWnd,
                                  "To Restore its Default's Configuration, the Application will be Restarted.",
                                  m_pszAppName, MB_OKCANCEL | MB_ICONQUESTION);
    // An answer other than OK leaves the flag as it was, so a reset set earlier without asking
    // still takes place.
    if (answer != IDOK) return;
    m_bResetToFactory = true;
    // The message is only queued, so this call returns before the window closes; the restart waits
    // for ExitInstance.
    m_pMainWnd->PostMessage(WM_CLOSE);
    return;
  }
  m_bResetToFactory = reset;
}
