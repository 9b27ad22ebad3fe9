// Mosaic painting of a survey line: pings of 2 x 4,000 one-byte samples over
// a 50 m range are positioned, resampled to 0.1 m cells, batched and painted
// into a growing mosaic file, as a run does with each ping the host hands
// over. The figure of merit is the speed against real time at 15 pings a
// second; the peak resident memory of the process is reported beside it.
//
// KRV_BENCH_SMOKE=1 paints 100 pings instead of 10,000.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "mosaic/batch_paint.h"
#include "mosaic/mosaic_file.h"
#include "mosaic/navigation.h"
#include "mosaic/ping_batch.h"
#include "platform/base/le.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/sync_event.h"
#include "platform/messages/window.h"

namespace {

using namespace mosaic;

constexpr int kSamples = 4000;
constexpr double kRange = 50;
constexpr double kPingsPerSecond = 15;
constexpr double kSpeed = 2.0;  // m/s along the line

int PingCount() {
  const char* smoke = std::getenv("KRV_BENCH_SMOKE");
  return smoke != nullptr && *smoke != '\0' && *smoke != '0' ? 100 : 10000;
}

// A two-channel ping record at literal offsets.
std::vector<std::uint8_t> MakePing(double x, double y, int index) {
  std::vector<std::uint8_t> b(256 + 2 * (64 + kSamples), 0);
  le::put<std::uint16_t>(b.data(), 0, 0xFACE);
  le::put<std::uint16_t>(b.data(), 4, 2);
  le::put<std::uint32_t>(b.data(), 10, static_cast<std::uint32_t>(b.size()));
  le::put<double>(b.data(), 160, y);
  le::put<double>(b.data(), 168, x);
  le::put<std::uint16_t>(b.data(), 176, 1);
  le::put<float>(b.data(), 196, 8.0f);
  le::put<float>(b.data(), 212, 0.5f);
  for (int ch = 0; ch < 2; ++ch) {
    const std::size_t at = 256 + static_cast<std::size_t>(ch) * (64 + kSamples);
    le::put<std::uint16_t>(b.data(), at, static_cast<std::uint16_t>(ch));
    le::put<float>(b.data(), at + 4, static_cast<float>(kRange + 1));
    le::put<float>(b.data(), at + 8, static_cast<float>(kRange));
    le::put<float>(b.data(), at + 16, 1.0f / 15);
    for (int i = 0; i < kSamples; ++i) {
      // A seabed texture; the water column near nadir holds no data.
      const int v = i < 200 ? 0 : 1 + (i * 7 + index * 13 + ch * 31) % 255;
      b[at + 64 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
  }
  return b;
}

struct PaintTarget {
  MosaicContext* ctx;
  MOSAIC_SETUP* setup;
  MosaicPainter* painter;
};
PaintTarget g_target;

LRESULT PainterProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kMsgMosaicPaint) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    PaintBatch(g_target.ctx, g_target.setup, g_target.painter, &x0, &x1, &y0, &y1);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

double PeakRssMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_PaintSurveyLine(benchmark::State& state) {
  const int pings = PingCount();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "krv_mosaic_paint_bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "line.ZRB_QIF").string();

  WNDCLASS wc{};
  wc.lpfnWndProc = &PainterProc;
  wc.lpszClassName = "MosaicBenchPainter";
  RegisterClass(&wc);
  HWND window = CreateWindow("MosaicBenchPainter", "GEOWINDOW", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);

  // The host hands over one ping at a time: a few sample patterns are made
  // outside the timing and each ping gets its own position.
  constexpr int kPatterns = 16;
  std::vector<std::vector<std::uint8_t>> records;
  for (int i = 0; i < kPatterns; ++i) records.push_back(MakePing(500000.0, 6000000.0, i));

  std::vector<std::uint8_t> header(1024, 0);
  le::put<std::uint16_t>(header.data(), 166, 2);
  for (int ch = 0; ch < 2; ++ch) {
    const std::size_t at = 256 + 128 * static_cast<std::size_t>(ch);
    header[at] = static_cast<std::uint8_t>(ch + 1);
    le::put<std::uint16_t>(header.data(), at + 6, 1);
    le::put<std::uint32_t>(header.data(), at + 8, kSamples);
    le::put<float>(header.data(), at + 36, 0.5f);
  }
  XVF_FILE_HEADER xvf;
  std::memcpy(&xvf, header.data(), sizeof xvf);

  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<MosaicRun>();
    MOSAIC_SETUP& s = run->setup;
    Geo_Rec_Build(&s.source_georec, 231);
    LL_NE_DATA(&s.source_georec, &s.source_forward, &s.source_inverse);
    s.mosaic_georec = s.source_georec;
    s.mosaic_forward = s.source_forward;
    s.mosaic_inverse = s.source_inverse;
    s.cell_x = s.cell_y = 0.1f;
    s.extent_mode = kGrowingExtent;
    run->gap_fill = 1;
    if (CreateMosaicKif(path.c_str(), &s, kMosaicProduct, &run->painter.header_image) != 0 ||
        OpenMosaicOutputHandle(0, path.c_str(), &run->painter.paint_file) != 0 || ResetMosaicContext(run.get()) != 0) {
      state.SkipWithError("cannot start the run");
      break;
    }
    MosaicContext& ctx = run->context;
    ParseXvfFileHeader(&xvf, &ctx, &s);
    g_target = PaintTarget{&ctx, &s, &run->painter};
    state.ResumeTiming();

    for (int i = 0; i < pings; ++i) {
      std::vector<std::uint8_t>& ping = records[static_cast<std::size_t>(i % kPatterns)];
      le::put<double>(ping.data(), 160, 6000000.0 + kSpeed / kPingsPerSecond * i);
      const std::uint8_t* port = nullptr;
      const std::uint8_t* stbd = nullptr;
      if (NavigatePingDirect(&xvf, ping.data(), &ctx, nullptr, &s, &port, &stbd) != 0) continue;
      if (AllocPingBuffers(&ctx, &s) != 0) break;
      if (ctx.batch_state == kBatchFull) ctx.batch_state = kBatchFlush;
      AddPingToBatch(&ctx, nullptr, &s, port, stbd);
      if (ctx.batch_state != kBatchFilling) {
        FlushBatch(window, &ctx, nullptr, &s, port, stbd);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      }
    }
    ctx.batch_state = kBatchFlush;
    FlushBatch(window, &ctx, nullptr, &s, nullptr, nullptr);

    state.PauseTiming();
    if (ctx.paint_result != 0) state.SkipWithError("painting failed");
    OpenMosaicOutputHandle(1, nullptr, &run->painter.paint_file);
    FreePingBuffers(&ctx);
    CloseHandle(ctx.event);
    ctx.event = nullptr;
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  DestroyWindow(window);
  std::filesystem::remove_all(dir);

  state.counters["pings"] = pings;
  // Seconds of survey per second of painting.
  state.counters["x_real_time"] =
      benchmark::Counter(pings / kPingsPerSecond * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

BENCHMARK(BM_PaintSurveyLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
