// Measurement units: the unit tables, conversions and texts.
#include "gis/core/units.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/core/proj_units.h"
#include "platform/base/numbers.h"
#include "platform/base/strtable.h"

namespace {

// A unit's factors: to_base turns a value of the unit into the type's base
// unit (unit 0), from_base turns a base-unit value into the unit. kNone marks
// a unit without that factor.
constexpr double kNone = 0.0;

// A unit's number is its row in the type's table. The yield pairs, kDms and kYieldBase refer to
// rows by that number, so a unit put in the middle of a table would silently change what the later
// numbers mean.
struct UnitDef {
  const char* name;
  double to_base;
  double from_base;
};

// A type's number is its row in kTypes. Rows 9 and 15 have neither name nor unit table, but they
// keep their places so that the types after them keep their numbers.
struct TypeDef {
  UINT name_id;             // string id of the type's name; 0: no name
  const char* name;
  // Unit n has the id first_unit_id + n. Volume starts at 257 and has 11 units, so it ends at 267
  // and Angle starts at 268. A unit added to a table runs into the ids of the next type unless
  // those move as well.
  UINT first_unit_id;       // string id of unit 0's abbreviation; 0: none
  std::span<const UnitDef> units;
  // Read only when units is empty: 3 for row 9 and 1 for row 15. Rows with a table hold 0 here and
  // take their count from the table.
  int unnamed_count;        // unit count of the types without unit names
  int Count() const { return units.empty() ? unnamed_count : static_cast<int>(units.size()); }
};

constexpr UnitDef kLinear[] = {
    {"m", 1, 1},
    {"cm", 0.01, 100},
    {"mm", 0.001, 1000},
    {"um", 1e-6, 1000000},
    {"km", 1000, 0.001},
    {"ft", 0.3048, 3.280839895013},
    {"mi", 1609.344, 0.0006213711922373},
    {"nmi", 1852, 0.0005399568034557},
    {"in", 0.0254, 39.37007874016},
};

constexpr UnitDef kArea[] = {
    {"sq m", 1, 1},
    {"ha", 10000, 0.0001},
    {"sq km", 1000000, 1e-6},
    {"sq ft", 0.09290304, 10.76391},
    {"ac", 4046.8564, 0.00024710538},
    {"sq mi", 2589988.1, 3.8610216e-7},
};

constexpr UnitDef kVolume[] = {
    {"cu m", 1, 1},
    {"l", 0.001000028, 999.972},
    {"cc", 1e-6, 1000000},
    {"cu ft", 0.028316847, 35.314667},
    {"gal", 0.003785411784002, 264.172052358},
    {"ac ft", 1233.4818, 0.00081071319},
    {"bu", 0.03523907, 28.3777593},
    {"barrels(US)", 0.1230258829801, 8.128370841783},
    {"barrels(pet)", 0.1589872949281, 6.289810770429},
    {"hhd", 0.2384809423921, 4.193207180286},
    {"oz", 0.00002957435805884, 33813.0754355},
};

constexpr int kDegrees = 0;
// Degrees, minutes and seconds are three numbers rather than one, so this row has no factors. The
// one-value Convert refuses it, and two separate overloads take or deliver the three parts.
constexpr int kDms = 1;

constexpr UnitDef kAngle[] = {
    {"deg", 1, 1},
    {"dms", kNone, kNone},
    {"arcmin", 0.01666666666667, 60},
    {"arcsec", 0.0002777777777778, 3600},
    {"rad", 57.29577951308232, 0.017453292519943295},
    {"mrad", 0.057295779513082325, 17.4533},
};

constexpr UnitDef kWeight[] = {
    {"kg", 1, 1},
    {"g", 0.001, 1000},
    {"mg", 1e-6, 1000000},
    {"ug", 1e-9, 1e9},
    {"nt", 0.1019716198918, 9.806650135215},
    {"lbs", 0.45359237, 2.204622621849},
    {"oz adp", 0.02834952308448, 35.273962},
    {"oz troy", 0.03110348605694, 32.150737},
    {"lbs troy", 0.37324172, 2.6792289},
    {"short tons", 907.18474, 0.001102311310924},
    {"long tons", 1016.0469088, 0.0009842065276111},
    {"metric tons", 1000, 0.001},
    {"cwt", 45.359237, 0.02204622621849},
};

constexpr UnitDef kFlowByWeight[] = {
    {"kg/s", 1, 1},
    {"g/s", 0.001, 1000},
    {"mg/s", 1e-6, 1000000},
    {"ug/s", 1e-9, 1e9},
    {"nt/s", 0.1019716198918, 9.806650135215},
    {"lbs/s", 0.45359237, 2.204622621849},
    {"oz adp/s", 0.02834952308448, 35.273962},
    {"oz adp/m", 0.0004724920325083, 2116.437804657},
};

constexpr UnitDef kFlowByVolume[] = {
    {"l/s", 1, 1},
    {"ml/s", 0.001, 1000},
    {"ul/s", 1e-6, 1000000},
    {"cu m/s", 999.972, 0.001000028},
    {"ozf/s", 0.029572702, 33.81497},
    {"gal/s", 3.785306500053, 0.2641794},
    {"acft/s", 1233447.138, 8.107360009132e-7},
};

// One mile per hour is exactly 0.44704 m/s.
constexpr UnitDef kVelocity[] = {
    {"m/s", 1, 1},
    {"kmh", 0.277777, 3.6},
    {"knots", 0.514444444444, 1.943844492442},
    {"mph", 0.44704, 2.2369363},
    {"ft/s", 0.3047999995367, 3.2808399},
};

// Yields convert only by the pairs of kYieldPairs and kYieldDensityPairs.
constexpr UnitDef kYield[] = {
    {"kg/sq m", kNone, kNone},   {"gal/ac", kNone, kNone},    {"oz/ac", kNone, kNone},
    {"lbs/ac", kNone, kNone},    {"tons/ac", kNone, kNone},   {"seeds/ac", kNone, kNone},
    {"l/ha", kNone, kNone},      {"kg/ha", kNone, kNone},     {"tonm/ha", kNone, kNone},
    {"seeds/ha", kNone, kNone},  {"bu/ac", kNone, kNone},     {"ml/ha", kNone, kNone},
    {"plants/ac", kNone, kNone}, {"bales/ac", kNone, kNone},  {"bales/ha", kNone, kNone},
    {"cwt/ac", kNone, kNone},    {"hhd/ac", kNone, kNone},    {"sacks/ac", kNone, kNone},
    {"sacks/ha", kNone, kNone},  {"bags/ac", kNone, kNone},   {"bags/ha", kNone, kNone},
    {"money/ac", kNone, kNone},  {"money/ha", kNone, kNone},  {"barrels/ac", kNone, kNone},
};
constexpr int kYieldBase = 10;  // "bu/ac": the source of a new Yield object

// The base unit is pounds per bushel. "g/l" cannot be a target. One g/ml is
// a thousand mg/ml, so its factor to the base is a thousand times theirs.
constexpr UnitDef kDensity[] = {
    {"lbs/bu", 1, 1},
    {"kg/l", 0.062563637, 15.98372544},
    {"kg/cu m", 62.56188544, 0.015984173},
    {"g/l", 0.000062563637, kNone},
    {"mg/l", 6.2563637e-8, 15983725.49857},
    {"ug/l", 6.2563637e-11, 15983725498.57},
    {"ng/l", 6.2563637e-14, 15983725498570},
    {"g/ml", 6.2563637e-8, 15983725.49857},
    {"mg/ml", 6.2563637e-11, 15983725498.57},
    {"ug/ml", 6.2563637e-14, 15983725498570},
    {"ng/ml", 6.2563637e-17, 1.598372549857e16},
    {"%", 6.2563637e-7, 1598372.549857},
    {"ppt", 6.2563637e-8, 15983725.49857},
    {"ppm", 6.2563637e-11, 15983725498.57},
    {"ppb", 6.2563637e-14, 15983725498570},
};

constexpr UnitDef kVolumeArea[] = {
    {"l/sq m", 1, 1},
    {"ml/sq m", 0.001, 1000},
    {"l/ha", 10000, 0.0001},
    {"ml/ha", 10, 0.1},
    {"gal/ac", 15319.01877884, 0.00006527833240738},
    {"oz/ac", 119.6798303815, 0.008355626815415},
};

constexpr UnitDef kApplication[] = {
    {"l/sq m", kNone, kNone},  {"gal/ac", kNone, kNone},   {"oz/ac", kNone, kNone},
    {"lbs/ac", kNone, kNone},  {"tons/ac", kNone, kNone},  {"seeds/ac", kNone, kNone},
    {"dry oz/ac", kNone, kNone},
};

constexpr UnitDef kRatioMass[] = {
    {"g/kg", 1, 1},
    {"mg/g", 1, 1},
    {"ug/g", 1000, 0.001},
    {"ng/g", 1000000, 1e-6},
    {"%", 10, 0.1},
    {"ppt", 1, 1},
    {"ppm", 1000, 0.001},
    {"ppb", 1000000, 1e-6},
};

constexpr UnitDef kRatioVolume[] = {
    {"ml/l", 1, 1},
    {"ul/l", 1000, 0.001},
    {"nl/l", 1000000, 1e-6},
    {"%", 10, 0.1},
    {"ppt", 1, 1},
    {"ppm", 1000, 0.001},
    {"ppb", 1000000, 1e-6},
};

// These units have no factors and no pair table, so a Trade object converts a value only when
// source and target are the same unit.
constexpr UnitDef kTrade[] = {
    {"bales", kNone, kNone}, {"sacks", kNone, kNone}, {"bags", kNone, kNone},
    {"money", kNone, kNone}, {"seeds", kNone, kNone},
};

// Unit names take the string ids from 242 on for types 0 to 10 and from 359
// on for types 11 to 16, in type and unit order.
constexpr TypeDef kTypes[] = {
    {232, "Linear", 242, kLinear, 0},
    {233, "Area", 251, kArea, 0},
    {234, "Volume", 257, kVolume, 0},
    {235, "Angle", 268, kAngle, 0},
    {236, "Weight", 274, kWeight, 0},
    {237, "Flow by Weight", 287, kFlowByWeight, 0},
    {238, "Flow by Volume", 295, kFlowByVolume, 0},
    {239, "Velocity", 302, kVelocity, 0},
    {240, "Yield", 307, kYield, 0},
    {0, nullptr, 0, {}, 3},
    {241, "Density", 331, kDensity, 0},
    {346, "Volume Area", 359, kVolumeArea, 0},
    {347, "Application", 365, kApplication, 0},
    {348, "Ratio Mass", 372, kRatioMass, 0},
    {349, "Ratio Volume", 380, kRatioVolume, 0},
    {0, nullptr, 0, {}, 1},
    {358, "Trade", 387, kTrade, 0},
};
constexpr int kTypeCount = static_cast<int>(std::size(kTypes));

// The types whose units convert by their factors.
bool HasFactors(int type) {
  switch (type) {
    case UT_YIELD:
    case UT_MAP:
    case UT_APPLICATION:
    case 15:
    case UT_TRADE:
      return false;
    default:
      return type >= 0 && type < kTypeCount;
  }
}

// Yield conversions without a density: source, target, factor.
struct YieldPair {
  int source;
  int target;
  double factor;
};

constexpr YieldPair kYieldPairs[] = {
    {0, 3, 8921.7912162},        {0, 7, 0.0001},
    {0, 15, 89.21791216201},     {1, 6, 1.531901878},
    {2, 6, 0.011967982},         {2, 7, 0.01258713},
    {3, 0, 0.0001120851156194},  {3, 4, 0.0005},
    {3, 7, 1.120851156194},      {3, 8, 0.001120851156194},
    {3, 15, 0.01},               {4, 3, 2000},
    {4, 7, 2241.70231239},       {4, 8, 2.24170231239},
    {4, 15, 20},                 {7, 0, 10000},
    {7, 3, 0.8921791216197},     {7, 4, 0.0004460895608099},
    {7, 8, 0.001},               {7, 15, 0.008921791216201},
    {8, 15, 8.921791216201},     {15, 0, 0.01120851156194},
    {15, 3, 100},                {15, 4, 0.05},
    {15, 7, 112.0851156194},     {15, 8, 0.1120851156194},
};

// Yield conversions with a density d, evaluated in the order written.
enum class DensityRule {
  kTimesFactorOverDensity,   // value * factor / d
  kOverDensityTimesFactor,   // value / d * factor
  kTimesDensityTimesFactor,  // value * d * factor
};

// The density counts in pounds per bushel, as {10, 3} with factor 1 shows: 50 bu/ac at a density
// of 60 is 50 * 60 * 1 = 3000 lbs/ac. The way back, {3, 10}, divides 3000 by 60 and gives 50.
struct YieldDensityPair {
  int source;
  int target;
  DensityRule rule;
  double factor;
};

constexpr YieldDensityPair kYieldDensityPairs[] = {
    {0, 10, DensityRule::kTimesFactorOverDensity, 8921.791216},
    {0, 11, DensityRule::kOverDensityTimesFactor, 776886965.7133},
    {3, 10, DensityRule::kOverDensityTimesFactor, 1},
    {3, 11, DensityRule::kOverDensityTimesFactor, 87077.46537521},
    {7, 10, DensityRule::kTimesFactorOverDensity, 0.8921791216197},
    {7, 11, DensityRule::kOverDensityTimesFactor, 77688.69657133},
    {10, 0, DensityRule::kTimesDensityTimesFactor, 0.0001120851156194},
    {10, 3, DensityRule::kTimesDensityTimesFactor, 1},
    {10, 7, DensityRule::kTimesDensityTimesFactor, 1.120851156194},
    {11, 0, DensityRule::kTimesDensityTimesFactor, 1.287188541105e-9},
    {11, 3, DensityRule::kTimesDensityTimesFactor, 0.00001148402741962},
    {11, 7, DensityRule::kTimesDensityTimesFactor, 0.00001287188541105},
};

// The library's string table entries of the type and unit names.
std::vector<plat::StringEntry> NameStrings() {
  std::vector<plat::StringEntry> entries;
  for (const TypeDef& type : kTypes) {
    if (type.name_id != 0) entries.push_back({type.name_id, type.name});
    UINT id = type.first_unit_id;
    for (const UnitDef& unit : type.units) entries.push_back({id++, unit.name});
  }
  return entries;
}

// Has to stand before the registration: objects at namespace scope in one source file are
// constructed in the order of their definitions, and the registration is given a pointer into this
// vector. It is const, so its storage does not move afterwards.
const std::vector<plat::StringEntry> kNameStrings = NameStrings();
const plat::StringTableRegistration kNameStringsRegistration(plat::ThisModule(), kNameStrings.data(),
                                                             kNameStrings.size());

// The error codes are returned in place of a converted value, in the same double. kBadParam stands
// for an unset object or units that do not fit the call, kNoConversion for a type or target unit
// without a factor.
constexpr double kBadParam = krv::kErrBadParam;
constexpr double kNoConversion = krv::kErrFunction;

// Does no range check. The type must have a unit table and the unit must lie within it, which Set
// ensures for the members that the conversions pass in.
const UnitDef& Unit(int type, int unit) { return kTypes[type].units[static_cast<std::size_t>(unit)]; }

// A string of the library's table, or NULL when it is empty.
char* LibraryString(UINT id) {
  if (id == 0) return nullptr;
  // The shared buffer is the library's own writable storage.
  char* text = const_cast<char*>(Load_DLL_String(static_cast<int>(id)));
  return text[0] == '\0' ? nullptr : text;
}

// value from source to target of a type that converts by factors.
double ByFactors(int type, int source, int target, double value) {
  const double to_target = Unit(type, target).from_base;
  if (to_target == kNone) return kNoConversion;
  return value * Unit(type, source).to_base * to_target;
}

// snprintf into a Format buffer; false when the text does not fit.
bool PrintInto(char* buf, const char* format, ...) KRV_PRINTF_FORMAT(2, 3);
bool PrintInto(char* buf, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The limit is kFormatSize whatever buffer is passed, so buf must have at least that many bytes.
  // The result is the length of the text without its terminator, so a length equal to kFormatSize
  // already counts as too long.
  const int n = plat::VSnprintfC(buf, C_Krv_Units::kFormatSize, format, args);
  va_end(args);
  return n >= 0 && n < C_Krv_Units::kFormatSize;
}

// Prints a floating-point value in one of the printf conversions "%f", "%E"
// or "%G": decimals 0 as they stand, < 0 as the field width, > 0 as the
// precision.
bool PrintFloat(char* buf, char conversion, int decimals, double value) {
  const char plain[] = {'%', conversion, '\0'};
  const char width[] = {'%', '*', conversion, '\0'};
  const char precision[] = {'%', '.', '*', conversion, '\0'};
  if (decimals == 0) return PrintInto(buf, plain, value);
  if (decimals < 0) return PrintInto(buf, width, -decimals, value);
  return PrintInto(buf, precision, decimals, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Checks

int C_Krv_Units::Unit_Check(int type, int unit) {
  if (type < 0 || type >= kTypeCount) return krv::kErrBadParam;
  return unit >= 0 && unit < kTypes[type].Count() ? 0 : krv::kErrBadParam;
}

char* C_Krv_Units::Unit_Name(int type, int unit) {
  // The nameless types pass Unit_Check but have no string ids, so the second test keeps id
  // arithmetic away from their first_unit_id of 0.
  if (Unit_Check(type, unit) != 0 || kTypes[type].units.empty()) return nullptr;
  return LibraryString(kTypes[type].first_unit_id + static_cast<UINT>(unit));
}

// Besides checking, this may change the format: an angle shown in degrees, minutes and seconds
// gets UF_DMS whatever the caller asked for. With other targets UF_DMS is refused.
int C_Krv_Units::Format_Check(int type, int target, int* format, int decimals) {
  if (type == UT_ANGLE && target == kDms) {
    *format = UF_DMS;
    return 0;
  }
  if (*format < 0 || *format > UF_HEX || *format == UF_DMS) return krv::kErrBadParam;
  // A positive decimals value is a precision, which the whole-number formats do not take. Zero and
  // negative values pass, as a negative one is a field width.
  if ((*format == UF_INTEGER || *format == UF_UNSIGNED || *format == UF_HEX) && decimals > 0) {
    return krv::kErrBadParam;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Set-up

C_Krv_Units::C_Krv_Units(int type) : m_type(-1), m_source(0), m_target(0), m_format(0), m_decimals(0) {
  const int source = type == UT_YIELD ? kYieldBase : 0;
  // Target, format and decimals are filled with defaults before their addresses go to
  // C_Proj_Units::Get, so each default stands wherever that call writes nothing. The source is not
  // passed and stays the base unit, or "bu/ac" for a yield.
  int target = source;
  int format = UF_FIXED;
  int decimals = 6;
  C_Proj_Units::Get(type, &target, &format, &decimals);
  Set(type, target, source, format, decimals);
}

C_Krv_Units::C_Krv_Units(int type, int target, int source, int format, int decimals)
    : m_type(-1), m_source(0), m_target(0), m_format(0), m_decimals(0) {
  Set(type, target, source, format, decimals);
}

int C_Krv_Units::Set(int type, int target, int source, int format, int decimals) {
  // The type is cleared first and stored last, so a failure at any step leaves the object unset
  // rather than keeping its old settings. The other members may already hold new values by then,
  // which is why m_type is the one to test.
  m_type = -1;
  if (type < 0 || type >= kTypeCount || type == UT_MAP || type == 15) return krv::kErrBadParam;
  if (Unit_Check(type, target) != 0 || Unit_Check(type, source) != 0) return krv::kErrBadParam;
  m_target = static_cast<signed char>(target);
  m_source = static_cast<signed char>(source);
  // Works on the local copy of format, which may come back as UF_DMS, so the member has to be
  // stored after this call.
  if (Format_Check(type, target, &format, decimals) != 0) return krv::kErrBadParam;
  m_format = static_cast<signed char>(format);
  m_decimals = static_cast<signed char>(decimals);
  m_type = static_cast<signed char>(type);
  return 0;
}

// Any pointer may be null when the caller does not need that value. For an unset object the type
// comes out as -1.
void C_Krv_Units::Get(int* type, int* target, int* source, int* format, int* decimals) const {
  if (type != nullptr) *type = m_type;
  if (target != nullptr) *target = m_target;
  if (source != nullptr) *source = m_source;
  if (format != nullptr) *format = m_format;
  if (decimals != nullptr) *decimals = m_decimals;
}

// Exchanges the two units only, leaving format and decimals as they are. Both units were checked
// against the same type in Set, so they need no new check.
int C_Krv_Units::Swap() {
  if (m_type < 0) return krv::kErrFunction;
  const signed char source = m_source;
  m_source = m_target;
  m_target = source;
  return 0;
}

// ---------------------------------------------------------------------------
// Conversions

double C_Krv_Units::Convert(double value) const {
  if (m_type < 0) return kBadParam;
  // Has to come before the test for equal units, or a conversion from dms to dms would return its
  // input as if one number could hold such an angle.
  if (m_type == UT_ANGLE && (m_source == kDms || m_target == kDms)) return kBadParam;
  // Lets units without factors convert to themselves, such as "bales" to "bales" or "bu/ac" to
  // "bu/ac", which the code below would report as an error.
  if (m_source == m_target) return value;
  if (HasFactors(m_type)) return ByFactors(m_type, m_source, m_target, value);
  if (m_type == UT_YIELD) {
    for (const YieldPair& pair : kYieldPairs) {
      if (pair.source == m_source && pair.target == m_target) return value * pair.factor;
    }
    return kBadParam;
  }
  return kNoConversion;
}

// Needs dms as the source and another angle unit as the target. The parts are first joined into
// degrees: 10, 30 and 36 give 10 + 0.5 + 0.01 = 10.51, which is 630.6 with "arcmin" as the target.
double C_Krv_Units::Convert(int deg, int min, double sec) const {
  if (m_type != UT_ANGLE || m_source != kDms || m_target == kDms) return kBadParam;
  const double degrees = deg + min / 60.0 + sec / 3600.0;
  return ByFactors(UT_ANGLE, kDegrees, m_target, degrees);
}

// The value converted from the source unit into degrees.
double C_Krv_Units::ToDegrees(double value) const { return ByFactors(UT_ANGLE, m_source, kDegrees, value); }

// The reverse of the three-part overload, for dms as the target. The results are stored at the
// very end, so on an error the caller's variables keep their contents.
int C_Krv_Units::Convert(int* deg, int* min, double* sec, double value) const {
  if (m_type != UT_ANGLE || m_target != kDms || m_source == kDms) return krv::kErrBadParam;
  // The parts come from the absolute value, so truncation always cuts towards the lower whole
  // number and none of them is negative.
  const double b = std::fabs(ToDegrees(value));
  // Whole degrees must fit an int, with room for a carried degree.
  if (!(b < std::numeric_limits<int>::max())) return krv::kErrBadParam;
  // Each step cuts off the whole part and scales the rest by 60. For 12.5125 degrees, d is 12, e
  // is about 30.75, m is 30 and s is about 45.
  int d = static_cast<int>(b);
  const double e = (b - d) * 60;
  int m = static_cast<int>(e);
  double s = (e - m) * 60;
  // Rounding in the multiplication can lift a remainder just under 1 to a full 60, which is then
  // carried. Other seconds above 59.99 are held at 59.99, so 59.996 becomes 59.99.
  if (s == 60) {
    s = 0;
    ++m;
  } else if (s > 59.99) {
    s = 59.99;
  }
  // Comes after the seconds because their carry may have raised the minutes to 60. It also catches
  // an e that was itself rounded up to 60.
  if (m == 60) {
    m = 0;
    ++d;
  }
  *deg = d;
  *min = m;
  *sec = s;
  return 0;
}

// For yields only. Pairs that need the density are tried first, and for the rest the density is
// ignored and the plain conversion decides. As an example, 100 kg/ha to bu/ac at a density of 60
// is 100 * 0.8921791216197 / 60, about 1.487.
double C_Krv_Units::Convert(double value, double density) const {
  if (m_type != UT_YIELD) return kBadParam;
  if (m_source == m_target) return value;
  for (const YieldDensityPair& pair : kYieldDensityPairs) {
    if (pair.source != m_source || pair.target != m_target) continue;
    switch (pair.rule) {
      case DensityRule::kTimesFactorOverDensity:
        return value * pair.factor / density;
      case DensityRule::kOverDensityTimesFactor:
        return value / density * pair.factor;
      case DensityRule::kTimesDensityTimesFactor:
        return value * density * pair.factor;
    }
  }
  return Convert(value);
}

// ---------------------------------------------------------------------------
// Texts

char* C_Krv_Units::Format(char* buf, double value) const {
  if (m_type < 0 || m_format < 0 || m_format > UF_HEX) return nullptr;
  // One value cannot carry degrees, minutes and seconds, so such a source has no text here.
  if (m_type == UT_ANGLE && m_source == kDms) return nullptr;
  const int d = m_decimals;

  // Handled ahead of the switch, since this target needs three numbers and the switch has no case
  // for UF_DMS.
  if (m_type == UT_ANGLE && m_target == kDms) {
    int deg = 0;
    int min = 0;
    double sec = 0;
    if (Convert(&deg, &min, &sec, value) != 0) return nullptr;
    // A negative decimals value, a field width elsewhere, counts as no decimal places here.
    const int precision = d > 0 ? d : 0;
    // Seconds that round to 60 at the shown precision carry into the minutes
    // (and minutes into the degrees), so that no text reads 60 seconds.
    char rounded[C_Krv_Units::kFormatSize];
    if (!PrintInto(rounded, "%.*f", precision, sec)) return nullptr;
    // Reads the rounded text back, so the test sees exactly what would be shown. With precision 0,
    // 10 degrees 59 minutes 59.7 seconds rounds to "60" and becomes 11 degrees 0 minutes 0
    // seconds. With precision 2, 59.70 stays as it is.
    if (plat::AtofC(rounded) >= 60) {
      sec = 0;
      if (++min == 60) {
        min = 0;
        ++deg;
      }
    }
    return PrintInto(buf, "%d\xB0 %02d' %05.*f\"", deg, min, precision, sec) ? buf : nullptr;
  }

  const double v = Convert(value);
  switch (m_format) {
    case UF_FIXED:
      return PrintFloat(buf, 'f', d, v) ? buf : nullptr;
    case UF_EXPONENT:
      return PrintFloat(buf, 'E', d, v) ? buf : nullptr;
    case UF_GENERAL:
      return PrintFloat(buf, 'G', d, v) ? buf : nullptr;
    case UF_INTEGER: {
      const double t = std::trunc(v);
      // The range is tested before the cast because converting a double that does not fit an int
      // is undefined. The negated form also rejects NaN, for which both comparisons are false.
      if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return nullptr;
      const int n = static_cast<int>(t);
      const bool ok = d < 0 ? PrintInto(buf, "%*d", -d, n) : PrintInto(buf, "%d", n);
      return ok ? buf : nullptr;
    }
    case UF_UNSIGNED:
    case UF_HEX: {
      // Negative values show their 32-bit two's complement.
      const double t = std::trunc(v);
      // The range runs from the smallest int to the largest unsigned, so both signed and unsigned
      // 32-bit values can be shown.
      if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<unsigned>::max())) return nullptr;
      // The step through long long is needed because a direct cast of a negative double to
      // unsigned is undefined, while an integer wraps. So -1 becomes 4294967295, or FFFFFFFF in
      // hexadecimal.
      const auto n = static_cast<unsigned>(static_cast<long long>(t));
      const bool hex = m_format == UF_HEX;
      const bool ok = d < 0 ? PrintInto(buf, hex ? "%*X" : "%*u", -d, n) : PrintInto(buf, hex ? "%X" : "%u", n);
      return ok ? buf : nullptr;
    }
    default:
      return nullptr;
  }
}

// Names the target unit, which is the one the number printed by Format is in.
char* C_Krv_Units::Units() const {
  if (m_type < 0) return nullptr;
  return Unit_Name(m_type, m_target);
}

char* C_Krv_Units::GetUnitTypeString(int type) const {
  // A negative argument asks for the object's own type. For an unset object, -1 turns into 255 as
  // an unsigned char, which the next test rejects, so it needs no test of its own.
  if (type < 0) type = static_cast<unsigned char>(m_type);
  if (type >= kTypeCount) return nullptr;
  return LibraryString(kTypes[type].name_id);
}

int C_Krv_Units::GetUnitCount(int type) const {
  if (type < 0) type = static_cast<unsigned char>(m_type);
  if (type >= kTypeCount) return 0;
  // Counts the nameless types too, so type 9 gives 3 although Unit_Name has no text for its units.
  return kTypes[type].Count();
}

int C_Krv_Units::GetUnitTypeCount() const {
  // Searches downwards from above the last type to the highest one with a name, so the nameless
  // types 9 and 15 do not end the count early. It stops at 16, "Trade", and returns 17. The test
  // for type >= 0 comes first because GetUnitTypeString would take a negative number as the
  // object's own type.
  int type = 100;
  while (type >= 0 && GetUnitTypeString(type) == nullptr) --type;
  return type + 1;
}
