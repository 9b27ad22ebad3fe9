// Measurement units: conversion of a value from one unit to another of the
// same kind (lengths, areas, volumes, angles, weights, flows, velocities,
// yields, densities, application rates, ratios) and its text.
//
// A C_Krv_Units object holds a unit type, a source unit, a target unit, a
// number format and a decimals setting in five signed bytes. Unit and type
// names come from the library's string table. Conversions report their
// errors as the values -6.0 (bad parameter) and -8.0 (no such conversion).
#pragma once

#include "gis/krv_export.h"

// Unit types. Type 9 (the project's map units) and type 15 take part only in
// the unit check; an object cannot be set to them.
enum UNIT_TYPE : int {
  UT_LINEAR = 0,
  UT_AREA = 1,
  UT_VOLUME = 2,
  UT_ANGLE = 3,
  UT_WEIGHT = 4,
  UT_FLOW_WEIGHT = 5,
  UT_FLOW_VOLUME = 6,
  UT_VELOCITY = 7,
  UT_YIELD = 8,
  UT_MAP = 9,
  UT_DENSITY = 10,
  UT_VOLUME_AREA = 11,
  UT_APPLICATION = 12,
  UT_RATIO_MASS = 13,
  UT_RATIO_VOLUME = 14,
  UT_TRADE = 16,
  UT_NOT_SET = 255,
};

// Number formats of Format. UF_DMS is reserved for angles shown in degrees,
// minutes and seconds; it cannot be asked for any other target.
enum UNIT_FMT : int {
  UF_FIXED = 0,    // "%f"
  UF_INTEGER = 1,  // "%d" of the value truncated toward zero
  UF_UNSIGNED = 2, // "%u" of the value truncated toward zero
  UF_EXPONENT = 3, // "%E"
  UF_GENERAL = 4,  // "%G"
  UF_DMS = 5,      // degrees, minutes and seconds
  UF_HEX = 6,      // "%X" of the value truncated toward zero
};

class KRV_API C_Krv_Units {
 public:
  // Size of the buffer that Format writes into.
  static constexpr int kFormatSize = 64;

  // Source unit: the type's base unit (0; "bu/ac" for Yield). Target unit,
  // format and decimals: the project's defaults for the type (C_Proj_Units);
  // types without project defaults get target = source, fixed-point format
  // and 6 decimals. An invalid type leaves the object not set.
  explicit C_Krv_Units(int type);
  // Marks the object not set, then Set.
  C_Krv_Units(int type, int target, int source, int format, int decimals);

  // Sets all five fields: 0, or -6 (and the object is not set) when the type
  // is 9, 15 or outside 0..16, a unit is not one of the type's, or the format
  // breaks a rule: an Angle with target "dms" always gets format 5; any other
  // target takes formats 0 to 6 except 5, and formats 1, 2 and 6 need
  // decimals <= 0 (decimals < 0 is then a field width).
  int Set(int type, int target, int source, int format, int decimals);
  // Each pointer may be null. A not-set object gives type -1.
  void Get(int* type, int* target, int* source, int* format, int* decimals) const;

  // value from the source unit to the target unit. -6.0 when the object is
  // not set or is an Angle with "dms" on either side; -8.0 when the target
  // unit has no factor or the type has no conversions. Equal units give value.
  double Convert(double value) const;
  // Degrees, minutes and seconds to the target unit (source "dms" only).
  double Convert(int deg, int min, double sec) const;
  // Splits |value| converted to degrees into whole degrees, whole minutes
  // and seconds (target "dms" only); 0 or -6 (also when the degrees do not
  // fit an int), outputs untouched on failure.
  int Convert(int* deg, int* min, double* sec, double value) const;
  // Yield with a density in pounds per bushel: converts between weight and
  // volume yields. -6.0 for other types.
  double Convert(double value, double density) const;

  // Writes the target value's text into buf (kFormatSize bytes) and returns
  // buf; NULL when the object is not set, its source is "dms", the value does
  // not fit the integer formats or the text would not fit the buffer.
  char* Format(char* buf, double value) const;
  // Abbreviation of the target unit, or NULL. The text lives in the
  // library's shared string buffer until the next string is loaded.
  char* Units() const;
  // Exchanges source and target: 0, or -8 when the object is not set.
  int Swap();

  // Name of a unit type (type < 0: the object's own), or NULL for a type
  // without a name. Shared string buffer as for Units.
  char* GetUnitTypeString(int type) const;
  // Number of units of a type (type < 0: the object's own); 0 for an
  // unknown type.
  int GetUnitCount(int type) const;
  // Number of unit types (17).
  int GetUnitTypeCount() const;

 private:
  friend class C_Proj_Units;

  // 0 when unit is one of the type's units, else -6.
  static int Unit_Check(int type, int unit);
  // Abbreviation of a unit from the string table; NULL for an invalid pair
  // or an empty text.
  static char* Unit_Name(int type, int unit);
  // The format rules shared with the project units: may force *format to 5;
  // 0 or -6.
  static int Format_Check(int type, int target, int* format, int decimals);

  double ToDegrees(double value) const;

  signed char m_type;
  signed char m_source;
  signed char m_target;
  signed char m_format;
  signed char m_decimals;
};

static_assert(sizeof(C_Krv_Units) == 5, "C_Krv_Units is five signed bytes");
