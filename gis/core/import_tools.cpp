// Import tools: listing the plug-ins registered under the imports key and
// running one of them.
#include "gis/core/import_tools.h"

#include <cstring>
#include <mutex>

#include "gis/core/err_code.h"
#include "platform/base/dynload.h"
#include "platform/base/registry.h"

namespace {

constexpr const char* kImportsKey = "SOFTWARE\\Brasko\\Imports";
constexpr DWORD kNameRoom = 33;  // a value name of at most 32 characters and its NUL
constexpr DWORD kTextLength = 16;

// The enumeration kept between calls of GetDLLImportTools.
struct Enumeration {
  std::mutex mutex;
  HKEY key = nullptr;
  DWORD index = 0;
};

Enumeration& TheEnumeration() {
  static Enumeration state;
  return state;
}

void CloseEnumeration(Enumeration& state) {
  if (state.key) RegCloseKey(state.key);
  state.key = nullptr;
  state.index = 0;
}

void Clear(char* name, char* text) {
  if (name) name[0] = '\0';
  if (text) text[0] = '\0';
}

// True when the 32-byte field holds its NUL.
bool Terminated(const char (&field)[32]) { return std::memchr(field, '\0', sizeof field) != nullptr; }

}  // namespace

int GetDLLImportTools(int next, char* name, char* text) {
  Enumeration& state = TheEnumeration();
  std::lock_guard lock(state.mutex);
  if (next == 0) {
    CloseEnumeration(state);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kImportsKey, 0, KEY_READ, &state.key) != ERROR_SUCCESS) {
      state.key = nullptr;
      return krv::kErrFunction;
    }
  }
  while (state.key) {
    char valueName[kNameRoom] = {};
    DWORD nameLength = kNameRoom;
    BYTE data[sizeof(IMPORT_TOOL_REC)] = {};
    DWORD size = sizeof data;
    const LSTATUS status = RegEnumValue(state.key, state.index, valueName, &nameLength, nullptr, nullptr, data, &size);
    if (status == ERROR_SUCCESS && size == sizeof data) {
      ++state.index;
      if (name) std::memcpy(name, valueName, nameLength + 1);
      if (text) {
        std::memcpy(text, data + offsetof(IMPORT_TOOL_REC, text), kTextLength);
        text[kTextLength] = '\0';
      }
      return 1;
    }
    // A value of another size, or one whose name or data does not fit, is
    // no tool; any other failure ends the list (it would fail for every
    // further index as well).
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) break;
    ++state.index;
  }
  CloseEnumeration(state);
  Clear(name, text);
  return 0;
}

namespace {

// Reads the tool's value: 0, or -8 when it is missing or not a tool.
int ReadTool(const char* name, IMPORT_TOOL_REC* tool) {
  if (!name) return krv::kErrFunction;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kImportsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return krv::kErrFunction;
  BYTE data[sizeof(IMPORT_TOOL_REC)] = {};
  DWORD size = sizeof data;
  const LSTATUS status = RegQueryValueEx(key, name, nullptr, nullptr, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || size != sizeof data) return krv::kErrFunction;
  std::memcpy(tool, data, sizeof data);
  if (!Terminated(tool->library) || !Terminated(tool->entry)) return krv::kErrFunction;
  return 0;
}

}  // namespace

int LoadDLLImportTool(CWnd* parent, const char* name, void* param) {
  IMPORT_TOOL_REC tool{};
  if (const int result = ReadTool(name, &tool); result != 0) return result;
  // The value names a library to load, never a command: it goes to the
  // dynamic loader as a path and nowhere else. Loading shows no message box
  // here when the file is missing.
  HMODULE library = LoadLibrary(tool.library);
  if (!library) return krv::kErrForeignOpen;
  const auto entry = plat::GetProc<IMPORT_TOOL_ENTRY>(library, tool.entry);
  if (!entry || tool.entry[0] == '\0') {
    FreeLibrary(library);
    return krv::kErrForeignOpen;
  }
  const int result = entry(parent, param, 0);
  FreeLibrary(library);
  return result;
}
