// The kit's wrapper of the platform's tool tip window.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

class VGX_API CToolTipCtrl : public CWnd {
 public:
  ~CToolTipCtrl() override;
  // Makes the tool tip window, owned by `parent`.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool of `owner` with the text, over the rectangle (owner's client
  // coordinates; null: the whole client area).
  BOOL AddTool(CWnd* owner, const char* text, const RECT* rect, UINT_PTR id);
  void UpdateTipText(const char* text, CWnd* owner, UINT_PTR id);
  int GetToolCount() const;
  void Activate(BOOL activate);
  void RelayEvent(const MSG* msg);
};
