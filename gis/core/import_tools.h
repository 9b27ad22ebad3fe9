// Import tools: plug-in libraries for foreign data formats, each registered
// as one binary value under HKEY_LOCAL_MACHINE "SOFTWARE\Brasko\Imports".
//
// A tool's value is exactly 80 bytes (IMPORT_TOOL_REC): the plug-in library's
// file name at 0 and its entry function's name at 32 (both NUL-terminated
// within their 32 bytes), the tool's display text at 64 (16 bytes, not
// necessarily terminated). The value's name (at most 32 characters) names the
// tool. Values of another size are not tools.
#pragma once

#include <cstddef>

#include "gis/core/import_tool_entry.h"
#include "gis/krv_export.h"

struct IMPORT_TOOL_REC {
  char library[32];
  char entry[32];
  char text[16];
};
static_assert(sizeof(IMPORT_TOOL_REC) == 80);
static_assert(offsetof(IMPORT_TOOL_REC, library) == 0);
static_assert(offsetof(IMPORT_TOOL_REC, entry) == 32);
static_assert(offsetof(IMPORT_TOOL_REC, text) == 64);

extern "C" {

// Lists the registered tools one per call. next 0 starts again at the first
// value, non-zero goes on with the enumeration kept process-wide (one at a
// time; calls are serialised). Returns 1 with the value's name in `name`
// (room for 33 bytes) and its display text in `text` (16 bytes and a NUL;
// room for 17); 0 when there are no more tools (the key is closed, `name` and
// `text` become empty; also for a continuation with no enumeration going
// on); -8 when the key cannot be opened. Values that are not 80 bytes long
// and values whose names exceed 32 characters are passed over.
KRV_API int GetDLLImportTools(int next, char* name, char* text);

}  // extern "C"

// Runs the tool `name`: loads its library, calls its entry function with
// (parent, param, 0), unloads the library and returns the entry's result.
// -8 when the key or the value cannot be read, or the value is not a tool
// (not 80 bytes, or a name without its NUL); -101 when the library cannot be
// loaded or lacks the entry function (it is unloaded again). Shows no
// message box.
KRV_API int LoadDLLImportTool(CWnd* parent, const char* name, void* param);
