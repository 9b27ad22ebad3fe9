// Inside the drawing layer: objects, the handle table, regions and the
// pixel routines every drawing call goes through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QFont>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"

namespace plat::gdi {

// ---------------------------------------------------------------- regions

// A set of pixels kept as horizontal bands, each band a sorted list of
// disjoint, non-touching spans [x0, x1). Bands are sorted, disjoint, never
// empty, and two touching bands never have the same spans.
class Region {
 public:
  struct Band {
    int y0, y1;
    std::vector<int> xs;  // x0, x1, x0, x1, ...
    bool operator==(const Band&) const = default;
  };

  Region() = default;
  static Region Rect(int left, int top, int right, int bottom);
  // rows[i] holds the spans of row y0 + i (sorted, disjoint).
  static Region FromRows(int y0, const std::vector<std::vector<int>>& rows);
  static Region Combine(const Region& a, const Region& b, int op);

  bool empty() const { return bands_.empty(); }
  int type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  RECT box() const;
  bool contains(int x, int y) const;
  const Band* bandAt(int y) const;
  void offset(int dx, int dy);
  const std::vector<Band>& bands() const { return bands_; }
  bool operator==(const Region&) const = default;

 private:
  std::vector<Band> bands_;
};

// Rows a shape is wanted in: drawing calls ask only for the rows near the
// clip area, so that far-off coordinates cost nothing.
struct RowRange {
  int top = INT32_MIN;
  int bottom = INT32_MAX;
};

// Pixel-centre scan conversion of closed polygons.
Region PolygonRegion(const POINT* pts, const int* counts, int polygons, int fillMode,
                     RowRange rows = {});
// Shapes inscribed in the box [l, r) x [t, b).
Region EllipseRegion(int l, int t, int r, int b, RowRange rows = {});
Region RoundRectRegion(int l, int t, int r, int b, int cornerW, int cornerH, RowRange rows = {});
// The pixels of `rgn` within w columns or h rows of its outside.
Region FrameOf(const Region& rgn, int w, int h);

// ---------------------------------------------------------------- objects

struct GdiObject {
  explicit GdiObject(UINT t) : type(t) {}
  virtual ~GdiObject() = default;
  const UINT type;
  bool stock = false;
};

struct PenObj : GdiObject {
  PenObj() : GdiObject(OBJ_PEN) {}
  int style = PS_SOLID;
  int width = 0;
  COLORREF colour = 0;
};

struct BrushObj : GdiObject {
  BrushObj() : GdiObject(OBJ_BRUSH) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  // Pattern brushes: a copy of the bitmap's pixels.
  int pw = 0, ph = 0;
  bool monoPattern = false;
  std::vector<std::uint32_t> pattern;
  HBITMAP source = nullptr;
};

struct FontObj : GdiObject {
  FontObj() : GdiObject(OBJ_FONT) {}
  LOGFONT lf{};
  std::once_flag made;
  QFont qfont;
  const QFont& font();
};

struct BitmapObj : GdiObject {
  BitmapObj() : GdiObject(OBJ_BITMAP) {}
  std::shared_ptr<GdiSurface> surface;
  void* dibBits = nullptr;  // DIB sections: the caller-visible pixels
  std::unique_ptr<std::uint32_t[]> dibStore;
};

struct RegionObj : GdiObject {
  RegionObj() : GdiObject(OBJ_REGION) {}
  Region rgn;
};

struct PaletteObj : GdiObject {
  PaletteObj() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct DcState {
  std::shared_ptr<PenObj> pen;
  std::shared_ptr<BrushObj> brush;
  std::shared_ptr<FontObj> font;
  std::shared_ptr<BitmapObj> bitmap;  // memory contexts
  std::shared_ptr<PaletteObj> palette;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT align = 0;
  int extra = 0;
  int fillMode = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  POINT cur{0, 0};
  POINT winOrg{0, 0};
  POINT vpOrg{0, 0};
  POINT brushOrg{0, 0};
  std::optional<Region> clip;  // device coordinates
};

struct DcObj : GdiObject {
  DcObj() : GdiObject(OBJ_DC) {}
  bool memory = false;
  std::shared_ptr<GdiSurface> surface;  // the surface drawn into now
  DcState st;
  std::vector<DcState> saved;
  int dashPos = 0;
  bool logging = false;
  std::vector<TextLogEntry> log;

  int toDevX(int x) const { return x - st.winOrg.x + st.vpOrg.x; }
  int toDevY(int y) const { return y - st.winOrg.y + st.vpOrg.y; }
};

// A context with the default objects selected: a memory context on the
// stock 1 x 1 bitmap, or one whose caller gives it its surface.
std::shared_ptr<DcObj> NewDc(bool memory);

// The handle table. A handle is the object's address; it is valid from
// creation until DeleteObject/DeleteDC, while the object itself lives on as
// long as a context holds it.
void* Register(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> Lookup(const void* handle);
template <class T>
std::shared_ptr<T> LookupAs(const void* handle, UINT type) {
  auto obj = Lookup(handle);
  if (!obj || obj->type != type) return nullptr;
  return std::static_pointer_cast<T>(obj);
}
bool Unregister(const void* handle);

// The object behind a live handle of that type, without taking a share of
// it: for contexts, which one thread uses at a time and only DeleteDC ends.
GdiObject* LookupRaw(const void* handle, UINT type);
inline DcObj* Dc(HDC h) { return static_cast<DcObj*>(LookupRaw(h, OBJ_DC)); }
const std::shared_ptr<GdiObject>& Stock(int index);
std::shared_ptr<BitmapObj> StockBitmap();

// ---------------------------------------------------------------- pixels

// Gives n pixel words the top byte `top` (0xFF000000 or 0).
inline void SetTop(std::uint32_t* p, size_t n, std::uint32_t top) {
  for (size_t i = 0; i < n; ++i) p[i] = (p[i] & 0xFFFFFFu) | top;
}

// A surface's pixels while its lock is held. Pixel values are made with the
// top byte 0xFF; writers into a canvas whose `top` is 0 (a DIB section's
// memory) store them through pixel() or clear the byte with SetTop.
struct Canvas {
  std::uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  int w = 0, h = 0;
  bool mono = false;
  std::uint32_t top = 0xFF000000u;
  std::uint32_t* row(int y) const { return bits + y * stride; }
  std::uint32_t pixel(std::uint32_t v) const { return (v & 0xFFFFFFu) | top; }
  static Canvas Of(GdiSurface& s);
};

// Where a context may draw: the surface bounds, narrowed by its clip region.
struct ClipArea {
  RECT bounds{};               // device pixels, already inside the surface
  const Region* rgn = nullptr;  // null: the bounds alone
  bool contains(int x, int y) const {
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
      return false;
    return !rgn || rgn->contains(x, y);
  }
  template <class F>
  void spans(int y, int x0, int x1, F&& fn) const {
    if (y < bounds.top || y >= bounds.bottom) return;
    if (x0 < bounds.left) x0 = bounds.left;
    if (x1 > bounds.right) x1 = bounds.right;
    if (x0 >= x1) return;
    if (!rgn) {
      fn(x0, x1);
      return;
    }
    const Region::Band* band = rgn->bandAt(y);
    if (!band) return;
    for (size_t i = 0; i < band->xs.size(); i += 2) {
      int a = std::max(x0, band->xs[i]), b = std::min(x1, band->xs[i + 1]);
      if (a < b) fn(a, b);
    }
  }
};
ClipArea ClipOf(const DcObj& dc, const Canvas& c);

// The value drawn: a colour, a pattern, or nothing. Pattern pixels marked
// in `skip` leave the destination alone (hatch gaps in TRANSPARENT mode).
struct Ink {
  enum Kind { None, Solid, Pattern } kind = None;
  std::uint32_t solid = 0;
  int pw = 0, ph = 0, ox = 0, oy = 0;
  std::vector<std::uint32_t> pat;
  std::vector<std::uint8_t> skip;
  std::uint32_t at(int x, int y, bool* skipped) const;
};

// A colour as a pixel of the canvas (monochrome: the nearer of black and white).
std::uint32_t PixelFor(COLORREF c, bool mono);
Ink PenInk(const DcObj& dc, bool mono);
Ink SolidInk(COLORREF c, bool mono);
Ink BrushInk(const DcObj& dc, const BrushObj* brush, bool mono);

// How one-to-one transfers run: a whole span at a time, converting source
// pixels on the way, with the widest loops the processor has (the default)
// or with those every x86-64 processor has; or from a converted row, each
// pixel through Rop3 (copies take the row as it is). Tests compare the ways.
// Returns the previous setting.
enum class SpanLoops { Widest, Baseline, None };
SpanLoops SetSpanLoops(SpanLoops loops);

std::uint32_t Rop2(int rop, std::uint32_t p, std::uint32_t d);
std::uint32_t Rop3(int code, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Sets n pixels to one value. The C library's 32-bit fill (wchar_t is 32
// bits here) runs at memset speed on long rows.
inline void FillPixels(std::uint32_t* p, size_t n, std::uint32_t v) {
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), n);
}

// Paints [x0, x1) of row y (device pixels, already clipped) with the ink.
void FillSpan(const Canvas& c, int y, int x0, int x1, const Ink& ink, int rop2);
// Paints a region (device pixels) through the clip area.
void FillRegion(const Canvas& c, const ClipArea& clip, const Region& rgn, const Ink& ink,
                int rop2);
// Plots one pixel when the clip area holds it.
inline void Plot(const Canvas& c, const ClipArea& clip, int x, int y, std::uint32_t p, int rop2) {
  if (!clip.contains(x, y)) return;
  std::uint32_t* px = c.row(y) + x;
  *px = c.pixel(rop2 == R2_COPYPEN ? p : Rop2(rop2, p, *px));
}

// Cosmetic line stepping, end point excluded; calls fn(x, y, i) for step i
// of the line. With `limit`, only the steps whose major coordinate lies in
// the rectangle are made (the others would be clipped anyway).
template <class F>
void StepLine(int x0, int y0, int x1, int y1, F&& fn, const RECT* limit = nullptr) {
  long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  bool xMajor = ax >= ay;
  long long n = xMajor ? ax : ay, from = 0, to = n;
  if (limit) {
    // Steps i with start + i * s inside [lo, hi).
    long long start = xMajor ? x0 : y0, s = xMajor ? sx : sy;
    long long lo = xMajor ? limit->left : limit->top, hi = xMajor ? limit->right : limit->bottom;
    long long a = s > 0 ? lo - start : start - (hi - 1), b = s > 0 ? hi - start : start - lo + 1;
    from = std::max(from, a);
    to = std::min(to, b);
  }
  // Minor offset: the nearest integer to i * minor / major. A tie goes to
  // the upper pixel of a mostly horizontal line and to the left pixel of a
  // mostly vertical one, whichever way the line runs, so that a line and
  // its reverse set the same pixels (apart from their end points). That is
  // m = (2 * i * minor + bias) / (2 * major): the first step's m is worked
  // out in 128 bits (a far-off line clipped to the window starts at a large
  // i), the others follow by adding 2 * minor to the remainder.
  if (from >= to) return;
  const long long major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  const long long bias = (xMajor ? sy : sx) > 0 ? major - 1 : major;
  const __int128 first = __int128{2} * from * minor + bias;
  long long m = static_cast<long long>(first / (2 * major)), rem = static_cast<long long>(first % (2 * major));
  for (long long i = from; i < to; ++i) {
    if (xMajor) fn(static_cast<int>(x0 + i * sx), static_cast<int>(y0 + m * sy), i);
    else fn(static_cast<int>(x0 + m * sx), static_cast<int>(y0 + i * sy), i);
    rem += 2 * minor;
    if (rem >= 2 * major) {
      rem -= 2 * major;
      ++m;
    }
  }
}

// Mask painting (wide pens, text): coverage 0..255 per pixel of a w x h
// mask placed at device (x, y); pixels with coverage >= 128 take the ink
// (blend: the colour is mixed by coverage instead).
struct Mask {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint8_t> cov;
};
Region MaskRegion(const Mask& m);
void BlendMask(const Canvas& c, const ClipArea& clip, const Mask& m, std::uint32_t colour);

// cp1252 bytes to text.
QString FromCp1252(const char* text, int length);

}  // namespace plat::gdi

namespace plat::gdi {

// A drawing call in progress: the context, its surface locked, the clip area.
struct Drawing {
  explicit Drawing(DcObj* d)
      : dc(d), surface(d->surface), lock(surface->mutex()), c(Canvas::Of(*surface)),
        clip(ClipOf(*d, c)) {}
  DcObj* dc;
  std::shared_ptr<GdiSurface> surface;
  std::unique_lock<std::mutex> lock;
  Canvas c;
  ClipArea clip;
  POINT dev(int x, int y) const { return POINT{dc->toDevX(x), dc->toDevY(y)}; }
};

}  // namespace plat::gdi
