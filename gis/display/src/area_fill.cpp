// Area fills of vector sets and the legend swatches.
#include "gis/display/area_fill.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <new>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/vector_files.h"
#include "gis/display/stroke_symbols.h"
#include "gis/vector/vec_open.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace {

using namespace krv::display;

// Fills areas of vector sets in an image window and draws legend swatches for fills, lines and
// point symbols. The map entry points converge on FillArea: it resolves colour and fill code,
// reads the outer ring and the island rings, clips them to the view, turns them into pixels and
// fills one even-odd region. A RingWork and a PointReader are passed along so that their buffers
// serve area after area. The legend functions paint straight into the caller's device context and
// touch neither window context nor files; they share only the fill codes and the brush maker with
// the map side.
constexpr int kScreenOnly = 0x1000000;

// 8x8 patterns of the map fills, most significant bit leftmost, rows top to
// bottom: codes 11 to 16, 20 to 37 and 40 to 48 (49 repeats 29).
constexpr unsigned char kSymbolPatterns[6][8] = {
    {0x00, 0x08, 0x1C, 0x36, 0x63, 0x41, 0x00, 0x00}, {0x00, 0x18, 0x3C, 0x66, 0x66, 0x3C, 0x18, 0x00},
    {0x00, 0x7E, 0x7E, 0x66, 0x66, 0x7E, 0x7E, 0x00}, {0x00, 0x00, 0x08, 0x49, 0x2A, 0x1C, 0x7F, 0x00},
    {0x00, 0x08, 0x1C, 0x2A, 0x08, 0x08, 0x1E, 0x00}, {0x00, 0x00, 0x08, 0x1C, 0x3E, 0x7F, 0x00, 0x00}};
// The number of set bits grows with the code, from 3 of 64 at code 20 through 32 at code 29 to 58
// at code 37. Because FillPattern colours the clear bits, a map fill gets lighter as the code
// rises: 61 coloured pixels per tile at 20, only 6 at 37.
constexpr unsigned char kRampPatterns[18][8] = {
    {0x88, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, {0x88, 0x00, 0x20, 0x00, 0x88, 0x00, 0x02, 0x00},
    {0xA8, 0x00, 0x22, 0x00, 0x8A, 0x00, 0x22, 0x00}, {0xAA, 0x00, 0xA2, 0x00, 0xAA, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}, {0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x04, 0xAA, 0x00},
    {0xAA, 0x44, 0xAA, 0x10, 0xAA, 0x44, 0xAA, 0x01}, {0xAA, 0x54, 0xAA, 0x11, 0xAA, 0x45, 0xAA, 0x11},
    {0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA, 0x11}, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xEE, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55}, {0xEE, 0x55, 0xBA, 0x55, 0xEE, 0x55, 0xAB, 0x55},
    {0xFE, 0x55, 0xBB, 0x55, 0xEF, 0x55, 0xBB, 0x55}, {0xFF, 0x55, 0xFB, 0x55, 0xFF, 0x55, 0xBB, 0x55},
    {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55}, {0xFF, 0xDD, 0xFF, 0x55, 0xFF, 0x5D, 0xFF, 0x55},
    {0xFF, 0xDD, 0xFF, 0x75, 0xFF, 0xDD, 0xFF, 0x57}, {0xFF, 0xFD, 0xFF, 0x77, 0xFF, 0xDF, 0xFF, 0x77}};
// Codes 40 to 43 are one pattern moved up a row at a time, codes 44 to 47 one pattern moved right
// a pixel at a time. Code 48 is the checkerboard of code 29 in the opposite phase.
constexpr unsigned char kLinePatterns[9][8] = {
    {0x08, 0x80, 0x10, 0x01, 0x40, 0x04, 0x20, 0x02}, {0x80, 0x10, 0x01, 0x40, 0x04, 0x20, 0x02, 0x08},
    {0x10, 0x01, 0x40, 0x04, 0x20, 0x02, 0x08, 0x80}, {0x01, 0x40, 0x04, 0x20, 0x02, 0x08, 0x80, 0x10},
    {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, {0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11},
    {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44},
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};

const unsigned char* PatternRows(int code) {
  // A null result also serves as the test for "not a pattern": FillArea uses it to choose between
  // the mask and a plain region fill, so a code added here takes the mask path on the map.
  if (code >= 11 && code <= 16) return kSymbolPatterns[code - 11];
  if (code >= 20 && code <= 37) return kRampPatterns[code - 20];
  if (code >= 40 && code <= 48) return kLinePatterns[code - 40];
  if (code == 49) return kRampPatterns[29 - 20];
  return nullptr;
}

// Hatch of fill codes 2 to 7, or -1.
int HatchOf(int code) {
  // HS_HORIZONTAL has the value 0, so a caller must test the result with >= 0 and not for
  // non-zero; code 6 gives exactly that hatch.
  static constexpr int kHatches[6] = {HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS, HS_FDIAGONAL, HS_HORIZONTAL, HS_VERTICAL};
  return code >= 2 && code <= 7 ? kHatches[code - 2] : -1;
}

// Asked before FillBrush, so that a null brush afterwards can only mean that GDI failed. Code 0
// and the gaps 8 to 10, 17 to 19, 38 and 39 name no fill.
bool NamesFill(int code) { return code == 1 || HatchOf(code) >= 0 || PatternRows(code) != nullptr; }

// The brush of a fill code in a colour. Patterns: the map table (pattern
// bits as stored, padding bytes FF) or the legend table (every bit
// inverted, padding 00). Null when it cannot be made.
HBRUSH FillBrush(int code, COLORREF colour, bool legend) {
  if (code == 1) return CreateSolidBrush(colour);
  const int hatch = HatchOf(code);
  if (hatch >= 0) return CreateHatchBrush(hatch, colour);
  const unsigned char* rows = PatternRows(code);
  if (rows == nullptr) return nullptr;
  // Rows of a bitmap given to CreateBitmap are aligned to 16 bits, so each 8-pixel row takes two
  // bytes: the pattern byte, then a padding byte outside the 8 pixels.
  unsigned char words[16];
  for (int y = 0; y < 8; ++y) {
    words[2 * y] = legend ? static_cast<unsigned char>(~rows[y]) : rows[y];
    words[2 * y + 1] = legend ? 0x00 : 0xFF;
  }
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, words);
  if (bits == nullptr) return nullptr;
  // A monochrome pattern brush carries no colour of its own: clear bits take the text colour and
  // set bits the background colour of the device context it paints into. The colour argument
  // therefore has no effect on patterns. The brush stays valid after its bitmap is deleted.
  HBRUSH brush = CreatePatternBrush(bits);
  DeleteObject(bits);
  return brush;
}

// A GDI object deleted when the holder goes.
template <typename H>
struct Gdi {
  // The holder owns the handle; null is allowed and skipped. GDI does not delete a pen or bitmap
  // that is still selected, so a user must select the old object back before the holder goes out
  // of scope. Device contexts don't belong here, as they need DeleteDC.
  H h = nullptr;
  explicit Gdi(H object) : h(object) {}
  ~Gdi() {
    if (h != nullptr) DeleteObject(h);
  }
  Gdi(const Gdi&) = delete;
  Gdi& operator=(const Gdi&) = delete;
};

// The rings of one area, kept between the areas of a set.
struct RingWork {
  std::vector<double> ring;     // x, y of the ring being read
  std::vector<double> clipped;  // scratch of the clipper
  // The counts add up to the number of pixels at any time between rings, since
  // CreatePolyPolygonRgn cuts the flat point list by them. Code that drops a ring must take back
  // its pixels as well.
  std::vector<POINT> pixels;    // every ring kept, in pixels
  std::vector<int> counts;
};

// Clips the closed ring (x, y pairs in `ring`) to one side of a box edge:
// keep(x, y) tells whether a point is inside, cross(a, b) where the edge
// meets the segment from a to b.
template <typename Keep, typename Cross>
void ClipEdge(std::vector<double>& ring, std::vector<double>& out, Keep keep, Cross cross) {
  out.clear();
  const std::size_t n = ring.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    // The predecessor of the first point is the last one, which closes the ring. With an empty
    // ring the loop body never runs, so the remainder by n is not taken with n = 0.
    const double* a = &ring[2 * ((i + n - 1) % n)];
    const double* b = &ring[2 * i];
    const bool ka = keep(a[0], a[1]), kb = keep(b[0], b[1]);
    if (kb) {
      // The crossing is computed only when a and b lie on different sides of the edge, so the
      // divisor in at_x and at_y is not zero. For x >= 4 the segment (0, 0) to (10, 5) enters at
      // (4, 2), and the output gets (4, 2), then (10, 5).
      if (!ka) cross(a, b, out);
      out.push_back(b[0]);
      out.push_back(b[1]);
    } else if (ka) {
      cross(a, b, out);
    }
  }
  // The result becomes the input for the next side, and the old ring's storage becomes the scratch
  // buffer, so four passes need no new memory once both have grown.
  ring.swap(out);
}

// Clips the ring to the view box (Sutherland-Hodgman), turns it into pixels
// without repeated points and keeps it when more than two distinct ones are
// left.
void KeepRing(const IMAGE_CONTEXT* c, RingWork& w) {
  const double x0 = c->view_xmin, x1 = c->view_xmax, y0 = c->view_ymin, y1 = c->view_ymax;
  auto at_x = [](double x) {
    return [x](const double* a, const double* b, std::vector<double>& out) {
      out.push_back(x);
      out.push_back(a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0]));
    };
  };
  auto at_y = [](double y) {
    return [y](const double* a, const double* b, std::vector<double>& out) {
      out.push_back(a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]));
      out.push_back(y);
    };
  };
  // Each pass works on the output of the one before. A concave ring that leaves the box and
  // returns stays a single ring, joined by stretches along the box edge; these enclose nothing, so
  // the even-odd fill is not changed by them.
  ClipEdge(w.ring, w.clipped, [x0](double x, double) { return x >= x0; }, at_x(x0));
  ClipEdge(w.ring, w.clipped, [x1](double x, double) { return x <= x1; }, at_x(x1));
  ClipEdge(w.ring, w.clipped, [y0](double, double y) { return y >= y0; }, at_y(y0));
  ClipEdge(w.ring, w.clipped, [y1](double, double y) { return y <= y1; }, at_y(y1));
  const std::size_t start = w.pixels.size();
  for (std::size_t i = 0; i + 1 < w.ring.size(); i += 2) {
    const POINT p = MapToPixel(c, w.ring[i], w.ring[i + 1]);
    // The comparison with start keeps the first point of this ring from being matched against the
    // last point of the ring before it.
    if (w.pixels.size() > start && w.pixels.back().x == p.x && w.pixels.back().y == p.y) continue;
    w.pixels.push_back(p);
  }
  // The ring closes by itself: a last point on the first adds nothing.
  if (w.pixels.size() - start > 1 && w.pixels.back().x == w.pixels[start].x && w.pixels.back().y == w.pixels[start].y)
    w.pixels.pop_back();
  const std::size_t kept = w.pixels.size() - start;
  // One or two points enclose no pixels. Pixels (3,3) (3,3) (7,3) (7,9) (3,3) shrink to three
  // points and are kept; a ring wholly outside the view ends with none and is dropped here.
  if (kept <= 2) {
    w.pixels.resize(start);
    return;
  }
  w.counts.push_back(static_cast<int>(kept));
}

// Appends the strings of an area record to w.ring, reversed ones reversed.
int ReadRing(IMAGE_CONTEXT* ctx, ObjectRecord& rec, int vfd, PointReader& reader, RingWork& w) {
  // Strings are joined end to end in record order, so an end point shared by two strings is stored
  // twice; the repeat disappears in KeepRing, where both fall on the same pixel.
  w.ring.clear();
  for (int i = 0; i < rec.strings(); ++i) {
    const int stop = STOPIT(ctx);
    if (stop != 0) return stop;
    std::int32_t ref = 0, bytes = 0;
    int r = rec.StringRef(i, &ref, &bytes);
    if (r != 0) return r;
    // The sign of the reference gives only the direction; its absolute value is the offset of the
    // string's vertex record.
    const std::int32_t at = ref < 0 ? -ref : ref;
    VV_HEAD vh;
    std::int64_t n = 0;
    if (ReadVertexHead(vfd, at, &vh, &n) != 0) return krv::kErrVertexIo;
    const std::size_t first = w.ring.size();
    r = reader.Read(vfd, static_cast<std::int64_t>(at) + vec::kVertexHeadBytes, n, false, [&](std::int64_t k) {
      for (std::int64_t j = 0; j < k; ++j) {
        double x, y;
        reader.Point(j, &x, &y);
        w.ring.push_back(x);
        w.ring.push_back(y);
      }
      return 0;
    });
    if (r != 0) return r;
    if (ref < 0) {
      // Reverse the pairs: reverse all values, then swap each pair back.
      std::reverse(w.ring.begin() + static_cast<std::ptrdiff_t>(first), w.ring.end());
      // Only the values from `first` on are touched, so strings already joined keep their order.
      // Points 1,2 3,4 5,6 become 6,5 4,3 2,1 by the reversal and 5,6 3,4 1,2 by the swaps.
      for (std::size_t j = first; j + 1 < w.ring.size(); j += 2) std::swap(w.ring[j], w.ring[j + 1]);
    }
  }
  return 0;
}

// Fills region `rgn` with a pattern: the fill colour is ORed into the
// pixels whose pattern bit is 0, through a monochrome mask of the region's
// box on which the pattern starts at the box's corner.
int FillPattern(HDC window, HDC cache, HRGN rgn, HBRUSH brush, COLORREF colour) {
  RECT box;
  GetRgnBox(rgn, &box);
  // The right and bottom of a region box are exclusive, so the mask is one column and one row
  // larger than needed. These stay black and change nothing when ORed.
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  HDC mask = CreateCompatibleDC(nullptr);
  if (mask == nullptr) return krv::kErrImageContext;
  Gdi<HBITMAP> bits(CreateBitmap(w, h, 1, 1, nullptr));
  if (bits.h == nullptr) {
    DeleteDC(mask);
    return krv::kErrImageContext;
  }
  HGDIOBJ old = SelectObject(mask, bits.h);
  // A bitmap created without bits has undefined contents. Pixels outside the region must be 0, or
  // the copy below would put colour there.
  PatBlt(mask, 0, 0, w, h, BLACKNESS);
  // Moves the caller's region itself into mask coordinates, so it no longer lies over the window
  // after this call.
  OffsetRgn(rgn, -box.left, -box.top);
  SetTextColor(mask, RGB(255, 255, 255));
  SetBkColor(mask, RGB(0, 0, 0));
  FillRgn(mask, rgn, brush);
  for (HDC dst : {cache, window}) {
    if (dst == nullptr) continue;
    const COLORREF text = SetTextColor(dst, RGB(0, 0, 0));
    const COLORREF back = SetBkColor(dst, colour);
    // In a copy from monochrome, 0 bits become the text colour, here black, which ORs to no
    // change, and 1 bits the background colour, here the fill. Colours mix with what is there:
    // 0x0000FF over 0x00FF00 gives 0x00FFFF, and a black pattern fill leaves no trace.
    BitBlt(dst, box.left, box.top, w, h, mask, 0, 0, SRCPAINT);
    SetTextColor(dst, text);
    SetBkColor(dst, back);
  }
  // The bitmap must leave the mask context before its holder deletes it on return.
  SelectObject(mask, old);
  DeleteDC(mask);
  return 0;
}

// Fills the area record at offset: the outer ring of its strings and one
// ring per island in the view, even-odd, so that islands stay open.
int FillArea(IMAGE_CONTEXT* ctx, int colour, int style, int ofd, int vfd, std::int32_t offset,
             PointReader& reader, RingWork& w) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  ObjectRecord rec;
  int r = rec.Read(ofd, offset);
  if (r != 0) return r;
  const VO_HEAD& h = rec.head();
  if (h.type != 3 || !HasView(ctx) || !MeetsView(ctx, h.xmin, h.xmax, h.ymin, h.ymax)) return 0;
  // -1 takes the object's own attribute as colour word, -2 the same but for the window only. Other
  // negative values, and attributes with bits above bit 24, fail the test below and the area is
  // skipped with 0.
  if (colour == -1) colour = h.attribute;
  else if (colour == -2) colour = h.attribute | kScreenOnly;
  if ((static_cast<std::uint32_t>(colour) & ~0x1FFFFFFu) != 0) return 0;
  // A negative style asks for the object's own fill, held in bits 4 to 27 of its style: 0x1D0
  // there gives code 29. An object without the filled-area flag gets 0, which names no fill.
  if (style < 0) style = (h.style & vec::kFilledArea) != 0 ? (h.style >> 4) & 0xFFFFFF : 0;
  if (!NamesFill(style)) return 0;
  const COLORREF rgb = static_cast<COLORREF>(colour) & 0xFFFFFF;
  Gdi<HBRUSH> brush(FillBrush(style, rgb, false));
  if (brush.h == nullptr) return krv::kErrImageContext;
  try {
    // The work buffers still hold the previous area's rings; without clearing them that area would
    // be filled again in this colour.
    w.pixels.clear();
    w.counts.clear();
    r = ReadRing(ctx, rec, vfd, reader, w);
    if (r != 0) return r;
    KeepRing(ctx, w);
    std::int32_t islands = 0;
    r = rec.IslandCount(&islands);
    if (r != 0) return r;
    for (std::int32_t i = 0; i < islands; ++i) {
      const int stop = STOPIT(ctx);
      if (stop != 0) return stop;
      std::int32_t at = 0;
      r = rec.Island(i, &at);
      if (r != 0) return r;
      ObjectRecord island;
      r = island.Read(ofd, at);
      if (r != 0) return r;
      const VO_HEAD& ih = island.head();
      if (ih.type != 3 || !MeetsView(ctx, ih.xmin, ih.xmax, ih.ymin, ih.ymax)) continue;
      r = ReadRing(ctx, island, vfd, reader, w);
      if (r != 0) return r;
      KeepRing(ctx, w);
    }
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  if (w.counts.empty()) return 0;
  // With ALTERNATE a point inside both the outer ring and an island counts as outside, whichever
  // way the rings run, so their direction needs no check.
  Gdi<HRGN> rgn(CreatePolyPolygonRgn(w.pixels.data(), w.counts.data(), static_cast<int>(w.counts.size()), ALTERNATE));
  if (rgn.h == nullptr) return 0;
  DrawTargets dc(ctx, (colour & kScreenOnly) == 0);
  if (dc.window() == nullptr) return krv::kErrImageContext;
  if (PatternRows(style) != nullptr) return FillPattern(dc.window(), dc.cache(), rgn.h, brush.h, rgb);
  for (HDC t : {dc.cache(), dc.window()}) {
    if (t == nullptr) continue;
    // Transparent mode leaves the gaps between hatch lines as they are; in opaque mode they would
    // be painted in the background colour.
    const int mode = SetBkMode(t, TRANSPARENT);
    FillRgn(t, rgn.h, brush.h);
    SetBkMode(t, mode);
  }
  return 0;
}

// Object and vertex files of a set; 1 when the set misses the view.
int OpenSetFiles(const IMAGE_CONTEXT* ctx, const VEC_NAME* names, OpenFile& objects, OpenFile& vertices,
                 VEC_HEAD& head) {
  if (names == nullptr) return krv::kErrObjectOpen;
  objects.reset(OpenVectorFile(names->objectPath, VecKind::kObjects, &head));
  if (objects.get() < 0) return objects.get();
  // The view is tested before the vertex file is opened, so a set out of view costs one header
  // read. VO_Fill2 and VOB_Fill return the 1 to their callers unchanged.
  if (!HasView(ctx) || !MeetsView(ctx, head.xmin, head.xmax, head.ymin, head.ymax)) return 1;
  VEC_HEAD vh;
  vertices.reset(OpenVectorFile(names->vertexPath, VecKind::kVertices, &vh));
  return vertices.get() < 0 ? vertices.get() : 0;
}

// Fill code of a legend index (from 42 on, mostly codes that name no fill).
int LegendCode(unsigned index) {
  // The legend index counts the fills without gaps: 8 to 13 give 11 to 16, 14 to 31 give 20 to 37,
  // 32 to 41 give 40 to 49. The clamp in the last case keeps the addition within int.
  if (index <= 7) return static_cast<int>(index);
  if (index <= 13) return static_cast<int>(index) + 3;
  if (index <= 31) return static_cast<int>(index) + 6;
  if (index <= 41) return static_cast<int>(index) + 8;
  return static_cast<int>(std::min(index, 0x7FFFFFF0u)) + 6;
}

}  // namespace

extern "C" {

KRV_API int VO_Fill(IMAGE_CONTEXT* ctx, int colour, int style, int objectFd, int vertexFd, int recordOffset,
                    void* buf, unsigned size) {
  PointReader reader(buf, size);
  RingWork work;
  return FillArea(ctx, colour, style, objectFd, vertexFd, recordOffset, reader, work);
}

KRV_API int VO_Fill2(IMAGE_CONTEXT* ctx, VEC_NAME* names, int colour, int style, int id, void* buf,
                     unsigned size) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  OpenFile objects, vertices;
  VEC_HEAD head;
  const int r = OpenSetFiles(ctx, names, objects, vertices, head);
  if (r != 0) return r;
  ReadAhead ahead(objects.get(), vertices.get());
  ObjectRecord rec;
  const int f = FindObject(ctx, objects.get(), head, id, &rec);
  if (f != 0) return f;
  const VO_HEAD& h = rec.head();
  // An object out of view returns 1 like a set out of view, whereas VO_Fill returns 0 for it.
  if (!MeetsView(ctx, h.xmin, h.xmax, h.ymin, h.ymax)) return 1;
  return VO_Fill(ctx, colour, style, objects.get(), vertices.get(), rec.offset(), buf, size);
}

// Works in two walks over the object file: the first gathers the ids of areas that are islands of
// another area, the second fills the remaining ones in view. Filling an island as an area too
// would close the hole its parent left open. Style comes before colour here, the reverse of
// VO_Fill2.
KRV_API int VOB_Fill(IMAGE_CONTEXT* ctx, VEC_NAME* names, int style, int colour, void* buf, int size) {
  if (ctx == nullptr || ctx->hwnd == nullptr) return krv::kErrBadWindow;
  OpenFile objects, vertices;
  VEC_HEAD head;
  int r = OpenSetFiles(ctx, names, objects, vertices, head);
  if (r != 0) return r;
  const int ofd = objects.get();
  ReadAhead ahead(ofd, vertices.get());
  std::vector<std::int32_t> islands;
  ObjectRecord rec;
  try {
    // The header's count is only a hint for the reservation, so it is capped at 1,048,576 entries
    // and a negative one counts as 0; the list still grows beyond that if needed.
    islands.reserve(static_cast<std::size_t>(head.count > 0 ? std::min(head.count, 1 << 20) : 0));
    r = WalkRecords(ctx, head, 4, vec::kObjectHeadBytes, krv::kErrObjectIo, ofd, [&](std::int32_t at) {
      int e = rec.Read(ofd, at);
      if (e != 0 || rec.head().type != 3) return e;
      std::int32_t n = 0;
      e = rec.IslandCount(&n);
      for (std::int32_t i = 0; e == 0 && i < n; ++i) {
        std::int32_t island_at = 0;
        e = rec.Island(i, &island_at);
        ObjectRecord island;
        if (e == 0) e = island.Read(ofd, island_at);
        // The parent stores an offset, but the second walk compares ids, hence the read of the
        // island's record. An id listed twice does no harm to the search.
        if (e == 0 && island.head().type == 3) islands.push_back(island.head().id);
      }
      return e;
    });
  } catch (const std::bad_alloc&) {
    return krv::kErrNoMemory;
  }
  if (r != 0) return r;
  // binary_search below requires sorted ids.
  std::sort(islands.begin(), islands.end());
  PointReader reader(buf, size > 0 ? static_cast<unsigned>(size) : 0);
  RingWork work;
  return WalkRecords(ctx, head, 4, vec::kObjectHeadBytes, krv::kErrObjectIo, ofd, [&](std::int32_t at) {
    const int e = rec.Read(ofd, at);
    if (e != 0) return e;
    const VO_HEAD& h = rec.head();
    if (h.type != 3 || !MeetsView(ctx, h.xmin, h.xmax, h.ymin, h.ymax) ||
        std::binary_search(islands.begin(), islands.end(), h.id))
      return 0;
    const int f = FillArea(ctx, colour, style, ofd, vertices.get(), at, reader, work);
    return f < 0 ? f : 0;
  });
}

KRV_API int Win_Fill(HDC dc, const RECT* r, unsigned index, COLORREF colour) {
  if (dc == nullptr || r == nullptr) return krv::kErrImageContext;
  const int code = LegendCode(index);
  // An index without a fill returns its code, a positive number, before anything is drawn: index
  // 44 returns 50. Code 0 is valid and gives a frame without a fill.
  if (code != 0 && !NamesFill(code)) return code;
  Gdi<HBRUSH> brush(code == 0 ? nullptr : FillBrush(code, colour, true));
  if (code != 0 && brush.h == nullptr) return krv::kErrImageContext;
  Gdi<HRGN> rgn(CreateRectRgnIndirect(r));
  SetBkMode(dc, TRANSPARENT);
  if (brush.h != nullptr) FillRgn(dc, rgn.h, brush.h);
  Gdi<HBRUSH> frame(CreateSolidBrush(colour));
  FrameRgn(dc, rgn.h, frame.h, 1, 1);
  return 0;
}

KRV_API int Win_Line(HDC dc, const RECT* r, int style, COLORREF colour) {
  if (dc == nullptr || r == nullptr) return krv::kErrImageContext;
  {
    Gdi<HBRUSH> frame(CreateSolidBrush(colour));
    FrameRect(dc, r, frame.h);
  }
  static constexpr int kStyles[5] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  const bool styled = style >= 2 && style <= 5;
  // Styles outside 1 to 5 get a null pen, so the swatch shows its frame but no line.
  Gdi<HPEN> pen(CreatePen(style >= 1 && style <= 5 ? kStyles[style - 1] : PS_NULL, 1, colour));
  HGDIOBJ old = SelectObject(dc, pen.h);
  const int mode = styled ? SetBkMode(dc, TRANSPARENT) : 0;
  const int y = r->top + (r->bottom - r->top) / 2;
  MoveToEx(dc, r->left, y, nullptr);
  // LineTo leaves out its end point, so the last pixel drawn is at right - 1, still inside the
  // rectangle.
  LineTo(dc, r->right, y);
  if (styled) SetBkMode(dc, mode);
  SelectObject(dc, old);
  return 0;
}

KRV_API int Win_Point(HDC dc, const RECT* r, int index, COLORREF colour) {
  // The legend index starts at 0, the symbol numbers at 1. An unknown symbol is reported before
  // the device context and rectangle are checked.
  const char* symbol = PNT_SYM(index + 1);
  if (symbol == nullptr) return krv::kErrSymbolLibrary;
  if (dc == nullptr || r == nullptr) return krv::kErrImageContext;
  const int side = r->bottom - r->top;
  const RECT square{r->left, r->top, r->left + side, r->bottom};
  // The frame appears only when the rectangle is at least 20 pixels wider than it is high: at
  // height 16, from width 36 on.
  if (r->right - r->left + 1 > side + 20) {
    Gdi<HBRUSH> frame(CreateSolidBrush(colour));
    FrameRect(dc, &square, frame.h);
  }
  const RECT in{square.left + 2, square.top + 2, square.right - 2, square.bottom - 2};
  int m = 0, n = 0;
  ForEachStroke(symbol, [&](const signed char* pairs, int count) {
    for (int v = 0; v < count; ++v) {
      m = std::max(m, std::abs(static_cast<int>(pairs[2 * v])));
      n = std::max(n, std::abs(static_cast<int>(pairs[2 * v + 1])));
    }
  });
  // The larger extent of both axes sets one scale, which keeps the symbol's proportions and its
  // origin in the centre. With side 16 the inner box gives 13, and an extent of 6 gives t = 13,
  // scale 1 and u = 6, so -6 lands 2 pixels and +6 lands 14 pixels from the square's edge. A
  // symbol without strokes gives t = 1, so the division holds.
  const int t = std::max(2 * m + 1, 2 * n + 1);
  const double scale = static_cast<double>(in.bottom - in.top + 1) / t;
  const int u = t / 2;
  Gdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
  HGDIOBJ old = SelectObject(dc, pen.h);
  ForEachStroke(symbol, [&](const signed char* pairs, int count) {
    // A stroke of a single vertex draws nothing, although it counted towards the extent above.
    for (int v = 0; v < count && count >= 2; ++v) {
      const int x = in.left + static_cast<int>((u + pairs[2 * v]) * scale);
      const int y = in.top + static_cast<int>((u + pairs[2 * v + 1]) * scale);
      if (v == 0) MoveToEx(dc, x, y, nullptr);
      else LineTo(dc, x, y);
    }
  });
  SelectObject(dc, old);
  return 0;
}

}  // extern "C"
