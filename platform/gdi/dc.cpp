// Device contexts: creation, state, coordinates and capabilities.
#include <atomic>
#include <utility>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/internal.h"

using namespace plat::gdi;

// Fills the state with stock objects, so a new context can draw before anything is selected into
// it. A memory context also starts on the stock bitmap's surface. For other contexts no surface is
// set here, and since GetDeviceCaps reads through it unchecked, it has to be attached before the
// handle is used.
std::shared_ptr<DcObj> plat::gdi::NewDc(bool memory) {
  auto dc = std::make_shared<DcObj>();
  dc->memory = memory;
  dc->st.pen = std::static_pointer_cast<PenObj>(Stock(BLACK_PEN));
  dc->st.brush = std::static_pointer_cast<BrushObj>(Stock(WHITE_BRUSH));
  dc->st.font = std::static_pointer_cast<FontObj>(Stock(SYSTEM_FONT));
  dc->st.palette = std::static_pointer_cast<PaletteObj>(Stock(DEFAULT_PALETTE));
  if (memory) {
    dc->st.bitmap = StockBitmap();
    dc->surface = dc->st.bitmap->surface;
  }
  return dc;
}

HDC CreateCompatibleDC(HDC) { return static_cast<HDC>(Register(NewDc(true))); }

BOOL DeleteDC(HDC hdc) {
  if (!Dc(hdc)) return FALSE;
  return Unregister(hdc);
}

int SaveDC(HDC hdc) {
  DcObj* dc = Dc(hdc);
  if (!dc) return 0;
  // Only the state is copied, not the surface. The new depth is the level returned, so levels
  // count from 1 and 0 is free to mean failure.
  dc->saved.push_back(dc->st);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest save: with three saved, -1 gives 3 and -3 gives 1,
  // while -4 gives 0 and is refused below.
  int target = level < 0 ? n + level + 1 : level;  // the save level to go back to
  if (level == 0 || target < 1 || target > n) return FALSE;
  // The entry is moved from, so the resize must drop it along with every later save. Restoring
  // level 1 of three leaves none, and the next SaveDC returns 1 again.
  dc->st = std::move(dc->saved[static_cast<size_t>(target - 1)]);
  dc->saved.resize(static_cast<size_t>(target - 1));
  // The surface is not part of the saved state. Without this, drawing would go on into the bitmap
  // selected after the save.
  if (dc->memory) dc->surface = dc->st.bitmap->surface;
  return TRUE;
}

namespace {
// T is deduced from both the field and `fail`, so the two must have exactly the same type; the
// value may differ and is cast.
template <class T, class V>
T Swap(HDC hdc, T DcState::*field, V value, T fail) {
  DcObj* dc = Dc(hdc);
  if (!dc) return fail;
  return std::exchange(dc->st.*field, static_cast<T>(value));
}
template <class T>
T Get(HDC hdc, T DcState::*field, T fail) {
  DcObj* dc = Dc(hdc);
  return dc ? dc->st.*field : fail;
}
}  // namespace

// Clearing the top byte keeps a colour set here from equalling CLR_INVALID, the failure result.
COLORREF SetTextColor(HDC dc, COLORREF c) { return Swap(dc, &DcState::text, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Get(dc, &DcState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Swap(dc, &DcState::bk, c & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Get(dc, &DcState::bk, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Swap(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Get(dc, &DcState::bkMode, 0); }
int SetROP2(HDC dc, int rop) {
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  return Swap(dc, &DcState::rop2, rop, 0);
}
int GetROP2(HDC dc) { return Get(dc, &DcState::rop2, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Swap(dc, &DcState::align, align, GDI_ERROR); }
UINT GetTextAlign(HDC dc) { return Get(dc, &DcState::align, GDI_ERROR); }
int SetTextCharacterExtra(HDC dc, int extra) {
  // Zero and negative spacings are valid, so the smallest int marks failure. The cast makes it an
  // int like the field, as Swap's deduction needs.
  return Swap(dc, &DcState::extra, extra, static_cast<int>(0x80000000u));
}
int GetTextCharacterExtra(HDC dc) { return Get(dc, &DcState::extra, static_cast<int>(0x80000000u)); }
int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return Swap(dc, &DcState::fillMode, mode, 0);
}
int GetPolyFillMode(HDC dc) { return Get(dc, &DcState::fillMode, 0); }
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return Swap(dc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Get(dc, &DcState::stretchMode, 0); }

namespace {
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, POINT* old, bool relative) {
  DcObj* dc = Dc(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  // p refers to the field itself, so the old value has to be handed out before the assignment.
  if (old) *old = p;
  p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, POINT* out) {
  DcObj* dc = Dc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC dc, POINT* org) { return GetPoint(dc, &DcState::brushOrg, org); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &DcState::winOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC dc, POINT* org) { return GetPoint(dc, &DcState::winOrg, org); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &DcState::vpOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC dc, POINT* org) { return GetPoint(dc, &DcState::vpOrg, org); }
// The offset is added to the current origin: (10, 5) moved by (3, -2) becomes (13, 3).
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) { return SetPoint(dc, &DcState::vpOrg, dx, dy, old, true); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) { return SetPoint(dc, &DcState::winOrg, dx, dy, old, true); }

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
  DcObj* dc = Dc(hdc);
  // A null array is accepted when there is nothing to convert.
  if (!dc || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = POINT{dc->toDevX(pts[i].x), dc->toDevY(pts[i].y)};
  return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
  DcObj* dc = Dc(hdc);
  if (!dc || (!pts && count > 0)) return FALSE;
  // Origins only shift, with no scaling: with window origin 100 and viewport origin 20, device 50
  // becomes logical 130.
  for (int i = 0; i < count; ++i)
    pts[i] = POINT{pts[i].x + dc->st.winOrg.x - dc->st.vpOrg.x, pts[i].y + dc->st.winOrg.y - dc->st.vpOrg.y};
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  DcObj* dc = Dc(hdc);
  if (!dc) return 0;
  bool mono = dc->surface->monochrome();
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return dc->surface->width();
    case VERTRES: return dc->surface->height();
    // 25.4 mm per inch over 96 pixels, both times ten to stay in integers. The result is cut, so
    // 800 pixels give 211.
    case HORZSIZE: return dc->surface->width() * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE: return dc->surface->height() * 254 / 960;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    // -1 stands for more colours than a palette device would count.
    case NUMCOLORS: return mono ? 2 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
             RC_FLOODFILL | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp) return nullptr;
  auto p = std::make_shared<PaletteObj>();
  // The entries are copied, so the caller keeps its LOGPALETTE; palNumEntries must not exceed the
  // entries really present.
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(Register(p));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
  DcObj* dc = Dc(hdc);
  auto p = LookupAs<PaletteObj>(palette, OBJ_PAL);
  if (!dc || !p) return nullptr;
  // The handle is the object's address. The exchange gives up this context's reference to the old
  // palette, so the returned handle stays valid only while something else owns it.
  return static_cast<HPALETTE>(static_cast<void*>(std::exchange(dc->st.palette, p).get()));
}

// No entries are ever remapped, hence 0 for a valid context.
UINT RealizePalette(HDC hdc) { return Dc(hdc) ? 0 : GDI_ERROR; }

namespace {
// Atomic because the source can be replaced while another thread is asking for a colour.
std::atomic<plat::SysColorSource> g_sysColorSource{nullptr};
}  // namespace

plat::SysColorSource plat::SetSysColorSource(SysColorSource source) { return g_sysColorSource.exchange(source); }

COLORREF GetSysColor(int index) {
  COLORREF answered = 0;
  // Loaded once, so the pointer tested is the one called even if it is replaced in between. A
  // source that returns false leaves the index to the table.
  if (const plat::SysColorSource source = g_sysColorSource.load(); source && source(index, &answered)) return answered;
  // The position is the colour index, so the order must stay: button face is entry 15, for
  // example.
  static const COLORREF colours[] = {
      RGB(200, 200, 200),  // scroll bar
      RGB(0, 128, 128),    // desktop
      RGB(0, 0, 128),      // active caption
      RGB(128, 128, 128),  // inactive caption
      RGB(192, 192, 192),  // menu
      RGB(255, 255, 255),  // window
      RGB(0, 0, 0),        // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(255, 255, 255),  // caption text
      RGB(192, 192, 192),  // active border
      RGB(192, 192, 192),  // inactive border
      RGB(128, 128, 128),  // application workspace
      RGB(0, 0, 128),      // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(192, 192, 192),  // button face
      RGB(128, 128, 128),  // button shadow
      RGB(128, 128, 128),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(192, 192, 192),  // inactive caption text
      RGB(255, 255, 255),  // button highlight
      RGB(64, 64, 64),     // 3-D dark shadow
      RGB(224, 224, 224),  // 3-D light
      RGB(0, 0, 0),        // tooltip text
      RGB(255, 255, 225),  // tooltip background
  };
  // The bound follows the table's length. The 0 returned outside it is also black, so callers
  // cannot tell an unknown index from a black entry.
  if (index < 0 || index >= static_cast<int>(sizeof colours / sizeof colours[0])) return 0;
  return colours[index];
}
