// Repainting a window at once.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/messages/msg_types.h"

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;

// RDW_INVALIDATE asks for a repaint as InvalidateRect does; RDW_VALIDATE
// drops a repaint that is due. RDW_UPDATENOW then paints the window before
// returning: a repaint that is due (asked for now or before) is sent as one
// WM_PAINT and is no longer due afterwards. The rectangle and region are
// accepted; the whole window repaints.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
