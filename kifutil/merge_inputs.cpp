// Merge inputs, the merged grid, output creation, row-segment reads of
// inputs and the merge operations.
#include "kifutil/merge_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "kifutil/kif_records.h"
#include "kifutil/kifutil_library.h"
#include "kifutil/world_grid.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/msg_types.h"

namespace kifutil {
namespace {

// Input headers become KIF_MERGE_ITEM records, which are folded into one merged item that
// describes the output grid and from which the output file is created. Rows then go through
// ReadInputSegment, which turns everything outside an input's limits or valid range into 0, and
// MergeTileValues, which combines them into the output row. The merged item is the shared state:
// its valid_min and valid_max widen as rows are merged, and WriteValueRange stores them in the
// file afterwards. Cells are matched by index alone, so inputs have to pass the world grid and
// compatibility checks first.
constexpr UINT kProgressSetRange = WM_USER + 1;  // PBM_SETRANGE
constexpr UINT kProgressSetPos = WM_USER + 2;    // PBM_SETPOS


// Returns -1 after the box, so a check can report and leave in one statement.
int Fail(int id) { return ReportFailure(id, kCaptionMerge); }

bool IsKif31(const KIF_HEAD& h) {
  return plat::FieldText(h.banner, sizeof h.banner) == kif::kBanner &&
         plat::FieldText(h.version, sizeof h.version) == kif::kVersion &&
         plat::FieldText(h.cpu, sizeof h.cpu) == kif::kCpu;
}

// The sample size of the file's data type, or 0 when the header's type is
// not one whose samples are read (1 to 8) or its sample size disagrees.
int SampleBytes(const KIF_HEAD& h) {
  const kif::TypeInfo* t = kif::FindValueType(h.data_type);
  return t != nullptr && t->bytes == h.bytes_per_sample ? t->bytes : 0;
}

// Rows count downwards from the origin, so the last row gives y_min. With origin_y 1000, cell_y 2
// and rows 10 to 20, y runs from 960 to 980. The cell limits and cell sizes of the item must be
// set before the call.
void SetExtent(KIF_MERGE_ITEM* item, double origin_x, double origin_y) {
  item->x_min = item->first_col * item->cell_x + origin_x;
  item->x_max = item->last_col * item->cell_x + origin_x;
  item->y_min = origin_y - item->last_row * item->cell_y;
  item->y_max = origin_y - item->first_row * item->cell_y;
}

// The main header of a new output.
KIF_HEAD OutputHeader(const KIF_MERGE_ITEM& m, std::int32_t line_bytes, std::int32_t product_flags) {
  KIF_HEAD h = WorldGridHeader(m.cell_x, m.cell_y, m.n_channels, static_cast<std::int16_t>(m.data_type),
                               m.bytes_per_sample, product_flags, m.depth_range);
  h.first_col = m.first_col;
  h.last_col = m.last_col;
  h.first_row = m.first_row;
  h.last_row = m.last_row;
  // These two header words travel from the input through spare_218, so the output keeps the values
  // of the item it was built from.
  h.reserved[1] = m.spare_218[0];
  h.reserved[2] = m.spare_218[1];
  h.line_bytes = line_bytes;
  return h;
}

// Everything before the data: main header, comment block, GEO_REC,
// reserved block and one channel block per entry of `channels` (the rest
// of the header's channel blocks stay zero).
std::vector<std::uint8_t> OutputRecords(const KIF_HEAD& h, const KIF_MERGE_ITEM& m, const OutputChannel* channels,
                                        int n) {
  // The buffer starts zeroed, so the gaps between the records and unset fields reach the file as
  // zeros.
  std::vector<std::uint8_t> b(static_cast<std::size_t>(kif::kChanOffset) + n * sizeof(KIF_CHAN_BLOCK), 0);
  std::memcpy(b.data(), &h, sizeof h);
  std::memset(b.data() + kif::kCommentOffset, ' ', kif::kCommentBytes);
  std::memcpy(b.data() + kif::kGeoRecOffset, &m.georec, sizeof m.georec);
  for (int i = 0; i < n; ++i) {
    const OutputChannel& oc = channels[i];
    KIF_CHAN_BLOCK block;
    std::memset(&block, 0, sizeof block);
    KIF_CHAN_HEAD& c = block.head;
    plat::CopyToField(c.kind_name, oc.kind);
    // Sample type and size are repeated from the main header because ReadMergeInput refuses a file
    // whose channel header disagrees with it.
    c.data_type = h.data_type;
    c.bytes_per_sample = h.bytes_per_sample;
    c.scaled = oc.scaled;
    c.scale_offset = oc.scale_offset;
    c.scale_divisor = oc.scale_divisor;
    c.valid_min = oc.valid_min;
    c.valid_max = oc.valid_max;
    c.value_class = 2;
    // Each plane gets the identity table, entry v holding v.
    for (auto& plane : block.lut) {
      for (int v = 0; v < 256; ++v) plane[v] = static_cast<std::int16_t>(v);
    }
    std::memset(block.comments, ' ', sizeof block.comments);
    std::memcpy(b.data() + kif::kChanOffset + static_cast<std::size_t>(i) * sizeof block, &block, sizeof block);
  }
  return b;
}

// The operation table on one sample pair: the new output value, and in
// *tracked whether it counts as written for the range.
template <typename T>
inline T MergeSample(int op, T out, T in, bool* tracked) {
  *tracked = false;
  // A sample of 0 means no data. For the first four operations an empty input leaves the output
  // alone, and an empty output takes the input. The two difference operations instead need data on
  // both sides and clear the cell otherwise.
  switch (op) {
    case kOpOverwrite:
      if (in == 0) return out;
      *tracked = true;
      return in;
    case kOpMinimum:
      if (in == 0) return out;
      *tracked = true;
      return out == 0 ? in : std::min(out, in);
    case kOpMaximum:
      if (in == 0) return out;
      *tracked = true;
      return out == 0 ? in : std::max(out, in);
    case kOpAverage:
      if (in == 0) return out;
      *tracked = true;
      // Rounds halves up: 10 and 13 give 12. The sum is formed in 32 bits, so two large 16-bit
      // samples cannot wrap. Averaging is pairwise, so the file order counts: 10, 20 and then 40
      // give 15 and then 28.
      return out == 0 ? in : static_cast<T>((std::uint32_t{out} + in + 1) / 2);
    case kOpAbsDifference:
      if (in == 0 || out == 0 || in == out) return 0;
      *tracked = true;
      // One is added so that 0 stays reserved for no data: 10 against 7 gives 4. Both samples are
      // at least 1, so the largest 8-bit result is 254 + 1 = 255 and still fits the type.
      return static_cast<T>((in > out ? in - out : out - in) + 1);
    default:  // kOpPosDifference
      if (in == 0 || out == 0 || in <= out) return 0;
      *tracked = true;
      return static_cast<T>(in - out + 1);
  }
}

// One loop per operation, so that the operation is chosen once per row.
template <typename T, int Op>
void MergeRow(T* out, const T* in, std::int64_t n, bool trackCopies, double* vmin, double* vmax) {
  // Results of the two difference operations count towards the range whatever the caller asks;
  // results of the other operations count only with trackCopies.
  const bool track = trackCopies || Op == kOpAbsDifference || Op == kOpPosDifference;
  T lo = std::numeric_limits<T>::max();
  T hi = 0;
  // Guards the starting values of lo and hi. Without it an 8-bit row with nothing written would
  // pull a *vmin of 65535 down to 255.
  bool any = false;
  for (std::int64_t i = 0; i < n; ++i) {
    bool written;
    const T v = MergeSample<T>(Op, out[i], in[i], &written);
    out[i] = v;
    if (track && written) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  }
  if (any) {
    if (lo < *vmin) *vmin = lo;
    if (hi > *vmax) *vmax = hi;
  }
}

template <typename T>
void MergeTyped(KIF_MERGE_ITEM* m, void* out, const void* in, std::int64_t n, int op, bool trackCopies) {
  auto* o = static_cast<T*>(out);
  const auto* s = static_cast<const T*>(in);
  // The range is updated in the merged item itself, so it accumulates over successive rows and
  // files.
  double* lo = &m->valid_min;
  double* hi = &m->valid_max;
  switch (op) {
    case kOpOverwrite: MergeRow<T, kOpOverwrite>(o, s, n, trackCopies, lo, hi); break;
    case kOpMinimum: MergeRow<T, kOpMinimum>(o, s, n, trackCopies, lo, hi); break;
    case kOpMaximum: MergeRow<T, kOpMaximum>(o, s, n, trackCopies, lo, hi); break;
    case kOpAverage: MergeRow<T, kOpAverage>(o, s, n, trackCopies, lo, hi); break;
    case kOpAbsDifference: MergeRow<T, kOpAbsDifference>(o, s, n, trackCopies, lo, hi); break;
    case kOpPosDifference: MergeRow<T, kOpPosDifference>(o, s, n, trackCopies, lo, hi); break;
    default: break;
  }
}

// Samples outside [lo, hi] become 0.
template <typename T>
void ClearOutsideRange(T* s, std::int64_t n, double lo, double hi) {
  for (std::int64_t i = 0; i < n; ++i) {
    const double v = s[i];
    // The negated test also clears the sample when a limit is NaN, since both comparisons are then
    // false.
    if (!(v >= lo && v <= hi)) s[i] = 0;
  }
}

void ClearOutsideRange(void* dst, int type, int bytes, std::int64_t n, double lo, double hi) {
  auto* p = static_cast<std::uint8_t*>(dst);
  switch (type) {
    case 1: ClearOutsideRange(p, n, lo, hi); return;
    case 3: ClearOutsideRange(reinterpret_cast<std::uint16_t*>(p), n, lo, hi); return;
    // Other types are decoded one sample at a time from their bytes, so the buffer needs no
    // particular alignment for them. A NaN sample fails the range test as well and is zeroed.
    default:
      for (std::int64_t i = 0; i < n; ++i) {
        std::uint8_t* s = p + i * bytes;
        const double v = kif::LoadSample(s, type);
        if (!(v >= lo && v <= hi)) std::memset(s, 0, static_cast<std::size_t>(bytes));
      }
  }
}

}  // namespace

// Decides two things that must agree: the starting range chosen by InitMergedItem and the `scaled`
// field written by CreateMergedKif.
bool TracksValueRange(const KIF_MERGE_ITEM& item) {
  return item.kind == kKindSurface || (item.kind == kKindSideScan && (item.product_flags & kScaledSideScanFlag) != 0);
}

void ProgressStart(HWND progress) {
  if (progress == nullptr) return;
  // A range of 0 to 100 lets the percentages of ProgressStep serve directly as positions.
  SendMessage(progress, kProgressSetRange, 0, MAKELPARAM(0, 100));
  ProgressPos(progress, 0);
}

void ProgressPos(HWND progress, int pos) {
  if (progress != nullptr) SendMessage(progress, kProgressSetPos, static_cast<WPARAM>(pos), 0);
}

void ProgressStep(HWND progress, std::int64_t done, std::int64_t total) {
  if (progress == nullptr || total <= 0) return;
  // The percentage is truncated, and only multiples of ten move the bar. With a total of 3, steps
  // 1 and 2 give 33 and 66 and send nothing, and step 3 sends 100. With large totals the same
  // position may be sent several times.
  const auto pct = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  if (pct % 10 == 0) ProgressPos(progress, pct);
}

std::string NameField(const char* field) { return plat::TextBeforeControl(field, 260); }

int ReadMergeInput(HANDLE file, KIF_MERGE_ITEM* item) {
  const int fd = FdFromHandle(file);
  KIF_HEAD h;
  if (!plat::ReadExactAt(fd, 0, &h, sizeof h)) return Fail(kStrReadFailed);
  // Only files of this system's current layout: another file, or a 3.0
  // channel header (another layout), would be read as something else.
  if (!IsKif31(h)) return Fail(kStrBadFormat);
  // The offset comes from the header rather than from the fixed layout used by lec_georec_kif.
  if (!plat::ReadExactAt(fd, h.georec_offset, &item->georec, sizeof item->georec)) return Fail(kStrReadFailed);
  item->n_channels = static_cast<std::int16_t>(h.n_channels);
  if (item->n_channels < 1) return Fail(kStrNoData);
  // A channel of -1 asks for the automatic choice, which is replaced here by a real 0-based index.
  // Later calls use item->channel as an index, so it must not stay -1.
  if (item->channel == -1) item->channel = (h.product_flags & kSecondChannelFlags) != 0 ? 1 : 0;
  // Also catches an automatic choice of index 1 in a file that has only one channel.
  if (item->channel < 0 || item->channel >= item->n_channels) return Fail(kStrBadFormat);
  item->product_flags = h.product_flags;
  item->depth_range = h.depth_range;
  item->spare_218[0] = h.reserved[1];
  item->spare_218[1] = h.reserved[2];
  item->data_type = h.data_type;
  if (SampleBytes(h) == 0) return Fail(kStrBadFormat);
  item->first_row = h.first_row;
  item->last_row = h.last_row;
  item->first_col = h.first_col;
  item->last_col = h.last_col;
  item->cell_x = h.cell_x;
  item->cell_y = h.cell_y;
  item->line_bytes = h.line_bytes;
  item->bytes_per_sample = h.bytes_per_sample;
  // Needs the cell limits and cell sizes assigned just above.
  SetExtent(item, h.origin_x, h.origin_y);
  // Inputs are combined by cell index: one on another grid would land at
  // the wrong place.
  if (!OnWorldGrid(h)) return Fail(kStrBadLimits);
  KIF_CHAN_HEAD c;
  // ChanBlockOffset is given the 1-based channel number, while the item keeps a 0-based index.
  if (!plat::ReadExactAt(fd, kif::ChanBlockOffset(h, item->channel + 1), &c, sizeof c)) return Fail(kStrReadFailed);
  const std::string name = plat::FieldText(c.kind_name, sizeof c.kind_name);
  // The kind is taken from the channel's name text; a name that is neither of the two known ones
  // refuses the file.
  if (name == kSideScanName) {
    item->kind = kKindSideScan;
  } else if (name == kSurfaceName) {
    item->kind = kKindSurface;
  } else {
    return Fail(kStrUnknownType);
  }
  // Row buffers are sized from the main header while GetLine reads in the channel's own type, so
  // the two must describe the same sample.
  if (c.data_type != h.data_type || c.bytes_per_sample != h.bytes_per_sample) return Fail(kStrBadFormat);
  // Outputs, tile lists and row buffers are sized from this record: an
  // input that does not hold the rows its header declares cannot be read
  // and is refused here.
  if (!kif::HoldsDeclaredData(h, plat::DescriptorSize(fd))) return Fail(kStrReadFailed);
  item->valid_min = c.valid_min;
  item->valid_max = c.valid_max;
  item->scale_offset = c.scale_offset;
  item->scale_divisor = c.scale_divisor;
  return 0;
}

// The copy keeps grid, projection, type and scale of `first`, which must already have been filled
// by ReadMergeInput. The output has a single channel, whichever channel the input was read from.
void InitMergedItem(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* first) {
  *merged = *first;
  merged->n_channels = 1;
  merged->channel = 0;
  if (TracksValueRange(*merged)) {
    // The range starts inverted so that the first tracked sample sets both ends: a 300 turns
    // 65535..1 into 300..300. If nothing is tracked it stays inverted.
    merged->valid_min = 65535;
    merged->valid_max = 1;
  } else {
    merged->valid_min = 1;
    merged->valid_max = 255;
  }
}

// Cell limits can be compared directly only because the items share one world grid and cell size.
// Columns 10 to 20 and 15 to 40 become 10 to 40; cells between inputs that do not touch are
// included too.
void UnionKifExtents(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* other) {
  merged->first_row = std::min(merged->first_row, other->first_row);
  merged->first_col = std::min(merged->first_col, other->first_col);
  merged->last_row = std::max(merged->last_row, other->last_row);
  merged->last_col = std::max(merged->last_col, other->last_col);
  merged->x_min = std::min(merged->x_min, other->x_min);
  merged->y_min = std::min(merged->y_min, other->y_min);
  merged->x_max = std::max(merged->x_max, other->x_max);
  merged->y_max = std::max(merged->y_max, other->y_max);
}

// The result runs opposite to the other checks here: 1 means compatible, 0 means refused after a
// box. Tests are exact, without a tolerance, and only the first mismatch is reported.
int CheckKifCompatible(const KIF_MERGE_ITEM* item, const KIF_MERGE_ITEM* reference) {
  int id = 0;
  if (item->cell_x != reference->cell_x || item->cell_y != reference->cell_y) {
    id = kStrCellSize;
  } else if (item->kind != reference->kind) {
    id = kStrKind;
  } else if (item->data_type != reference->data_type) {
    id = kStrDataType;
  } else if (item->scale_offset != reference->scale_offset || item->scale_divisor != reference->scale_divisor) {
    id = kStrScale;
  } else if (Geo_Rec_Cmp(&item->georec, &reference->georec) != 0) {
    id = kStrProjection;
  }
  if (id == 0) return 1;
  Fail(id);
  return 0;
}

// The window replaces the limits instead of being clipped to them, so it may reach past the
// inputs; ReadInputSegment supplies zeros there. The cell sizes must already be set, because they
// turn map units into cell indexes.
void ApplyMergeWindow(KIF_MERGE_ITEM* merged, double x_min, double x_max, double y_min, double y_max) {
  merged->x_min = x_min;
  merged->x_max = x_max;
  merged->y_min = y_min;
  merged->y_max = y_max;
  CellLimits l;
  WorldCellLimits(merged->cell_x, merged->cell_y, x_min, x_max, y_min, y_max, &l);
  merged->first_col = l.first_col;
  merged->last_col = l.last_col;
  merged->first_row = l.first_row;
  merged->last_row = l.last_row;
}

std::int64_t OutputLineBytes(const KIF_MERGE_ITEM& m, int tiled) {
  // Cell indexes start at 1, and a reversed or empty extent is refused the same way. The result is
  // -1 for an unusable extent and 0 for a tiled file, so callers test for less than 0.
  if (m.first_row < 1 || m.last_row < m.first_row || m.first_col < 1 || m.last_col < m.first_col) return -1;
  if (tiled != 0) return 0;
  const std::int64_t raw = (std::int64_t{m.last_col} - m.first_col + 1) * std::abs(int{m.bytes_per_sample});
  // Lines are padded to whole 512-byte blocks: 1000 samples of 2 bytes take 2000 bytes and are
  // stored as 2048.
  const std::int64_t line_bytes = (raw + 511) / 512 * 512;
  // A KIF file's offsets are 32-bit: a strip output larger than that is no
  // image any reader can take.
  const std::int64_t size = kif::StripFileSize(kif::DataOffset(m.n_channels),
                                               std::int64_t{m.last_row} - m.first_row + 1, line_bytes, m.n_channels);
  return size <= kif::kMaxFileBytes ? line_bytes : -1;
}

int CheckKifOutput(const KIF_MERGE_ITEM& merged, int tiled) {
  // Written as negated comparisons so that a NaN cell size is refused as well. The result 1 means
  // no box has been shown yet, whereas -1 follows one.
  if (!(merged.cell_y > 0) || !(merged.cell_x > 0)) return 1;
  return OutputLineBytes(merged, tiled) < 0 ? Fail(kStrBadLimits) : 0;
}

// Turns the silent 1 of CheckKifOutput into a box under the caller's caption, with string 1 as its
// text, and into -1. Results of 0 and -1 pass through.
int ReportOutputCheck(int rc, int caption) { return rc == 1 ? ReportFailure(kCaptionRecords, caption) : rc; }

int CreateKifOutput(HWND progress, const char* path, KIF_MERGE_ITEM* merged, int tiled, std::int32_t product_flags,
                    const OutputChannel* channels, int n) {
  // Refused before anything is made.
  if (const int rc = CheckKifOutput(*merged, tiled); rc != 0) return rc;
  const KIF_MERGE_ITEM& m = *merged;
  const std::int64_t line_bytes = OutputLineBytes(m, tiled);
  merged->line_bytes = static_cast<std::int32_t>(line_bytes);
  const KIF_HEAD h = OutputHeader(m, static_cast<std::int32_t>(line_bytes), product_flags);
  // A new tiled file ends where its data would begin, since it has no tiles yet.
  const std::int64_t size = tiled == 0 ? kif::StripFileSize(h) : h.data_offset;
  const std::string name = plat::TextBeforeControl(path, 259);
  const int fd = name.empty() ? -1 : plat::OpenDescriptor(name, plat::OpenMode::CreateTruncate);
  if (fd < 0) return Fail(kStrCreateFailed);
  // Holds 0, a string id still to be shown, or -1 when maz_kif has already shown its own box.
  // Collecting the failure here leaves one place that closes the file, reports and removes it.
  int pending = 0;
  // The full length has to be set first: maz_kif refuses a header that declares more data than the
  // file holds.
  if (!plat::TruncateDescriptor(fd, size)) {
    pending = kStrCreateFailed;
  } else {
    std::vector<std::uint8_t> records;
    try {
      records = OutputRecords(h, m, channels, n);
    } catch (const std::bad_alloc&) {
      pending = kStrNoMemory;
    }
    if (pending == 0 && !plat::WriteExactAt(fd, 0, records.data(), records.size())) pending = kStrWriteFailed;
  }
  // For a tiled output line_bytes is 0 and maz_kif returns at once without writing.
  if (pending == 0 && maz_kif(progress, HandleFromFd(fd), &h) != 0) pending = -1;
  plat::CloseDescriptor(fd);
  const int rc = pending == 0 ? 0 : ReportFailure(pending, kCaptionMerge);
  // Runs after the descriptor is closed, so a half-made output does not stay behind.
  if (rc < 0) plat::RemoveFile(name);
  return rc;
}

int CreateMergedKif(HWND progress, const char* path, KIF_MERGE_ITEM* merged, int tiled) {
  // The range stored here is the starting one; for items that track values it is still inverted
  // until WriteValueRange replaces it.
  const OutputChannel channel = {merged->kind == kKindSurface ? kSurfaceName : kSideScanName,
                                 merged->valid_min,
                                 merged->valid_max,
                                 static_cast<std::int16_t>(TracksValueRange(*merged) ? 1 : 0),
                                 merged->scale_offset,
                                 merged->scale_divisor};
  return CreateKifOutput(progress, path, merged, tiled, 2, &channel, 1);
}

void MergeTileValues(KIF_MERGE_ITEM* merged, void* out, const void* in, std::int64_t n, int op) {
  // Plain copies widen the range for 16-bit samples only. Data types other than 1 and 3 match
  // neither call below and leave `out` unchanged.
  const bool trackCopies = merged->data_type == 3;
  if (merged->data_type == 1) MergeTyped<std::uint8_t>(merged, out, in, n, op, trackCopies);
  if (merged->data_type == 3) MergeTyped<std::uint16_t>(merged, out, in, n, op, trackCopies);
}

int ReadInputSegment(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, std::int64_t firstCol,
                     std::int64_t row, void* dst, std::int64_t count) {
  const int bytes = SampleBytes(head);
  auto* out = static_cast<std::uint8_t*>(dst);
  // The whole segment is zeroed before any clipping, so cells outside the file read as no data,
  // including on the early returns. The header must have passed ReadInputHeaders, or the sample
  // size could be 0.
  std::memset(out, 0, static_cast<std::size_t>(count * bytes));
  if (row < head.first_row || row > head.last_row) return 0;
  const std::int64_t c0 = std::max<std::int64_t>(firstCol, head.first_col);
  const std::int64_t c1 = std::min<std::int64_t>(firstCol + count - 1, head.last_col);
  if (c1 < c0) return 0;
  // The clipped part goes to its own place in the segment. With firstCol 5, count 10 and a file
  // starting at column 8, columns 8 to 14 are read, 7 samples starting at sample 3 of dst.
  std::uint8_t* at = out + (c0 - firstCol) * bytes;
  const std::int64_t n = c1 - c0 + 1;
  const int rc = GetLine(file, head, chan, channel + 1, static_cast<int>(c0), static_cast<int>(row), at,
                         static_cast<int>(n));
  // GetLine shows no box, so reporting this negative code is left to the caller.
  if (rc != 0) return rc;
  // Applies the file's valid range to the samples just read; the rest of the segment is already 0.
  ClearOutsideRange(at, head.data_type, bytes, n, chan.valid_min, chan.valid_max);
  return 0;
}

// Shows no box: false leaves the report to the caller. `channel` is 0-based.
bool ReadInputHeaders(HANDLE file, int channel, KIF_HEAD* head, KIF_CHAN_HEAD* chan) {
  const int fd = FdFromHandle(file);
  if (!plat::ReadExactAt(fd, 0, head, sizeof *head)) return false;
  if (!plat::ReadExactAt(fd, kif::ChanBlockOffset(*head, channel + 1), chan, sizeof *chan)) return false;
  // The reads that follow size their rows by these and take the file's
  // limits from them: they must still agree, and the file must still hold
  // what they declare.
  return SampleBytes(*head) != 0 && chan->data_type == head->data_type &&
         chan->bytes_per_sample == head->bytes_per_sample && kif::HoldsDeclaredData(*head, plat::DescriptorSize(fd));
}

std::uint32_t UnsignedSample(const std::uint8_t* samples, int type, std::int64_t i) {
  if (type == 1) return samples[i];
  if (type == 3) {
    std::uint16_t v;
    // Copied bytewise so that `samples` may start at any address.
    std::memcpy(&v, samples + 2 * i, 2);
    return v;
  }
  return 0;
}

int ReadSamplesAt(HANDLE file, const KIF_HEAD& head, const KIF_CHAN_HEAD& chan, int channel, std::int64_t first,
                  std::int64_t row, std::int64_t count, const std::int64_t* places, std::size_t n, std::uint32_t* out,
                  std::vector<std::uint8_t>& scratch) {
  // Places further apart than this are read on their own: reading the
  // samples between them would cost more than another read.
  constexpr std::int64_t kGap = 1024;
  // Places are offsets from `first`; those outside 0 to count - 1 yield 0 without a read.
  const auto inside = [count](std::int64_t p) { return p >= 0 && p < count; };
  std::size_t k = 0;
  while (k < n) {
    if (!inside(places[k])) {
      out[k++] = 0;
      continue;
    }
    const std::int64_t lo = places[k];
    std::size_t j = k + 1;
    // Extends the run while places do not step back, repeats included. With count 5000, places 10,
    // 12, 12 and 3000 give one read of 3 samples and one of a single sample. The last condition
    // caps a read at kPieceSamples samples, which `scratch` must already be large enough to hold,
    // as it is not resized here.
    while (j < n && inside(places[j]) && places[j] >= places[j - 1] && places[j] - places[j - 1] <= kGap &&
           places[j] - lo < kif::kPieceSamples) {
      ++j;
    }
    if (const int rc = ReadInputSegment(file, head, chan, channel, first + lo, row, scratch.data(),
                                        places[j - 1] - lo + 1);
        rc != 0) {
      return rc;
    }
    // Each place is picked from the run by its distance from `lo`. Since j is at least k + 1, the
    // outer loop always advances.
    for (; k < j; ++k) out[k] = UnsignedSample(scratch.data(), head.data_type, places[k] - lo);
  }
  return 0;
}

CellArea MergedCells(const KIF_MERGE_ITEM& merged) {
  return {merged.first_col, merged.last_col, merged.first_row, merged.last_row};
}

int CheckInputRows(HANDLE file, const KIF_MERGE_ITEM& item, const CellArea& area) {
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
  // The headers are read again because the item does not keep them whole. Both tests only read, so
  // a merge can refuse an input before it touches an existing output.
  if (!ReadInputHeaders(file, item.channel, &head, &chan) || !LinesReadable(file, head, chan, item.channel + 1, area)) {
    return Fail(kStrReadFailed);
  }
  return 0;
}

// Call it once all rows are merged, when the item holds the final range. The channel header is
// read, changed in two fields and written back, which keeps its name, type and scale. The record
// functions show their own boxes, so -1 needs no further report.
int WriteValueRange(HANDLE output, const KIF_MERGE_ITEM& merged) {
  alignas(8) std::uint8_t info[kInfoBytes] = {};
  if (lec_chan_kif(output, info, 0) != 0) return -1;
  KIF_CHAN_HEAD chan;
  std::memcpy(&chan, info + kInfoChan, sizeof chan);
  chan.valid_min = merged.valid_min;
  chan.valid_max = merged.valid_max;
  std::memcpy(info + kInfoChan, &chan, sizeof chan);
  return write_chan_kif(output, info, 0);
}

}  // namespace kifutil
