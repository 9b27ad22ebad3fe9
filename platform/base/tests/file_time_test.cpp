// Calendar fields to file times: exact values across the range, and every
// field out of its range refused without touching the result.
#include "platform/base/file_time.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Builds the fields with the day of the week left at 0. The expected values hold regardless, so
// the conversion must work from the date alone.
SYSTEMTIME Fields(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0) {
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

// Joins the two 32-bit halves into one number. For 1970 the halves are 27111902 and 3577643008,
// which give 116444736000000000.
std::uint64_t Value(const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// One unit is 100 ns, so a millisecond is 10000 and a day 864000000000. 1970 begins 134774 days
// after 1601, and the product is the value in the table.
TEST(SystemTimeToFileTime, CountsHundredNanosecondsFrom1601) {
  const struct {
    SYSTEMTIME st;
    std::uint64_t value;
  } cases[] = {
      {Fields(1601, 1, 1), 0},
      {Fields(1601, 1, 1, 0, 0, 0, 1), 10000},
      {Fields(1970, 1, 1), 116444736000000000ull},
      {Fields(2000, 2, 29, 12, 0, 0, 500), 125962992005000000ull},  // leap day of a century divisible by 400
      {Fields(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.st.wYear);
    FILETIME t{};
    ASSERT_TRUE(SystemTimeToFileTime(c.st, &t));
    EXPECT_EQ(Value(t), c.value);
  }
  // The last accepted year is checked for success only, next to the refusal of 30828 below.
  FILETIME last{};
  EXPECT_TRUE(SystemTimeToFileTime(Fields(30827, 12, 31, 23, 59, 59, 999), &last));
}

TEST(SystemTimeToFileTime, RefusesFieldsOutOfRange) {
  const struct {
    const char* name;
    SYSTEMTIME st;
  } cases[] = {
      {"year before 1601", Fields(1600, 12, 31)},
      {"year after 30827", Fields(30828, 1, 1)},
      {"month 0", Fields(2000, 0, 1)},
      {"month 13", Fields(2000, 13, 1)},
      {"day 0", Fields(2000, 1, 0)},
      {"31 April", Fields(2000, 4, 31)},
      {"29 February of a century", Fields(1900, 2, 29)},
      {"29 February of a common year", Fields(2001, 2, 29)},
      {"hour 24", Fields(2000, 1, 1, 24)},
      {"minute 60", Fields(2000, 1, 1, 0, 60)},
      {"second 60", Fields(2000, 1, 1, 0, 0, 60)},
      {"millisecond 1000", Fields(2000, 1, 1, 0, 0, 0, 1000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Recognisable values in both halves show whether a refused call wrote anything. Each row
    // breaks one field and keeps the others valid.
    FILETIME t{0x1111, 0x2222};
    EXPECT_FALSE(SystemTimeToFileTime(c.st, &t));
    EXPECT_EQ(t.dwLowDateTime, 0x1111u);
    EXPECT_EQ(t.dwHighDateTime, 0x2222u);
  }
}

}  // namespace
