// The twenty parameter pages without an aspect choice: one procedure driven
// by the page table.
#include <atomic>
#include <cmath>
#include <string>

#include "geodesy/llne_library.h"
#include "geodesy/projection.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/dialog_fields.h"
#include "projtools/param_pages.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

// Drives twenty wizard pages from one table, kPages, in which an entry names a page's dialog,
// family, rows and the GEO_REC fields behind them. RegisterParameterDialogs turns the entries into
// dialog templates, and small exported procedures pass their entry to PageProcedure. From there
// Activate copies the current record into the edits, and Next checks the angles, writes the record
// and lets StoreExtra add what the rows don't show. The record is shared through ProjWizard_State;
// the transverse Mercator scale factor lives apart from it in the global TM_Scale_Factor.
constexpr AngleKind Lat = AngleKind::Lat;
constexpr AngleKind Lon = AngleKind::Lon;
constexpr int kBackNext = PSWIZB_BACK | PSWIZB_NEXT;
constexpr int kBackFinish = PSWIZB_BACK | PSWIZB_FINISH;
constexpr int kGeodeticDatum1949 = 8;
// Used both for the table entry and for the first fill of the edit, so the scale factor is shown
// with the same precision in both.
constexpr int kScaleDecimals = 12;

constexpr const char* kCentralMeridian = "Central Meridian :";
constexpr const char* kStandardParallel = "Standard Parallel :";
constexpr const char* kXOrigin = "X-Axis Origin:";
constexpr const char* kYOrigin = "Y-Axis Origin:";
constexpr const char* kXCenter = "X-Axis Center :";
constexpr const char* kLatCenter = "Latitude of Center:";
constexpr const char* kFalseEasting = "False Easting  (meters)";
constexpr const char* kFalseNorthing = "False Northing  (meters)";
constexpr const char* kPerspective = "Height of Perspective (meters)";
constexpr const char* kCenterHeight = "Height Above Ellipsoid (meters)";

// Two standard parallels, the origin's meridian and latitude.
constexpr ParamPageDef Conic(const char* name, int dialog, int family, int b, PlainRow e = {}, PlainRow n = {}) {
  // Ids run on from b: b and b + 1 are the unit radios, and each angle row takes six, hence b + 2,
  // b + 8, b + 14 and b + 20. The first free id is b + 26, which is where Lambert Conformal puts
  // its plain rows (1401 + 26 = 1427). Default e and n have id 0, so plainCount gives 0.
  return {name, dialog, family, b,
          {{b + 2, Lat, "1st Standard Parallel :", offsetof(GEO_REC, geo_parallel1)},
           {b + 8, Lat, "2nd standard parallel :", offsetof(GEO_REC, geo_parallel2)},
           {b + 14, Lon, kXOrigin, offsetof(GEO_REC, geo_meridian)},
           {b + 20, Lat, kYOrigin, offsetof(GEO_REC, geo_y0)}},
          {e, n}, PageExtra::None, kBackNext};
}

// The central meridian alone, on a sphere.
constexpr ParamPageDef World(const char* name, int dialog, int family, int b, PageExtra extra = PageExtra::Sphere,
                             int buttons = kBackFinish) {
  // The default extra and buttons belong together: Sphere stores a datum code, so such a page ends
  // in Finish. Sinusoidal overrides both, leaving the datum alone and offering Next.
  return {name, dialog, family, b, {{b + 2, Lon, kCentralMeridian, offsetof(GEO_REC, geo_meridian)}}, {}, extra, buttons};
}

// A longitude row and a latitude row.
constexpr ParamPageDef TwoRows(const char* name, int dialog, int family, int b, const char* lonLabel,
                               const char* latLabel, RecField latField, PageExtra extra, int buttons) {
  // The longitude always goes to geo_meridian, while the field for the latitude depends on the
  // family: geo_parallel1, geo_y0 or geo_lat0.
  return {name, dialog, family, b,
          {{b + 2, Lon, lonLabel, offsetof(GEO_REC, geo_meridian)}, {b + 8, Lat, latLabel, latField}}, {}, extra, buttons};
}

// The order must match kPages, because the exported procedures pick their entry by these indexes.
// A new page needs its enumerator and its table entry at the same position.
enum PageIndex {
  kAlbers, kBonne, kCassini, kEckertIV, kEckertVI, kEquidistantConic, kEquidistantCylindrical,
  kPerspectiveTilted, kPerspectiveVertical, kGnomonic, kLambertConformal, kMercator, kMillerCylindrical,
  kModifiedPolyconic, kMollweide, kObliqueMercator, kPolyconic, kSinusoidal, kTransverseMercator,
  kVanDerGrinten, kPageCount
};

// Works on a copy and fills plains from index 0, replacing what was there. The list may hold at
// most kMaxPlainRows entries.
ParamPageDef WithPlains(ParamPageDef d, std::initializer_list<PlainRow> plains) {
  int i = 0;
  for (const PlainRow& p : plains) d.plains[i++] = p;
  return d;
}

// The same quantity can sit in different fields by family: false easting is geo_lat_line1 for
// Lambert Conformal, geo_parallel1 for Oblique Mercator and false_easting for Mercator. The scale
// factor must stay the last plain row of Transverse Mercator, since the code finds it at
// plainCount() - 1. Entries whose extra sets datum_code use Finish; the others use Next.
const ParamPageDef kPages[kPageCount] = {
    Conic("Albers Equal Area Conic", 102, 100, 1038),
    TwoRows("Bonne", 105, 400, 1101, kCentralMeridian, kStandardParallel, offsetof(GEO_REC, geo_parallel1), PageExtra::None, kBackNext),
    TwoRows("Cassini", 106, 500, 1121, kXOrigin, kYOrigin, offsetof(GEO_REC, geo_y0), PageExtra::None, kBackNext),
    World("Eckert IV", 108, 900, 1202),
    World("Eckert VI", 109, 1000, 1211),
    Conic("Equidistant Conic", 110, 700, 1271),
    TwoRows("Equidistant Cylindrical", 111, 800, 1301, kCentralMeridian, kStandardParallel, offsetof(GEO_REC, geo_parallel1),
            PageExtra::Sphere, kBackFinish),
    WithPlains(TwoRows("General Perspective Tilted", 112, 1100, 1321, kXCenter, kLatCenter, offsetof(GEO_REC, geo_lat0),
                       PageExtra::Radius, kBackNext),
               {{1335, "Azimuth of Upward Tilt:", offsetof(GEO_REC, geo_azimuth), 5},
                {1336, "Tilt of Plane:", offsetof(GEO_REC, geo_tilt), 5},
                {1337, kPerspective, offsetof(GEO_REC, geo_perspective), 8},
                {1338, kCenterHeight, offsetof(GEO_REC, geo_center_height), 8}}),
    WithPlains(TwoRows("General Perspective Vertical", 113, 1200, 1341, kXCenter, kLatCenter, offsetof(GEO_REC, geo_lat0),
                       PageExtra::Radius, kBackNext),
               {{1355, kPerspective, offsetof(GEO_REC, geo_perspective), 8},
                {1356, kCenterHeight, offsetof(GEO_REC, geo_center_height), 8}}),
    TwoRows("Gnomonic", 114, 1300, 1361, kXCenter, kLatCenter, offsetof(GEO_REC, geo_lat0), PageExtra::Sphere, kBackFinish),
    Conic("Lambert Conformal Conic", 117, 1600, 1401, {1427, kFalseEasting, offsetof(GEO_REC, geo_lat_line1), 8},
          {1428, kFalseNorthing, offsetof(GEO_REC, geo_lat_line2), 8}),
    WithPlains(TwoRows("Mercator", 119, 1800, 1431, kCentralMeridian, kStandardParallel, offsetof(GEO_REC, geo_parallel1),
                       PageExtra::None, kBackNext),
               {{1445, kFalseEasting, offsetof(GEO_REC, false_easting), 8}, {1446, kFalseNorthing, offsetof(GEO_REC, false_northing), 8}}),
    World("Miller Cylindrical", 120, 1900, 1451),
    TwoRows("Modified Polyconic", 122, 2100, 1461, kCentralMeridian, kLatCenter, offsetof(GEO_REC, geo_lat0),
            PageExtra::ModifiedPolyconic, kBackFinish),
    World("Mollweide", 125, 2500, 1491),
    {"Oblique Mercator", 127, 2600, 1511,
     {{1513, Lon, "1st Central Line Longitude :", offsetof(GEO_REC, geo_lon_line1)},
      {1519, Lon, "2nd Central Line Longitude :", offsetof(GEO_REC, geo_lon_line2)},
      {1525, Lat, "1st Central Line Latitude :", offsetof(GEO_REC, geo_lat_line1)},
      {1531, Lat, "2nd Central Line Latitude :", offsetof(GEO_REC, geo_lat_line2)},
      {1537, Lat, kLatCenter, offsetof(GEO_REC, geo_lat0)}},
     {{1543, kFalseEasting, offsetof(GEO_REC, geo_parallel1), 8}, {1544, kFalseNorthing, offsetof(GEO_REC, geo_parallel2), 8}},
     PageExtra::None, kBackNext},
    TwoRows("Polyconic", 129, 2800, 1571, kXOrigin, kYOrigin, offsetof(GEO_REC, geo_y0), PageExtra::None, kBackNext),
    World("Sinusoidal", 130, 2900, 1591, PageExtra::None, kBackNext),
    WithPlains(TwoRows("Transverse Mercator", 133, 3400, 1631, "Longitude Origin:", "Latitude Origin:",
                       offsetof(GEO_REC, geo_y0), PageExtra::TransverseMercator, kBackNext),
               {{1645, kFalseEasting, offsetof(GEO_REC, false_easting), 8},
                {1646, kFalseNorthing, offsetof(GEO_REC, false_northing), 8},
                {1647, "Scale Factor", kNoField, kScaleDecimals}}),
    World("Van der Grinten", 135, 3600, 1661),
};

// TM_Scale_Factor is an ordinary double, so reads here and the write in StoreExtra both go through
// atomic_ref to keep an access from seeing half a value.
double ScaleFactor() { return std::atomic_ref<double>(TM_Scale_Factor).load(); }

// The meridian of true length of a modified polyconic sheet centred on
// latitude lat0 and meridian m: 2, 4 or 8 degrees east of it by the sheet's
// band. Sheets whose edge lies on a band limit take the band the projection
// puts them in; beyond 84 degrees the stored value stays.
double TrueLengthMeridian(double m, double lat0, double kept) {
  // The two edges of a sheet four degrees high, the same values StoreExtra puts in geo_parallel1
  // and geo_parallel2.
  const double p1 = lat0 + 2.0;
  const double p2 = lat0 - 2.0;
  const double a = std::fabs(p1);
  // The first three tests are strict, so an edge exactly on 60, 76 or 84 falls through to the
  // inclusive tests below. For lat0 = 50 the edges are 52 and 48 and the result is m + 2; for lat0
  // = 62 the edge 64 gives m + 4.
  if (p1 < 60.0 && p2 > -60.0) return m + 2.0;
  if (a > 60.0 && a < 76.0) return m + 4.0;
  if (a > 76.0 && a < 84.0) return m + 8.0;
  // Takes the sheets that touch 60 from the equator's side: lat0 = 58 has p1 = 60 and p2 = 56,
  // which gives m + 2.
  if (p1 <= 60.0 && p2 >= -60.0) return m + 2.0;
  // For lat0 = 74, p1 = 76 fails both strict band tests, and p2 = 72 brings it here for m + 4. In
  // the same way lat0 = 82 has p1 = 84 and p2 = 80 and gets m + 8 from the next line.
  if (a <= 76.0 && std::fabs(p2) >= 60.0) return m + 4.0;
  if (a <= 84.0 && std::fabs(p2) >= 76.0) return m + 8.0;
  return kept;
}

INT_PTR Activate(HWND page, const ParamPageDef& d) {
  // A record of another family, a type 1 record or no record at all refuses activation before any
  // control is touched.
  const GEO_REC* rec = FamilyRecord(d.family);
  if (!rec) return PageRefuse(page);
  const int mode = ProjWizard_State.angle_mode;
  ShowUnits(page, d.base, d.rows, d.rowCount(), mode);
  FillRows(page, d.rows, d.rowCount(), mode, *rec);
  // The scale factor has no record field, so it is skipped here; its edit keeps what WM_INITDIALOG
  // or the user put in it when the page is entered again.
  for (int i = 0; i < d.plainCount(); ++i)
    if (d.plains[i].field != kNoField) Dlg_Set_Double(page, d.plains[i].id, GetField(*rec, d.plains[i].field), d.plains[i].decimals);
  PostWizardButtons(page, d.buttons);
  return PageAccept(page);
}

// Must run after the rows are stored, because the modified polyconic case computes from the new
// geo_lat0 and geo_meridian.
void StoreExtra(const ParamPageDef& d, GEO_REC& rec, double scale) {
  switch (d.extra) {
    case PageExtra::Sphere:
      rec.geo_radius = kSphereRadius;
      rec.datum_code = 0;
      break;
    case PageExtra::Radius:
      rec.geo_radius = kSphereRadius;
      break;
    case PageExtra::ModifiedPolyconic:
      // With latitude 46 and meridian 10 this stores parallels 48 and 44 and a true-length
      // meridian of 12.
      rec.geo_parallel1 = rec.geo_lat0 + 2.0;
      rec.geo_parallel2 = rec.geo_lat0 - 2.0;
      rec.geo_lon_line1 = TrueLengthMeridian(rec.geo_meridian, rec.geo_lat0, rec.geo_lon_line1);
      rec.datum_code = kGeodeticDatum1949;
      break;
    case PageExtra::TransverseMercator:
      std::atomic_ref<double>(TM_Scale_Factor).store(scale);
      break;
    case PageExtra::None:
      break;
  }
}

INT_PTR Next(HWND page, const ParamPageDef& d) {
  GEO_REC* rec = ProjWizard_State.current;
  double values[kMaxAngleRows] = {};
  // All angle rows are checked before the first write, so a refused Next leaves the record as it
  // was. values has room for the largest page, whatever rowCount() is.
  if (!rec || !ReadRows(page, d.rows, d.rowCount(), values)) return RefuseNext(page);
  // Plain values are taken as they read, the scale factor too: an empty or
  // non-numeric edit stores 0.0.
  const double scale =
      d.extra == PageExtra::TransverseMercator ? Dlg_Get_Double(page, d.plains[d.plainCount() - 1].id, nullptr) : 0.0;
  SetProjName(*rec, d.name);
  rec->geo_proj_type = 2;
  // The family is a multiple of 100, so any last two digits of an earlier code are dropped.
  rec->geo_proj_code = d.family;
  for (int i = 0; i < d.rowCount(); ++i) SetField(*rec, d.rows[i].field, values[i]);
  // Unlike the angles, these are read after the record has begun to change, which works because
  // they cannot refuse the page.
  for (int i = 0; i < d.plainCount(); ++i)
    if (d.plains[i].field != kNoField) SetField(*rec, d.plains[i].field, Dlg_Get_Double(page, d.plains[i].id, nullptr));
  StoreExtra(d, *rec, scale);
  return PageAccept(page);
}

INT_PTR PageProcedure(const ParamPageDef& d, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Colour messages come first because their answer is returned as it is, not as TRUE or FALSE.
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    // The scale factor is loaded once, when the dialog is created, while record values are loaded
    // on each activation.
    if (d.extra == PageExtra::TransverseMercator)
      Dlg_Set_Double(page, d.plains[d.plainCount() - 1].id, ScaleFactor(), kScaleDecimals);
    return TRUE;
  }
  if (message == WM_COMMAND) return HandleUnitSwitch(page, d.base, wParam, d.rows, d.rowCount()) ? TRUE : FALSE;
  return AnswerNotification(page, message, lParam, [&] { return Activate(page, d); }, [&] { return Next(page, d); });
}

}  // namespace

void RegisterParameterDialogs() {
  for (const ParamPageDef& d : kPages) {
    // The template is built from title.c_str(), so the strings are static to keep that pointer
    // valid after this function returns. The entry's offset in kPages selects its slot.
    static std::string titles[kPageCount];
    std::string& title = titles[&d - kPages];
    title = std::string(d.name) + " Parameters";
    int bottom = 0;
    plat::RegisterDialogTemplate(
        LLNE_Instance(), d.dialog,
        ParameterDialog(title.c_str(), d.base, d.rows, d.rowCount(), d.plains, d.plainCount(), &bottom));
  }
}

// A dialog procedure has a fixed signature with no place for a table entry, so each page gets its
// own function that binds one.
#define KRV_PARAMETER_PAGE(procedure, index)                                  \
  INT_PTR procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) { \
    return PageProcedure(kPages[index], page, message, wParam, lParam);      \
  }

KRV_PARAMETER_PAGE(ProjPage_Albers, kAlbers)
KRV_PARAMETER_PAGE(ProjPage_Bonne, kBonne)
KRV_PARAMETER_PAGE(ProjPage_Cassini, kCassini)
KRV_PARAMETER_PAGE(ProjPage_EckertIV, kEckertIV)
KRV_PARAMETER_PAGE(ProjPage_EckertVI, kEckertVI)
KRV_PARAMETER_PAGE(ProjPage_EquidistantConic, kEquidistantConic)
KRV_PARAMETER_PAGE(ProjPage_EquidistantCylindrical, kEquidistantCylindrical)
KRV_PARAMETER_PAGE(ProjPage_PerspectiveTilted, kPerspectiveTilted)
KRV_PARAMETER_PAGE(ProjPage_PerspectiveVertical, kPerspectiveVertical)
KRV_PARAMETER_PAGE(ProjPage_Gnomonic, kGnomonic)
KRV_PARAMETER_PAGE(ProjPage_LambertConformal, kLambertConformal)
KRV_PARAMETER_PAGE(ProjPage_Mercator, kMercator)
KRV_PARAMETER_PAGE(ProjPage_MillerCylindrical, kMillerCylindrical)
KRV_PARAMETER_PAGE(ProjPage_ModifiedPolyconic, kModifiedPolyconic)
KRV_PARAMETER_PAGE(ProjPage_Mollweide, kMollweide)
KRV_PARAMETER_PAGE(ProjPage_ObliqueMercator, kObliqueMercator)
KRV_PARAMETER_PAGE(ProjPage_Polyconic, kPolyconic)
KRV_PARAMETER_PAGE(ProjPage_Sinusoidal, kSinusoidal)
KRV_PARAMETER_PAGE(ProjPage_TransverseMercator, kTransverseMercator)
KRV_PARAMETER_PAGE(ProjPage_VanDerGrinten, kVanDerGrinten)

#undef KRV_PARAMETER_PAGE

}  // namespace projtools
