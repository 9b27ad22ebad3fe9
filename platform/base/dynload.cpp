/*
 * Turns each dlopen handle into a module handle on load and turns it back for lookup and release,
 * so no table of open libraries is needed. Turning back takes an extra dlopen reference, which the
 * calling function has to close again. Failures met by the dynamic linker leave their text in a
 * per-thread string.
 */
#include "platform/base/dynload.h"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

#include "platform/base/module.h"

namespace plat {
namespace {

thread_local std::string t_lastError;

void KeepError() {
  const char* e = ::dlerror();
  t_lastError = e ? e : "unknown dynamic loading error";
}

// The dlopen handle of a loaded module, with one more reference; nullptr
// when the module is not a loaded library.
void* HandleOf(HMODULE module) {
  if (!module || module == ProgramModule()) return ::dlopen(nullptr, RTLD_LAZY);
  std::string path = ModulePath(module);
  if (path.empty()) return nullptr;
  return ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

HMODULE ModuleOfHandle(void* handle) {
  struct link_map* map = nullptr;
  if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  // l_ld points to the library's dynamic section, which lies inside its mapped image, so the
  // address identifies the module.
  return ModuleFromAddress(map->l_ld);
}

}  // namespace

std::string LastLoadError() { return t_lastError; }

}  // namespace plat

HMODULE LoadLibrary(const char* path) {
  if (!path || !*path) {
    plat::t_lastError = "empty library name";
    return nullptr;
  }
  std::string name = path;
  for (char& c : name) if (c == '\\') c = '/';
  void* handle = nullptr;
  if (name.find('/') == std::string::npos) {
    std::string program = plat::ProgramPath();
    auto slash = program.rfind('/');
    // A path with a slash stops dlopen from searching: program /opt/x/app and name a.so give
    // /opt/x/a.so.
    if (slash != std::string::npos) handle = ::dlopen((program.substr(0, slash + 1) + name).c_str(), RTLD_NOW);
  }
  if (!handle) {
    ::dlerror();
    handle = ::dlopen(name.c_str(), RTLD_NOW);
  }
  if (!handle) {
    plat::KeepError();
    return nullptr;
  }
  HMODULE module = plat::ModuleOfHandle(handle);
  if (!module) {
    plat::t_lastError = "cannot find the module of a loaded library";
    ::dlclose(handle);
  }
  return module;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!name) return nullptr;
  void* handle = plat::HandleOf(module);
  if (!handle) {
    plat::t_lastError = "module not loaded";
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(handle, name);
  if (!symbol) plat::KeepError();
  ::dlclose(handle);  // the reference HandleOf took
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || module == plat::ProgramModule()) return FALSE;
  void* handle = plat::HandleOf(module);
  if (!handle) return FALSE;
  ::dlclose(handle);  // the reference HandleOf took
  // This second close drops the reference that LoadLibrary took; the first alone would only bring
  // the count back to its value before this call.
  if (::dlclose(handle) != 0) {
    plat::KeepError();
    return FALSE;
  }
  return TRUE;
}
