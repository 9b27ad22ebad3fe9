// A progress bar that paints itself: a filled part in one colour or a
// gradient, an empty part in a background colour, and a text (by default
// the percentage) drawn in one colour over the filled part and another over
// the empty part. It keeps its own range, position and step; the underlying
// progress bar is never painted and never told them. Dialogs attach it to
// a progress bar with SubclassDlgItem or SubclassWindow.
#pragma once

#include "gui/progress_ctrl.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

class VGX_API CTextProgressCtrl : public CProgressCtrl {
 public:
  CTextProgressCtrl();
  ~CTextProgressCtrl() override;

  // Store the range; nothing is repainted.
  void SetRange(int lower, int upper);
  void SetRange32(int lower, int upper);
  // Stores the position and repaints at once when the filled width changes;
  // returns the previous position, or -1 (nothing stored) without a window.
  int SetPos(int pos);
  int GetPos() const { return m_nPos; }
  int OffsetPos(int delta);
  int StepIt();
  int SetStep(int step);

  void SetShowText(bool show);
  bool GetShowText() const { return m_bShowText; }
  // Horizontal DrawText alignment (DT_LEFT, DT_CENTER, DT_RIGHT).
  void SetTextAlign(DWORD align);
  DWORD GetTextAlign() const { return m_dwTextStyle; }
  // The font to draw the text in (not owned; null: the context's font).
  void SetFontExt(CFont* font) { m_pFont = font; }
  // A cursor shown over the bar (0: the default one).
  void SetCursor(DWORD resourceId) { m_nCursorId = resourceId; }
  DWORD GetCursor() const { return m_nCursorId; }

  // Bar colours: one gives a solid bar, two a gradient from left to right.
  void SetFgColor(COLORREF colour);
  void SetFgColor(COLORREF first, COLORREF second);
  COLORREF GetFgColor() const { return m_crBarClr1; }
  COLORREF GetFgColor1() const { return m_crBarClr1; }
  COLORREF GetFgColor2() const { return m_crBarClr2; }
  void SetBkColor(COLORREF colour) { m_crBgClr = colour; }
  COLORREF GetBkColor() const { return m_crBgClr; }
  // The text over the empty part.
  void SetTxtFgColor(COLORREF colour) { m_crTextFgClr = colour; }
  COLORREF GetTxtFgColor() const { return m_crTextFgClr; }
  // The text over the filled part.
  void SetTxtBkColor(COLORREF colour) { m_crTextBkClr = colour; }
  COLORREF GetTxtBkColor() const { return m_crTextBkClr; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;

  int m_nPos = 0;
  int m_nStepSize = 1;
  int m_nMax = 100;
  int m_nMin = 0;
  int m_nBarWidth = -1;  // filled width last painted; -1 forces a repaint
  bool m_bShowText = true;
  CString m_strText;     // empty: the percentage is shown
  COLORREF m_crBarClr1;
  COLORREF m_crBarClr2;
  COLORREF m_crBgClr;
  COLORREF m_crTextFgClr;
  COLORREF m_crTextBkClr;
  DWORD m_dwTextStyle;
  DWORD m_nCursorId = 0;
  CFont* m_pFont = nullptr;

 private:
  LRESULT OnSetText(const char* text);
  LRESULT OnGetText(WPARAM size, char* buffer) const;
  LRESULT OnSetPos(WPARAM pos);
  BOOL OnSetCursor();
  int FilledWidth(int clientWidth) const;
  void PaintBar(CDC& dc, const RECT& filled) const;
  void PaintText(CDC& dc, const RECT& client, const RECT& filled, const RECT& empty, double fraction) const;
};
