// Stroke-symbol libraries: loading and checking the point-symbol and asset
// libraries, symbol look-up.
#include "gis/display/stroke_symbols.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/file_utils.h"
#include "gis/display/src/display_internal.h"
#include "platform/base/file.h"
#include "platform/base/module.h"
#include "platform/base/paths.h"

namespace {

// Reads symbol libraries into memory once and hands out pointers into them. A library is a 64-byte
// header, with the symbol count at byte 54, followed by a table of 16-bit offsets and the stroke
// data. Both loaders check the header texts and walk all the strokes before a buffer is cached, so
// look-ups need only check the index. The buffers belong to the two global pointers, and
// SetSymbolFoldersForTesting frees them.
constexpr int kHeadBytes = 64;
constexpr char kPointLibrary[] = "PointSym.ZRB";
constexpr char kAssetLibrary[] = "Assets.ZRB";

std::unique_ptr<char[]> g_point_library;
std::unique_ptr<char[]> g_asset_library;
std::optional<std::string> g_library_folder;
std::optional<std::string> g_program_folder;

// Copying the bytes avoids an unaligned read, as fields may sit at any address in the buffer.
std::int16_t Int16At(const char* p) {
  std::int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::int32_t Int32At(const char* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string LibraryPath(const char* name) {
  if (g_library_folder) return plat::JoinPath(*g_library_folder, name);
  char dir[260];
  Get_DLL_Dir(dir);
  // The name is appended directly, so the directory text has to end with its own separator.
  return std::string(dir) + name;
}

bool HeaderTextsValid(const char* head) {
  return std::memcmp(head, "KELDA REV2.9    ", 16) == 0 && std::memcmp(head + 16, "IBM PC          ", 16) == 0 &&
         std::memcmp(head + 32, "VECTOR FONTS    ", 16) == 0 && std::memcmp(head + 48, "1.0 ", 4) == 0;
}

// Every symbol offset and every stroke of symbols 1..count lies inside the
// library's size bytes.
bool SymbolsInside(const char* lib, std::int64_t size) {
  const int count = Int16At(lib + 54);
  // Slot 0 of the offset table exists but is not checked as a symbol, hence count + 1 entries: 10
  // symbols need at least 64 + 22 = 86 bytes.
  if (count < 0 || kHeadBytes + 2 * (std::int64_t{count} + 1) > size) return false;
  for (int i = 1; i <= count; ++i) {
    std::uint16_t offset;
    std::memcpy(&offset, lib + kHeadBytes + 2 * i, sizeof offset);
    // Offsets count from the start of the library, header included, and are unsigned, so they
    // reach up to 65535.
    std::int64_t at = offset;
    if (at + 3 > size) return false;
    // The stroke count is the third byte of a symbol. Each stroke is a count byte followed by two
    // bytes per point, so 5 points take 11 bytes; a negative count is taken as none.
    const int strokes = static_cast<signed char>(lib[at + 2]);
    at += 3;
    for (int s = 0; s < strokes; ++s) {
      if (at + 1 > size) return false;
      const int n = static_cast<signed char>(lib[at]);
      at += 1 + 2 * std::int64_t{n > 0 ? n : 0};
      if (at > size) return false;
    }
  }
  return true;
}

// The first size bytes of the point-symbol library (size at byte 60).
std::unique_ptr<char[]> LoadPointLibrary() {
  plat::File f(LibraryPath(kPointLibrary), plat::OpenMode::Read);
  if (!f.isOpen()) return nullptr;
  char head[kHeadBytes];
  if (f.readExactAt(0, head, sizeof head) != plat::FileStatus::Ok || !HeaderTextsValid(head)) return nullptr;
  // The size must cover at least the header, because SymbolsInside reads the count from it without
  // a check of its own.
  const std::int32_t size = Int32At(head + 60);
  // A size beyond the file's end is a short read.
  if (size < kHeadBytes || size > f.size()) return nullptr;
  auto lib = std::make_unique<char[]>(static_cast<std::size_t>(size));
  if (f.readExactAt(0, lib.get(), static_cast<std::size_t>(size)) != plat::FileStatus::Ok) return nullptr;
  if (!SymbolsInside(lib.get(), size)) return nullptr;
  return lib;
}

// The whole asset library file.
std::unique_ptr<char[]> LoadAssetLibrary() {
  plat::File f(LibraryPath(kAssetLibrary), plat::OpenMode::Read);
  if (!f.isOpen()) return nullptr;
  const std::int64_t size = f.size();
  if (size < kHeadBytes || size > INT32_MAX) return nullptr;
  auto lib = std::make_unique<char[]>(static_cast<std::size_t>(size));
  if (f.readExactAt(0, lib.get(), static_cast<std::size_t>(size)) != plat::FileStatus::Ok) return nullptr;
  if (!HeaderTextsValid(lib.get()) || !SymbolsInside(lib.get(), size)) return nullptr;
  return lib;
}

}  // namespace

namespace krv::display {

const char* Asset_Load() {
  // A failed load leaves the pointer null, so the next call tries the file again.
  if (!g_asset_library) g_asset_library = LoadAssetLibrary();
  return g_asset_library.get();
}

// The library must not be null.
int SymbolCount(const char* library) { return Int16At(library + 54); }

KRV_API void SetSymbolFoldersForTesting(const char* library_folder, const char* program_folder) {
  g_library_folder = library_folder != nullptr ? std::optional<std::string>(library_folder) : std::nullopt;
  g_program_folder = program_folder != nullptr ? std::optional<std::string>(program_folder) : std::nullopt;
  // Dropping the cached libraries makes the next look-up load from the new folders. Pointers
  // returned earlier by PNT_SYM or Asset_Load dangle from here on.
  g_point_library.reset();
  g_asset_library.reset();
}

}  // namespace krv::display

extern "C" {

KRV_API const char* PNT_SYM(int index) {
  if (!g_point_library) g_point_library = LoadPointLibrary();
  const char* lib = g_point_library.get();
  // Indexes start at 1. The returned symbol stays owned by the cache and must not be freed.
  if (lib == nullptr || index < 1 || index > krv::display::SymbolCount(lib)) return nullptr;
  std::uint16_t offset;
  std::memcpy(&offset, lib + kHeadBytes + 2 * index, sizeof offset);
  return lib + offset;
}

// Opens the file in the program folder on each call, independent of the cached library and its
// folder. The result is one less than the header's count: 20 gives 19.
KRV_API int GetNumberOfPointTypes(void) {
  std::string folder = g_program_folder ? *g_program_folder : plat::FolderOf(plat::ProgramPath());
  plat::File f(plat::JoinPath(folder, kPointLibrary), plat::OpenMode::Read);
  char head[kHeadBytes];
  if (!f.isOpen() || f.readExactAt(0, head, sizeof head) != plat::FileStatus::Ok) return krv::kErrSymbolLibrary;
  return Int16At(head + 54) - 1;
}

}  // extern "C"
