/*
 * Keeps registered pictures in a process-wide table and makes bitmaps, icons and cursors from
 * them. A load looks up the picture by module, kind and name, scales it, and either wraps it in a
 * bitmap surface or stores it as a live icon whose handle is the key for later calls. Drawing and
 * querying work on a copy of that icon's data, and pixels reach a context through DrawPicture and
 * Blend. One non-recursive mutex guards the tables, and the helpers lock it themselves, so none of
 * them may be called with it held.
 */
#include "platform/gdi/icon.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/module.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/internal.h"
#include "platform/gdi/objects.h"

namespace {

enum class Kind { Bitmap, Icon, Cursor };

struct Picture {
  QImage image;  // ARGB32
  POINT hotSpot{};
};

// A live icon or cursor, already scaled to the size it was loaded at. `shared` marks one that
// Destroy must keep.
struct IconObj {
  QImage image;  // ARGB32
  POINT hotSpot{};
  bool icon = true;
  bool shared = false;
};

// Modules are passed through Normal before they go into a key, so null and the program's own
// handle find the same entry. The kind is part of the key, so a bitmap and an icon may use the
// same id.
struct Key {
  HINSTANCE module;
  Kind kind;
  std::string name;
  bool operator<(const Key& o) const {
    if (module != o.module) return module < o.module;
    if (kind != o.kind) return kind < o.kind;
    return name < o.name;
  }
};

std::mutex g_mutex;
std::map<Key, Picture> g_resources;                          // guarded by g_mutex
// Unregistering does not remove a module from here, so a listed module may have no pictures left;
// callers still have to look each one up.
std::vector<HINSTANCE> g_modules;                            // modules with pictures, in order
std::unordered_map<HICON, std::unique_ptr<IconObj>> g_icons;  // live icons and cursors
// The size is part of the key: the same icon loaded shared at 16 and at 32 gives two handles.
std::map<std::pair<Key, std::pair<int, int>>, HICON> g_shared;

HINSTANCE Normal(HINSTANCE module) { return module ? module : plat::ProgramModule(); }

// A name below 0x10000 is an integer id carried in the pointer, not an address, and must not be
// read as a string: id 101 becomes "#101", the same key as the string "#101".
std::string NameKey(const char* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value < 0x10000) return "#" + std::to_string(value);
  return name;
}

std::optional<Kind> KindOfType(const char* type) {
  if (type == RT_BITMAP) return Kind::Bitmap;
  if (type == RT_GROUP_ICON || type == RT_ICON) return Kind::Icon;
  if (type == RT_GROUP_CURSOR || type == RT_CURSOR) return Kind::Cursor;
  return std::nullopt;
}

// `id` must lie in 1 to 65535: NameKey would take a larger value for a string's address, and Find
// turns down 0 as a null name. A null image registers nothing.
void Register(HINSTANCE module, int id, Kind kind, const QImage& image, POINT hotSpot) {
  if (image.isNull()) return;
  module = Normal(module);
  std::lock_guard lock(g_mutex);
  g_resources[Key{module, kind, NameKey(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)))}] =
      Picture{image.convertToFormat(QImage::Format_ARGB32), hotSpot};
  if (std::find(g_modules.begin(), g_modules.end(), module) == g_modules.end()) g_modules.push_back(module);
}

// Returns a copy, so the caller can use the picture after the lock is released, even if the entry
// is replaced meanwhile.
std::optional<Picture> Find(HINSTANCE module, const char* name, Kind kind) {
  if (!name) return std::nullopt;
  std::lock_guard lock(g_mutex);
  auto it = g_resources.find(Key{Normal(module), kind, NameKey(name)});
  if (it == g_resources.end()) return std::nullopt;
  return it->second;
}

QImage Scaled(const QImage& image, int cx, int cy) {
  if (cx == image.width() && cy == image.height()) return image;
  return image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The object's address serves as the handle. The map owns the object through a pointer, so the
// address stays the same when the map grows.
HICON NewIcon(QImage image, POINT hotSpot, bool icon, bool shared) {
  auto obj = std::make_unique<IconObj>(IconObj{std::move(image), hotSpot, icon, shared});
  auto handle = reinterpret_cast<HICON>(obj.get());
  std::lock_guard lock(g_mutex);
  g_icons.emplace(handle, std::move(obj));
  return handle;
}

HANDLE LoadIconOrCursor(HINSTANCE module, const char* name, Kind kind, int cx, int cy, UINT flags) {
  std::optional<Picture> picture = Find(module, name, kind);
  if (!picture) return nullptr;
  const QImage& image = picture->image;
  const bool defaultSize = (flags & LR_DEFAULTSIZE) != 0;
  // An explicit size wins, then the system size if asked for, then the picture's own; width and
  // height are settled separately.
  const int w = cx ? cx : defaultSize ? kSystemIconSize : image.width();
  const int h = cy ? cy : defaultSize ? kSystemIconSize : image.height();
  const Key key{Normal(module), kind, NameKey(name)};
  if (flags & LR_SHARED) {
    std::lock_guard lock(g_mutex);
    // The lock ends with this block because NewIcon takes the same mutex.
    auto it = g_shared.find({key, {w, h}});
    if (it != g_shared.end()) return it->second;
  }
  // An icon's hot spot is its middle; a cursor's scales with the picture.
  const POINT hot = kind == Kind::Icon ? POINT{w / 2, h / 2}
                                       : POINT{static_cast<LONG>(picture->hotSpot.x * w / image.width()),
                                               static_cast<LONG>(picture->hotSpot.y * h / image.height())};
  // For a cursor the hot spot was scaled above with integer division: x = 10 in a picture 32 wide,
  // loaded at 48, becomes 10 * 48 / 32 = 15.
  const HICON icon = NewIcon(Scaled(image, w, h), hot, kind == Kind::Icon, (flags & LR_SHARED) != 0);
  if (flags & LR_SHARED) {
    std::lock_guard lock(g_mutex);
    g_shared.emplace(std::make_pair(key, std::make_pair(w, h)), icon);
  }
  return icon;
}

// A shared icon stays live, because g_shared goes on handing out its handle, yet the call still
// reports TRUE. The handle is only looked up, so an unknown one gives FALSE.
BOOL Destroy(HICON icon) {
  std::lock_guard lock(g_mutex);
  auto it = g_icons.find(icon);
  if (it == g_icons.end()) return FALSE;
  if (!it->second->shared) g_icons.erase(it);
  return TRUE;
}

// A copy of the live icon's data.
std::optional<IconObj> Icon(HICON icon) {
  std::lock_guard lock(g_mutex);
  auto it = g_icons.find(icon);
  if (it == g_icons.end()) return std::nullopt;
  return *it->second;
}

// The picture's ink for the embossed look: opaque pixels that are not white.
bool Ink(QRgb p) { return qAlpha(p) >= 128 && (p & 0xFFFFFFu) != 0xFFFFFFu; }

// Draws one picture pixel per device pixel, with (dx, dy) in device coordinates. Embossed, the
// picture serves as a stencil for `ink`; otherwise its own colours are blended. The clip test
// comes before the row pointer is formed, so pixels outside the clip are not touched.
void Blend(const plat::gdi::Drawing& d, int dx, int dy, const QImage& picture, bool embossed, std::uint32_t ink) {
  for (int y = 0; y < picture.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const int px = dx + x, py = dy + y;
      if (!d.clip.contains(px, py)) continue;
      std::uint32_t* out = d.c.row(py) + px;
      const QRgb p = src[x];
      if (embossed) {
        if (Ink(p)) *out = d.c.pixel(ink);
        continue;
      }
      const unsigned a = qAlpha(p);
      if (a == 0) continue;
      if (a == 255) {
        *out = d.c.pixel(0xFF000000u | (p & 0xFFFFFFu));
        continue;
      }
      // Mixes one colour channel; adding 127 rounds to nearest. With s = 10, a = 200 and t = 0,
      // 2000 + 127 over 255 gives 8, where plain truncation gives 7. The source must not be
      // premultiplied, or alpha would be applied twice.
      const auto mix = [&](int shift) {
        const unsigned s = (p >> shift) & 0xFFu, t = (*out >> shift) & 0xFFu;
        return ((s * a + t * (255 - a) + 127) / 255) << shift;
      };
      *out = d.c.pixel(0xFF000000u | mix(16) | mix(8) | mix(0));
    }
  }
}

}  // namespace

namespace plat {

void RegisterBitmapResource(HINSTANCE module, int id, const QImage& image) {
  Register(module, id, Kind::Bitmap, image, POINT{});
}

void RegisterIconResource(HINSTANCE module, int id, const QImage& image) {
  Register(module, id, Kind::Icon, image, POINT{image.width() / 2, image.height() / 2});
}

void RegisterCursorResource(HINSTANCE module, int id, const QImage& image, POINT hotSpot) {
  Register(module, id, Kind::Cursor, image, hotSpot);
}

void UnregisterImageResource(HINSTANCE module, const char* type, int id) {
  const std::optional<Kind> kind = KindOfType(type);
  if (!kind) return;
  std::lock_guard lock(g_mutex);
  g_resources.erase(Key{Normal(module), *kind, NameKey(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)))});
}

bool HasImageResource(HINSTANCE module, const char* name, const char* type) {
  const std::optional<Kind> kind = KindOfType(type);
  return kind && Find(module, name, *kind).has_value();
}

// `hotSpot` may be null; it is left untouched when the handle is not live.
std::optional<QImage> IconImage(HICON icon, POINT* hotSpot) {
  std::optional<IconObj> obj = Icon(icon);
  if (!obj) return std::nullopt;
  if (hotSpot) *hotSpot = obj->hotSpot;
  return obj->image;
}

HANDLE LoadImageResource(HINSTANCE module, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (cx < 0 || cy < 0) return nullptr;
  switch (type) {
    case IMAGE_BITMAP: {
      std::optional<Picture> picture = Find(module, name, Kind::Bitmap);
      if (!picture) return nullptr;
      // A size of 0 keeps the picture's own. The RGB32 conversion below drops the alpha channel,
      // and `flags` has no effect on bitmaps.
      QImage image = Scaled(picture->image, cx ? cx : picture->image.width(), cy ? cy : picture->image.height());
      return CreateBitmapOnSurface(GdiSurface::Adopt(image.convertToFormat(QImage::Format_RGB32)));
    }
    case IMAGE_ICON:
      return LoadIconOrCursor(module, name, Kind::Icon, cx, cy, flags);
    case IMAGE_CURSOR:
      return LoadIconOrCursor(module, name, Kind::Cursor, cx, cy, flags);
    default:
      return nullptr;
  }
}

BOOL DrawPicture(HDC dc, int x, int y, const QImage& picture, bool embossed) {
  gdi::DcObj* obj = gdi::Dc(dc);
  if (!obj || picture.isNull()) return FALSE;
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  gdi::Drawing d(obj);
  // Only the corner goes through the context's mapping; the picture itself is not stretched by it.
  const POINT at = d.dev(x, y);
  if (embossed) {
    // The highlight must go first: the shadow then covers it wherever the two overlap, leaving a
    // light rim at the lower right.
    Blend(d, at.x + 1, at.y + 1, argb, true, ColorToPixel(GetSysColor(COLOR_3DHILIGHT)));
    Blend(d, at.x, at.y, argb, true, ColorToPixel(GetSysColor(COLOR_3DSHADOW)));
  } else {
    Blend(d, at.x, at.y, argb, false, 0);
  }
  return TRUE;
}

}  // namespace plat

HINSTANCE AfxFindResourceHandle(const char* name, const char* type) {
  const HINSTANCE program = plat::ProgramModule();
  if (plat::HasImageResource(program, name, type)) return program;
  std::vector<HINSTANCE> modules;
  {
    // Works from a copy, since HasImageResource locks g_mutex itself and would deadlock if called
    // inside this block.
    std::lock_guard lock(g_mutex);
    modules = g_modules;
  }
  for (HINSTANCE module : modules)
    if (plat::HasImageResource(module, name, type)) return module;
  return program;
}

HICON LoadIcon(HINSTANCE module, const char* name) {
  return static_cast<HICON>(plat::LoadImageResource(module, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP LoadBitmap(HINSTANCE module, const char* name) {
  return static_cast<HBITMAP>(plat::LoadImageResource(module, name, IMAGE_BITMAP, 0, 0, 0));
}

HBITMAP CreateMappedBitmap(HINSTANCE module, INT_PTR id, UINT, const COLORMAP* map, int mapCount) {
  std::optional<Picture> picture =
      Find(module, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id)), Kind::Bitmap);
  if (!picture) return nullptr;
  QImage image = picture->image.convertToFormat(QImage::Format_RGB32);
  // Without a map the loop is skipped and the plain picture is returned. scanLine detaches the
  // image from the registered one, which keeps its colours.
  for (int y = 0; map && mapCount > 0 && y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      for (int i = 0; i < mapCount; ++i)
        if (plat::PixelToColor(row[x]) == (map[i].from & 0xFFFFFFu)) {
          // Stopping at the first match keeps a new colour from being mapped again, so a map can
          // swap two colours: A to B and B to A.
          row[x] = plat::ColorToPixel(map[i].to);
          break;
        }
  }
  return plat::CreateBitmapOnSurface(plat::GdiSurface::Adopt(std::move(image)));
}

BOOL DestroyIcon(HICON icon) { return Destroy(icon); }
BOOL DestroyCursor(HCURSOR cursor) { return Destroy(cursor); }

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  std::optional<IconObj> obj = Icon(icon);
  if (!obj || !info) return FALSE;
  const int w = obj->image.width(), h = obj->image.height();
  // For w = 33 this is 48 / 16 * 2 = 6 bytes.
  const int maskRow = (w + 15) / 16 * 2;  // bytes, rows padded to 16 bits
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(h), 0);
  std::vector<std::uint32_t> colour(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(obj->image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const bool opaque = qAlpha(src[x]) >= 128;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1 of its row. Alpha is cut
      // at 128, as the mask has no partial transparency.
      if (!opaque) mask[static_cast<std::size_t>(y * maskRow + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      colour[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
          opaque ? (src[x] & 0xFFFFFFu) : 0u;
    }
  }
  info->fIcon = obj->icon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(obj->hotSpot.x);
  info->yHotspot = static_cast<DWORD>(obj->hotSpot.y);
  info->hbmMask = CreateBitmap(w, h, 1, 1, mask.data());
  info->hbmColor = CreateBitmap(w, h, 1, 32, colour.data());
  return TRUE;
}

// The size the icon was loaded at does not matter: a 48-pixel icon is scaled to 32 here.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  std::optional<IconObj> obj = Icon(icon);
  if (!obj) return FALSE;
  return plat::DrawPicture(dc, x, y, Scaled(obj->image, kSystemIconSize, kSystemIconSize), false);
}
