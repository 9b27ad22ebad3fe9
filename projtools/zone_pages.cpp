// The zone pages: a United States state-plane zone of the 1927 or 1983
// datum (the wizard ends there), or a UTM zone and hemisphere (the datum
// page follows).
#include <cstdio>
#include <cstring>

#include "geodesy/geo_tables.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/wizard_dialogs.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

constexpr int kNad27 = 25;
constexpr int kNad83 = 147;
constexpr int kUtmZones = 60;

struct ZoneTable {
  const SPZONE_ENTRY* rows;
  int count;
};

ZoneTable TableOf(bool nad27) {
  return nad27 ? ZoneTable{StatePlane27_Zones, kStatePlane27Count} : ZoneTable{StatePlane83_Zones, kStatePlane83Count};
}

LRESULT List(HWND page, UINT message, WPARAM wParam, LPARAM lParam = 0) {
  return SendDlgItemMessage(page, kStatePlaneList, message, wParam, lParam);
}

void FillZones(HWND page, const ZoneTable& table) {
  List(page, LB_RESETCONTENT, 0);
  for (int i = 0; i < table.count; ++i) List(page, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table.rows[i].name));
}

// A record of type 1 does not count as state plane, whatever its family.
bool IsStatePlane(const GEO_REC& rec) {
  const int family = ProjFamily(rec.geo_proj_code);
  return rec.geo_proj_type != 1 && (family == 3000 || family == 3100 || family == 3200);
}

// Brings the page in line with the current record: the datum first, then that datum's zone list,
// then the record's zone in it. A missing record or one of another projection refuses the page
// before any control is touched.
INT_PTR ActivateStatePlane(HWND page) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec || !IsStatePlane(*rec)) return PageRefuse(page);
  const bool nad27 = rec->datum_code == kNad27;
  // A datum other than the two offered becomes the 1983 one in the record at once, so that record,
  // radio button and list agree.
  if (!nad27) rec->datum_code = kNad83;
  CheckRadioButton(page, kNad27Radio, kNad83Radio, nad27 ? kNad27Radio : kNad83Radio);
  const ZoneTable table = TableOf(nad27);
  FillZones(page, table);
  // Family and zone must both match a row. With no match, found stays -1, which makes LB_SETCURSEL
  // clear the selection.
  int found = -1;
  for (int i = 0; i < table.count && found < 0; ++i)
    if (table.rows[i].family == ProjFamily(rec->geo_proj_code) && table.rows[i].zone == rec->geo_zone) found = i;
  List(page, LB_SETCURSEL, static_cast<WPARAM>(found));
  PostWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
  return PageAccept(page);
}

// The other datum's table, keeping the zone whose text begins the same.
void SwitchDatum(HWND page, bool nad27) {
  // The selected text must be read before FillZones empties the list. LB_GETTEXTLEN leaves out the
  // terminator, so a length of 63 still fits; a longer text leaves noted empty and nothing is
  // selected afterwards.
  char noted[64] = {};
  const int item = SelectedItem(page, kStatePlaneList);
  if (item >= 0 && List(page, LB_GETTEXTLEN, static_cast<WPARAM>(item)) < 64)
    List(page, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(noted));
  FillZones(page, TableOf(nad27));
  // A start index of -1 searches the whole list. The new row must begin with all of the old text,
  // without regard to case; otherwise LB_ERR clears the selection.
  const LRESULT found =
      noted[0] ? List(page, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(noted)) : LB_ERR;
  List(page, LB_SETCURSEL, static_cast<WPARAM>(found));
}

INT_PTR FinishStatePlane(HWND page) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec) return PageRefuse(page);
  SetProjName(*rec, "State Plane");
  rec->geo_proj_type = 2;
  const bool nad27 = IsDlgButtonChecked(page, kNad27Radio) == BST_CHECKED;
  const ZoneTable table = TableOf(nad27);
  // The list index serves directly as the table row, so the list must keep the order in which
  // FillZones added the names.
  const int item = SelectedItem(page, kStatePlaneList);
  if (item < 0 || item >= table.count) {
    RefusalBeep();
    return PageRefuse(page);
  }
  // Datum, family and zone are written together, and only once a valid row is known.
  rec->geo_datum = nad27 ? 1927 : 1983;
  rec->datum_code = nad27 ? kNad27 : kNad83;
  rec->geo_proj_code = table.rows[item].family;
  rec->geo_zone = table.rows[item].zone;
  return PageAccept(page);
}

void FillUtmZones(HWND page) {
  // One stop for each of the five tabs in a row, in dialog units: zone number, western limit and
  // its letter, eastern limit and its letter.
  const int stops[] = {30, 104, 120, 176, 192};
  SendDlgItemMessage(page, kUtmList, LB_SETTABSTOPS, 5, reinterpret_cast<LPARAM>(stops));
  char line[64];
  for (int z = 1; z <= kUtmZones; ++z) {
    // Zones are six degrees wide and counted eastward from 180 W. Zone 1 runs from 180 W to 174 W,
    // zone 30 from 6 W to 0, zone 31 from 0 to 6 E and zone 60 from 174 E to 180 E.
    if (z <= 30)
      std::snprintf(line, sizeof line, "\t%4d\t%3d\tW\t%3d\tW", z, 180 - 6 * (z - 1), 174 - 6 * (z - 1));
    else
      std::snprintf(line, sizeof line, "\t%4d\t%3d\tE\t%3d\tE", z, 6 * (z - 31), 6 * (z - 30));
    SendDlgItemMessage(page, kUtmList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
}

INT_PTR ActivateUtm(HWND page) {
  const GEO_REC* rec = ProjWizard_State.current;
  if (!rec || rec->geo_proj_type == 1 || ProjFamily(rec->geo_proj_code) != 3500) return PageRefuse(page);
  const int zone = rec->geo_zone;
  // Zones 1 to 60 sit at list indexes 0 to 59; a zone outside that range leaves nothing selected.
  SendDlgItemMessage(page, kUtmList, LB_SETCURSEL, zone >= 1 && zone <= kUtmZones ? zone - 1 : -1, 0);
  // geo_y0 carries the hemisphere here: zero means north and any other value south. NextFromUtm
  // writes 0.0 or -1.0 to match.
  CheckRadioButton(page, kNorthRadio, kSouthRadio, rec->geo_y0 == 0.0 ? kNorthRadio : kSouthRadio);
  PostWizardButtons(page, PSWIZB_BACK | PSWIZB_NEXT);
  return PageAccept(page);
}

INT_PTR NextFromUtm(HWND page) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec) return PageRefuse(page);
  SetProjName(*rec, "Universal Transverse Mercator");
  rec->geo_proj_code = 3500;
  rec->geo_proj_type = 2;
  const int item = SelectedItem(page, kUtmList);
  if (item < 0 || item >= kUtmZones) {
    RefusalBeep();
    return PageRefuse(page);
  }
  rec->geo_zone = item + 1;
  rec->geo_y0 = IsDlgButtonChecked(page, kNorthRadio) == BST_CHECKED ? 0.0 : -1.0;
  return PageAccept(page);
}

}  // namespace

INT_PTR ProjPage_StatePlane(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    const int stops[] = {0, 120};
    List(page, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    return TRUE;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    // Other commands, such as a selection change in the list, are left unhandled. A radio click
    // changes only the list; the record gets its new datum when Finish is accepted.
    if (HIWORD(wParam) != BN_CLICKED || (id != kNad27Radio && id != kNad83Radio)) return FALSE;
    SwitchDatum(page, id == kNad27Radio);
    return TRUE;
  }
  return AnswerNotification(
      page, message, lParam, [&] { return ActivateStatePlane(page); }, [&] { return FinishStatePlane(page); });
}

INT_PTR ProjPage_UTM(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) {
    // The UTM rows do not depend on the record, so they are filled once here, whereas the
    // state-plane list is refilled at each activation.
    FillUtmZones(page);
    return TRUE;
  }
  return AnswerNotification(
      page, message, lParam, [&] { return ActivateUtm(page); }, [&] { return NextFromUtm(page); });
}

}  // namespace projtools
