// The run's dialogs through the platform's presenters.
#include "mosaic/mosaic_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mosaic/mosaic_run.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenters.h"

namespace mosaic {
namespace {

// The first chosen path; empty for Cancel.
std::string Chosen(plat::FileChooserCall& call) {
  // The call object is passed on by reference because ChooseMosaicFile reads its check box state
  // after the dialog has closed.
  std::vector<std::string> paths = plat::ChooseFiles(call);
  return paths.empty() ? std::string() : paths.front();
}

// The run calls the dialogs through this table; with no table installed, Start treats the file
// choices as cancelled and SetParameter skips the pitch dialog.
const MosaicDialogs kDialogs{&ChooseMosaicFile, &ChooseBathyFile, &ChoosePitchOffset};

plat::DialogTemplate PitchOffsetTemplate() {
  plat::DialogTemplate t;
  t.cx = 182;
  t.cy = 41;
  t.caption = "Select Pitch Offset in degre (>0 nose up)";
  t.items = {
      {"Edit", "", kPitchOffsetEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 7, 12, 100, 14},
      {"Button", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 125, 4, 50, 14},
      {"Button", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 125, 22, 50, 14},
  };
  return t;
}

// Installed while the library is loaded.
struct InstallDialogs {
  // The constructor and destructor of the static g_install publish and withdraw the table, so the
  // run holds no pointer to it after unloading.
  InstallDialogs() { SetMosaicDialogs(&kDialogs); }
  ~InstallDialogs() { SetMosaicDialogs(nullptr); }
} g_install;

}  // namespace

int ChooseMosaicFile(MosaicRun* run, HWND owner) {
  plat::FileChooserCall call;
  call.save = true;
  call.owner = owner;
  call.title = "Select geoencoded image output file name";
  call.initialName = run->output_path;
  call.filters = {{"Geoencoded files (*.ZRB_QIF)", {"*.ZRB_QIF"}}};
  call.flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  call.checkBoxText = "Overwrite existing image file (no merge)";
  // Start sets overwrite to 1 before this dialog, so the box comes up ticked; clearing it lets the
  // run merge into an existing file.
  call.checked = run->dialog.overwrite != 0;
  const std::string path = Chosen(call);
  if (path.empty()) return kDialogCancelled;
  // 259 characters and the terminating zero fill the 260-byte path field. Both early returns come
  // before the run is changed.
  if (path.size() > 259) return kDialogFailed;
  run->dialog.overwrite = call.checked ? 1 : 0;
  ForceMosaicExtension(path.c_str(), run->output_path);
  return 0;
}

int ChooseBathyFile(MosaicRun* run, HWND owner) {
  plat::FileChooserCall call;
  call.owner = owner;
  call.title = "Select the bathymetry file";
  call.defaultExtension = kMosaicExtension;
  call.filters = {{"Veltramap Files (*.ZRB_QIF)", {"*.ZRB_QIF"}}};
  call.flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const std::string path = Chosen(call);
  if (path.empty()) return kBathyCancelled;
  if (path.size() > 259) return kNoBathyFile;
  // Clearing the whole field first ends the copied path with a zero and leaves no tail of a longer
  // earlier one.
  std::memset(run->bathy_path, 0, sizeof run->bathy_path);
  std::memcpy(run->bathy_path, path.data(), path.size());
  return 0;
}

INT_PTR PitchOffsetDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, hence the check before OK writes through it.
  auto* offset = reinterpret_cast<double*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
      char text[64];
      // The field shows two decimals and OK reads the text back, so an offset of 1.234 becomes
      // 1.23 even when nothing was edited.
      std::snprintf(text, sizeof text, "%.2lf", *reinterpret_cast<double*>(lParam));
      SetDlgItemText(dialog, kPitchOffsetEdit, text);
      break;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && offset != nullptr) {
        char text[261] = {};
        // At most 260 characters go into the zeroed 261-byte buffer. Text that does not start with
        // a number makes atof return 0, which is then stored as the offset.
        GetDlgItemText(dialog, kPitchOffsetEdit, text, 260);
        *offset = std::atof(text);
        EndDialog(dialog, 1);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 2);
      }
      break;
    case WM_CLOSE:
      EndDialog(dialog, 2);
      break;
    default:
      break;
  }
  return 0;
}

// The dialog procedure writes straight into the run's context on OK, so the dialog's result (1 for
// OK, 2 for Cancel or close) is not needed here.
void ChoosePitchOffset(MosaicRun* run, HWND owner) {
  static const plat::DialogTemplate kTemplate = PitchOffsetTemplate();
  DialogBoxIndirectParam(run->module, &kTemplate, owner, &PitchOffsetDlgProc,
                         reinterpret_cast<LPARAM>(&run->context.pitch_offset));
}

}  // namespace mosaic
