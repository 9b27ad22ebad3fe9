// Full-image fills and copies against memset/memcpy of the same bytes,
// short cosmetic lines, and image lines laid over a picture and a window
// with black transparent against the same composition as one plain loop.
// KRV_BENCH_SMOKE=1 shrinks everything to a tiny size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"

namespace {

// Only the presence of the variable counts, so KRV_BENCH_SMOKE=0 or an empty value also selects
// the tiny size.
bool Smoke() { return std::getenv("KRV_BENCH_SMOKE") != nullptr; }
int Width() { return Smoke() ? 64 : 1920; }
int Height() { return Smoke() ? 48 : 1080; }
// Four bytes per 32-bit pixel: 1920 x 1080 x 4 = 8,294,400 bytes, or 12,288 in a smoke run.
size_t Bytes() { return static_cast<size_t>(Width()) * Height() * 4; }

struct Image {
  Image() {
    dc = CreateCompatibleDC(nullptr);
    // Null bits leave the pixels undefined, so a benchmark that reads an image has to paint it
    // first, as Copy_BitBlt does.
    bm = CreateBitmap(Width(), Height(), 1, 32, nullptr);
    old = SelectObject(dc, bm);
  }
  ~Image() {
    // GDI does not delete a bitmap while a context holds it, so the old one goes back in before
    // DeleteObject.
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
    // The index runs 1, 0, 1, ..., so each pass paints a colour other than the one already there.
    SelectObject(img.dc, brushes[++i & 1]);
    PatBlt(img.dc, 0, 0, Width(), Height(), PATCOPY);
  }
  // The stock brush pushes our own out of the context, so that both can be deleted.
  SelectObject(img.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brushes[0]);
  DeleteObject(brushes[1]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes()));
}

void Fill_FillRect(benchmark::State& state) {
  Image img;
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{0, 0, Width(), Height()};
  // FillRect takes the brush as an argument and leaves out the right and bottom edges, so the
  // rectangle covers exactly the image and no brush needs selecting back.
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
  // Unsigned arithmetic wraps modulo 2^32; the shift drops the low bits, which repeat with short
  // periods in such a generator.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (size_t i = 0; i < ends.size(); i += 2) {
    int x = static_cast<int>(next() % static_cast<unsigned>(Width()));
    int y = static_cast<int>(next() % static_cast<unsigned>(Height()));
    ends[i] = POINT{x, y};
    // Each offset is 0..32 less 16, hence -16..16, and an end may fall outside the image: x = 5
    // with offset -16 gives -11. Braced initialisers run left to right, which keeps the order of
    // the draws fixed.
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

// Lines of 8-bit palette indices, index 0 (black) now and then, and a
// table of grey levels with black at 0.
struct LineData {
  // The size of lines uses w, so w must stay declared before lines.
  LineData() : w(Width()), lines(static_cast<size_t>(w) * Height()) {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < w; ++x)
        lines[static_cast<size_t>(y) * w + x] = static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF);
    for (int i = 0; i < 256; ++i) {
      const auto grey = static_cast<BYTE>(i);
      table[i] = RGBQUAD{grey, grey, grey, 0};
    }
  }
  const std::uint8_t* line(int y) const { return &lines[static_cast<size_t>(y) * w]; }
  int w;
  std::vector<std::uint8_t> lines;
  RGBQUAD table[256];
};

// A class name can be registered only once per process, while the library may call a benchmark
// several times, so the static keeps the result. Returns null on failure; the caller destroys the
// window.
HWND LineWindow() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GdiBenchLines";
    return RegisterClass(&wc) != 0;
  }();
  return registered ? CreateWindow("GdiBenchLines", "", 0, 0, 0, Width(), Height(), nullptr, nullptr, nullptr, nullptr)
                    : nullptr;
}

// Each row: SetDIBitsToDevice of the line into a one-row memory context,
// its mask (black becomes white) into a one-row monochrome context, then
// mask AND and line OR over an off-screen picture and over the window's
// screen image through GetDC/ReleaseDC.
void Lines_TransparentGdi(benchmark::State& state) {
  const LineData data;
  HWND hwnd = LineWindow();
  if (!hwnd) {
    state.SkipWithError("no window");
    return;
  }
  // BITMAPINFO declares a single colour; this has the same layout with room for the 256 entries an
  // 8-bit image needs.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } bmi{};
  bmi.header.biSize = sizeof(BITMAPINFOHEADER);
  bmi.header.biWidth = Width();
  bmi.header.biHeight = 1;
  bmi.header.biPlanes = 1;
  bmi.header.biBitCount = 8;
  bmi.header.biCompression = BI_RGB;
  std::memcpy(bmi.colours, data.table, sizeof bmi.colours);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(&bmi);
  Image picture;
  HDC lineDc = CreateCompatibleDC(nullptr), maskDc = CreateCompatibleDC(nullptr);
  HBITMAP lineBm = CreateBitmap(Width(), 1, 1, 32, nullptr), maskBm = CreateBitmap(Width(), 1, 1, 1, nullptr);
  HGDIOBJ oldLine = SelectObject(lineDc, lineBm), oldMask = SelectObject(maskDc, maskBm);
  const int w = Width(), h = Height();
  // The mask must go first. Its 1 bits take the background colour (white) and its 0 bits the text
  // colour (black), so AND keeps the picture under black line pixels and clears it elsewhere, and
  // OR then fills the cleared pixels. For index 200 the pixel becomes 0, then C8C8C8; for index 0
  // it stays as it was. In the reverse order the AND would wipe out the line.
  auto over = [&](HDC dst, int y) {
    SetBkColor(dst, RGB(255, 255, 255));
    SetTextColor(dst, RGB(0, 0, 0));
    BitBlt(dst, 0, y, w, 1, maskDc, 0, 0, SRCAND);
    BitBlt(dst, 0, y, w, 1, lineDc, 0, 0, SRCPAINT);
  };
  for (auto _ : state)
    for (int y = 0; y < h; ++y) {
      SetDIBitsToDevice(lineDc, 0, 0, static_cast<DWORD>(w), 1, 0, 0, 0, 1, data.line(y), info, DIB_RGB_COLORS);
      // A colour to monochrome blit sets the pixels equal to the source's background colour to 1,
      // so this colour decides what is transparent.
      SetBkColor(lineDc, RGB(0, 0, 0));
      BitBlt(maskDc, 0, 0, w, 1, lineDc, 0, 0, SRCCOPY);
      over(picture.dc, y);
      HDC window = GetDC(hwnd);
      over(window, y);
      ReleaseDC(hwnd, window);
    }
  SelectObject(lineDc, oldLine);
  SelectObject(maskDc, oldMask);
  DeleteObject(lineBm);
  DeleteObject(maskBm);
  DeleteDC(lineDc);
  DeleteDC(maskDc);
  DestroyWindow(hwnd);
  // Items are image rows; a row laid over both targets counts once, as in the plain loop.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Height());
}

// The same composition as one plain loop over two pictures of the same
// size: each line pixel looked up in the table and written unless black.
void Lines_TransparentPlain(benchmark::State& state) {
  const LineData data;
  std::uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& q = data.table[i];
    // Packed as 0xAARRGGBB with full alpha: index 200 gives 0xFFC8C8C8, and index 0 gives
    // 0xFF000000, the value the loop treats as transparent.
    table[i] = 0xFF000000u | (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
  }
  const int w = Width(), h = Height();
  std::vector<std::uint32_t> a(static_cast<size_t>(w) * h, 0xFF000000u), b(a);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* line = data.line(y);
      std::uint32_t* rows[2] = {&a[static_cast<size_t>(y) * w], &b[static_cast<size_t>(y) * w]};
      for (std::uint32_t* row : rows)
        for (int x = 0; x < w; ++x) {
          const std::uint32_t p = table[line[x]];
          // A black pixel writes the old value back, so the store happens either way and the loop
          // body needs no branch.
          row[x] = p != 0xFF000000u ? p : row[x];
        }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Height());
}

}  // namespace

BENCHMARK(Fill_Memset)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill_PatBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill_FillRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Copy_BitBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(Lines_Cosmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(Lines_TransparentPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(Lines_TransparentGdi)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
