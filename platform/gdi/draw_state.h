// Drawing a picture or a text in a state (normal or the embossed look of a
// disabled control), and the frames of standard controls.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/icon.h"

using DRAWSTATEPROC = BOOL (*)(HDC dc, LPARAM data, WPARAM extra, int cx, int cy);

inline constexpr UINT DST_COMPLEX = 0x0000;
inline constexpr UINT DST_TEXT = 0x0001;
inline constexpr UINT DST_PREFIXTEXT = 0x0002;
inline constexpr UINT DST_ICON = 0x0003;
inline constexpr UINT DST_BITMAP = 0x0004;
inline constexpr UINT DSS_NORMAL = 0x0000;
inline constexpr UINT DSS_DISABLED = 0x0020;

// Draws at (x, y) what `flags` names: DST_TEXT / DST_PREFIXTEXT the text
// at `data` (`extra` bytes, 0: up to its end) in the context's font and
// text colour without a background, in the rectangle cx x cy (0: the
// measured size), words wrapped as DrawText does, with DST_PREFIXTEXT an
// ampersand underlining the next character; DST_ICON the icon `data` and
// DST_BITMAP the bitmap `data`, at their own size and cut to cx x cy (0:
// not cut);
// DST_COMPLEX calls `proc` with the origin moved to (x, y). DSS_DISABLED
// draws texts, icons and bitmaps embossed (see plat::DrawPicture). The
// brush is not used.
BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM extra, int x, int y, int cx, int cy,
               UINT flags);

inline constexpr UINT DFC_BUTTON = 4;
inline constexpr UINT DFCS_BUTTONCHECK = 0x0000;
inline constexpr UINT DFCS_BUTTONPUSH = 0x0010;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_FLAT = 0x4000;

// Buttons (DFC_BUTTON) over the whole rectangle: a check box is the
// window colour inside a frame, a push button the button face inside one.
// The frame is a one-pixel line in the 3-D shadow colour with DFCS_FLAT,
// otherwise the two-pixel edge of the control (a check box and a pushed
// button sunken, a push button raised). No check mark is drawn. Other kinds
// are not drawn (FALSE).
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);
