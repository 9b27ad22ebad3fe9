// Block transfers: BitBlt, StretchBlt, PatBlt and DIB lines.
#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <cstring>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/internal.h"

using namespace plat::gdi;

namespace {

int RopCode(DWORD rop) { return static_cast<int>((rop >> 16) & 0xFF); }
bool UsesSource(int code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool UsesPattern(int code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }

// Maps destination offsets 0..n-1 onto source offsets 0..m-1 (nearest),
// reversed when `flip`.
std::vector<int> Axis(int n, int m, bool flip) {
  std::vector<int> map(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    long long j = (static_cast<long long>(2 * i + 1) * m) / (2LL * n);
    map[static_cast<size_t>(i)] = flip ? m - 1 - static_cast<int>(j) : static_cast<int>(j);
  }
  return map;
}

// The rows of a transfer's source, each in the form it is stored in:
// pixels of the destination's form, monochrome pixels for a colour
// destination (0 becomes fg, 1 becomes bg), colour pixels for a monochrome
// destination (the key colour becomes white, everything else black), or
// bytes that index a table of destination pixels. stored() returns null
// for rows that are not there. Columns outside 0..w-1 are not drawn.
struct Source {
  enum class Form { Pixels, FromMono, ToMono, Indexed };
  int w = 0, h = 0;
  Form form = Form::Pixels;
  std::uint32_t fg = 0, bg = 0, key = 0;
  std::uint32_t top = 0xFF000000u;       // Pixels: the top byte of the stored words
  const std::uint32_t* table = nullptr;  // Indexed: 256 entries
  int first = 0, last = 0;                // the columns the transfer reads
  const void* stored(int r) const { return call_(fn_, r); }
  // The row function, which must outlive the transfer.
  template <class F>
  void SetRows(const F& fn) {
    fn_ = &fn;
    call_ = [](const void* f, int r) -> const void* { return (*static_cast<const F*>(f))(r); };
  }

 private:
  const void* fn_ = nullptr;
  const void* (*call_)(const void*, int) = nullptr;
};

// How each form turns the stored pixel at offset i into a destination pixel.
struct SamePixels {
  const std::uint32_t* s;
  std::uint32_t operator()(size_t i) const { return s[i]; }
};
struct MonoToColour {
  const std::uint32_t* s;
  std::uint32_t fg, bg;
  std::uint32_t operator()(size_t i) const { return (s[i] & 0xFFFFFFu) ? bg : fg; }
};
struct ColourToMono {
  const std::uint32_t* s;
  std::uint32_t key;
  std::uint32_t operator()(size_t i) const { return (s[i] & 0xFFFFFFu) == key ? 0xFFFFFFFFu : 0xFF000000u; }
};
struct TableLookup {
  const std::uint8_t* s;
  const std::uint32_t* table;
  std::uint32_t operator()(size_t i) const { return table[s[i]]; }
};

// Calls fn with the converter for a stored row of `src` starting at column sx.
template <class F>
[[gnu::always_inline]] inline decltype(auto) WithConverter(const Source& src, const void* row, int sx, F&& fn) {
  const auto* px = static_cast<const std::uint32_t*>(row) + sx;
  switch (src.form) {
    case Source::Form::FromMono: return fn(MonoToColour{px, src.fg, src.bg});
    case Source::Form::ToMono: return fn(ColourToMono{px, src.key});
    case Source::Form::Indexed: return fn(TableLookup{static_cast<const std::uint8_t*>(row) + sx, src.table});
    default: return fn(SamePixels{px});
  }
}

// A row of n pixels of scratch space for the calling thread, kept from one
// transfer to the next; one per use, as the uses never nest.
enum class ScratchUse { Conversion, Dib };
std::uint32_t* Scratch(ScratchUse use, int n) {
  thread_local std::vector<std::uint32_t> rows[2];
  std::vector<std::uint32_t>& row = rows[static_cast<int>(use)];
  if (row.size() < static_cast<size_t>(n)) row.resize(static_cast<size_t>(n));
  return row.data();
}

// The source columns [first, last) that a transfer of the given source
// rectangle can read, within 0..w-1; row() need only provide these.
struct Columns {
  int first = 0, last = 0;
  Columns(int xs, int ws, int w) {
    const long long a = ws < 0 ? static_cast<long long>(xs) + ws : xs;
    const long long b = a + (ws < 0 ? -static_cast<long long>(ws) : ws);
    first = static_cast<int>(std::clamp<long long>(a, 0, w));
    last = static_cast<int>(std::clamp<long long>(b, first, w));
  }
};

// The raster operations without a pattern on n pixels, source pixels s(i)
// to destination d: the same results as Rop3, a whole span at a time. False
// for the codes handled pixel by pixel.
template <class S>
[[gnu::always_inline]] inline bool SourceSpan(int code, std::uint32_t* d, const S& s, size_t n) {
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  switch (code) {
    case 0x11: for (size_t i = 0; i < n; ++i) d[i] = ~(s(i) | d[i]) | kOpaque; return true;
    case 0x33: for (size_t i = 0; i < n; ++i) d[i] = ~s(i) | kOpaque; return true;
    case 0x44: for (size_t i = 0; i < n; ++i) d[i] = (s(i) & ~d[i]) | kOpaque; return true;
    case 0x66: for (size_t i = 0; i < n; ++i) d[i] = (s(i) ^ d[i]) | kOpaque; return true;
    case 0x88: for (size_t i = 0; i < n; ++i) d[i] = (s(i) & d[i]) | kOpaque; return true;
    case 0xBB: for (size_t i = 0; i < n; ++i) d[i] = (~s(i) | d[i]) | kOpaque; return true;
    case 0xCC: for (size_t i = 0; i < n; ++i) d[i] = s(i); return true;
    case 0xEE: for (size_t i = 0; i < n; ++i) d[i] = (s(i) | d[i]) | kOpaque; return true;
    default: return false;
  }
}

// Bytes of an 8-bit row through their table into n pixels, the indices
// read four at a time as one little-endian word.
[[gnu::always_inline]] inline void LookUpSpan(std::uint32_t* d, const std::uint8_t* s, const std::uint32_t* table,
                                              size_t n) {
  static_assert(std::endian::native == std::endian::little);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint32_t four;
    std::memcpy(&four, s + i, sizeof four);
    d[i] = table[four & 0xFF];
    d[i + 1] = table[(four >> 8) & 0xFF];
    d[i + 2] = table[(four >> 16) & 0xFF];
    d[i + 3] = table[four >> 24];
  }
  for (; i < n; ++i) d[i] = table[s[i]];
}

// A span of a one-to-one transfer straight from the stored source row,
// converting as it goes. False when the code needs the pixel-by-pixel path.
[[gnu::always_inline]] inline bool StoredSpanBody(int code, const Source& src, const void* row, int sx,
                                                  std::uint32_t* d, size_t n) {
  if (src.form == Source::Form::Indexed && code == 0xCC) {
    LookUpSpan(d, static_cast<const std::uint8_t*>(row) + sx, src.table, n);
    return true;
  }
  return WithConverter(src, row, sx,
                       [&](const auto& s) __attribute__((always_inline)) { return SourceSpan(code, d, s, n); });
}

// These loops are most of the work of line transfers, so they are also
// built for AVX2, taken where the processor has it. The choice is made on
// first use rather than by the loader, which would run it before the
// sanitizers' runtimes are ready.
__attribute__((target("avx2"))) bool StoredSpanAvx2(int code, const Source& src, const void* row, int sx,
                                                    std::uint32_t* d, size_t n) {
  return StoredSpanBody(code, src, row, sx, d, n);
}
bool StoredSpanPlain(int code, const Source& src, const void* row, int sx, std::uint32_t* d, size_t n) {
  return StoredSpanBody(code, src, row, sx, d, n);
}
std::atomic<SpanLoops> g_spanLoops{SpanLoops::Widest};

bool StoredSpan(int code, const Source& src, const void* row, int sx, std::uint32_t* d, size_t n) {
  if (src.form == Source::Form::Pixels && code == 0xCC) {
    // A copy keeps the stored words as they are.
    std::memcpy(d, static_cast<const std::uint32_t*>(row) + sx, n * 4);
    return true;
  }
  static const auto widest = __builtin_cpu_supports("avx2") ? &StoredSpanAvx2 : &StoredSpanPlain;
  const auto span = g_spanLoops.load(std::memory_order_relaxed) == SpanLoops::Widest ? widest : &StoredSpanPlain;
  return span(code, src, row, sx, d, n);
}

// Columns [first, last) of a stored row in the destination's form, in
// scratch space unless the row already is in that form.
const std::uint32_t* DestinationPixels(const Source& src, const void* row) {
  if (src.form == Source::Form::Pixels) return static_cast<const std::uint32_t*>(row);
  std::uint32_t* out = Scratch(ScratchUse::Conversion, src.w);
  WithConverter(src, row, 0, [&](const auto& s) {
    for (int i = src.first; i < src.last; ++i) out[i] = s(static_cast<size_t>(i));
  });
  return out;
}

// The transfer itself, in device pixels of the destination. A null source
// means a pattern-only operation.
void Transfer(DcObj& dst, const Canvas& c, const ClipArea& clip, int x, int y, int w, int h,
              const Source* src, int xs, int ys, int ws, int hs, int code) {
  bool flipX = false, flipY = false;
  if (w < 0) { x += w; w = -w; flipX = !flipX; }
  if (h < 0) { y += h; h = -h; flipY = !flipY; }
  if (ws < 0) { xs += ws; ws = -ws; flipX = !flipX; }
  if (hs < 0) { ys += hs; hs = -hs; flipY = !flipY; }
  if (w == 0 || h == 0 || (src && (ws == 0 || hs == 0))) return;
  Ink pat = UsesPattern(code) ? BrushInk(dst, dst.st.brush.get(), c.mono) : Ink{};
  if (UsesPattern(code) && pat.kind == Ink::None) pat = SolidInk(0, c.mono);  // null brush: black
  bool direct = src && ws == w && hs == h && !flipX && !flipY;
  const bool spans = direct && g_spanLoops.load(std::memory_order_relaxed) != SpanLoops::None;
  std::vector<int> mx, my;
  if (src && !direct) {
    mx = Axis(w, ws, flipX);
    my = Axis(h, hs, flipY);
  }
  // Transfers make their pixels with the top byte 0xFF and copies keep the
  // source's; spans written into DIB section memory, or copied out of it,
  // are given the destination's top byte afterwards.
  const bool retop = c.top != 0xFF000000u || (src && src->top != c.top);
  int y0 = std::max<int>(y, clip.bounds.top), y1 = std::min<int>(y + h, clip.bounds.bottom);
  for (int yy = y0; yy < y1; ++yy) {
    const void* stored = nullptr;
    if (src) {
      int sy = ys + (direct ? yy - y : my[static_cast<size_t>(yy - y)]);
      if (sy < 0 || sy >= src->h || !(stored = src->stored(sy))) continue;
    }
    // The row in the destination's form, made when a span first needs it.
    const std::uint32_t* srow = nullptr;
    std::uint32_t* drow = c.row(yy);
    auto span = [&](int a, int b) {
      if (src) {
        // Narrow to the columns whose source lies inside the source.
        if (direct) {
          a = std::max(a, x - xs);
          b = std::min(b, x - xs + src->w);
          if (a >= b) return;
          if (spans && StoredSpan(code, *src, stored, xs + a - x, drow + a, static_cast<size_t>(b - a))) return;
        }
        if (!srow) srow = DestinationPixels(*src, stored);
        if (direct && code == 0xCC) {
          std::memcpy(drow + a, srow + (xs + a - x), static_cast<size_t>(b - a) * 4);
          return;
        }
        for (int xx = a; xx < b; ++xx) {
          int sx = xs + (direct ? xx - x : mx[static_cast<size_t>(xx - x)]);
          if (sx < 0 || sx >= src->w) continue;
          std::uint32_t p = 0;
          if (pat.kind != Ink::None) {
            bool skipped;
            p = pat.kind == Ink::Solid ? pat.solid : pat.at(xx, yy, &skipped);
          }
          drow[xx] = Rop3(code, p, srow[sx], drow[xx]);
        }
        return;
      }
      if (code == 0xF0 && pat.kind == Ink::Solid) {
        FillPixels(drow + a, static_cast<size_t>(b - a), pat.solid);
        return;
      }
      for (int xx = a; xx < b; ++xx) {
        std::uint32_t p = 0;
        if (pat.kind != Ink::None) {
          bool skipped;
          p = pat.kind == Ink::Solid ? pat.solid : pat.at(xx, yy, &skipped);
        }
        drow[xx] = Rop3(code, p, 0, drow[xx]);
      }
    };
    clip.spans(yy, x, x + w, [&](int a, int b) {
      span(a, b);
      if (retop) SetTop(drow + a, static_cast<size_t>(b - a), c.top);
    });
  }
}

BOOL SurfaceBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs,
                DWORD rop) {
  DcObj* dst = Dc(hdst);
  int code = RopCode(rop);
  if (!dst) return FALSE;
  if (!UsesSource(code)) {
    Drawing d(dst);
    POINT p = d.dev(x, y);
    Transfer(*dst, d.c, d.clip, p.x, p.y, w, h, nullptr, 0, 0, 0, 0, code);
    return TRUE;
  }
  DcObj* src = Dc(hsrc);
  if (!src) return FALSE;
  auto ds = dst->surface, ss = src->surface;
  // Two surfaces are locked in the order of their addresses, so that two
  // blits between them in opposite directions cannot wait on each other.
  std::unique_lock<std::mutex> l1, l2;
  if (ds == ss) {
    l1 = std::unique_lock<std::mutex>(ds->mutex());
  } else {
    const bool dstFirst = std::less<const plat::GdiSurface*>()(ds.get(), ss.get());
    l1 = std::unique_lock<std::mutex>((dstFirst ? ds : ss)->mutex());
    l2 = std::unique_lock<std::mutex>((dstFirst ? ss : ds)->mutex());
  }
  Canvas c = Canvas::Of(*ds), sc = Canvas::Of(*ss);
  ClipArea clip = ClipOf(*dst, c);
  // Within one surface the source rows are read from a copy, so
  // overlapping moves see the pixels as they were.
  std::vector<std::uint32_t> snapshot;
  int firstRow = 0;
  if (ds == ss) {
    int a = src->toDevY(ys), b = a + hs;
    if (a > b) std::swap(a, b);
    firstRow = std::clamp(a, 0, sc.h);
    int lastRow = std::clamp(b, 0, sc.h);
    snapshot.resize(static_cast<size_t>(sc.w) * (lastRow - firstRow));
    for (int r = firstRow; r < lastRow; ++r)
      std::memcpy(&snapshot[static_cast<size_t>(r - firstRow) * sc.w], sc.row(r), static_cast<size_t>(sc.w) * 4);
  }
  // Between monochrome and colour, source pixels are converted on the way.
  const int sx0 = src->toDevX(xs);
  const Columns cols(sx0, ws, sc.w);
  Source s;
  s.w = sc.w;
  s.h = sc.h;
  s.first = cols.first;
  s.last = cols.last;
  s.top = sc.top;
  if (sc.mono != c.mono) {
    s.form = sc.mono ? Source::Form::FromMono : Source::Form::ToMono;
    s.fg = PixelFor(dst->st.text, c.mono);
    s.bg = PixelFor(dst->st.bk, c.mono);
    s.key = plat::ColorToPixel(src->st.bk) & 0xFFFFFF;
  }
  auto rows = [&](int r) -> const void* {
    if (ds != ss) return sc.row(r);
    if (r < firstRow || static_cast<size_t>(r - firstRow) * sc.w >= snapshot.size()) return nullptr;
    return &snapshot[static_cast<size_t>(r - firstRow) * sc.w];
  };
  s.SetRows(rows);
  Transfer(*dst, c, clip, dst->toDevX(x), dst->toDevY(y), w, h, &s, sx0, src->toDevY(ys), ws, hs, code);
  return TRUE;
}

}  // namespace

SpanLoops plat::gdi::SetSpanLoops(SpanLoops loops) { return g_spanLoops.exchange(loops); }

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  return SurfaceBlt(dst, x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  return SurfaceBlt(dst, x, y, w, h, src, xs, ys, ws, hs, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  if (UsesSource(RopCode(rop))) return FALSE;
  return SurfaceBlt(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

namespace {

// Decodes the rows of a device-independent bitmap, top-down row numbers;
// only the columns [first, last) of each row are decoded.
struct DibReader {
  const BITMAPINFOHEADER* hd = nullptr;
  const RGBQUAD* table = nullptr;
  int tableSize = 0;
  const std::uint8_t* bits = nullptr;
  int width = 0, height = 0, bpp = 0;
  size_t stride = 0;
  bool bottomUp = true;
  UINT start = 0, lines = 0;  // scan lines present, in memory order
  bool mono = false;
  int first = 0, last = 0;
  std::uint32_t* out = nullptr;
  // 1, 4 and 8 bits: the pixel of every index; indices past the colour
  // table are black.
  std::uint32_t indexed[256];

  bool Init(const BITMAPINFO* info, const void* data, UINT usage, bool monoDest) {
    if (!info || !data || usage != DIB_RGB_COLORS) return false;
    hd = &info->bmiHeader;
    bpp = hd->biBitCount;
    if (hd->biCompression != BI_RGB || hd->biWidth <= 0 || hd->biHeight == 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    width = hd->biWidth;
    bottomUp = hd->biHeight > 0;
    height = bottomUp ? hd->biHeight : -hd->biHeight;
    stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    mono = monoDest;
    if (bpp <= 8) {
      tableSize = hd->biClrUsed ? static_cast<int>(std::min<DWORD>(hd->biClrUsed, 1u << bpp)) : 1 << bpp;
      table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(info) + hd->biSize);
      const int n = 1 << bpp;
      if (!mono) {
        // Blue, green and red are the low three bytes of an entry read as a
        // little-endian word, just where the pixel keeps them.
        static_assert(std::endian::native == std::endian::little);
        for (int i = 0; i < tableSize; ++i) {
          std::uint32_t entry;
          std::memcpy(&entry, &table[i], sizeof entry);
          indexed[i] = 0xFF000000u | (entry & 0xFFFFFFu);
        }
      } else {
        for (int i = 0; i < tableSize; ++i)
          indexed[i] = Colour(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
      }
      for (int i = tableSize; i < n; ++i) indexed[i] = Colour(0, 0, 0);
    }
    bits = static_cast<const std::uint8_t*>(data);
    lines = static_cast<UINT>(height);
    first = 0;
    last = width;
    out = Scratch(ScratchUse::Dib, width);
    return true;
  }

  std::uint32_t Colour(BYTE r, BYTE g, BYTE b) const {
    if (!mono) return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
    return plat::gdi::PixelFor(RGB(r, g, b), true);
  }

  // Row r as a transfer source: 8-bit rows as they are stored (their bytes
  // index `indexed`), the other depths decoded into pixels.
  const void* Row(int r) {
    UINT scan = static_cast<UINT>(bottomUp ? height - 1 - r : r);
    if (scan < start || scan >= start + lines) return nullptr;
    const std::uint8_t* line = bits + (scan - start) * stride;
    if (bpp == 8) return line;
    std::uint32_t* o = out;
    switch (bpp) {
      case 1:
      case 4: {
        const int per = 8 / bpp;
        for (int x = first; x < last; ++x) {
          const int shift = 8 - bpp * (x % per + 1);
          o[x] = indexed[(line[x / per] >> shift) & ((1 << bpp) - 1)];
        }
        break;
      }
      case 16: {
        // X1R5G5B5; five bits widen to eight by repeating their top bits,
        // so that full scale stays full scale.
        auto widen = [](unsigned f) { return static_cast<BYTE>((f << 3) | (f >> 2)); };
        for (int x = first; x < last; ++x) {
          const unsigned v = line[2 * x] | (line[2 * x + 1] << 8);
          o[x] = Colour(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
        }
        break;
      }
      case 24:
        for (int x = first; x < last; ++x) o[x] = Colour(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
        break;
      default:
        for (int x = first; x < last; ++x) o[x] = Colour(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
        break;
    }
    return o;
  }
};

int DibTransfer(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, UINT start,
                UINT lines, bool limited, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  DcObj* dc = Dc(hdc);
  if (!dc) return 0;
  Drawing d(dc);
  DibReader dib;
  if (!dib.Init(info, bits, usage, d.c.mono)) return 0;
  if (limited) {
    dib.start = start;
    dib.lines = lines;
  }
  const Columns cols(xs, ws, dib.width);
  dib.first = cols.first;
  dib.last = cols.last;
  // Source rectangles count rows from the bottom of a bottom-up bitmap.
  int top = dib.bottomUp ? dib.height - (ys + hs) : ys;
  Source s;
  s.w = dib.width;
  s.h = dib.height;
  s.first = cols.first;
  s.last = cols.last;
  if (dib.bpp == 8) {
    s.form = Source::Form::Indexed;
    s.table = dib.indexed;
  }
  auto rows = [&](int r) { return dib.Row(r); };
  s.SetRows(rows);
  POINT p = d.dev(x, y);
  Transfer(*dc, d.c, d.clip, p.x, p.y, w, h, &s, xs, top, ws, hs, RopCode(rop));
  return limited ? static_cast<int>(lines) : std::abs(hs);
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  return DibTransfer(dc, x, y, static_cast<int>(w), static_cast<int>(h), xs, ys, static_cast<int>(w),
                     static_cast<int>(h), start, lines, true, bits, info, usage, SRCCOPY);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  return DibTransfer(dc, x, y, w, h, xs, ys, ws, hs, 0, 0, false, bits, info, usage, rop);
}
