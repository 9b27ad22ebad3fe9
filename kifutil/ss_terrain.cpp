// Side-scan mosaic and terrain surface combination.
#include "kifutil/ss_terrain.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kifutil/kif_merge.h"
#include "kifutil/kif_records.h"
#include "kifutil/kifutil_library.h"
#include "kifutil/strip_merge.h"
#include "kifutil/world_grid.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"

namespace kifutil {
namespace {

// Combines a side-scan mosaic and a terrain surface into one strip file of two 16-bit channels on
// the terrain's grid, holding values only where both inputs have data. The entry point reads both
// input records, derives one merged record and passes it through every later step. Checks on the
// paths, the output and the input rows come before creation; then the fill copies samples piece by
// piece and gathers the terrain range, which is written to the header last. Check and fill both
// derive their cells from the same grid helper, so they agree on what is read.
constexpr int kStrNotTerrain = 24;

int Fail(int id) { return ReportFailure(id, kCaptionMerge); }

// Where the fill reads: the output's R rows and C columns over the merged
// extent from row fr and column fc (on the terrain's grid), and the side
// scan's cells nearest their centres, whose columns lie from sFirst on,
// sCount of them (at least one).
struct SsSbGrid {
  double cx, cy, ox, oy;
  // Held by reference, so the header passed in must outlive the grid.
  const KIF_HEAD& sh;
  std::int64_t fr, fc, R, C, sFirst, sCount;
  SsSbGrid(const KIF_MERGE_ITEM& merged, const KIF_HEAD& sideScan)
      : cx(merged.cell_x), cy(merged.cell_y), ox(GridOriginX(cx)), oy(GridOriginY(cy)), sh(sideScan) {
    // The limits turn into inclusive cell indices, hence the + 1: a top row of 100 and a bottom
    // row of 149 give R = 50. Rows count downwards from the origin, so y_max gives the first row.
    fr = GridIndex((oy - merged.y_max) / cy);
    fc = GridIndex((merged.x_min - ox) / cx);
    R = GridIndex((oy - merged.y_min) / cy) - fr + 1;
    C = GridIndex((merged.x_max - ox) / cx) - fc + 1;
    // sideScanCol uses fc, so this must follow its assignment. With 1 m output cells over 0.5 m
    // side-scan cells in line with them, C = 10 spans 18 side-scan steps, so sCount is 19.
    sFirst = sideScanCol(0);
    sCount = std::max<std::int64_t>(1, sideScanCol(C - 1) - sFirst + 1);
  }
  // Side-scan samples are taken at the centres of the output's cells (the
  // overlap's own limits lie on the side scan's grid, not on this one).
  std::int64_t sideScanCol(std::int64_t c) const {
    // Goes through world coordinates because the two grids may differ in origin and cell size.
    // With ox and origin_x 0, fc 100, cx 2 and cell_x 0.5, column 3 lies at x = 206, which is
    // side-scan column 412.
    return GridIndex((ox + static_cast<double>(fc + c) * cx - sh.origin_x) / sh.cell_x);
  }
  std::int64_t sideScanRow(std::int64_t r) const {
    return GridIndex((sh.origin_y - (oy - static_cast<double>(fr + r) * cy)) / sh.cell_y);
  }
};

// The buffers of one piece of a row of the fill.
struct FillPiece {
  std::vector<std::uint8_t> terrain, scratch, out[2];
  std::vector<std::int64_t> places;
  std::vector<std::uint32_t> sideScan;
};

}  // namespace

// Returns 1 for equal projections and 0 after a box, unlike the 0 or -1 of the neighbouring
// functions.
int CheckSameProjection(const KIF_MERGE_ITEM* sideScan, const KIF_MERGE_ITEM* terrain) {
  if (Geo_Rec_Cmp(&sideScan->georec, &terrain->georec) == 0) return 1;
  Fail(kStrProjection);
  return 0;
}

// The output inherits the terrain's cell sizes, sample type and scale; only the channel layout,
// the kind and the range are replaced.
int InitSsSbItem(KIF_MERGE_ITEM* merged, const KIF_MERGE_ITEM* terrain) {
  *merged = *terrain;
  merged->n_channels = 2;
  merged->channel = 0;
  merged->kind = kKindCombined;
  // The range starts inverted so that the first value written sets both ends: a depth of 300 gives
  // 300 to 300. Zero is no data and never enters it.
  merged->valid_min = 65535;
  merged->valid_max = 1;
  return 0;
}

int CreateSsSbKif(HWND progress, const char* path, KIF_MERGE_ITEM* merged) {
  // The order of the blocks must match the fill, which puts terrain in channel 0 and side scan in
  // channel 1. WriteValueRange also relies on it, since it updates the first channel's header
  // only.
  const OutputChannel channels[2] = {
      {kSurfaceName, 1, 65535, 1, merged->scale_offset, merged->scale_divisor},
      {kSideScanName, 1, 255, 0, 0, 1},
  };
  return CreateKifOutput(progress, path, merged, 0, kScaledSideScanFlag, channels, 2);
}

int CheckSsSbInputs(HANDLE sideScanFile, const KIF_MERGE_ITEM* sideScan, HANDLE terrainFile,
                    const KIF_MERGE_ITEM* terrain, const KIF_MERGE_ITEM& merged) {
  KIF_HEAD sh;
  KIF_CHAN_HEAD sc;
  if (!ReadInputHeaders(sideScanFile, sideScan->channel, &sh, &sc)) return Fail(kStrReadFailed);
  const SsSbGrid g(merged, sh);
  if (g.R < 1 || g.C < 1) return Fail(kStrNoOverlap);
  const CellArea terrainCells = {g.fc, g.fc + g.C - 1, g.fr, g.fr + g.R - 1};
  // The last row and column come from the output's last cells, so the area covers every side-scan
  // cell the fill can ask for.
  const CellArea sideScanCells = {g.sFirst, g.sFirst + g.sCount - 1, g.sideScanRow(0), g.sideScanRow(g.R - 1)};
  if (CheckInputRows(terrainFile, *terrain, terrainCells) != 0) return -1;
  return CheckInputRows(sideScanFile, *sideScan, sideScanCells);
}

int FillSsSbKif(HWND progress, HANDLE output, KIF_MERGE_ITEM* merged, HANDLE sideScanFile,
                const KIF_MERGE_ITEM* sideScan, HANDLE terrainFile, const KIF_MERGE_ITEM* terrain) {
  KIF_HEAD sh, th;
  KIF_CHAN_HEAD sc, tc;
  if (!ReadInputHeaders(sideScanFile, sideScan->channel, &sh, &sc) ||
      !ReadInputHeaders(terrainFile, terrain->channel, &th, &tc)) {
    return Fail(kStrReadFailed);
  }
  const SsSbGrid g(*merged, sh);
  const std::int64_t R = g.R, C = g.C, sFirst = g.sFirst, sCount = g.sCount;
  if (R < 1 || C < 1) return Fail(kStrNoOverlap);
  // Offset of the filled cells inside the output, whose lines and columns are counted from the
  // merged record's first cell.
  const std::int64_t rowOff = g.fr - merged->first_row, colOff = g.fc - merged->first_col;
  // Each row is filled in pieces of its columns, so that the buffers do not
  // grow with the rows of the output or of the side scan.
  const std::int64_t piece = std::min(C, kif::kPieceSamples);
  FillPiece rows;
  try {
    rows.terrain = AllocBytes(piece * th.bytes_per_sample);
    // Sized by kPieceSamples and not by the output's piece, because ReadSamplesAt may read that
    // many side-scan samples even for a narrow output.
    rows.scratch = AllocBytes(kif::kPieceSamples * sh.bytes_per_sample);
    for (auto& o : rows.out) o = AllocBytes(piece * 2);
    rows.places.resize(static_cast<std::size_t>(piece));
    rows.sideScan.resize(static_cast<std::size_t>(piece));
  } catch (const std::bad_alloc&) {
    return Fail(kStrNoMemory);
  }
  const int fd = FdFromHandle(output);
  const std::int64_t dataStart = kif::DataOffset(2);
  for (std::int64_t r = 0; r < R; ++r) {
    ProgressStep(progress, r, R);
    const std::int64_t sRow = g.sideScanRow(r);
    for (std::int64_t c0 = 0; c0 < C; c0 += piece) {
      // The last piece may be shorter: 2500 columns in pieces of 1000 give 1000, 1000 and 500.
      const std::int64_t n = std::min(piece, C - c0);
      const std::size_t bytes = static_cast<std::size_t>(n * 2);
      std::int64_t pos[2];
      for (int ch = 0; ch < 2; ++ch) {
        pos[ch] = kif::Saturate(((kif::Wide{r} + rowOff) * 2 + ch) * merged->line_bytes + dataStart +
                                kif::Wide{2} * (colOff + c0));
        // Read before written: nothing is written where the output does not
        // already hold it.
        if (!plat::ReadExactAt(fd, pos[ch], rows.out[ch].data(), bytes)) return Fail(kStrReadFailed);
      }
      for (std::int64_t k = 0; k < n; ++k) {
        // Places count from sFirst, the start of the segment handed to ReadSamplesAt: column 204
        // with sFirst 200 is place 4.
        rows.places[static_cast<std::size_t>(k)] = g.sideScanCol(c0 + k) - sFirst;
      }
      if (ReadInputSegment(terrainFile, th, tc, terrain->channel, g.fc + c0, g.fr + r, rows.terrain.data(), n) != 0 ||
          ReadSamplesAt(sideScanFile, sh, sc, sideScan->channel, sFirst, sRow, sCount, rows.places.data(),
                        static_cast<std::size_t>(n), rows.sideScan.data(), rows.scratch) != 0) {
        return Fail(kStrReadFailed);
      }
      for (std::int64_t k = 0; k < n; ++k) {
        const std::uint32_t d = UnsignedSample(rows.terrain.data(), th.data_type, k);
        const std::uint32_t s = rows.sideScan[static_cast<std::size_t>(k)];
        // A cell lacking either input becomes zero in both channels: depth 1200 with side scan 80
        // is stored as 1200 and 80, but with side scan 0 as 0 and 0. The range therefore covers
        // stored depths only.
        const bool both = s != 0 && d != 0;
        if (both) {
          if (d < merged->valid_min) merged->valid_min = d;
          if (d > merged->valid_max) merged->valid_max = d;
        }
        const std::uint16_t v[2] = {static_cast<std::uint16_t>(both ? d : 0), static_cast<std::uint16_t>(both ? s : 0)};
        for (int ch = 0; ch < 2; ++ch) std::memcpy(rows.out[ch].data() + 2 * k, &v[ch], 2);
      }
      for (int ch = 0; ch < 2; ++ch) {
        if (!plat::WriteExactAt(fd, pos[ch], rows.out[ch].data(), bytes)) return Fail(kStrWriteFailed);
      }
    }
  }
  return 0;
}

}  // namespace kifutil

using namespace kifutil;

namespace {

// The file stays open in `f` for the later checks and the fill. ReadMergeInput has already shown
// its box, so its failure is passed on without another.
int ReadSsSbInput(OpenFile& f, const std::string& path, KIF_MERGE_ITEM* item, std::int32_t kind, int refusal) {
  if (!f.open(path, plat::OpenMode::Read)) return Fail(kStrOpenFailed);
  if (ReadMergeInput(f.handle(), item) != 0) return -1;
  // The output holds the terrain's 16-bit samples: other types are refused.
  if (item->kind != kind || (kind == kKindSurface && item->data_type != 3)) return Fail(refusal);
  return 0;
}

}  // namespace

extern "C" KIFUTIL_API int Merge_SS_SB(HWND progress, const char* sideScanPath, const char* terrainPath,
                                       const char* output, double x_min, double x_max, double y_min, double y_max) {
  ProgressStart(progress);
  KIF_MERGE_ITEM items[2];
  std::memset(items, 0, sizeof items);
  // Asks ReadMergeInput to choose each file's channel automatically.
  items[0].channel = items[1].channel = -1;
  const std::string paths[2] = {plat::TextBeforeControl(sideScanPath, 259), plat::TextBeforeControl(terrainPath, 259)};
  OpenFile in[2];
  if (ReadSsSbInput(in[0], paths[0], &items[0], kKindSideScan, kStrNotSideScan) != 0) return -1;
  items[0].merge_state = 1;
  if (ReadSsSbInput(in[1], paths[1], &items[1], kKindSurface, kStrNotTerrain) != 0) return -1;
  if (CheckSameProjection(&items[0], &items[1]) == 0) return -1;
  KIF_MERGE_ITEM merged;
  InitSsSbItem(&merged, &items[1]);
  UnionKifExtents(&merged, &items[0]);
  if (WindowGiven(x_min, x_max, y_min, y_max)) {
    ApplyMergeWindow(&merged, x_min, x_max, y_min, y_max);
  } else {
    // Even without a window the united limits pass through here, because the side scan may have
    // widened them and the cell limits must be set again on the output's own grid.
    ApplyMergeWindow(&merged, merged.x_min, merged.x_max, merged.y_min, merged.y_max);
  }
  if (ComputeKifDifference(in[0].handle(), in[1].handle(), items, &merged) != 0) return -1;
  const std::string out = plat::TextBeforeControl(output, 259);
  // Must come before creation, which would otherwise empty an input that is also named as the
  // output.
  if (SameFile(paths[0], out) || SameFile(paths[1], out)) return Fail(kStrCreateFailed);
  // Every refusal comes before the output is created (or emptied).
  if (ReportOutputCheck(CheckKifOutput(merged, 0), kCaptionMerge) != 0 ||
      CheckSsSbInputs(in[0].handle(), &items[0], in[1].handle(), &items[1], merged) != 0 ||
      ReportOutputCheck(CreateSsSbKif(progress, out.c_str(), &merged), kCaptionMerge) != 0) {
    return -1;
  }
  ProgressPos(progress, 0);
  OpenFile o;
  // Opened for reading too, since the fill reads each stretch of the output before writing it.
  int rc = o.open(out, plat::OpenMode::ReadWrite) ? 0 : Fail(kStrOpenFailed);
  if (rc == 0) rc = FillSsSbKif(progress, o.handle(), &merged, in[0].handle(), &items[0], in[1].handle(), &items[1]);
  // Runs only after a complete fill, when the running range in `merged` is final.
  if (rc == 0) rc = WriteValueRange(o.handle(), merged);
  ProgressPos(progress, 0);
  if (rc != 0) plat::RemoveFile(out);  // no half-filled output stays behind
  return rc == 0 ? 0 : -1;
}
