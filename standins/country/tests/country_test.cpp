// Country defaults: the country from the locale settings and the unit texts.
#include "standins/country/country.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/tests/test_support.h"

namespace {

using testsupport::ScopedEnv;

// The identifier is worked out here again, so that the expected values do not rest on the code
// under test.
constexpr int Id(char first, char second) { return (first << 8) | second; }

TEST(CountryId, FromTheLocaleThatGovernsMeasurements) {
  struct Case {
    std::optional<std::string> lc_all, lc_measurement, lang;
    int id;
  };
  // The first variable that is set decides alone: with LC_ALL at "C" the result is 0, although
  // LC_MEASUREMENT names a territory.
  const Case cases[] = {
      {"en_US.UTF-8", std::nullopt, std::nullopt, Id('U', 'S')},
      {"de_DE@euro", "en_US", "en_US", Id('D', 'E')},     // LC_ALL comes first
      {"", "fr_CA.ISO-8859-1", "en_US", Id('C', 'A')},    // an empty one counts as unset
      {std::nullopt, std::nullopt, "sr_RS@latin", Id('R', 'S')},
      {std::nullopt, std::nullopt, "en_gb", Id('G', 'B')},
      {"C", "en_US", std::nullopt, 0},
      {"POSIX", std::nullopt, std::nullopt, 0},
      {"C.UTF-8", std::nullopt, std::nullopt, 0},
      {std::nullopt, std::nullopt, std::nullopt, 0},
      {"en_USA", std::nullopt, std::nullopt, 0},
      {"en_1", std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // All three variables that GetCountryID reads are given for each case, so the settings of the
    // machine running the test do not decide the result.
    ScopedEnv all("LC_ALL", c.lc_all);
    ScopedEnv measurement("LC_MEASUREMENT", c.lc_measurement);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(GetCountryID(), c.id) << c.lc_all.value_or("-") << " " << c.lc_measurement.value_or("-") << " "
                                    << c.lang.value_or("-");
  }
}

std::string Units(int country) {
  // The 16 extra bytes are markers behind the promised size; an overrun would change them.
  std::string text(KRV_COUNTRY_UNITS_SIZE + 16, '#');
  GetCountryUnits(country, text.data());
  // Nothing is written beyond the buffer's size.
  EXPECT_EQ(text.substr(KRV_COUNTRY_UNITS_SIZE), std::string(16, '#'));
  // Going through c_str() ends the result at the terminator and drops the filler behind it.
  return text.c_str();
}

TEST(CountryUnits, CustomaryAndMetricTexts) {
  const std::string us = Units(Id('U', 'S'));
  // The text up to the first blank is the unit of type 0, the linear one.
  EXPECT_EQ(us.substr(0, us.find(' ')), "5");  // feet
  EXPECT_EQ(Units(Id('L', 'R')), us);
  EXPECT_EQ(Units(Id('M', 'M')), us);
  const std::string metric = Units(Id('D', 'E'));
  EXPECT_EQ(metric.substr(0, metric.find(' ')), "0");  // metres
  EXPECT_EQ(Units(Id('G', 'B')), metric);
  EXPECT_EQ(Units(0), metric);
}

TEST(CountryUnits, TestTextReplacesEveryCountrysText) {
  // The built-in text is noted before the override, so that the last check can prove the return to
  // it.
  const std::string metric = Units(0);
  SetCountryUnitsText("1 2 3");
  EXPECT_EQ(Units(Id('U', 'S')), "1 2 3");
  EXPECT_EQ(Units(0), "1 2 3");
  // A text longer than the buffer is cut.
  SetCountryUnitsText(std::string(KRV_COUNTRY_UNITS_SIZE + 10, '7').c_str());
  // Of 1034 sevens, 1023 remain, since the last byte of the buffer holds the terminator.
  EXPECT_EQ(Units(0), std::string(KRV_COUNTRY_UNITS_SIZE - 1, '7'));
  SetCountryUnitsText(nullptr);
  EXPECT_EQ(Units(0), metric);
}

}  // namespace
