// Pixel routines: inks, raster operations, spans, masks.
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/internal.h"

namespace plat::gdi {

// Turns pens, brushes and coverage masks into pixel words on a canvas. A pen or brush first
// becomes an Ink, either one solid word or a repeating tile; FillRegion then walks a region's
// bands, cuts them to the ClipArea and hands each run to FillSpan, which mixes ink and destination
// through Rop2. Masks take another path: BlendMask paints them with soft edges, while MaskRegion
// turns them into a region. The filling and blending routines take no lock themselves, so the
// caller must hold the surface's mutex, as PaintRegion does.
ClipArea ClipOf(const DcObj& dc, const Canvas& c) {
  ClipArea a;
  a.bounds = RECT{0, 0, c.w, c.h};
  if (dc.st.clip) {
    const Region& r = *dc.st.clip;
    // The bounds shrink to the region's box; only a region of more than
    // one rectangle needs looking up pixel by pixel.
    RECT b = r.box();
    a.bounds = RECT{std::max<LONG>(b.left, 0), std::max<LONG>(b.top, 0),
                    std::min<LONG>(b.right, c.w), std::min<LONG>(b.bottom, c.h)};
    if (a.bounds.left >= a.bounds.right || a.bounds.top >= a.bounds.bottom) a.bounds = RECT{0, 0, 0, 0};
    // The pointer leads into the context's own clip, so the ClipArea must not be used after
    // dc.st.clip changes.
    if (r.type() == COMPLEXREGION) a.rgn = &r;
  }
  return a;
}

std::uint32_t PixelFor(COLORREF c, bool mono) {
  if (!mono) return ColorToPixel(c);
  // The nearer of black and white.
  int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
  // The three channels sum to at most 765, so 382 is just under half: grey 127 sums to 381 and
  // turns black, grey 128 sums to 384 and turns white.
  return sum > 382 ? 0xFFFFFFFFu : 0xFF000000u;
}

Ink SolidInk(COLORREF c, bool mono) {
  Ink ink;
  ink.kind = Ink::Solid;
  ink.solid = PixelFor(c, mono);
  return ink;
}

Ink PenInk(const DcObj& dc, bool mono) {
  if (!dc.st.pen || dc.st.pen->style == PS_NULL) return Ink{};
  return SolidInk(dc.st.pen->colour, mono);
}

namespace {
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}
}  // namespace

Ink BrushInk(const DcObj& dc, const BrushObj* b, bool mono) {
  if (!b || b->style == BS_NULL) return Ink{};
  if (b->style == BS_SOLID) return SolidInk(b->colour, mono);
  Ink ink;
  ink.kind = Ink::Pattern;
  ink.ox = dc.st.brushOrg.x;
  ink.oy = dc.st.brushOrg.y;
  std::uint32_t fg = PixelFor(dc.st.text, mono), bg = PixelFor(dc.st.bk, mono);
  if (b->style == BS_HATCHED) {
    ink.pw = ink.ph = 8;
    std::uint32_t line = PixelFor(b->colour, mono);
    // In TRANSPARENT mode the gaps between hatch lines are marked as skipped and FillSpan leaves
    // the destination there; otherwise they are painted in the background colour.
    bool gapsKept = dc.st.bkMode == TRANSPARENT;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = HatchBit(b->hatch, x, y);
        ink.pat.push_back(on ? line : bg);
        ink.skip.push_back(!on && gapsKept);
      }
    return ink;
  }
  ink.pw = b->pw;
  ink.ph = b->ph;
  ink.pat.reserve(b->pattern.size());
  for (std::uint32_t p : b->pattern) {
    if (b->monoPattern) ink.pat.push_back((p & 0xFFFFFF) ? bg : fg);
    else ink.pat.push_back(PixelFor(PixelToColor(p), mono));
  }
  return ink;
}

std::uint32_t Ink::at(int x, int y, bool* skipped) const {
  // The remainder of a negative number is negative in C++, so pixels left of or above the brush
  // origin need one tile added: with pw 8 and ox 0, x = -3 gives -3 and then column 5. Neither pw
  // nor ph may be zero here.
  int px = (x - ox) % pw, py = (y - oy) % ph;
  if (px < 0) px += pw;
  if (py < 0) py += ph;
  size_t i = static_cast<size_t>(py) * pw + px;
  *skipped = !skip.empty() && skip[i];
  return pat[i];
}

std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d) {
  std::uint32_t r;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_COPYPEN: r = p; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    default: r = 0xFFFFFFFFu; break;  // R2_WHITE
  }
  // The top byte is not colour, and inversions or R2_BLACK would leave other values in it, so it
  // is set back to 0xFF.
  return r | 0xFF000000u;
}

std::uint32_t Rop3(int code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r;
  switch (code) {
    case 0x00: r = 0; break;
    case 0x11: r = ~(s | d); break;
    case 0x33: r = ~s; break;
    case 0x44: r = s & ~d; break;
    case 0x55: r = ~d; break;
    case 0x5A: r = p ^ d; break;
    case 0x66: r = s ^ d; break;
    case 0x88: r = s & d; break;
    case 0xAA: r = d; break;
    case 0xBB: r = ~s | d; break;
    case 0xC0: r = p & s; break;
    case 0xCC: r = s; break;
    case 0xEE: r = s | d; break;
    case 0xF0: r = p; break;
    case 0xFB: r = p | ~s | d; break;
    case 0xFF: r = 0xFFFFFFFFu; break;
    default: {
      // Bit i of the code is the result for pattern, source and destination
      // bits (i >> 2 & 1, i >> 1 & 1, i & 1).
      r = 0;
      // Each set bit adds the one combination of inputs it stands for. Code 0xB8 has bits 3, 4, 5
      // and 7 set, which together give the destination where the source is 1 and the pattern where
      // it is 0.
      for (int i = 0; i < 8; ++i)
        if (code >> i & 1) r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    }
  }
  return r | 0xFF000000u;
}

// Paints [x0, x1) of row y. Nothing is checked against the canvas, so the span must already be
// clipped.
void FillSpan(const Canvas& c, int y, int x0, int x1, const Ink& ink, int rop2) {
  if (ink.kind == Ink::None || rop2 == R2_NOP || x0 >= x1) return;
  std::uint32_t* row = c.row(y);
  if (ink.kind == Ink::Solid) {
    if (rop2 == R2_COPYPEN) FillPixels(row + x0, static_cast<size_t>(x1 - x0), c.pixel(ink.solid));
    else
      for (int x = x0; x < x1; ++x) row[x] = c.pixel(Rop2(rop2, ink.solid, row[x]));
    return;
  }
  for (int x = x0; x < x1; ++x) {
    bool skipped;
    std::uint32_t p = ink.at(x, y, &skipped);
    if (!skipped) row[x] = c.pixel(rop2 == R2_COPYPEN ? p : Rop2(rop2, p, row[x]));
  }
}

void FillRegion(const Canvas& c, const ClipArea& clip, const Region& rgn, const Ink& ink, int rop2) {
  if (ink.kind == Ink::None) return;
  for (const Region::Band& b : rgn.bands())
    for (int y = std::max<int>(b.y0, clip.bounds.top); y < std::min<int>(b.y1, clip.bounds.bottom); ++y)
      for (size_t i = 0; i < b.xs.size(); i += 2)
        clip.spans(y, b.xs[i], b.xs[i + 1], [&](int a, int e) { FillSpan(c, y, a, e, ink, rop2); });
}

Region MaskRegion(const Mask& m) {
  std::vector<std::vector<int>> rows(static_cast<size_t>(m.h));
  for (int y = 0; y < m.h; ++y) {
    const std::uint8_t* cov = &m.cov[static_cast<size_t>(y) * m.w];
    std::vector<int>& spans = rows[static_cast<size_t>(y)];
    bool in = false;
    // The loop runs one step past the row so that a run touching the right edge is closed too.
    // Coverage 0, 200, 255, 90 with m.x = 10 gives the span {11, 13}.
    for (int x = 0; x <= m.w; ++x) {
      bool on = x < m.w && cov[x] >= 128;
      if (on != in) {
        spans.push_back(m.x + x);
        in = on;
      }
    }
  }
  return Region::FromRows(m.y, rows);
}

void BlendMask(const Canvas& c, const ClipArea& clip, const Mask& m, std::uint32_t colour) {
  for (int my = 0; my < m.h; ++my) {
    int y = m.y + my;
    const std::uint8_t* cov = &m.cov[static_cast<size_t>(my) * m.w];
    clip.spans(y, m.x, m.x + m.w, [&](int a, int e) {
      std::uint32_t* row = c.row(y);
      for (int x = a; x < e; ++x) {
        unsigned k = cov[x - m.x];
        if (k == 0) continue;
        // A monochrome surface cannot hold a mixed colour, so coverage is cut at 128, the same
        // threshold as in MaskRegion.
        if (c.mono || k == 255) {
          if (k >= 128) row[x] = c.pixel(colour);
          continue;
        }
        std::uint32_t d = row[x], out = c.top;
        for (int sh = 0; sh <= 16; sh += 8) {
          int dv = d >> sh & 0xFF, cv = colour >> sh & 0xFF;
          // Moves the channel from the old value towards the new one by k/255: from 100 to 200
          // with k = 64 it is 100 + (6400 + 127) / 255 = 125. The top byte is not blended but
          // comes from c.top.
          out |= static_cast<std::uint32_t>(dv + ((cv - dv) * static_cast<int>(k) + 127) / 255) << sh;
        }
        row[x] = out;
      }
    });
  }
}

QString FromCp1252(const char* text, int length) {
  // 0x80..0x9F differ from Latin-1; unassigned codes stay as they are.
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i) {
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and miss the
    // table.
    auto b = static_cast<unsigned char>(text[i]);
    out.append(QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b)));
  }
  return out;
}

}  // namespace plat::gdi
