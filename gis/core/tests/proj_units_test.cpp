// Project units: the table and its rules, the registry settings and the
// country defaults.
#include "gis/core/proj_units.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gis/core/tests/temp_folder.h"
#include "gis/core/units.h"
#include "platform/base/registry.h"
#include "platform/base/tests/test_support.h"
#include "standins/country/country.h"

namespace {

using Triple = std::array<int, 3>;

// Reads one type's unit, format and decimals, in that order. The slots start at -100, which no
// test here expects, so if Get refuses the type and writes nothing, a later comparison fails too
// and cannot pass on stale zeros.
Triple Entry(int type) {
  Triple t = {-100, -100, -100};
  EXPECT_EQ(C_Proj_Units::Get(type, &t[0], &t[1], &t[2]), 0) << type;
  return t;
}

// Building a std::string from a null pointer is undefined, so null becomes a visible word that can
// be compared and streamed.
std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

// Indexed by unit type, 0 to 10, so the order must match the table. The registry spells these with
// a capital "By", unlike the type names that units_test.cpp expects, and entry 9, "Map", has no
// type name there.
const char* const kValueNames[] = {"Linear",   "Area",  "Volume", "Angle", "Weight",  "Flow By Weight",
                                   "Flow By Volume", "Velocity", "Yield", "Map", "Density"};

// The bytes of one value of a key of the current user's store; empty when
// the key or the value is missing.
std::string ValueBytes(const std::string& key_path, const char* name, DWORD* type = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  BYTE data[64] = {};
  // Goes in as the buffer's capacity and comes back as the count of bytes stored. A value longer
  // than 64 bytes makes the query fail and so reads as empty.
  DWORD size = sizeof data;
  const LSTATUS status = RegQueryValueEx(key, name, nullptr, type, data, &size);
  // Closed before the status is looked at, so the handle is released on both paths.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return {};
  // The explicit length keeps zero bytes, which are common in these values.
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Creates the key if needed and stores the bytes at whatever length they have, so a test can plant
// values of the wrong size. A failed ASSERT leaves this helper but not the test that called it.
void WriteValue(const std::string& key_path, const char* name, const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, key_path.c_str(), &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

const std::string kKey = "SOFTWARE\\Brasko\\Nevira Units";

TEST(ProjUnits, ConstructorDefaults) {
  // Makes entry 0 differ from its default first, so the check below shows that the constructor
  // really resets. The table is shared by the whole process, and building any object resets it.
  ASSERT_EQ(C_Proj_Units::Set(0, 5, 4, 2), 0);
  C_Proj_Units reset;
  for (int type = 0; type <= 10; ++type) {
    EXPECT_EQ(Entry(type), (Triple{type == 8 ? 10 : 0, 0, 6})) << type;
  }
  // The sevens show that a refused Get leaves its outputs alone.
  int unit = 7, format = 7, decimals = 7;
  EXPECT_EQ(C_Proj_Units::Get(11, &unit, &format, &decimals), -6);
  EXPECT_EQ(C_Proj_Units::Get(-1, &unit, &format, &decimals), -6);
  EXPECT_EQ(unit, 7);
  EXPECT_EQ(format, 7);
  EXPECT_EQ(decimals, 7);
}

TEST(ProjUnits, SetRules) {
  C_Proj_Units reset;
  struct Case {
    int type, unit, format, decimals;
    int result;
    Triple stored;
  };
  // The rows share one table and run in order. Linear has units 0 to 8, so 9 is one too many.
  // Format 5 belongs to "dms", 7 is no format, and the integer format 1 refuses two decimals,
  // while format 6 with none is accepted for the last density unit, 14.
  const Case cases[] = {
      {3, 1, 0, 3, 0, {1, 5, 3}},    // "dms" forces format 5
      {0, 5, 4, -2, 0, {5, 4, -2}},
      {9, 2, 0, 0, 0, {2, 0, 0}},    // the map entry has three units
      {9, 3, 0, 0, -6, {}},
      {0, 9, 0, 2, -6, {}},
      {0, 0, 5, 2, -6, {}},
      {0, 0, 7, 2, -6, {}},
      {0, 0, 1, 2, -6, {}},
      {10, 14, 6, 0, 0, {14, 6, 0}},
      {11, 0, 0, 2, -6, {}},
      {-1, 0, 0, 2, -6, {}},
  };
  for (const Case& c : cases) {
    // Entry reports a failure for a type outside 0 to 10, so those rows skip the snapshot.
    const Triple before = c.type >= 0 && c.type <= 10 ? Entry(c.type) : Triple{};
    ASSERT_EQ(C_Proj_Units::Set(c.type, c.unit, c.format, c.decimals), c.result)
        << "Set(" << c.type << ", " << c.unit << ", " << c.format << ", " << c.decimals << ")";
    if (c.result == 0) {
      EXPECT_EQ(Entry(c.type), c.stored);
    } else if (c.type >= 0 && c.type <= 10) {
      // A refused Set must not change the entry in part. Set(0, 9, 0, 2), for example, has to
      // leave the {5, 4, -2} stored by an earlier row.
      EXPECT_EQ(Entry(c.type), before);
    }
  }
  // Puts the shared table back for whichever test runs next in this process.
  C_Proj_Units restore;
}

TEST(ProjUnits, UnitNames) {
  C_Proj_Units reset;
  ASSERT_EQ(C_Proj_Units::Set(0, 5, 0, 2), 0);
  ASSERT_EQ(C_Proj_Units::Set(10, 7, 0, 2), 0);
  EXPECT_EQ(Text(C_Proj_Units::Units(0)), "ft");
  EXPECT_EQ(Text(C_Proj_Units::Units(1)), "sq m");
  EXPECT_EQ(Text(C_Proj_Units::Units(8)), "bu/ac");
  EXPECT_EQ(Text(C_Proj_Units::Units(10)), "g/ml");
  // The map entry can be set, yet its units have no abbreviation, so null here does not mean that
  // the type is invalid.
  EXPECT_EQ(C_Proj_Units::Units(9), nullptr);
  EXPECT_EQ(C_Proj_Units::Units(11), nullptr);
  EXPECT_EQ(C_Proj_Units::Units(-1), nullptr);
  C_Proj_Units restore;
}

// Each test runs with the registry store in a fresh folder and the built-in
// country texts.
class ProjUnitsStore : public ::testing::Test {
 protected:
  void SetUp() override { C_Proj_Units reset; }
  // The country text and the table both outlive the fixture, so each must be put back or it would
  // leak into later tests.
  void TearDown() override {
    SetCountryUnitsText(nullptr);
    C_Proj_Units reset;
  }

  // Declared before root_, which uses its path. Members are destroyed in reverse order, so the
  // folder outlasts the setting that points into it.
  krv_test::TempFolder folder_;
  testsupport::ScopedEnv root_{"KRV_REGISTRY_ROOT", folder_.path() + "/registry"};
};

TEST_F(ProjUnitsStore, SaveWritesElevenThreeByteBinaryValues) {
  ASSERT_EQ(C_Proj_Units::Set(0, 5, 4, -8), 0);
  ASSERT_EQ(C_Proj_Units::Set(9, 2, 0, 0), 0);
  ASSERT_EQ(C_Proj_Units::Save(nullptr, nullptr), 0);
  for (int type = 0; type <= 10; ++type) {
    // Zero differs from REG_BINARY, so a missing value fails the type check as well as the byte
    // check.
    DWORD value_type = 0;
    const std::string bytes = ValueBytes(kKey, kValueNames[type], &value_type);
    EXPECT_EQ(value_type, REG_BINARY) << kValueNames[type];
    // One byte each for unit, format and decimals. Negative decimals are stored in two's
    // complement: -8 becomes 256 - 8 = 248, or F8. The length of 3 is given because a plain
    // literal would end at its first zero byte.
    const std::string expected = type == 0   ? std::string("\x05\x04\xF8", 3)
                                 : type == 8 ? std::string("\x0A\x00\x06", 3)
                                 : type == 9 ? std::string("\x02\x00\x00", 3)
                                             : std::string("\x00\x00\x06", 3);
    EXPECT_EQ(bytes, expected) << kValueNames[type];
  }
}

TEST_F(ProjUnitsStore, SaveUsesTheGivenSubKeys) {
  struct Case {
    const char* sub1;
    const char* sub2;
    std::string key;
  };
  const Case cases[] = {
      {"Harbour", nullptr, kKey + "\\Harbour"},
      {"Harbour", "Survey 2", kKey + "\\Harbour\\Survey 2"},
      {"", "Survey 2", kKey},  // a second name only after a first
      {nullptr, "", kKey},
  };
  for (const Case& c : cases) {
    // A new store for each row, so that values saved by an earlier row cannot satisfy a later one.
    krv_test::TempFolder root;
    testsupport::ScopedEnv env("KRV_REGISTRY_ROOT", root.path());
    ASSERT_EQ(C_Proj_Units::Save(c.sub1, c.sub2), 0);
    EXPECT_EQ(ValueBytes(c.key, "Yield"), std::string("\x0A\x00\x06", 3)) << c.key;
    // A second name must not end up directly under the base key, even when the first name is
    // empty.
    EXPECT_EQ(ValueBytes(kKey + "\\Survey 2", "Yield"), "");
  }
}

TEST_F(ProjUnitsStore, LoadReadsBackWhatSaveWrote) {
  // Each triple differs from its type's default, so an entry that Load failed to fill would show
  // up after the reset below.
  const Triple values[11] = {{8, 0, 3}, {4, 3, 2}, {6, 4, 5}, {1, 5, 4}, {12, 1, -6}, {7, 0, 1},
                             {4, 0, 0}, {2, 0, 2}, {3, 0, 1}, {1, 0, 0}, {13, 2, -3}};
  for (int type = 0; type <= 10; ++type) {
    ASSERT_EQ(C_Proj_Units::Set(type, values[type][0], values[type][1], values[type][2]), 0) << type;
  }
  ASSERT_EQ(C_Proj_Units::Save("Harbour", "Survey 2"), 0);
  C_Proj_Units reset;
  ASSERT_EQ(C_Proj_Units::Load("Harbour", "Survey 2"), 0);
  for (int type = 0; type <= 10; ++type) {
    // "Map" belongs to the key without sub-keys.
    const Triple expected = type == 9 ? Triple{0, 0, 6} : values[type];
    EXPECT_EQ(Entry(type), expected) << type;
  }
}

TEST_F(ProjUnitsStore, LoadFallsBackToTheKeyWithoutSubKeys) {
  // The base key gets miles and map unit 2, the "Harbour" key feet and map unit 1, so the numbers
  // read back tell which key Load used.
  ASSERT_EQ(C_Proj_Units::Set(0, 6, 0, 1), 0);  // mi
  ASSERT_EQ(C_Proj_Units::Set(9, 2, 0, 0), 0);
  ASSERT_EQ(C_Proj_Units::Save(nullptr, nullptr), 0);
  ASSERT_EQ(C_Proj_Units::Set(0, 5, 0, 1), 0);  // ft
  ASSERT_EQ(C_Proj_Units::Set(9, 1, 0, 0), 0);
  ASSERT_EQ(C_Proj_Units::Save("Harbour", nullptr), 0);

  struct Case {
    const char* sub1;
    const char* sub2;
    int linear;
    int map;
  };
  // With "Missing" under "Harbour", Load goes straight to the base key and gives 6, not the
  // parent's 5. A map value of 0 is the default left by the reset, which shows that "Map" was not
  // read.
  const Case cases[] = {
      {"Harbour", nullptr, 5, 0},      // the project's own key; "Map" is not read
      {"Harbour", "Missing", 6, 0},    // a missing key: the one without sub-keys
      {"Other", nullptr, 6, 0},        // ... whose "Map" is still not read
      {nullptr, nullptr, 6, 2},
      {"", "Harbour", 6, 2},
  };
  for (const Case& c : cases) {
    C_Proj_Units reset;
    ASSERT_EQ(C_Proj_Units::Load(c.sub1, c.sub2), 0);
    EXPECT_EQ(Entry(0)[0], c.linear) << Text(c.sub1) << " " << Text(c.sub2);
    EXPECT_EQ(Entry(9)[0], c.map) << Text(c.sub1) << " " << Text(c.sub2);
  }
}

TEST_F(ProjUnitsStore, LoadKeepsEntriesWhoseValuesAreMissingOrNotThreeBytes) {
  // Two bytes and four bytes are both the wrong size, "Angle" is valid, and "Volume" is never
  // written. Because the key exists, the gaps are not filled from the country text either.
  WriteValue(kKey, "Linear", std::string("\x05\x00", 2));
  WriteValue(kKey, "Area", std::string("\x04\x00\x02\x09", 4));
  WriteValue(kKey, "Angle", std::string("\x01\x05\x02", 3));
  // Three decimals match neither the defaults nor the planted bytes, so a kept entry can be told
  // from a reset or loaded one.
  ASSERT_EQ(C_Proj_Units::Set(0, 7, 0, 3), 0);
  ASSERT_EQ(C_Proj_Units::Set(1, 2, 0, 3), 0);
  ASSERT_EQ(C_Proj_Units::Set(2, 3, 0, 3), 0);
  ASSERT_EQ(C_Proj_Units::Load(nullptr, nullptr), 0);
  EXPECT_EQ(Entry(0), (Triple{7, 0, 3}));
  EXPECT_EQ(Entry(1), (Triple{2, 0, 3}));
  EXPECT_EQ(Entry(2), (Triple{3, 0, 3}));
  EXPECT_EQ(Entry(3), (Triple{1, 5, 2}));
}

TEST_F(ProjUnitsStore, SaveReportsAStoreItCannotWrite) {
  // The store's root is a plain file, so no key can be created beneath it.
  krv_test::WriteText(folder_ / "file", "not a folder");
  testsupport::ScopedEnv env("KRV_REGISTRY_ROOT", folder_ / "file");
  EXPECT_EQ(C_Proj_Units::Save(nullptr, nullptr), -8);
  EXPECT_EQ(C_Proj_Units::Save("Harbour", nullptr), -8);
}

// Eleven triples with a comment after the first and CR LF line ends.
const char kElevenTriples[] =
    "0 0 2 // metres, two decimals\r\n"
    "1 4 3\r\n2 3 1\r\n1 5 2  // dms\r\n5 0 0\r\n6 0 2\r\n"
    "// a line of its own\r\n"
    "5 0 2\r\n3 0 2\r\n7 0 2\r\n1 0 0\r\n2 0 4";

TEST_F(ProjUnitsStore, WithoutSettingsLoadTakesTheCountryText) {
  SetCountryUnitsText(kElevenTriples);
  // The fresh store has neither the "Harbour" key nor the base key, so the triples are taken from
  // the text in type order. Unlike a load from a sub-key, this also fills entry 9, the map.
  ASSERT_EQ(C_Proj_Units::Load("Harbour", nullptr), 0);
  const Triple expected[11] = {{0, 0, 2}, {1, 4, 3}, {2, 3, 1}, {1, 5, 2}, {5, 0, 0}, {6, 0, 2},
                               {5, 0, 2}, {3, 0, 2}, {7, 0, 2}, {1, 0, 0}, {2, 0, 4}};
  for (int type = 0; type <= 10; ++type) EXPECT_EQ(Entry(type), expected[type]) << type;
}

TEST_F(ProjUnitsStore, ShortCountryTextsFail) {
  struct Case {
    const char* text;
    int filled;  // entries taken before the text ended
  };
  const Case cases[] = {
      {"", 0},
      {"0 0", 0},
      {"0 0 2 // the first\n1 0 2", 1},
      {"5 0 2  4 0 2  4 0 2  0 0 6  5 0 2  5 0 2  5 0 2  3 0 2  10 0 2  0 0 2  0 0", 10},
      {"5 0 2  4 0 2  x 0 2  0 0 6  5 0 2  5 0 2  5 0 2  3 0 2  10 0 2  0 0 2  0 0 2", 2},
  };
  for (const Case& c : cases) {
    C_Proj_Units reset;
    SetCountryUnitsText(c.text);
    // A text that ends early or holds something other than a number fails the load, but triples
    // already read stay in the table.
    EXPECT_EQ(C_Proj_Units::Load(nullptr, nullptr), -8) << c.text;
    // Looks at the last entry counted as filled. For the row with 10 that is entry 9, now {0, 0,
    // 2} instead of the default {0, 0, 6}. With 0 there is no such entry.
    if (c.filled > 0) {
      const Triple untouched = {c.filled - 1 == 8 ? 10 : 0, 0, 6};
      EXPECT_NE(Entry(c.filled - 1), untouched) << c.text;
    }
  }
}

TEST_F(ProjUnitsStore, CountryTakesOneTypesTriple) {
  SetCountryUnitsText(kElevenTriples);
  EXPECT_EQ(C_Proj_Units::Country(10, 0), 0);
  EXPECT_EQ(Entry(10), (Triple{2, 0, 4}));
  // The text holds {1, 0, 0} for type 9, so the default here proves that the call touched type 10
  // alone.
  EXPECT_EQ(Entry(9), (Triple{0, 0, 6}));
  EXPECT_EQ(C_Proj_Units::Country(11, 0), -6);
  EXPECT_EQ(C_Proj_Units::Country(-1, 0), -6);
  SetCountryUnitsText("1 0 2");
  // The text has a triple for type 0 but ends before type 1, so the same text fails for one type
  // and serves the other.
  EXPECT_EQ(C_Proj_Units::Country(1, 0), -8);
  EXPECT_EQ(C_Proj_Units::Country(0, 0), 0);
  EXPECT_EQ(Entry(0), (Triple{1, 0, 2}));
}

// The built-in country texts follow the user's locale.
TEST_F(ProjUnitsStore, CountryDefaultsFollowTheLocale) {
  struct Case {
    const char* locale;
    int linear, area, velocity, yield;
  };
  const Case cases[] = {
      {"en_US.UTF-8", 5, 4, 3, 10},  // ft, ac, mph, bu/ac
      {"de_DE.UTF-8", 0, 1, 1, 7},   // m, ha, kmh, kg/ha
      {"C", 0, 1, 1, 7},
  };
  for (const Case& c : cases) {
    // LC_ALL outranks the other locale variables, so the machine's own settings do not affect the
    // outcome.
    testsupport::ScopedEnv env("LC_ALL", std::string(c.locale));
    C_Proj_Units reset;
    ASSERT_EQ(C_Proj_Units::Load(nullptr, nullptr), 0) << c.locale;
    EXPECT_EQ(Entry(0)[0], c.linear) << c.locale;
    EXPECT_EQ(Entry(1)[0], c.area) << c.locale;
    EXPECT_EQ(Entry(7)[0], c.velocity) << c.locale;
    EXPECT_EQ(Entry(8)[0], c.yield) << c.locale;
    // Every entry of the built-in texts is one the rules accept.
    for (int type = 0; type <= 10; ++type) {
      const Triple t = Entry(type);
      // Passing each stored triple back through Set applies the unit, format and decimals rules to
      // it.
      EXPECT_EQ(C_Proj_Units::Set(type, t[0], t[1], t[2]), 0) << c.locale << " type " << type;
    }
  }
}

}  // namespace
