// Country defaults from the user's locale settings.
#include "standins/country/country.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Unit, format and decimals of unit types 0 to 10.
constexpr const char kMetricUnits[] =
    "0 0 2   // Linear: m\n"
    "1 0 2   // Area: ha\n"
    "1 0 2   // Volume: l\n"
    "0 0 6   // Angle: deg\n"
    "0 0 2   // Weight: kg\n"
    "0 0 2   // Flow by Weight: kg/s\n"
    "0 0 2   // Flow by Volume: l/s\n"
    "1 0 2   // Velocity: kmh\n"
    "7 0 2   // Yield: kg/ha\n"
    "0 0 2   // Map\n"
    "2 0 2   // Density: kg/cu m\n";

// A line's position gives its unit type, so both tables must keep the same order. Only types 3 and
// 9, angle and map, have the same triple in both.
constexpr const char kCustomaryUnits[] =
    "5 0 2   // Linear: ft\n"
    "4 0 2   // Area: ac\n"
    "4 0 2   // Volume: gal\n"
    "0 0 6   // Angle: deg\n"
    "5 0 2   // Weight: lbs\n"
    "5 0 2   // Flow by Weight: lbs/s\n"
    "5 0 2   // Flow by Volume: gal/s\n"
    "3 0 2   // Velocity: mph\n"
    "10 0 2  // Yield: bu/ac\n"
    "0 0 2   // Map\n"
    "0 0 2   // Density: lbs/bu\n";

constexpr int CountryId(char first, char second) { return (first << 8) | second; }

bool MeasuresInCustomaryUnits(int country) {
  return country == CountryId('U', 'S') || country == CountryId('L', 'R') || country == CountryId('M', 'M');
}

// An empty optional selects the built-in texts, while a set but empty string still replaces them.
std::optional<std::string> g_test_text;

// Plain ranges are used so that the result does not depend on the C library's current locale.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The locale name that governs measurements, as the C library picks it.
std::string_view MeasurementLocale() {
  for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    // The returned view points into the environment, so it must be used before the variable
    // changes.
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

}  // namespace

extern "C" {

KRV_COUNTRY_API int GetCountryID() {
  // language[_territory][.codeset][@modifier]
  std::string_view name = MeasurementLocale();
  // Codeset and modifier go first, so that "sr_RS@latin" leaves "sr_RS" and its territory is
  // exactly two characters long.
  name = name.substr(0, name.find_first_of(".@"));
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return 0;
  const std::string_view territory = name.substr(underscore + 1);
  // "en_gb" passes and is capitalised to GB, whereas "en_USA" and "en_1" fail on length and give
  // 0.
  if (territory.size() != 2 || !IsAsciiLetter(territory[0]) || !IsAsciiLetter(territory[1])) return 0;
  return CountryId(Upper(territory[0]), Upper(territory[1]));
}

KRV_COUNTRY_API void GetCountryUnits(int country, char* text) {
  const std::string_view units = g_test_text ? std::string_view(*g_test_text)
                                 : MeasuresInCustomaryUnits(country) ? std::string_view(kCustomaryUnits)
                                                                     : std::string_view(kMetricUnits);
  // One byte is kept for the terminator, so at most 1023 characters are copied.
  const std::size_t n = std::min<std::size_t>(units.size(), KRV_COUNTRY_UNITS_SIZE - 1);
  std::memcpy(text, units.data(), n);
  text[n] = '\0';
}

// The text is copied, so the caller may release its own afterwards.
KRV_COUNTRY_API void SetCountryUnitsText(const char* text) {
  if (text == nullptr) g_test_text.reset();
  else g_test_text = text;
}

}  // extern "C"
