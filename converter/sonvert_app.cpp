/*
 * Runs the main dialog modally on the application's own parameters, then lets the program end.
 */
#include "converter/sonvert_app.h"

#include "converter/sonvert_dialog.h"

namespace sonvert {

BOOL CJyrMSTApp::InitInstance() {
  CJyrMSTDlg dialog(m_params, m_pszProfileName ? m_pszProfileName : "");
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

}  // namespace sonvert
