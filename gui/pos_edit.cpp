/*
 * Builds a position entry field from an edit, a button with the hemisphere letter and a unit
 * label, and converts between their text and a double. ChangeFormat saves typed input, swaps the
 * mask and the button or label, sets m_eFormat and then calls SetCurValue(double), which fills the
 * edit for that format. GetCurValue goes the other way, reading the text under the current format
 * and the sign from the button caption. m_value keeps one geographic and one metric number, which
 * are never converted into each other here. m_bModified tells ChangeFormat whether to trust the
 * edit or the stored number.
 */
#include "gui/pos_edit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "gui/app.h"
#include "platform/base/cp1252.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_pos.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
// Pixels at the right edge shared by the button and the unit label, of which ChangeFormat shows
// one at a time.
constexpr int kButtonWidth = 20;
// The masks of the geographic formats with input positions; decimal
// degrees are typed without a mask.
constexpr const char* kMaskDmx = "### \xB0 ##.##### \\' ";
// Both masks take ten digits: three for degrees, two for minutes and five more. SetCurValue and
// GetCurValue rely on these offsets, so masks, print formats and Part calls have to change
// together.
constexpr const char* kMaskDms = "### \xB0 ## ' ##.### \" ";


// The number at the start of `text` as strtod reads it in the C locale
// (leading blanks, an optional sign); 0 when there is none.
double LeadingNumber(std::string_view text) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are consumed by hand first.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                            std::chars_format::general);
  // A number out of range for a double also gives 0. Text after the number is ignored: "12.5 m"
  // reads as 12.5.
  if (error != std::errc() || end == text.data() + i) return 0.0;
  return negative ? -value : value;
}

// Characters [from, from + count) of `text`, empty where it is shorter.
std::string Part(const std::string& text, std::size_t from, std::size_t count) {
  // substr throws when the start lies past the end, which partly typed input would cause.
  return from < text.size() ? text.substr(from, count) : std::string();
}

}  // namespace

CPosEditCtrl::CPosEditCtrl() : m_messages(RegisterPosMessages(true)) {}

// CPosStatic writes the same profile entry, so the control destroyed last decides the stored
// format.
CPosEditCtrl::~CPosEditCtrl() {
  SavePosFormat(m_eFormat);
}

// The children are created first because the font, format and layout steps below act only on
// existing child windows.
void CPosEditCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  RECT client{};
  GetClientRect(&client);
  m_edit.Create(ES_RIGHT | ES_MULTILINE | ES_WANTRETURN | WS_CHILD | WS_TABSTOP, client, this, m_messages.editId);
  SetWindowLong(m_edit.m_hWnd, GWL_EXSTYLE, GetWindowLong(m_edit.m_hWnd, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_STATICEDGE));
  ::ShowWindow(m_edit.m_hWnd, SW_SHOW);
  m_button.Create("Test", BS_PUSHBUTTON | WS_CHILD, client, this, m_messages.buttonId);
  ::ShowWindow(m_button.m_hWnd, SW_SHOW);
  CreateChildControl(m_label, WC_STATIC, 0, SS_CENTER | WS_CHILD, client, this, m_messages.labelId);
  ::ShowWindow(m_label.m_hWnd, SW_SHOW);
  AdjustFont(false);
  // Forced because m_eFormat already holds this format; otherwise ChangeFormat would return before
  // setting the mask and choosing between button and label.
  ChangeFormat(m_eFormat, true);
  SetCurValue(StoredValue(GetPosType()));
  RepositionControls();
}

void CPosEditCtrl::RepositionControls() {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A client 120 wide gives the edit 100 and the other two 20; one 15 wide gives the edit nothing
  // and the others 15.
  const int editWidth = std::max(width - kButtonWidth, 0);
  if (m_edit.m_hWnd) MoveWindow(m_edit.m_hWnd, 0, 0, editWidth, height, TRUE);
  if (m_button.m_hWnd) MoveWindow(m_button.m_hWnd, editWidth, 0, width - editWidth, height, TRUE);
  if (m_label.m_hWnd) MoveWindow(m_label.m_hWnd, editWidth, 0, width - editWidth, height, TRUE);
}

void CPosEditCtrl::AdjustFont(bool create) {
  HFONT font = nullptr;
  if (create) {
    RECT client{};
    GetClientRect(&client);
    LOGFONT lf{};
    // A negative height asks for character height instead of cell height: a client 26 high gives
    // -20.
    lf.lfHeight = -((client.bottom - client.top) - 6);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    m_font.DeleteObject();
    if (!m_font.CreateFontIndirect(&lf)) return;
    font = m_font;
  } else {
    font = GetFont();
    if (!font) return;
  }
  for (CWnd* child : {static_cast<CWnd*>(&m_edit), static_cast<CWnd*>(&m_button), static_cast<CWnd*>(&m_label)})
    if (child->m_hWnd) child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void CPosEditCtrl::SetRange(double min, double max) {
  m_dMin = min;
  m_dMax = max;
}

void CPosEditCtrl::SetSymbols(char positive, char negative) {
  // The button caption is not touched here. GetCurValue compares that caption with the positive
  // symbol, so set the symbols before a value is shown.
  m_strPositive = positive;
  m_strNegative = negative;
}

// The link is one way, so a pair needs a call on each side. The pointer is not owned and
// ChangeFormat calls through it, so the partner must stay alive as long as this control can change
// format.
void CPosEditCtrl::SynchroWith(CPosEditCtrl* partner) { m_partners.push_back(partner); }

void CPosEditCtrl::SetReadOnly(bool readOnly) {
  m_edit.SendMessage(EM_SETREADONLY, readOnly ? TRUE : FALSE);
  // The hemisphere letter is part of the value, so it is locked along with the digits.
  if (m_button.m_hWnd) EnableWindow(m_button.m_hWnd, readOnly ? FALSE : TRUE);
}

void CPosEditCtrl::ForcePosType(PosType type) {
  // Partners must not follow a forced type, so ChangeFormat is kept from posting to them
  // meanwhile. PosTypeNone changes no format and only lifts the limit on the menu.
  m_bBroadcast = false;
  if (type != GetPosType() && (type == PosTypeGeographic || type == PosTypeMetric))
    SetCurValue(StoredValue(type), type);
  m_eForcedType = type;
  m_bBroadcast = true;
}

void CPosEditCtrl::SetCurValue(double value, PosFormat format) {
  if (format != m_eFormat && format >= DXX && format <= Metric) ChangeFormat(format, true);
  // DisplayFeet only sets a flag, so the unit is refreshed here even when the format stays the
  // same.
  if (m_label.m_hWnd) m_label.SetWindowText(m_bFeet ? "ft" : "m");
  SetCurValue(value);
}

void CPosEditCtrl::SetCurValue(double value, PosType type) {
  // A geographic type keeps the current geographic format, DXX for example. Metric is applied
  // again even when current, which also refreshes the unit label.
  if (type != GetPosType() || type == PosTypeMetric) {
    if (type == PosTypeGeographic) ChangeFormat(DMS, true);
    if (type == PosTypeMetric) ChangeFormat(Metric, true);
  }
  SetCurValue(value);
}

void CPosEditCtrl::ChangeFormat(PosFormat format, bool force) {
  double value = 0.0;
  if (m_bModified) {
    // Must run before m_eFormat changes, because the text is parsed by the current format.
    value = GetCurValue();
    // Within one kind of coordinate, typed input outside the range blocks the change and stays in
    // the edit: with a range of -90 to 90, a typed 95 cannot go from DMS to DMX.
    if ((value < m_dMin || value > m_dMax) && ::GetPosType(format) == GetPosType()) return;
    // Stored ahead of the test for an unchanged format, so typed input is kept even when nothing
    // else happens.
    StoredValue(GetPosType()) = value;
  } else {
    value = StoredValue(GetPosType());
  }
  if (format == m_eFormat && !force) return;
  const bool metric = format == Metric;
  if (m_label.m_hWnd) ::ShowWindow(m_label.m_hWnd, metric ? SW_SHOW : SW_HIDE);
  if (m_button.m_hWnd) ::ShowWindow(m_button.m_hWnd, metric ? SW_HIDE : SW_SHOW);
  // Changing between geographic and metric brings back the number last stored for the other kind.
  if (::GetPosType(format) != GetPosType()) value = StoredValue(::GetPosType(format));
  if (!metric) {
    m_edit.SetMask(format == DMX ? kMaskDmx : format == DMS ? kMaskDms : nullptr);
    // SetCurValue may return early on a value out of range, so the caption is set here as well.
    SetHemisphere(value);
  } else {
    m_edit.SetMask(nullptr);
    if (m_label.m_hWnd) m_label.SetWindowText(m_bFeet ? "ft" : "m");
  }
  // SetCurValue picks its output and its storage slot by m_eFormat, so this has to come first.
  m_eFormat = format;
  SetCurValue(value);
  if (!m_bBroadcast) return;
  // Posted, so partners change after this call returns. Controls linked both ways do not loop: the
  // echo arrives unforced with the format already in place and ends at the test above.
  for (CPosEditCtrl* partner : m_partners)
    if (partner && partner->IsWindow()) partner->PostMessage(m_messages.synchro, static_cast<WPARAM>(format), 0);
}

void CPosEditCtrl::SetHemisphere(double value) {
  if (m_button.m_hWnd) m_button.SetWindowText(value >= 0 ? m_strPositive : m_strNegative);
}

void CPosEditCtrl::SetCurValue(double value) {
  // An out-of-range value is replaced by the stored one if that lies strictly inside the range;
  // otherwise the display and m_bModified stay as they are. With -180 to 180 and 12.5 stored, 200
  // shows 12.5.
  if (GetPosType() == PosTypeGeographic && (value < m_dMin || value > m_dMax)) {
    const double stored = StoredValue(PosTypeGeographic);
    if (!(stored > m_dMin && stored < m_dMax)) return;
    value = stored;
  }
  double deg = 0;
  double min = 0;
  double sec = 0;
  CString unused;
  // Only the three numbers are used. They are cumulative: 12.3125 gives deg 12.3125, min 18.75 and
  // sec 45, so the cases below cut off the fractions themselves.
  if (m_eFormat != Metric) ConvertPosition(0, m_eFormat, value, 0, 0, &deg, &min, &sec, &unused, 3, false);
  const double wholeMinutes = std::trunc(min);
  switch (m_eFormat) {
    case DXX:
      m_edit.SetWindowText(PosPrintf("%.07lf", std::fabs(value)).c_str());
      break;
    case DMX:
      // Fractions are truncated, not rounded, so minutes cannot reach 60. 12.3125 becomes
      // "0121875000", which the mask shows as 012, 18 and 75000.
      m_edit.SetInputData(PosPrintf("%03d%02d%05d", static_cast<int>(deg), static_cast<int>(wholeMinutes),
                                 static_cast<int>((min - wholeMinutes) * 100000.0))
                              .c_str(),
                          0, true);
      break;
    case DMS:
      // The last five digits are seconds in thousandths: 12.3125 becomes "0121845000", and 59.9996
      // seconds become 59999.
      m_edit.SetInputData(PosPrintf("%03d%02d%05d", static_cast<int>(deg), static_cast<int>(wholeMinutes),
                                 static_cast<int>(sec * 1000.0))
                              .c_str(),
                          0, true);
      break;
    case Metric:
      m_edit.SetWindowText(PosPrintf("%.03lf", m_bFeet ? value * kFeetPerMetre : value).c_str());
      break;
  }
  if (GetPosType() == PosTypeGeographic) SetHemisphere(value);
  // Keeps the full number although the text is cut, so switching formats without typing loses no
  // precision.
  StoredValue(GetPosType()) = value;
  // Cleared last, so that a change notification raised while the edit was being filled does not
  // count as typing.
  m_bModified = false;
}

double CPosEditCtrl::GetCurValue() const {
  double value = 0.0;
  const std::string text = m_edit.m_hWnd ? std::string(m_edit.GetWindowText().GetString()) : std::string();
  switch (m_eFormat) {
    case DXX:
      value = LeadingNumber(text);
      break;
    case DMX: {
      const std::string input = m_edit.GetInputData().GetString();
      if (input.empty()) return 0.0;
      const double degrees = LeadingNumber(Part(input, 0, 3));
      // Missing digits count as zero: input "012" leaves just "." here, which LeadingNumber reads
      // as 0, and the result is 12 degrees.
      const double minutes = LeadingNumber(Part(input, 3, 2) + "." + Part(input, 5, 5));
      value = std::trunc(degrees) + minutes / 60.0;
      break;
    }
    case DMS: {
      const std::string input = m_edit.GetInputData().GetString();
      if (input.empty()) return 0.0;
      const double degrees = LeadingNumber(Part(input, 0, 3));
      const double minutes = LeadingNumber(Part(input, 3, 2));
      const double seconds = LeadingNumber(Part(input, 5, 2) + "." + Part(input, 7, 3));
      value = degrees + (minutes + seconds / 60.0) / 60.0;
      break;
    }
    case Metric:
      value = LeadingNumber(text);
      // Metric values keep their typed sign and return before the hemisphere is applied.
      return m_bFeet ? value / kFeetPerMetre : value;
  }
  const CString button = m_button.m_hWnd ? m_button.GetWindowText() : CString(m_strPositive);
  const bool positive = plat::CompareNoCase1252(button.GetString(), m_strPositive.GetString()) == 0;
  // The button alone decides the sign, so a minus typed in DXX has no effect. Without a button the
  // value is positive.
  return positive ? std::fabs(value) : -std::fabs(value);
}

BOOL CPosEditCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd != m_edit.m_hWnd) return FALSE;
  if (msg->message == WM_CHAR) {
    const auto c = static_cast<unsigned>(msg->wParam);
    const bool decimal = m_eFormat == DXX || m_eFormat == Metric;
    // TRUE swallows the character. The point passes only in the formats without a mask, since the
    // masks supply their own.
    const bool passes = c == '\t' || c == '+' || c == '-' || (c >= '0' && c <= '9') || (decimal && c == '.');
    return passes ? FALSE : TRUE;
  }
  if (msg->message == WM_KEYUP && msg->wParam == static_cast<WPARAM>(VK_TAB)) {
    NotifyParent(0x0400);
    if (const HWND parent = GetParent()) ::SendMessage(parent, WM_NEXTDLGCTL, 0, 0);
    return TRUE;
  }
  // Taken here so that the edit does not open its own context menu; the format menu appears
  // instead, and it needs screen coordinates.
  if (msg->message == WM_RBUTTONUP) {
    POINT point = PointOfLParam(msg->lParam);
    ClientToScreen(m_edit.m_hWnd, &point);
    OnContextMenu(m_edit.m_hWnd, point);
    return TRUE;
  }
  return FALSE;
}

void CPosEditCtrl::NotifyParent(WORD code) {
  // Sent with this control's id and handle, so the parent sees one control and not the inner edit.
  if (const HWND parent = GetParent())
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void CPosEditCtrl::OnContextMenu(HWND, POINT point) {
  // A forced metric type leaves no choice, so no menu opens; a forced geographic type only drops
  // the Metric entry.
  if (m_eForcedType == PosTypeMetric) return;
  ShowPosFormatMenu(m_hWnd, point, m_eFormat, m_eForcedType == PosTypeNone, m_messages);
}

BOOL CPosEditCtrl::OnCommand(WPARAM wParam, LPARAM) {
  const UINT id = LOWORD(static_cast<DWORD>(wParam));
  const WORD code = HIWORD(static_cast<DWORD>(wParam));
  if (id == m_messages.buttonId) {
    // The caption is the only record of the sign the user picked, so the toggle compares and
    // rewrites it.
    const bool negative =
        plat::CompareNoCase1252(m_button.GetWindowText().GetString(), m_strNegative.GetString()) == 0;
    m_button.SetWindowText(negative ? m_strPositive : m_strNegative);
    ::SetFocus(m_edit.m_hWnd);
    return TRUE;
  }
  const int format = FormatOfMenuCommand(m_messages, id);
  if (format >= 0) {
    ChangeFormat(static_cast<PosFormat>(format), false);
    return TRUE;
  }
  if (id == m_messages.editId && code == EN_CHANGE) {
    m_bModified = true;
    return TRUE;
  }
  if (id == m_messages.editId && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) NotifyParent(code);
  return static_cast<BOOL>(Default());
}

void CPosEditCtrl::OnPaint() {
  // The children draw themselves. BeginPaint and EndPaint are still needed to validate the update
  // region, or WM_PAINT would keep coming.
  PAINTSTRUCT paint{};
  BeginPaint(m_hWnd, &paint);
  EndPaint(m_hWnd, &paint);
}

void CPosEditCtrl::OnSize(UINT, int, int) { Default(); }

LRESULT CPosEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The synchro message number is registered at run time and cannot be a case label, so it is
  // tested after the switch.
  switch (message) {
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), PointOfLParam(lParam));
      return 0;
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    // Default handling would destroy the window, so the message stops here.
    case WM_CLOSE:
      OnClose();
      return 0;
    default:
      break;
  }
  // A format outside the four would select no stored value: it is ignored.
  if (message == m_messages.synchro && IsPosFormat(wParam)) ChangeFormat(static_cast<PosFormat>(wParam), false);
  return CWnd::WindowProc(message, wParam, lParam);
}
