// The cylindrical equal-area parameter page: normal, oblique or transverse
// cylinder, with four angle rows whose meaning follows the aspect.
#include <string>

#include "geodesy/llne_library.h"
#include "platform/base/strtable.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/param_pages.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

// The ids must stay consecutive from 8001: LoadTexts loads them by counting up, and LayOut turns
// an id back into an index by subtracting 8001.
const plat::StringEntry kStrings[] = {
    {8001, "1st Standard Parallel :"},      {8002, "2nd standard parallel :"},
    {8003, "Central Meridian :"},           {8004, "1st Central Line Longitude :"},
    {8005, "2nd Central Line Longitude :"}, {8006, "1st Central Line Latitude :"},
    {8007, "2nd Central Line Latitude :"},  {8008, "X-Axis Origin:"},
    {8009, "Y-Axis Origin:"},
};
KRV_STRING_TABLE(kStrings);

constexpr int kFamily = 600;
constexpr int kBase = 1141;
constexpr int kFirstAspect = 1171;  // Normal, Oblique, Transverse
constexpr int kRowCount = 4;
// Rows are 7 ids apart because each one takes id - 1 to id + 5: the label, the decimal edit, two
// radios and three edits. The first row uses 1143 to 1149.
constexpr int kRowIds[kRowCount] = {1144, 1151, 1158, 1165};  // label static: id - 1
constexpr int kEast = 8010;  // then W, N, S

enum Aspect { kNormal = 1, kOblique = 2, kTransverse = 3 };

struct RowUse {
  int label;  // string id, 0: row not used
  AngleKind kind;
  RecField field;
};

// Indexed by aspect - 1, then by row. An entry left as {} has label 0, which LayOut and Next take
// as unused.
constexpr RowUse kUse[3][kRowCount] = {
    {{8003, AngleKind::Lon, offsetof(GEO_REC, geo_meridian)},
     {8001, AngleKind::Lat, offsetof(GEO_REC, geo_parallel1)},
     {8002, AngleKind::Lat, offsetof(GEO_REC, geo_parallel2)},
     {}},
    {{8004, AngleKind::Lon, offsetof(GEO_REC, geo_lon_line1)},
     {8005, AngleKind::Lon, offsetof(GEO_REC, geo_lon_line2)},
     {8006, AngleKind::Lat, offsetof(GEO_REC, geo_lat_line1)},
     {8007, AngleKind::Lat, offsetof(GEO_REC, geo_lat_line2)}},
    {{8008, AngleKind::Lon, offsetof(GEO_REC, geo_meridian)}, {8009, AngleKind::Lat, offsetof(GEO_REC, geo_y0)}, {}, {}},
};

// The page's state: the aspect and the record's values of each aspect,
// loaded at every activation.
struct State {
  // Must stay within 1 to 3, since it is used less one as an index into kUse.
  int aspect = kNormal;
  // A copy taken on activation. An aspect click refills the rows from it, so numbers typed under
  // the previous aspect are dropped.
  GEO_REC cached{};
  char labels[9][32] = {};
  char hemispheres[4][4] = {};
};
State Page;

void LoadTexts() {
  for (int i = 0; i < 9; ++i) LoadString(LLNE_Instance(), static_cast<UINT>(8001 + i), Page.labels[i], 32);
  for (int i = 0; i < 4; ++i) LoadString(LLNE_Instance(), static_cast<UINT>(kEast + i), Page.hemispheres[i], 4);
}

// Lists all four rows whatever the aspect, for work that concerns the controls. Kind and field are
// the same throughout; Next builds its own list with the real ones.
void AllRows(AngleRow* rows) {
  for (int i = 0; i < kRowCount; ++i) rows[i] = {kRowIds[i], AngleKind::Lon, "", offsetof(GEO_REC, geo_meridian)};
}

// Relabels, enables and fills the rows for Page.aspect. It needs the texts from LoadTexts and the
// cached record to be in place.
void LayOut(HWND page) {
  CheckRadioButton(page, kFirstAspect, kFirstAspect + 2, kFirstAspect + Page.aspect - 1);
  const int mode = ProjWizard_State.angle_mode;
  for (int i = 0; i < kRowCount; ++i) {
    const RowUse& use = kUse[Page.aspect - 1][i];
    const int id = kRowIds[i];
    const bool used = use.label != 0;
    // The hemisphere texts are stored as E, W, N, S, so latitude rows start at index 2 and
    // longitude rows at 0.
    const int letters = use.kind == AngleKind::Lat ? 2 : 0;
    SetDlgItemText(page, id - 1, used ? Page.labels[use.label - 8001] : "");
    SetDlgItemText(page, id + 1, used ? Page.hemispheres[letters] : "");
    SetDlgItemText(page, id + 2, used ? Page.hemispheres[letters + 1] : "");
    EnableWindow(GetDlgItem(page, id - 1), used ? TRUE : FALSE);
    EnableAngleRow(page, id, used);
    if (used) {
      FillAngleRow(page, id, mode, GetField(Page.cached, use.field));
    } else {
      // An unused row is blanked in the edits of the current mode only: one in decimal mode, three
      // otherwise.
      SetDlgItemText(page, mode == 0 ? id : id + 3, "");
      if (mode != 0) SetDlgItemText(page, id + 4, ""), SetDlgItemText(page, id + 5, "");
    }
  }
}

INT_PTR Activate(HWND page) {
  const GEO_REC* rec = FamilyRecord(kFamily);
  if (!rec) return PageRefuse(page);
  AngleRow rows[kRowCount];
  AllRows(rows);
  ShowUnits(page, kBase, rows, kRowCount, ProjWizard_State.angle_mode);
  // The cached record and the aspect must both be set before LayOut, which fills the rows from
  // them.
  Page.cached = *rec;
  // Flags other than 1 and 2 count as transverse, which keeps the aspect inside the range of kUse.
  Page.aspect = rec->geo_flag == 1 ? kNormal : rec->geo_flag == 2 ? kOblique : kTransverse;
  LayOut(page);
  PostWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
  return PageAccept(page);
}

INT_PTR Next(HWND page) {
  GEO_REC* rec = ProjWizard_State.current;
  AngleRow rows[kRowCount];
  int count = 0;
  // Packs the used rows to the front so that rows[i] and values[i] belong together. The normal
  // aspect gives a count of 3 and row 1165 is not read.
  for (int i = 0; i < kRowCount; ++i) {
    const RowUse& use = kUse[Page.aspect - 1][i];
    if (use.label != 0) rows[count++] = {kRowIds[i], use.kind, "", use.field};
  }
  double values[kRowCount] = {};
  // The check comes before the first write, so a refused entry leaves the record as it was.
  if (!rec || !ReadRows(page, rows, count, values)) return RefuseNext(page);
  SetProjName(*rec, "Cylindrical Equal Area");
  // The aspect numbers are the stored flags; Activate maps them back.
  rec->geo_flag = Page.aspect;
  rec->geo_proj_type = 2;
  rec->geo_proj_code = kFamily;
  for (int i = 0; i < count; ++i) SetField(*rec, rows[i].field, values[i]);
  return PageAccept(page);
}

bool AspectClick(HWND page, WPARAM wParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED || id < kFirstAspect || id > kFirstAspect + 2) return false;
  // Clicking the aspect already shown skips LayOut, which would overwrite typed values with the
  // cached ones. Otherwise 1172, for example, gives aspect 2.
  if (id - kFirstAspect + 1 != Page.aspect) {
    Page.aspect = id - kFirstAspect + 1;
    LayOut(page);
  }
  return true;
}

}  // namespace

INT_PTR ProjPage_CylindricalEqualArea(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    // The texts are loaded once per dialog, ahead of the activation that needs them in LayOut.
    LoadTexts();
    return TRUE;
  }
  if (message == WM_COMMAND) {
    AngleRow rows[kRowCount];
    AllRows(rows);
    return HandleUnitSwitch(page, kBase, wParam, rows, kRowCount) || AspectClick(page, wParam) ? TRUE : FALSE;
  }
  return AnswerNotification(page, message, lParam, [&] { return Activate(page); }, [&] { return Next(page); });
}

void RegisterCylindricalDialog() {
  AngleRow rows[kRowCount];
  AllRows(rows);
  int y = 0;
  plat::DialogTemplate t =
      ParameterDialog("Cylindrical Equal Area Parameters", kBase, rows, kRowCount, nullptr, 0, &y);
  // The row labels and hemisphere buttons take their texts from the aspect.
  int n = 0;
  // Blanks the radio texts and gives the row labels ids so that LayOut can set both. Statics
  // without an id at y 60 or below on the page are taken as labels in item order, the first
  // getting 1143; `n` stops this after four.
  for (plat::DialogItem& item : t.items) {
    for (int id : kRowIds) {
      if (item.id == id + 1 || item.id == id + 2) item.text = "";
    }
    if (item.className == std::string(WC_STATIC) && item.id == -1 && item.y >= 60 && n < kRowCount)
      item.id = kRowIds[n++] - 1;
  }
  t.items.push_back({WC_BUTTON, "Aspect", -1, BS_GROUPBOX | WS_VISIBLE | WS_GROUP, 7, y, 242, 24});
  static const char* const kAspects[] = {"Normal", "Oblique", "Transverse"};
  // The ids must follow the aspect order, since a click is turned into an aspect by its distance
  // from kFirstAspect. The buttons start at x 24, 100 and 176.
  for (int i = 0; i < 3; ++i)
    t.items.push_back({WC_BUTTON, kAspects[i], kFirstAspect + i,
                       BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), 24 + 76 * i, y + 10,
                       70, 10});
  return plat::RegisterDialogTemplate(LLNE_Instance(), 107, t);
}

}  // namespace projtools
