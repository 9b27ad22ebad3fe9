// Exporting an 8-bit strip KIF channel of 10,000 x 10,000 cells as a
// GeoTIFF, against gdal_translate writing an uncompressed GeoTIFF of the
// same samples, read through a raw VRT of the KIF file, in the same run.
// With KRV_BENCH_SMOKE set the image is tiny. After the runs the ratio of
// the median export time to the median gdal_translate time is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/kif_bench_file.h"
#include "bench/peer_ratio.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_vrt.h"
#include "kifutil/geotiff_export.h"
#include "testing/machine_needs.h"

namespace {

int Side() { return bench::ImageSide(10000); }

std::string BenchDir() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp");
}

std::string Stem() { return BenchDir() + "/geotiff_export_bench_" + std::to_string(::getpid()); }
std::string KifPath() { return Stem() + ".kif"; }
std::string VrtPath() { return Stem() + ".vrt"; }

// Writes the KIF file (UTM zone 31 on WGS 84, cell 0.5 m, a byte pattern)
// and the raw VRT that describes its samples to GDAL.
void MakeInput() {
  static bool made = false;
  if (made) return;
  const int side = Side();
  KIF_HEAD head{};
  std::strcpy(head.banner, kif::kBanner);
  std::strcpy(head.version, kif::kVersion);
  head.first_col = 1;
  head.last_col = side;
  head.first_row = 1;
  head.last_row = side;
  head.n_channels = 1;
  head.data_type = 1;
  head.bytes_per_sample = 1;
  head.origin_x = 400000;
  head.origin_y = 5000000;
  head.cell_x = 0.5;
  head.cell_y = 0.5;
  std::strcpy(head.x_unit, "meters");
  std::strcpy(head.y_unit, "meters");
  GEO_REC geo{};
  std::strcpy(geo.geo_proj_name, "Universal Transverse Mercator");
  geo.geo_proj_type = 2;
  geo.geo_zone = 31;
  geo.geo_proj_code = 3503;
  geo.datum_code = 47;
  static const char comments[kif::kCommentBytes] = {};
  if (KIF_NEW(KifPath().c_str(), &head, &geo, comments) < 0) throw std::runtime_error("cannot create " + KifPath());
  std::int16_t lut[3][256];
  for (auto& plane : lut)
    for (int i = 0; i < 256; ++i) plane[i] = static_cast<std::int16_t>(i);
  if (KIF_LUT(1, 1, lut, KifPath().c_str()) < 0) throw std::runtime_error("cannot write the table");

  const int fd = ::open(KifPath().c_str(), O_RDWR);
  KIF_HEAD stored{};
  if (fd < 0 || ::pread(fd, &stored, sizeof stored, 0) != sizeof stored) throw std::runtime_error("cannot read back");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(side));
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) row[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((r * 7 + c * 3) % 251);
    const off_t at = stored.data_offset + static_cast<off_t>(r) * stored.line_bytes;
    if (::pwrite(fd, row.data(), row.size(), at) != static_cast<ssize_t>(row.size())) throw std::runtime_error("write");
  }
  ::close(fd);

  if (!kiftest::WriteRawVrt(VrtPath(), KifPath(), "Byte", "EPSG:32631")) {
    throw std::runtime_error("cannot create " + VrtPath());
  }
  made = true;
}

void BM_KifutilExport(benchmark::State& state) {
  MakeInput();
  const std::string out = Stem() + "_kifutil.tif";
  for (auto _ : state) {
    if (newtiff(out.c_str(), KifPath().c_str(), 0, 0, 1, 1, 0) != 0) {
      state.SkipWithError("export failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
  ::unlink(out.c_str());
}

void BM_GdalTranslate(benchmark::State& state) {
  MakeInput();
  const std::string out = Stem() + "_gdal.tif";
  const std::string command = "gdal_translate -q -of GTiff '" + VrtPath() + "' '" + out + "'";
  bench::RunPeerCommand(state, command, "gdal_translate failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
  ::unlink(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string missing = krv_testing::NeedTool("gdal_translate", "gdal-bin"); !missing.empty())
    return krv_testing::MissingExitStatus(missing);
  bench::Register("BM_KifutilExport", BM_KifutilExport);
  bench::Register("BM_GdalTranslate", BM_GdalTranslate);
  const int rc = bench::RunAgainstPeer(argc, argv, "BM_KifutilExport", "BM_GdalTranslate", [](double ours, double peer) {
    std::printf("export / gdal_translate time (medians): %.2f (%.0f ms / %.0f ms, %d x %d cells)\n", ours / peer,
                ours * 1e3, peer * 1e3, Side(), Side());
  });
  ::unlink(KifPath().c_str());
  ::unlink(VrtPath().c_str());
  return rc;
}
