// Library-wide facts of krv_main: at load the library keeps its module
// handle, its own file path and its product version; the escape flag starts
// at 0 and is set to 255 when the library is unloaded, so that any loop
// still polling STOPIT ends.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "gis/core/escape.h"
#include "gis/core/library_state.h"
#include "gis/krv_export.h"
#include "platform/base/fixed_text.h"
#include "platform/base/module.h"

#ifndef KRV_PRODUCT_VERSION
#define KRV_PRODUCT_VERSION ""
#endif

namespace {

HMODULE g_module = nullptr;
char g_module_path[260] = {};
char g_product_version[32] = {};
std::atomic<char> g_escape_flag{0};

struct LibraryLifetime {
  LibraryLifetime() {
    g_module = plat::ThisModule();
    plat::CopyToField(g_module_path, plat::ModulePath(g_module));
    plat::CopyToField(g_product_version, KRV_PRODUCT_VERSION);
  }
  ~LibraryLifetime() { g_escape_flag.store(static_cast<char>(255)); }
};

const LibraryLifetime g_lifetime;

}  // namespace

namespace krv {

HMODULE MainModule() { return g_module; }
const char* MainModulePath() { return g_module_path; }
const char* ProductVersion() { return g_product_version; }
std::atomic<char>& EscapeFlag() { return g_escape_flag; }

}  // namespace krv

extern "C" KRV_API int GIS_Escape(char value) {
  return static_cast<signed char>(g_escape_flag.exchange(value));
}
