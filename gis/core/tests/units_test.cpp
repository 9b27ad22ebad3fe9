// Measurement units: factors, names, the set-up rules, yields, degrees,
// minutes and seconds, and the number texts.
#include "gis/core/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gis/core/proj_units.h"

namespace {

struct TypeNames {
  int type;
  const char* name;
  std::vector<const char*> units;
};

// Every nameable unit type with its name and unit abbreviations in order.
const std::vector<TypeNames> kNames = {
    {0, "Linear", {"m", "cm", "mm", "um", "km", "ft", "mi", "nmi", "in"}},
    {1, "Area", {"sq m", "ha", "sq km", "sq ft", "ac", "sq mi"}},
    {2, "Volume", {"cu m", "l", "cc", "cu ft", "gal", "ac ft", "bu", "barrels(US)", "barrels(pet)", "hhd", "oz"}},
    {3, "Angle", {"deg", "dms", "arcmin", "arcsec", "rad", "mrad"}},
    {4, "Weight",
     {"kg", "g", "mg", "ug", "nt", "lbs", "oz adp", "oz troy", "lbs troy", "short tons", "long tons", "metric tons",
      "cwt"}},
    {5, "Flow by Weight", {"kg/s", "g/s", "mg/s", "ug/s", "nt/s", "lbs/s", "oz adp/s", "oz adp/m"}},
    {6, "Flow by Volume", {"l/s", "ml/s", "ul/s", "cu m/s", "ozf/s", "gal/s", "acft/s"}},
    {7, "Velocity", {"m/s", "kmh", "knots", "mph", "ft/s"}},
    {8, "Yield", {"kg/sq m", "gal/ac",   "oz/ac",    "lbs/ac",   "tons/ac",  "seeds/ac", "l/ha",     "kg/ha",
                  "tonm/ha", "seeds/ha", "bu/ac",    "ml/ha",    "plants/ac", "bales/ac", "bales/ha", "cwt/ac",
                  "hhd/ac",  "sacks/ac", "sacks/ha", "bags/ac",  "bags/ha",  "money/ac", "money/ha", "barrels/ac"}},
    {10, "Density",
     {"lbs/bu", "kg/l", "kg/cu m", "g/l", "mg/l", "ug/l", "ng/l", "g/ml", "mg/ml", "ug/ml", "ng/ml", "%", "ppt", "ppm",
      "ppb"}},
    {11, "Volume Area", {"l/sq m", "ml/sq m", "l/ha", "ml/ha", "gal/ac", "oz/ac"}},
    {12, "Application", {"l/sq m", "gal/ac", "oz/ac", "lbs/ac", "tons/ac", "seeds/ac", "dry oz/ac"}},
    {13, "Ratio Mass", {"g/kg", "mg/g", "ug/g", "ng/g", "%", "ppt", "ppm", "ppb"}},
    {14, "Ratio Volume", {"ml/l", "ul/l", "nl/l", "%", "ppt", "ppm", "ppb"}},
    {16, "Trade", {"bales", "sacks", "bags", "money", "seeds"}},
};

std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

// Convert(value) of a fresh object; -1000 when it cannot be set.
double Converted(int type, int target, int source, double value) {
  C_Krv_Units units(0);
  if (units.Set(type, target, source, 0, 6) != 0) return -1000;
  return units.Convert(value);
}

TEST(UnitNames, TypesAndUnitsCarryTheirNames) {
  C_Krv_Units units(0);
  EXPECT_EQ(units.GetUnitTypeCount(), 17);
  for (const TypeNames& type : kNames) {
    EXPECT_EQ(Text(units.GetUnitTypeString(type.type)), type.name);
    ASSERT_EQ(units.GetUnitCount(type.type), static_cast<int>(type.units.size())) << type.name;
    for (std::size_t u = 0; u < type.units.size(); ++u) {
      C_Krv_Units unit(type.type, static_cast<int>(u), 0, 0, 0);
      EXPECT_EQ(Text(unit.Units()), type.units[u]) << type.name << " unit " << u;
    }
  }
  // The two unnamed types still count their units; others have none.
  EXPECT_EQ(units.GetUnitTypeString(9), nullptr);
  EXPECT_EQ(units.GetUnitTypeString(15), nullptr);
  EXPECT_EQ(units.GetUnitTypeString(17), nullptr);
  EXPECT_EQ(units.GetUnitCount(9), 3);
  EXPECT_EQ(units.GetUnitCount(15), 1);
  EXPECT_EQ(units.GetUnitCount(17), 0);
}

TEST(UnitNames, NegativeTypeMeansTheObjectsOwn) {
  C_Krv_Units area(1, 4, 0, 0, 2);
  EXPECT_EQ(Text(area.GetUnitTypeString(-1)), "Area");
  EXPECT_EQ(area.GetUnitCount(-1), 6);
  C_Krv_Units unset(20);
  EXPECT_EQ(unset.GetUnitTypeString(-1), nullptr);
  EXPECT_EQ(unset.GetUnitCount(-1), 0);
  EXPECT_EQ(unset.Units(), nullptr);
}

// Every unit that converts by factors goes to the base unit and back: the
// product of its two factors is 1. The table's factors carry six to eight
// significant digits, so the product is 1 to within 1e-5.
TEST(UnitFactors, EveryUnitRoundTripsThroughTheBaseUnit) {
  for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 14}) {
    C_Krv_Units probe(0);
    for (int u = 0; u < probe.GetUnitCount(type); ++u) {
      if ((type == 3 && u == 1) || (type == 10 && u == 3)) continue;  // "dms" and "g/l": below
      const double to_base = Converted(type, 0, u, 1.0);
      const double from_base = Converted(type, u, 0, 1.0);
      EXPECT_NEAR(to_base * from_base, 1.0, 1e-5) << "type " << type << " unit " << u;
    }
  }
}

TEST(UnitFactors, KnownConversions) {
  struct Case {
    int type, source, target;
    double value, expected;
  };
  const Case cases[] = {
      {0, 5, 0, 10, 3.048},                          // ft -> m
      {0, 6, 7, 1, 1609.344 * 0.0005399568034557},   // mi -> nmi
      {0, 0, 8, 1, 39.37007874016},                  // m -> in
      {1, 1, 4, 1, 10000 * 0.00024710538},           // ha -> ac
      {3, 4, 0, M_PI, 180},                          // rad -> deg
      {7, 3, 0, 1, 0.44704},                         // mph -> m/s
      {7, 0, 3, 0.44704, 1},                         // m/s -> mph
      {7, 3, 1, 60, 96.56064},                       // mph -> kmh
      {10, 7, 8, 1, 1000},                           // g/ml -> mg/ml
      {10, 8, 7, 1000, 1},                           // mg/ml -> g/ml
      {10, 7, 9, 1, 1e6},                            // g/ml -> ug/ml
      {13, 4, 0, 1, 10},                             // % -> g/kg
  };
  for (const Case& c : cases) {
    const double got = Converted(c.type, c.target, c.source, c.value);
    EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-7)
        << "type " << c.type << ": " << c.source << " -> " << c.target;
  }
}

TEST(UnitFactors, MissingConversionsAndEqualUnits) {
  // "g/l" has no factor from the base unit: it cannot be a target.
  EXPECT_EQ(Converted(10, 3, 0, 5), -8.0);
  EXPECT_NEAR(Converted(10, 0, 3, 1), 0.000062563637, 1e-18);
  // Application and Trade units do not convert, except to themselves.
  EXPECT_EQ(Converted(12, 1, 0, 5), -8.0);
  EXPECT_EQ(Converted(16, 0, 4, 5), -8.0);
  EXPECT_EQ(Converted(12, 3, 3, 5), 5.0);
  EXPECT_EQ(Converted(16, 2, 2, -7.5), -7.5);
  // Angles in "dms" only convert through the degree-minute-second members.
  EXPECT_EQ(Converted(3, 1, 0, 5), -6.0);
  EXPECT_EQ(Converted(3, 0, 1, 5), -6.0);
}

TEST(UnitSet, Rules) {
  struct Case {
    int type, target, source, format, decimals;
    int result;
    int stored_format;
  };
  const Case cases[] = {
      {3, 1, 0, 0, 2, 0, 5},     // Angle into "dms" forces format 5
      {3, 1, 4, 3, 2, 0, 5},
      {3, 0, 1, 0, 2, 0, 0},     // from "dms" any other format
      {3, 0, 1, 5, 2, -6, 0},    // format 5 only for "dms"
      {0, 0, 0, 5, 2, -6, 0},
      {0, 0, 0, 7, 0, -6, 0},
      {0, 0, 0, -1, 0, -6, 0},
      {0, 0, 0, 1, 3, -6, 0},    // integer formats take no decimals
      {0, 0, 0, 2, 1, -6, 0},
      {0, 0, 0, 6, 1, -6, 0},
      {0, 0, 0, 1, -4, 0, 1},    // ... but a width
      {0, 0, 0, 6, 0, 0, 6},
      {0, 0, 0, 3, 9, 0, 3},
      {0, 9, 0, 0, 2, -6, 0},    // unit out of range
      {0, 0, -1, 0, 2, -6, 0},
      {8, 23, 0, 0, 2, 0, 0},
      {8, 24, 0, 0, 2, -6, 0},
      {9, 0, 0, 0, 2, -6, 0},    // types 9 and 15 cannot be set
      {15, 0, 0, 0, 2, -6, 0},
      {16, 4, 0, 0, 2, 0, 0},
      {17, 0, 0, 0, 2, -6, 0},
      {-1, 0, 0, 0, 2, -6, 0},
  };
  for (const Case& c : cases) {
    C_Krv_Units units(0, 5, 0, 0, 2);
    ASSERT_EQ(units.Set(c.type, c.target, c.source, c.format, c.decimals), c.result)
        << "Set(" << c.type << ", " << c.target << ", " << c.source << ", " << c.format << ", " << c.decimals << ")";
    int type = 0, target = 0, source = 0, format = 0, decimals = 0;
    units.Get(&type, &target, &source, &format, &decimals);
    if (c.result == 0) {
      EXPECT_EQ(type, c.type);
      EXPECT_EQ(target, c.target);
      EXPECT_EQ(source, c.source);
      EXPECT_EQ(format, c.stored_format);
      EXPECT_EQ(decimals, c.decimals);
    } else {
      EXPECT_EQ(type, -1);  // a failed Set leaves the object not set
      EXPECT_EQ(units.Swap(), -8);
      EXPECT_EQ(units.Convert(1.0), -6.0);
    }
  }
}

TEST(UnitSet, GetToleratesNullPointersAndSwapExchangesTheUnits) {
  C_Krv_Units units(0, 5, 6, 4, -3);
  int decimals = 0;
  units.Get(nullptr, nullptr, nullptr, nullptr, &decimals);
  EXPECT_EQ(decimals, -3);
  EXPECT_NEAR(units.Convert(1), 1609.344 * 3.280839895013, 1e-6);  // mi -> ft
  ASSERT_EQ(units.Swap(), 0);
  int target = 0, source = 0;
  units.Get(nullptr, &target, &source, nullptr, nullptr);
  EXPECT_EQ(target, 6);
  EXPECT_EQ(source, 5);
  EXPECT_NEAR(units.Convert(5280), 1.0, 1e-9);  // ft -> mi
}

TEST(UnitSet, NewObjectsTakeTheProjectDefaults) {
  C_Proj_Units reset;
  ASSERT_EQ(C_Proj_Units::Set(0, 5, 4, 3), 0);
  ASSERT_EQ(C_Proj_Units::Set(3, 1, 0, 1), 0);
  struct Case {
    int type;
    int expect_type, target, source, format, decimals;
  };
  const Case cases[] = {
      {0, 0, 5, 0, 4, 3},     // the project's linear unit
      {3, 3, 1, 0, 5, 1},     // "dms" with its format 5
      {8, 8, 10, 10, 0, 6},   // Yield starts from "bu/ac"
      {12, 12, 0, 0, 0, 6},   // no project defaults: base unit, "%f", 6
      {9, -1, 0, 0, 0, 0},    // not settable
      {15, -1, 0, 0, 0, 0},
      {20, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    C_Krv_Units units(c.type);
    int type = 0, target = 0, source = 0, format = 0, decimals = 0;
    units.Get(&type, &target, &source, &format, &decimals);
    EXPECT_EQ(type, c.expect_type) << "type " << c.type;
    if (c.expect_type < 0) {
      EXPECT_EQ(units.Swap(), -8) << "type " << c.type;
      continue;
    }
    EXPECT_EQ(target, c.target) << "type " << c.type;
    EXPECT_EQ(source, c.source) << "type " << c.type;
    EXPECT_EQ(format, c.format) << "type " << c.type;
    EXPECT_EQ(decimals, c.decimals) << "type " << c.type;
  }
  C_Proj_Units restore;
}

// The yield pairs convert by their own factors; pairs with an inverse in the
// table multiply to 1 with it.
TEST(Yield, PairsConvertByTheirFactors) {
  struct Pair {
    int source, target;
    double factor;
  };
  const Pair pairs[] = {
      {0, 3, 8921.7912162},       {0, 7, 0.0001},          {0, 15, 89.21791216201},  {1, 6, 1.531901878},
      {2, 6, 0.011967982},        {2, 7, 0.01258713},      {3, 0, 0.0001120851156194}, {3, 4, 0.0005},
      {3, 7, 1.120851156194},     {3, 8, 0.001120851156194}, {3, 15, 0.01},          {4, 3, 2000},
      {4, 7, 2241.70231239},      {4, 8, 2.24170231239},   {4, 15, 20},              {7, 0, 10000},
      {7, 3, 0.8921791216197},    {7, 4, 0.0004460895608099}, {7, 8, 0.001},         {7, 15, 0.008921791216201},
      {8, 15, 8.921791216201},    {15, 0, 0.01120851156194}, {15, 3, 100},           {15, 4, 0.05},
      {15, 7, 112.0851156194},    {15, 8, 0.1120851156194},
  };
  for (const Pair& p : pairs) {
    EXPECT_DOUBLE_EQ(Converted(8, p.target, p.source, 2.0), 2.0 * p.factor) << p.source << " -> " << p.target;
    const double back = Converted(8, p.source, p.target, 1.0);
    if (back > 0) {
      EXPECT_NEAR(back * p.factor, 1.0, 1e-9) << p.source << " <-> " << p.target;
    }
  }
  EXPECT_EQ(Converted(8, 7, 10, 1.0), -6.0);  // bu/ac -> kg/ha needs a density
  EXPECT_EQ(Converted(8, 1, 0, 1.0), -6.0);
  EXPECT_EQ(Converted(8, 21, 21, 4.0), 4.0);
}

TEST(Yield, DensityPairs) {
  const double v = 3.0;
  const double d = 56.0;  // pounds per bushel
  struct Case {
    int source, target;
    double expected;
  };
  const Case cases[] = {
      {0, 10, v * 8921.791216 / d},        {0, 11, v / d * 776886965.7133},
      {3, 10, v / d},                      {3, 11, v / d * 87077.46537521},
      {7, 10, v * 0.8921791216197 / d},    {7, 11, v / d * 77688.69657133},
      {10, 0, v * d * 0.0001120851156194}, {10, 3, v * d},
      {10, 7, v * d * 1.120851156194},     {11, 0, v * d * 1.287188541105e-9},
      {11, 3, v * d * 0.00001148402741962}, {11, 7, v * d * 0.00001287188541105},
      {3, 7, v * 1.120851156194},          // not a density pair: the plain table
      {10, 10, v},
      {10, 4, -6.0},
  };
  for (const Case& c : cases) {
    C_Krv_Units units(8, c.target, c.source, 0, 2);
    EXPECT_DOUBLE_EQ(units.Convert(v, d), c.expected) << c.source << " -> " << c.target;
  }
  // Weight and volume yields invert each other for the same density.
  C_Krv_Units there(8, 10, 7, 0, 2);
  C_Krv_Units back(8, 7, 10, 0, 2);
  EXPECT_NEAR(back.Convert(there.Convert(1234.5, d), d), 1234.5, 1e-6);
  // A density only applies to yields.
  C_Krv_Units linear(0, 5, 0, 0, 2);
  EXPECT_EQ(linear.Convert(1.0, d), -6.0);
}

TEST(Dms, SplitsDegreesIntoDegreesMinutesAndSeconds) {
  struct Case {
    int source;
    double value;
    int deg, min;
    double sec;
  };
  const Case cases[] = {
      {0, 10.5, 10, 30, 0.0},
      {0, -12.5, 12, 30, 0.0},           // the sign is the caller's
      {0, 45.2625, 45, 15, 45.0},
      {0, 10.999999999, 10, 59, 59.99}, // seconds above 59.99 are held there
      {4, M_PI / 2, 90, 0, 0.0},         // from radians
      {3, 3600 * 2 + 90, 2, 1, 30.0},    // from arc seconds
  };
  for (const Case& c : cases) {
    C_Krv_Units units(3, 1, c.source, 5, 2);
    int deg = -1, min = -1;
    double sec = -1;
    ASSERT_EQ(units.Convert(&deg, &min, &sec, c.value), 0) << c.value;
    EXPECT_EQ(deg, c.deg) << c.value;
    EXPECT_EQ(min, c.min) << c.value;
    EXPECT_NEAR(sec, c.sec, 1e-6) << c.value;
  }
}

TEST(Dms, RefusesWrongSetUpsAndDegreesBeyondAnInt) {
  int deg = 7, min = 7;
  double sec = 7;
  C_Krv_Units to_deg(3, 0, 1, 0, 2);
  EXPECT_EQ(to_deg.Convert(&deg, &min, &sec, 1.0), -6);
  C_Krv_Units linear(0, 0, 0, 0, 2);
  EXPECT_EQ(linear.Convert(&deg, &min, &sec, 1.0), -6);
  C_Krv_Units to_dms(3, 1, 0, 5, 2);
  for (double value : {3e9, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(to_dms.Convert(&deg, &min, &sec, value), -6) << value;
  }
  EXPECT_EQ(deg, 7);
  EXPECT_EQ(min, 7);
  EXPECT_EQ(sec, 7);
}

TEST(Dms, JoinsDegreesMinutesAndSeconds) {
  C_Krv_Units to_deg(3, 0, 1, 0, 6);
  EXPECT_NEAR(to_deg.Convert(12, 30, 36.0), 12.51, 1e-12);
  EXPECT_NEAR(to_deg.Convert(-12, 30, 0.0), -11.5, 1e-12);  // the sign is the caller's
  C_Krv_Units to_arcmin(3, 2, 1, 0, 6);
  EXPECT_NEAR(to_arcmin.Convert(1, 30, 0.0), 90.0, 1e-9);
  C_Krv_Units to_dms(3, 1, 0, 5, 2);
  EXPECT_EQ(to_dms.Convert(1, 2, 3.0), -6.0);
  C_Krv_Units degrees(3, 0, 0, 0, 2);
  EXPECT_EQ(degrees.Convert(1, 2, 3.0), -6.0);
}

TEST(Format, Texts) {
  struct Case {
    int type, target, source, format, decimals;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 5, 0, 0, 10, "3.048000"},
      {0, 0, 5, 0, 2, 10, "3.05"},
      {0, 0, 5, 0, -10, 10, "  3.048000"},
      {0, 0, 0, 1, 0, -3.9, "-3"},
      {0, 0, 0, 1, -5, 42.99, "   42"},
      {0, 0, 0, 2, 0, 3e9, "3000000000"},
      {0, 0, 0, 2, 0, -1, "4294967295"},
      {0, 0, 0, 6, 0, 255.7, "FF"},
      {0, 0, 0, 6, -4, 255, "  FF"},
      {0, 0, 0, 3, 0, 1234.5, "1.234500E+03"},
      {0, 0, 0, 3, 2, 1234.5, "1.23E+03"},
      {0, 0, 0, 3, -14, 1234.5, "  1.234500E+03"},
      {0, 0, 0, 4, 0, 1234.5, "1234.5"},
      {0, 0, 0, 4, 3, 1234.5, "1.23E+03"},
      {3, 1, 0, 5, 2, -12.5, "12\xB0 30' 00.00\""},
      {3, 1, 0, 5, 2, 45.2625, "45\xB0 15' 45.00\""},
      {3, 1, 0, 5, 3, 10.999999999, "10\xB0 59' 59.990\""},
      {3, 1, 0, 5, 0, 45.2625, "45\xB0 15' 00045\""},
      {3, 1, 4, 5, -2, M_PI, "180\xB0 00' 00000\""},
      // Seconds that round up to 60 carry into the minutes and degrees.
      {3, 1, 0, 5, 0, 10.999999999, "11\xB0 00' 00000\""},
      {3, 1, 0, 5, 1, 59 + 59 / 60.0 + 59.97 / 3600, "60\xB0 00' 000.0\""},
      {3, 1, 0, 5, 1, 7 + 15 / 60.0 + 59.97 / 3600, "7\xB0 16' 000.0\""},
  };
  for (const Case& c : cases) {
    C_Krv_Units units(c.type, c.target, c.source, c.format, c.decimals);
    char buf[C_Krv_Units::kFormatSize];
    EXPECT_EQ(Text(units.Format(buf, c.value)), c.text) << c.value << " in format " << c.format;
  }
}

TEST(Format, SwappedIntoDmsShowsDegreesMinutesAndSeconds) {
  C_Krv_Units units(3, 0, 1, 0, 2);  // "dms" -> "deg", fixed-point
  char buf[C_Krv_Units::kFormatSize];
  EXPECT_EQ(units.Format(buf, 1.5), nullptr);
  ASSERT_EQ(units.Swap(), 0);
  EXPECT_EQ(Text(units.Format(buf, 1.5)), "1\xB0 30' 00.00\"");
}

TEST(Format, RefusesWhatItCannotShow) {
  char buf[C_Krv_Units::kFormatSize];
  C_Krv_Units unset(9);
  EXPECT_EQ(unset.Format(buf, 1.0), nullptr);
  C_Krv_Units from_dms(3, 0, 1, 0, 2);
  EXPECT_EQ(from_dms.Format(buf, 1.0), nullptr);
  // Values beyond the integer formats' range.
  for (int format : {1, 2, 6}) {
    C_Krv_Units integer(0, 0, 0, format, 0);
    for (double value : {5e9, -3e9, std::nan("")}) {
      EXPECT_EQ(integer.Format(buf, value), nullptr) << format << " " << value;
    }
  }
  // Texts longer than the buffer.
  C_Krv_Units wide(0, 0, 0, 0, -100);
  EXPECT_EQ(wide.Format(buf, 1.0), nullptr);
  C_Krv_Units precise(0, 0, 0, 0, 70);
  EXPECT_EQ(precise.Format(buf, 1.0), nullptr);
  C_Krv_Units big(0, 0, 0, 0, 0);
  EXPECT_EQ(big.Format(buf, 1e300), nullptr);
  C_Krv_Units dms(3, 1, 0, 5, 2);
  EXPECT_EQ(dms.Format(buf, 1e300), nullptr);
}

}  // namespace
