// Strip merging of up to 200 files and the difference of two mosaics.
#include "kifutil/strip_merge.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gis/vector/vo_index.h"
#include "kifutil/kif_merge.h"
#include "kifutil/kif_records.h"
#include "kifutil/kifutil_library.h"
#include "kifutil/world_grid.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"

namespace kifutil {
namespace {

constexpr int kMaxInputs = 200;

int Fail(int id) { return ReportFailure(id, kCaptionMerge); }

// The three files of a track set.
struct TrackSet {
  char objects[256];
  char vertices[256];
  char labels[256];
  explicit TrackSet(const std::string& image) { TrackSetNames(image.c_str(), objects, vertices, labels); }
  void remove() const {
    plat::RemoveFile(objects);
    plat::RemoveFile(vertices);
    plat::RemoveFile(labels);
  }
};

// Removes an output made by this call (and its track set) unless the call
// got through.
class OutputCleanup {
 public:
  explicit OutputCleanup(const std::string& path, const TrackSet* tracks = nullptr) : path_(path), tracks_(tracks) {}
  ~OutputCleanup() {
    if (kept_) return;
    plat::RemoveFile(path_);
    if (tracks_ != nullptr) tracks_->remove();
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  const TrackSet* tracks_;
  bool kept_ = false;
};

// Opens an input and reads its record; the file is closed again.
int ReadInputFile(const std::string& path, KIF_MERGE_ITEM* item, int caption) {
  OpenFile f(path, plat::OpenMode::Read);
  if (!f.ok()) return ReportFailure(kStrOpenFailed, caption);
  return ReadMergeInput(f.handle(), item);
}

// The result of CreateMergedKif as the drivers report it.
int CreateOutput(HWND progress, const std::string& path, KIF_MERGE_ITEM* merged, int caption, int tiled = 0) {
  return ReportOutputCheck(CreateMergedKif(progress, path.c_str(), merged, tiled), caption);
}

// The part of mergekif2 from the reading of the inputs to the creation of
// the output; its refusals leave no file behind.
int PrepareMerge(const std::vector<std::string>& paths, std::vector<KIF_MERGE_ITEM>& items, KIF_MERGE_ITEM* merged,
                 const std::string& output, const TrackSet& outTracks) {
  const int last = static_cast<int>(paths.size()) - 1;
  if (ReadInputFile(paths[last], &items[last], kCaptionMerge) != 0) return -1;
  items[last].merge_state = 1;
  InitMergedItem(merged, &items[last]);
  for (int i = last - 1; i >= 0; --i) {
    if (ReadInputFile(paths[i], &items[i], kCaptionMerge) != 0) return -1;
    if (CheckKifCompatible(&items[i], merged) == 0) {
      items[i].merge_state = 0;
      return -1;
    }
    items[i].merge_state = 1;
    UnionKifExtents(merged, &items[i]);
  }
  // Making the output anew would empty an input (or an input's track set)
  // before it was read.
  for (const std::string& p : paths) {
    if (SameFile(p, output) || SameFile(TrackSet(p).objects, outTracks.objects)) return Fail(kStrCreateFailed);
  }
  return 0;
}

// The input track sets that MergeAll hands to VOB_MERGE one by one, checked
// before the output is made: VOB_MERGE takes a set that opens with objects,
// makes the output's set on the first one's georeference and refuses a
// later one on another projection, or one it would not copy whole (its own
// check of an input, with its box). A set it passes over (one that does not
// open) is passed over here too. 0, or -1 after a box.
int CheckTrackSets(const std::vector<std::string>& paths, const std::vector<KIF_MERGE_ITEM>& items,
                   const TrackSet& outTracks) {
  bool first = true;
  GEO_REC reference;
  for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i) {
    if (items[i].merge_state != 1) continue;
    const TrackSet tracks(paths[i]);
    if (std::strcmp(tracks.objects, outTracks.objects) == 0) continue;
    GEO_REC geo;
    const int rc = VOB_MergeInput(nullptr, tracks.objects, &geo);
    if (rc == 1) continue;
    if (rc != 0) return Fail(kStrTrackMerge);
    if (first) {
      reference = geo;
      first = false;
    } else if (Geo_Rec_Cmp(&geo, &reference) != 0) {
      return Fail(kStrTrackMerge);
    }
  }
  return 0;
}

// Refuses, before the output is made, an input the target cannot read over
// the merged extent. 0, or -1 after a box.
int CheckInputs(const std::vector<std::string>& paths, const std::vector<KIF_MERGE_ITEM>& items,
                const KIF_MERGE_ITEM& merged, MergeTarget& target) {
  for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i) {
    if (items[i].merge_state != 1) continue;
    OpenFile in(paths[i], plat::OpenMode::Read);
    if (!in.ok()) return Fail(kStrOpenFailed);
    if (target.checkInput(in.handle(), items[i], merged) != 0) return -1;
  }
  return 0;
}

int MergeAll(HWND progress, const std::vector<std::string>& paths, const std::vector<KIF_MERGE_ITEM>& items,
             KIF_MERGE_ITEM* merged, const std::string& output, const TrackSet& outTracks, MergeTarget& target) {
  ProgressPos(progress, 0);
  OpenFile out(output, plat::OpenMode::ReadWrite);
  if (!out.ok()) return Fail(kStrOpenFailed);
  if (const int rc = target.open(output, merged); rc != 0) return rc;
  for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i) {
    if (items[i].merge_state != 1) continue;
    {
      OpenFile in(paths[i], plat::OpenMode::Read);
      if (!in.ok()) return Fail(kStrOpenFailed);
      const int rc = target.add(out.handle(), paths[i], in.handle(), items[i], merged);
      ProgressPos(progress, 0);
      if (rc != 0) return rc;
    }
    const TrackSet inTracks(paths[i]);
    if (VOB_MERGE(nullptr, inTracks.objects, nullptr, outTracks.objects) != 0) return Fail(kStrTrackMerge);
  }
  if (TracksValueRange(*merged)) return WriteValueRange(out.handle(), *merged);
  return 0;
}

// The strip merge's target: rows of the output file.
class StripTarget : public MergeTarget {
 public:
  StripTarget(HWND progress, int op) : progress_(progress), op_(op) {}
  int checkInput(HANDLE input, const KIF_MERGE_ITEM& item, const KIF_MERGE_ITEM& merged) override {
    return CheckInputRows(input, item, MergedCells(merged));
  }
  int add(HANDLE output, const std::string&, HANDLE input, const KIF_MERGE_ITEM& item,
          KIF_MERGE_ITEM* merged) override {
    return MergeInputIntoKif(progress_, output, merged, input, &item, op_);
  }

 private:
  HWND progress_;
  int op_;
};

}  // namespace

int MergeInputIntoKif(HWND progress, HANDLE output, KIF_MERGE_ITEM* merged, HANDLE inputFile,
                      const KIF_MERGE_ITEM* input, int op) {
  KIF_HEAD ih;
  KIF_CHAN_HEAD ic;
  if (!ReadInputHeaders(inputFile, input->channel, &ih, &ic)) return Fail(kStrReadFailed);
  const std::int64_t dataStart = kif::DataOffset(merged->n_channels);
  const std::int64_t c0 = std::max(merged->first_col, input->first_col);
  const std::int64_t c1 = std::min(merged->last_col, input->last_col);
  const std::int64_t r0 = std::max(merged->first_row, input->first_row);
  const std::int64_t r1 = std::min(merged->last_row, input->last_row);
  if (r1 - r0 + 1 < 1 || c1 - c0 + 1 < 1) return 0;
  const std::int64_t n = c1 - c0 + 1;
  // Each row is merged in pieces, so that the buffers do not grow with it.
  const std::int64_t piece = std::min(n, kif::kPieceSamples);
  const int outBytes = merged->bytes_per_sample;
  std::vector<std::uint8_t> outRow, inRow;
  try {
    outRow = AllocBytes(piece * outBytes);
    inRow = AllocBytes(piece * ih.bytes_per_sample);
  } catch (const std::bad_alloc&) {
    return Fail(kStrNoMemory);
  }
  const int fd = FdFromHandle(output);
  for (std::int64_t s = 0; s <= r1 - r0; ++s) {
    ProgressStep(progress, s, r1 - r0 + 1);
    for (std::int64_t at = 0; at < n; at += piece) {
      const std::int64_t len = std::min(piece, n - at);
      const std::size_t bytes = static_cast<std::size_t>(len * outBytes);
      const std::int64_t pos = kif::Saturate(
          ((kif::Wide{s} + r0 - merged->first_row) * merged->n_channels + merged->channel) * merged->line_bytes +
          dataStart + kif::Wide{outBytes} * (c0 + at - merged->first_col));
      // The segment is read before it is written: nothing is written where
      // the output does not already hold it.
      if (!plat::ReadExactAt(fd, pos, outRow.data(), bytes)) return Fail(kStrReadFailed);
      if (ReadInputSegment(inputFile, ih, ic, input->channel, c0 + at, r0 + s, inRow.data(), len) != 0) {
        return Fail(kStrReadFailed);
      }
      MergeTileValues(merged, outRow.data(), inRow.data(), len, op);
      if (!plat::WriteExactAt(fd, pos, outRow.data(), bytes)) return Fail(kStrWriteFailed);
    }
  }
  return 0;
}

namespace {

// One input of the overlap test: its headers, where its cells lie and the
// places of its samples under a piece of the overlap's cells.
struct OverlapInput {
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
  std::int64_t cols = 0;
  std::int64_t firstCol = 0;
  std::vector<std::int64_t> places;
  std::vector<std::uint32_t> samples;
};

// Counts of the box's rows and columns on a grid; false when either is below 1.
bool BoxCells(double ox, double oy, double cx, double cy, double x_min, double x_max, double y_min, double y_max,
              std::int64_t* firstRow, std::int64_t* rows, std::int64_t* firstCol, std::int64_t* cols) {
  *firstRow = GridIndex((oy - y_max) / cy);
  *rows = GridIndex((oy - y_min) / cy) - *firstRow + 1;
  *firstCol = GridIndex((x_min - ox) / cx);
  *cols = GridIndex((x_max - ox) / cx) - *firstCol + 1;
  return *rows >= 1 && *cols >= 1;
}

}  // namespace

int ComputeKifDifference(HANDLE first, HANDLE second, const KIF_MERGE_ITEM inputs[2], KIF_MERGE_ITEM* merged) {
  OverlapInput in[2];
  const HANDLE files[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    if (!ReadInputHeaders(files[i], inputs[i].channel, &in[i].head, &in[i].chan)) return Fail(kStrReadFailed);
  }
  const double x_min = std::max({inputs[0].x_min, inputs[1].x_min, merged->x_min});
  const double y_min = std::max({inputs[0].y_min, inputs[1].y_min, merged->y_min});
  const double x_max = std::min({inputs[0].x_max, inputs[1].x_max, merged->x_max});
  const double y_max = std::min({inputs[0].y_max, inputs[1].y_max, merged->y_max});
  std::int64_t unused = 0, rows = 0;
  for (OverlapInput& o : in) {
    if (!BoxCells(o.head.origin_x, o.head.origin_y, o.head.cell_x, o.head.cell_y, x_min, x_max, y_min, y_max, &unused,
                  &rows, &unused, &o.cols)) {
      return Fail(kStrNoOverlap);
    }
  }
  std::int64_t firstRow = 0, R = 0, firstCol = 0, C = 0;
  if (!BoxCells(GridOriginX(merged->cell_x), GridOriginY(merged->cell_y), merged->cell_x, merged->cell_y, x_min,
                x_max, y_min, y_max, &firstRow, &R, &firstCol, &C)) {
    return Fail(kStrNoOverlap);
  }
  // The overlap becomes the extent of the strip output: one that no KIF
  // file can be is refused before it is scanned.
  KIF_MERGE_ITEM overlap = *merged;
  ApplyMergeWindow(&overlap, x_min, x_max, y_min, y_max);
  if (OutputLineBytes(overlap, 0) < 0) return Fail(kStrBadLimits);
  // The rows are scanned in pieces of the overlap's columns.
  const std::int64_t piece = std::min(C, kif::kPieceSamples);
  std::vector<std::uint8_t> scratch;
  try {
    scratch = AllocBytes(kif::kPieceSamples * 8);
    for (OverlapInput& o : in) {
      o.places.resize(static_cast<std::size_t>(piece));
      o.samples.resize(static_cast<std::size_t>(piece));
    }
  } catch (const std::bad_alloc&) {
    return Fail(kStrNoMemory);
  }
  const std::int64_t rowOffset = firstRow - merged->first_row;
  const double x0 = static_cast<double>(firstCol - merged->first_col) * merged->cell_x + merged->x_min;
  for (OverlapInput& o : in) o.firstCol = GridIndex((x0 - o.head.origin_x) / o.head.cell_x);
  bool common = false;
  for (std::int64_t g = 0; g < R && !common; ++g) {
    const double y = merged->y_max - static_cast<double>(g + rowOffset) * merged->cell_y;
    for (std::int64_t c0 = 0; c0 < C && !common; c0 += piece) {
      const std::int64_t n = std::min(piece, C - c0);
      for (int i = 0; i < 2; ++i) {
        OverlapInput& o = in[i];
        for (std::int64_t k = 0; k < n; ++k) {
          const double x = static_cast<double>(c0 + k) * merged->cell_x + x0;
          o.places[static_cast<std::size_t>(k)] = GridIndex((x - o.head.origin_x) / o.head.cell_x) - o.firstCol;
        }
        const std::int64_t row = GridIndex((o.head.origin_y - y) / o.head.cell_y);
        if (ReadSamplesAt(files[i], o.head, o.chan, inputs[i].channel, o.firstCol, row, o.cols, o.places.data(),
                          static_cast<std::size_t>(n), o.samples.data(), scratch) != 0) {
          return Fail(kStrReadFailed);
        }
      }
      for (std::int64_t k = 0; k < n && !common; ++k) {
        common = in[0].samples[static_cast<std::size_t>(k)] != 0 && in[1].samples[static_cast<std::size_t>(k)] != 0;
      }
    }
  }
  if (!common) return Fail(kStrNoOverlap);
  *merged = overlap;
  return 0;
}

}  // namespace kifutil

using namespace kifutil;

namespace kifutil {

int RunMerge(HWND progress, const char (*names)[260], int count, const char* output, const int* channels,
             const double window[4], MergeTarget& target) {
  if (count > kMaxInputs) return Fail(kStrTooManyInputs);
  if (count < target.minNames()) return Fail(kStrTooFewInputs);
  ProgressStart(progress);
  std::vector<KIF_MERGE_ITEM> items;
  std::vector<std::string> paths;
  try {
    items.resize(static_cast<std::size_t>(count));
    paths.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return Fail(kStrNoMemory);
  }
  for (int i = 0; i < count; ++i) {
    std::memset(&items[i], 0, sizeof items[i]);
    items[i].channel = channels == nullptr ? -1 : channels[i] > INT_MIN ? channels[i] - 1 : -2;
    if (names != nullptr) paths[i] = NameField(names[i]);
  }
  const std::string out = plat::TextBeforeControl(output, 259);
  const TrackSet outTracks(out);
  KIF_MERGE_ITEM merged;
  std::memset(&merged, 0, sizeof merged);
  if (PrepareMerge(paths, items, &merged, out, outTracks) != 0) return -1;
  if (WindowGiven(window[0], window[1], window[2], window[3])) {
    ApplyMergeWindow(&merged, window[0], window[1], window[2], window[3]);
  }
  if (target.check(merged) != 0) return -1;
  if (ReportOutputCheck(CheckKifOutput(merged, target.tiled()), kCaptionMerge) != 0 ||
      CheckInputs(paths, items, merged, target) != 0 || CheckTrackSets(paths, items, outTracks) != 0) {
    return -1;
  }
  if (CreateOutput(progress, out, &merged, kCaptionMerge, target.tiled()) != 0) return -1;
  // The output's track set is this output's: one already there goes.
  outTracks.remove();
  OutputCleanup cleanup(out, &outTracks);
  const int rc = MergeAll(progress, paths, items, &merged, out, outTracks, target);
  ProgressPos(progress, 0);
  if (rc != 0) return rc < 0 ? rc : -1;
  cleanup.keep();
  return 0;
}

}  // namespace kifutil

extern "C" {

KIFUTIL_API int mergekif2(HWND progress, const char (*names)[260], int count, const char* output,
                          const int* channels, int op, double x_min, double x_max, double y_min, double y_max) {
  StripTarget target(progress, op);
  const double window[4] = {x_min, x_max, y_min, y_max};
  return RunMerge(progress, names, count, output, channels, window, target) == 0 ? 0 : -1;
}

KIFUTIL_API int diffkif(HWND progress, const char* first, const char* second, const char* output, double x_min,
                        double x_max, double y_min, double y_max, int mode) {
  ProgressStart(progress);
  KIF_MERGE_ITEM items[2];
  std::memset(items, 0, sizeof items);
  items[0].channel = items[1].channel = -1;
  KIF_MERGE_ITEM merged;
  std::memset(&merged, 0, sizeof merged);
  const std::string paths[2] = {plat::TextBeforeControl(first, 259), plat::TextBeforeControl(second, 259)};
  OpenFile in[2];
  if (!in[0].open(paths[0], plat::OpenMode::Read)) return ReportFailure(kStrOpenFailed, kCaptionDifference);
  if (ReadMergeInput(in[0].handle(), &items[0]) != 0) return -1;
  if (items[0].kind != kKindSideScan) return ReportFailure(kStrNotSideScan, kCaptionDifference);
  items[0].merge_state = 1;
  InitMergedItem(&merged, &items[0]);
  if (!in[1].open(paths[1], plat::OpenMode::Read)) return ReportFailure(kStrOpenFailed, kCaptionDifference);
  if (ReadMergeInput(in[1].handle(), &items[1]) != 0) return -1;
  if (CheckKifCompatible(&items[1], &merged) == 0) return -1;
  UnionKifExtents(&merged, &items[1]);
  if (WindowGiven(x_min, x_max, y_min, y_max)) ApplyMergeWindow(&merged, x_min, x_max, y_min, y_max);
  if (ComputeKifDifference(in[0].handle(), in[1].handle(), items, &merged) != 0) return -1;
  const std::string out = plat::TextBeforeControl(output, 259);
  if (SameFile(paths[0], out) || SameFile(paths[1], out)) return ReportFailure(kStrCreateFailed, kCaptionDifference);
  if (ReportOutputCheck(CheckKifOutput(merged, 0), kCaptionDifference) != 0) return -1;
  for (int i = 0; i < 2; ++i) {
    if (CheckInputRows(in[i].handle(), items[i], MergedCells(merged)) != 0) return -1;
  }
  if (CreateOutput(progress, out, &merged, kCaptionDifference) != 0) return -1;
  OutputCleanup cleanup(out);
  ProgressPos(progress, 0);
  OpenFile o(out, plat::OpenMode::ReadWrite);
  if (!o.ok()) return ReportFailure(kStrCreateFailed, kCaptionDifference);
  int rc = MergeInputIntoKif(progress, o.handle(), &merged, in[0].handle(), &items[0], kOpOverwrite);
  ProgressPos(progress, 0);
  if (rc == 0) {
    const int op = mode == kOpPosDifference ? kOpPosDifference : kOpAbsDifference;
    rc = MergeInputIntoKif(progress, o.handle(), &merged, in[1].handle(), &items[1], op);
  }
  if (rc == 0 && (items[0].product_flags & kScaledSideScanFlag) != 0) rc = WriteValueRange(o.handle(), merged);
  ProgressPos(progress, 0);
  if (rc != 0) return -1;
  cleanup.keep();
  return 0;
}

}  // extern "C"
