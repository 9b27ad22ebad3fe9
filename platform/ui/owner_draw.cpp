// Owner drawing of controls: the owner draws an item with WM_DRAWITEM into
// the control's screen image, and the control shows that image.
#include <QPainter>

#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/controls.h"
#include "platform/ui/internal.h"
#include "platform/ui/menu.h"  // MEASUREITEMSTRUCT

namespace plat::ui {

void DrawOwnerItem(HWND control, UINT type, UINT itemId, UINT action, UINT state, const RECT& rect, ULONG_PTR data) {
  const std::shared_ptr<GdiSurface> surface = WindowScreenImage(control, true);
  if (!surface) return;
  HDC dc = CreateSurfaceDC(surface);
  if (!dc) return;
  const UINT id = static_cast<UINT>(GetDlgCtrlID(control));
  // The structure lives on this stack frame and the DC is deleted right after the notification, so
  // the owner must finish drawing while handling the message and keep neither.
  DRAWITEMSTRUCT draw{type, id, itemId, action, state, control, dc, rect, data};
  Notify(control, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&draw));
  DeleteDC(dc);
}

void ShowOwnerDrawing(HWND control, QPainter& painter, const QRect& area) {
  const std::shared_ptr<GdiSurface> surface = WindowScreenImage(control, false);
  if (!surface) return;
  // The surface's mutex stays held until the image has been painted. The area serves as both
  // source and target, so widget and image coordinates must match.
  std::lock_guard lock(surface->mutex());
  painter.drawImage(area.topLeft(), surface->image(), area);
}

void ShowOwnerDrawing(HWND control, QWidget* widget, const QRect& area) {
  QPainter painter(widget);
  ShowOwnerDrawing(control, painter, area);
}

UINT MeasureOwnerItem(HWND control, UINT type, UINT itemId, ULONG_PTR data, UINT height) {
  const UINT id = static_cast<UINT>(GetDlgCtrlID(control));
  RECT client{};
  GetClientRect(control, &client);
  // The width starts as the client width and the height as the caller's default. An owner that
  // leaves itemHeight alone therefore gets that default back; a changed width is ignored.
  MEASUREITEMSTRUCT measure{type, id, itemId, static_cast<UINT>(client.right), height, data};
  Notify(control, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure));
  return measure.itemHeight;
}

}  // namespace plat::ui
