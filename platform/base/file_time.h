// Calendar times and file times.
//
// A SYSTEMTIME holds a date and time of day as separate fields; a FILETIME
// counts 100-nanosecond intervals since 1 January 1601. Neither carries a
// time zone: conversions take the fields as they stand.
#pragma once

#include "platform/base/win_types.h"

// Calendar time as separate fields (month 1-12).
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// 100-nanosecond intervals since 1 January 1601.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Converts calendar fields to a file time, without any time-zone adjustment.
// False (and *ft untouched) when a field is out of its range; the day of
// the week is not looked at.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* ft);
