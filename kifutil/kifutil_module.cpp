// Library-wide facts of kifutil: the module handle, the string table and the
// failure message box.
#include <atomic>

#include "kifutil/kif_records.h"
#include "kifutil/kifutil_export.h"
#include "kifutil/kifutil_library.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "platform/base/strtable.h"

namespace {

// Failures from the whole library pass through here: an operation hands a string id to
// ReportFailure, which loads the text through the handle in g_module, shows it and gives back -1
// for the operation to return. The handle is stored by the initializer of g_attached at load time,
// and again when DllMain receives an attach notice. The ids must match the kStr and kCaption
// constants; the numbering has a gap at 7.
const plat::StringEntry kStrings[] = {
    {1, "Kifutil functions"},
    {2, "Unable to read file"},
    {3, "Error in Image parameter : bad data format"},
    {4, "Error while writing in file"},
    {5, "Unable to allocate memory"},
    {6, "No Data In Image file"},
    {8, "Unable to open input file"},
    {9, "Error in image file parameter : unknown type of data"},
    {10, "Merge Functions"},
    {11, "Two many input files has been selected : < 200"},
    {12, "At leats 2 input file must be selected"},
    {13, "Unable to create file"},
    {14, "Error in image file parameter : invalid geographical limit"},
    {15, "Input file is not a Sidescan mosaic image file"},
    {16, "Computing File difference"},
    {17, "Image files do not overlapp"},
    {18, "Image file resolution does not match"},
    {19, "Image files are not of the same type (one is a DTM an the other one is a mosaic for instance)"},
    {20, "DTM images file have not the same depth range limit"},
    {21, "Pixel size in Image files does not match"},
    {22, "Pixel data value in image files have not the same scale"},
    {23, "Projection information in Image files does not match"},
    {24, "Input file is not a DTM bathy file "},
    {25, "Unable to merge the VOB file associated to the mosaic"},
};
KRV_STRING_TABLE(kStrings);

// Constant-initialized, so it already exists when the dynamic initializer of g_attached stores the
// handle into it.
std::atomic<HINSTANCE> g_module{nullptr};

bool Attach(HINSTANCE module) {
  g_module.store(module);
  return true;
}

// The library is attached when it is loaded. (Not through the exported
// DllMain: another loaded module's DllMain could stand in for it.)
[[maybe_unused]] const bool g_attached = Attach(plat::ThisModule());

}  // namespace

extern "C" KIFUTIL_API BOOL DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) Attach(module);
  return TRUE;
}

extern "C" KIFUTIL_API HINSTANCE get_kifutilhinstance() { return g_module.load(); }

namespace kifutil {

// `pending` is either a string id or a negative result whose box was already shown, so a failure
// can travel up through several callers with one box: 4 shows "Error while writing in file" and
// returns -1, while -1 comes straight back. Zero is not treated as success, so callers test for it
// first.
int ReportFailure(int pending, int captionId) {
  if (pending < 0) return pending;
  char text[260];
  char caption[260];
  LoadString(get_kifutilhinstance(), static_cast<UINT>(pending), text, sizeof text);
  LoadString(get_kifutilhinstance(), static_cast<UINT>(captionId), caption, sizeof caption);
  MessageBox(nullptr, text, caption, MB_ICONERROR | MB_OK);
  return -1;
}

}  // namespace kifutil
