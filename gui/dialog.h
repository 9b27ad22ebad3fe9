// The kit's dialog: a CWnd on a dialog window built from a template the
// program registered under an id (plat::RegisterDialogTemplate, with the
// program's module as instance).
//
// DoModal runs the dialog modally and returns the EndDialog value (-1 when
// it could not be made); Create makes it modeless. The object takes the
// dialog window's messages from WM_INITDIALOG on, where OnInitDialog runs:
// it exchanges the data (DoDataExchange) and returns TRUE to give the first
// control the focus.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/ui/dialog.h"

class CDialog;

// What DoDataExchange is given: the dialog and the direction (TRUE: from
// the controls into the members).
struct VGX_API CDataExchange {
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

class VGX_API CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  // A modeless dialog (shown when its template has WS_VISIBLE).
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  UINT m_nIDHelp;

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  virtual BOOL OnInitDialog();

  CWnd* m_pParentWnd;

 private:
  static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
