// Colour samples: one colour in a dotted frame (CColorRect), a strip of the
// 255 colours of a colour table (CPaletteRect), and that strip with value
// labels along its top (CPaletteRectGrd). Dialogs attach them to statics
// by subclassing, or make them with Create.
//
// Before their setters run, the colour and the cells are black and the
// strip shows no labels.
#pragma once

#include "gui/static_text.h"
#include "gui/vgx_export.h"

class VGX_API CColorRect : public CStatic {
 public:
  CColorRect();
  ~CColorRect() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Stores the colour and repaints at once.
  void SetColor(COLORREF colour);
  COLORREF GetColor() { return m_crColor; }

 protected:
  void OnPaint() override;

  COLORREF m_crColor = 0;
};

class VGX_API CPaletteRect : public CStatic {
 public:
  CPaletteRect();
  ~CPaletteRect() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Three planes (red, green, blue) of 256 entries; entries 1 to 255 become
  // the cells, entry 0 is not shown.
  void setpalette(unsigned char palette[3][256]);

 protected:
  void OnPaint() override;
  // The cells into the paint context, inside a margin of 2 pixels.
  void PaintStrip(CDC& dc);

  unsigned char m_red[255]{};
  unsigned char m_green[255]{};
  unsigned char m_blue[255]{};
};

class VGX_API CPaletteRectGrd : public CPaletteRect {
 public:
  CPaletteRectGrd();
  ~CPaletteRectGrd() override;

  // Labels `count` values from `min` in steps of (max - min) / count; no
  // repaint.
  void SetGrd(double min, double max, unsigned char count, bool show);

 protected:
  void OnPaint() override;

  double m_dMin = 0.0;
  double m_dMax = 0.0;
  unsigned char m_nCount = 0;
  bool m_bShow = false;
};
