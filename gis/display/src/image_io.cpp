// IMAGE_IO: line writes into an image window's pixel buffer with
// compositing, their transfer to the off-screen bitmap and the screen with
// black transparent, the look-up tables and the cross-hair position.
#include "gis/display/image_io.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "gis/core/err_code.h"
#include "gis/display/paint.h"
#include "gis/display/src/display_internal.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"

namespace {

// An operation outside the table, or a bad table for op 8.
constexpr int kBadOperation = -3;

enum Rule { kOverwrite = 0, kMinimum = 1, kMaximum = 2, kMean = 3 };

bool RgbMode(const IMAGE_CONTEXT* ctx) { return ctx->mode % 10 == 3; }
int RuleOf(const IMAGE_CONTEXT* ctx) { return (ctx->mode / 10) % 10; }

// The row of the buffer that holds window row y.
std::size_t BufferRow(const IMAGE_CONTEXT* ctx, int y) { return static_cast<std::size_t>(ctx->win_y1 - y); }

PIXEL_ID* Records(IMAGE_CONTEXT* ctx, int y, int x) {
  return reinterpret_cast<PIXEL_ID*>(ctx->pixels) + BufferRow(ctx, y) * ctx->width + x;
}

std::size_t PlaneSize(const IMAGE_CONTEXT* ctx) {
  return static_cast<std::size_t>(ctx->width) * static_cast<std::size_t>(ctx->height);
}

BYTE* PlaneLine(IMAGE_CONTEXT* ctx, int plane, int y, int x) {
  return ctx->pixels + (plane - 1) * PlaneSize(ctx) + BufferRow(ctx, y) * ctx->width + x;
}

BYTE* LineBuffer(IMAGE_CONTEXT* ctx) { return ctx->pixels + 3 * PlaneSize(ctx); }

// A line lies inside the window and inside the buffer.
bool ValidLine(const IMAGE_CONTEXT* ctx, int y, int x, int count) {
  return y >= ctx->win_y0 && y <= ctx->win_y1 && y >= 0 && ctx->win_y1 < ctx->height && x >= 0 &&
         count >= 0 && static_cast<std::int64_t>(x) + count <= ctx->width;
}

// The plane of a line write: bits 24-31 of the tag in RGB mode, 1..3;
// 0 when out of range. 8-bit windows have one plane.
int PlaneOf(const IMAGE_CONTEXT* ctx, int tag) {
  if (!RgbMode(ctx)) return 1;
  const int plane = static_cast<int>((static_cast<std::uint32_t>(tag) >> 24) & 0xFF);
  return plane >= 1 && plane <= 3 ? plane : 0;
}

// The rules on a new and an old value, both non-zero. Mean: the
// truncation of (new + old) x 0.5 + 0.5, which is (new + old + 1) / 2.
struct Overwrite {
  static unsigned Apply(unsigned fresh, unsigned) { return fresh; }
};
struct Minimum {
  static unsigned Apply(unsigned fresh, unsigned old) { return fresh < old ? fresh : old; }
};
struct Maximum {
  static unsigned Apply(unsigned fresh, unsigned old) { return fresh > old ? fresh : old; }
};
struct Mean {
  static unsigned Apply(unsigned fresh, unsigned old) { return (fresh + old + 1) >> 1; }
};

// An identify record as one 32-bit word, and where its value lies in it.
constexpr std::uint32_t RecordWord(PIXEL_ID rec) { return std::bit_cast<std::uint32_t>(rec); }
constexpr int kValueShift = std::countr_zero(RecordWord(PIXEL_ID{0, 0, 0xFF}));
static_assert(RecordWord(PIXEL_ID{0, 0, 0xFF}) == 0xFFu << kValueShift);

std::uint32_t Stamp(int tag) {
  return RecordWord(PIXEL_ID{static_cast<std::int16_t>(tag & 0xFFFF), static_cast<std::int8_t>((tag >> 16) & 0xFF), 0});
}

// Op 2 on identify records: every non-zero value is combined with a
// non-zero old value by the rule, stamped with the tag and handed back.
template <class Rule>
void CompositeRecords(PIXEL_ID* rec, BYTE* values, int count, std::uint32_t stamp) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t word;
    std::memcpy(&word, rec + i, sizeof word);
    const unsigned fresh = values[i];
    const unsigned old = (word >> kValueShift) & 0xFF;
    const unsigned v = old != 0 ? Rule::Apply(fresh, old) : fresh;
    const std::uint32_t out = fresh != 0 ? stamp | (v << kValueShift) : word;
    std::memcpy(rec + i, &out, sizeof out);
    values[i] = static_cast<BYTE>(fresh != 0 ? v : 0);
  }
}

// Op 2 on the bytes of an RGB plane.
template <class Rule>
void CompositePlane(BYTE* bytes, BYTE* values, int count) {
  for (int i = 0; i < count; ++i) {
    const unsigned fresh = values[i];
    const unsigned old = bytes[i];
    const unsigned v = old != 0 ? Rule::Apply(fresh, old) : fresh;
    const BYTE out = static_cast<BYTE>(fresh != 0 ? v : 0);
    bytes[i] = fresh != 0 ? out : bytes[i];
    values[i] = out;
  }
}

// Asks for the cache lines of `count` identify records ahead of their use.
// The records of a window (4 bytes a pixel) far exceed the caches, and each
// buffer row spans page boundaries where the hardware's stream detection
// starts over.
void PrefetchRecords(const PIXEL_ID* rec, int count) {
  constexpr int kPerLine = 64 / sizeof(PIXEL_ID);
  for (int i = 0; i < count; i += kPerLine) __builtin_prefetch(rec + i, 1);
}

template <class Rule>
void CompositeLine(IMAGE_CONTEXT* ctx, int plane, int tag, int y, int x, int count, BYTE* values) {
  if (!RgbMode(ctx)) {
    PIXEL_ID* rec = Records(ctx, y, x);
    PrefetchRecords(rec, count);
    CompositeRecords<Rule>(rec, values, count, Stamp(tag));
    // Layers arrive line after line down the window: the same columns of
    // the next row are fetched while this line goes to the screen.
    if (y < ctx->win_y1) PrefetchRecords(Records(ctx, y + 1, x), count);
  } else {
    CompositePlane<Rule>(PlaneLine(ctx, plane, y, x), values, count);
  }
}

// Builds columns x..x+count-1 of the line buffer (blue, green, red) from
// the three planes, each byte through its channel table.
void ComposeRgbLine(IMAGE_CONTEXT* ctx, int y, int x, int count) {
  const RGBQUAD* table = ctx->bmi->bmiColors;
  const BYTE* red = PlaneLine(ctx, 1, y, x);
  const BYTE* green = PlaneLine(ctx, 2, y, x);
  const BYTE* blue = PlaneLine(ctx, 3, y, x);
  BYTE* out = LineBuffer(ctx) + 3 * static_cast<std::size_t>(x);
  for (int i = 0; i < count; ++i) {
    out[3 * i] = table[blue[i]].rgbBlue;
    out[3 * i + 1] = table[green[i]].rgbGreen;
    out[3 * i + 2] = table[red[i]].rgbRed;
  }
}

// The window's header, shaped for the one-line transfer of count pixels
// of the given depth; restored when the object goes.
class LineHeader {
 public:
  LineHeader(IMAGE_CONTEXT* ctx, int count, WORD bits) : hd_(ctx->bmi->bmiHeader), saved_(hd_) {
    hd_.biWidth = count;
    hd_.biHeight = 1;
    hd_.biBitCount = bits;
    if (bits == 16) {
      hd_.biCompression = BI_RGB;
      hd_.biSizeImage = 0;
      hd_.biXPelsPerMeter = hd_.biYPelsPerMeter = 0;
      hd_.biClrUsed = hd_.biClrImportant = 0;
    }
  }
  ~LineHeader() { hd_ = saved_; }
  LineHeader(const LineHeader&) = delete;
  LineHeader& operator=(const LineHeader&) = delete;

 private:
  BITMAPINFOHEADER& hd_;
  BITMAPINFOHEADER saved_;
};

// The source of a line transfer: count pixels of the given depth.
struct LineSource {
  const void* bits;
  int count;
  WORD depth;
};

// Selects the window's palette (foreground) into a DC and realises it for
// the life of the object; nothing on displays without palettes.
class PaletteScope {
 public:
  PaletteScope(HDC dc, HPALETTE palette) : dc_(dc), palette_(palette) {
    if (palette_ != nullptr && dc_ != nullptr) {
      old_ = SelectPalette(dc_, palette_, FALSE);
      RealizePalette(dc_);
    }
  }
  ~PaletteScope() {
    if (palette_ != nullptr && dc_ != nullptr) SelectPalette(dc_, old_, FALSE);
  }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  HDC dc_;
  HPALETTE palette_;
  HPALETTE old_ = nullptr;
};

// Puts the line into line_bitmap at columns x.., makes its mask (1 where
// black) and lays both over row y of dst: non-black pixels replace the
// pixels below, black ones leave them. Only the written span is touched.
void OverlaySpan(IMAGE_CONTEXT* ctx, HDC dst, int y, int x, int count) {
  const COLORREF old_bk = SetBkColor(dst, RGB(255, 255, 255));
  const COLORREF old_text = SetTextColor(dst, RGB(0, 0, 0));
  BitBlt(dst, x, y, count, 1, ctx->mask_dc, x, 0, SRCAND);
  BitBlt(dst, x, y, count, 1, ctx->line_dc, x, 0, SRCPAINT);
  SetBkColor(dst, old_bk);
  SetTextColor(dst, old_text);
}

void TransferTransparent(IMAGE_CONTEXT* ctx, int y, int x, const LineSource& line) {
  if (line.count == 0) return;
  {
    PaletteScope pal(ctx->line_dc, ctx->palette);
    LineHeader header(ctx, line.count, line.depth);
    SetDIBitsToDevice(ctx->line_dc, x, 0, static_cast<DWORD>(line.count), 1, 0, 0, 0, 1, line.bits, ctx->bmi,
                      DIB_RGB_COLORS);
  }
  const COLORREF old_bk = SetBkColor(ctx->line_dc, RGB(0, 0, 0));
  BitBlt(ctx->mask_dc, x, 0, line.count, 1, ctx->line_dc, x, 0, SRCCOPY);
  SetBkColor(ctx->line_dc, old_bk);

  {
    PaletteScope pal(ctx->mem_dc, ctx->palette);
    OverlaySpan(ctx, ctx->mem_dc, y, x, line.count);
  }
  if (HDC window = GetDC(ctx->hwnd)) {
    {
      PaletteScope pal(window, ctx->palette);
      OverlaySpan(ctx, window, y, x, line.count);
    }
    ReleaseDC(ctx->hwnd, window);
  }
}

void TransferOpaque(IMAGE_CONTEXT* ctx, int y, int x, const LineSource& line) {
  if (line.count == 0) return;
  LineHeader header(ctx, line.count, line.depth);
  auto put = [&](HDC dc) {
    PaletteScope pal(dc, ctx->palette);
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(line.count), 1, 0, 0, 0, 1, line.bits, ctx->bmi,
                      DIB_RGB_COLORS);
  };
  put(ctx->mem_dc);
  if (HDC window = GetDC(ctx->hwnd)) {
    put(window);
    ReleaseDC(ctx->hwnd, window);
  }
}

// The screen form of a written line: the display bytes themselves in 8-bit
// mode, the mapped line buffer in RGB mode.
LineSource ScreenLine(IMAGE_CONTEXT* ctx, int y, int x, int count, const BYTE* values) {
  if (!RgbMode(ctx)) return LineSource{values, count, 8};
  ComposeRgbLine(ctx, y, x, count);
  return LineSource{LineBuffer(ctx) + 3 * static_cast<std::size_t>(x), count, 24};
}

void StampRecord(PIXEL_ID& rec, int tag, BYTE value) {
  rec.entry = static_cast<std::int16_t>(tag & 0xFFFF);
  rec.kind = static_cast<std::int8_t>((tag >> 16) & 0xFF);
  rec.value = value;
}

int ReadIds(IMAGE_CONTEXT* ctx, int tag, int y, int x, int count, void* buf) {
  if (RgbMode(ctx) && (tag < 1 || tag > 3)) return krv::kErrBadParam;
  if (!ValidLine(ctx, y, x, count) || (buf == nullptr && count > 0)) return krv::kErrBadParam;
  if (count == 0) return 0;
  if (!RgbMode(ctx)) {
    std::memcpy(buf, Records(ctx, y, x), static_cast<std::size_t>(count) * sizeof(PIXEL_ID));
    return count;
  }
  // RGB windows keep no identify records: no layer (kind 0), with the
  // display byte of the asked plane as the value.
  const BYTE* plane = PlaneLine(ctx, tag, y, x);
  auto* out = static_cast<PIXEL_ID*>(buf);
  for (int i = 0; i < count; ++i) out[i] = PIXEL_ID{0, 0, plane[i]};
  return count;
}

int WriteLine(IMAGE_CONTEXT* ctx, bool composite, int tag, int y, int x, int count, void* buf) {
  const int plane = PlaneOf(ctx, tag);
  if (plane == 0 || !ValidLine(ctx, y, x, count) || (buf == nullptr && count > 0)) return krv::kErrBadParam;
  BYTE* values = static_cast<BYTE*>(buf);
  if (count > 0) {
    if (!composite) {
      if (!RgbMode(ctx)) {
        PIXEL_ID* rec = Records(ctx, y, x);
        const std::uint32_t stamp = Stamp(tag);
        for (int i = 0; i < count; ++i) {
          const std::uint32_t out = stamp | (static_cast<std::uint32_t>(values[i]) << kValueShift);
          std::memcpy(rec + i, &out, sizeof out);
        }
      } else {
        std::memcpy(PlaneLine(ctx, plane, y, x), values, static_cast<std::size_t>(count));
      }
    } else {
      switch (RuleOf(ctx)) {
        case kMinimum: CompositeLine<Minimum>(ctx, plane, tag, y, x, count, values); break;
        case kMaximum: CompositeLine<Maximum>(ctx, plane, tag, y, x, count, values); break;
        case kMean: CompositeLine<Mean>(ctx, plane, tag, y, x, count, values); break;
        default: CompositeLine<Overwrite>(ctx, plane, tag, y, x, count, values); break;
      }
    }
  }
  const LineSource line = ScreenLine(ctx, y, x, count, values);
  if (composite)
    TransferTransparent(ctx, y, x, line);
  else
    TransferOpaque(ctx, y, x, line);
  return count;
}

int WriteColourLine(IMAGE_CONTEXT* ctx, int tag, int y, int x, int count, const void* buf) {
  if (!ValidLine(ctx, y, x, count) || (buf == nullptr && count > 0)) return krv::kErrBadParam;
  // RGB windows have no identify records; their planes keep what the
  // display layers wrote.
  if (!RgbMode(ctx) && count > 0) {
    PIXEL_ID* rec = Records(ctx, y, x);
    const BYTE* src = static_cast<const BYTE*>(buf);
    for (int i = 0; i < count; ++i)
      if ((src[2 * i] | src[2 * i + 1]) != 0) StampRecord(rec[i], tag, 0);
  }
  TransferTransparent(ctx, y, x, LineSource{buf, count, 16});
  return count;
}

int ReadTable(IMAGE_CONTEXT* ctx, int tag, void* buf) {
  if (tag < 1 || tag > 3 || buf == nullptr) return 256;
  const RGBQUAD* table = ctx->bmi->bmiColors;
  auto* out = static_cast<std::int16_t*>(buf);
  for (int i = 0; i < 256; ++i)
    out[i] = tag == 1 ? table[i].rgbRed : tag == 2 ? table[i].rgbGreen : table[i].rgbBlue;
  return 256;
}

void ReplacePalette(IMAGE_CONTEXT* ctx) {
  HPALETTE fresh = krv::display::PaletteOfTable(ctx->bmi->bmiColors);
  if (fresh == nullptr) return;
  if (HDC window = GetDC(ctx->hwnd)) {
    SelectPalette(window, fresh, FALSE);
    RealizePalette(window);
    ReleaseDC(ctx->hwnd, window);
  }
  DeleteObject(ctx->palette);
  ctx->palette = fresh;
}

int LoadTable(IMAGE_CONTEXT* ctx, int tag, const void* buf) {
  if (tag < 1 || tag > 3) return kBadOperation;
  if (buf == nullptr) return krv::kErrBadParam;
  RGBQUAD* table = ctx->bmi->bmiColors;
  const auto* in = static_cast<const std::int16_t*>(buf);
  for (int i = 0; i < 256; ++i) {
    const BYTE v = i == 0 ? 0 : static_cast<BYTE>(in[i] & 0xFF);
    (tag == 1 ? table[i].rgbRed : tag == 2 ? table[i].rgbGreen : table[i].rgbBlue) = v;
  }
  if (ctx->palette != nullptr) ReplacePalette(ctx);
  if (ctx->notify_hwnd != nullptr) krv::display::InvalidateWindow(ctx->notify_hwnd);
  return 256;
}

int ReadCursor(IMAGE_CONTEXT* ctx, void* buf) {
  if (buf == nullptr) return krv::kErrBadParam;
  auto* out = static_cast<std::int16_t*>(buf);
  out[0] = static_cast<std::int16_t>(ctx->cursor_drawn_x & 0xFFFF);
  out[1] = static_cast<std::int16_t>(ctx->cursor_drawn_y & 0xFFFF);
  out[2] = static_cast<std::int8_t>(ctx->cursor_aux);
  return 3;
}

int MoveCursor(IMAGE_CONTEXT* ctx, const void* buf) {
  if (buf == nullptr) return krv::kErrBadParam;
  const auto* in = static_cast<const std::int16_t*>(buf);
  const int x = in[0], y = in[1];
  if (x < ctx->win_x0 || x > ctx->win_x1 || y < ctx->win_y0 || y > ctx->win_y1) return krv::kErrBadParam;
  ctx->cursor_x = x;
  ctx->cursor_y = y;
  CUR_DRAW(ctx, 0);
  return 2;
}

}  // namespace

extern "C" KRV_API int IMAGE_IO(IMAGE_CONTEXT* ctx, int op, int tag, int y, int x, int count, void* buf) {
  if (ctx == nullptr || ctx->hwnd == nullptr || ctx->bitmap == nullptr || ctx->pixels == nullptr ||
      ctx->bmi == nullptr)
    return krv::kErrImageContext;
  switch (op) {
    case IMAGE_IO_NOP: return 0;
    case IMAGE_IO_READ_IDS: return ReadIds(ctx, tag, y, x, count, buf);
    case IMAGE_IO_WRITE: return WriteLine(ctx, true, tag, y, x, count, buf);
    case IMAGE_IO_WRITE_RAW: return WriteLine(ctx, false, tag, y, x, count, buf);
    case IMAGE_IO_WRITE_16: return WriteColourLine(ctx, tag, y, x, count, buf);
    case IMAGE_IO_READ_LUT: return ReadTable(ctx, tag, buf);
    case IMAGE_IO_LOAD_LUT: return LoadTable(ctx, tag, buf);
    case IMAGE_IO_READ_CURSOR: return ReadCursor(ctx, buf);
    case IMAGE_IO_MOVE_CURSOR: return MoveCursor(ctx, buf);
    default: return kBadOperation;
  }
}
