// An edit control that filters typed characters against a list of refused
// characters or a list of the only accepted ones (the last one set is in
// force). Characters typed with Control held always pass, and text set by
// the program or pasted is never filtered.
#pragma once

#include "gui/std_controls.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

class VGX_API CRestrictedEdit : public CEdit {
  DECLARE_DYNCREATE(CRestrictedEdit)

 public:
  CRestrictedEdit() = default;
  ~CRestrictedEdit() override = default;

  void SetInvalidChars(const char* chars);
  // Tab, carriage return, line feed and backspace are added, so that the
  // editing keys stay usable.
  void SetValidChars(const char* chars);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnChar(UINT ch, UINT repeat, UINT flags);

  CString m_strInvalidChars;
  CString m_strValidChars;
};
