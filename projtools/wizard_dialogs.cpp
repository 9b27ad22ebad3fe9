// The wizard's dialog templates, as data. Positions and sizes are dialog
// units; every page is a 256 x 182 child dialog placed at the frame's top
// left corner.
#include "projtools/wizard_dialogs.h"

#include <mutex>
#include <vector>

#include "geodesy/llne_library.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/param_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

using plat::DialogItem;
using plat::DialogTemplate;

constexpr DWORD kShown = WS_VISIBLE;
// An automatic radio button clears the others of its group. The group starts at a control with
// WS_GROUP, which the first radio of each pair adds itself.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP;
// LBS_NOTIFY is what makes the list report a changed selection to its page.
constexpr DWORD kList = LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr const char* kNoParameters = "No Parameters are required for this projection.";

// The pages end at y = 182, so the line at 196 and the buttons at 204 stay clear of them. Cancel
// has id 2, IDCANCEL, which the frame's procedure answers by closing. Next is the default button,
// and the frame changes its text to Finish when a page asks for that.
DialogTemplate Frame() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 288;
  t.cy = 225;
  t.items = {
      {WC_STATIC, "", -1, SS_ETCHEDHORZ | kShown, 7, 196, 273, 1},
      {WC_BUTTON, "< &Back", kBackButton, BS_PUSHBUTTON | kShown | WS_TABSTOP, 124, 204, 50, 14},
      {WC_BUTTON, "Next >", kNextButton, BS_DEFPUSHBUTTON | kShown | WS_TABSTOP, 174, 204, 50, 14},
      {WC_BUTTON, "Cancel", 2, BS_PUSHBUTTON | kShown | WS_TABSTOP, 231, 204, 50, 14},
  };
  return t;
}

// A page with its sunken, centred title line (titles are static texts).
DialogTemplate Page(const char* title, std::vector<DialogItem> items = {}) {
  DialogTemplate t;
  // WS_VISIBLE is left out on purpose: all pages are created at the start in the same place, and
  // the frame shows one at a time. DS_CONTROL lets Tab move between a page's controls and the
  // frame's buttons.
  t.style = DS_CONTROL | WS_CHILD | DS_SETFONT;
  t.cx = 256;
  t.cy = 182;
  // The title has to stay the first static text, since the tests' PageTitle reads the first one it
  // meets.
  t.items = {{WC_STATIC, title, -1, SS_CENTER | SS_SUNKEN | kShown, 7, 7, 242, 10}};
  t.items.insert(t.items.end(), items.begin(), items.end());
  return t;
}

DialogTemplate NoParameters(const char* title) {
  return Page(title, {{WC_STATIC, kNoParameters, -1, SS_CENTER | kShown, 7, 80, 242, 10}});
}

DialogTemplate SelectProjection() {
  return Page("Select Projection", {{WC_LISTBOX, "", kProjectionList, kList, 7, 24, 242, 150}});
}

DialogTemplate SelectDatum() {
  std::vector<DialogItem> items = {
      {WC_LISTBOX, "", kDatumList, kList, 7, 24, 120, 150},
      {WC_BUTTON, "Ellipsoid parameters", -1, BS_GROUPBOX | kShown, 132, 20, 117, 44},
      {WC_BUTTON, "Local Shift to WGS84", -1, BS_GROUPBOX | kShown, 132, 68, 117, 108},
  };
  static const char* const kLabels[] = {"Maj. Axis", "Flattening", "Tx:", "Ty:", "Tz:",
                                        "Rx:", "Ry:", "Rz:", "Scale :"};
  // Rows 0 and 1 go into the upper box at y = 32 and 46, rows 2 to 8 into the lower one from 80 to
  // 158. The edit ids run on from 1710 to 1718 in label order, so a label moved or inserted here
  // would shift the meaning of the ids after it.
  for (int i = 0; i < 9; ++i) {
    const int y = i < 2 ? 32 + 14 * i : 80 + 13 * (i - 2);
    items.push_back({WC_STATIC, kLabels[i], -1, SS_LEFT | kShown, 137, y + 2, 44, 8});
    items.push_back({WC_EDIT, "", kDatumMajorAxis + i, kNumberEdit, 183, y, 62, 12});
  }
  return Page("Select Datum", items);
}

DialogTemplate StatePlane() {
  // WS_GROUP on the list ends the group of the two radios. LBS_USETABSTOPS lets tabs in an item's
  // text line up as columns.
  return Page("Select State Plane",
              {{WC_BUTTON, "North American Datum (1927)", kNad27Radio, kRadio | WS_GROUP, 7, 22, 120, 10},
               {WC_BUTTON, "North American Datum (1983)", kNad83Radio, kRadio, 129, 22, 120, 10},
               {WC_LISTBOX, "", kStatePlaneList, kList | LBS_USETABSTOPS | WS_GROUP, 7, 36, 242, 140}});
}

DialogTemplate Utm() {
  return Page("Select UTM Zone and Hemisphere",
              {{WC_STATIC, "Zone Number", -1, SS_LEFT | kShown, 20, 22, 50, 8},
               {WC_STATIC, "Zone Left Edge", -1, SS_LEFT | kShown, 90, 22, 60, 8},
               {WC_STATIC, "Zone Right Edge", -1, SS_LEFT | kShown, 160, 22, 60, 8},
               {WC_LISTBOX, "", kUtmList, kList | LBS_USETABSTOPS, 7, 32, 242, 124},
               {WC_BUTTON, "North Hemisphere", kNorthRadio, kRadio | WS_GROUP, 40, 162, 80, 10},
               {WC_BUTTON, "South Hemisphere", kSouthRadio, kRadio, 140, 162, 80, 10}});
}

// The second radio takes the id after the first, so each pair of ids must be consecutive: 1481 and
// 1482 for the regions, 1483 and 1484 for the maps.
DialogTemplate TwoWay(const char* title, const char* group, int first, const char* a, const char* b) {
  return Page(title, {{WC_BUTTON, group, -1, BS_GROUPBOX | kShown, 48, 50, 160, 48},
                      {WC_BUTTON, a, first, kRadio | WS_GROUP, 64, 64, 136, 10},
                      {WC_BUTTON, b, first + 1, kRadio, 64, 78, 136, 10}});
}

struct NamedDialog {
  int id;
  const char* title;
};

// Pages that only show their title and the no-parameters text.
constexpr NamedDialog kNoParameterDialogs[] = {
    {104, "Bipolar Oblique Conic Conformal Parameters"},
    {115, "GS50 (50 State) Parameters"},
    {118, "Lee Oblated Stereographic Parameters"},
    {121, "Miller Oblated Stereographic Parameters"},
    {137, "Predefined Lambert I North Parameters"},
    {138, "Predefined Lambert II Center Parameters"},
    {139, "Predefined Lambert III South Parameters"},
    {140, "Predefined Lambert IV Corse Parameters"},
    {141, "Predefined Lambert II Carto Parameters"},
    {143, "Predefined Osgb East Parameters"},
    {144, "Predefined Osgb South Parameters"},
    {145, "Predefined Osgb West Parameters"},
    {147, "Predefined Lambert IV Carto Parameters"},
    {148, "Predefined Lambert III Carto Parameters"},
    {149, "Predefined Lambert I Carto Parameters"},
};

// The frame creates its dialogs from the same LLNE_Instance() handle, so a template registered
// under another one would not be found.
void Register(int id, const DialogTemplate& t) { plat::RegisterDialogTemplate(LLNE_Instance(), id, t); }

}  // namespace

// Called on every wizard run before the frame is created; call_once lets the first call register
// and makes a concurrent one wait until that is done.
void RegisterWizardDialogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    Register(kFrameDialog, Frame());
    // These numbers must match the dialog column of kPageTable in wizard_frame.cpp. A page without
    // a window counts there as refusing and is passed over, so a wrong id shows up as a skipped
    // page rather than an error.
    Register(126, SelectProjection());
    Register(101, SelectDatum());
    Register(131, StatePlane());
    Register(134, Utm());
    Register(123, TwoWay("Modified Stereographic Conformal Parameters", "Region", kAlaskaRadio, "Alaska",
                         "Continental United States"));
    Register(124, TwoWay("Modified Transverse Mercator Parameters", "Map", kMapBRadio, "Alaska Map B",
                         "Alaska Map E"));
    // Dialog 104 also serves the Not Projected and RD entries of the page table; those pages
    // refuse to be shown, so its Bipolar title does not appear for them.
    for (const NamedDialog& d : kNoParameterDialogs) Register(d.id, NoParameters(d.title));
    RegisterParameterDialogs();
    RegisterAspectDialogs();
    RegisterCylindricalDialog();
  });
}

}  // namespace projtools
