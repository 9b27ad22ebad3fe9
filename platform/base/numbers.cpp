/*
 * Formats and parses numbers with '.' as the decimal point, whatever locale the process has set.
 * The printf and scanf wrappers hold a CLocaleScope while they call the standard function; the
 * strto* wrappers pass CLocale() to the *_l functions and so switch nothing. The variadic forms
 * only pack their arguments for their va_list twins. ParseDouble, ParseInt and the two ToString
 * functions use <charconv>, which has no locale at all.
 */
#include "platform/base/numbers.h"

#include <locale.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace plat {
namespace {

locale_t CLocale() {
  // Created once and kept for the life of the process.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Switches the calling thread to the C locale for one scope.
class CLocaleScope {
 public:
  // uselocale returns the locale it replaces, so nested scopes unwind in order; it affects the
  // calling thread only.
  CLocaleScope() : previous_(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(previous_); }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

std::string VFormatC(const char* format, va_list args) {
  if (!format) return {};
  CLocaleScope scope;
  char small[256];
  va_list copy;
  // vsnprintf uses up the va_list it is given, so each of the two passes works on its own copy.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // n leaves out the terminating NUL: 255 characters still fit in small, while 256 need the second
  // pass.
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n), '\0');
  va_copy(copy, args);
  // The extra byte lets vsnprintf put its NUL on the string's own terminator; without it the last
  // character would be cut off.
  std::vsnprintf(out.data(), out.size() + 1, format, copy);
  va_end(copy);
  return out;
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormatC(format, args);
  va_end(args);
  return out;
}

int VSnprintfC(char* buffer, std::size_t size, const char* format, va_list args) {
  CLocaleScope scope;
  return std::vsnprintf(buffer, size, format, args);
}

int SnprintfC(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VSnprintfC(buffer, size, format, args);
  va_end(args);
  return n;
}

int VSscanfC(const char* text, const char* format, va_list args) {
  CLocaleScope scope;
  return std::vsscanf(text, format, args);
}

int SscanfC(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = VSscanfC(text, format, args);
  va_end(args);
  return n;
}

double StrToDoubleC(const char* text, char** end) { return strtod_l(text, end, CLocale()); }
long StrToLongC(const char* text, char** end, int base) { return strtol_l(text, end, base, CLocale()); }
unsigned long StrToULongC(const char* text, char** end, int base) { return strtoul_l(text, end, base, CLocale()); }
double AtofC(const char* text) { return StrToDoubleC(text, nullptr); }
int AtoiC(const char* text) { return static_cast<int>(StrToLongC(text, nullptr, 10)); }
long AtolC(const char* text) { return StrToLongC(text, nullptr, 10); }

std::optional<double> ParseDouble(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;  // from_chars does not take a plus sign
  // With the plus skipped, from_chars would read "+-5" as -5, so a second sign is refused here.
  if (first == last || *first == '+' || (*first == '-' && text[0] == '+')) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // ptr short of last means trailing text, as in "1.5x"; ec also reports a value that is out of
  // range.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return v;
}

std::optional<long long> ParseInt(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && text[0] == '+')) return std::nullopt;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v, base);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return v;
}

std::string DoubleToString(double value) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return {};
  return std::string(buf, ptr);
}

std::string IntToString(long long value) {
  char buf[32];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return {};
  return std::string(buf, ptr);
}

}  // namespace plat
