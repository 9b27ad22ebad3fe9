// The application object of a GUI program.
//
// A program defines one object of a class derived from CWinApp (usually a
// global) and calls RunApp from main. RunApp starts the Qt application and
// its presenters, hands the command line to the object and runs it:
// InitInstance; when that returns FALSE, ExitInstance at once; otherwise
// Run, which runs messages until quit and then calls ExitInstance. The
// result of ExitInstance is the program's exit code.
#pragma once

#include <string>
#include <vector>

#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/base/cstring.h"

class VGX_API CWinApp {
 public:
  // A null name takes the program's file title.
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int Run();
  virtual int ExitInstance() { return exitCode_; }

  // Profile functions on the INI file named by m_pszProfileName; without
  // one they read the defaults and write nothing.
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr) const;
  BOOL WriteProfileInt(const char* section, const char* entry, int value) const;
  BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;

  // The program's arguments, without the program name.
  const std::vector<std::string>& CommandArgs() const { return args_; }
  void SetCommandArgs(std::vector<std::string> args) { args_ = std::move(args); }

  const char* m_pszAppName = nullptr;
  // The INI file of the profile functions (a copy owned by the object).
  const char* m_pszProfileName = nullptr;
  CWnd* m_pMainWnd = nullptr;

 protected:
  // Replaces the profile name with a copy of `path` (null: none).
  void SetProfileName(const char* path);

 private:
  std::string appName_;
  std::vector<std::string> args_;
  int exitCode_ = 0;
  friend int RunApp(int argc, char** argv);
};

// The application object of the process (the last one constructed that
// still lives), or null.
VGX_API CWinApp* GetCurrentApp();
// The current application's main window, or null.
VGX_API CWnd* GetMainWnd();
// Runs the current application object; returns the program's exit code
// (1 without an application object).
VGX_API int RunApp(int argc, char** argv);
