// Slope angles of a float32 strip KIF channel of 5,000 x 5,000 cells into a
// new float32 file (KIF_Slope), against gdaldem slope writing a float32
// GeoTIFF from a raw VRT of the same samples, in the same run. With
// KRV_BENCH_SMOKE set the image is tiny. After the runs the ratio of the
// median KIF_Slope time to the median gdaldem time is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/kif_bench_file.h"
#include "bench/peer_ratio.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/kif_slope.h"
#include "gis/raster/tests/kif_vrt.h"
#include "testing/machine_needs.h"

namespace {

int Side() { return bench::ImageSide(5000); }

const std::string kKif = bench::ScratchPath("terrain.ZRB_QIF");
const std::string kOut = bench::ScratchPath("slope.ZRB_QIF");
const std::string kVrt = bench::ScratchPath("terrain.vrt");
const std::string kTif = bench::ScratchPath("slope.tif");


// A rolling float32 terrain at 2 m cells (UTM zone 31 on WGS 84) and its raw VRT.
void MakeInput() {
  static bool made = false;
  if (made) return;
  const int side = Side();
  KIF_HEAD t{};
  t.first_col = 1, t.last_col = side, t.first_row = 1, t.last_row = side, t.n_channels = 1, t.data_type = 7;
  t.origin_x = 400000, t.origin_y = 5000000, t.cell_x = 2, t.cell_y = 2;
  GEO_REC geo{};
  geo.geo_proj_type = 2;
  static const char comments[kif::kCommentBytes] = {};
  ::unlink(kKif.c_str());
  if (KIF_NEW(kKif.c_str(), &t, &geo, comments) < 0) throw std::runtime_error("cannot create " + kKif);
  KIF_CHAN_HEAD chan{};
  if (KIF_CHAN(0, &chan, 1, kKif.c_str()) != 0) throw std::runtime_error("cannot read the channel");
  chan.valid_min = -1e6, chan.valid_max = 1e6;
  if (KIF_CHAN(1, &chan, 1, kKif.c_str()) != 0) throw std::runtime_error("cannot write the channel");
  plat::File f(kKif, plat::OpenMode::ReadWrite);
  std::vector<float> row(static_cast<std::size_t>(side));
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      row[static_cast<std::size_t>(c)] = static_cast<float>(50 * std::sin(c * 0.01) + 30 * std::cos(r * 0.013) + 0.002 * c * r);
    }
    const std::uint64_t at = static_cast<std::uint64_t>(kif::DataOffset(1)) + static_cast<std::uint64_t>(r) * side * 4;
    if (f.writeAt(at, row.data(), row.size() * 4) != plat::FileStatus::Ok) throw std::runtime_error("write");
  }
  if (!kiftest::WriteRawVrt(kVrt, kKif, "Float32", "EPSG:32631")) throw std::runtime_error("vrt");
  made = true;
}

void BM_KifSlope(benchmark::State& state) {
  MakeInput();
  std::vector<double> work(3 * (static_cast<std::size_t>(Side()) + 2));
  for (auto _ : state) {
    ::unlink(kOut.c_str());
    if (KIF_Slope(kKif.c_str(), kOut.c_str(), work.data(), static_cast<int>(work.size() * 8), 1, 1,
                  nullptr) != 0) {
      state.SkipWithError("KIF_Slope failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
  ::unlink(kOut.c_str());
}

void BM_GdalDemSlope(benchmark::State& state) {
  MakeInput();
  const std::string command = "gdaldem slope -q -of GTiff '" + kVrt + "' '" + kTif + "'";
  bench::RunPeerCommand(state, command, "gdaldem failed");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
  ::unlink(kTif.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string missing = krv_testing::NeedTool("gdaldem", "gdal-bin"); !missing.empty())
    return krv_testing::MissingExitStatus(missing);
  bench::Register("BM_KifSlope", BM_KifSlope);
  bench::Register("BM_GdalDemSlope", BM_GdalDemSlope);
  const int rc = bench::RunAgainstPeer(argc, argv, "BM_KifSlope", "BM_GdalDemSlope", [](double ours, double peer) {
    std::printf("KIF_Slope / gdaldem slope time (medians): %.2f (%.0f ms / %.0f ms, %d x %d cells)\n", ours / peer,
                ours * 1e3, peer * 1e3, Side(), Side());
  });
  ::unlink(kKif.c_str());
  ::unlink(kVrt.c_str());
  return rc;
}
