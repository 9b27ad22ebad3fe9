// Angle rows of the wizard's parameter pages: a magnitude entered in decimal
// degrees or in degrees, minutes and seconds, with a hemisphere choice, and
// the checks a page applies before it stores the signed value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geodesy/geo_rec.h"
#include "geodesy/llne_export.h"
#include "platform/messages/msg_types.h"

namespace projtools {

// 0 when the magnitude is acceptable, 1 when not (NaN included). Exported
// for the library's tests.
LLNE_API int Check_Lat_Dec(double v);
LLNE_API int Check_Lon_Dec(double v);
LLNE_API int Check_Lat_DMS(int d, int m, double s);
LLNE_API int Check_Lon_DMS(int d, int m, double s);

// Degrees, minutes and seconds of a magnitude, the seconds rounded to the
// four decimals they are shown with and carried into minutes and degrees.
struct Dms {
  unsigned d = 0;
  unsigned m = 0;
  double s = 0.0;
};
// False for a magnitude that is negative, not finite or 2^31 or more.
LLNE_API bool SplitAngle(double v, Dms* out);

enum class AngleKind { Lat, Lon };

// A double of the record, by its offset (the record is packed, so its
// doubles are read and written by copy).
using RecField = std::size_t;
inline constexpr RecField kNoField = SIZE_MAX;
inline double GetField(const GEO_REC& rec, RecField field) {
  double v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&rec) + field, sizeof v);
  return v;
}
inline void SetField(GEO_REC& rec, RecField field, double v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&rec) + field, &v, sizeof v);
}

// One row: the decimal edit `id`; id + 1 and id + 2 the hemisphere radios,
// id + 3 .. id + 5 the degrees, minutes and seconds edits.
struct AngleRow {
  int id;
  AngleKind kind;
  const char* label;
  RecField field;
};

// Shows the decimal edit (mode 0) or the three others (mode 1).
void ShowAngleRow(HWND page, int id, int mode);
// Writes a signed value into the row: its magnitude into the edits of
// `mode` (left empty when it cannot be shown), the hemisphere by its sign.
void FillAngleRow(HWND page, int id, int mode, double value);
// Converts the row's contents from the other mode into `mode`, unchecked.
void ConvertAngleRow(HWND page, int id, int mode);
// Reads and checks the row in `mode`; sets *bad on an empty or refused
// entry and returns the signed value.
double ReadAngleRow(HWND page, int id, AngleKind kind, int mode, bool* bad);
// Enables or disables the row's edits and hemisphere radios.
void EnableAngleRow(HWND page, int id, bool enable);

}  // namespace projtools
