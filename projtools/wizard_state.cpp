// The wizard's state and the small helpers every page uses.
#include "projtools/wizard_state.h"

#include <cstring>

#include "platform/base/msgbox.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"
#include "platform/ui/controls.h"

namespace projtools {

WizardState ProjWizard_State;

// Integer division drops the last two digits, so 3217 gives 3200.
int ProjFamily(int code) { return code / 100 * 100; }

// Code 3217 has family 3200, which folds into 3000, and 2350 becomes 2200; a code outside these
// three families keeps its own.
int ProjFamilyKey(int code) {
  const int family = ProjFamily(code);
  if (family == 2300) return 2200;
  if (family == 3100 || family == 3200) return 3000;
  return family;
}

GEO_REC* FindTemplateSlot(int key) {
  WizardState& w = ProjWizard_State;
  // Slots from count on are not searched, and while templates is null the loop ends at once.
  for (int i = 0; w.templates && i < w.count; ++i)
    if (ProjFamilyKey(w.templates[i].geo_proj_code) == key) return &w.templates[i];
  return nullptr;
}

INT_PTR PageAnswer(HWND page, LRESULT result) {
  // TRUE only tells the dialog manager that the message was handled; the answer itself travels in
  // DWLP_MSGRESULT.
  SetWindowLongPtr(page, DWLP_MSGRESULT, result);
  return TRUE;
}

void PostWizardButtons(HWND page, LPARAM flags) { PostMessage(GetParent(page), PSM_SETWIZBUTTONS, 0, flags); }

void RefusalBeep() { MessageBeep(0xFFFFFFFF); }

UINT NotifyCode(UINT message, LPARAM lParam) {
  if (message != WM_NOTIFY || !lParam) return 0;
  return reinterpret_cast<const NMHDR*>(lParam)->code;
}

bool PageFaceColours(UINT message, WPARAM dc, INT_PTR* answer) {
  constexpr UINT kCtlColorStatic = 0x0138;
  if (message != kCtlColorStatic && message != WM_CTLCOLORBTN) return false;
  // The brush is made on the first request and shared by later ones, so a page must not delete it.
  static const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  SetTextColor(reinterpret_cast<HDC>(dc), GetSysColor(COLOR_BTNTEXT));
  *answer = reinterpret_cast<INT_PTR>(face);
  return true;
}

void SetProjName(GEO_REC& rec, const char* name) {
  std::memset(rec.geo_proj_name, 0, sizeof rec.geo_proj_name);
  // At most 35 bytes go into the cleared field, so its last byte stays zero and ends the name.
  std::memcpy(rec.geo_proj_name, name, strnlen(name, sizeof rec.geo_proj_name - 1));
}

int SelectedItem(HWND page, int list) {
  const LRESULT selected = SendDlgItemMessage(page, list, LB_GETCURSEL, 0, 0);
  return selected < 0 ? -1 : static_cast<int>(selected);
}

}  // namespace projtools
