/*
 * Formats a coordinate as the label's text and lets a menu, a caller or a linked control change
 * the format. Each route ends in ChangeFormat, which picks the stored number for the new kind of
 * coordinate, sets the alignment, calls SetCurValue(double) to rebuild the text and then tells the
 * partners. The geographic and metric numbers are kept side by side in m_value and are not
 * converted into each other. Nothing is parsed back from the text.
 */
#include "gui/pos_static.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "gui/app.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/window_pos.h"

// No child ids are needed, as the label has no children. The message numbers equal those of
// CPosEditCtrl, so the two kinds of control can be linked.
CPosStatic::CPosStatic() : m_messages(RegisterPosMessages(false)) {}

CPosStatic::~CPosStatic() {
  if (!m_bSaving) return;
  SavePosFormat(m_eFormat);
}

void CPosStatic::SetCurValue(double value, PosType type) {
  if (type != GetPosType()) {
    if (type == PosTypeGeographic) ChangeFormat(DMS, true);
    if (type == PosTypeMetric) ChangeFormat(Metric, true);
  }
  SetCurValue(value);
}

// Returns the stored number in full precision, not the rounded text.
double CPosStatic::GetCurValue() const { return m_value[GetPosType() == PosTypeMetric ? 1 : 0]; }

void CPosStatic::SetLatitude(bool latitude) {
  m_bLatitude = latitude;
  if (latitude)
    SetSymbols('N', 'S');
  else
    SetSymbols('E', 'W');
}

void CPosStatic::SetSymbols(char positive, char negative) {
  // The shown text keeps its old letter until SetCurValue next runs.
  m_strPositive = positive;
  m_strNegative = negative;
}

void CPosStatic::ForcePosType(PosType type) {
  if (type != GetPosType() && (type == PosTypeGeographic || type == PosTypeMetric))
    SetCurValue(StoredValue(type), type);
  m_eForcedType = type;
}

void CPosStatic::SynchroWith(CWnd* partner) { m_partners.push_back(partner); }

void CPosStatic::ShowFormatMenu(POINT screenPoint) {
  if (m_eForcedType == PosTypeMetric && !m_bUseAll) return;
  // m_bUseAll overrides the forced type and offers all four formats.
  ShowPosFormatMenu(m_hWnd, screenPoint, m_eFormat, m_eForcedType != PosTypeGeographic || m_bUseAll, m_messages);
}

void CPosStatic::ChangeFormat(PosFormat format, bool force) {
  double value = StoredValue(GetPosType());
  if (format == m_eFormat && !force) return;
  if (::GetPosType(format) != GetPosType()) value = StoredValue(::GetPosType(format));
  m_eFormat = format;
  // This pins the type to the new format's kind, so the menu then offers the other kind only under
  // m_bUseAll. m_eFormat has to be set before, or ForcePosType would call back into ChangeFormat
  // without end.
  ForcePosType(::GetPosType(format));
  if (m_hWnd) {
    DWORD style = GetStyle();
    // SS_LEFT is zero, so clearing both bits aligns metric text to the left.
    if (format == Metric)
      style &= ~(SS_CENTER | SS_RIGHT);
    else
      style |= SS_RIGHT;
    SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(style));
  }
  SetCurValue(value);
  // Sent, so partners have changed before this returns. A partner linked back sends the same
  // format unforced, which stops at the test above.
  for (CWnd* partner : m_partners)
    if (partner && partner->IsWindow()) partner->SendMessage(m_messages.synchro, static_cast<WPARAM>(format), 0);
}

void CPosStatic::SetCurValue(double value) {
  const char* symbol = value >= 0 ? m_strPositive.GetString() : m_strNegative.GetString();
  double deg = 0;
  double min = 0;
  double sec = 0;
  CString unused;
  std::string text;
  switch (m_eFormat) {
    case DXX:
      text = PosPrintf("%.06lf \xB0 %s ", std::fabs(value), symbol);
      break;
    case DMX: {
      ConvertPosition(0, 1, value, 0, 0, &deg, &min, &sec, &unused, 2, false);
      // min includes the seconds as a fraction: 12.3125 gives 18.75, shown as 18 and 7500. Cutting
      // instead of rounding keeps the minutes below 60.
      const double whole = std::trunc(min);
      text = PosPrintf("%d \xB0 %02d.%04d ' %s ", static_cast<int>(deg), static_cast<int>(whole),
                    static_cast<int>((min - whole) * 10000.0), symbol);
      break;
    }
    case DMS: {
      ConvertPosition(0, 2, value, 0, 0, &deg, &min, &sec, &unused, 2, false);
      // Seconds that read 60.00 carry into the minutes and degrees.
      double degrees = std::trunc(deg);
      double minutes = std::trunc(min);
      double seconds = static_cast<float>(sec);
      // The print below rounds to two decimals, so 12 degrees 59 minutes 59.996 seconds would read
      // 60.00; the carry makes it 13, 00 and 00.00.
      CarryRounded(seconds, 2, minutes);
      if (minutes >= 60.0) {
        minutes -= 60.0;
        degrees += 1.0;
      }
      text = PosPrintf("%d \xB0 %02d ' %05.02f \" %s ", static_cast<int>(degrees), static_cast<int>(minutes), seconds,
                    symbol);
      break;
    }
    case Metric:
      // The positive symbol serves as a prefix here, whatever the sign: 4500 with "N" reads " N :
      // 0004500.000 m".
      text = PosPrintf(" %s : %011.03lf m", m_strPositive.GetString(), value);
      break;
  }
  if (m_hWnd) SetWindowText(text.c_str());
  // Stored even without a window, under the kind of the current format.
  StoredValue(GetPosType()) = value;
}

void CPosStatic::OnContextMenu(HWND, POINT point) { ShowFormatMenu(point); }

BOOL CPosStatic::OnCommand(WPARAM wParam, LPARAM) {
  const int format = FormatOfMenuCommand(m_messages, LOWORD(static_cast<DWORD>(wParam)));
  if (format < 0) return static_cast<BOOL>(Default());
  // With m_bUseAll, picking the current format again still rebuilds the text and notifies the
  // partners.
  ChangeFormat(static_cast<PosFormat>(format), m_bUseAll);
  return TRUE;
}

LRESULT CPosStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) {
    OnContextMenu(reinterpret_cast<HWND>(wParam), PointOfLParam(lParam));
    return 0;
  }
  if (message == WM_COMMAND) return OnCommand(wParam, lParam);
  // A format outside the four would select no stored value: it is ignored.
  if (message == m_messages.synchro && IsPosFormat(wParam)) ChangeFormat(static_cast<PosFormat>(wParam), false);
  return CColorStatic::WindowProc(message, wParam, lParam);
}
