// Opening, checking and positional I/O shared by the KIF file-level functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gis/raster/kif_file.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"

namespace kif {

// Longest path kept from a caller's text (a 260-byte buffer).
inline constexpr std::size_t kMaxPath = 259;

// Copies a path of at most `max_chars` characters, ending it at the first
// character below a space (a trailing line break or other control character).
inline std::string CopyPath(const char* path, std::size_t max_chars = kMaxPath) {
  return plat::TextBeforeControl(path, max_chars);
}

// An open KIF file with its main header.
struct OpenFile {
  plat::File file;
  KIF_HEAD head{};
  std::int64_t length = 0;
};

// Opens the file and reads its main header: 0, -21 (cannot open), -22
// (short header). With `require_31` the banner, version "3.1" and cpu are
// checked too (-23).
int OpenKif(const std::string& path, plat::OpenMode mode, OpenFile& out, bool require_31 = true);

// The fixed-width text field holds exactly `text` followed by a NUL.
bool TextIs(const char* field, std::size_t width, const char* text);
template <std::size_t N>
bool TextIs(const char (&field)[N], const char* text) { return TextIs(field, N, text); }

// Banner and cpu as written by this system.
bool HasKifBanner(const KIF_HEAD& h);
// The version field equals `version` exactly.
bool HasVersion(const KIF_HEAD& h, const char* version);

// 0 when 1 <= channel <= n_channels, else -6.
int CheckChannel(const KIF_HEAD& h, int channel);

// Exact positional transfers: 0, or -22 (also for a negative offset).
int ReadAt(plat::File& file, std::int64_t offset, void* buffer, std::size_t count);
int WriteAt(plat::File& file, std::int64_t offset, const void* buffer, std::size_t count);

// Copies text into a fixed field: at most `width` - 1 characters, stopping at
// a NUL, the rest of the field zero.
inline void CopyText(char* field, std::size_t width, const char* text, std::size_t text_width) {
  plat::CopyToField(field, width, text, text_width);
}

// Host services of long operations: the cancel test (0, -1 quit, -2 cancel)
// and progress slot 1.
int Stop();
void ProgressStart(int first, int last, const char* text);
void ProgressStep();
// Text of the library's string table.
const char* LibraryString(int id);

}  // namespace kif
