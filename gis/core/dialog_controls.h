// Two small controls for dialogs of host programs: a push button that shows
// a colour swatch, and an owner-drawn list box whose items a routine of its
// user paints.
//
// Both subclass a control of a dialog (SubclassDlgItem) or one created
// otherwise; the list box needs LBS_OWNERDRAWFIXED.
#pragma once

#include "gis/krv_export.h"
#include "gui/list_box.h"
#include "gui/gdi_objects.h"

class KRV_API CColorButton : public CButton {
 public:
  ~CColorButton() override;

  COLORREF GetColor() const { return color_; }
  // Keeps the colour and shows it as the button's image: a bitmap of the
  // button's client size, made on the first call and reused by the later
  // ones, filled with the colour. 0, or -8 when the button has no window or
  // the bitmap cannot be made.
  int SetColor(COLORREF colour);

 private:
  CGdiObject bitmap_;
  COLORREF color_ = 0;
};

class KRV_API COwnerDrawListBox : public CListBox {
 public:
  // Paints one item: device context, the item's rectangle less 3 pixels on
  // every side, the item's index and the text colour for its state.
  using ItemPainter = void (*)(CDC* dc, RECT* rect, int item, COLORREF text);

  int m_ItemHeight = 0;
  ItemPainter PaintItem = nullptr;

  // Every item is m_ItemHeight pixels high.
  void MeasureItem(MEASUREITEMSTRUCT* measure) override;
  // The item's background in the highlight colour when selected, else the
  // window colour; a focus rectangle when it has the focus; then, for a real
  // item (not -1, an empty list with the focus), PaintItem with the
  // highlight-text or window-text colour.
  void DrawItem(DRAWITEMSTRUCT* draw) override;
};
