// Static text controls with a font built field by field (CFontStatic) and
// with text and background colours, transparency and two blink effects
// (CColorStatic). Dialogs attach them to their static controls with
// SubclassDlgItem or SubclassWindow.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/static_text.h"
#include "gui/vgx_export.h"

class VGX_API CFontStatic : public CStatic {
  DECLARE_DYNAMIC(CFontStatic)

 public:
  CFontStatic();
  ~CFontStatic() override;

  // Gives the window its original font back, builds the font again from the
  // description, gives it to the window and repaints.
  void ReBuildFont();

  // Each setter stores one field of the description and, with `redraw`,
  // rebuilds the font.
  void Font_SetHeight(long height, bool redraw = true);
  void Font_SetWidth(long width, bool redraw = true);
  void Font_SetEscapement(long escapement, bool redraw = true);
  void Font_SetOrientation(long orientation, bool redraw = true);
  void Font_SetWeight(long weight, bool redraw = true);
  void Font_SetItalic(bool italic, bool redraw = true);
  void Font_SetUnderline(bool underline, bool redraw = true);
  void Font_SetStrikeOut(bool strikeOut, bool redraw = true);
  void Font_SetCharSet(BYTE charSet, bool redraw = true);
  void Font_SetOutPrecision(BYTE outPrecision, bool redraw = true);
  void Font_SetClipPrecision(BYTE clipPrecision, bool redraw = true);
  void Font_SetQuality(BYTE quality, bool redraw = true);
  void Font_SetPitchAndFamily(BYTE pitchAndFamily, bool redraw = true);
  // At most 31 characters are kept.
  void Font_SetFaceName(const char* faceName, bool redraw = true);
  void Font_SetLogFont(const LOGFONT* logFont, bool redraw = true);
  // The description itself: a caller may change it and call ReBuildFont.
  LOGFONT* Font_GetLogFont() { return &m_lf; }

 protected:
  // Takes the control's font description with a character height of 12
  // pixels and gives the control that font.
  void PreSubclassWindow() override;
  void OnSize(UINT type, int cx, int cy) override;

  CFont m_font;
  CFont* m_pOrigFont = nullptr;
  LOGFONT m_lf{};

 private:
  // Stores one field; with `redraw` rebuilds the font.
  template <typename Field, typename Value>
  void SetField(Field LOGFONT::*field, Value value, bool redraw);
  CFont origFont_;  // names the control's original font; does not own it
};

class VGX_API CColorStatic : public CFontStatic {
  DECLARE_DYNAMIC(CColorStatic)

 public:
  CColorStatic();
  ~CColorStatic() override;

  // 0xFFFFFFFF stands for the system colour (button text, button face).
  void SetTextColor(COLORREF colour);
  void SetBkColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_crText; }
  COLORREF GetBkColor() const { return m_crBk; }
  void SetBlinkTextColors(COLORREF first, COLORREF second);
  void SetBlinkBkColors(COLORREF first, COLORREF second);
  // Mode 1 starts the blink, any other mode stops it. Speeds 0, 1 and 2 are
  // 500, 100 and 50 ms for the text and 2000, 1000 and 500 ms for the
  // background; other values are milliseconds. Both blinks share one timer:
  // starting either restarts it at its own period.
  void StartTextBlink(int mode, unsigned int speed);
  void StartBkBlink(int mode, unsigned int speed);
  void SetTransparent(bool transparent);
  bool IsTransparent() const { return m_bTransparent; }
  // While blinking, `message` is posted to `window` (wParam the control's
  // id) on every change that shows a second colour. Null: nobody.
  void EnableNotify(CWnd* window, unsigned int message);

  // The colour request: sets the text and background colours (or the
  // transparent mode) on the context and returns the background brush.
  HBRUSH CtlColor(CDC* dc, unsigned int ctlColor);

  BOOL DestroyWindow() override;

 protected:
  HBRUSH CtlColorReflect(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDestroy() override;

  UINT m_nTimerId = 0;
  COLORREF m_crText;
  COLORREF m_crBlinkText[2];
  int m_nTextBlink = 0;
  int m_nTextBlinkState = 0;
  COLORREF m_crBk;
  COLORREF m_crBlinkBk[2];
  int m_nBkBlink = 0;
  int m_nBkBlinkState = 0;
  CBrush m_brBk;
  CBrush m_brBlinkBk[2];
  CWnd* m_pNotifyWnd = nullptr;
  UINT m_nNotifyMsg;
  bool m_bTransparent = false;

 private:
  void StartBlink(int mode, UINT period, int& blink, int& state);
};
