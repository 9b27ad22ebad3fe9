// What windows look like as the user interface shows them: the colours of
// the application's palette and of a window's host, and a picture of a
// window.
#pragma once

#include "platform/base/win_types.h"
#include "platform/gdi/gdi_types.h"

namespace plat {

// Makes GetSysColor answer the button face (COLOR_BTNFACE, the dialog
// background) with the window colour of the application's palette; other
// indexes keep their fixed colours. QtPlatformApp turns it on when it is
// made and off when it ends; call on the GUI thread. Other threads get the
// colour that the GUI thread read last.
void UsePaletteSysColors(bool on);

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
