// A small pop-up that shows one line of text beside a point of its parent,
// typically next to the mouse cursor over a map or a chart. The host makes
// it once (Create), sets the text, and calls Show with a point in the
// parent's client coordinates whenever the tip is to appear or move.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/base/cstring.h"

class VGX_API CCursorTip : public CWnd {
  DECLARE_DYNAMIC(CCursorTip)

 public:
  CCursorTip();
  ~CCursorTip() override;

  BOOL Create(CWnd* parent);
  // Stores the text without its trailing white space; no repaint.
  void SetText(const CString& text);
  // FALSE (and nothing happens) for an empty text; otherwise places and
  // shows the tip at point + (1, 1), in screen coordinates, above other
  // windows and without taking the activation.
  BOOL Show(const POINT& point);
  void Close();
  // The text's extent in the tip font plus 7 x 2 pixels; false (0, 0)
  // without a device context.
  bool GetTipSize(SIZE& size);
  void SetTextColor(COLORREF colour);
  void SetBackColor(COLORREF colour);
  COLORREF GetTextColor() { return m_crText; }
  COLORREF GetBackColor() { return m_crBack; }

 protected:
  void OnPaint() override;

 private:
  void DisplayToolTip(const POINT& point);

  CString m_strText;
  CWnd* m_pParent = nullptr;
  BOOL m_bShown = FALSE;
  POINT m_ptPoint{};
  CFont m_font;
  COLORREF m_crBack;
  COLORREF m_crText;
};
