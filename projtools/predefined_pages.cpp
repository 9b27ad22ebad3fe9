// The predefined pages: projections whose parameters are fixed (national
// grids, oblated and bipolar projections) or a choice of two variants. One
// procedure serves them all from the member table; "Not Projected" and RD
// write their record while refusing activation, so that the walk goes on to
// the datum page.
#include <cmath>
#include <limits>

#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/wizard_dialogs.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

// Writes ready-made projection records from the table kMembers, with no parameters for the user to
// type. A page's procedure passes its Member to PredefinedPage, where Activate decides by kind and
// family whether the page applies and Finish writes the record through WriteMember. Not Projected
// and RD do their writing in Activate and are then refused. All work on ProjWizard_State.current,
// and a field set to kKeep, a NaN, leaves the record's own value in place.
constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();
constexpr double kSphere = 6378137.0;

// Values written into the record; kKeep leaves a field as the template held it.
struct Fields {
  double radius = kKeep;
  double meridian = kKeep;
  double lat0 = kKeep;
  double parallel1 = kKeep;
  double parallel2 = kKeep;
  double y0 = kKeep;
  double lat_line1 = kKeep;  // a Lambert zone's false easting
  double lat_line2 = kKeep;  // a Lambert zone's false northing
  double false_easting = kKeep;
  double false_northing = kKeep;
};

enum class Kind {
  Fixed,         // accepts its family; Finish writes the fields
  Region,        // Modified Stereographic Conformal: Alaska or continental
  Map,           // Modified Transverse Mercator: map B or E
  NotProjected,  // writes a geographic record and refuses
  Rd,            // writes the RD record and refuses
};

// family is what the page accepts and code is what it writes, and they can differ: Lambert I North
// accepts the 3700 family and stores 3708.
struct Member {
  Kind kind;
  int family;  // (code / 100) * 100 the page accepts
  const char* name;
  int code;
  int datum;  // -1: left to the datum page
  Fields fields;
};

constexpr double kLambertMeridian = 2.3372291694444445;

// The false origin goes into geo_lat_line1 and geo_lat_line2, as on the Lambert Conformal Conic
// page. false_easting and false_northing stay kKeep, so the record's values there survive.
constexpr Fields Lambert(double p1, double p2, double y0, double falseNorthing, double falseEasting = 600000.0) {
  Fields f;
  f.parallel1 = p1;
  f.parallel2 = p2;
  f.meridian = kLambertMeridian;
  f.y0 = y0;
  f.lat_line1 = falseEasting;
  f.lat_line2 = falseNorthing;
  return f;
}
constexpr Fields LambertI(double fn) { return Lambert(48.598526559722224, 50.3959080125, 49.5, fn); }
constexpr Fields LambertII(double fn) { return Lambert(45.89891898916667, 47.69601449666666, 46.8, fn); }
constexpr Fields LambertIII(double fn) { return Lambert(43.19928759166666, 44.99609746638889, 44.1, fn); }
constexpr Fields LambertIV(double fn) { return Lambert(41.56038784333333, 42.76766346472222, 42.165, fn, 234.358); }

// Shared by the East, South and West entries, which differ only in name, family, code and datum.
// The zero parallels are real values and overwrite what the record held.
constexpr Fields Osgb() {
  Fields f;
  f.parallel1 = 0.0;
  f.parallel2 = 0.0;
  f.meridian = -2.0;
  f.y0 = 49.0;
  f.false_easting = 400000.0;
  f.false_northing = -100000.0;
  return f;
}

// Passing kKeep as the radius keeps the record's radius, as GS50 and the Alaska variant do.
constexpr Fields Oblated(double radius, double meridian, double lat0) {
  Fields f;
  f.radius = radius;
  f.meridian = meridian;
  f.lat0 = lat0;
  return f;
}

constexpr Fields Rd() {
  Fields f;
  f.parallel1 = 0.0;
  f.parallel2 = 0.0;
  f.meridian = 5.387638889;
  f.y0 = 52.156160556;
  f.false_easting = 155000.0;
  f.false_northing = 463000.0;
  return f;
}

constexpr Fields SphereOnly() {
  Fields f;
  f.radius = kSphere;
  return f;
}

// The order must match kMembers, since the page procedures index the table with these names.
enum MemberIndex {
  kBipolar, kGs50, kLee, kMillerOblated, kModifiedStereographic, kModifiedTm, kNotProjected,
  kLambertINorth, kLambertIICentre, kLambertIIISud, kLambertIVCorse,
  kLambertICarto, kLambertIICarto, kLambertIIICarto, kLambertIVCarto,
  kRd, kOsgbEast, kOsgbSouth, kOsgbWest, kMemberCount
};

// The Region entry has no fields because RegionVariant supplies them. The Map entry has none
// either, so that page changes only name, type, code, datum and geo_flag. RD is the one entry with
// datum -1.
const Member kMembers[kMemberCount] = {
    {Kind::Fixed, 300, "Bipolar Oblique Conic Conformal", 300, 0, SphereOnly()},
    {Kind::Fixed, 1400, "GS50 (50 State) Stereographic", 1400, 25, Oblated(kKeep, -120.0, 45.0)},
    {Kind::Fixed, 1700, "Lee Oblated Stereographic", 1700, 0, Oblated(kSphere, -165.0, -10.0)},
    {Kind::Fixed, 2000, "Miller Oblated Stereographic", 2000, 0, Oblated(kSphere, 20.0, 18.0)},
    {Kind::Region, 2200, "Modified Stereographic Conformal", 2300, 25, {}},
    {Kind::Map, 2400, "Modified Transverse Mercator", 2400, 25, {}},
    {Kind::NotProjected, 0, "Not Projected (Longitude,Latitude)", 0, 47, {}},
    {Kind::Fixed, 3700, "Lambert I   North", 3708, 50, LambertI(200000.0)},
    {Kind::Fixed, 3800, "Lambert II  Centre", 3808, 50, LambertII(200000.0)},
    {Kind::Fixed, 3900, "Lambert III Sud", 3908, 50, LambertIII(200000.0)},
    {Kind::Fixed, 4000, "Lambert IV  Corse", 4008, 50, LambertIV(185861.369)},
    {Kind::Fixed, 4700, "Lambert I   Carto", 4708, 50, LambertI(1200000.0)},
    {Kind::Fixed, 4100, "Lambert II  Carto", 4108, 50, LambertII(2200000.0)},
    {Kind::Fixed, 4800, "Lambert III Carto", 4808, 50, LambertIII(3200000.0)},
    {Kind::Fixed, 4900, "Lambert IV  Carto", 4908, 50, LambertIV(4185861.369)},
    {Kind::Rd, 4200, "RD Projection", 4200, -1, Rd()},
    {Kind::Fixed, 4300, "Osgb East Projection and Datum", 4309, 53, Osgb()},
    {Kind::Fixed, 4400, "Osgb South Projection and Datum", 4409, 54, Osgb()},
    {Kind::Fixed, 4500, "Osgb West Projection and Datum", 4509, 55, Osgb()},
};

void Put(double& field, double value) {
  // NaN compares unequal even to itself, so the test needs isnan; 0.0 is an ordinary value and is
  // written.
  if (!std::isnan(value)) field = value;
}

void WriteFields(GEO_REC& rec, const Fields& f) {
  Put(rec.geo_radius, f.radius);
  Put(rec.geo_meridian, f.meridian);
  Put(rec.geo_lat0, f.lat0);
  Put(rec.geo_parallel1, f.parallel1);
  Put(rec.geo_parallel2, f.parallel2);
  Put(rec.geo_y0, f.y0);
  Put(rec.geo_lat_line1, f.lat_line1);
  Put(rec.geo_lat_line2, f.lat_line2);
  Put(rec.false_easting, f.false_easting);
  Put(rec.false_northing, f.false_northing);
}

// The record of a member: name, type, code, datum and fields.
void WriteMember(GEO_REC& rec, const Member& m, int type = 2) {
  SetProjName(rec, m.name);
  rec.geo_proj_type = type;
  rec.geo_proj_code = m.code;
  // A negative datum leaves datum_code untouched, while 0 is a code of its own and is stored.
  if (m.datum >= 0) rec.datum_code = m.datum;
  WriteFields(rec, m.fields);
}

// The variant the Modified Stereographic Conformal page has checked.
Member RegionVariant(HWND page, const Member& m) {
  // The table is const, so the variant is made on a copy. The entry already holds Alaska's code
  // 2300 and datum 25, and only the continental branch has to replace them, with 2200 and 0.
  Member v = m;
  if (IsDlgButtonChecked(page, kAlaskaRadio) == BST_CHECKED) {
    v.fields = Oblated(kKeep, -152.0, 64.0);
  } else {
    v.code = 2200;
    v.datum = 0;
    v.fields = Oblated(kSphere, -96.0, 39.0);
  }
  return v;
}

// Runs each time the wizard tries to enter the page, so the choice follows the record as it stands
// then. Kinds that leave the switch with break are shown; the others have been refused.
INT_PTR Activate(HWND page, const Member& m) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec) return PageRefuse(page);
  const int family = ProjFamily(rec->geo_proj_code);
  switch (m.kind) {
    case Kind::NotProjected:
      // Only a record not marked projected (type 2) and with a family of 0 is rewritten. The page
      // is refused either way, so the write is the whole effect.
      if (rec->geo_proj_type != 2 && family == 0) WriteMember(*rec, m, 1);
      return PageRefuse(page);
    case Kind::Rd:
      // The test is the reverse of the one above: type 1 is excluded and the family must be 4200.
      // The datum code is kept, as the entry has -1.
      if (rec->geo_proj_type != 1 && family == m.family) WriteMember(*rec, m);
      return PageRefuse(page);
    case Kind::Region:
      // The two variants have different families, so both are accepted here, not just m.family,
      // and the family found picks the radio.
      if (rec->geo_proj_type == 1 || (family != 2200 && family != 2300)) return PageRefuse(page);
      CheckRadioButton(page, kAlaskaRadio, kContinentalRadio, family == 2300 ? kAlaskaRadio : kContinentalRadio);
      break;
    case Kind::Map:
      if (rec->geo_proj_type == 1 || family != m.family) return PageRefuse(page);
      // Map B needs geo_flag to be exactly 1; any other value, 0 included, checks map E.
      CheckRadioButton(page, kMapBRadio, kMapERadio, rec->geo_flag == 1 ? kMapBRadio : kMapERadio);
      break;
    case Kind::Fixed:
      if (rec->geo_proj_type == 1 || family != m.family) return PageRefuse(page);
      break;
  }
  PostWizardButtons(page, PSWIZB_BACK | PSWIZB_FINISH);
  return PageAccept(page);
}

// The record is fetched again and tested for null, as Finish is a separate notification from
// activation.
INT_PTR Finish(HWND page, const Member& m) {
  GEO_REC* rec = ProjWizard_State.current;
  if (!rec) return PageRefuse(page);
  switch (m.kind) {
    case Kind::NotProjected:
    case Kind::Rd:
      break;  // never shown
    case Kind::Region:
      WriteMember(*rec, RegionVariant(page, m));
      break;
    case Kind::Map:
      WriteMember(*rec, m);
      // WriteMember does not touch geo_flag, so the map choice is stored separately: 1 for B, 2
      // for E, matching the test in Activate.
      rec->geo_flag = IsDlgButtonChecked(page, kMapBRadio) == BST_CHECKED ? 1 : 2;
      break;
    case Kind::Fixed:
      WriteMember(*rec, m);
      break;
  }
  return PageAccept(page);
}

// Commands from the radios are not handled here; their state is read once, in Finish. Controls are
// set in Activate rather than on WM_INITDIALOG, because the record may change between visits.
INT_PTR PredefinedPage(const Member& m, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (INT_PTR face = 0; PageFaceColours(message, wParam, &face)) return face;
  if (message == WM_INITDIALOG) return TRUE;
  return AnswerNotification(page, message, lParam, [&] { return Activate(page, m); }, [&] { return Finish(page, m); });
}

}  // namespace

// Binds a table entry to a function with the signature Windows calls, which cannot carry a Member
// itself.
#define KRV_PREDEFINED_PAGE(name, member) \
  INT_PTR name(HWND page, UINT message, WPARAM wParam, LPARAM lParam) { \
    return PredefinedPage(kMembers[member], page, message, wParam, lParam); \
  }

KRV_PREDEFINED_PAGE(ProjPage_BipolarOblique, kBipolar)
KRV_PREDEFINED_PAGE(ProjPage_GS50, kGs50)
KRV_PREDEFINED_PAGE(ProjPage_LeeOblated, kLee)
KRV_PREDEFINED_PAGE(ProjPage_MillerOblated, kMillerOblated)
KRV_PREDEFINED_PAGE(ProjPage_ModifiedStereographic, kModifiedStereographic)
KRV_PREDEFINED_PAGE(ProjPage_ModifiedTransverseMercator, kModifiedTm)
KRV_PREDEFINED_PAGE(ProjPage_NotProjected, kNotProjected)
KRV_PREDEFINED_PAGE(ProjPage_LambertI_North, kLambertINorth)
KRV_PREDEFINED_PAGE(ProjPage_LambertII_Centre, kLambertIICentre)
KRV_PREDEFINED_PAGE(ProjPage_LambertIII_Sud, kLambertIIISud)
KRV_PREDEFINED_PAGE(ProjPage_LambertIV_Corse, kLambertIVCorse)
KRV_PREDEFINED_PAGE(ProjPage_LambertI_Carto, kLambertICarto)
KRV_PREDEFINED_PAGE(ProjPage_LambertII_Carto, kLambertIICarto)
KRV_PREDEFINED_PAGE(ProjPage_LambertIII_Carto, kLambertIIICarto)
KRV_PREDEFINED_PAGE(ProjPage_LambertIV_Carto, kLambertIVCarto)
KRV_PREDEFINED_PAGE(ProjPage_RD, kRd)
KRV_PREDEFINED_PAGE(ProjPage_OsgbEast, kOsgbEast)
KRV_PREDEFINED_PAGE(ProjPage_OsgbSouth, kOsgbSouth)
KRV_PREDEFINED_PAGE(ProjPage_OsgbWest, kOsgbWest)

#undef KRV_PREDEFINED_PAGE

}  // namespace projtools
