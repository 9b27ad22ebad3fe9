/*
 * A static control's look is kept here as data and applied when Windows asks for it. The font half
 * holds a LOGFONT: setters change its fields and ReBuildFont turns it into the font the window
 * uses. The colour half pairs background colours with brushes, which CtlColor hands over on a
 * colour request. For a blink, StartBlink sets the timer, OnTimer flips a state between 0 and 1
 * and invalidates, and the repaint makes CtlColor pick the colour of that state.
 */
#include "gui/color_static.h"

#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/messages/message_queue.h"

namespace {

constexpr COLORREF kSystemColour = 0xFFFFFFFF;
constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kCtlColorStatic = 6;  // CTLCOLOR_STATIC

// Just 0, 1 and 2 are codes: a speed of 3 is a period of 3 ms, not a fourth step.
UINT TextBlinkPeriod(unsigned int speed) {
  switch (speed) {
    case 0: return 500;
    case 1: return 100;
    case 2: return 50;
    default: return speed;
  }
}

UINT BkBlinkPeriod(unsigned int speed) {
  switch (speed) {
    case 0: return 2000;
    case 1: return 1000;
    case 2: return 500;
    default: return speed;
  }
}

}  // namespace

// ---- CFontStatic -------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFontStatic, CStatic)
IMPLEMENT_DYNAMIC(CColorStatic, CFontStatic)

CFontStatic::CFontStatic() = default;

// origFont_ borrows the control's own handle; detaching it keeps the CFont destructor from
// deleting a font this object does not own.
CFontStatic::~CFontStatic() { origFont_.Detach(); }

void CFontStatic::PreSubclassWindow() {
  CStatic::PreSubclassWindow();
  // A repeated subclassing must let go of the borrowed handle before Attach takes the next one.
  origFont_.Detach();
  m_pOrigFont = nullptr;
  if (HFONT font = GetFont()) {
    origFont_.Attach(font);
    m_pOrigFont = &origFont_;
    m_pOrigFont->GetLogFont(&m_lf);
  }
  // A negative lfHeight asks GDI for a character height; a positive one would mean the cell
  // height, which includes internal leading.
  m_lf.lfHeight = -12;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_lf);
  if (IsWindow()) SetFont(&m_font, TRUE);
}

void CFontStatic::OnSize(UINT, int, int) { Default(); }

void CFontStatic::ReBuildFont() {
  // The window takes its original font back first, so that it does not hold m_font while that is
  // deleted. FALSE leaves the repaint to the second SetFont.
  SetFont(m_pOrigFont, FALSE);
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&m_lf);
  SetFont(&m_font, TRUE);
  Invalidate(TRUE);
}

template <typename Field, typename Value>
void CFontStatic::SetField(Field LOGFONT::*field, Value value, bool redraw) {
  // The cast fits the setter's value to the field, such as a bool to the BYTE of lfItalic. With
  // redraw off, several fields can change before one ReBuildFont.
  m_lf.*field = static_cast<Field>(value);
  if (redraw) ReBuildFont();
}

void CFontStatic::Font_SetHeight(long value, bool redraw) { SetField(&LOGFONT::lfHeight, value, redraw); }
void CFontStatic::Font_SetWidth(long value, bool redraw) { SetField(&LOGFONT::lfWidth, value, redraw); }
void CFontStatic::Font_SetEscapement(long value, bool redraw) { SetField(&LOGFONT::lfEscapement, value, redraw); }
void CFontStatic::Font_SetOrientation(long value, bool redraw) { SetField(&LOGFONT::lfOrientation, value, redraw); }
void CFontStatic::Font_SetWeight(long value, bool redraw) { SetField(&LOGFONT::lfWeight, value, redraw); }
void CFontStatic::Font_SetItalic(bool value, bool redraw) { SetField(&LOGFONT::lfItalic, value, redraw); }
void CFontStatic::Font_SetUnderline(bool value, bool redraw) { SetField(&LOGFONT::lfUnderline, value, redraw); }
void CFontStatic::Font_SetStrikeOut(bool value, bool redraw) { SetField(&LOGFONT::lfStrikeOut, value, redraw); }
void CFontStatic::Font_SetCharSet(BYTE value, bool redraw) { SetField(&LOGFONT::lfCharSet, value, redraw); }
void CFontStatic::Font_SetOutPrecision(BYTE value, bool redraw) { SetField(&LOGFONT::lfOutPrecision, value, redraw); }
void CFontStatic::Font_SetClipPrecision(BYTE value, bool redraw) { SetField(&LOGFONT::lfClipPrecision, value, redraw); }
void CFontStatic::Font_SetQuality(BYTE value, bool redraw) { SetField(&LOGFONT::lfQuality, value, redraw); }
void CFontStatic::Font_SetPitchAndFamily(BYTE value, bool redraw) { SetField(&LOGFONT::lfPitchAndFamily, value, redraw); }

void CFontStatic::Font_SetFaceName(const char* faceName, bool redraw) {
  // strncpy adds no terminator when the name reaches the limit; the cleared last byte supplies it.
  // A null name leaves the field empty, and GDI then chooses a face by the other fields.
  std::memset(m_lf.lfFaceName, 0, sizeof(m_lf.lfFaceName));
  if (faceName) std::strncpy(m_lf.lfFaceName, faceName, sizeof(m_lf.lfFaceName) - 1);
  if (redraw) ReBuildFont();
}

void CFontStatic::Font_SetLogFont(const LOGFONT* logFont, bool redraw) {
  if (!logFont) return;
  m_lf = *logFont;
  m_lf.lfFaceName[sizeof(m_lf.lfFaceName) - 1] = '\0';
  if (redraw) ReBuildFont();
}

// ---- CColorStatic ------------------------------------------------------------

CColorStatic::CColorStatic()
    : m_crText(GetSysColor(COLOR_BTNTEXT)),
      m_crBlinkText{m_crText, m_crText},
      m_crBk(GetSysColor(COLOR_BTNFACE)),
      m_crBlinkBk{m_crBk, m_crBk},
      m_nNotifyMsg(WM_USER) {
  m_brBk.CreateSolidBrush(m_crBk);
  m_brBlinkBk[0].CreateSolidBrush(m_crBk);
  m_brBlinkBk[1].CreateSolidBrush(m_crBk);
}

CColorStatic::~CColorStatic() = default;

void CColorStatic::SetTextColor(COLORREF colour) {
  if (colour == m_crText) return;
  // The resolved colour is stored, not the marker, so a later change of the system colours shows
  // after another call with the marker.
  m_crText = colour == kSystemColour ? GetSysColor(COLOR_BTNTEXT) : colour;
  Invalidate();
}

void CColorStatic::SetBkColor(COLORREF colour) {
  if (colour == m_crBk) return;
  m_crBk = colour == kSystemColour ? GetSysColor(COLOR_BTNFACE) : colour;
  // Brush and colour must change together: CtlColor sets the colour behind the characters and
  // returns the brush for the rest of the control.
  m_brBk.DeleteObject();
  m_brBk.CreateSolidBrush(m_crBk);
  Invalidate();
}

void CColorStatic::SetBlinkTextColors(COLORREF first, COLORREF second) {
  // Nothing is repainted here, and kSystemColour is not translated for blink colours.
  m_crBlinkText[0] = first;
  m_crBlinkText[1] = second;
}

void CColorStatic::SetBlinkBkColors(COLORREF first, COLORREF second) {
  m_crBlinkBk[0] = first;
  m_crBlinkBk[1] = second;
  for (int i = 0; i < 2; ++i) {
    m_brBlinkBk[i].DeleteObject();
    m_brBlinkBk[i].CreateSolidBrush(m_crBlinkBk[i]);
  }
  Invalidate();
}

// blink and state refer to either the text or the background members, so one routine serves both
// effects.
void CColorStatic::StartBlink(int mode, UINT period, int& blink, int& state) {
  if (m_nTimerId) KillTimer(m_nTimerId);
  m_nTimerId = 0;
  blink = mode;
  state = 0;
  if (mode == 1) m_nTimerId = static_cast<UINT>(SetTimer(kBlinkTimer, period));
  // The colours change at once: a stopped blink must not stay in its
  // second colour until something else repaints the control.
  Invalidate();
}

void CColorStatic::StartTextBlink(int mode, unsigned int speed) {
  StartBlink(mode, TextBlinkPeriod(speed), m_nTextBlink, m_nTextBlinkState);
}

void CColorStatic::StartBkBlink(int mode, unsigned int speed) {
  StartBlink(mode, BkBlinkPeriod(speed), m_nBkBlink, m_nBkBlinkState);
}

void CColorStatic::SetTransparent(bool transparent) {
  if (transparent == m_bTransparent) return;
  m_bTransparent = transparent;
  Invalidate();
}

void CColorStatic::EnableNotify(CWnd* window, unsigned int message) {
  m_pNotifyWnd = window;
  m_nNotifyMsg = message;
}

HBRUSH CColorStatic::CtlColor(CDC* dc, unsigned int) {
  dc->SetTextColor(m_nTextBlink == 1 ? m_crBlinkText[m_nTextBlinkState] : m_crText);
  // A running background blink wins over transparency, which is looked at after it.
  if (m_nBkBlink == 1) {
    dc->SetBkColor(m_crBlinkBk[m_nBkBlinkState]);
    return m_brBlinkBk[m_nBkBlinkState];
  }
  if (m_bTransparent) {
    dc->SetBkMode(TRANSPARENT);
    return nullptr;
  }
  dc->SetBkColor(m_crBk);
  return m_brBk;
}

HBRUSH CColorStatic::CtlColorReflect(CDC* dc) { return CtlColor(dc, kCtlColorStatic); }

void CColorStatic::OnTimer(UINT_PTR id) {
  if (id != m_nTimerId) {
    Default();
    return;
  }
  if (m_nTextBlink == 1) m_nTextBlinkState = m_nTextBlinkState ? 0 : 1;
  if (m_nBkBlink == 1) m_nBkBlinkState = m_nBkBlinkState ? 0 : 1;
  if (m_nTextBlink == 1 || m_nBkBlink == 1) {
    Invalidate();
    // StartBlink resets the state to 0, so a stopped blink cannot cause a message. With a text
    // blink alone at 500 ms, messages go out at 500, 1500 and 2500 ms.
    if (m_pNotifyWnd && (m_nTextBlinkState == 1 || m_nBkBlinkState == 1))
      ::PostMessage(m_pNotifyWnd->m_hWnd, m_nNotifyMsg, static_cast<WPARAM>(GetDlgCtrlID()), 0);
  }
  Invalidate();
}

BOOL CColorStatic::OnEraseBkgnd(CDC* dc) {
  // Claiming the erase as done, without filling, keeps what is already drawn behind the text.
  if (m_bTransparent) return TRUE;
  return CFontStatic::OnEraseBkgnd(dc);
}

void CColorStatic::OnDestroy() {
  // The timer is killed while the window handle is still valid, and the zero id records that none
  // is running.
  if (m_nTimerId) KillTimer(m_nTimerId);
  m_nTimerId = 0;
  m_brBk.DeleteObject();
  m_brBlinkBk[0].DeleteObject();
  m_brBlinkBk[1].DeleteObject();
  Default();
}

BOOL CColorStatic::DestroyWindow() { return CFontStatic::DestroyWindow(); }
