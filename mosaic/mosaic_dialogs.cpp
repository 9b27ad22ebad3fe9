// The run's dialogs through the platform's presenters.
#include "mosaic/mosaic_dialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "mosaic/mosaic_run.h"
#include "platform/ui/presenters.h"

namespace mosaic {
namespace {

// The first chosen path; empty for Cancel.
std::string Chosen(plat::FileChooserCall& call) {
  std::vector<std::string> paths = plat::ChooseFiles(call);
  return paths.empty() ? std::string() : paths.front();
}

const MosaicDialogs kDialogs{&ChooseMosaicFile, &ChooseBathyFile, nullptr};

// Installed while the library is loaded.
struct InstallDialogs {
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
  call.checked = run->dialog.overwrite != 0;
  const std::string path = Chosen(call);
  if (path.empty()) return kDialogCancelled;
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
  std::memset(run->bathy_path, 0, sizeof run->bathy_path);
  std::memcpy(run->bathy_path, path.data(), path.size());
  return 0;
}

}  // namespace mosaic
