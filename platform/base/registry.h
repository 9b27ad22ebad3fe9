// The per-user registry store: the Win32 registry calls on a folder of files.
//
// Root: $KRV_REGISTRY_ROOT when set (tests), else
// $XDG_CONFIG_HOME/krv-registry (~/.config/krv-registry); read at every call.
// Each predefined key is a folder of the root (HKEY_CURRENT_USER, ...), each
// key a folder, each sub-key a sub-folder (named as created; '/', '%' and
// the names "." and ".." are %-escaped). A key's values live in its file
// "%values", one value per line in insertion order, in the .reg text form:
//   "Name"="text"   "Count"=dword:0000002a   "Linear"=hex:01,00,02
//   @="default value"   "Other"=hex(7):41,00,00
// Key and value names compare without case; sub-key paths are separated by
// '\', as callers write them. Key classes, security and options are accepted
// and ignored. Calls are serialised within the process; every file is
// replaced atomically.
#pragma once

#include <string>

#include "platform/base/win_types.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000005u)))

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights (a key opened without KEY_SET_VALUE cannot change values).
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are Win32 error codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_INVALID_HANDLE,
// ERROR_ACCESS_DENIED, ERROR_KEY_DELETED, ERROR_INVALID_PARAMETER,
// ERROR_WRITE_FAULT, ERROR_DISK_FULL.
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKey(HKEY key, const char* subKey, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition);
LSTATUS RegCreateKey(HKEY key, const char* subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);

// Win32 rules: with data null and size non-null only the size is given; a
// buffer too small gives ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValue(HKEY key, const char* name);
// The default (unnamed) value of a sub-key as text ("" when not set).
LSTATUS RegQueryValue(HKEY key, const char* subKey, char* data, LONG* size);
LSTATUS RegSetValue(HKEY key, const char* subKey, DWORD type, const char* data, DWORD size);

// Values by index in insertion order; ERROR_NO_MORE_ITEMS past the last.
// nameLength: in, the buffer's size in bytes; out, the name's length.
LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);
// Sub-keys by index, ordered by name without case.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, char* keyClass,
                     DWORD* classLength, void* lastWriteTime);
LSTATUS RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameLength);
LSTATUS RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptor, void* lastWriteTime);

// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY key, const char* subKey);
// Deletes a key with everything below it (subKey null: empties `key`).
LSTATUS RegDeleteTree(HKEY key, const char* subKey);

namespace plat {
// The folder that holds the store now.
std::string RegistryRoot();
}  // namespace plat
