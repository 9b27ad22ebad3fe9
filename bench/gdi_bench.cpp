// Full-image fills and copies against memset/memcpy of the same bytes, and
// short cosmetic lines. KRV_BENCH_SMOKE=1 shrinks everything to a tiny size.
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

bool Smoke() { return std::getenv("KRV_BENCH_SMOKE") != nullptr; }
int Width() { return Smoke() ? 64 : 1920; }
int Height() { return Smoke() ? 48 : 1080; }
size_t Bytes() { return static_cast<size_t>(Width()) * Height() * 4; }

struct Image {
  Image() {
    dc = CreateCompatibleDC(nullptr);
    bm = CreateBitmap(Width(), Height(), 1, 32, nullptr);
    old = SelectObject(dc, bm);
  }
  ~Image() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
};

void Fill_Memset(benchmark::State& state) {
  std::vector<unsigned char> buf(Bytes());
  int v = 0;
  for (auto _ : state) {
    std::memset(buf.data(), ++v & 0xFF, buf.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Fill_PatBlt(benchmark::State& state) {
  Image img;
  HBRUSH brushes[2] = {CreateSolidBrush(RGB(10, 20, 30)), CreateSolidBrush(RGB(200, 100, 50))};
  int i = 0;
  for (auto _ : state) {
    SelectObject(img.dc, brushes[++i & 1]);
    PatBlt(img.dc, 0, 0, Width(), Height(), PATCOPY);
  }
  SelectObject(img.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brushes[0]);
  DeleteObject(brushes[1]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Fill_FillRect(benchmark::State& state) {
  Image img;
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{0, 0, Width(), Height()};
  for (auto _ : state) FillRect(img.dc, &r, brush);
  DeleteObject(brush);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Copy_Memcpy(benchmark::State& state) {
  std::vector<unsigned char> a(Bytes(), 1), b(Bytes(), 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Copy_BitBlt(benchmark::State& state) {
  Image a, b;
  PatBlt(a.dc, 0, 0, Width(), Height(), WHITENESS);
  for (auto _ : state) BitBlt(b.dc, 0, 0, Width(), Height(), a.dc, 0, 0, SRCCOPY);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Lines_Cosmetic(benchmark::State& state) {
  Image img;
  const int count = Smoke() ? 1000 : 100000;
  // Short segments of 2 to 17 pixels in every direction, fixed sequence.
  std::vector<POINT> ends(static_cast<size_t>(count) * 2);
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (size_t i = 0; i < ends.size(); i += 2) {
    int x = static_cast<int>(next() % static_cast<unsigned>(Width()));
    int y = static_cast<int>(next() % static_cast<unsigned>(Height()));
    ends[i] = POINT{x, y};
    ends[i + 1] = POINT{x + static_cast<int>(next() % 33) - 16, y + static_cast<int>(next() % 33) - 16};
  }
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 0));
  SelectObject(img.dc, pen);
  for (auto _ : state)
    for (size_t i = 0; i < ends.size(); i += 2) {
      MoveToEx(img.dc, ends[i].x, ends[i].y, nullptr);
      LineTo(img.dc, ends[i + 1].x, ends[i + 1].y);
    }
  SelectObject(img.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

}  // namespace

BENCHMARK(Fill_Memset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill_PatBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill_FillRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_BitBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lines_Cosmetic)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
