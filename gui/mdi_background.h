// The background of a window it subclasses (in practice a main frame's
// client area): a solid colour, or a picture from a BMP file tiled,
// centred, stretched or placed at an origin. With automatic save and
// restore the settings go to the application profile (section
// "Main Background") when the window is destroyed and come back when it is
// subclassed.
#pragma once

#include "gui/gdi_objects.h"
#include "gui/vgx_export.h"
#include "gui/wnd.h"
#include "platform/base/cstring.h"
#include "platform/gdi/icon.h"

class VGX_API CMDIBackground : public CWnd {
 public:
  // Of int: the profile may hold any number, painted as the colour alone.
  enum DisplayModesEnum : int { Tile = 0, Center = 1, Stretch = 2, Origin = 3 };

  CMDIBackground();
  ~CMDIBackground() override;

  // Loads the picture from a BMP file (flags | LR_LOADFROMFILE). FALSE, and
  // nothing changes, when it does not load.
  BOOL SetBitmap(const char* fileName, UINT flags);
  // The bitmap resource `resourceId` of the module that holds it, its
  // colours changed by the map when one is given. The current picture goes
  // first; FALSE when the resource does not load (no picture then). The
  // file name stays.
  BOOL SetBitmap(UINT resourceId, COLORMAP* map, int mapCount);
  BOOL SetBitmap(UINT resourceId, UINT unused);
  void SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_crBk; }
  void SetDisplayMode(DisplayModesEnum mode);
  DisplayModesEnum GetDisplayMode() const { return m_eMode; }
  // Repaints only when `redraw` is exactly TRUE.
  void SetOrigin(int x, int y, BOOL redraw);
  void SetOrigin(const POINT& origin, BOOL redraw) { SetOrigin(origin.x, origin.y, redraw); }
  const POINT& GetOrigin() const { return m_ptOrigin; }
  const SIZE& GetImageSize() const { return m_szImage; }
  const CString& GetFileName() const { return m_strFileName; }
  void SetAutoSaveRestore(BOOL on) { m_bAutoSaveRestore = on; }
  BOOL GetAutoSaveRestore() const { return m_bAutoSaveRestore; }

  void SaveState();
  void RestoreState();
  // Origin, size and mode to zero, the workspace colour, no picture. The
  // file name stays, so a later SaveState still writes it.
  void Reset();

 protected:
  void PreSubclassWindow() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  void InvalidateIfExists();
  // Takes a loaded resource picture (or none): size, repaint, result.
  BOOL TakeResourceBitmap(HBITMAP bitmap);
  // The picture over a filled off-screen copy of the client area at `at`.
  void PaintPlaced(CDC& dc, CDC& picture, const RECT& client, POINT at);

  CBitmap m_bitmap;
  CBrush m_brush;
  COLORREF m_crBk = 0;
  BOOL m_bAutoSaveRestore = FALSE;
  CString m_strFileName;
  POINT m_ptOrigin{};
  SIZE m_szImage{};
  DisplayModesEnum m_eMode = Tile;
};
