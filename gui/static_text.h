// The kit's static text control.
//
// The platform's static control shows its text through its own widget and
// takes no font. A subclassed CStatic paints the control itself into the
// window's screen image, the way a static text control paints: it keeps the
// font it is given, asks for its colours (OCM_CTLCOLORSTATIC to itself,
// then WM_CTLCOLORSTATIC to its parent), fills its background with the
// brush it got or, without one, shows what lies behind it in the parent,
// and draws its text in the device context's text colour with the alignment
// of its style. Setting the text, the font (with redraw) or the size
// repaints it.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

class VGX_API CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // Makes a static control (WC_STATIC) on the parent and subclasses it.
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  // The control's own answer to its colour request (OCM_CTLCOLORSTATIC):
  // the background brush; null leaves the request to the parent.
  virtual HBRUSH CtlColorReflect(CDC* dc);

 private:
  void PaintParentBackground(CDC& dc, const RECT& client);
  HFONT font_ = nullptr;
};
