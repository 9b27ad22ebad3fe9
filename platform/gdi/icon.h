// Icons, cursors and bitmaps as module resources.
//
// A module registers its pictures in code, by id, as it registers its
// dialog templates and string tables; LoadImage (without LR_LOADFROMFILE),
// LoadIcon and LoadBitmap then find them by module and id. A null module
// stands for the program. An icon or cursor is a picture with an alpha
// channel and a hot spot (an icon's lies at its middle); drawing one blends
// it over what is there.
#pragma once

#include <optional>

#include <QImage>

#include "platform/gdi/gdi_types.h"

// Resource types (as integer names).
inline const char* const RT_CURSOR = reinterpret_cast<const char*>(1);
inline const char* const RT_BITMAP = reinterpret_cast<const char*>(2);
inline const char* const RT_ICON = reinterpret_cast<const char*>(3);
inline const char* const RT_GROUP_CURSOR = reinterpret_cast<const char*>(12);
inline const char* const RT_GROUP_ICON = reinterpret_cast<const char*>(14);

inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_SHARED = 0x8000;

// The system icon and cursor size (SM_CXICON / SM_CYICON, SM_CXCURSOR /
// SM_CYCURSOR).
inline constexpr int kSystemIconSize = 32;

struct ICONINFO {
  BOOL fIcon;  // TRUE for an icon, FALSE for a cursor
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;   // monochrome, 1 where the picture is transparent
  HBITMAP hbmColor;  // 32 bits, black where the picture is transparent
};

namespace plat {

// Registering a picture under an id that the module already uses for that
// kind replaces it. Icons and cursors keep the image's alpha channel.
void RegisterBitmapResource(HINSTANCE module, int id, const QImage& image);
void RegisterIconResource(HINSTANCE module, int id, const QImage& image);
void RegisterCursorResource(HINSTANCE module, int id, const QImage& image, POINT hotSpot);
void UnregisterImageResource(HINSTANCE module, const char* type, int id);

// True when the module has a picture of that type (RT_BITMAP,
// RT_GROUP_ICON or RT_GROUP_CURSOR; RT_ICON and RT_CURSOR count as the
// group types) under the name.
bool HasImageResource(HINSTANCE module, const char* name, const char* type);

// The picture of a live icon or cursor (ARGB32) and its hot spot.
std::optional<QImage> IconImage(HICON icon, POINT* hotSpot);

// LoadImage without LR_LOADFROMFILE: IMAGE_BITMAP, IMAGE_ICON or
// IMAGE_CURSOR of the module. A width or height of 0 keeps the picture's
// own, unless LR_DEFAULTSIZE asks for the system icon size (icons and
// cursors); other sizes scale it (nearest pixel). Icons and cursors loaded
// with LR_SHARED are made once per module and id and never destroyed.
HANDLE LoadImageResource(HINSTANCE module, const char* name, UINT type, int cx, int cy, UINT flags);

// Draws a picture (ARGB32) with its top-left corner at (x, y), blended by
// its alpha channel. Embossed, the picture's ink (its pixels that are
// neither transparent nor white) is drawn in the 3-D highlight colour one
// pixel down and right, then in the 3-D shadow colour in place: the look of
// a disabled control.
BOOL DrawPicture(HDC dc, int x, int y, const QImage& picture, bool embossed);

}  // namespace plat

// The module that holds the resource: the program when it has it, else the
// first other module that registered one of that name and type; the
// program when none has it.
HINSTANCE AfxFindResourceHandle(const char* name, const char* type);

// The icon at the system icon size (shared: not to be destroyed); null
// when the module has no such icon.
HICON LoadIcon(HINSTANCE module, const char* name);
// The bitmap at its own size (deleted with DeleteObject); null when missing.
HBITMAP LoadBitmap(HINSTANCE module, const char* name);
// FALSE for a handle that is not a live icon (cursor). Shared ones stay.
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
struct COLORMAP {
  COLORREF from;
  COLORREF to;
};
// The bitmap resource with every pixel of a `from` colour of the map made
// its `to` colour (the first entry that matches wins); null when missing.
// The flags are not used.
HBITMAP CreateMappedBitmap(HINSTANCE module, INT_PTR id, UINT flags, const COLORMAP* map, int mapCount);
// The caller deletes the two bitmaps.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Draws the icon at the system icon size with its top-left corner at
// (x, y), blended by its alpha channel.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
