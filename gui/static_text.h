// The kit's static text control.
//
// The platform's static control shows its text through its own widget and
// knows nothing of fonts or colour requests. A subclassed CStatic paints the
// control itself into the window's screen image, the way a static text
// control paints: it keeps the font it is given, asks for its colours (the
// control first, then its parent with WM_CTLCOLORSTATIC, then the default
// of window text on the button face), fills its background with the brush
// it got (none: the background is left as it is) and draws its text with
// the alignment of its style. Setting the text, the font (with redraw) or
// the size repaints it.
#pragma once

#include "gui/vgx_export.h"
#include "gui/wnd.h"

inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT CTLCOLOR_STATIC = 6;
inline constexpr DWORD SS_NOPREFIX = 0x0080;

class VGX_API CStatic : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  // The control's own answer to its colour request: true when it answers,
  // with *brush the background brush (null: no background).
  virtual bool ReflectCtlColor(CDC* dc, HBRUSH* brush);

 private:
  HFONT font_ = nullptr;
};
