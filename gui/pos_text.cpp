/*
 * Holds what the position controls share: message registration, the format menu, the profile entry
 * and the arithmetic on degrees, minutes and seconds. The Split functions break an angle into
 * unsigned parts and return its sign separately, and JoinDegreesMinutesSeconds folds the parts
 * back into running totals. ConvertPosition chains a split, the join and a text output, with
 * CarryRounded keeping rounded minutes or seconds from reading 60. FormatDmsText and FormatDmText
 * write hemisphere text on their own and truncate instead.
 */
#include "gui/pos_text.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <string>

#include "gui/app.h"
#include "platform/base/numbers.h"
#include "platform/messages/message_queue.h"
#include "platform/ui/menu.h"

PosType GetPosType(PosFormat format) {
  switch (format) {
    case DXX:
    case DMX:
    case DMS:
      return PosTypeGeographic;
    case Metric:
      return PosTypeMetric;
    default:
      return PosTypeNone;
  }
}

// The same string yields the same number in each call, which lets separate controls recognise each
// other's messages. Registered numbers lie between 0xC000 and 0xFFFF, so they also fit the 16-bit
// id of a WM_COMMAND.
PosMessages RegisterPosMessages(bool childIds) {
  PosMessages m{};
  m.synchro = RegisterWindowMessage("Pos Control Message - {F960FE9C-AE48-4cc3-9FDE-54316406C3CB}");
  m.menuDms = RegisterWindowMessage("Pos Control Message - {FE2BEC13-B21E-4f69-B6E6-C53326F80F79}");
  m.menuDmx = RegisterWindowMessage("Pos Control Message - {77AFE65D-2553-4ce6-AE5D-697418E7A9D4}");
  m.menuDxx = RegisterWindowMessage("Pos Control Message - {CB4D843B-4AB2-4de5-ABD9-1A2FC3856963}");
  m.menuMetric = RegisterWindowMessage("Pos Control Message - {D53BBD0D-DE22-4664-802A-D35254319DF9}");
  if (childIds) {
    m.editId = RegisterWindowMessage("Pos Control Object - {695EA3EC-70FB-44b0-A5CC-5FD3E3D11637}");
    m.buttonId = RegisterWindowMessage("Pos Control Object - {95DE2BF5-FDDA-4420-AB49-C0812C38D721}");
    m.labelId = RegisterWindowMessage("Pos Control Object - {27832262-FE81-4c5f-AC79-9FA0BC7D0A9A}");
  }
  return m;
}

int FormatOfMenuCommand(const PosMessages& messages, UINT command) {
  // An id is 0 when its registration failed, so a command of 0 must not match one.
  if (command == 0) return -1;
  if (command == messages.menuDms) return DMS;
  if (command == messages.menuDmx) return DMX;
  if (command == messages.menuDxx) return DXX;
  if (command == messages.menuMetric) return Metric;
  return -1;
}

void ShowPosFormatMenu(HWND owner, POINT screenPoint, PosFormat current, bool offerMetric,
                       const PosMessages& messages) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  const auto flags = [current](PosFormat format) {
    return MF_BYPOSITION | MF_STRING | (format == current ? MF_CHECKED : MF_UNCHECKED);
  };
  InsertMenu(menu, 0, flags(DMS), messages.menuDms, "DMS");
  InsertMenu(menu, 1, flags(DMX), messages.menuDmx, "DMX");
  InsertMenu(menu, 2, flags(DXX), messages.menuDxx, "DXX");
  if (offerMetric) InsertMenu(menu, 3, flags(Metric), messages.menuMetric, "Metric");
  // The choice reaches the owner as a WM_COMMAND carrying one of these ids, which
  // FormatOfMenuCommand translates; the menu itself can be destroyed at once.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, owner, nullptr);
  DestroyMenu(menu);
}

std::string PosPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = plat::VFormatC(format, args);
  va_end(args);
  return text;
}

void SavePosFormat(PosFormat format) {
  if (CWinApp* app = GetCurrentApp()) app->WriteProfileInt("Position Control", "Format", format);
}

POINT PointOfLParam(LPARAM lParam) {
  const auto packed = static_cast<DWORD>(lParam);
  // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 means -10 and
  // not 65526.
  return POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
}

void CarryRounded(double& value, unsigned decimals, double& carry) {
  char text[400];
  // Printing and reading back tests the number as it will be displayed: with 2 decimals 59.996
  // prints "60.00" and carries, while 59.994 prints "59.99" and stays.
  const int length = std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), value);
  double shown = 0.0;
  // Output that fails or does not fit the buffer leaves both numbers unchanged.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return;
  std::from_chars(text, text + length, shown);
  if (shown >= 60.0) {
    value = 0.0;
    carry += 1.0;
  }
}

namespace {

// A format with its widths filled in: "%%03i%%0%u.0%ulf" and (7, 4) give
// "%03i%07.04lf".
std::string BuildFormat(const char* pattern, unsigned width, unsigned precision) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 'u') {
      out += std::to_string(width);
      // The first %u takes the width, and later ones take the precision.
      width = precision;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// Input 0 is decimal degrees in a, 1 is degrees and minutes in a and b, 2 is degrees, minutes and
// seconds. The results are running totals: 12.3125 gives 12.3125, 18.75 and 45. Output formats
// other than 0, 1 and 2 leave the text untouched, and the sign is found only in the return value.
bool ConvertPosition(int inFormat, int outFormat, double a, double b, double c, double* deg, double* min, double* sec,
                     CString* text, unsigned decimals, bool symbols) {
  // The outputs are read first and serve as the input when inFormat is none of the three, so
  // callers have to initialise them.
  double d = *deg;
  double m = *min;
  double s = *sec;
  bool positive = true;
  switch (inFormat) {
    case 0:
      positive = SplitDecimalDegrees(a, &d, &m, &s);
      break;
    case 1:
      positive = SplitDegreesMinutes(a, b, &d, &m, &s);
      break;
    case 2:
      d = a;
      m = b;
      s = c;
      positive = a >= 0;
      break;
    default:
      break;
  }
  JoinDegreesMinutesSeconds(&d, &m, &s);
  *deg = d;
  *min = m;
  *sec = s;
  // With this cap, the 302 decimals possible below still fit the 400 characters in CarryRounded.
  decimals = std::min(decimals, 300u);
  if (outFormat == 0) {
    *text = PosPrintf(symbols ? "%lf\xB0" : "%lf", d);
  } else if (outFormat == 1) {
    // Minutes that read 60 once rounded carry into the degrees.
    double whole = std::floor(d);
    double minutes = m;
    CarryRounded(minutes, decimals + 2, whole);
    // The width covers two digits, the point and the decimals: for decimals 2 it is "%07.04lf",
    // and 12.3125 gives "01218.7500".
    const std::string format =
        BuildFormat(symbols ? "%%03i\xB0%%0%u.0%ulf'" : "%%03i%%0%u.0%ulf", decimals + 5, decimals + 2);
    *text = PosPrintf(format.c_str(), static_cast<int>(whole), minutes);
  } else if (outFormat == 2) {
    // Seconds that read 60 once rounded carry into minutes and degrees.
    double whole = std::floor(d);
    double minutes = std::floor(m);
    double seconds = s;
    CarryRounded(seconds, decimals, minutes);
    // A carry out of the seconds can fill the minutes: 12, 59 and 59.996 with 2 decimals end as
    // 13, 0 and 0.
    if (minutes >= 60.0) {
      minutes -= 60.0;
      whole += 1.0;
    }
    const std::string format =
        BuildFormat(symbols ? "%%03i\xB0%%02i'%%0%u.0%uf\"" : "%%03i%%02i%%0%u.0%uf", decimals + 3, decimals);
    *text = PosPrintf(format.c_str(), static_cast<int>(whole), static_cast<int>(minutes), seconds);
  }
  return positive;
}

bool SplitDecimalDegrees(double v, double* d, double* m, double* s) {
  const double a = std::fabs(v);
  *d = std::trunc(a);
  *m = std::trunc((a - *d) * 60.0);
  *s = ((a - *d) * 60.0 - *m) * 60.0;
  // Zero returns false here, whereas SplitDegreesToDms returns true for it.
  return v > 0;
}

bool SplitDegreesMinutes(double deg, double minutes, double* d, double* m, double* s) {
  *d = std::trunc(std::fabs(deg));
  *m = std::trunc(minutes);
  *s = (minutes - *m) * 60.0;
  return deg > 0;
}

bool JoinDegreesMinutesSeconds(double* d, double* m, double* s) {
  // The sign comes from the degrees alone, so minutes and seconds must be magnitudes. Seconds go
  // into the minutes first and those into the degrees: 12, 18 and 45 become 12.3125, 18.75 and 45.
  const bool positive = *d > 0;
  if (!positive) *d = -*d;
  *m += *s / 60.0;
  *d += *m / 60.0;
  return positive;
}

// The parts are simply added, so they must share one sign: 12, 18 and 45 give 12.3125, but -12, 18
// and 45 give -11.6875.
double DmsToDegrees(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

bool SplitDegreesToDms(double v, double* d, double* m, double* s) {
  const double a = std::fabs(v);
  *d = std::trunc(a);
  *m = std::trunc((a - *d) * 60.0);
  *s = (a - *d - *m / 60.0) * 3600.0;
  return v >= 0;
}

bool SplitDegreesToDm(double v, int* d, float* m) {
  const double a = std::fabs(v);
  *d = static_cast<int>(a);
  *m = static_cast<float>((a - *d) * 60.0);
  return v > 0;
}

namespace {
// Nine decimals at most, because a fraction scaled by a larger power could overflow the integers
// it is cast to.
double PowerOfTen(unsigned decimals) { return std::pow(10.0, static_cast<double>(std::min(decimals, 9u))); }
}  // namespace

bool FormatDmsText(double v, CString* text, bool latitude, unsigned decimals) {
  double d = 0;
  double m = 0;
  double s = 0;
  SplitDegreesToDms(v, &d, &m, &s);
  decimals = std::min(decimals, 9u);
  // Cut, not rounded, so seconds cannot reach 60: 45.678 with 2 decimals gives 67.
  const int fraction = static_cast<int>((s - std::trunc(s)) * PowerOfTen(decimals));
  const std::string format =
      BuildFormat(latitude ? "%%02i\xB0%%02i'%%02i.%%0%ui\" " : "%%03i\xB0%%02i'%%02i.%%0%ui\" ", decimals, decimals);
  std::string out =
      PosPrintf(format.c_str(), static_cast<int>(d), static_cast<int>(m), static_cast<int>(s), fraction);
  out += v >= 0 ? (latitude ? "N" : "E") : (latitude ? "S" : "W");
  *text = out;
  return v >= 0;
}

bool FormatDmText(double v, CString* text, bool latitude, unsigned decimals) {
  const double a = std::fabs(v);
  const double d = std::trunc(a);
  // What remains after the whole degrees, in minutes: 12.3125 leaves 18.75.
  const double minutes = (a - d) * 60.0;
  const double m = std::trunc(minutes);
  const auto fraction = static_cast<unsigned>((minutes - m) * PowerOfTen(decimals));
  std::string out = PosPrintf("%02i\xB0%02i.%u' ", static_cast<int>(d), static_cast<int>(m), fraction);
  // Zero counts as north or east, in line with the return value.
  out += v >= 0 ? (latitude ? "N" : "E") : (latitude ? "S" : "W");
  *text = out;
  return v >= 0;
}
