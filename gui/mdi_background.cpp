/*
 * Paints the client area of a subclassed window from stored state: a brush colour, an optional
 * bitmap with its size, a display mode and an origin. The setters change that state and invalidate
 * the window if it exists; OnPaint later reads it and picks the placement. Erasing is suppressed,
 * so painting itself has to supply the background. With automatic saving on, subclassing loads the
 * settings from the profile and destruction writes them back.
 */
#include "gui/mdi_background.h"

#include "gui/app.h"
#include "platform/gdi/bitmap_file.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/messages/window.h"
#include "platform/ui/dialog.h"  // MAKEINTRESOURCE

namespace {

constexpr const char* kSection = "Main Background";

}  // namespace

// Reset leaves the save flag alone, so it is set here. PreSubclassWindow tests it, so a caller who
// wants the settings restored must turn it on before subclassing.
CMDIBackground::CMDIBackground() {
  Reset();
  m_bAutoSaveRestore = FALSE;
}

CMDIBackground::~CMDIBackground() = default;

void CMDIBackground::InvalidateIfExists() {
  // Setters also run before there is a window, for example through Reset in the constructor.
  if (m_hWnd && ::IsWindow(m_hWnd)) Invalidate(TRUE);
}

BOOL CMDIBackground::SetBitmap(const char* fileName, UINT flags) {
  if (!fileName) return FALSE;
  // Loading comes before the old bitmap is deleted, so a failed load keeps the current picture.
  HANDLE loaded = LoadImage(nullptr, fileName, IMAGE_BITMAP, 0, 0, flags | LR_LOADFROMFILE);
  if (!loaded) return FALSE;
  m_bitmap.DeleteObject();
  m_bitmap.Attach(loaded);
  InvalidateIfExists();
  m_strFileName = fileName;
  BITMAP info{};
  m_bitmap.GetObject(sizeof info, &info);
  m_szImage = SIZE{info.bmWidth, info.bmHeight};
  return TRUE;
}

// Callers must have emptied m_bitmap first. The size is zeroed before the test, so a failed load
// does not leave the old picture's dimensions behind.
BOOL CMDIBackground::TakeResourceBitmap(HBITMAP bitmap) {
  m_szImage = SIZE{0, 0};
  if (bitmap) {
    m_bitmap.Attach(bitmap);
    BITMAP info{};
    m_bitmap.GetObject(sizeof info, &info);
    m_szImage = SIZE{info.bmWidth, info.bmHeight};
  }
  InvalidateIfExists();
  return bitmap ? TRUE : FALSE;
}

BOOL CMDIBackground::SetBitmap(UINT resourceId, COLORMAP* map, int mapCount) {
  m_bitmap.DeleteObject();
  const auto id = static_cast<int>(resourceId);
  const HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), RT_BITMAP);
  return TakeResourceBitmap(map ? CreateMappedBitmap(module, id, 0, map, mapCount)
                                : LoadBitmap(module, MAKEINTRESOURCE(id)));
}

BOOL CMDIBackground::SetBitmap(UINT resourceId, UINT) {
  m_bitmap.DeleteObject();
  const char* name = MAKEINTRESOURCE(static_cast<int>(resourceId));
  return TakeResourceBitmap(LoadBitmap(AfxFindResourceHandle(name, RT_BITMAP), name));
}

void CMDIBackground::SetBkColor(COLORREF colour) {
  m_crBk = colour;
  // The brush object has to be emptied before it can hold the new colour's brush.
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(colour);
  InvalidateIfExists();
}

void CMDIBackground::SetDisplayMode(DisplayModesEnum mode) {
  m_eMode = mode;
  InvalidateIfExists();
}

void CMDIBackground::SetOrigin(int x, int y, BOOL redraw) {
  m_ptOrigin = POINT{x, y};
  if (redraw == TRUE) InvalidateIfExists();
}

void CMDIBackground::SaveState() {
  CWinApp* app = GetCurrentApp();
  if (!app) return;
  app->WriteProfileInt(kSection, "DisplayMode", m_eMode);
  app->WriteProfileInt(kSection, "BkColor", static_cast<int>(m_crBk));
  // Only a file name is stored for the picture; a bitmap set from a resource is not recorded.
  app->WriteProfileString(kSection, "FileName", m_strFileName);
  app->WriteProfileInt(kSection, "OriginX", m_ptOrigin.x);
  app->WriteProfileInt(kSection, "OriginY", m_ptOrigin.y);
}

void CMDIBackground::RestoreState() {
  CWinApp* app = GetCurrentApp();
  if (!app) return;
  m_eMode = static_cast<DisplayModesEnum>(static_cast<int>(app->GetProfileInt(kSection, "DisplayMode", 0)));
  m_ptOrigin.x = static_cast<int>(app->GetProfileInt(kSection, "OriginX", 0));
  m_ptOrigin.y = static_cast<int>(app->GetProfileInt(kSection, "OriginY", 0));
  // Going through SetBkColor rebuilds the brush along with the stored colour.
  SetBkColor(app->GetProfileInt(kSection, "BkColor", static_cast<int>(GetSysColor(COLOR_APPWORKSPACE))));
  const CString fileName = app->GetProfileString(kSection, "FileName", "");
  // The flags of the earlier load are not in the profile, so restoring uses this fixed one.
  if (!fileName.IsEmpty()) SetBitmap(fileName, LR_LOADMAP3DCOLORS);
}

void CMDIBackground::Reset() {
  m_ptOrigin = POINT{0, 0};
  m_szImage = SIZE{0, 0};
  m_eMode = Tile;
  SetBkColor(GetSysColor(COLOR_APPWORKSPACE));
  m_bitmap.DeleteObject();
  InvalidateIfExists();
}

void CMDIBackground::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  if (m_bAutoSaveRestore == TRUE) RestoreState();
}

// TRUE tells Windows the background is done, which avoids a flash of colour before OnPaint draws.
BOOL CMDIBackground::OnEraseBkgnd(CDC*) { return TRUE; }

void CMDIBackground::OnSize(UINT type, int cx, int cy) {
  // Tiles are laid from the top left corner and stay put when the size changes, while a centred or
  // stretched picture depends on the whole client area.
  if (type != SIZE_MINIMIZED && m_eMode != Tile) Invalidate(TRUE);
  CWnd::OnSize(type, cx, cy);
}

void CMDIBackground::OnDestroy() {
  if (m_bAutoSaveRestore == TRUE) SaveState();
  CWnd::OnDestroy();
}

// Fill and picture are combined off-screen and copied in one step, so the bare colour never shows
// through as flicker.
void CMDIBackground::PaintPlaced(CDC& dc, CDC& picture, const RECT& client, POINT at) {
  CDC offscreen;
  CBitmap canvas;
  if (!offscreen.CreateCompatibleDC(&dc) || !canvas.CreateCompatibleBitmap(&dc, client.right, client.bottom)) return;
  const HGDIOBJ old = offscreen.SelectObject(canvas.m_hObject);
  offscreen.FillRect(&client, m_brush);
  offscreen.BitBlt(at.x, at.y, m_szImage.cx, m_szImage.cy, &picture, 0, 0, SRCCOPY);
  dc.BitBlt(0, 0, client.right, client.bottom, &offscreen, 0, 0, SRCCOPY);
  // canvas is destroyed before offscreen, and GDI does not delete a bitmap that is still selected
  // into a context.
  offscreen.SelectObject(old);
}

void CMDIBackground::OnPaint() {
  PAINTSTRUCT paint{};
  CDC dc(::BeginPaint(m_hWnd, &paint));
  RECT client{};
  GetClientRect(&client);
  if (!dc.m_hDC || !m_bitmap.m_hObject) {
    if (dc.m_hDC) dc.FillRect(&client, m_brush);
    ::EndPaint(m_hWnd, &paint);
    return;
  }
  CDC picture;
  picture.CreateCompatibleDC(&dc);
  const HGDIOBJ old = picture.SelectObject(m_bitmap.m_hObject);
  const int w = m_szImage.cx, h = m_szImage.cy;
  switch (m_eMode) {
    case Tile:
      // The tests on h and w stop a zero size from looping forever. A 100 pixel wide picture in a
      // 250 pixel client is drawn at x = 0, 100 and 200, the last one clipped.
      for (int y = 0; h > 0 && y < client.bottom; y += h)
        for (int x = 0; w > 0 && x < client.right; x += w) dc.BitBlt(x, y, w, h, &picture, 0, 0, SRCCOPY);
      break;
    case Center:
      // An 800 by 600 client and a 200 by 100 picture give (300, 250). A picture 1000 wide gives x
      // = -100, cropping 100 pixels on each side.
      PaintPlaced(dc, picture, client, POINT{(client.right - w) / 2, (client.bottom - h) / 2});
      break;
    case Origin:
      PaintPlaced(dc, picture, client, m_ptOrigin);
      break;
    case Stretch:
      // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would combine
      // them and darken a colour picture.
      SetStretchBltMode(dc.m_hDC, COLORONCOLOR);
      StretchBlt(dc.m_hDC, 0, 0, client.right, client.bottom, picture.m_hDC, 0, 0, w, h, SRCCOPY);
      break;
    default:  // a mode the profile may hold but no picture place: the colour alone
      dc.FillRect(&client, m_brush);
      break;
  }
  // Frees m_bitmap from this context, so that it can be deleted or selected again at the next
  // paint.
  picture.SelectObject(old);
  ::EndPaint(m_hWnd, &paint);
}
