// A slider that selects a sub-range [selection minimum, selection maximum]
// of an integer range: a channel with a coloured band, a thumb at each end
// of the band and an optional caption. The user drags an end or the whole
// band (the right button drags both ends symmetrically), steps an end by
// one unit with a click in the channel beside the band, or takes the whole
// range with a double click. Orientation follows the window's shape.
//
// The parent hears of changes through two registered messages whose names
// hold the control's window handle, posted with the handle in wParam:
// "changing" for every step and drag move, "changed" when a drag ends.
// Dialogs attach the control with SubclassDlgItem or SubclassWindow.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/vgx_export.h"
#include "gui/wnd.h"

enum enum_csc_ctrl_type {
  csc_none = 0,
  csc_time_window = 1,  // caption "Origin = %d ms - Length = %d ms"
  csc_zoom = 2,         // caption "Zoom x %d"
  csc_range_labels = 3  // the range's ends written inside the channel
};

class VGX_API CCustomSliderCtrl : public CWnd {
 public:
  CCustomSliderCtrl();
  ~CCustomSliderCtrl() override;

  void SetControlType(enum_csc_ctrl_type type) { m_eType = type; }
  // Stores the range; a selection end outside it moves to its end.
  void SetRange(int min, int max);
  // Sets the ends that lie within the range and keep the lower end below
  // the upper one; a call that would leave the lower end above the upper
  // one changes nothing.
  void SetSel(int min, int max);
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  int GetSelMin() const { return m_nSelMin; }
  int GetSelMax() const { return m_nSelMax; }

  void Disable_Move() { m_bMoveEnabled = false; }
  void Disable_Resize_Min() { m_bResizeMinEnabled = false; }
  void Disable_Resize_Max() { m_bResizeMaxEnabled = false; }
  // A reversed vertical slider has its minimum at the top.
  bool ReverseVert_Set(bool reverse) { return m_bReverseVert = reverse; }
  bool ReverseVert_Get() const { return m_bReverseVert; }

  UINT GetMsg_Changing() const { return m_nMsgChanging; }
  UINT GetMsg_Changed() const { return m_nMsgChanged; }

  void SetSelectionColor(COLORREF colour);
  void SetThumbColor(COLORREF colour);
  void SetChannelColor(COLORREF colour);
  void SetBackgroundColor(COLORREF colour);
  COLORREF GetSelectionColor() const { return m_crSelection; }
  COLORREF GetChannelColor() const { return m_crChannel; }
  COLORREF GetThumbColor() const { return m_crThumb; }
  COLORREF GetBackgroundColor() const { return m_crBackground; }

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  // Parts of the band: 0 none, 1 minimum end, 2 maximum end, 3 whole band.
  enum Part { kNone = 0, kMinEnd = 1, kMaxEnd = 2, kBand = 3 };

  bool m_bHorizontal = true;
  int m_nMin = 0;
  int m_nMax = 10;
  int m_nSelMin = 0;
  int m_nSelMax = 10;
  bool m_bSymmetricDrag = false;
  int m_nDragPart = kNone;
  int m_nHoverPart = kNone;
  enum_csc_ctrl_type m_eType = csc_none;
  RECT m_rcChannel{};
  RECT m_rcSelection{};
  RECT m_rcThumbMin{};
  RECT m_rcThumbMax{};
  POINT m_ptDragStart{};
  int m_nDragStartMin = 0;
  int m_nDragStartMax = 0;
  double m_dPixelsPerUnit = 0.0;
  UINT m_nMsgChanged = 0;
  UINT m_nMsgChanging = 0;
  bool m_bMoveEnabled = true;
  bool m_bResizeMinEnabled = true;
  bool m_bResizeMaxEnabled = true;
  bool m_bReverseVert = true;

  COLORREF m_crSelection;
  COLORREF m_crChannel;
  COLORREF m_crThumb;
  COLORREF m_crThumbLight1 = 0;
  COLORREF m_crThumbLight2 = 0;
  COLORREF m_crThumbDark1 = 0;
  COLORREF m_crThumbDark2 = 0;
  COLORREF m_crDeepShadow = 0;
  COLORREF m_crSoftShadow = 0;
  COLORREF m_crHighlight = 0;
  COLORREF m_crBackground;

  CPen m_penThumb, m_penThumbLight1, m_penThumbLight2, m_penThumbDark1, m_penThumbDark2;
  CPen m_penDeepShadow, m_penSoftShadow, m_penHighlight;
  CBrush m_brBackground;
  CFont m_font;
  LOGFONT m_lf{};

 private:
  void GetColors();
  void CreatePens();
  void DeletePens();
  void CreateBrushes();
  void DeleteBrushes();
  void PenColoursChanged(bool redraw);
  static COLORREF LightenColor(COLORREF colour, BYTE amount);
  static COLORREF DarkenColor(COLORREF colour, BYTE amount);
  void Layout(const RECT& client, RECT* caption);
  void DrawCaption(CDC* dc, const RECT& caption);
  void DrawChannel(CDC* dc, const RECT& channel, BOOL horizontal);
  void DrawThumbs(CDC* dc);
  void DrawHorizontalThumb(CDC* dc, const int& edge, bool minimumThumb);
  void DrawVerticalThumb(CDC* dc, const int& edge, bool minimumThumb);
  void DrawThumbShape(CDC* dc, RECT thumb, bool vertical);
  void DrawRangeLabels(CDC* dc);
  bool RangeUsable() const { return m_nMax > m_nMin; }
  int HitTest(POINT point) const;
  void SetHoverPart(int part);
  void ShowCursor() const;
  void OnButtonDown(POINT point, bool right);
  void OnButtonUp();
  void OnMouseMove(POINT point);
  void OnDoubleClick();
  void Drag(POINT point);
  bool TryMin(int value);
  bool TryMax(int value);
  void RedrawNow();
  void PostToParent(UINT message) const;
};
