// The state of the running projection wizard and the helpers its pages share.
//
// One wizard runs at a time per process; its state lives from the start of
// a ProjWizard call to its return. Pages reach the record they work on only
// through `current`.
#pragma once

#include "geodesy/geo_rec.h"
#include "platform/ui/property_sheet.h"

namespace projtools {

inline constexpr int kWizardPageCount = 48;
inline constexpr int kWizardSlotCount = 128;  // template slots of one run
inline constexpr int kDatumPage = 47;          // the last page

// Dialog resources of the frame and its buttons.
inline constexpr int kFrameDialog = 136;
inline constexpr int kBackButton = 1700;
inline constexpr int kNextButton = 1701;

// Caller's option bits.
inline constexpr int kHideNotProjected = 1;
inline constexpr int kUtmOnly = 2;

struct WizardState {
  GEO_REC* templates = nullptr;  // kWizardSlotCount slots; the first `count` read from the file
  int count = 0;
  GEO_REC* current = nullptr;    // the slot the pages read and write
  HWND pages[kWizardPageCount] = {};
  PROPSHEETPAGEA descriptors[kWizardPageCount] = {};
  int shown = 0;                 // index of the page on show
  bool finish = false;           // the Next button reads "Finish"
  bool finished = false;         // a Finish was accepted
  int angle_mode = 0;            // 0 decimal degrees, 1 degrees, minutes and seconds
  int options = 0;               // kHideNotProjected, kUtmOnly
};

extern WizardState ProjWizard_State;

// (code / 100) * 100, the quotient truncated toward zero.
int ProjFamily(int code);
// The family that shares a template: 2300 joins 2200, 3100 and 3200 join 3000.
int ProjFamilyKey(int code);
// The first template slot of the run whose family key is `key`, or nullptr.
GEO_REC* FindTemplateSlot(int key);

// A page's answer to a notification: the result value, and TRUE returned.
INT_PTR PageAnswer(HWND page, LRESULT result);
inline INT_PTR PageAccept(HWND page) { return PageAnswer(page, 0); }
inline INT_PTR PageRefuse(HWND page) { return PageAnswer(page, -1); }
// Asks the frame (the page's parent) for its buttons, PSWIZB_ flags.
void PostWizardButtons(HWND page, LPARAM flags);
// The simple beep of a refused Next.
void RefusalBeep();
// The notification code of a WM_NOTIFY, 0 for anything else.
UINT NotifyCode(UINT message, LPARAM lParam);

// Back, kill-active and reset: every page answers them with 0.
inline bool IsPlainNotification(UINT code) {
  return code == PSN_WIZBACK || code == PSN_KILLACTIVE || code == PSN_RESET;
}

// A page's answer to the wizard's notifications: `activate()` for
// set-active, `next()` for Next, 0 for the plain ones; FALSE for any other
// message.
template <class ActivateFn, class NextFn>
INT_PTR AnswerNotification(HWND page, UINT message, LPARAM lParam, ActivateFn activate, NextFn next) {
  const UINT code = NotifyCode(message, lParam);
  if (code == PSN_SETACTIVE) return activate();
  if (code == PSN_WIZNEXT) return next();
  return IsPlainNotification(code) ? PageAccept(page) : FALSE;
}

// Statics and buttons of a page ask for their colours: the dialog face and
// button text, so that they show on the page as on any dialog. True (with
// the brush in *answer) for WM_CTLCOLORSTATIC and WM_CTLCOLORBTN.
bool PageFaceColours(UINT message, WPARAM dc, INT_PTR* answer);

// Clears the 36-byte name field and copies `name` into it.
void SetProjName(GEO_REC& rec, const char* name);

// Index of the selected list item, -1 for none.
int SelectedItem(HWND page, int list);

}  // namespace projtools
