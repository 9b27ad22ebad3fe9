// The kit's double-buffering context on a full-size window image: one
// round trip (bitmap, select, copy back) against a memcpy of the same
// bytes, and a text progress bar's paint through it against the same
// drawing made straight into the window. KRV_BENCH_SMOKE=1 shrinks
// everything to a tiny size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/peer_ratio.h"
#include "gui/mem_dc.h"
#include "gui/text_progress.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gui_app.h"
#include "platform/gdi/region.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/message_queue.h"
#include "platform/messages/window.h"

namespace {

// Only the presence of KRV_BENCH_SMOKE counts, so setting it to 0 or to an empty string also gives
// the tiny size.
bool Smoke() { return std::getenv("KRV_BENCH_SMOKE") != nullptr; }
int Width() { return Smoke() ? 64 : 1920; }
int Height() { return Smoke() ? 48 : 1080; }
// Four bytes a pixel: 1920 x 1080 x 4 = 8,294,400 bytes at full size.
size_t Bytes() { return static_cast<size_t>(Width()) * Height() * 4; }

HWND MakeWindow() {
  // The static initialiser registers the class on the first call only; the library may enter a
  // benchmark function many times, and registering the same name again would fail.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MemDcBench";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "MemDcBench", "", WS_OVERLAPPED, 0, 0, Width(), Height(), nullptr, nullptr, nullptr,
                        nullptr);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<unsigned char> a(Bytes(), 7), b(Bytes());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Makes the copied bytes count as observed, so the compiler cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void BM_MemDcRoundTrip(benchmark::State& state) {
  const HWND hwnd = MakeWindow();
  CDC target(GetDC(hwnd));
  for (auto _ : state) {
    // The context is destroyed at the end of each pass, so its destructor is timed together with
    // its constructor.
    CMemDC mem(&target);
    benchmark::DoNotOptimize(mem.m_hDC);
  }
  ReleaseDC(hwnd, target.m_hDC);
  DestroyWindow(hwnd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

constexpr COLORREF kBar = RGB(0, 0, 160), kEmpty = RGB(230, 230, 230);

void BM_ProgressPaintBuffered(benchmark::State& state) {
  const HWND hwnd = MakeWindow();
  CTextProgressCtrl bar;
  // Messages must reach the bar before the loop starts; SendMessage returns only after the paint
  // is handled, so the whole paint is timed.
  bar.SubclassWindow(hwnd);
  bar.SetFgColor(kBar);
  bar.SetBkColor(kEmpty);
  bar.SetPos(37);
  for (auto _ : state) SendMessage(hwnd, WM_PAINT, 0, 0);
  // Detaches the bar while the window still exists, before either goes away.
  bar.UnsubclassWindow();
  DestroyWindow(hwnd);
}

// What the bar paints, drawn straight into the window.
void BM_ProgressPaintDirect(benchmark::State& state) {
  const HWND hwnd = MakeWindow();
  const RECT client{0, 0, Width(), Height()};
  // Integer division puts the edge at 1920 * 37 / 100 = 710, or 23 for the tiny width of 64; the
  // empty part starts there, leaving no gap or overlap.
  const RECT filled{0, 0, Width() * 37 / 100, Height()}, empty{filled.right, 0, Width(), Height()};
  for (auto _ : state) {
    CDC dc(GetDC(hwnd));
    dc.FillSolidRect(&filled, kBar);
    dc.FillSolidRect(&empty, kEmpty);
    dc.SetBkMode(TRANSPARENT);
    // The whole text is drawn twice in the same box, clipped to one part each time, so a glyph
    // crossing the edge changes colour there.
    for (const auto& [clip, colour] : {std::pair{filled, GetSysColor(COLOR_WINDOW)}, std::pair{empty, GetSysColor(COLOR_HIGHLIGHT)}}) {
      // IntersectClipRect can only narrow the clip; without the restore the second pass would
      // intersect two disjoint parts and draw nothing.
      const int saved = SaveDC(dc.m_hDC);
      IntersectClipRect(dc.m_hDC, clip.left, clip.top, clip.right, clip.bottom);
      dc.SetTextColor(colour);
      RECT box = client;
      dc.DrawText("37%", 3, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      RestoreDC(dc.m_hDC, saved);
    }
    ReleaseDC(hwnd, dc.m_hDC);
  }
  DestroyWindow(hwnd);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MemDcRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ProgressPaintBuffered)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ProgressPaintDirect)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  plat::OffscreenGuiApplication app(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Placed ahead of the user's flags, so that a later setting on the command line wins.
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double copy = reporter.median("BM_Memcpy"), trip = reporter.median("BM_MemDcRoundTrip");
  const double buffered = reporter.median("BM_ProgressPaintBuffered"), direct = reporter.median("BM_ProgressPaintDirect");
  // A benchmark left out by a filter has a median of 0, and its ratio is skipped.
  if (copy > 0 && trip > 0) std::printf("memory context round trip / memcpy: %.2f (goal <= 2)\n", trip / copy);
  if (buffered > 0 && direct > 0) std::printf("progress paint buffered / direct: %.2f\n", buffered / direct);
  benchmark::Shutdown();
  return 0;
}
