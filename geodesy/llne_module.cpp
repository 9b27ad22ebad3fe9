// Library-wide facts of krv_llne: on load it keeps its module handle and its
// product version from the build.
#include <cstdio>

#include "geodesy/llne_export.h"
#include "geodesy/llne_library.h"
#include "platform/base/module.h"

#ifndef LLNE_PRODUCT_VERSION
#define LLNE_PRODUCT_VERSION ""
#endif

namespace {

HINSTANCE g_instance = nullptr;
char g_version[32] = {};

struct LibraryEntry {
  LibraryEntry() {
    g_instance = plat::ThisModule();
    std::snprintf(g_version, sizeof g_version, "%s", LLNE_PRODUCT_VERSION);
  }
} const g_entry;

}  // namespace

extern "C" {

LLNE_API HINSTANCE LLNE_Instance(void) { return g_instance; }

LLNE_API const char* LLNE_Version(void) { return g_version; }

}  // extern "C"
