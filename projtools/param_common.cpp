// The steps and the dialog layout every parameter page shares.
#include <cstring>

#include "geodesy/llne_library.h"
#include "platform/base/msgbox.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "projtools/param_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

using plat::DialogItem;

// Lays out the dialog of a parameter page and carries its angle values between the edits and the
// current record. ParameterDialog builds the template from the page's row tables, ShowUnits and
// FillRows set the page up on activation, HandleUnitSwitch reacts to the unit radios, and ReadRows
// collects the values before a page stores them. They share ProjWizard_State, whose angle_mode
// must match the representation on screen, because ReadRows parses the edits by it.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Rows 16 units apart from 66 with edits 14 high; pages with more rows than
// fit use rows 14 apart from 64 with edits 12 high.
struct RowLayout {
  int first, step, editHigh, editLift;
};
constexpr RowLayout kRoomy{66, 16, 14, 2};
constexpr RowLayout kDense{64, 14, 12, 1};

// A row owns six consecutive ids: id is the decimal edit, +1 and +2 the hemisphere radios, +3 to
// +5 the three parts. The part edits lie over the decimal edit and lack WS_VISIBLE, so a page
// starts in decimal form until ShowAngleRow is called.
void AddAngleRow(std::vector<DialogItem>& items, const AngleRow& row, int y, const RowLayout& l) {
  const bool lat = row.kind == AngleKind::Lat;
  const int ey = y - l.editLift;
  items.push_back({WC_STATIC, row.label, -1, SS_LEFT | kShown | WS_GROUP, 7, y, 107, 8});
  items.push_back({WC_EDIT, "", row.id, kEdit | kShown, 128, ey, 68, l.editHigh});
  items.push_back({WC_BUTTON, lat ? "N" : "E", row.id + 1, kRadio | WS_GROUP, 200, y, 20, 10});
  items.push_back({WC_BUTTON, lat ? "S" : "W", row.id + 2, kRadio, 220, y, 24, 10});
  // WS_GROUP ends the radio group begun at id + 1. The last part goes without ES_NUMBER, which
  // would block a decimal point.
  items.push_back({WC_EDIT, "", row.id + 3, kEdit | ES_NUMBER | WS_GROUP, 128, ey, 16, l.editHigh});
  items.push_back({WC_EDIT, "", row.id + 4, kEdit | ES_NUMBER, 148, ey, 16, l.editHigh});
  items.push_back({WC_EDIT, "", row.id + 5, kEdit, 168, ey, 28, l.editHigh});
}

}  // namespace

// Rows must be filled from index 0 without gaps, since the first zero id ends the list; the bound
// covers a page that uses all five.
int ParamPageDef::rowCount() const {
  int n = 0;
  while (n < kMaxAngleRows && rows[n].id != 0) ++n;
  return n;
}

int ParamPageDef::plainCount() const {
  int n = 0;
  while (n < kMaxPlainRows && plains[n].id != 0) ++n;
  return n;
}

GEO_REC* FamilyRecord(int family) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec || rec->geo_proj_type == 1 || ProjFamily(rec->geo_proj_code) != family) return nullptr;
  return rec;
}

void ShowUnits(HWND page, int base, const AngleRow* rows, int count, int mode) {
  CheckRadioButton(page, base, base + 1, mode == 0 ? base : base + 1);
  for (int i = 0; i < count; ++i) ShowAngleRow(page, rows[i].id, mode);
}

void FillRows(HWND page, const AngleRow* rows, int count, int mode, const GEO_REC& rec) {
  for (int i = 0; i < count; ++i) FillAngleRow(page, rows[i].id, mode, GetField(rec, rows[i].field));
}

bool HandleUnitSwitch(HWND page, int base, WPARAM wParam, const AngleRow* rows, int count) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED || (id != base && id != base + 1)) return false;
  const int mode = id - base;
  // A click on the radio already in force still counts as handled, but must not convert edits that
  // are in that form already.
  if (mode == ProjWizard_State.angle_mode) return true;
  ProjWizard_State.angle_mode = mode;
  for (int i = 0; i < count; ++i) {
    ConvertAngleRow(page, rows[i].id, mode);
    ShowAngleRow(page, rows[i].id, mode);
  }
  return true;
}

bool ReadRows(HWND page, const AngleRow* rows, int count, double* values) {
  // One flag serves all rows, and the loop goes on after a bad one, so values is filled for the
  // full count.
  bool bad = false;
  for (int i = 0; i < count; ++i)
    values[i] = ReadAngleRow(page, rows[i].id, rows[i].kind, ProjWizard_State.angle_mode, &bad);
  return !bad;
}

INT_PTR RefuseNext(HWND page) {
  RefusalBeep();
  return PageRefuse(page);
}

plat::DialogTemplate ParameterDialog(const char* title, int base, const AngleRow* rows, int count,
                                     const PlainRow* plains, int plainCount, int* bottom) {
  plat::DialogTemplate t;
  t.style = DS_CONTROL | WS_CHILD | DS_SETFONT;
  t.cx = 256;
  t.cy = 182;
  t.items = {
      {WC_STATIC, title, -1, SS_CENTER | SS_SUNKEN | kShown, 7, 7, 242, 10},
      {WC_BUTTON, "Units", -1, BS_GROUPBOX | kShown, 7, 24, 242, 32},
      {WC_BUTTON, "Decimal Degrees", base, kRadio | WS_GROUP, 80, 32, 69, 10},
      {WC_BUTTON, "Degrees,Minutes,Seconds", base + 1, kRadio, 80, 42, 96, 10},
  };
  // Seven rows at the roomy step would end at 66 + 7 * 16 = 178 of the 182 units; the dense step
  // ends them at 64 + 7 * 14 = 162.
  const RowLayout& l = count + plainCount > 6 ? kDense : kRoomy;
  int y = l.first;
  for (int i = 0; i < count; ++i, y += l.step) AddAngleRow(t.items, rows[i], y, l);
  for (int i = 0; i < plainCount; ++i, y += l.step) {
    t.items.push_back({WC_STATIC, plains[i].label, -1, SS_LEFT | kShown | WS_GROUP, 7, y, 108, 8});
    t.items.push_back({WC_EDIT, "", plains[i].id, kEdit | kShown, 128, y - l.editLift, 68, l.editHigh});
  }
  *bottom = y;
  return t;
}

}  // namespace projtools
