// The handle table, surfaces, and the object calls.
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"

namespace plat::gdi {
namespace {

// Holds one share of every registered object, keyed by its address. The mutex guards the map; the
// removal count is atomic because LookupRaw reads it without taking the lock.
struct Table {
  std::mutex mutex;
  std::unordered_map<const void*, std::shared_ptr<GdiObject>> objects;
  // Counts the objects taken out of the table; what a thread remembers of
  // it holds while the count stays the same.
  std::atomic<std::uint64_t> removals{0};
};
Table& table() {
  static Table* t = new Table;  // outlives every static destructor
  return *t;
}

}  // namespace

// The address is taken before the move empties obj. Adding an object leaves the removal count
// alone: LookupRaw doesn't remember failed lookups, so no thread can hold a stale answer about a
// new handle.
void* Register(std::shared_ptr<GdiObject> obj) {
  void* h = obj.get();
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.objects.emplace(h, std::move(obj));
  return h;
}

// The caller gets its own share, so the object stays alive even if another thread unregisters the
// handle right after the lock is dropped.
std::shared_ptr<GdiObject> Lookup(const void* handle) {
  if (!handle) return nullptr;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(handle);
  return it == t.objects.end() ? nullptr : it->second;
}

GdiObject* LookupRaw(const void* handle, UINT type) {
  if (!handle) return nullptr;
  // Every drawing call looks its context up, most of them one of the few
  // the thread used last: each thread keeps the objects it found, by handle,
  // until any object leaves the table.
  struct Found {
    const void* handle;
    GdiObject* object;
  };
  constexpr std::uintptr_t kSlots = 16;
  thread_local struct {
    std::uint64_t removals = 0;
    Found recent[kSlots] = {};
  } found;
  Table& t = table();
  // The count is read before the map is searched. If an object leaves the table after this load,
  // the thread has stored the older count, and its next call sees the difference and drops what it
  // remembered.
  const std::uint64_t removals = t.removals.load(std::memory_order_acquire);
  if (removals != found.removals) {
    // Clearing is needed for more than dangling pointers: a new object can be allocated at a freed
    // object's address, and the old entry would then match its handle.
    std::fill(std::begin(found.recent), std::end(found.recent), Found{});
    found.removals = removals;
  }
  // The shift drops the low four bits, which 16-byte alignment leaves zero. Handle 0x1230 gives
  // 0x123 % 16 = slot 3 and 0x1240 gives slot 4; 0x1330 also lands in slot 3 and replaces 0x1230.
  // The full handle is compared below, so a clash costs a locked search, not a wrong object.
  Found& slot = found.recent[(reinterpret_cast<std::uintptr_t>(handle) >> 4) % kSlots];
  if (slot.handle != handle) {
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(handle);
    if (it == t.objects.end()) return nullptr;
    slot = Found{handle, it->second.get()};
  }
  // The type is checked on every call and isn't part of the remembered entry, so a slot filled by
  // a lookup for one type still answers null when asked for another.
  return slot.object->type == type ? slot.object : nullptr;
}

// Stock objects report success but stay registered; an unknown or already removed handle gives
// false. Locals are destroyed in reverse order, so doomed must be declared before the lock: if
// this was the last share, the destructor, which for a context releases its pens, bitmap and the
// rest, runs with the table unlocked.
bool Unregister(const void* handle) {
  std::shared_ptr<GdiObject> doomed;  // released after the table lock
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(handle);
  if (it == t.objects.end()) return false;
  if (it->second->stock) return true;
  doomed = std::move(it->second);
  t.objects.erase(it);
  // Raised while the lock is still held, after the erase. The release order pairs with the acquire
  // load in LookupRaw.
  t.removals.fetch_add(1, std::memory_order_release);
  return true;
}

// Takes no lock itself. The caller holds the surface's mutex, or is the sole owner of a new
// surface, for as long as it uses the canvas, because Resize swaps the image and leaves the
// pointer dangling. The non-const bits() also detaches an image that shares its data, so writes
// don't reach other copies.
Canvas Canvas::Of(GdiSurface& s) {
  Canvas c;
  QImage& img = s.image();
  c.bits = reinterpret_cast<std::uint32_t*>(img.bits());
  // Qt gives the row length in bytes; rows are stepped in 32-bit words, so 40 bytes become a
  // stride of 10.
  c.stride = img.bytesPerLine() / 4;
  c.w = img.width();
  c.h = img.height();
  c.mono = s.monochrome();
  c.top = s.top();
  return c;
}

namespace {

// Builds one stock object, neither marked nor registered; Stock does both. Indexes without an
// object give null.
std::shared_ptr<GdiObject> MakeStock(int index) {
  auto pen = [](int style, COLORREF c) {
    auto p = std::make_shared<PenObj>();
    p->style = style;
    p->colour = c;
    return std::static_pointer_cast<GdiObject>(p);
  };
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObj>();
    b->style = style;
    b->colour = c;
    return std::static_pointer_cast<GdiObject>(b);
  };
  auto font = [](LONG height, LONG weight, const char* face) {
    auto f = std::make_shared<FontObj>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return std::static_pointer_cast<GdiObject>(f);
  };
  switch (index) {
    case WHITE_BRUSH: return brush(BS_SOLID, 0xFFFFFF);
    case LTGRAY_BRUSH: return brush(BS_SOLID, 0xC0C0C0);
    case GRAY_BRUSH: return brush(BS_SOLID, 0x808080);
    case DKGRAY_BRUSH: return brush(BS_SOLID, 0x404040);
    case BLACK_BRUSH: return brush(BS_SOLID, 0);
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case WHITE_PEN: return pen(PS_SOLID, 0xFFFFFF);
    case BLACK_PEN: return pen(PS_SOLID, 0);
    case NULL_PEN: return pen(PS_NULL, 0);
    case SYSTEM_FONT: return font(16, FW_BOLD, "System");
    case DEVICE_DEFAULT_FONT: return font(16, FW_BOLD, "System");
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return font(-11, FW_NORMAL, "MS Sans Serif");
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(-13, FW_NORMAL, "Courier New");
    case DEFAULT_PALETTE: {
      auto p = std::make_shared<PaletteObj>();
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

// The first call builds and registers the whole set. Any index out of range is sent to the extra
// slot, which stays null, so a reference can be returned in every case.
const std::shared_ptr<GdiObject>& Stock(int index) {
  // One past the last index: no object.
  static std::shared_ptr<GdiObject>* objects = [] {
    auto* all = new std::shared_ptr<GdiObject>[DEFAULT_GUI_FONT + 2];
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i) {
      all[i] = MakeStock(i);
      if (all[i]) {
        // Set before Register makes the handle findable, since this flag is what stops Unregister
        // from removing the object.
        all[i]->stock = true;
        Register(all[i]);
      }
    }
    return all;
  }();
  return objects[index < 0 || index > DEFAULT_GUI_FONT ? DEFAULT_GUI_FONT + 1 : index];
}

std::shared_ptr<BitmapObj> StockBitmap() {
  // The 1 x 1 monochrome bitmap every memory context starts with.
  static std::shared_ptr<BitmapObj> bitmap = [] {
    auto bm = std::make_shared<BitmapObj>();
    bm->surface = plat::GdiSurface::Create(1, 1, true);
    bm->stock = true;
    Register(bm);
    return bm;
  }();
  return bitmap;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace plat {

GdiSurface::GdiSurface(QImage image, bool monochrome, std::uint32_t top)
    : image_(std::move(image)), monochrome_(monochrome), top_(top) {}

// Sizes below 1 are raised to 1, so there is always a pixel to address. The fill is needed because
// a new QImage has undefined contents.
std::shared_ptr<GdiSurface> GdiSurface::Create(int w, int h, bool monochrome) {
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(0xFF000000u);
  return std::make_shared<GdiSurface>(std::move(img), monochrome);
}

// Canvas treats pixels as 32-bit words, so other formats are converted first.
std::shared_ptr<GdiSurface> GdiSurface::Adopt(QImage image) {
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  return std::make_shared<GdiSurface>(std::move(image), false);
}

// Keeps the overlapping top left part and leaves new area black: going from 100 x 50 to 80 x 60
// copies 80 pixels of 50 rows, and the last 10 rows stay black. Rows are copied singly because the
// two images differ in row length.
void GdiSurface::Resize(int w, int h) {
  std::lock_guard lock(mutex_);
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(0xFF000000u);
  int cw = std::min(img.width(), image_.width()), ch = std::min(img.height(), image_.height());
  for (int y = 0; y < ch; ++y)
    std::memcpy(img.scanLine(y), image_.constScanLine(y), static_cast<size_t>(cw) * 4);
  image_ = std::move(img);
}

HDC CreateSurfaceDC(std::shared_ptr<GdiSurface> surface) {
  if (!surface) return nullptr;
  auto dc = NewDc(false);
  dc->surface = std::move(surface);
  return static_cast<HDC>(Register(std::move(dc)));
}

// The bitmap shares the surface rather than copying it, so drawing through either shows in both.
HBITMAP CreateBitmapOnSurface(std::shared_ptr<GdiSurface> surface) {
  if (!surface) return nullptr;
  auto bm = std::make_shared<BitmapObj>();
  bm->surface = std::move(surface);
  return static_cast<HBITMAP>(Register(bm));
}

std::shared_ptr<GdiSurface> SurfaceOfBitmap(HBITMAP bitmap) {
  auto bm = LookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
  return bm ? bm->surface : nullptr;
}

// For a memory context this is the surface of the bitmap selected now; selecting another bitmap
// changes the answer.
std::shared_ptr<GdiSurface> SurfaceOfDC(HDC dc) {
  DcObj* d = Dc(dc);
  return d ? d->surface : nullptr;
}

}  // namespace plat

// Negative widths become 0. A PS_DASH pen of width 3 is stored as PS_SOLID, and GetObject reports
// it so, while at width 1 it stays dashed. PS_NULL and PS_INSIDEFRAME keep their style at any
// width.
HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  auto p = std::make_shared<PenObj>();
  p->style = style;
  p->width = width < 0 ? 0 : width;
  p->colour = colour & 0xFFFFFF;
  // Wide pens are solid whatever style was asked for.
  if (p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  return static_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor)
             : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_shared<BrushObj>();
  b->colour = colour & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<BrushObj>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->colour = colour & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(b));
}

// The pixels are copied, so later drawing into the bitmap, or deleting it, doesn't alter the
// brush. The handle in source takes no share of the bitmap; GetObject reports it as lbHatch.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto bm = LookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
  if (!bm) return nullptr;
  auto b = std::make_shared<BrushObj>();
  b->style = BS_PATTERN;
  b->source = bitmap;
  {
    // Another thread may be drawing into the bitmap, so its surface is locked for the copy.
    // Copying by row drops any stride padding: pattern is packed, with pixel (x, y) at y * pw + x.
    std::lock_guard lock(bm->surface->mutex());
    Canvas c = Canvas::Of(*bm->surface);
    b->pw = c.w;
    b->ph = c.h;
    b->monoPattern = c.mono;
    b->pattern.resize(static_cast<size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
      std::memcpy(&b->pattern[static_cast<size_t>(y) * c.w], c.row(y), static_cast<size_t>(c.w) * 4);
  }
  return static_cast<HBRUSH>(Register(b));
}

// lbHatch has two meanings: a hatch index for BS_HATCHED, a bitmap handle for BS_PATTERN.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: {
      auto b = std::make_shared<BrushObj>();
      b->style = BS_NULL;
      return static_cast<HBRUSH>(Register(b));
    }
    default: return nullptr;
  }
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto f = std::make_shared<FontObj>();
  f->lf = *lf;
  // The caller's face name may fill the whole array without a terminator.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Register(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                 DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                 const char* face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // ends in a zero even when cut short. A null face leaves it empty.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HGDIOBJ GetStockObject(int index) { return Stock(index).get(); }

// The context takes a share of the new object and gives up its share of the old one, whose address
// is returned. If the old object was deleted while selected, that handle is no longer in the table
// and can't be selected back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DcObj* dc = Dc(hdc);
  auto obj = Lookup(h);
  if (!dc || !obj) return nullptr;
  DcState& st = dc->st;
  switch (obj->type) {
    case OBJ_PEN: {
      auto old = std::exchange(st.pen, std::static_pointer_cast<PenObj>(obj));
      return old.get();
    }
    case OBJ_BRUSH: {
      auto old = std::exchange(st.brush, std::static_pointer_cast<BrushObj>(obj));
      return old.get();
    }
    case OBJ_FONT: {
      auto old = std::exchange(st.font, std::static_pointer_cast<FontObj>(obj));
      return old.get();
    }
    case OBJ_BITMAP: {
      if (!dc->memory) return nullptr;
      auto bm = std::static_pointer_cast<BitmapObj>(obj);
      auto old = std::exchange(st.bitmap, bm);
      // The surface must change together with st.bitmap, since drawing goes to dc->surface and not
      // through the bitmap.
      dc->surface = bm->surface;
      return old.get();
    }
    case OBJ_REGION: {
      // Here the result is the number SelectClipRgn returned, cast to a handle; it isn't a
      // previous object to restore.
      int type = SelectClipRgn(hdc, static_cast<HRGN>(h));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(type));
    }
    case OBJ_PAL: {
      auto old = std::exchange(st.palette, std::static_pointer_cast<PaletteObj>(obj));
      return old.get();
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DcObj* dc = Dc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen.get();
    case OBJ_BRUSH: return dc->st.brush.get();
    case OBJ_FONT: return dc->st.font.get();
    case OBJ_BITMAP: return dc->st.bitmap.get();
    case OBJ_PAL: return dc->st.palette.get();
    default: return nullptr;
  }
}

// Contexts are refused here. Deleting an object that is still selected ends its handle at once,
// while the context's share keeps it usable for drawing. Stock objects give TRUE and remain.
BOOL DeleteObject(HGDIOBJ h) {
  auto obj = Lookup(h);
  if (!obj || obj->type == OBJ_DC) return FALSE;
  return Unregister(h);
}

// Both kinds of context are stored with type OBJ_DC, so the memory flag tells them apart.
UINT GetObjectType(HGDIOBJ h) {
  auto obj = Lookup(h);
  if (!obj) return 0;
  if (obj->type == OBJ_DC) return static_cast<DcObj*>(obj.get())->memory ? OBJ_MEMDC : OBJ_DC;
  return obj->type;
}

int GetObject(HGDIOBJ h, int size, void* out) {
  auto obj = Lookup(h);
  if (!obj) return 0;
  // With no buffer the needed size is returned; a buffer that is too small gives 0 and is left
  // untouched.
  auto put = [&](const void* data, int n) {
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, data, static_cast<size_t>(n));
    return n;
  };
  switch (obj->type) {
    case OBJ_PEN: {
      auto* p = static_cast<PenObj*>(obj.get());
      LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->colour};
      return put(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
      auto* b = static_cast<BrushObj*>(obj.get());
      LOGBRUSH lb{b->style, b->colour,
                  b->style == BS_PATTERN ? reinterpret_cast<std::uintptr_t>(b->source)
                                         : static_cast<std::uintptr_t>(b->hatch)};
      return put(&lb, sizeof lb);
    }
    case OBJ_FONT: return put(&static_cast<FontObj*>(obj.get())->lf, sizeof(LOGFONT));
    case OBJ_BITMAP: {
      auto* b = static_cast<BitmapObj*>(obj.get());
      bool mono = b->surface->monochrome();
      // The row size describes the GDI layout, not the surface's own words: monochrome rows are
      // padded to 16 bits, so width 17 gives (32 / 16) * 2 = 4 bytes, while a 32-bit bitmap of
      // width 17 gives 68.
      BITMAP bm{0, b->surface->width(), b->surface->height(),
                mono ? ((b->surface->width() + 15) / 16) * 2 : b->surface->width() * 4, 1,
                static_cast<WORD>(mono ? 1 : 32), b->dibBits};
      return put(&bm, sizeof bm);
    }
    case OBJ_PAL: {
      // For a palette the data is just the number of entries, not the entries themselves.
      WORD n = static_cast<WORD>(static_cast<PaletteObj*>(obj.get())->entries.size());
      return put(&n, sizeof n);
    }
    default: return 0;
  }
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (w <= 0 || h <= 0 || planes != 1 || (bpp != 1 && bpp != 32)) return nullptr;
  auto surface = plat::GdiSurface::Create(w, h, bpp == 1);
  if (bits) {
    // No lock is taken, as nothing else can reach the new surface yet.
    Canvas c = Canvas::Of(*surface);
    const auto* src = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < h; ++y) {
      std::uint32_t* row = c.row(y);
      if (bpp == 1) {
        // Source rows are padded to 16 bits: width 10 takes 2 bytes, width 17 takes 4. The
        // leftmost pixel is the top bit, so x = 10 reads bit 5 of byte 1. A set bit becomes white,
        // a clear one black.
        const std::uint8_t* line = src + static_cast<size_t>(y) * (((w + 15) / 16) * 2);
        for (int x = 0; x < w; ++x)
          row[x] = (line[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
      } else {
        const auto* line = reinterpret_cast<const std::uint32_t*>(src) + static_cast<size_t>(y) * w;
        // The source's top byte may hold anything; this surface's pixels carry 0xFF there.
        for (int x = 0; x < w; ++x) row[x] = line[x] | 0xFF000000u;
      }
    }
  }
  return plat::CreateBitmapOnSurface(std::move(surface));
}

// The bitmap follows the surface the context draws into now. A fresh memory context sits on the
// monochrome stock bitmap, so asking it for a compatible bitmap gives a monochrome one.
HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h) {
  DcObj* dc = Dc(hdc);
  if (!dc || w < 0 || h < 0) return nullptr;
  // A zero size gives the 1 x 1 bitmap GDI returns in that case.
  return plat::CreateBitmapOnSurface(plat::GdiSurface::Create(w, h, dc->surface->monochrome()));
}

// Accepts 32-bit uncompressed, top-down sections, which a negative height marks: biHeight -480
// gives 480 rows with the top one first in memory. The caller's pointer is nulled first, so it is
// null after any refusal.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  if (hd.biBitCount != 32 || hd.biCompression != BI_RGB || hd.biHeight >= 0 || hd.biWidth <= 0)
    return nullptr;
  int w = hd.biWidth, h = -hd.biHeight;
  auto bm = std::make_shared<BitmapObj>();
  bm->dibStore.reset(new std::uint32_t[static_cast<size_t>(w) * h]);
  std::fill_n(bm->dibStore.get(), static_cast<size_t>(w) * h, 0u);
  // The image wraps the buffer without copying or owning it, so drawing shows in the caller's
  // pixels and the caller's writes show in the surface. The memory belongs to the bitmap object
  // and must outlast the image's use. Rows are exactly w * 4 bytes, with no padding.
  QImage img(reinterpret_cast<uchar*>(bm->dibStore.get()), w, h, w * 4, QImage::Format_RGB32);
  // The words read 0x00RRGGBB: every drawing call keeps their top byte 0.
  bm->surface = std::make_shared<plat::GdiSurface>(std::move(img), false, 0u);
  bm->dibBits = bm->dibStore.get();
  if (bits) *bits = bm->dibBits;
  return static_cast<HBITMAP>(Register(bm));
}
