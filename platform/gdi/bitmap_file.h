// Bitmaps from BMP files.
//
// Uncompressed files of 1, 4, 8, 24 and 32 bits per pixel, bottom-up or
// top-down. Every size, offset and colour count is checked against the file
// before a pixel is read; anything that does not fit fails. Pixel indexes
// beyond the colour table read as black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QImage>

#include "platform/gdi/gdi_types.h"

// (IMAGE_BITMAP is in gdi_types.h.)
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;

// A bitmap from a file (IMAGE_BITMAP with LR_LOADFROMFILE; the instance is
// not used). Without LR_LOADFROMFILE: a picture of the module's resources
// (see icon.h). LR_LOADMAP3DCOLORS replaces the greys 128, 192 and 223 of the
// colour table with the 3-D shadow, face and light colours. A width or
// height other than 0 scales the picture to it (nearest pixel). Null when
// the file is missing or not a bitmap this reader takes; the result is an
// HBITMAP, deleted with DeleteObject.
HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);

namespace plat {

// The picture of a BMP file's bytes (RGB32), or nothing.
std::optional<QImage> DecodeBmp(const std::uint8_t* data, std::size_t size, bool map3dColours);

}  // namespace plat
