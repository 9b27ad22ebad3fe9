// The projection wizard's frame: it creates its 48 pages as hidden child
// dialogs, shows one at a time and walks forward or back over the pages
// that refuse the current record, and the ProjWizard entry point that runs
// it modally over the template list.
#include "projtools/proj_wizard.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "geodesy/llne_library.h"
#include "platform/base/dynload.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "projtools/proj_templates.h"
#include "projtools/wizard_dialogs.h"
#include "projtools/wizard_pages.h"
#include "projtools/wizard_state.h"

namespace projtools {
namespace {

struct PageEntry {
  int dialog;
  PageProc proc;
};

// Page index -> dialog resource and procedure. A page refuses activation
// unless the current record is its business.
constexpr PageEntry kPageTable[kWizardPageCount] = {
    {126, &ProjPage_SelectProjection},
    {102, &ProjPage_Albers},
    {103, &ProjPage_AzimuthalEquidistant},
    {104, &ProjPage_BipolarOblique},
    {105, &ProjPage_Bonne},
    {106, &ProjPage_Cassini},
    {107, &ProjPage_CylindricalEqualArea},
    {108, &ProjPage_EckertIV},
    {109, &ProjPage_EckertVI},
    {110, &ProjPage_EquidistantConic},
    {111, &ProjPage_EquidistantCylindrical},
    {112, &ProjPage_PerspectiveTilted},
    {113, &ProjPage_PerspectiveVertical},
    {114, &ProjPage_Gnomonic},
    {115, &ProjPage_GS50},
    {116, &ProjPage_LambertAzimuthal},
    {117, &ProjPage_LambertConformal},
    {118, &ProjPage_LeeOblated},
    {119, &ProjPage_Mercator},
    {120, &ProjPage_MillerCylindrical},
    {121, &ProjPage_MillerOblated},
    {122, &ProjPage_ModifiedPolyconic},
    {123, &ProjPage_ModifiedStereographic},
    {124, &ProjPage_ModifiedTransverseMercator},
    {125, &ProjPage_Mollweide},
    {104, &ProjPage_NotProjected},
    {127, &ProjPage_ObliqueMercator},
    {128, &ProjPage_Orthographic},
    {129, &ProjPage_Polyconic},
    {130, &ProjPage_Sinusoidal},
    {131, &ProjPage_StatePlane},
    {132, &ProjPage_Stereographic},
    {133, &ProjPage_TransverseMercator},
    {134, &ProjPage_UTM},
    {135, &ProjPage_VanDerGrinten},
    {137, &ProjPage_LambertI_North},
    {138, &ProjPage_LambertII_Centre},
    {139, &ProjPage_LambertIII_Sud},
    {140, &ProjPage_LambertIV_Corse},
    {149, &ProjPage_LambertI_Carto},
    {141, &ProjPage_LambertII_Carto},
    {148, &ProjPage_LambertIII_Carto},
    {147, &ProjPage_LambertIV_Carto},
    {104, &ProjPage_RD},
    {143, &ProjPage_OsgbEast},
    {144, &ProjPage_OsgbSouth},
    {145, &ProjPage_OsgbWest},
    {101, &ProjPage_SelectDatum},
};

constexpr INT_PTR kFrameCancelled = -2;

void ProjPage_Init(PROPSHEETPAGEA* page, int dialog, PageProc proc) {
  std::memset(page, 0, sizeof *page);
  page->dwSize = sizeof *page;
  page->dwFlags = PSP_DEFAULT;
  page->hInstance = LLNE_Instance();
  page->pszTemplate = MAKEINTRESOURCE(dialog);
  page->pszTitle = "";
  page->pfnDlgProc = proc;
}

// Sends a page notification; the page's answer (-1 refuses).
LRESULT Notify(HWND frame, int index, UINT code, UINT_PTR from) {
  const HWND page = ProjWizard_State.pages[index];
  if (!page) return -1;
  NMHDR header{frame, from, code};
  return SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void ShowPage(int index, bool show) {
  if (const HWND page = ProjWizard_State.pages[index]) ShowWindow(page, show ? SW_SHOW : SW_HIDE);
}

// Shows the current page; it takes the focus on its first tab stop, so that
// typing reaches its controls and Enter presses the default button; a page
// with none leaves it on that button.
void ShowCurrentPage(HWND frame) {
  ShowPage(ProjWizard_State.shown, true);
  const HWND page = ProjWizard_State.pages[ProjWizard_State.shown];
  HWND target = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
  if (!target) target = GetDlgItem(frame, kNextButton);
  SendMessage(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
}

void Start(HWND frame, const char* caption) {
  WizardState& w = ProjWizard_State;
  SetWindowText(frame, caption ? caption : "");
  for (int i = 0; i < kWizardPageCount; ++i) {
    ProjPage_Init(&w.descriptors[i], kPageTable[i].dialog, kPageTable[i].proc);
    const PROPSHEETPAGEA& d = w.descriptors[i];
    w.pages[i] = CreateDialogParam(d.hInstance, d.pszTemplate, frame, d.pfnDlgProc, 0);
  }
  w.shown = 0;
  Notify(frame, 0, PSN_SETACTIVE, 0);
  ShowCurrentPage(frame);
}

void Next(HWND frame) {
  WizardState& w = ProjWizard_State;
  if (Notify(frame, w.shown, PSN_WIZNEXT, kNextButton) == -1) return;
  if (w.finish) {
    w.finished = true;
    EndDialog(frame, w.current ? w.current->geo_proj_code : 0);
    return;
  }
  if (w.shown == kDatumPage) return;
  ShowPage(w.shown, false);
  do {
    ++w.shown;
  } while (Notify(frame, w.shown, PSN_SETACTIVE, kNextButton) == -1 && w.shown < kDatumPage);
  ShowCurrentPage(frame);
}

void Back(HWND frame) {
  WizardState& w = ProjWizard_State;
  if (w.shown == 0) return;
  if (Notify(frame, w.shown, PSN_WIZBACK, kBackButton) == -1) return;
  ShowPage(w.shown, false);
  do {
    --w.shown;
  } while (Notify(frame, w.shown, PSN_SETACTIVE, kBackButton) == -1 && w.shown > 0);
  ShowCurrentPage(frame);
}

void SetButtons(HWND frame, LPARAM flags) {
  WizardState& w = ProjWizard_State;
  EnableWindow(GetDlgItem(frame, kBackButton), (flags & PSWIZB_BACK) ? TRUE : FALSE);
  const bool next = (flags & PSWIZB_NEXT) != 0;
  const bool finish = !next && (flags & PSWIZB_FINISH) != 0;
  const bool disabledFinish = !next && !finish && (flags & PSWIZB_DISABLEDFINISH) != 0;
  SetDlgItemText(frame, kNextButton, finish || disabledFinish ? "Finish" : "Next >");
  EnableWindow(GetDlgItem(frame, kNextButton), next || finish ? TRUE : FALSE);
  w.finish = finish || disabledFinish;
}

void DestroyPages() {
  for (HWND& page : ProjWizard_State.pages) {
    if (page && IsWindow(page)) DestroyWindow(page);
    page = nullptr;
  }
}

INT_PTR FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The first page has the focus now: FALSE keeps the dialog from
      // moving it to the frame's first button.
      Start(frame, reinterpret_cast<const char*>(lParam));
      return FALSE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      if (LOWORD(wParam) == kNextButton) Next(frame);
      else if (LOWORD(wParam) == kBackButton) Back(frame);
      else if (LOWORD(wParam) == IDCANCEL) EndDialog(frame, kFrameCancelled);
      else return FALSE;
      return TRUE;
    case PSM_SETWIZBUTTONS:
      SetButtons(frame, lParam);
      return TRUE;
    case WM_DESTROY:
      DestroyPages();
      return TRUE;
    default:
      return FALSE;
  }
}

// The project's default angle unit: degrees, minutes and seconds for any
// unit but 0. The unit table lives in krv_main, found when it is loaded.
int DefaultAngleMode() {
  using Get = int (*)(int, int*, int*, int*);
  const auto get = plat::GetProc<Get>(nullptr, "_ZN12C_Proj_Units3GetEiPiS0_S0_");
  int unit = 0, format = 0, decimals = 0;
  constexpr int kAngleUnits = 3;
  if (!get || get(kAngleUnits, &unit, &format, &decimals) != 0) return 0;
  return unit != 0 ? 1 : 0;
}

std::atomic<bool> g_running{false};

// Runs the frame over the template list already in the state; the result of
// ProjWizard.
int RunFrame(HWND owner, const char* ini_path, GEO_REC* rec, const char* caption) {
  WizardState& w = ProjWizard_State;
  GEO_REC* slot = FindTemplateSlot(ProjFamilyKey(rec->geo_proj_code));
  if (!slot) return -6;
  // The slot starts from the caller's record; a record without a user
  // datum takes the template's, in the slot only.
  GEO_REC start = *rec;
  if (start.major_axis == 0.0)
    std::memcpy(&start.major_axis, &slot->major_axis,
                offsetof(GEO_REC, spare) - offsetof(GEO_REC, major_axis));
  *slot = start;
  w.current = slot;
  RegisterWizardDialogs();
  const INT_PTR result = DialogBoxParam(LLNE_Instance(), MAKEINTRESOURCE(kFrameDialog), owner, &FrameProc,
                                        reinterpret_cast<LPARAM>(caption));
  if (!w.finished) return result == -1 ? -8 : -1;
  const int written = Proj_Write(ini_path, w.templates, w.count);
  if (written < 0) return written;
  *rec = *w.current;
  return 0;
}

}  // namespace
}  // namespace projtools

extern "C" {

LLNE_API int ProjWizard(HWND owner, const char* ini_path, GEO_REC* rec, const char* caption, int options) {
  using namespace projtools;
  if (g_running.exchange(true)) return -8;
  struct Release {
    ~Release() {
      ProjWizard_State = WizardState{};
      g_running = false;
    }
  } const release;
  if (!rec) return -6;
  WizardState& w = ProjWizard_State;
  w.options = options;
  const std::unique_ptr<GEO_REC[]> templates(new (std::nothrow) GEO_REC[kWizardSlotCount]());
  if (!templates) return -3;
  w.templates = templates.get();
  w.angle_mode = DefaultAngleMode();
  w.count = Proj_Read(ini_path, w.templates, kWizardSlotCount);
  if (w.count < 0) return w.count;
  return RunFrame(owner, ini_path, rec, caption);
}

}  // extern "C"
