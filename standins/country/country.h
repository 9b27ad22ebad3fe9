// Country defaults: the user's country and the default measurement units
// that go with it.
//
// The country comes from the user's locale settings for measurements: the
// first set one of LC_ALL, LC_MEASUREMENT and LANG, read at every call. Its
// territory ("US" in "en_US.UTF-8") makes the country identifier.
//
// A country's default units are a text of whole numbers separated by blanks,
// carriage returns and line feeds ("//" starts a comment to the end of the
// line), read as triples unit, format, decimals, one per unit type in the
// order 0 to 10. Countries that measure in US customary units (US, LR, MM)
// get feet, acres, gallons, pounds, miles per hour and bushels per acre;
// every other country and no country get metric units.
#pragma once

#define KRV_COUNTRY_API __attribute__((visibility("default")))

// Size of the buffer that GetCountryUnits writes into.
#define KRV_COUNTRY_UNITS_SIZE 1024

extern "C" {

// The territory's two capital letters, the first in bits 8 to 15 and the
// second in bits 0 to 7 ("US": 0x5553); 0 when the locale names no territory
// ("C", "POSIX" or nothing set).
KRV_COUNTRY_API int GetCountryID();

// Writes the country's default-unit text, NUL-terminated, into text, which
// must hold KRV_COUNTRY_UNITS_SIZE bytes; a longer text is cut.
KRV_COUNTRY_API void GetCountryUnits(int country, char* text);

// For tests: the text that GetCountryUnits gives for every country from now
// on; NULL returns to the built-in texts.
KRV_COUNTRY_API void SetCountryUnitsText(const char* text);

}  // extern "C"
