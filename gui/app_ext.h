// The application base of the kit's dialog programs.
//
// Beyond CWinApp it keeps the program's settings in an INI file in the
// user's documents folder, <documents>/Veltracorp/<title>/<title>.ini, where
// <title> is the file title of the running program, and it offers a reset
// to factory settings: the program closes, starts again with the argument
// "/rtfd", and the new instance deletes its INI file before it reads any
// setting.
#pragma once

#include "gui/app.h"
#include "gui/vgx_export.h"

class VGX_API CWinAppExt : public CWinApp {
 public:
  // Chooses the INI file and creates its folder.
  explicit CWinAppExt(const char* appName);
  ~CWinAppExt() override;

  // Deletes the INI file when one of the program's arguments is "/rtfd".
  BOOL InitInstance() override;
  // Starts the program again with "/rtfd" when a reset was asked for.
  int ExitInstance() override;

  // reset and ask: asks the user first (while there is a main window); on
  // OK the reset is set and the main window is asked to close. Otherwise
  // the reset is set to `reset`, to happen at the next exit.
  void ResetToFactory(bool reset, bool ask);
  bool GetResetToFactoryState() const { return m_bResetToFactory; }
  CString GetProfilePath() const { return CString(m_pszProfileName); }

 protected:
  bool m_bResetToFactory = false;
};
