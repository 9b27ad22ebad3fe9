// The four azimuthal parameter pages: a longitude and a latitude row and an
// aspect choice (polar north or south, oblique, equatorial; the
// stereographic page adds a polar aspect with a free latitude, the
// azimuthal equidistant page the predefined Pacific-island regions).
#include <cstring>
#include <string>

#include "geodesy/llne_library.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/param_pages.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP;
constexpr int kBackNext = PSWIZB_BACK | PSWIZB_NEXT;
constexpr int kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;

// These codes belong to the pages and differ from geo_flag: both poles are stored as flag 1,
// oblique as 2, equatorial as 3 and the stereographic special aspect as 4.
enum Aspect { kNone = 0, kPolarNorth = 1, kPolarSouth = 2, kOblique = 3, kSpecial = 4, kEquatorial = 5 };
enum class Scheme { Lambert, Orthographic, Stereographic, Equidistant };

struct AspectButton {
  int id;
  const char* label;
  int code;
};

// One entry describes a whole page; the dialog, the activation, the clicks and the storing below
// all work from it.
struct AzimuthalDef {
  Scheme scheme;
  const char* name;
  const char* title;
  int dialog;
  // Looks up the record on activation and is stored as geo_proj_code by Next.
  int family;
  int base;
  // The ids must run without gaps in table order, because LayOut passes the first and last one to
  // CheckRadioButton as a range.
  AspectButton aspects[5];
  int aspectCount;
  int buttons;  // posted on activation; the equidistant page posts by aspect
  AngleRow rows[2];  // longitude, latitude
};

constexpr AngleRow Rows(int lon) {
  return {lon, AngleKind::Lon, "X-Axis Center :", offsetof(GEO_REC, geo_meridian)};
}

// The order matters: the exported page procedures pick their entry by position, and Aspects uses
// the same index.
constexpr AzimuthalDef kPages[] = {
    {Scheme::Equidistant, "Azimuthal Equidistant", "Azimuthal Equidistant Parameters", 103, 200, 1071,
     {{1074, "Equatorial", kEquatorial}, {1075, "Oblique", kOblique}, {1076, "Oblique Special", kSpecial},
      {1077, "Polar North", kPolarNorth}, {1078, "Polar South", kPolarSouth}}, 5, kBackNext,
     {Rows(1087), {1093, AngleKind::Lat, "Latitude of Center:", offsetof(GEO_REC, geo_lat0)}}},
    {Scheme::Lambert, "Lambert Azimuthal Equal Area", "Lambert Azimutal Equal Area Parameters", 116, 1500, 1381,
     {{1383, "Equatorial", kEquatorial}, {1384, "Oblique", kOblique}, {1385, "Polar North", kPolarNorth},
      {1386, "Polar South", kPolarSouth}}, 4, kBackNext,
     {Rows(1387), {1393, AngleKind::Lat, "Latitude of Center:", offsetof(GEO_REC, geo_lat0)}}},
    {Scheme::Orthographic, "Orthographic", "Orthographic Parameters", 128, 2700, 1551,
     {{1553, "Equatorial", kEquatorial}, {1554, "Oblique", kOblique}, {1555, "Polar North", kPolarNorth},
      {1556, "Polar South", kPolarSouth}}, 4, kBackFinish,
     {Rows(1557), {1563, AngleKind::Lat, "Latitude of Center:", offsetof(GEO_REC, geo_lat0)}}},
    {Scheme::Stereographic, "Stereographic", "Stereographic Parameters", 132, 3300, 1611,
     {{1613, "Equatorial", kEquatorial}, {1614, "Oblique", kOblique}, {1615, "Polar ", kSpecial},
      {1616, "Polar North", kPolarNorth}, {1617, "Polar South", kPolarSouth}}, 5, kBackNext,
     {Rows(1618), {1624, AngleKind::Lat, "Latitude of Center:", offsetof(GEO_REC, geo_lat0)}}},
};
constexpr int kPageCount = sizeof kPages / sizeof kPages[0];

// The aspect each page last derived or was given; it outlives a wizard run.
int Aspects[kPageCount] = {};

// The predefined regions of the azimuthal equidistant page.
struct Region {
  int id;
  const char* label;
  int flag;
  int zone;
};
// Zone numbers do not follow the button order, so both directions go through this table. The ids
// must stay consecutive from kFirstRegion to kLastRegion.
constexpr Region kRegions[] = {
    {1079, "Guam", 2, 0},
    {1080, "Micronesia, Majuro   ", 3, 7},
    {1081, "Micronesia, Palau     ", 3, 2},
    {1082, "Micronesia, Ponape  ", 3, 3},
    {1083, "Micronesia, Rota       ", 3, 6},
    {1084, "Micronesia, Saipan   ", 3, 5},
    {1085, "Micronesia, Truk       ", 3, 4},
    {1086, "Micronesia, Yap       ", 3, 1},
};
constexpr int kFirstRegion = 1079;
constexpr int kLastRegion = 1086;

// Works by pointer difference, so `d` must refer to an element of kPages and not to a copy.
int Index(const AzimuthalDef& d) { return static_cast<int>(&d - kPages); }

// Flag 1 covers both poles and the latitude tells them apart. The exact comparison matches the
// 90.0 and -90.0 that StoreAspect writes. At another latitude the page's earlier aspect is kept,
// which may be kNone.
int AspectFromRecord(const AzimuthalDef& d, const GEO_REC& rec, int kept) {
  if (rec.geo_flag == 1) {
    if (rec.geo_lat0 == 90.0) return kPolarNorth;
    if (rec.geo_lat0 == -90.0) return kPolarSouth;
    return kept;
  }
  switch (d.scheme) {
    case Scheme::Equidistant:
      // The datum code must be tested before the flag, because regions reuse flags 2 and 3. Flag 3
      // means a Micronesian zone with a datum code, but the equatorial aspect without one.
      if (rec.datum_code != 0) return kSpecial;
      return rec.geo_flag == 3 ? kEquatorial : kOblique;
    case Scheme::Stereographic:
      if (rec.geo_flag == 4) return kSpecial;
      [[fallthrough]];
    default:
      return rec.geo_flag == 3 ? kEquatorial : kOblique;
  }
}

// Flag 2 means Guam; otherwise the zone decides, so zone 5 gives 1084. A zone that is not in the
// table falls back to the first button.
int RegionOf(const GEO_REC& rec) {
  if (rec.geo_flag != 2)
    for (const Region& r : kRegions)
      if (r.flag == 3 && r.zone == rec.geo_zone) return r.id;
  return kFirstRegion;
}

void EnableRegions(HWND page, bool enable) {
  for (int id = kFirstRegion; id <= kLastRegion; ++id) EnableWindow(GetDlgItem(page, id), enable ? TRUE : FALSE);
}

// Brings the controls in line with the page's entry in Aspects, which must be up to date before
// the call. It runs on activation and after an aspect click.
void LayOut(HWND page, const AzimuthalDef& d) {
  const int aspect = Aspects[Index(d)];
  const bool equidistant = d.scheme == Scheme::Equidistant;
  if (aspect == kNone) {
    // Activate leaves the equidistant page's buttons to this function, so they have to be posted
    // even when there is no aspect to show.
    if (equidistant) PostWizardButtons(page, kBackNext);
    return;
  }
  for (int i = 0; i < d.aspectCount; ++i)
    if (d.aspects[i].code == aspect)
      CheckRadioButton(page, d.aspects[0].id, d.aspects[d.aspectCount - 1].id, d.aspects[i].id);
  const bool special = equidistant && aspect == kSpecial;
  // Only aspects with a free centre latitude open the latitude row; for the poles and the equator
  // StoreAspect supplies a fixed one.
  const bool both = aspect == kOblique || (aspect == kSpecial && !equidistant);
  EnableAngleRow(page, d.rows[0].id, !special);
  EnableAngleRow(page, d.rows[1].id, both);
  if (!equidistant) return;
  EnableRegions(page, special);
  // The region comes from the stored record, so returning to this aspect shows the record's region
  // again and not the last one clicked.
  if (special && ProjWizard_State.current)
    CheckRadioButton(page, kFirstRegion, kLastRegion, RegionOf(*ProjWizard_State.current));
  // Poles and regions go on to a further page, while oblique and equatorial finish here. This has
  // to agree with OnTheSphere, which sets the datum for the two that finish.
  const bool datumFollows = aspect == kPolarNorth || aspect == kPolarSouth || special;
  PostWizardButtons(page, datumFollows ? kBackNext : kBackFinish);
}

INT_PTR Activate(HWND page, const AzimuthalDef& d) {
  const GEO_REC* rec = FamilyRecord(d.family);
  if (!rec) return PageRefuse(page);
  // A reference, so the assignment below updates the shared array that LayOut reads next.
  int& aspect = Aspects[Index(d)];
  aspect = AspectFromRecord(d, *rec, aspect);
  LayOut(page, d);
  const int mode = ProjWizard_State.angle_mode;
  ShowUnits(page, d.base, d.rows, 2, mode);
  FillRows(page, d.rows, 2, mode, *rec);
  if (d.scheme != Scheme::Equidistant) PostWizardButtons(page, d.buttons);
  return PageAccept(page);
}

// The first checked region is stored. With none checked, the record keeps its flag, zone and
// latitude.
void StoreRegion(HWND page, GEO_REC& rec) {
  for (const Region& r : kRegions) {
    if (IsDlgButtonChecked(page, r.id) != BST_CHECKED) continue;
    rec.geo_flag = r.flag;
    // Guam is centred on the equator of its own frame and has no zone.
    rec.geo_zone = r.zone;
    if (r.flag == 2) rec.geo_lat0 = 0.0;
    return;
  }
}

void StoreAspect(HWND page, const AzimuthalDef& d, int aspect, double lon, double lat, GEO_REC& rec) {
  // A page that has no aspect yet (a polar flag away from both poles, before
  // any aspect was chosen on it) leaves the centre and the flag as they are.
  if (aspect == kNone) return;
  // Leaves before the meridian is written: the angle rows are disabled for a region, so their
  // contents are not stored.
  if (aspect == kSpecial && d.scheme == Scheme::Equidistant) return StoreRegion(page, rec);
  rec.geo_meridian = lon;
  switch (aspect) {
    case kPolarNorth: rec.geo_flag = 1, rec.geo_lat0 = 90.0; break;
    case kPolarSouth: rec.geo_flag = 1, rec.geo_lat0 = -90.0; break;
    case kOblique: rec.geo_flag = 2, rec.geo_lat0 = lat; break;
    case kEquatorial: rec.geo_flag = 3, rec.geo_lat0 = 0.0; break;
    // Only the stereographic special aspect gets here, since kNone and the equidistant regions
    // have already returned.
    default: rec.geo_flag = 4, rec.geo_lat0 = lat; break;
  }
}

// The pages that end the wizard without the datum page put the record on
// the sphere: the orthographic page always, the azimuthal equidistant page
// when oblique or equatorial.
bool OnTheSphere(const AzimuthalDef& d, int aspect) {
  return d.scheme == Scheme::Orthographic ||
         (d.scheme == Scheme::Equidistant && (aspect == kOblique || aspect == kEquatorial));
}

// Nothing is written here until ReadRows has accepted both rows, so a refused entry does not leave
// the record half changed.
INT_PTR Next(HWND page, const AzimuthalDef& d) {
  GEO_REC* rec = ProjWizard_State.current;
  double values[2] = {};
  const int aspect = Aspects[Index(d)];
  if (!rec || !ReadRows(page, d.rows, 2, values)) return RefuseNext(page);
  SetProjName(*rec, d.name);
  rec->geo_proj_type = 2;
  // The orthographic page writes its code with an aspect only; without one
  // the record keeps its code, ellipsoid part included.
  if (aspect != kNone || d.scheme != Scheme::Orthographic) rec->geo_proj_code = d.family;
  StoreAspect(page, d, aspect, values[0], values[1], *rec);
  // Clearing the datum code also matters for the next visit: with a code left over,
  // AspectFromRecord would take an oblique or equatorial equidistant record for a region.
  if (OnTheSphere(d, aspect)) {
    rec->geo_radius = kSphereRadius;
    rec->datum_code = 0;
  }
  return PageAccept(page);
}

// Changes only the page's aspect and its controls; the record follows in Next. The code goes into
// Aspects before LayOut, which reads it from there.
bool AspectClick(HWND page, const AzimuthalDef& d, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return false;
  for (int i = 0; i < d.aspectCount; ++i) {
    if (d.aspects[i].id != LOWORD(wParam)) continue;
    Aspects[Index(d)] = d.aspects[i].code;
    LayOut(page, d);
    return true;
  }
  return false;
}

// Common body of the four page procedures. Colour messages are answered first, and a click goes to
// AspectClick only when the unit switch did not take it.
INT_PTR PageProcedure(const AzimuthalDef& d, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND)
    return HandleUnitSwitch(page, d.base, wParam, d.rows, 2) || AspectClick(page, d, wParam) ? TRUE : FALSE;
  return AnswerNotification(page, message, lParam, [&] { return Activate(page, d); }, [&] { return Next(page, d); });
}

// ParameterDialog sets `y`, which becomes the top of the groups added here. Their height of 176 -
// y puts the lower edge at 176 whatever the rows above take up.
plat::DialogTemplate Dialog(const AzimuthalDef& d) {
  int y = 0;
  plat::DialogTemplate t = ParameterDialog(d.title, d.base, d.rows, 2, nullptr, 0, &y);
  const bool equidistant = d.scheme == Scheme::Equidistant;
  const int width = equidistant ? 100 : 242;
  t.items.push_back({WC_BUTTON, "Aspect", -1, BS_GROUPBOX | WS_VISIBLE | WS_GROUP, 7, y, width, 176 - y});
  // WS_GROUP on the first button alone makes the radios one group. They are 13 units apart, so the
  // third sits at y + 36.
  for (int i = 0; i < d.aspectCount; ++i)
    t.items.push_back({WC_BUTTON, d.aspects[i].label, d.aspects[i].id, kRadio | (i == 0 ? WS_GROUP : 0), 16,
                       y + 10 + 13 * i, 84, 10});
  if (!equidistant) return t;
  t.items.push_back({WC_BUTTON, "Zone", -1, BS_GROUPBOX | WS_VISIBLE | WS_GROUP, 112, y, 137, 176 - y});
  // The regions start disabled; LayOut enables them for the special aspect. The count must match
  // kRegions.
  for (int i = 0; i < 8; ++i)
    t.items.push_back({WC_BUTTON, kRegions[i].label, kRegions[i].id, kRadio | WS_DISABLED | (i == 0 ? WS_GROUP : 0),
                       120, y + 9 + 8 * i, 124, 8});
  return t;
}

}  // namespace

void RegisterAspectDialogs() {
  for (const AzimuthalDef& d : kPages) plat::RegisterDialogTemplate(LLNE_Instance(), d.dialog, Dialog(d));
}

INT_PTR ProjPage_AzimuthalEquidistant(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPages[0], page, message, wParam, lParam);
}
INT_PTR ProjPage_LambertAzimuthal(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPages[1], page, message, wParam, lParam);
}
INT_PTR ProjPage_Orthographic(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPages[2], page, message, wParam, lParam);
}
INT_PTR ProjPage_Stereographic(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPages[3], page, message, wParam, lParam);
}

}  // namespace projtools
