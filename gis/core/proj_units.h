// Project units: the project's default unit, number format and decimals for
// the unit types 0 to 10, kept in one process-wide table (unprotected).
//
// New C_Krv_Units objects take their target unit and format from it. The
// table is saved to and loaded from the current user's registry under
// "SOFTWARE\Brasko\Nevira Units", optionally followed by one or two project
// sub-keys: one three-byte binary value (unit, format, decimals) per type,
// named "Linear", "Area", "Volume", "Angle", "Weight", "Flow By Weight",
// "Flow By Volume", "Velocity", "Yield", "Map" (type 9) and "Density".
// Without registry settings it takes the country defaults of krv_country.
#pragma once

#include "gis/krv_export.h"

class KRV_API C_Proj_Units {
 public:
  // Resets the table: unit 0 ("bu/ac" for Yield), fixed-point format and 6
  // decimals for every type. The table starts out so.
  C_Proj_Units();

  // The entry of type 0..10: 0, or -6 with the outputs untouched.
  static int Get(int type, int* unit, int* format, int* decimals);
  // Sets the entry of type 0..10 under the unit and format rules of
  // C_Krv_Units::Set (an Angle in "dms" gets format 5): 0 or -6.
  static int Set(int type, int unit, int format, int decimals);
  // Abbreviation of the project unit of types 0 to 8 and 10; NULL for the
  // others. Shared string buffer as for C_Krv_Units::Units.
  static char* Units(int type);

  // Reads the table from the key with its sub-keys (sub2 only after sub1;
  // NULL or empty means none), else from the key without sub-keys; "Map" is
  // read only without a first sub-key. A missing value, or one that is not
  // three bytes long, leaves its entry as it was. When neither key exists
  // the whole table takes the country defaults. 0, or -8 when the country
  // text holds fewer than eleven triples.
  static int Load(const char* sub1, const char* sub2);
  // Writes the table under the key with its sub-keys: 0, or -8 when the key
  // cannot be created or a value cannot be written.
  static int Save(const char* sub1, const char* sub2);
  // Takes the entry of one type from the country's default-unit text (the
  // (type + 1)-th triple): 0, -6 for a type outside 0..10, -8 when the text
  // ends first.
  static int Country(int type, int country);
};
