// Project units: the process-wide table, its registry settings and the
// country defaults.
#include "gis/core/proj_units.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/units.h"
#include "platform/base/registry.h"
#include "standins/country/country.h"

namespace {

// Keeps unit, format and decimals for eleven unit types in one table shared by the whole process,
// and moves that table to and from the registry. Set checks a triple before storing it, while Get
// and Units only read. Load fills the table from the key with its sub-keys, else from the main
// key, else from the country text by way of Country. Constructing an object resets the shared
// table, so an object created after Load or Set discards what they stored.
constexpr int kEntryCount = 11;

struct Entry {
  signed char unit;
  signed char format;
  signed char decimals;
};

constexpr Entry kDefault = {0, UF_FIXED, 6};
constexpr Entry kYieldDefault = {10, UF_FIXED, 6};

using Table = std::array<Entry, kEntryCount>;

// The position is the unit type, so the Yield entry has to stay at index 8.
constexpr Table kDefaults = {kDefault, kDefault, kDefault,      kDefault, kDefault, kDefault,
                             kDefault, kDefault, kYieldDefault, kDefault, kDefault};

Table g_table = kDefaults;

constexpr char kKeyPath[] = "SOFTWARE\\Brasko\\Nevira Units";

// Indexed by unit type like the table. Save and Load both use these names, so a changed name or
// order no longer matches settings already stored.
constexpr const char* kValueNames[kEntryCount] = {
    "Linear", "Area",     "Volume", "Angle", "Weight", "Flow By Weight", "Flow By Volume",
    "Velocity", "Yield", "Map",    "Density"};

bool Given(const char* name) { return name != nullptr && name[0] != '\0'; }

// The key path with the given sub-keys.
std::string KeyPath(const char* sub1, const char* sub2) {
  std::string path = kKeyPath;
  // sub2 counts only below a given sub1: "A" and "B" add "\A\B", while an empty sub1 with "B"
  // leaves the main key.
  if (Given(sub1)) {
    path += '\\';
    path += sub1;
    if (Given(sub2)) {
      path += '\\';
      path += sub2;
    }
  }
  return path;
}

// The whole numbers of a country text up to its end or its first word that
// is not a whole number.
std::vector<int> CountryNumbers(std::string_view text) {
  std::vector<int> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    // A comment is recognised only at the start of a word and runs to the line end; without a
    // newline after it the text is finished.
    if (text.compare(i, 2, "//") == 0) {
      const std::size_t end = text.find('\n', i);
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
    // The whole word must convert: "12" is taken, but "12a" leaves ptr before the end and stops
    // the list, keeping the numbers read so far.
    if (ec != std::errc() || ptr != text.data() + end) break;
    numbers.push_back(value);
    i = end;
  }
  return numbers;
}

}  // namespace

C_Proj_Units::C_Proj_Units() {
  g_table = kDefaults;
}

int C_Proj_Units::Get(int type, int* unit, int* format, int* decimals) {
  if (type < 0 || type >= kEntryCount) return krv::kErrBadParam;
  *unit = g_table[type].unit;
  *format = g_table[type].format;
  *decimals = g_table[type].decimals;
  return 0;
}

int C_Proj_Units::Set(int type, int unit, int format, int decimals) {
  if (type < 0 || type >= kEntryCount) return krv::kErrBadParam;
  if (C_Krv_Units::Unit_Check(type, unit) != 0) return krv::kErrBadParam;
  // The format goes in by address because the check may replace it, so the entry is stored only
  // afterwards, with the format that came back.
  if (C_Krv_Units::Format_Check(type, unit, &format, decimals) != 0) return krv::kErrBadParam;
  g_table[type] = {static_cast<signed char>(unit), static_cast<signed char>(format),
                   static_cast<signed char>(decimals)};
  return 0;
}

char* C_Proj_Units::Units(int type) {
  if (type < 0 || type >= kEntryCount || type == UT_MAP) return nullptr;
  return C_Krv_Units::Unit_Name(type, g_table[type].unit);
}

int C_Proj_Units::Save(const char* sub1, const char* sub2) {
  HKEY key = nullptr;
  // A writable array, since the class parameter of RegCreateKeyEx is not const.
  char key_class[] = "RegClass";
  if (RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath(sub1, sub2).c_str(), 0, key_class, REG_OPTION_NON_VOLATILE,
                     KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return krv::kErrFunction;
  }
  int result = 0;
  // The first failed write ends the loop; values written before it stay in the registry, and the
  // key is closed either way.
  for (int t = 0; t < kEntryCount && result == 0; ++t) {
    const BYTE value[3] = {static_cast<BYTE>(g_table[t].unit), static_cast<BYTE>(g_table[t].format),
                           static_cast<BYTE>(g_table[t].decimals)};
    if (RegSetValueEx(key, kValueNames[t], 0, REG_BINARY, value, sizeof value) != ERROR_SUCCESS) {
      result = krv::kErrFunction;
    }
  }
  RegCloseKey(key);
  return result;
}

int C_Proj_Units::Load(const char* sub1, const char* sub2) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath(sub1, sub2).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS &&
      RegOpenKeyEx(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    const int country = GetCountryID();
    // Each call replaces one entry, so a failure part way leaves the earlier types with their
    // country values.
    for (int t = 0; t < kEntryCount; ++t) {
      const int result = Country(t, country);
      if (result != 0) return result;
    }
    return 0;
  }
  for (int t = 0; t < kEntryCount; ++t) {
    // This depends on the argument, not on the key that opened: with sub1 given, Map is skipped
    // even after falling back to the main key.
    if (t == UT_MAP && Given(sub1)) continue;
    BYTE value[3] = {};
    // The call overwrites size with the stored length, so it is set anew for each value. A longer
    // value fails the query, a shorter one fails the size comparison.
    DWORD size = sizeof value;
    if (RegQueryValueEx(key, kValueNames[t], nullptr, nullptr, value, &size) == ERROR_SUCCESS &&
        size == sizeof value) {
      g_table[t] = {static_cast<signed char>(value[0]), static_cast<signed char>(value[1]),
                    static_cast<signed char>(value[2])};
    }
  }
  RegCloseKey(key);
  return 0;
}

int C_Proj_Units::Country(int type, int country) {
  if (type < 0 || type >= kEntryCount) return krv::kErrBadParam;
  char text[KRV_COUNTRY_UNITS_SIZE] = {};
  GetCountryUnits(country, text);
  const std::vector<int> numbers = CountryNumbers(text);
  // Type 8 starts at number 24 and needs numbers 24 to 26, so at least 27 must have been read.
  const std::size_t first = static_cast<std::size_t>(type) * 3;
  if (numbers.size() < first + 3) return krv::kErrFunction;
  g_table[type] = {static_cast<signed char>(numbers[first]), static_cast<signed char>(numbers[first + 1]),
                   static_cast<signed char>(numbers[first + 2])};
  return 0;
}
