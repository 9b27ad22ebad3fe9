// Number formatting and parsing that never consult the locale.
//
// printf/scanf-style functions run in the "C" locale of the calling thread
// for the duration of the call (uselocale), whatever setlocale says, so a
// German LC_NUMERIC never turns "1.5" into "1,5". The rest uses
// std::to_chars / std::from_chars.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#define KRV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#define KRV_SCANF_FORMAT(fmt, args) __attribute__((format(scanf, fmt, args)))

namespace plat {

// printf-style formatting into a string.
std::string FormatC(const char* format, ...) KRV_PRINTF_FORMAT(1, 2);
std::string VFormatC(const char* format, va_list args) KRV_PRINTF_FORMAT(1, 0);
// snprintf/vsnprintf: same result and truncation rules as the C functions.
int SnprintfC(char* buffer, std::size_t size, const char* format, ...) KRV_PRINTF_FORMAT(3, 4);
int VSnprintfC(char* buffer, std::size_t size, const char* format, va_list args) KRV_PRINTF_FORMAT(3, 0);
// sscanf/vsscanf in the C locale.
int SscanfC(const char* text, const char* format, ...) KRV_SCANF_FORMAT(2, 3);
int VSscanfC(const char* text, const char* format, va_list args) KRV_SCANF_FORMAT(2, 0);

// strtod/strtol/atof/atoi/atol in the C locale (same rules as the C functions:
// leading blanks, optional sign, longest valid prefix, *end after it).
double StrToDoubleC(const char* text, char** end = nullptr);
long StrToLongC(const char* text, char** end = nullptr, int base = 10);
unsigned long StrToULongC(const char* text, char** end = nullptr, int base = 10);
double AtofC(const char* text);
int AtoiC(const char* text);
long AtolC(const char* text);

// Whole-text parsing: the text must be exactly one number (no blanks).
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInt(std::string_view text, int base = 10);

// Shortest text that reads back as the same double ("0.1", "1e+300").
std::string DoubleToString(double value);
std::string IntToString(long long value);

}  // namespace plat
