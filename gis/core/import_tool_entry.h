// For writers of import plug-ins: the form of a plug-in's entry function.
//
// An import plug-in is a shared library registered as one binary value of 80
// bytes under HKEY_LOCAL_MACHINE "SOFTWARE\Brasko\Imports" (see
// import_tools.h). The host loads the library, calls the entry function named
// in the value and unloads the library again. The entry gets the host's
// parent window, the parameter its caller passed, and a reserved 0; its
// result goes back to the caller unchanged. Export it with C linkage:
//
//   extern "C" __attribute__((visibility("default")))
//   int ImportMyFormat(CWnd* parent, void* param, int reserved);
#pragma once

class CWnd;

using IMPORT_TOOL_ENTRY = int (*)(CWnd* parent, void* param, int reserved);
