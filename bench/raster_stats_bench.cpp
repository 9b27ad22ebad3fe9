// Class counts of an 8-bit strip KIF channel of 10,000 x 10,000 cells
// stored into its channel block (KIF_DIM), against gdalinfo -hist of a raw
// VRT of the same samples, in the same run. With KRV_BENCH_SMOKE set the
// image is tiny. After the runs the ratio of the median KIF_DIM time to the
// median gdalinfo time is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bench/kif_bench_file.h"
#include "bench/peer_ratio.h"
#include "gis/raster/kif_area.h"
#include "gis/raster/tests/kif_vrt.h"
#include "testing/machine_needs.h"

namespace {

int Side() { return bench::ImageSide(10000); }

const std::string kKif = bench::ScratchPath("stats.ZRB_QIF");
const std::string kVrt = bench::ScratchPath("stats.vrt");


// The strip image of bench/kif_bench_file.h (zero samples are no data) and
// its raw VRT, with 0 as GDAL's no-data value.
void MakeInput() {
  static bool made = false;
  if (made) return;
  const int side = Side();
  plat::File f(kKif, plat::OpenMode::CreateTruncate);
  bench::WriteKifHeaders(f, side, false, 2);
  std::string row(static_cast<std::size_t>(side), '\0');
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) row[static_cast<std::size_t>(c)] = static_cast<char>(bench::Sample(c + 1, r + 1));
    const std::uint64_t at = static_cast<std::uint64_t>(kif::DataOffset(1)) + static_cast<std::uint64_t>(r) * side;
    if (f.writeAt(at, row.data(), row.size()) != plat::FileStatus::Ok) throw std::runtime_error("write");
  }
  kiftest::RawLayout layout;
  if (!kiftest::ReadRawLayout(kKif, &layout)) throw std::runtime_error("cannot read back");
  std::string vrt = kiftest::RawVrt(kKif, layout, "Byte");
  vrt.insert(vrt.find("    <SourceFilename"), "    <NoDataValue>0</NoDataValue>\n");
  std::FILE* out = std::fopen(kVrt.c_str(), "w");
  if (out == nullptr || std::fputs(vrt.c_str(), out) < 0 || std::fclose(out) != 0) {
    throw std::runtime_error("cannot write " + kVrt);
  }
  made = true;
}

void BM_KifDim(benchmark::State& state) {
  MakeInput();
  for (auto _ : state) {
    if (KIF_DIM(kKif.c_str(), 1) != 0) {
      state.SkipWithError("KIF_DIM failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
}

void BM_GdalInfoHist(benchmark::State& state) {
  MakeInput();
  const std::string command = "GDAL_PAM_ENABLED=NO gdalinfo -hist '" + kVrt + "' > /dev/null";
  bench::RunPeerCommand(state, command, "gdalinfo failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Side()) * Side());
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string missing = krv_testing::NeedTool("gdalinfo", "gdal-bin"); !missing.empty())
    return krv_testing::MissingExitStatus(missing);
  bench::Register("BM_KifDim", BM_KifDim);
  bench::Register("BM_GdalInfoHist", BM_GdalInfoHist);
  const int rc = bench::RunAgainstPeer(argc, argv, "BM_KifDim", "BM_GdalInfoHist", [](double ours, double peer) {
    std::printf("KIF_DIM / gdalinfo -hist time (medians): %.2f (%.0f ms / %.0f ms, %d x %d cells)\n", ours / peer,
                ours * 1e3, peer * 1e3, Side(), Side());
  });
  ::unlink(kKif.c_str());
  ::unlink(kVrt.c_str());
  return rc;
}
