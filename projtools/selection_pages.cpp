// The first and the last page of the wizard: the projection catalog, whose
// Next makes the chosen family's template the current record, and the datum
// list, whose Finish completes the projection code with the datum's ellipse.
#include <cmath>
#include <cstring>
#include <iterator>

#include "geodesy/datum_internal.h"
#include "geodesy/geo_tables.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/dialog_fields.h"
#include "projtools/wizard_dialogs.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {

// Handles two dialog pages that share ProjWizard_State: a list of projection families and a list
// of datums. Each dialog procedure answers colour messages first, fills its list on WM_INITDIALOG,
// and hands notifications to an activate function, which selects the row matching the current
// record, and a leave function, which refuses with a beep when nothing usable is selected. Leaving
// the catalog points current at a template slot; leaving the datum list writes code, datum and
// radius through that pointer. A datum is accepted only while current is set.
const PROJ_CATALOG_ENTRY Proj_Catalog[kProjCatalogCount] = {
    {100, "Albers Equal Area Conic"},
    {200, "Azimuthal Equidistant"},
    {300, "Bipolar Oblique Conic Conformal"},
    {400, "Bonne"},
    {500, "Cassini"},
    {600, "Cylindrical Equal Area"},
    {900, "Eckert IV"},
    {1000, "Eckert VI"},
    {700, "Equidistant Conic"},
    {800, "Equidistant Cylindrical"},
    {1100, "General Perspective Tilted"},
    {1200, "General Perspective Vertical"},
    {1300, "Gnomonic"},
    {1400, "GS50 (50 State) Stereographic"},
    {1500, "Lambert Azimuthal Equal Area"},
    {1600, "Lambert Conformal Conic"},
    {3700, "Lambert I   North"},
    {4700, "Lambert I   Carto"},
    {3800, "Lambert II  Centre"},
    {4100, "Lambert II  Carto"},
    {3900, "Lambert III Sud"},
    {4800, "Lambert III Carto"},
    {4000, "Lambert IV  Corse"},
    {4900, "Lambert IV  Carto"},
    {1700, "Lee Oblated Stereographic"},
    {1800, "Mercator"},
    {1900, "Miller Cylindrical"},
    {2000, "Miller Oblated Stereographic"},
    {2100, "Modified Polyconic"},
    {2200, "Modified Stereographic Conformal"},
    {2400, "Modified Transverse Mercator"},
    {2500, "Mollweide"},
    {0, "Not Projected (Longitude,Latitude)"},
    {2600, "Oblique Mercator"},
    {2700, "Orthographic"},
    {4300, "Osgb East Projection and Datum"},
    {4400, "Osgb South Projection and Datum"},
    {4500, "Osgb West Projection and Datum"},
    {2800, "Polyconic"},
    {4200, "RD Projection"},
    {2900, "Sinusoidal"},
    {3000, "State Plane"},
    {3300, "Stereographic"},
    {3400, "Transverse Mercator"},
    {3500, "Universal Transverse Mercator"},
    {3600, "Van der Grinten"},
};

// The datums offered when only UTM is.
bool ProjPage_DatumInSubset(int code) {
  // Takes 38 codes: 28 in these ranges and the ten listed below. Codes 0 and 20 are outside, so
  // with only UTM offered neither the sphere nor the user's datum can be picked, and the edits
  // stay closed.
  if ((code >= 1 && code <= 8) || (code >= 13 && code <= 19) || (code >= 27 && code <= 31) ||
      (code >= 33 && code <= 36) || (code >= 38 && code <= 41))
    return true;
  for (int listed : {10, 11, 21, 22, 25, 46, 47, 60, 101, 147})
    if (code == listed) return true;
  return false;
}

namespace {

constexpr int kUserDatum = 20;
constexpr int kSphereDatum = 0;
constexpr double kSphereRadius = 6378137.0;

LRESULT ListMessage(HWND page, int list, UINT message, WPARAM wParam, LPARAM lParam = 0) {
  return SendDlgItemMessage(page, list, message, wParam, lParam);
}

// ---- projection selection ------------------------------------------------------

void FillCatalog(HWND page) {
  const int options = ProjWizard_State.options;
  for (const PROJ_CATALOG_ENTRY& row : Proj_Catalog) {
    if ((options & kHideNotProjected) && row.code == 0) continue;
    if ((options & kUtmOnly) && row.code != 3500) continue;
    ListMessage(page, kProjectionList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
  }
}

INT_PTR ActivateCatalog(HWND page) {
  const GEO_REC* current = ProjWizard_State.current;
  const int key = current ? ProjFamilyKey(current->geo_proj_code) : -1;
  LRESULT item = LB_ERR;
  for (const PROJ_CATALOG_ENTRY& row : Proj_Catalog) {
    if (row.code != key) continue;
    // The row is searched by its text because skipped rows make the list index differ from the
    // catalog index. LB_FINDSTRING matches the beginning of an item, from the top for -1, which is
    // enough as no catalog name begins another. A family the options left out gives LB_ERR, and
    // LB_SETCURSEL then clears the selection.
    item = ListMessage(page, kProjectionList, LB_FINDSTRING, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(row.name));
    break;
  }
  ListMessage(page, kProjectionList, LB_SETCURSEL, static_cast<WPARAM>(item));
  PostWizardButtons(page, PSWIZB_NEXT);
  return PageAccept(page);
}

INT_PTR NextFromCatalog(HWND page) {
  const int item = SelectedItem(page, kProjectionList);
  char text[64] = {};
  // Copies the text only when it has at most 63 characters, leaving room for the terminator;
  // otherwise text stays empty and matches no row.
  if (item >= 0 && ListMessage(page, kProjectionList, LB_GETTEXTLEN, static_cast<WPARAM>(item)) < 64)
    ListMessage(page, kProjectionList, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
  for (const PROJ_CATALOG_ENTRY& row : Proj_Catalog) {
    if (item < 0 || std::strcmp(row.name, text) != 0) continue;
    // The slot is looked up before current changes, so a family without a template ends in the
    // refusal with the old record still current.
    GEO_REC* slot = FindTemplateSlot(row.code);
    if (!slot) break;
    ProjWizard_State.current = slot;
    return PageAccept(page);
  }
  RefusalBeep();
  return PageRefuse(page);
}

// ---- datum selection -------------------------------------------------------------

struct DatumValues {
  double a, b;
  double shift[7];  // Tx, Ty, Tz, Rx, Ry, Rz, scale
};

// Gets the numbers for a code from one of three sources: constants for the sphere, the record for
// the user's datum, Datum_Params for the others. Codes 101, 102 and 147 borrow the rows of 3, 47
// and 47, while datum_code keeps the code that was picked.
DatumValues ValuesOf(int code, const GEO_REC& rec) {
  if (code == kSphereDatum) return {kSphereRadius, kSphereRadius, {}};
  if (code == kUserDatum)
    return {rec.major_axis, rec.minor_axis,
            {rec.translation_tx, rec.translation_ty, rec.translation_tz, rec.rotation_rx, rec.rotation_ry,
             rec.rotation_rz, rec.scale_factor_ppm}};
  if (code == 101) code = 3;
  if (code == 102 || code == 147) code = 47;
  const int row = llne::DatumRow(code);
  const DatumParamsTable& p = Datum_Params;
  return {p.a[row], p.b[row], {p.dx[row], p.dy[row], p.dz[row], p.rx[row], p.ry[row], p.rz[row], p.scale[row]}};
}

void EnableUserDatum(HWND page, bool enable) {
  for (int id = kDatumMajorAxis; id <= kDatumScale; ++id) EnableWindow(GetDlgItem(page, id), enable ? TRUE : FALSE);
}

}  // namespace

void ProjPage_EnableUserDatum(HWND page) { EnableUserDatum(page, true); }
void ProjPage_DisableUserDatum(HWND page) { EnableUserDatum(page, false); }

// Puts a datum's values into the edits without touching the record; with no current record the
// user's datum shows zeros. The axes become a major axis and an inverse flattening: 6378137 and
// 6356752.3142 differ by 21384.6858, which gives about 298.257. Equal axes would divide by zero,
// hence the separate case.
void ProjPage_ShowDatum(HWND page, int code) {
  const GEO_REC empty{};
  const GEO_REC& rec = ProjWizard_State.current ? *ProjWizard_State.current : empty;
  const DatumValues v = ValuesOf(code, rec);
  // The inverse flattening; 0 stands for a sphere.
  const double inverse = v.a != v.b ? v.a / (v.a - v.b) : 0.0;
  Dlg_Set_Double(page, kDatumMajorAxis, v.a, 8);
  Dlg_Set_Double(page, kDatumInvFlattening, inverse, 8);
  for (int i = 0; i < 6; ++i) Dlg_Set_Double(page, kDatumTx + i, v.shift[i], 4);
  Dlg_Set_Double(page, kDatumScale, v.shift[6], 8);
}

// Takes the edits back into the current record, which must be set. The major axis is read first
// because the minor one is computed from it: 6378137 with an inverse flattening of 300 gives
// 6378137 * (1 - 1/300), about 6356876.54.
void ProjPage_ReadUserDatum(HWND page) {
  GEO_REC& rec = *ProjWizard_State.current;
  rec.major_axis = Dlg_Get_Double(page, kDatumMajorAxis, nullptr);
  // An inverse flattening of 0 is the sphere the page shows for equal axes.
  const double inverse = Dlg_Get_Double(page, kDatumInvFlattening, nullptr);
  rec.minor_axis = inverse == 0.0 ? rec.major_axis : (1.0 - 1.0 / inverse) * rec.major_axis;
  double* shifts[] = {&rec.translation_tx, &rec.translation_ty, &rec.translation_tz, &rec.rotation_rx,
                      &rec.rotation_ry, &rec.rotation_rz, &rec.scale_factor_ppm};
  // The array order has to follow the edit ids. Index 6 is the scale, so kDatumScale must equal
  // kDatumTx + 6.
  for (int i = 0; i < 7; ++i) *shifts[i] = Dlg_Get_Double(page, kDatumTx + i, nullptr);
}

namespace {

void FillDatums(HWND page) {
  for (int row = 0; row < kDatumCount; ++row) {
    if ((ProjWizard_State.options & kUtmOnly) && !ProjPage_DatumInSubset(Datum_Table[row].code)) continue;
    const LRESULT item =
        ListMessage(page, kDatumList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Datum_Table[row].name));
    // The Datum_Table row travels as item data, since the item index stops matching it once the
    // subset filter skips rows. A failed add returns a negative item and gets no data.
    if (item >= 0) ListMessage(page, kDatumList, LB_SETITEMDATA, static_cast<WPARAM>(item), row);
  }
}

// The Datum_Table row of a list item, -1 for none.
int RowOf(HWND page, int item) {
  if (item < 0) return -1;
  const LRESULT row = ListMessage(page, kDatumList, LB_GETITEMDATA, static_cast<WPARAM>(item));
  return row >= 0 && row < kDatumCount ? static_cast<int>(row) : -1;
}

// The edits follow the selected datum: its values, open only for the user's.
void ShowSelectedDatum(HWND page) {
  const int row = RowOf(page, SelectedItem(page, kDatumList));
  if (row < 0) {
    for (int id = kDatumMajorAxis; id <= kDatumScale; ++id) SetDlgItemText(page, id, "");
    ProjPage_DisableUserDatum(page);
    return;
  }
  const int code = Datum_Table[row].code;
  EnableUserDatum(page, code == kUserDatum);
  ProjPage_ShowDatum(page, code);
}

INT_PTR ActivateDatums(HWND page) {
  const int wanted = ProjWizard_State.current ? ProjWizard_State.current->datum_code : -1;
  const int count = static_cast<int>(ListMessage(page, kDatumList, LB_GETCOUNT, 0));
  int found = -1;
  // Stops at the first item with the record's datum code. When the filter left that datum out,
  // found stays -1, the selection is cleared, and Finish is refused until the user picks one.
  for (int item = 0; item < count && found < 0; ++item) {
    const int row = RowOf(page, item);
    if (row >= 0 && Datum_Table[row].code == wanted) found = item;
  }
  ListMessage(page, kDatumList, LB_SETCURSEL, static_cast<WPARAM>(found));
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the edits have to be refreshed here.
  ShowSelectedDatum(page);
  PostWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
  return PageAccept(page);
}

INT_PTR FinishDatum(HWND page) {
  const int row = RowOf(page, SelectedItem(page, kDatumList));
  if (row < 0 || !ProjWizard_State.current) {
    RefusalBeep();
    return PageRefuse(page);
  }
  GEO_REC& rec = *ProjWizard_State.current;
  const DATUM_ENTRY& datum = Datum_Table[row];
  // The ellipse part is set, not added, so a second Finish gives the same code.
  rec.geo_proj_code = ProjFamily(rec.geo_proj_code) + datum.ellipse;
  rec.datum_code = datum.code;
  // For the other datums the record's own axes and shifts keep their earlier values.
  if (datum.code == kUserDatum) ProjPage_ReadUserDatum(page);
  // The general perspective families keep the radius their pages wrote.
  const int family = ProjFamily(rec.geo_proj_code) / 100;
  // The sphere sets the radius for every family, 11 and 12 included. With another datum, 3400 gets
  // 0.0 while 1100 and 1200 keep theirs.
  if (datum.code == kSphereDatum)
    rec.geo_radius = kSphereRadius;
  else if (family != 11 && family != 12)
    rec.geo_radius = 0.0;
  return PageAccept(page);
}

}  // namespace

INT_PTR ProjPage_SelectProjection(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    FillCatalog(page);
    return TRUE;
  }
  return AnswerNotification(
      page, message, lParam, [&] { return ActivateCatalog(page); }, [&] { return NextFromCatalog(page); });
}

INT_PTR ProjPage_SelectDatum(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    FillDatums(page);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    // A double click counts as a plain selection: it updates the edits and does not finish the
    // wizard.
    if (LOWORD(wParam) != kDatumList || (HIWORD(wParam) != LBN_SELCHANGE && HIWORD(wParam) != LBN_DBLCLK))
      return FALSE;
    PostWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
    ShowSelectedDatum(page);
    return TRUE;
  }
  return AnswerNotification(
      page, message, lParam, [&] { return ActivateDatums(page); }, [&] { return FinishDatum(page); });
}

}  // namespace projtools
