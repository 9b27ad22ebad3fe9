// What the merge, difference and combination operations share: the record
// of one input (or of the merged output), the checks between inputs, the
// merged grid, the creation of the output file, the reading of an input's
// row segment and the table of merge operations.
//
// Every file that takes part lies on the world grid of its cell sizes
// (world_grid.h), so that equal cell indices mean the same place. Only two
// kinds of channel take part: side-scan mosaics ("NARIX GEO_ENCODE") and
// terrain surfaces ("SURFACE").
//
// Failures are shown in a box under "Merge Functions" and give -1, unless
// stated otherwise.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "gis/raster/kif_file.h"
#include "kifutil/kif_records.h"
#include "platform/base/file.h"
#include "platform/base/file_handle.h"
#include "platform/base/win_types.h"

namespace kifutil {

// String ids of the merge and difference operations.
inline constexpr int kStrTooManyInputs = 11;
inline constexpr int kStrTooFewInputs = 12;
inline constexpr int kStrCreateFailed = 13;
inline constexpr int kStrBadLimits = 14;
inline constexpr int kStrNotSideScan = 15;
inline constexpr int kStrNoOverlap = 17;
inline constexpr int kStrCellSize = 18;
inline constexpr int kStrKind = 19;
inline constexpr int kStrDataType = 21;
inline constexpr int kStrScale = 22;
inline constexpr int kStrProjection = 23;
inline constexpr int kStrTrackMerge = 25;

// Channel kinds that take part.
inline constexpr char kSideScanName[] = "NARIX GEO_ENCODE";
inline constexpr char kSurfaceName[] = "SURFACE";

// KIF_MERGE_ITEM::kind.
inline constexpr std::int32_t kKindSideScan = 0;
inline constexpr std::int32_t kKindSurface = 1;
inline constexpr std::int32_t kKindCombined = 10;

// Product flag bits: any of the first four makes the file's second channel
// the automatic one; 0x100 marks a side-scan mosaic of scaled 16-bit values.
inline constexpr std::int32_t kSecondChannelFlags = 0x01 | 0x20 | 0x40 | 0x80;
inline constexpr std::int32_t kScaledSideScanFlag = 0x100;

// Merge operations.
enum MergeOp : int {
  kOpOverwrite = 0,
  kOpMinimum = 1,
  kOpMaximum = 2,
  kOpAverage = 3,
  kOpAbsDifference = 4,
  kOpPosDifference = 5,
};

// One input, or the merged output.
struct KIF_MERGE_ITEM {
  GEO_REC georec;
  std::int32_t first_row;
  std::int32_t last_row;
  std::int32_t last_col;
  std::int32_t first_col;
  double x_min;            // first_col x cell_x + origin_x
  double x_max;            // last_col x cell_x + origin_x
  double y_min;            // origin_y - last_row x cell_y
  double y_max;            // origin_y - first_row x cell_y
  double cell_x;
  double cell_y;
  std::int32_t depth_range;
  std::int32_t kind;       // kKindSideScan, kKindSurface, kKindCombined
  std::int32_t data_type;
  std::int32_t line_bytes; // 0: tiled; a strip output's computed line length
  std::int16_t bytes_per_sample;
  std::int16_t n_channels; // 1 for a merged output
  std::int32_t channel;    // 0-based channel taking part; -1 on entry: automatic
  double valid_min;        // merged output: running range of written values
  double valid_max;
  double scale_offset;
  double scale_divisor;
  std::int32_t merge_state;  // 1 accepted for merging
  std::uint8_t spare_218[2]; // main header bytes 218 and 219, carried over
  std::int32_t product_flags;
};

// The value range of this item's output is tracked from written values
// (surfaces and scaled side-scan mosaics).
bool TracksValueRange(const KIF_MERGE_ITEM& item);

// Progress bar convention of the library: range 0 to 100, positions sent
// when the truncated percentage is a multiple of 10. A null window: none.
void ProgressStart(HWND progress);
void ProgressPos(HWND progress, int pos);
void ProgressStep(HWND progress, std::int64_t done, std::int64_t total);

// A 260-character name field read up to its first NUL or control character.
std::string NameField(const char* field);

// Reads an input's records on a freshly opened file: a KIF 3.1 file of this
// system that holds the data its header declares, the chosen channel
// (item->channel, -1: automatic) present and a mosaic or surface channel of
// a known type, lying on the world grid. 0 or -1 after a box.
int ReadMergeInput(HANDLE file, KIF_MERGE_ITEM* item);

// The merged output's record from the first input read.
void InitMergedItem(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* first);

// Widens the merged extent to cover `other`.
void UnionKifExtents(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* other);

// 1 when `item` can be merged with `reference`; 0 after a box.
int CheckKifCompatible(const KIF_MERGE_ITEM* item, const KIF_MERGE_ITEM* reference);

// Replaces the merged extent by the window and puts its cell limits on the
// world grid; limits that no file can hold become 0 (refused on creation).
void ApplyMergeWindow(KIF_MERGE_ITEM* merged, double x_min, double x_max, double y_min, double y_max);

// True when all four window values are non-zero (the window applies).
inline bool WindowGiven(double x_min, double x_max, double y_min, double y_max) {
  return x_min != 0 && x_max != 0 && y_min != 0 && y_max != 0;
}

// Creates the output file of `merged` (strip, or tiled when `tiled` is
// non-zero) anew, with zeroed data. 0; 1 (no box) when a cell size is not
// positive; -1 after a box, with no file left behind ("invalid geographical
// limit" also for a strip output beyond the 2 GiB a KIF file can hold).
int CreateMergedKif(HWND progress, const char* path, KIF_MERGE_ITEM* merged, int tiled);

// A channel block of a new output: what its header holds besides the
// output's data type and sample size.
struct OutputChannel {
  const char* kind;
  double valid_min;
  double valid_max;
  std::int16_t scaled;
  double scale_offset;
  double scale_divisor;
};

// The line length of the output file of `merged` (its cell limits,
// channel count and sample size): rounded up to 512 bytes for a strip file,
// 0 for a tiled one; -1 when no KIF file can be that output (limits below 1
// or backwards, or a strip file beyond the 2 GiB a KIF file can hold).
std::int64_t OutputLineBytes(const KIF_MERGE_ITEM& merged, int tiled);

// The refusals of the output's creation, made before anything is created:
// 1 (no box) when a cell size is not positive; -1 after a box ("invalid
// geographical limit") when no KIF file can be the output (OutputLineBytes);
// otherwise 0.
int CheckKifOutput(const KIF_MERGE_ITEM& merged, int tiled);

// A result of CheckKifOutput or the creators as the drivers report it: 1
// (a cell size that is not positive) becomes the box of string 1 under
// `caption` and -1; other results are returned as they are.
int ReportOutputCheck(int rc, int caption);

// CreateMergedKif with the output's product flags and channel blocks given:
// one block is written per entry of `channels`.
int CreateKifOutput(HWND progress, const char* path, KIF_MERGE_ITEM* merged, int tiled, std::int32_t product_flags,
                    const OutputChannel* channels, int n);

// Applies merge operation `op` to n sample pairs of the merged data type
// (unsigned 8 or 16 bits; other types and codes leave `out` as it is),
// tracking the written range in `merged`.
void MergeTileValues(KIF_MERGE_ITEM* merged, void* out, const void* in, std::int64_t n, int op);

// Reads `count` samples of an input's channel (0-based `channel`) from
// column firstCol of row `row` into dst. What lies outside the file's cell
// limits, and every sample outside the channel's valid range, is no data
// (0). 0, or the read's negative result.
int ReadInputSegment(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, std::int64_t firstCol,
                     std::int64_t row, void* dst, std::int64_t count);

// Reads an input's main header and the header of its 0-based channel; false
// on a failed or short read, and when the file (no longer) holds what they
// declare.
bool ReadInputHeaders(HANDLE file, int channel, KIF_HEAD* head, KIF_CHAN_HEAD* chan);

// Sample i of a row of data type `type` as an unsigned whole number (types
// 1 and 3; 0, no data, for other types).
std::uint32_t UnsignedSample(const std::uint8_t* samples, int type, std::int64_t i);

// The samples of an input row that a run of `n` cells of another grid
// takes, one per cell: places[k] is the place of cell k's sample in the
// row segment of `count` samples from column `first` (as ReadInputSegment
// reads it); a place outside the segment is no data (0). Samples come as
// UnsignedSample gives them. Neighbouring places are read together, in
// pieces of at most kif::kPieceSamples samples (the size of `scratch`, in
// the input's sample size), so that what is held and read does not depend
// on the segment's length. 0, or the read's negative result.
int ReadSamplesAt(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, std::int64_t first,
                  std::int64_t row, std::int64_t count, const std::int64_t* places, std::size_t n, std::uint32_t* out,
                  std::vector<std::uint8_t>& scratch);

// The cells of a merged record's extent.
CellArea MergedCells(const KIF_MERGE_ITEM& merged);

// Refuses, before an output is made, an input (open as `file`, its record
// `item`) whose channel cannot be read over `area` (cells of its own grid)
// as the row loops read it (LinesReadable): a tiled input without tiles, or
// with records cut short there. 0, or -1 after a box ("Unable to read file").
int CheckInputRows(HANDLE file, const KIF_MERGE_ITEM& item, const CellArea& area);

// Writes the merged running range into the output's first channel header.
// 0, or -1 after the record layer's box.
int WriteValueRange(HANDLE output, const KIF_MERGE_ITEM& merged);

// A descriptor opened here and closed at the end of the scope.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(const std::string& path, plat::OpenMode mode)
      : fd_(path.empty() ? -1 : plat::OpenDescriptor(path, mode)) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool open(const std::string& path, plat::OpenMode mode) {
    close();
    fd_ = path.empty() ? -1 : plat::OpenDescriptor(path, mode);
    return fd_ >= 0;
  }
  void close() {
    if (fd_ >= 0) plat::CloseDescriptor(fd_);
    fd_ = -1;
  }
  bool ok() const { return fd_ >= 0; }
  HANDLE handle() const { return plat::HandleFromFd(fd_); }

 private:
  int fd_ = -1;
};

// True when the two paths name one existing file.
using plat::SameFile;

// A zeroed row buffer of `n` bytes; std::bad_alloc for a negative size as
// for one too large, so that callers handle both in one place.
inline std::vector<std::uint8_t> AllocBytes(std::int64_t n) {
  if (n < 0) throw std::bad_alloc();
  return std::vector<std::uint8_t>(static_cast<std::size_t>(n));
}

}  // namespace kifutil
