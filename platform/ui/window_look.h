// What windows look like as the user interface shows them: the colours of
// the application's palette and of a window's host, and a picture of a
// window.
#pragma once

#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

namespace plat {

// The system colour source that QtPlatformApp installs (SetSysColorSource):
// the button face (COLOR_BTNFACE, the dialog background) is the window
// colour of the application's palette; other indexes keep their fixed
// colours.
bool PaletteSysColor(int index, COLORREF* colour);

// The background colour that the window's host shows (its palette's window
// colour); CLR_INVALID when the window has no host.
COLORREF HostBackgroundColor(HWND hwnd);

// Makes the window's host fill its background with that colour: for the
// controls that are otherwise shown without one (check boxes, the empty
// parts of a tab control). False when the window has no host.
bool FillHostBackground(HWND hwnd);

// Saves what the window shows, its child windows included, as a picture
// file in the format that the name's extension gives; false when the window
// has no host or the file could not be written.
bool SaveWindowPicture(HWND hwnd, const char* path);

}  // namespace plat
