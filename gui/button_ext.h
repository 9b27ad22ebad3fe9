// A flat push button with an icon beside or above its caption.
//
// Flat, it draws its border only while the pointer is over it (hot), and
// while hot it uses the active colour pair. It can show its own cursor and
// a tool tip, and paint the parent's background under itself (transparent
// mode, a snapshot taken at the first paint). The button makes itself
// owner-drawn when attached; a double click acts as two clicks. Icons and
// the cursor come from the application's resources; missing ones leave the
// button without them.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/std_controls.h"
#include "gui/tooltip_ctrl.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/gdi/icon.h"
#include "platform/ui/controls.h"

class VGX_API CButtonExt : public CButton {
 public:
  CButtonExt();
  ~CButtonExt() override;

  // Loads the hot and idle icons (0 for the idle one: the hot one for both)
  // at their own size and repaints at once. The layout size is twice the
  // first icon's hot spot, at most 255 pixels each way.
  void SetIcon(int iconInId, int iconOutId);
  // -1 removes the own cursor (TRUE); otherwise whether the cursor loaded.
  BOOL SetBtnCursor(int cursorId);

  void SetFlat(BOOL flat);
  BOOL GetFlat() const { return m_bIsFlat; }
  // 0: icon left of the caption, 1: above it; other values are not stored.
  void SetAlign(int align);
  int GetAlign() const { return m_nAlign; }
  void SetShowText(BOOL show);
  BOOL GetShowText() const { return m_bShowText; }
  void DrawBorder(BOOL draw) { m_bDrawBorder = draw; }
  // The repaint argument repaints only when it is exactly TRUE (1).
  void SetFlatFocus(BOOL drawFlatFocus, BOOL repaint = FALSE);
  BOOL GetFlatFocus() const { return m_bDrawFlatFocus; }

  void SetInactiveBgColor(COLORREF colour, BOOL repaint = TRUE);
  void SetInactiveFgColor(COLORREF colour, BOOL repaint = TRUE);
  void SetActiveBgColor(COLORREF colour, BOOL repaint = TRUE);
  void SetActiveFgColor(COLORREF colour, BOOL repaint = TRUE);
  COLORREF GetInactiveBgColor() const { return m_crInactiveBg; }
  COLORREF GetInactiveFgColor() const { return m_crInactiveFg; }
  COLORREF GetActiveBgColor() const { return m_crActiveBg; }
  COLORREF GetActiveFgColor() const { return m_crActiveFg; }
  void SetDefaultInactiveBgColor(BOOL repaint = FALSE);
  void SetDefaultInactiveFgColor(BOOL repaint = FALSE);
  void SetDefaultActiveBgColor(BOOL repaint = FALSE);
  void SetDefaultActiveFgColor(BOOL repaint = FALSE);

  // The window had the default-push-button style when attached.
  BOOL GetDefault() const { return m_bIsDefault; }
  // Paints the parent's background from now on (for good).
  void DrawTransparent() { m_bDrawTransparent = TRUE; }

  void SetTooltipText(CString* text, BOOL activate = TRUE);
  void SetTooltipText(int stringId, BOOL activate = TRUE);
  void ActivateTooltip(BOOL activate = TRUE);

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void DrawItem(DRAWITEMSTRUCT* draw);

  void OnCaptureChanged(HWND newHolder);
  BOOL OnSetCursor();
  void OnKillFocus();
  void OnMouseMove(UINT flags, POINT point);

  int m_nAlign = 0;
  BOOL m_bShowText = TRUE;
  BOOL m_bDrawBorder = TRUE;
  BOOL m_bIsFlat = TRUE;
  BOOL m_bMouseOnButton = FALSE;
  BOOL m_bDrawFlatFocus = FALSE;
  HCURSOR m_hCursor = nullptr;  // owned
  CToolTipCtrl m_ToolTip;
  HICON m_hIconIn = nullptr;   // hot or pressed; owned
  HICON m_hIconOut = nullptr;  // idle; owned (may be m_hIconIn)
  BYTE m_cyIcon = 0;
  BYTE m_cxIcon = 0;
  CDC m_dcBk;
  CBitmap m_bmpBk;
  HGDIOBJ m_pbmpOldBk = nullptr;  // selected in m_dcBk before m_bmpBk
  BOOL m_bDrawTransparent = FALSE;
  BOOL m_bIsDefault = FALSE;
  COLORREF m_crInactiveBg = 0;
  COLORREF m_crInactiveFg = 0;
  COLORREF m_crActiveBg = 0;
  COLORREF m_crActiveFg = 0;

 private:
  void Repaint();
  // Stores a colour; repaints when `repaint` is exactly TRUE.
  void SetColour(COLORREF& slot, COLORREF colour, BOOL repaint);
  void ReleaseIcons();
  void PaintBk(CDC* dc);
  void DrawTheIcon(CDC* dc, const CString& title, const RECT* item, RECT* caption, BOOL pressed, BOOL disabled);
  void DrawBorders(CDC* dc, const RECT& r, BOOL pressed);
  void DrawCaption(CDC* dc, const CString& title, RECT caption, BOOL pressed, BOOL disabled);
  void InitToolTip();
};
