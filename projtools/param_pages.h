// The parameter pages of the projection wizard: the page description their
// dialogs and procedures are made from, and the steps every one of them
// shares (activation, unit switch, reading the angle rows).
#pragma once

#include <vector>

#include "geodesy/geo_rec.h"
#include "platform/messages/msg_types.h"
#include "platform/ui/dialog.h"
#include "projtools/angle_rows.h"

namespace projtools {

inline constexpr double kSphereRadius = 6378137.0;
inline constexpr int kMaxAngleRows = 5;
inline constexpr int kMaxPlainRows = 4;

// A plain number edit; kNoField is the transverse Mercator scale factor.
struct PlainRow {
  int id;
  const char* label;
  RecField field;
  int decimals;
};

// What a page stores besides its rows.
enum class PageExtra {
  None,
  Sphere,              // geo_radius and datum code 0
  Radius,              // geo_radius only
  ModifiedPolyconic,   // parallels, meridian of true length, datum 8
  TransverseMercator,  // the scale factor
};

struct ParamPageDef {
  const char* name;  // the family name stored in geo_proj_name
  int dialog;
  int family;
  int base;  // the unit radios base and base + 1
  AngleRow rows[kMaxAngleRows];
  PlainRow plains[kMaxPlainRows];
  PageExtra extra;
  int buttons;  // PSWIZB_ flags posted on activation
  int rowCount() const;
  int plainCount() const;
};

// The current record when it is a projected record of `family`, else null.
GEO_REC* FamilyRecord(int family);

// Activation steps shared by all parameter pages: the unit radio and the
// representation of `mode`, and each row filled from its record field.
void ShowUnits(HWND page, int base, const AngleRow* rows, int count, int mode);
void FillRows(HWND page, const AngleRow* rows, int count, int mode, const GEO_REC& rec);

// A click on a unit radio: switches ProjWizard_State.angle_mode and converts
// the rows' contents. False when the command is not from a unit radio.
bool HandleUnitSwitch(HWND page, int base, WPARAM wParam, const AngleRow* rows, int count);

// Reads and checks rows; false when any is empty or refused.
bool ReadRows(HWND page, const AngleRow* rows, int count, double* values);

// Refuses Next with the simple beep.
INT_PTR RefuseNext(HWND page);

// The dialog of a parameter page: title, units group, angle rows and plain
// rows. *bottom receives the first free line below the rows.
plat::DialogTemplate ParameterDialog(const char* title, int base, const AngleRow* rows, int count,
                                     const PlainRow* plains, int plainCount, int* bottom);
// Registers the dialogs of every parameter page.
void RegisterParameterDialogs();
// Dialogs of the aspect pages (aspect_pages.cpp, cylindrical_page.cpp).
void RegisterAspectDialogs();
void RegisterCylindricalDialog();

}  // namespace projtools
