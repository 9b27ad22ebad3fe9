// Header checks, text fields and host services shared by the KIF file-level
// functions (opening and positional I/O: gis/raster/kif_open.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gis/raster/kif_file.h"
#include "gis/raster/kif_open.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"

namespace kif {

// The fixed-width text field holds exactly `text` followed by a NUL.
bool TextIs(const char* field, std::size_t width, const char* text);
template <std::size_t N>
bool TextIs(const char (&field)[N], const char* text) { return TextIs(field, N, text); }

// Banner and cpu as written by this system.
bool HasKifBanner(const KIF_HEAD& h);
// The version field equals `version` exactly.
bool HasVersion(const KIF_HEAD& h, const char* version);

// True when a channel's sample size is one its rows can be read and written
// in: at least one byte, no wider than the file's samples, and for a value
// type the type's own size. Callers size their row buffers by those sizes
// while the rows move in the channel's.
inline bool SampleSizeHolds(const KIF_CHAN_HEAD& ch, const KIF_HEAD& h) {
  if (ch.bytes_per_sample < 1 || ch.bytes_per_sample > h.bytes_per_sample) return false;
  const TypeInfo* t = FindValueType(ch.data_type);
  return t == nullptr || t->bytes == ch.bytes_per_sample;
}

// The value type of a channel whose samples are interpreted and whose
// sample size holds (SampleSizeHolds); nullptr otherwise.
inline const TypeInfo* ChannelType(const KIF_CHAN_HEAD& ch, const KIF_HEAD& h) {
  const TypeInfo* t = FindValueType(ch.data_type);
  return t != nullptr && SampleSizeHolds(ch, h) ? t : nullptr;
}

// Opens a KIF file as it stands for the checks an open of `channel` with
// `view` (nullptr: the file's own grid) makes before it works on the file:
// a file of version 3.1, or of version 3.0 not yet upgraded, that holds the
// data its header declares (HoldsDeclaredData) and the channel, and a view
// of positive cell sizes. Nothing is written: an open upgrades a 3.0 file
// only after these checks (a copy or an extraction only after those of its
// other file and its window too). 0, -21, -22 (short header, or a file that
// does not hold its data), -23 (not a KIF file of either version), -6
// (channel or view).
int OpenChecked(const std::string& path, plat::OpenMode mode, int channel, const KIF_HEAD* view, OpenFile& out);

// The header of `channel` of a file opened by OpenChecked as it reads once
// the file is opened: as stored in a 3.1 file, as the upgrade writes it in a
// 3.0 file. 0 or -22. Defined with the upgrade, whose conversion it applies.
int ReadOpenedChanHeader(OpenFile& f, int channel, KIF_CHAN_HEAD* out);

// Moves a strip cursor over `n` samples of a window of columns
// `first_col`..`last_col`: to the next row's first column after the last
// column. The cursor is 64-bit, so that stepping past a window that ends at
// the largest row or column a header can hold does not overflow.
inline void StepStrip(std::int64_t& row, std::int64_t& col, std::int64_t n, std::int32_t first_col,
                      std::int32_t last_col) {
  col += n;
  if (col > last_col) {
    ++row;
    col = first_col;
  }
}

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
