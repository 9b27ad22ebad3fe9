// Dynamic loading: LoadLibrary / GetProcAddress / FreeLibrary on dlopen.
//
// The handle of a loaded library is its module handle (module.h), so a
// library loaded by path can be handed to LoadString or GetModuleFileName.
#pragma once

#include <string>

#include "platform/base/win_types.h"

using FARPROC = void (*)();

// Loads a shared library. A name without '/' is looked for in the program's
// folder first, then where the dynamic linker looks. '\' counts as '/'.
// nullptr on failure (see plat::LastLoadError).
HMODULE LoadLibrary(const char* path);
// The address of an exported symbol; nullptr when missing. nullptr as the
// module searches the program and everything it loaded.
FARPROC GetProcAddress(HMODULE module, const char* name);
// Drops one reference taken by LoadLibrary.
BOOL FreeLibrary(HMODULE module);

namespace plat {
// The dynamic linker's message for the last failure of this thread.
std::string LastLoadError();

// Typed symbol lookup: auto f = plat::GetProc<int (*)(int)>(module, "Entry").
template <typename F>
F GetProc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(::GetProcAddress(module, name));
}
}  // namespace plat
