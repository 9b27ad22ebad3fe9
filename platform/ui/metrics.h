// System measures, sunken and raised edges, and window placement.
//
// GetSystemMetrics answers the sizes the kit lays out with: the width of a
// vertical scroll bar and the height of a horizontal one (the extent the
// shown scroll bars have), the width of a menu check mark and the icon and
// cursor size (32 x 32). DrawEdge draws
// the two-pixel three-dimensional borders of controls in the system colours.
// GetWindowPlacement reports whether a window is maximised (WS_MAXIMIZE, see
// ShowWindow) and where it is.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/messages/msg_types.h"

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;

// 0 for a measure this system does not know.
int GetSystemMetrics(int index);

inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;

inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_ADJUST = 0x2000;

// The outer line lies on the rectangle's border, the inner one inside it.
// A sunken line is dark at the top and left and light at the bottom and
// right, a raised one the other way round. With BF_ADJUST the rectangle
// shrinks by the lines drawn.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;  // SW_SHOWMAXIMIZED, SW_SHOWNORMAL or SW_HIDE
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;  // the window rectangle
};

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL IsZoomed(HWND hwnd);
