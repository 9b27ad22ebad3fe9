// World line files drawn into a 1920 x 1080 image window that shows the
// whole of UTM zone 31: WDB_DRAW of a file of 2,000,000 points in 200,000
// records spread over the zone, against, in the same run, its natural peer:
// a sequential read of the records it draws and PROJ's proj_trans of their
// points. Both run interleaved at random; the ratio of the medians is
// printed at the end. KRV_BENCH_SMOKE=1 shrinks the file a hundredfold.
#include <benchmark/benchmark.h>
#include <proj.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "geodesy/projection.h"
#include "gis/display/image_window.h"
#include "gis/display/tests/world_line_bytes.h"
#include "gis/display/world_lines.h"
#include "platform/base/file.h"
#include "platform/gdi/gui_app.h"
#include "platform/messages/window.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kPointsPerRecord = 10;

int Records() { return std::getenv("KRV_BENCH_SMOKE") != nullptr ? 2000 : 200000; }

std::string Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/world_lines_bench_XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("no temporary folder");
    return std::string(tmpl);
  }();
  return dir;
}

// Short coast pieces at random places of the zone, north to south.
std::string MakeFile() {
  std::mt19937 rng(47);
  std::uniform_real_distribution<double> lon(0.3, 5.7), lat(0.5, 83.0), step(-0.02, 0.02);
  std::vector<wdbtest::Line> lines;
  for (int i = 0; i < Records(); ++i) {
    std::vector<wdbtest::LonLat> pts{{lon(rng), lat(rng)}};
    for (int k = 1; k < kPointsPerRecord; ++k) pts.push_back({pts.back().first + step(rng), pts.back().second + step(rng)});
    lines.emplace_back(pts);
  }
  std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.north > b.north; });
  wdbtest::File f;
  f.lines = std::move(lines);
  const krv_testing::Bytes b = f.Build();
  const std::string path = Folder() + "/world.wdb";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data().data()),
                                             static_cast<std::streamsize>(b.size()));
  return path;
}

const std::string& File() {
  static const std::string path = MakeFile();
  return path;
}

// The registered window with the zone in view, and the zone's blocks.
struct Window {
  Window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WorldLinesBench";
    RegisterClass(&wc);
    hwnd = CreateWindow("WorldLinesBench", "", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (Image_Create(hwnd, 24) != 0) throw std::runtime_error("no image window");
    Image_Win(hwnd, 160000, 840000, 0, 9350000);
    ctx = Image_Get_Context(hwnd);
    GEO_REC utm;
    std::memset(&utm, 0, sizeof utm);
    utm.geo_proj_type = 2, utm.geo_proj_code = 3503, utm.geo_zone = 31;
    if (LL_NE_DATA(&utm, &fwd, &inv) != 0) throw std::runtime_error("no projection");
  }
  ~Window() {
    Image_Destroy(hwnd);
    DestroyWindow(hwnd);
  }
  HWND hwnd;
  IMAGE_CONTEXT* ctx;
  LLNE_PARAMS fwd, inv;
};

Window* g_window = nullptr;

void BM_WorldLines(benchmark::State& state) {
  const std::string& path = File();
  std::vector<unsigned char> buf(64 * 1024);
  for (auto _ : state)
    if (WDB_DRAW(g_window->ctx, &g_window->fwd, &g_window->inv, 2, 0x00FFC080, path.c_str(), buf.data(),
                 static_cast<unsigned>(buf.size())) != 0)
      state.SkipWithError("WDB_DRAW failed");
  state.SetItemsProcessed(state.iterations() * Records() * kPointsPerRecord);
}

// The peer: the record area read front to back in one go, and every point
// of every record through proj_trans.
void BM_ReadAndProj(benchmark::State& state) {
  const std::string& path = File();
  PJ_CONTEXT* pc = proj_context_create();
  PJ* pj = proj_create(pc, "+proj=utm +zone=31 +a=6378137 +b=6356752.31414");
  constexpr double kDeg = M_PI / 180;
  std::vector<unsigned char> records;
  double sum = 0;
  for (auto _ : state) {
    plat::File f(path, plat::OpenMode::Read);
    std::int32_t end = 0;
    f.readExactAt(76, &end, 4);
    records.resize(static_cast<std::size_t>(end) - wdbtest::kRecordsAt);
    if (f.readExactAt(wdbtest::kRecordsAt, records.data(), records.size()) != plat::FileStatus::Ok)
      state.SkipWithError("short read");
    for (std::size_t at = 0; at + 48 <= records.size();) {
      std::int32_t length;
      std::memcpy(&length, records.data() + at, 4);
      for (std::size_t p = at + 48; p + 16 <= at + static_cast<std::size_t>(length); p += 16) {
        double ll[2];
        std::memcpy(ll, records.data() + p, 16);
        sum += proj_trans(pj, PJ_FWD, proj_coord(ll[0] * kDeg, ll[1] * kDeg, 0, 0)).xy.x;
      }
      at += static_cast<std::size_t>(length);
    }
  }
  benchmark::DoNotOptimize(sum);
  proj_destroy(pj);
  proj_context_destroy(pc);
  state.SetItemsProcessed(state.iterations() * Records() * kPointsPerRecord);
}

BENCHMARK(BM_WorldLines)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadAndProj)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  int result = 0;
  {
    Window window;
    g_window = &window;
    result = bench::RunAgainstPeer(argc, argv, "BM_WorldLines", "BM_ReadAndProj", [](double ours, double peer) {
      std::printf("WDB_DRAW / (sequential read + proj_trans): %.2f\n", ours / peer);
    });
    g_window = nullptr;
  }
  std::system(("rm -rf '" + Folder() + "'").c_str());
  return result;
}
