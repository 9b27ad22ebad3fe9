// Control bars, the toolbar, and a frame window that docks them.
//
// A control bar is a child window that a frame places along one of its
// edges (docked) or in a small floating window of its own. The frame asks
// the bar for its size through CalcDynamicLayout with LM_ flags: docked at
// the top or bottom (LM_HORZDOCK), at the left or right (LM_VERTDOCK), or
// floating with a width (`length`).
//
// The toolbar's buttons all have one size; a separator takes kSeparator
// pixels across the row. Docked at the top or bottom it lays them out in
// one row, at the left or right in one column; floating it wraps them into
// rows no wider than the floating width. A floating layout committed with
// LM_COMMIT keeps its width as the most recently used one, which
// LM_MRUWIDTH wraps to. A click on a button sends WM_COMMAND with the
// button's id to the bar's owner (the frame).
#pragma once

#include <vector>

#include "gui/vgx_export.h"
#include "gui/wnd.h"

inline constexpr DWORD LM_STRETCH = 0x01;
inline constexpr DWORD LM_HORZ = 0x02;
inline constexpr DWORD LM_MRUWIDTH = 0x04;
inline constexpr DWORD LM_HORZDOCK = 0x08;
inline constexpr DWORD LM_VERTDOCK = 0x10;
inline constexpr DWORD LM_LENGTHY = 0x20;
inline constexpr DWORD LM_COMMIT = 0x40;

inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;

inline constexpr UINT ID_SEPARATOR = 0;

class VGX_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar() = default;
  ~CControlBar() override;

  virtual SIZE CalcDynamicLayout(int length, DWORD mode);
  BOOL IsFloating() const { return m_bFloating; }

  // Pixels left free around the bar's content.
  int m_cxLeftBorder = 2;
  int m_cxRightBorder = 2;
  int m_cyTopBorder = 2;
  int m_cyBottomBorder = 2;
  bool m_bFloating = false;
};

class VGX_API CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)

 public:
  static constexpr int kSeparator = 8;

  CToolBar() = default;
  ~CToolBar() override;

  BOOL Create(CWnd* parent, UINT id = AFX_IDW_TOOLBAR);
  // Ids of the buttons, ID_SEPARATOR for a separator.
  BOOL SetButtons(const UINT* ids, int count);
  void SetSizes(SIZE button);
  SIZE GetButtonSize() const { return m_sizeButton; }
  int GetCount() const { return static_cast<int>(m_buttons.size()); }
  UINT GetItemID(int index) const;
  // In the bar's client coordinates, as last laid out.
  void GetItemRect(int index, RECT* rect) const;
  // Whether a new row starts after the button, as last laid out.
  bool IsWrapped(int index) const;
  // The number of rows (columns when laid out as a column) last laid out.
  int GetRowCount() const;

  SIZE CalcDynamicLayout(int length, DWORD mode) override;

  int m_nMRUWidth = 32767;
  // Where button commands go: the window the bar was created in.
  HWND m_hWndOwner = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  struct Button {
    UINT id = 0;
    bool wrap = false;
    RECT rect{};
  };
  SIZE LayOutRows(int width);
  SIZE LayOutColumn();
  SIZE Bordered(SIZE content) const;
  int ButtonAt(POINT point) const;

  std::vector<Button> m_buttons;
  SIZE m_sizeButton{23, 22};
  bool m_bColumn = false;
};

// A frame window with dock bars on its four edges and floating windows
// for bars.
class VGX_API CFrameWnd : public CWnd {
 public:
  CFrameWnd() = default;
  ~CFrameWnd() override;

  BOOL Create(const char* title, int width, int height);
  // Docks the bar on the side of the dock bar id (AFX_IDW_DOCKBAR_*): the
  // bar is laid out for that side and placed along it.
  void DockControlBar(CControlBar* bar, UINT dockBarId = AFX_IDW_DOCKBAR_TOP);
  // Puts the bar into a floating window at the screen point, laid out to
  // `width` and committed.
  void FloatControlBar(CControlBar* bar, POINT point, int width);
  // Lays the docked bars out again along the edges.
  void RecalcLayout();
  // The floating window of a bar, or null.
  HWND FloatingWindowOf(const CControlBar* bar) const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  struct Docked {
    CControlBar* bar;
    UINT side;
  };
  struct Floating {
    CControlBar* bar;
    HWND window;
  };
  void Undock(CControlBar* bar);
  std::vector<Docked> m_docked;
  std::vector<Floating> m_floating;
};
