// Rendering a 1920 x 1080 overview of an 8-bit KIF image of 20,000 x 20,000
// cells (strip and tiled with 1,000 x 1,000 cell tiles) into an 8-bit image
// window, against reading the file bytes that the view needs (the visible
// part of every file row under a window row) with plain positional reads in
// the same run. With KRV_BENCH_SMOKE set everything is tiny. After the runs
// the ratio of each render to its reads is printed, with and without the
// time that the window lines alone take (IMAGE_IO, measured in the same run),
// and the ratio of the least work any strip render must do here: each row
// read, its window columns looked up and laid, black transparent, over the
// identify records, the off-screen bitmap and the screen image, written
// here without the drawing library. GDAL's side reads GeoTIFF twins of the
// images (one row per strip, tiles of 1,024 x 1,024) whole into a buffer of
// the window's size with nearest resampling and looks up each sample's
// colour; each render is also given against it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
#include "gis/display/image_io.h"
#include "gis/display/image_window.h"
#include "gis/display/raster_render.h"
#include "gis/raster/kif_file.h"
#include "platform/base/file.h"
#include "platform/gdi/gui_app.h"
#include "platform/messages/window.h"

namespace {

using bench::Sample;
using bench::StripPath;
using bench::TiledPath;
using bench::WarmUpSeconds;

struct Geometry {
  int cells;  // columns and rows
  int tile;   // tile side
  int width, height;  // window
  int tiff_tile;      // tile side of the tiled GeoTIFF
};

Geometry BenchGeometry() {
  if (std::getenv("KRV_BENCH_SMOKE")) return {200, 50, 64, 48, 64};
  return {20000, 1000, 1920, 1080, 1024};
}

// The view: the whole width of the image, pixel size chosen so that its
// columns fit the window; the top of the image at the top of the window.
constexpr double kXmin = 0.75;
constexpr double kYmax = -0.75;
double PixelSize(const Geometry& g) { return std::ceil(static_cast<double>(g.cells) / (g.width - 1) * 4) / 4; }

void Write(plat::File& f, std::int64_t at, const void* data, std::size_t n) {
  if (f.writeAt(static_cast<std::uint64_t>(at), data, n) != plat::FileStatus::Ok) {
    throw std::runtime_error("cannot write the samples");
  }
}

// Tiles in row-major order, each a 108-byte record head and its rows.
void MakeTiledFile(const Geometry& g) {
  plat::File f(TiledPath(), plat::OpenMode::CreateTruncate, 0644);
  if (!f) throw std::runtime_error("cannot create " + TiledPath());
  bench::WriteKifHeaders(f, g.cells, true, 2);
  const std::int64_t size = kif::kTileHeadBytes + std::int64_t{g.tile} * g.tile;
  std::vector<std::uint8_t> rec(static_cast<std::size_t>(size));
  std::int64_t at = kif::DataOffset(1);
  for (int tr = 0; tr < g.cells / g.tile; ++tr) {
    for (int tc = 0; tc < g.cells / g.tile; ++tc) {
      KIF_TILE_HEAD t;
      std::memset(&t, 0, sizeof t);
      t.first_col = 1 + tc * g.tile, t.last_col = (tc + 1) * g.tile;
      t.first_row = 1 + tr * g.tile, t.last_row = (tr + 1) * g.tile;
      t.line_bytes = g.tile;
      t.size = static_cast<std::int32_t>(size);
      t.next = static_cast<std::int32_t>(at + size);
      t.prev = at == kif::DataOffset(1) ? 0 : static_cast<std::int32_t>(at - size);
      std::memcpy(rec.data(), &t, sizeof t);
      for (int r = 0; r < g.tile; ++r)
        for (int c = 0; c < g.tile; ++c)
          rec[static_cast<std::size_t>(kif::kTileHeadBytes + r * g.tile + c)] = Sample(t.first_col + c, t.first_row + r);
      Write(f, at, rec.data(), rec.size());
      at += size;
    }
  }
}

void MakeStripFile(const Geometry& g) {
  plat::File f(StripPath(), plat::OpenMode::CreateTruncate, 0644);
  if (!f) throw std::runtime_error("cannot create " + StripPath());
  bench::WriteKifHeaders(f, g.cells, false, 2);
  const int rows_per_write = std::max(1, (1 << 20) / g.cells);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(rows_per_write) * g.cells);
  for (int r0 = 1; r0 <= g.cells; r0 += rows_per_write) {
    const int n = std::min(rows_per_write, g.cells - r0 + 1);
    for (int k = 0; k < n; ++k)
      for (int c = 1; c <= g.cells; ++c) rows[static_cast<std::size_t>(k) * g.cells + (c - 1)] = Sample(c, r0 + k);
    Write(f, kif::DataOffset(1) + std::int64_t{r0 - 1} * g.cells, rows.data(), static_cast<std::size_t>(n) * g.cells);
  }
}

// The file rows under the window rows of the draw area (all but the
// window's last row), in window order.
std::vector<int> ViewRows(const Geometry& g) {
  std::vector<int> rows;
  const double p = PixelSize(g);
  for (int k = 0; k + 1 < g.height; ++k) {
    const double y = kYmax - k * p;
    const int r = static_cast<int>((-0.5 - y) / 1.0) + 1;
    if (r >= 1 && r <= g.cells) rows.push_back(r);
  }
  return rows;
}

// Reads the bytes the view needs: the visible part of each file row under a
// window row (all its columns), once per row; in a tiled file from each
// tile of the row.
void RowReads(benchmark::State& state, bool tiled) {
  const Geometry g = BenchGeometry();
  const std::vector<int> rows = ViewRows(g);
  std::vector<char> buf(static_cast<std::size_t>(g.cells));
  const std::int64_t data = kif::DataOffset(1);
  const std::int64_t tile_size = kif::kTileHeadBytes + std::int64_t{g.tile} * g.tile;
  const int tiles_across = g.cells / g.tile;
  for (auto _ : state) {
    plat::File f(tiled ? TiledPath() : StripPath(), plat::OpenMode::Read);
    for (int r : rows) {
      if (!tiled) {
        f.readExactAt(static_cast<std::uint64_t>(data + std::int64_t{r - 1} * g.cells), buf.data(), buf.size());
        continue;
      }
      const int tr = (r - 1) / g.tile, in = (r - 1) % g.tile;
      for (int tc = 0; tc < tiles_across; ++tc) {
        const std::int64_t rec = data + (std::int64_t{tr} * tiles_across + tc) * tile_size;
        f.readExactAt(static_cast<std::uint64_t>(rec + kif::kTileHeadBytes + std::int64_t{in} * g.tile), buf.data(),
                      static_cast<std::size_t>(g.tile));
      }
    }
    benchmark::DoNotOptimize(buf.data());
  }
}

// The least work of a strip render: the view's rows read as RowReads does,
// each window column's sample turned into a display value through a table,
// and every non-zero value laid over three window-sized 32-bit surfaces
// (identify records, off-screen bitmap, screen image) kept between renders
// as a window keeps them.
void StripLeastWork(benchmark::State& state) {
  const Geometry g = BenchGeometry();
  const std::vector<int> rows = ViewRows(g);
  const std::size_t plane = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
  std::vector<std::uint32_t> records(plane), bitmap(plane), screen(plane);
  std::uint8_t table[256];
  std::uint32_t colour[256];
  for (int v = 0; v < 256; ++v) {
    table[v] = static_cast<std::uint8_t>(v);
    colour[v] = 0x010101u * static_cast<std::uint32_t>(v);
  }
  std::vector<int> columns(static_cast<std::size_t>(g.width));
  std::vector<char> buf(static_cast<std::size_t>(g.cells));
  const double p = PixelSize(g);
  for (auto _ : state) {
    plat::File f(StripPath(), plat::OpenMode::Read);
    for (int j = 0; j < g.width; ++j) columns[static_cast<std::size_t>(j)] = std::min(g.cells - 1, static_cast<int>(kXmin + j * p - 0.5));
    for (std::size_t k = 0; k < rows.size(); ++k) {
      f.readExactAt(static_cast<std::uint64_t>(kif::DataOffset(1) + std::int64_t{rows[k] - 1} * g.cells), buf.data(), buf.size());
      const std::size_t at = k * static_cast<std::size_t>(g.width);
      for (int j = 0; j < g.width; ++j) {
        const std::uint8_t v = table[static_cast<std::uint8_t>(buf[static_cast<std::size_t>(columns[static_cast<std::size_t>(j)])])];
        const std::size_t i = at + static_cast<std::size_t>(j);
        records[i] = v != 0 ? 0x00010001u | (std::uint32_t{v} << 24) : records[i];
        bitmap[i] = v != 0 ? colour[v] : bitmap[i];
        screen[i] = v != 0 ? colour[v] : screen[i];
      }
    }
    benchmark::DoNotOptimize(records.data());
    benchmark::DoNotOptimize(bitmap.data());
    benchmark::DoNotOptimize(screen.data());
  }
}

HWND MakeWindow(const Geometry& g) {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RasterRenderBench";
    return RegisterClass(&wc) != 0;
  }();
  if (!registered) throw std::runtime_error("cannot register the window class");
  HWND hwnd = CreateWindow("RasterRenderBench", "", 0, 0, 0, g.width, g.height, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr || Image_Create(hwnd, 8) != 0) throw std::runtime_error("cannot create the image window");
  return hwnd;
}

void SetOverview(IMAGE_CONTEXT* ctx, const Geometry& g) {
  const double p = PixelSize(g);
  ctx->view_xmin = kXmin, ctx->view_xmax = kXmin + (ctx->width - 1) * p, ctx->view_px = p;
  ctx->view_ymax = kYmax, ctx->view_ymin = kYmax - (ctx->height - 1) * p, ctx->view_py = p;
}

void Render(benchmark::State& state, const std::string& path) {
  const Geometry g = BenchGeometry();
  HWND hwnd = MakeWindow(g);
  IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  SetOverview(ctx, g);
  std::vector<unsigned char> work(65536);
  for (auto _ : state) {
    if (KIF_DISP(ctx, 1, path.c_str(), 1, 0, work.data(), static_cast<int>(work.size())) != 0) {
      state.SkipWithError("KIF_DISP failed");
      break;
    }
  }
  Image_Destroy(hwnd);
  DestroyWindow(hwnd);
}

// The window lines of the strip render alone: the lines a first render
// leaves in the window, written again with one IMAGE_IO op 2 per row.
void BM_LineWrites(benchmark::State& state) {
  const Geometry g = BenchGeometry();
  HWND hwnd = MakeWindow(g);
  IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  SetOverview(ctx, g);
  std::vector<unsigned char> work(65536);
  std::vector<PIXEL_ID> ids(static_cast<std::size_t>(g.width));
  std::vector<std::vector<std::uint8_t>> lines(static_cast<std::size_t>(g.height - 1));
  if (KIF_DISP(ctx, 1, StripPath().c_str(), 1, 0, work.data(), static_cast<int>(work.size())) != 0) {
    state.SkipWithError("KIF_DISP failed");
  }
  for (int y = 0; y + 1 < g.height; ++y) {
    IMAGE_IO(ctx, IMAGE_IO_READ_IDS, 0, y, 0, g.width, ids.data());
    for (const PIXEL_ID& id : ids) lines[static_cast<std::size_t>(y)].push_back(id.value);
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(g.width));
  for (auto _ : state) {
    for (int y = 0; y + 1 < g.height; ++y) {
      line = lines[static_cast<std::size_t>(y)];
      if (IMAGE_IO(ctx, IMAGE_IO_WRITE, 0, y, 0, g.width, line.data()) != g.width) {
        state.SkipWithError("IMAGE_IO failed");
        break;
      }
    }
  }
  Image_Destroy(hwnd);
  DestroyWindow(hwnd);
}

// GDAL's overview: the whole GeoTIFF into a window-sized buffer, nearest
// sample, then a colour per pixel through a table.
void GdalOverview(benchmark::State& state, const std::string& path) {
  const Geometry g = BenchGeometry();
  const std::size_t n = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height);
  std::vector<std::uint8_t> samples(n);
  std::vector<std::uint32_t> image(n);
  std::uint32_t colours[256];
  for (int v = 0; v < 256; ++v) colours[v] = 0x010101u * static_cast<std::uint32_t>(v);
  for (auto _ : state) {
    if (!bench::GdalOverview(path, g.cells, g.width, g.height, samples.data(), colours, image.data())) {
      state.SkipWithError("GDALRasterIOEx failed");
      break;
    }
    benchmark::DoNotOptimize(image.data());
  }
}

void BM_StripGdal(benchmark::State& state) { GdalOverview(state, bench::StripTiffPath()); }
void BM_TiledGdal(benchmark::State& state) { GdalOverview(state, bench::TiledTiffPath()); }
void BM_StripRowReads(benchmark::State& state) { RowReads(state, false); }
void BM_StripRender(benchmark::State& state) { Render(state, StripPath()); }
void BM_TiledRowReads(benchmark::State& state) { RowReads(state, true); }
void BM_TiledRender(benchmark::State& state) { Render(state, TiledPath()); }
void BM_StripLeastWork(benchmark::State& state) { StripLeastWork(state); }

void RegisterAll() {
  bench::Register("BM_LineWrites", BM_LineWrites);
  bench::Register("BM_StripRowReads", BM_StripRowReads);
  bench::Register("BM_StripRender", BM_StripRender);
  bench::Register("BM_StripGdal", BM_StripGdal);
  bench::Register("BM_TiledRowReads", BM_TiledRowReads);
  bench::Register("BM_TiledRender", BM_TiledRender);
  bench::Register("BM_TiledGdal", BM_TiledGdal);
  bench::Register("BM_StripLeastWork", BM_StripLeastWork);
}

}  // namespace

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  if (bench::InitInterleaved(argc, argv) != 0) return 1;
  RegisterAll();
  int rc = 0;
  try {
    const Geometry g = BenchGeometry();
    MakeTiledFile(g);
    MakeStripFile(g);
    bench::MakeGeoTiff(bench::TiledTiffPath(), g.cells, true, g.tiff_tile);
    bench::MakeGeoTiff(bench::StripTiffPath(), g.cells, false, g.tiff_tile);
    std::printf("images of %d x %d cells, tiles of %d x %d; view of %d x %d pixels, %zu file rows\n", g.cells,
                g.cells, g.tile, g.tile, g.width, g.height, ViewRows(g).size());
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The render against the reads, and the render without its window lines
    // (the time of the same lines written alone) against the reads.
    const double lineWrites = reporter.median("BM_LineWrites");
    for (const char* kind : {"Strip", "Tiled"}) {
      const double render = reporter.median(std::string("BM_") + kind + "Render");
      const double reads = reporter.median(std::string("BM_") + kind + "RowReads");
      if (render <= 0 || reads <= 0) continue;
      const double gdal = reporter.median(std::string("BM_") + kind + "Gdal");
      std::printf("%s:", kind);
      if (gdal > 0) std::printf(" render / GDAL overview time: %.2f;", render / gdal);
      std::printf(" render / row reads time: %.2f", render / reads);
      if (lineWrites > 0) std::printf("; without the line writes: %.2f", (render - lineWrites) / reads);
      const double least = reporter.median(std::string("BM_") + kind + "LeastWork");
      if (least > 0) std::printf("; least render work / row reads: %.2f", least / reads);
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
