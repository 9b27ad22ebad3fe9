// Angle rows: splitting, joining and checking the magnitudes of the
// parameter pages.
#include "projtools/angle_rows.h"

#include <climits>
#include <cmath>
#include <optional>

#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/dialog_fields.h"

namespace projtools {
namespace {

constexpr int kDecimals = 8;
constexpr int kSecondDecimals = 4;
// Magnitudes below this keep SplitAngle's cast of the whole degrees within unsigned, with room for
// a carried degree.
constexpr double kLargestSplit = 2147483648.0;  // 2^31

// The seconds test is negated so that NaN is refused. The limit passes only as a whole number of
// degrees: with limit 90, 90 0 0 gives 0 and 90 0 0.5 gives 1.
int CheckDms(int d, int m, double s, int limit) {
  if (d < 0 || d > limit || m < 0 || m > 59 || !(s >= 0.0 && s < 60.0)) return 1;
  return d == limit && (m != 0 || s != 0.0) ? 1 : 0;
}

// The whole number in an edit that takes digits only: 0 when empty,
// nullopt when it holds anything but digits.
std::optional<double> ReadUnsigned(HWND page, int id) {
  char text[64] = {};
  GetDlgItemText(page, id, text, sizeof text);
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return std::nullopt;
  return LeadingDecimal(text);
}

void Show(HWND page, int id, bool show) { ShowWindow(GetDlgItem(page, id), show ? SW_SHOW : SW_HIDE); }

// Mode 0 writes the decimal edit, other modes the three edits at id + 3 to id + 5. A value that
// cannot be shown blanks them, so no stale number stays behind.
void WriteMagnitude(HWND page, int id, int mode, double v) {
  if (mode == 0) {
    if (std::isfinite(v) && v >= 0.0)
      Dlg_Set_Double(page, id, v, kDecimals);
    else
      SetDlgItemText(page, id, "");
    return;
  }
  Dms dms;
  if (!SplitAngle(v, &dms)) {
    for (int i = 3; i <= 5; ++i) SetDlgItemText(page, id + i, "");
    return;
  }
  SetDlgItemInt(page, id + 3, dms.d, FALSE);
  SetDlgItemInt(page, id + 4, dms.m, FALSE);
  Dlg_Set_Double(page, id + 5, dms.s, kSecondDecimals);
}

}  // namespace

int Check_Lat_Dec(double v) { return v >= 0.0 && v <= 90.0 ? 0 : 1; }
int Check_Lon_Dec(double v) { return v >= 0.0 && v <= 180.0 ? 0 : 1; }
int Check_Lat_DMS(int d, int m, double s) { return CheckDms(d, m, s, 90); }
int Check_Lon_DMS(int d, int m, double s) { return CheckDms(d, m, s, 180); }

bool SplitAngle(double v, Dms* out) {
  // Written as a negated range so that NaN fails as well; *out is then left untouched.
  if (!(v >= 0.0 && v < kLargestSplit)) return false;
  const double d = std::trunc(v);
  const double t = (v - d) * 60.0;
  const double m = std::trunc(t);
  // Rounding can yield 60, hence the carries below. For 29.99999999999, m is 59 and s rounds to
  // 60.0; the carries turn that into 30 0 0.
  double s = std::round((t - m) * 60.0 * 1e4) / 1e4;
  unsigned minutes = static_cast<unsigned>(m);
  unsigned degrees = static_cast<unsigned>(d);
  if (s >= 60.0) {
    s -= 60.0;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes -= 60;
    ++degrees;
  }
  *out = {degrees, minutes, s};
  return true;
}

void ShowAngleRow(HWND page, int id, int mode) {
  Show(page, id, mode == 0);
  for (int i = 3; i <= 5; ++i) Show(page, id + i, mode != 0);
}

void FillAngleRow(HWND page, int id, int mode, double value) {
  WriteMagnitude(page, id, mode, std::fabs(value));
  // Zero selects the first radio. ReadAngleRow negates the magnitude when the second one is
  // checked, so the sign survives a round trip.
  CheckRadioButton(page, id + 1, id + 2, value >= 0.0 ? id + 1 : id + 2);
}

// `mode` is the target, so mode 0 reads the three edits: 12, 30 and 36 give 12 + 0.5 + 0.01 =
// 12.51. Degrees or minutes that are not plain digits count as 0. The hemisphere radios are not
// touched.
void ConvertAngleRow(HWND page, int id, int mode) {
  double v = 0.0;
  if (mode == 0) {
    const double d = ReadUnsigned(page, id + 3).value_or(0.0);
    const double m = ReadUnsigned(page, id + 4).value_or(0.0);
    v = d + m / 60.0 + Dlg_Get_Double(page, id + 5, nullptr) / 3600.0;
  } else {
    v = Dlg_Get_Double(page, id, nullptr);
  }
  WriteMagnitude(page, id, mode, v);
}

// *bad is only ever set here, so the caller clears it first and can share one flag between rows.
double ReadAngleRow(HWND page, int id, AngleKind kind, int mode, bool* bad) {
  int empty = 0;
  double v = 0.0;
  if (mode == 0) {
    v = Dlg_Get_Double(page, id, &empty);
    if ((kind == AngleKind::Lat ? Check_Lat_Dec(v) : Check_Lon_Dec(v)) != 0) *bad = true;
  } else {
    const std::optional<double> d = ReadUnsigned(page, id + 3);
    const std::optional<double> m = ReadUnsigned(page, id + 4);
    const double s = Dlg_Get_Double(page, id + 5, &empty);
    // The range is tested before the casts because converting a double too large for int is
    // undefined; the edit can hold far more digits than that.
    if (!d || !m || *d > INT_MAX || *m > INT_MAX) {
      *bad = true;
      return 0.0;
    }
    const int di = static_cast<int>(*d);
    const int mi = static_cast<int>(*m);
    if ((kind == AngleKind::Lat ? Check_Lat_DMS(di, mi, s) : Check_Lon_DMS(di, mi, s)) != 0) *bad = true;
    v = *d + *m / 60.0 + s / 3600.0;
  }
  // `empty` comes from the decimal or the seconds edit; empty degrees or minutes read as 0.
  if (empty) *bad = true;
  return IsDlgButtonChecked(page, id + 2) == BST_CHECKED ? -v : v;
}

void EnableAngleRow(HWND page, int id, bool enable) {
  for (int i = 0; i <= 5; ++i) EnableWindow(GetDlgItem(page, id + i), enable ? TRUE : FALSE);
}

}  // namespace projtools
