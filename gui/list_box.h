// The kit's list box class over the standard control (the push button,
// CButton, is with the other standard controls).
//
// CListBox hears the owner-drawing messages its owner gets for it
// (WM_MEASUREITEM, WM_DRAWITEM, reflected to the control first) through its
// virtual MeasureItem and DrawItem, once the object has subclassed the list
// box; a derived class overrides them to draw the items itself.
#pragma once

#include "gui/std_controls.h"
#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"  // MEASUREITEMSTRUCT

class VGX_API CListBox : public CWnd {
 public:
  int AddString(const char* text);
  int GetCount() const;
  int SetCurSel(int index);

  virtual void MeasureItem(MEASUREITEMSTRUCT* measure);
  virtual void DrawItem(DRAWITEMSTRUCT* draw);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
