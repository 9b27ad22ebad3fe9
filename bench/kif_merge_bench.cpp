// Merging four 8-bit mosaics of 5,000 x 5,000 cells (0.5 m) that overlap
// their neighbours by a quarter of their side, with operation 0, against
// gdalwarp (nearest, no data 0, one thread) writing their raw VRTs onto the
// same grid as an uncompressed GeoTIFF, in the same run. With
// KRV_BENCH_SMOKE set the mosaics are tiny. After the runs the ratio of the
// median merge time to the median gdalwarp time is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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
#include "kifutil/kif_merge.h"

namespace {

constexpr double kCell = 0.5;
constexpr std::int32_t kFirstCol = 42002001;  // x 1000 on the world grid of 0.5 m cells
constexpr std::int32_t kFirstRow = 41988001;  // y 6000

int Side() { return std::getenv("KRV_BENCH_SMOKE") ? 64 : 5000; }
int Repetitions() { return std::getenv("KRV_BENCH_SMOKE") ? 1 : 5; }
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
  std::FILE* vrt = std::fopen((path + ".vrt").c_str(), "w");
  if (vrt == nullptr) throw std::runtime_error("cannot create the VRT");
  std::fprintf(vrt,
               "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\">\n"
               "  <SRS>EPSG:32631</SRS>\n"
               "  <GeoTransform>%.17g, %g, 0, %.17g, 0, %g</GeoTransform>\n"
               "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
               "    <SourceFilename relativeToVRT=\"0\">%s</SourceFilename>\n"
               "    <ImageOffset>%d</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>%d</LineOffset>\n"
               "    <ByteOrder>LSB</ByteOrder>\n  </VRTRasterBand>\n</VRTDataset>\n",
               side, side, OriginX() + (col - 0.5) * kCell, kCell, OriginY() - (row - 0.5) * kCell, -kCell,
               path.c_str(), h.data_offset, h.line_bytes);
  std::fclose(vrt);
}

// The four mosaics, in a square, each overlapping its neighbours by a quarter.
void MakeInputs() {
  static bool made = false;
  if (made) return;
  const int step = Side() * 3 / 4;
  for (int i = 0; i < 4; ++i) WriteMosaic(i, kFirstCol + (i % 2) * step, kFirstRow + (i / 2) * step);
  made = true;
}

void BM_Mergekif2(benchmark::State& state) {
  MakeInputs();
  std::array<std::array<char, 260>, 4> names{};
  for (int i = 0; i < 4; ++i) std::snprintf(names[static_cast<std::size_t>(i)].data(), 260, "%s", InputPath(i).c_str());
  const std::string out = bench::ScratchPath("merged.ZRB_QIF");
  for (auto _ : state) {
    if (mergekif2(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 4, out.c_str(), nullptr, 0, 0, 0, 0,
                  0) != 0) {
      state.SkipWithError("merge failed");
      break;
    }
  }
  ::unlink(out.c_str());
}
BENCHMARK(BM_Mergekif2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(bench::WarmUpSeconds())
    ->Repetitions(Repetitions());

void BM_Gdalwarp(benchmark::State& state) {
  MakeInputs();
  const int side = Side(), step = side * 3 / 4;
  const double x0 = OriginX() + (kFirstCol - 0.5) * kCell, y1 = OriginY() - (kFirstRow - 0.5) * kCell;
  const double extent = (step + side) * kCell;
  const std::string out = bench::ScratchPath("gdal.tif");
  char te[160];
  std::snprintf(te, sizeof te, "-te %.17g %.17g %.17g %.17g", x0, y1 - extent, x0 + extent, y1);
  // The last name first, so that the first name's data ends on top as in the merge.
  std::string command = "GDAL_NUM_THREADS=1 gdalwarp -q -overwrite -r near -srcnodata 0 -dstnodata 0 -tr 0.5 0.5 " +
                        std::string(te) + " -of GTiff -co COMPRESS=NONE";
  for (int i = 3; i >= 0; --i) command += " '" + InputPath(i) + ".vrt'";
  command += " '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("gdalwarp failed");
      break;
    }
  }
  ::unlink(out.c_str());
}
BENCHMARK(BM_Gdalwarp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(bench::WarmUpSeconds())
    ->Repetitions(Repetitions());

}  // namespace

int main(int argc, char** argv) {
  const int rc = bench::RunAgainstPeer(argc, argv, "BM_Mergekif2", "BM_Gdalwarp", [](double ours, double peer) {
    std::printf("mergekif2 / gdalwarp time (medians): %.2f (%.0f ms / %.0f ms, four %d x %d mosaics)\n", ours / peer,
                ours * 1e3, peer * 1e3, Side(), Side());
  });
  for (int i = 0; i < 4; ++i) {
    ::unlink(InputPath(i).c_str());
    ::unlink((InputPath(i) + ".vrt").c_str());
  }
  return rc;
}
