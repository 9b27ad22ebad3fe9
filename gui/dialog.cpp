/*
 * Ties a dialog window to its C++ object, modal or modeless. DoModal and Create pass the object as
 * the creation parameter to DialogProc, which attaches it at WM_INITDIALOG and calls OnInitDialog;
 * that fills the controls through UpdateData and DoDataExchange.
 */
#include "gui/dialog.h"

#include "platform/base/module.h"
#include "platform/messages/window.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  // A modeless dialog goes with its object.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

INT_PTR CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  if (!dialog || !dialog->SubclassWindow(hwnd)) return TRUE;
  return dialog->OnInitDialog();
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  return DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(static_cast<int>(m_nIDHelp)), owner,
                        &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_nIDHelp = templateId;
  // A null parent keeps the one given to the constructor.
  if (parent) m_pParentWnd = parent;
  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  HWND hwnd = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(static_cast<int>(templateId)), owner,
                                &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  // A window that DialogProc did not attach to this object counts as a failure.
  return hwnd && m_hWnd == hwnd ? TRUE : FALSE;
}

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// An override that does not call this version must call UpdateData(FALSE) itself, or the controls
// stay unfilled.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}
