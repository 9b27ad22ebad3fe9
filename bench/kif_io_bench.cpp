// Reading KIF images row by row through C_KIF::GetLine, against reading the
// same file's bytes sequentially and against GDAL reading the same pixels
// row by row from GeoTIFFs, in the same run. Two 8-bit images of
// 20,000 x 20,000 cells (about 400 MB each): a tiled one of 1,000 x 1,000
// cell tiles appended through C_KIF::UpdateTile, and a strip one made by
// KIF_NEW; their GeoTIFF twins have one row per strip and tiles of
// 1,024 x 1,024. With KRV_BENCH_SMOKE set they are tiny. After the runs the
// ratio of each line read to GDAL's row reads and to the sequential read of
// its file is printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/gdal_peer.h"
#include "bench/kif_bench_file.h"
#include "bench/peer_ratio.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_file.h"
#include "platform/base/file.h"

namespace {

using bench::Sample;
using bench::StripPath;
using bench::TiledPath;
using bench::WarmUpSeconds;

struct Geometry {
  int cells;      // columns and rows
  int tile;       // tile side
  int tiff_tile;  // tile side of the tiled GeoTIFF
};

Geometry BenchGeometry() {
  if (std::getenv("KRV_BENCH_SMOKE")) return {200, 50, 64};
  return {20000, 1000, 1024};
}

void MakeTiledFile(const Geometry& g) {
  {
    plat::File f(TiledPath(), plat::OpenMode::CreateTruncate, 0644);
    if (!f) throw std::runtime_error("cannot create " + TiledPath());
    bench::WriteKifHeaders(f, g.cells, true, 0);
  }
  C_KIF k;
  if (k.Open(TiledPath().c_str(), 1, 1, nullptr) != 0) throw std::runtime_error("cannot open the tiled file");
  std::vector<char> data(static_cast<std::size_t>(g.tile) * g.tile);
  for (int tr = 0; tr < g.cells / g.tile; ++tr) {
    for (int tc = 0; tc < g.cells / g.tile; ++tc) {
      KIF_TILE_HEAD t;
      std::memset(&t, 0, sizeof t);
      t.first_col = 1 + tc * g.tile, t.last_col = (tc + 1) * g.tile;
      t.first_row = 1 + tr * g.tile, t.last_row = (tr + 1) * g.tile;
      t.line_bytes = g.tile;
      for (int r = 0; r < g.tile; ++r) {
        for (int c = 0; c < g.tile; ++c) {
          data[static_cast<std::size_t>(r) * g.tile + c] = static_cast<char>(Sample(t.first_col + c, t.first_row + r));
        }
      }
      if (k.UpdateTile(&t, data.data(), g.tile * g.tile, true) != 0) throw std::runtime_error("cannot append a tile");
    }
  }
}

// Rows are written about 1 MiB at a time, as the tiles are, so that both
// files sit in the page cache in the same way.
void MakeStripFile(const Geometry& g) {
  plat::File f(StripPath(), plat::OpenMode::CreateTruncate, 0644);
  if (!f) throw std::runtime_error("cannot create " + StripPath());
  bench::WriteKifHeaders(f, g.cells, false, 0);
  const int rows_per_write = std::max(1, (1 << 20) / g.cells);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(rows_per_write) * g.cells);
  for (int r0 = 1; r0 <= g.cells; r0 += rows_per_write) {
    const int n = std::min(rows_per_write, g.cells - r0 + 1);
    for (int k = 0; k < n; ++k) {
      for (int c = 1; c <= g.cells; ++c) rows[static_cast<std::size_t>(k) * g.cells + (c - 1)] = Sample(c, r0 + k);
    }
    const std::int64_t at = kif::DataOffset(1) + std::int64_t{r0 - 1} * g.cells;
    if (f.writeAt(static_cast<std::uint64_t>(at), rows.data(), static_cast<std::size_t>(n) * g.cells) !=
        plat::FileStatus::Ok) {
      throw std::runtime_error("cannot write the rows");
    }
  }
}

std::int64_t FileSize(const std::string& path) {
  plat::File f(path, plat::OpenMode::Read);
  return f.size();
}

// The file's bytes in 1 MiB reads from the start to the end.
void SequentialRead(benchmark::State& state, const std::string& path) {
  std::vector<char> buf(std::size_t{1} << 20);
  for (auto _ : state) {
    plat::File f(path, plat::OpenMode::Read);
    std::uint64_t at = 0;
    for (std::int64_t n; (n = f.readAt(at, buf.data(), buf.size())) > 0;) at += static_cast<std::uint64_t>(n);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// Every row of the image, whole width, through GetLine on a freshly opened object.
void LineRead(benchmark::State& state, const std::string& path) {
  const Geometry g = BenchGeometry();
  std::vector<char> line(static_cast<std::size_t>(g.cells));
  for (auto _ : state) {
    C_KIF k;
    if (k.Open(path.c_str(), 1, 0, nullptr) != 0) {
      state.SkipWithError("cannot open");
      break;
    }
    for (int r = 1; r <= g.cells; ++r) {
      if (k.GetLine(1, r, line.data(), g.cells) != 0) {
        state.SkipWithError("GetLine failed");
        break;
      }
      benchmark::DoNotOptimize(line.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{g.cells} * g.cells);
}

// Every row copied into a row buffer out of 256 KB blocks of the strip file.
void BM_StripLeastWork(benchmark::State& state) {
  const Geometry g = BenchGeometry();
  const std::size_t row = static_cast<std::size_t>(g.cells);
  const std::size_t rows_per_block = std::max<std::size_t>(1, (std::size_t{256} << 10) / row);
  std::vector<char> block(rows_per_block * row), line(row);
  for (auto _ : state) {
    plat::File f(StripPath(), plat::OpenMode::Read);
    for (int r0 = 0; r0 < g.cells; r0 += static_cast<int>(rows_per_block)) {
      const std::size_t n = std::min<std::size_t>(rows_per_block, static_cast<std::size_t>(g.cells - r0));
      f.readExactAt(static_cast<std::uint64_t>(kif::DataOffset(1)) + r0 * row, block.data(), n * row);
      for (std::size_t k = 0; k < n; ++k) {
        std::memcpy(line.data(), block.data() + k * row, row);
        benchmark::DoNotOptimize(line.data());
      }
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{g.cells} * g.cells);
}

// Every row gathered into a row buffer from 64 KB chunks of each tile of its
// row of tiles, the chunks of a band of rows read when the band begins.
void BM_TiledLeastWork(benchmark::State& state) {
  const Geometry g = BenchGeometry();
  const int across = g.cells / g.tile;
  const int band = std::max(1, (64 << 10) / g.tile);
  const std::int64_t record = kif::kTileHeadBytes + std::int64_t{g.tile} * g.tile;
  std::vector<char> chunks(static_cast<std::size_t>(across) * band * g.tile), line(static_cast<std::size_t>(g.cells));
  for (auto _ : state) {
    plat::File f(TiledPath(), plat::OpenMode::Read);
    for (int r0 = 0; r0 < g.cells;) {
      const int in = r0 % g.tile, n = std::min(band, g.tile - in);
      for (int tc = 0; tc < across; ++tc) {
        const std::int64_t at = kif::DataOffset(1) + (std::int64_t{r0 / g.tile} * across + tc) * record +
                                kif::kTileHeadBytes + std::int64_t{in} * g.tile;
        f.readExactAt(static_cast<std::uint64_t>(at), chunks.data() + static_cast<std::size_t>(tc) * band * g.tile,
                      static_cast<std::size_t>(n) * g.tile);
      }
      for (int k = 0; k < n; ++k) {
        for (int tc = 0; tc < across; ++tc) {
          std::memcpy(line.data() + static_cast<std::size_t>(tc) * g.tile,
                      chunks.data() + (static_cast<std::size_t>(tc) * band + k) * g.tile, static_cast<std::size_t>(g.tile));
        }
        benchmark::DoNotOptimize(line.data());
      }
      r0 += n;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{g.cells} * g.cells);
}

// Every row of the GeoTIFF through GDALRasterIO, one row per call, on a
// freshly opened dataset.
void GdalLineRead(benchmark::State& state, const std::string& path) {
  const Geometry g = BenchGeometry();
  std::vector<std::uint8_t> line(static_cast<std::size_t>(g.cells));
  for (auto _ : state) {
    if (!bench::GdalRowPass(path, g.cells, line.data())) {
      state.SkipWithError("GDALRasterIO failed");
      break;
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{g.cells} * g.cells);
}

void BM_TiledGdal(benchmark::State& state) { GdalLineRead(state, bench::TiledTiffPath()); }
void BM_StripGdal(benchmark::State& state) { GdalLineRead(state, bench::StripTiffPath()); }
void BM_TiledSequentialRead(benchmark::State& state) { SequentialRead(state, TiledPath()); }
void BM_TiledGetLine(benchmark::State& state) { LineRead(state, TiledPath()); }
void BM_StripSequentialRead(benchmark::State& state) { SequentialRead(state, StripPath()); }
void BM_StripGetLine(benchmark::State& state) { LineRead(state, StripPath()); }

void RegisterAll() {
  bench::Register("BM_TiledSequentialRead", BM_TiledSequentialRead);
  bench::Register("BM_TiledGetLine", BM_TiledGetLine);
  bench::Register("BM_TiledGdal", BM_TiledGdal);
  bench::Register("BM_StripSequentialRead", BM_StripSequentialRead);
  bench::Register("BM_StripGetLine", BM_StripGetLine);
  bench::Register("BM_StripGdal", BM_StripGdal);
  bench::Register("BM_TiledLeastWork", BM_TiledLeastWork);
  bench::Register("BM_StripLeastWork", BM_StripLeastWork);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::InitInterleaved(argc, argv) != 0) return 1;
  RegisterAll();
  int rc = 0;
  try {
    const Geometry g = BenchGeometry();
    MakeTiledFile(g);
    MakeStripFile(g);
    bench::MakeGeoTiff(bench::TiledTiffPath(), g.cells, true, g.tiff_tile);
    bench::MakeGeoTiff(bench::StripTiffPath(), g.cells, false, g.tiff_tile);
    std::printf("images of %d x %d cells, tiles of %d x %d; files of %lld and %lld bytes\n", g.cells, g.cells, g.tile,
                g.tile, static_cast<long long>(FileSize(TiledPath())), static_cast<long long>(FileSize(StripPath())));
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"Tiled", "Strip"}) {
      const double lines = reporter.median(std::string("BM_") + kind + "GetLine");
      const double sequential = reporter.median(std::string("BM_") + kind + "SequentialRead");
      const double least = reporter.median(std::string("BM_") + kind + "LeastWork");
      const double gdal = reporter.median(std::string("BM_") + kind + "Gdal");
      std::printf("%s:", kind);
      if (lines > 0 && gdal > 0) std::printf(" GetLine / GDAL row reads time: %.2f;", lines / gdal);
      if (lines > 0 && sequential > 0) std::printf(" GetLine / sequential read time: %.2f", lines / sequential);
      if (least > 0 && sequential > 0) std::printf("; least row-by-row work / sequential read: %.2f", least / sequential);
      std::printf("\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    rc = 1;
  }
  for (const std::string* path : {&TiledPath(), &StripPath(), &bench::TiledTiffPath(), &bench::StripTiffPath()})
    ::unlink(path->c_str());
  benchmark::Shutdown();
  return rc;
}
