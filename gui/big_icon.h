// A button that shows one icon: centred at the system icon size, or
// stretched over the whole button on the button's own picture, with an
// optional frame. Its dialog template makes it owner-drawn.
#pragma once

#include "gui/std_controls.h"
#include "gui/vgx_export.h"
#include "platform/gdi/icon.h"
#include "platform/ui/controls.h"

class VGX_API CBigIcon : public CButton {
 public:
  CBigIcon();
  ~CBigIcon() override;

  // Stores the icon (not owned), the stretch flag and the frame (0: none,
  // 1: flat frame control, 2: black line, other: none) and repaints at once.
  void SetIcon(HICON icon, int stretch, int frame);
  HICON GetIcon() const { return m_hIcon; }
  // Twice the system icon size, in place.
  void SizeToContent();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void DrawItem(DRAWITEMSTRUCT* draw);

  HICON m_hIcon = nullptr;
  int m_bStretch = 0;
  int m_nFrame = 0;

 private:
  void DrawStretched(HDC dc, const RECT& client, int cx, int cy) const;
};
