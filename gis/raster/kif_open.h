// An open KIF file: opening with the main header checked, channel checks and
// exact positional transfers, for the KIF functions of this library and for
// the renderers that draw KIF files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gis/krv_export.h"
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
// checked too (-23), and the file must hold the data its header declares
// (HoldsDeclaredData; -22).
KRV_API int OpenKif(const std::string& path, plat::OpenMode mode, OpenFile& out, bool require_31 = true);

// 0 when 1 <= channel <= n_channels, else -6.
KRV_API int CheckChannel(const KIF_HEAD& h, int channel);

// Opens a KIF 3.1 file (the caller's path text kept as CopyPath keeps it)
// for work on one channel and checks the channel; with `chan` also reads
// the channel's header. 0 or the error of the step that failed.
KRV_API int OpenChannel(const char* path, plat::OpenMode mode, int channel, OpenFile& out,
                        KIF_CHAN_HEAD* chan = nullptr);

// Exact positional transfers: 0, or -22 (also for a negative offset).
KRV_API int ReadAt(plat::File& file, std::int64_t offset, void* buffer, std::size_t count);
KRV_API int WriteAt(plat::File& file, std::int64_t offset, const void* buffer, std::size_t count);

// True when `count` bytes at `offset` lie wholly inside the file. A file is
// made at its full size, so every record an existing file's header places
// (georeference, comments, channel blocks and their parts) lies inside it.
KRV_API bool InsideFile(plat::File& file, std::int64_t offset, std::size_t count);

// WriteAt for a record an existing file's header places: -22, with nothing
// written, when it does not lie inside the file, so that a header placing
// it far past the end cannot make the file grow there.
KRV_API int WriteInside(plat::File& file, std::int64_t offset, const void* buffer, std::size_t count);

}  // namespace kif
