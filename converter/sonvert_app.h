// The converter program's application object: its settings file comes from
// the application base, its parameter object holds the file list, the open
// MST file and the settings, and its whole user interface is the main
// dialog, run modally.
#pragma once

#include "converter/app_params.h"
#include "gui/app_ext.h"

namespace sonvert {

class CJyrMSTApp : public CWinAppExt {
 public:
  CJyrMSTApp() : CWinAppExt(nullptr) {}

  // Runs the main dialog and returns FALSE, so that the program ends with
  // it. The base's set-up (and its "/rtfd" switch) is not run.
  BOOL InitInstance() override;

  CAppParams m_params;
};

}  // namespace sonvert
