// Merging four 8-bit mosaics of 5,000 x 5,000 cells (0.5 m) that overlap
// their neighbours by a quarter of their side, with operation 0: into a
// strip file (mergekif2) against gdalwarp (nearest, no data 0, one thread)
// writing their raw VRTs onto the same grid as an uncompressed GeoTIFF, and
// into a tiled file (MergeNewKif, from the strip mosaics and from tiled
// copies of them) against gdalwarp writing a GeoTIFF of 400 x 400 blocks,
// all in the same run. With KRV_BENCH_SMOKE set the mosaics are tiny.
// After the runs the ratios of the median times are printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/kif_bench_file.h"
#include "bench/peer_ratio.h"
#include "geodesy/geo_rec.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_vrt.h"
#include "kifutil/kif_merge.h"
#include "testing/machine_needs.h"

namespace {

constexpr double kCell = 0.5;
constexpr std::int32_t kFirstCol = 42002001;  // x 1000 on the world grid of 0.5 m cells
constexpr std::int32_t kFirstRow = 41988001;  // y 6000

int Side() { return bench::ImageSide(5000); }
double OriginX() { return -21000000.0 - kCell / 2; }
double OriginY() { return 21000000.0 + kCell / 2; }

std::string InputPath(int i) { return bench::ScratchPath(("in" + std::to_string(i) + ".ZRB_QIF").c_str()); }

// Writes one mosaic at (col, row) on the world grid, with a byte pattern
// and a band of no data, and the raw VRT of its samples.
void WriteMosaic(int i, std::int32_t col, std::int32_t row) {
  const int side = Side();
  KIF_HEAD h{};
  std::strcpy(h.banner, kif::kBanner);
  std::strcpy(h.version, kif::kVersion);
  std::strcpy(h.cpu, kif::kCpu);
  h.first_col = col, h.last_col = col + side - 1, h.first_row = row, h.last_row = row + side - 1;
  h.n_channels = 1, h.data_type = 1, h.bytes_per_sample = 1;
  h.origin_x = OriginX(), h.origin_y = OriginY(), h.cell_x = h.cell_y = kCell;
  h.coord_kind = 2;
  h.data_offset = static_cast<std::int32_t>(kif::DataOffset(1));
  h.line_bytes = (side + 511) / 512 * 512;
  h.chan_offset = kif::kChanOffset, h.chan_size = kif::kChanSize, h.comment_offset = kif::kCommentOffset;
  h.georec_offset = kif::kGeoRecOffset, h.reserved_offset = kif::kReservedOffset, h.product_flags = 2;
  GEO_REC geo{};
  if (Geo_Rec_Build(&geo, 231) != 0) throw std::runtime_error("no georeference");
  KIF_CHAN_HEAD c{};
  std::strcpy(c.kind_name, "NARIX GEO_ENCODE");
  c.data_type = 1, c.bytes_per_sample = 1, c.valid_min = 1, c.valid_max = 255, c.value_class = 2;
  const std::string path = InputPath(i);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::ftruncate(fd, kif::StripFileSize(h)) != 0 || ::pwrite(fd, &h, sizeof h, 0) != sizeof h ||
      ::pwrite(fd, &geo, sizeof geo, kif::kGeoRecOffset) != sizeof geo ||
      ::pwrite(fd, &c, sizeof c, kif::kChanOffset) != sizeof c) {
    throw std::runtime_error("cannot write " + path);
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(h.line_bytes));
  for (int r = 0; r < side; ++r) {
    for (int k = 0; k < side; ++k)
      line[static_cast<std::size_t>(k)] = k % 97 == 0 ? 0 : static_cast<std::uint8_t>(1 + (r * 7 + k * 3 + i) % 250);
    if (::pwrite(fd, line.data(), line.size(), h.data_offset + static_cast<off_t>(r) * h.line_bytes) !=
        static_cast<ssize_t>(line.size()))
      throw std::runtime_error("write");
  }
  ::close(fd);
  if (!kiftest::WriteRawVrt(path + ".vrt", path, "Byte", "EPSG:32631")) {
    throw std::runtime_error("cannot create the VRT");
  }
}

std::string TiledPath(int i) { return bench::ScratchPath(("tiled" + std::to_string(i) + ".ZRB_QIF").c_str()); }

// A tiled copy of mosaic i: the same header with line_bytes 0, then tiles
// of 400 x 400 cells in rows, each a record header and its samples.
void WriteTiledCopy(int i) {
  const std::string from = InputPath(i), to = TiledPath(i);
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  KIF_HEAD h{};
  std::vector<std::uint8_t> records(static_cast<std::size_t>(kif::DataOffset(1)));
  if (in < 0 || out < 0 || ::pread(in, records.data(), records.size(), 0) != static_cast<ssize_t>(records.size()))
    throw std::runtime_error("cannot copy " + from);
  std::memcpy(&h, records.data(), sizeof h);
  const std::int32_t stripLine = h.line_bytes;
  KIF_HEAD th = h;
  th.line_bytes = 0;
  std::memcpy(records.data(), &th, sizeof th);
  if (::pwrite(out, records.data(), records.size(), 0) != static_cast<ssize_t>(records.size())) throw std::runtime_error("write");
  constexpr int kTile = 400;
  off_t at = static_cast<off_t>(records.size()), prev = 0;
  std::vector<std::uint8_t> data(kTile * kTile);
  for (std::int32_t r0 = h.first_row; r0 <= h.last_row; r0 += kTile)
    for (std::int32_t c0 = h.first_col; c0 <= h.last_col; c0 += kTile) {
      const int w = std::min(kTile, h.last_col - c0 + 1), ht = std::min(kTile, h.last_row - r0 + 1);
      for (int r = 0; r < ht; ++r) {
        const off_t src = h.data_offset + static_cast<off_t>(r0 - h.first_row + r) * stripLine + (c0 - h.first_col);
        if (::pread(in, data.data() + static_cast<std::size_t>(r) * w, static_cast<std::size_t>(w), src) != w)
          throw std::runtime_error("read");
      }
      KIF_TILE_HEAD t{};
      t.first_col = c0, t.last_col = c0 + w - 1, t.first_row = r0, t.last_row = r0 + ht - 1, t.line_bytes = w;
      t.size = 108 + w * ht;
      t.next = static_cast<std::int32_t>(at + t.size);
      t.prev = static_cast<std::int32_t>(prev);
      if (::pwrite(out, &t, sizeof t, at) != sizeof t ||
          ::pwrite(out, data.data(), static_cast<std::size_t>(w * ht), at + 108) != static_cast<ssize_t>(w * ht))
        throw std::runtime_error("write");
      prev = at;
      at += t.size;
    }
  ::close(in);
  ::close(out);
}

// The four mosaics, in a square, each overlapping its neighbours by a quarter.
void MakeInputs() {
  static bool made = false;
  if (made) return;
  const int step = Side() * 3 / 4;
  for (int i = 0; i < 4; ++i) WriteMosaic(i, kFirstCol + (i % 2) * step, kFirstRow + (i / 2) * step);
  for (int i = 0; i < 4; ++i) WriteTiledCopy(i);
  made = true;
}

using Merge = int (*)(HWND, const char (*)[260], int, const char*, const int*, int, double, double, double, double);

void RunMerge(benchmark::State& state, Merge merge, std::string (*path)(int), const char* out_name) {
  MakeInputs();
  std::array<std::array<char, 260>, 4> names{};
  for (int i = 0; i < 4; ++i) std::snprintf(names[static_cast<std::size_t>(i)].data(), 260, "%s", path(i).c_str());
  const std::string out = bench::ScratchPath(out_name);
  for (auto _ : state) {
    if (merge(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 4, out.c_str(), nullptr, 0, 0, 0, 0, 0) !=
        0) {
      state.SkipWithError("merge failed");
      break;
    }
  }
  ::unlink(out.c_str());
}

void BM_Mergekif2(benchmark::State& state) { RunMerge(state, mergekif2, InputPath, "merged.ZRB_QIF"); }
void BM_MergeNewKif(benchmark::State& state) { RunMerge(state, MergeNewKif, InputPath, "tiled_out.ZRB_QIF"); }
void BM_MergeNewKifFromTiles(benchmark::State& state) {
  RunMerge(state, MergeNewKif, TiledPath, "tiled_out2.ZRB_QIF");
}

void Gdalwarp(benchmark::State& state, const std::string& options, const char* out_name) {
  MakeInputs();
  const int side = Side(), step = side * 3 / 4;
  const double x0 = OriginX() + (kFirstCol - 0.5) * kCell, y1 = OriginY() - (kFirstRow - 0.5) * kCell;
  const double extent = (step + side) * kCell;
  const std::string out = bench::ScratchPath(out_name);
  char te[160];
  std::snprintf(te, sizeof te, "-te %.17g %.17g %.17g %.17g", x0, y1 - extent, x0 + extent, y1);
  // The last name first, so that the first name's data ends on top as in the merge.
  std::string command = "GDAL_NUM_THREADS=1 gdalwarp -q -overwrite -r near -srcnodata 0 -dstnodata 0 -tr 0.5 0.5 " +
                        std::string(te) + " -of GTiff -co COMPRESS=NONE " + options;
  for (int i = 3; i >= 0; --i) command += " '" + InputPath(i) + ".vrt'";
  command += " '" + out + "'";
  bench::RunPeerCommand(state, command, "gdalwarp failed");
  ::unlink(out.c_str());
}

void BM_Gdalwarp(benchmark::State& state) { Gdalwarp(state, "", "gdal.tif"); }
void BM_GdalwarpTiled(benchmark::State& state) {
  Gdalwarp(state, "-co TILED=YES -co BLOCKXSIZE=400 -co BLOCKYSIZE=400", "gdal_tiled.tif");
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string missing = krv_testing::NeedTool("gdalwarp", "gdal-bin"); !missing.empty())
    return krv_testing::MissingExitStatus(missing);
  if (bench::InitInterleaved(argc, argv) != 0) return 1;
  bench::Register("BM_Mergekif2", BM_Mergekif2);
  bench::Register("BM_MergeNewKif", BM_MergeNewKif);
  bench::Register("BM_MergeNewKifFromTiles", BM_MergeNewKifFromTiles);
  bench::Register("BM_Gdalwarp", BM_Gdalwarp);
  bench::Register("BM_GdalwarpTiled", BM_GdalwarpTiled);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double strip = reporter.median("BM_Mergekif2"), tiled = reporter.median("BM_MergeNewKif");
  const double fromTiles = reporter.median("BM_MergeNewKifFromTiles");
  const double warp = reporter.median("BM_Gdalwarp"), warpTiled = reporter.median("BM_GdalwarpTiled");
  std::printf("four %d x %d mosaics, medians:\n", Side(), Side());
  if (strip > 0 && warp > 0) std::printf("  mergekif2 / gdalwarp: %.2f (%.0f ms / %.0f ms)\n", strip / warp, strip * 1e3, warp * 1e3);
  if (tiled > 0 && warpTiled > 0)
    std::printf("  MergeNewKif / gdalwarp tiled: %.2f (%.0f ms / %.0f ms)\n", tiled / warpTiled, tiled * 1e3, warpTiled * 1e3);
  if (tiled > 0 && fromTiles > 0)
    std::printf("  MergeNewKif from tiled / from strip inputs: %.2f (%.0f ms / %.0f ms)\n", fromTiles / tiled,
                fromTiles * 1e3, tiled * 1e3);
  benchmark::Shutdown();
  for (int i = 0; i < 4; ++i) {
    ::unlink(InputPath(i).c_str());
    ::unlink((InputPath(i) + ".vrt").c_str());
    ::unlink(TiledPath(i).c_str());
  }
  return 0;
}
