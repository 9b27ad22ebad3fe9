// The title line of a report file: the title, then from column 50 the date
// and time (month-day-year and a 12-hour clock with "a" or "p").
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace krv {

inline constexpr int kReportLineWidth = 80;
inline constexpr int kReportDateColumn = 50;

inline std::string ReportDateLine(const char* title, const std::tm& when) {
  std::string line(kReportLineWidth, ' ');
  // The title ends at its end, before two blanks in a row, or at the width.
  for (int i = 0; title != nullptr && title[i] != '\0' && i < kReportLineWidth; ++i) {
    if (title[i] == ' ' && title[i + 1] == ' ') break;
    line[static_cast<std::size_t>(i)] = title[i];
  }
  int hour = when.tm_hour;
  if (hour > 12) hour -= 12;
  char date[40];
  const int n = std::snprintf(date, sizeof date, " DATE:  %02d-%02d-%04d    %02d:%02d%c", when.tm_mon + 1,
                              when.tm_mday, when.tm_year + 1900, hour, when.tm_min, when.tm_hour < 12 ? 'a' : 'p');
  const std::size_t count = static_cast<std::size_t>(n < kReportLineWidth - kReportDateColumn ? n : kReportLineWidth - kReportDateColumn);
  line.replace(kReportDateColumn, count, date, count);
  return line;
}

}  // namespace krv
