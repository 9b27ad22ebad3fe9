// A pop-up menu with a title bar: a disabled owner-drawn first item painted
// in the active caption's colours with a bold font, and a separator under
// it.
//
// The title item's command id is the number of the registered window
// message "Pop Up Menu Title": the same for every titled menu of a program
// and never one of its ordinary command ids.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/menu.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"

class VGX_API CTitledMenu : public CMenu {
 public:
  CTitledMenu();
  ~CTitledMenu() override;

  // Puts the title item and the separator at the top of the menu; a menu
  // without a handle gets none.
  void AddMenuTitle(const char* title);

  void DrawItem(DRAWITEMSTRUCT* draw) override;
  void MeasureItem(MEASUREITEMSTRUCT* measure) override;

 protected:
  // The stock variable-pitch font made bold; null when it is not there.
  HFONT CreatePopupMenuTitleFont();

  CFont m_Font;
  CString m_strTitle;
  UINT m_nTitleID;
};
