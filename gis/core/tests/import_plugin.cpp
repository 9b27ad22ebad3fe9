// A test import plug-in. Built twice: with its entry function (checks its
// arguments and answers from the parameter) and, without
// KRV_IMPORT_PLUGIN_ENTRY, with only an unrelated export.
#include <type_traits>

#include "gis/core/import_tool_entry.h"
#include "gis/core/tests/import_plugin.h"

#define PLUGIN_API extern "C" __attribute__((visibility("default")))

#ifdef KRV_IMPORT_PLUGIN_ENTRY
PLUGIN_API int ImportProbeEntry(CWnd* parent, void* param, int reserved) {
  auto* probe = static_cast<ImportProbe*>(param);
  if (!probe) return kImportProbeBadCall;
  ++probe->calls;
  if (reserved != 0 || parent != probe->expectedParent) return kImportProbeBadCall;
  return probe->input * 3 + 1;
}
static_assert(std::is_same_v<decltype(&ImportProbeEntry), IMPORT_TOOL_ENTRY>);
#endif

PLUGIN_API int ImportProbeOther(void) { return 7; }
