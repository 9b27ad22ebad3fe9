/*
 * Checks the calendar fields, then takes the days since 1 January 1601 as the difference of two
 * day numbers and scales days and time of day to 100-nanosecond units.
 */
#include "platform/base/file_time.h"

#include <cstdint>

namespace {

// Days from 1 January 1970 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so a leap day falls at the end: 1 January 1970 becomes month 10 of
  // 1969, doy 306, result 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeapYear(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME* ft) {
  static constexpr unsigned kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23 ||
      st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
    return false;
  // The range check above must come first: it keeps this index inside the table.
  const unsigned monthDays = kMonthDays[st.wMonth - 1] + (st.wMonth == 2 && IsLeapYear(st.wYear) ? 1 : 0);
  if (st.wDay > monthDays) return false;
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1601, 1, 1);
  const std::int64_t ms =
      ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + static_cast<std::int64_t>(st.wSecond) * 1000 +
      st.wMilliseconds;
  // One millisecond is 10,000 units; years from 1601 on keep ms from being negative.
  const auto t = static_cast<std::uint64_t>(ms) * 10000;
  ft->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(t >> 32);
  return true;
}
