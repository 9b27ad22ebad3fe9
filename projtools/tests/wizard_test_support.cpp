/*
 * Drives the wizard's frame as a user would, by sending messages to its buttons and lists and
 * reading back what its windows show. The helpers keep no state: each finds the shown page afresh
 * from the frame, so they follow the wizard from page to page. Clicks and choices drain the
 * pending messages before they return, so a test can look at the result at once. Page handles
 * taken before the wizard finishes must not be used afterwards.
 */
#include "projtools/tests/wizard_test_support.h"

#include <cstring>

#include <QPixmap>

#include "platform/messages/window.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_widget.h"
#include "testing/ui_test_support.h"

namespace wiztest {

// Relies on the frame showing one page at a time: the first visible child of the dialog class is
// taken, and the frame's own buttons are of other classes.
HWND ShownPage(HWND frame) {
  for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[16] = {};
    GetClassName(child, cls, sizeof cls);
    if (std::strcmp(cls, WC_DIALOG) == 0 && IsWindowVisible(child)) return child;
  }
  return nullptr;
}

std::string Text(HWND window) {
  char text[128] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string PageTitle(HWND page) {
  if (!page) return "(none)";
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[16] = {};
    GetClassName(child, cls, sizeof cls);
    if (std::strcmp(cls, WC_STATIC) == 0) return Text(child);
  }
  return "";
}

void Click(HWND dialog, int id) {
  SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  uitest::Pump();
  plat::PumpPlatformMessages();
}

void Next(HWND frame) { Click(frame, 1701); }
void Back(HWND frame) { Click(frame, 1700); }

// LB_SETCURSEL does not notify the parent, so LBN_SELCHANGE is sent by hand; without it the page
// would not learn of the choice. Starting at -1 searches the whole list.
bool Choose(HWND frame, int list, const std::string& text) {
  const HWND page = ShownPage(frame);
  const LRESULT item =
      SendDlgItemMessage(page, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (item < 0) return false;
  SendDlgItemMessage(page, list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(list), LBN_SELCHANGE),
              reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
  uitest::Pump();
  plat::PumpPlatformMessages();
  return true;
}

std::vector<std::string> Items(HWND page, int list) {
  std::vector<std::string> items;
  const LRESULT count = SendDlgItemMessage(page, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[128] = {};
    SendDlgItemMessage(page, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

bool BackEnabled(HWND frame) { return IsWindowEnabled(GetDlgItem(frame, 1700)) != FALSE; }
std::string NextText(HWND frame) { return Text(GetDlgItem(frame, 1701)); }
bool NextEnabled(HWND frame) { return IsWindowEnabled(GetDlgItem(frame, 1701)) != FALSE; }

void SavePicture(HWND frame, const std::string& name) {
  uitest::Pump();
  plat::HostWidget* host = plat::HostOf(frame);
  if (!host) return;
  host->grab();  // the first picture settles the controls' colours
  uitest::Pump();
  host->grab().save(QString::fromStdString(std::string(KRV_BINARY_DIR) + "/projtools_wizard_" + name + ".png"));
}

std::function<void(HWND)> Started(std::function<void(HWND)> step) {
  return [step = std::move(step)](HWND frame) {
    uitest::Pump();
    plat::PumpPlatformMessages();
    step(frame);
  };
}

GEO_REC Built(int code) {
  GEO_REC rec{};
  Geo_Rec_Build(&rec, code);
  return rec;
}

// Padding bytes count too, so this suits comparing one record before and after a call, not two
// records built separately.
std::vector<unsigned char> Bytes(const GEO_REC& rec) {
  const auto* p = reinterpret_cast<const unsigned char*>(&rec);
  return {p, p + sizeof rec};
}

}  // namespace wiztest
