// Colour words and system colours.
//
// The suite's colour word is the COLORREF, 0x00BBGGRR. Surfaces hold Qt's
// 0xAARRGGBB order; ColorToPixel and PixelToColor are the only conversion
// between the two.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

namespace plat {

inline constexpr std::uint32_t ColorToPixel(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr COLORREF PixelToColor(std::uint32_t p) {
  return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

}  // namespace plat

// System colours: the fixed colours of the classic light scheme (0 for an
// unknown index), unless an installed source answers the index (the user
// interface layer answers the button face from the application's palette).
COLORREF GetSysColor(int index);

namespace plat {

// Sets *colour and returns true for the indexes it answers.
using SysColorSource = bool (*)(int index, COLORREF* colour);
// Installs the source of GetSysColor (nullptr: none); returns the previous one.
SysColorSource SetSysColorSource(SysColorSource source);

}  // namespace plat
