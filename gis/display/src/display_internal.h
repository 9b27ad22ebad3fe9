// Helpers shared by the display engine's sources. Internal to the library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "gis/display/gis_records.h"
#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

namespace krv::display {

// Pixel coordinates never go beyond this magnitude, so that pixel arithmetic
// (marker arms, offsets) cannot overflow.
inline constexpr int kPixelLimit = 1 << 30;

// The one conversion of a map-derived value to a pixel coordinate:
// truncation toward zero, saturated at +-kPixelLimit; NaN gives 0.
inline int SaturatedPixel(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kPixelLimit) return kPixelLimit;
  if (v <= -kPixelLimit) return -kPixelLimit;
  return static_cast<int>(v);
}

// Adds two pixel coordinates within +-kPixelLimit.
inline int AddPixels(int a, int b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(s > kPixelLimit ? kPixelLimit : (s < -kPixelLimit ? -kPixelLimit : s));
}

// Bytes of the pixel buffer of a w x h window: 8-bit palette mode (units
// digit 2) w + 4wh, RGB mode 3w + 12wh; 0 when the size does not fit.
inline std::size_t PixelBufferSize(int mode, int w, int h) {
  const std::uint64_t cells = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  const std::uint64_t bytes = mode % 10 == 3 ? 3 * static_cast<std::uint64_t>(w) + 12 * cells
                                             : static_cast<std::uint64_t>(w) + 4 * cells;
  return bytes > (std::uint64_t{1} << 40) ? 0 : static_cast<std::size_t>(bytes);
}

// The context of a registered window, or null.
IMAGE_CONTEXT* FindContext(HWND hwnd);

// Colour of the off-screen bitmap after a cache reset (black at start).
COLORREF& ImageBackgroundColor();

// Asks for the whole client area to be painted again, without erasing:
// one WM_PAINT waits in the window's queue until it is handled.
void InvalidateWindow(HWND hwnd);

// A 256-entry logical palette (version 0x300) of the colour table.
HPALETTE PaletteOfTable(const RGBQUAD* table);

// True when the window is minimised.
bool IsMinimised(HWND hwnd);

// The window's device context, and the off-screen bitmap's when a drawing
// goes into the cache too, both clipped to the context's clip rectangle for
// the life of the object.
class DrawTargets {
 public:
  DrawTargets(IMAGE_CONTEXT* ctx, bool to_cache);
  ~DrawTargets();
  DrawTargets(const DrawTargets&) = delete;
  DrawTargets& operator=(const DrawTargets&) = delete;

  HDC window() const { return window_; }
  HDC cache() const { return cache_; }  // null when drawing on the screen only

 private:
  IMAGE_CONTEXT* ctx_;
  HDC window_ = nullptr;
  HDC cache_ = nullptr;
};

// Column and row of a map point in the current view (draw area offsets
// added), through SaturatedPixel.
POINT MapToPixel(const IMAGE_CONTEXT* ctx, double x, double y);

// The GIS layer list.
// True while a GIS exists (the banner "GIS 2.10" in GIS_Header).
bool GisCreated();
// The slot of the entry named name (exact), or -16.
int FindEntryByName(const char* name);
// The slot of the entry named name when n < 0, else of the n-th used entry
// (1-based, table order); -16 when there is none.
int FindEntry(int n, const char* name);
// GIS extent = minima and maxima over all used entries; cell sizes kept.
void RecomputeExtent();
// GIS extent widened to take in the entry's extent.
void WidenExtent(const GIS_ENTRY& e);
// Replaces unit_name by the abbreviation of the entry's unit when unit_type
// and unit name a known unit.
void SetUnitName(GIS_ENTRY* entry);

// Per-entry display settings of the windows (entry_shown .. entry_list).
// Clears the settings of one slot in a window; a selection list file that
// the slot owns is removed from the temporary folder.
void ClearEntrySettings(IMAGE_CONTEXT* ctx, int slot);
// Removes the selection list files of every slot of a window (their names
// stay in the context).
void RemoveSelectionLists(IMAGE_CONTEXT* ctx);

// Copies a map file path the way every file function takes it: at most 259
// characters, ending at the first control character.
void CopyFilePath(char out[260], const char* path);

// Stroke-symbol libraries. A library is checked when it is loaded: every
// symbol offset and stroke of symbols 1..count lies inside it.
// The asset library, loaded on first use; null when it cannot be loaded.
const char* Asset_Load();
// Number of symbols of a loaded library (int16 at byte 54).
int SymbolCount(const char* library);
// Calls fn(pairs, n) for each stroke of a symbol record; pairs holds n
// (dx, dy) signed bytes.
template <typename Fn>
void ForEachStroke(const char* symbol, Fn fn) {
  const auto* p = reinterpret_cast<const signed char*>(symbol);
  const int strokes = p[2];
  p += 3;
  for (int s = 0; s < strokes; ++s) {
    const int n = *p > 0 ? *p : 0;
    fn(p + 1, n);
    p += 1 + 2 * n;
  }
}

}  // namespace krv::display
