// String tables per module.
//
// Modules load their texts by module handle and id (Win32 string
// resources). Here each module compiles its table in and registers it once,
// from a static initialiser, under its own module handle:
//
//   static const plat::StringEntry kStrings[] = {{11, "Processings"}, {12, "Settings"}};
//   KRV_STRING_TABLE(kStrings);
//
// and loads texts with LoadString(ThisModule(), 11, buf, sizeof buf). A module
// may register several tables; when they share an id the first registered
// wins. A table is unregistered when its module is unloaded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/base/module.h"
#include "platform/base/win_types.h"

namespace plat {

struct StringEntry {
  UINT id;
  const char* text;  // cp1252 bytes, NUL-terminated; lives as long as the module
};

// The table must stay valid until it is unregistered. module nullptr = the program.
void RegisterStringTable(HMODULE module, const StringEntry* entries, std::size_t count);
void UnregisterStringTable(HMODULE module, const StringEntry* entries);

// The text of string `id` of `module`; nullopt when the module has no such string.
std::optional<std::string> FindString(HMODULE module, UINT id);

// Registers a table for the life of the object (static in the module).
class StringTableRegistration {
 public:
  StringTableRegistration(HMODULE module, const StringEntry* entries, std::size_t count)
      : module_(module), entries_(entries) {
    RegisterStringTable(module, entries, count);
  }
  template <std::size_t N>
  StringTableRegistration(HMODULE module, const StringEntry (&entries)[N]) : StringTableRegistration(module, entries, N) {}
  ~StringTableRegistration() { UnregisterStringTable(module_, entries_); }
  StringTableRegistration(const StringTableRegistration&) = delete;
  StringTableRegistration& operator=(const StringTableRegistration&) = delete;

 private:
  HMODULE module_;
  const StringEntry* entries_;
};

}  // namespace plat

#define KRV_STRING_TABLE_CONCAT2(a, b) a##b
#define KRV_STRING_TABLE_CONCAT(a, b) KRV_STRING_TABLE_CONCAT2(a, b)
// Registers a compiled-in array of plat::StringEntry for the module that
// contains this line. Use at namespace scope in a .cpp file.
#define KRV_STRING_TABLE(array)                                                                     \
  [[maybe_unused]] static const ::plat::StringTableRegistration KRV_STRING_TABLE_CONCAT(            \
      krv_string_table_registration_, __COUNTER__) {                                                \
    ::plat::ThisModule(), array                                                                     \
  }

// Win32 LoadString: copies string `id` of `module` (nullptr = the program)
// into `buffer`, at most max-1 bytes plus NUL, and returns the number of
// bytes copied without the NUL; 0 (and an empty buffer) when missing.
int LoadString(HINSTANCE module, UINT id, char* buffer, int max);
