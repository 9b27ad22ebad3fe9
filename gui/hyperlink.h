// A static text that acts as a link: its text in the link colour (another
// once visited), optionally underlined, a tool tip that shows the target,
// and a click that opens the target. Opening goes to the desktop's handler;
// when that fails, the program registered for ".htm" files is started with
// the target as its last argument; when that fails too, the control beeps
// and reports the error in a message box. Dialogs attach it to a static
// with SubclassDlgItem or SubclassWindow.
#pragma once

#include "gui/color_static.h"
#include "gui/tooltip_ctrl.h"
#include "gui/vgx_export.h"
#include "platform/base/cstring.h"
#include "platform/base/registry.h"
#include "platform/ui/window_paint.h"

class VGX_API CHyperLink : public CColorStatic {
 public:
  CHyperLink();
  ~CHyperLink() override;

  // Stores the target, fits the window to its text and shows the target
  // in the tool tip.
  void SetURL(CString url);
  CString GetURL() const { return m_strURL; }
  void SetColours(COLORREF link, COLORREF visited);
  COLORREF GetLinkColour() const { return m_crLinkColour; }
  COLORREF GetVisitedColour() const { return m_crVisitedColour; }
  void SetVisited(BOOL visited);
  BOOL GetVisited() const { return m_bVisited; }
  // The cursor over the link; subclassing sets the arrow.
  void SetLinkCursor(HCURSOR cursor) { m_hLinkCursor = cursor; }
  void SetUnderline(BOOL underline);
  BOOL GetUnderline() const { return m_bUnderline; }
  void SetAutoSize(BOOL autoSize);
  BOOL GetAutoSize() const { return m_bAdjustToFit; }

  // Hands every message for the control to its tool tip first.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // Above 32 on success, else the error of the first attempt.
  HINSTANCE GotoURL(const char* url, int showCmd);
  void ReportError(int error);
  // Reads the default value of `subkey` (at most MAX_PATH characters with
  // the terminator) into `retdata`; ERROR_SUCCESS only when both the key
  // opened and its value was read; `retdata` is empty otherwise.
  LONG GetRegKey(HKEY key, const char* subkey, char* retdata);
  void PositionWindow();
  HBRUSH CtlColorReflect(CDC* dc) override;
  BOOL OnSetCursor();
  void OnClicked();

  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  COLORREF m_crLinkColour = RGB(0, 0, 238);
  COLORREF m_crVisitedColour = RGB(85, 26, 139);
  BOOL m_bVisited = FALSE;
  BOOL m_bUnderline = TRUE;
  BOOL m_bAdjustToFit = TRUE;
  CString m_strURL;
  CFont m_UnderlineFont;
  HCURSOR m_hLinkCursor = nullptr;
  CToolTipCtrl m_ToolTip;
};
