// The host services that the KIF file functions use: the cancel test,
// progress slot 1 and the library's string table.
#include "gis/core/file_utils.h"
#include "gis/core/progress.h"
#include "gis/raster/src/kif_io.h"

namespace kif {

int Stop() { return STOPIT(nullptr); }

void ProgressStart(int first, int last, const char* text) { PRCENT(0, first, last, 1, text); }

void ProgressStep() { PRCENT(1, 0, 0, 1, nullptr); }

const char* LibraryString(int id) { return Load_DLL_String(id); }

}  // namespace kif
