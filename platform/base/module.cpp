/*
 * Maps Win32-style module handles and names onto the ELF objects loaded in the process, and
 * handles back to file paths. A handle is the load base that dladdr reports; address lookups, the
 * program's own handle and name searches all end in ModuleFromAddress, so their results can be
 * compared directly. The program is treated apart: a null handle stands for it and its path comes
 * from /proc/self/exe.
 */
#include "platform/base/module.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace plat {

namespace {

std::string AbsolutePath(const char* path) {
  if (!path || !*path) return {};
  // With a null second argument realpath allocates the result, which must be freed here. If it
  // fails, the path is returned as given.
  if (char* real = ::realpath(path, nullptr)) {
    std::string out = real;
    std::free(real);
    return out;
  }
  return path;
}

std::string BaseName(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Folds ASCII letters only, whatever the locale; bytes from 0x80 up must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Does the module file name `file` answer to the Win32-style `name`?
bool NameMatches(std::string_view file, std::string_view name) {
  if (EqualNoCase(file, name)) return true;
  // "KRV_MAIN.DLL" or "krv_main" -> "libkrv_main.so"
  std::string_view stem = name;
  // The size test keeps a bare ".dll" from leaving an empty stem. Both suffixes are tried in turn,
  // so "a.exe.dll" ends as "a".
  if (stem.size() > 4 && EqualNoCase(stem.substr(stem.size() - 4), ".dll")) stem.remove_suffix(4);
  if (stem.size() > 4 && EqualNoCase(stem.substr(stem.size() - 4), ".exe")) stem.remove_suffix(4);
  std::string so = "lib" + std::string(stem) + ".so";
  if (EqualNoCase(file, so)) return true;
  // a versioned file name "libz.so.1"
  return file.size() > so.size() && file[so.size()] == '.' && EqualNoCase(file.substr(0, so.size()), so);
}

}  // namespace

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info;
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE ProgramModule() {
  // AT_PHDR is the address of the program's own headers in memory, so it lies inside the program's
  // mapping. The static makes the lookup happen once.
  static HMODULE program = ModuleFromAddress(reinterpret_cast<const void*>(::getauxval(AT_PHDR)));
  return program;
}

std::string ProgramPath() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    // readlink cuts silently and adds no NUL, so a completely filled buffer may be a cut path and
    // is retried at twice the size.
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

std::string ModulePath(HMODULE module) {
  if (!module || module == ProgramModule()) return ProgramPath();
  Dl_info info;
  // dladdr accepts an address anywhere in a module; the base comparison rejects those that are not
  // handles.
  if (::dladdr(module, &info) == 0 || info.dli_fbase != static_cast<void*>(module)) return {};
  return AbsolutePath(info.dli_fname);
}

}  // namespace plat

HMODULE GetModuleHandle(const char* name) {
  if (!name) return plat::ProgramModule();
  std::string_view wanted = name;
  if (auto slash = wanted.find_last_of("/\\"); slash != std::string_view::npos) wanted.remove_prefix(slash + 1);
  // Checked before the search because the loader lists the program with an empty name, which the
  // callback skips.
  if (plat::NameMatches(plat::BaseName(plat::ProgramPath()), wanted)) return plat::ProgramModule();
  struct Search {
    std::string_view wanted;
    const void* address = nullptr;
  } search{wanted};
  ::dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        if (!info->dlpi_name || !*info->dlpi_name) return 0;
        if (!plat::NameMatches(plat::BaseName(info->dlpi_name), s->wanted)) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            // An address in the first loaded segment is enough, since ModuleFromAddress turns it
            // into the base. Returning 1 ends the iteration.
            s->address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
          }
        }
        return 0;
      },
      &search);
  return plat::ModuleFromAddress(search.address);
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string path = plat::ModulePath(module);
  if (path.empty()) {
    buffer[0] = '\0';
    return 0;
  }
  // The NUL needs a byte too: a 10-byte path with size 10 copies 9 bytes and returns 10, while
  // size 11 holds it whole.
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
