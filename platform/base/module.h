// Module handles and module paths.
//
// A module is the program or one loaded shared library. Its handle
// (HMODULE/HINSTANCE) is the address at which the module is mapped, the same
// value whether it comes from ThisModule() inside the module, from
// ModuleFromAddress, GetModuleHandle or LoadLibrary (dynload.h). nullptr
// stands for the program, as in Win32.
#pragma once

#include <string>

#include "platform/base/win_types.h"

// Why a module's DllMain is called.
#ifndef DLL_PROCESS_ATTACH
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#endif

namespace plat {

// The module whose mapping holds `address`; nullptr when no module does.
HMODULE ModuleFromAddress(const void* address);
// The program's own module.
HMODULE ProgramModule();
// Full path of a module's file (nullptr: the program); "" when unknown.
std::string ModulePath(HMODULE module);
// Full path of the running program's file (/proc/self/exe).
std::string ProgramPath();

namespace {
// The module that contains the calling code: each program and shared library
// gets its own copy of this function (internal linkage), whose address lies
// in that module.
[[maybe_unused]] inline HMODULE ThisModule() { return ModuleFromAddress(reinterpret_cast<const void*>(&ThisModule)); }
}  // namespace

}  // namespace plat

// GetModuleHandle(nullptr) is the program. A name is matched against the
// file names of the loaded modules without case; a Windows-style name
// "KRV_MAIN.DLL" also finds "libkrv_main.so". nullptr when not loaded.
HMODULE GetModuleHandle(const char* name);
// Copies the module's full path: at most size-1 bytes plus NUL. Returns the
// length copied, `size` when the path was cut, 0 for an unknown module.
DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
