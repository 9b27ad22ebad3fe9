// Record access to KIF files on a file handle that the caller opened: the
// main header, GEO_REC and channel headers of files made by this system, the
// zero-filling of a new strip file, the valid ranges of all channels, and the
// reading of one row segment of one channel (GetLine).
//
// The record functions use the fixed layout of files made by this system
// (main header at 0, GEO_REC at 1280, channel blocks of 13,312 bytes from
// 3072) and a caller-owned 1024-byte KIF_INFO buffer:
//   bytes 0..255     KIF_HEAD
//   bytes 256..767   GEO_REC
//   bytes 768..1023  one KIF_CHAN_HEAD (the last read or about to be written)
// Channel indexes of the record functions are 0-based; GetLine takes the
// 1-based channel number.
//
// Results: 0 success. The record functions show their failure in a message
// box under "Kifutil functions" and return -1; GetLine shows nothing and
// returns -3 (no memory), -6 (bad request) or -22 (read failure).
#pragma once

#include <cstdint>

#include "gis/raster/kif_file.h"
#include "kifutil/kifutil_export.h"
#include "platform/base/file.h"
#include "platform/base/file_handle.h"
#include "platform/base/module.h"
#include "platform/base/win_types.h"

namespace kifutil {

// A file handle of this library carries the file descriptor in its value.
using plat::CloseFileHandle;
using plat::FdFromHandle;
using plat::HandleFromFd;

// The KIF_INFO buffer.
inline constexpr int kInfoBytes = 1024;
inline constexpr int kInfoHead = 0;
inline constexpr int kInfoGeoRec = 256;
inline constexpr int kInfoChan = 768;

}  // namespace kifutil

extern "C" {

// Reads the 256-byte main header at 0 into info bytes 0..255.
KIFUTIL_API int lec_header_kif(HANDLE file, void* info);
// Writes info bytes 0..255 at 0.
KIFUTIL_API int ecr_header_kif(HANDLE file, const void* info);
// Reads the 512-byte GEO_REC at 1280 into info bytes 256..767.
KIFUTIL_API int lec_georec_kif(HANDLE file, void* info);
// Reads channel `channel`'s 256-byte header into info bytes 768..1023.
KIFUTIL_API int lec_chan_kif(HANDLE file, void* info, short channel);
// Writes info bytes 768..1023 as channel `channel`'s header.
KIFUTIL_API int write_chan_kif(HANDLE file, const void* info, short channel);

// Zero-fills the strip data area of a new file described by `header`,
// moving the progress bar `progress` (null: none) in steps of 10 %.
KIFUTIL_API int maz_kif(HWND progress, HANDLE file, const KIF_HEAD* header);

// Opens an existing file for reading and writing and reads its main header,
// GEO_REC and first channel header into `info`. On failure *file is
// INVALID_HANDLE_VALUE; on success the caller closes it (kifutil::CloseFileHandle).
KIFUTIL_API int open_kif_file(const char* path, void* info, HANDLE* file);

// Sets valid_min/valid_max of every channel from the two arrays (one value
// per channel). Every channel header is read before the first is written:
// a file without channels (a box) or one that does not hold a channel's
// header whole is refused with -1 and nothing written.
KIFUTIL_API int UpdateChan(HANDLE file, const double* minValues, const double* maxValues);

// Reads `count` samples of channel `channel` (1-based), row `row`, from
// column `firstCol` into dst, in the channel's own data type. Tiled files
// fill what no tile covers (and out-of-range samples) with the type's
// background value.
KIFUTIL_API int GetLine(HANDLE file, KIF_HEAD header, KIF_CHAN_HEAD chanHeader, int channel, int firstCol, int row,
                        void* dst, int count);

// The library's module handle.
KIFUTIL_API HINSTANCE get_kifutilhinstance();
// Keeps the module handle on DLL_PROCESS_ATTACH; always TRUE.
KIFUTIL_API BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved);

}  // extern "C"

namespace kifutil {

// The cells first_col..last_col, first_row..last_row of a file (inclusive).
struct CellArea {
  std::int64_t first_col;
  std::int64_t last_col;
  std::int64_t first_row;
  std::int64_t last_row;
};

// True when GetLine reads every row segment of channel `channel` (1-based)
// over the part of `area` inside the file's cell limits without failing on
// what the file holds, so that a writer can refuse the file before it
// writes anything: nothing to read; a strip file that holds what its header
// declares; or a tiled file whose chain has a record, whose channel type
// (when known) has the file's sample size, and whose records over the area
// hold the samples read from them. Reads the main header's data offset and
// the tile headers only.
bool LinesReadable(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, const CellArea& area);

}  // namespace kifutil
