// The host services that the KIF file functions use: the cancel test,
// progress slot 1 and the library's string table.
#include "gis/core/file_utils.h"
#include "gis/raster/src/kif_io.h"

namespace kif {

int Stop() { return 0; }

void ProgressStart(int, int, const char*) {}

void ProgressStep() {}

const char* LibraryString(int id) { return Load_DLL_String(id); }

}  // namespace kif
