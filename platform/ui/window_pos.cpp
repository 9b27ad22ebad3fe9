/*
 * Keeps each window's position in its record and works out screen positions on demand. Origin adds
 * up the records along the parent chain, and GetWindowRect and both point conversions build on it.
 * SetWindowPos updates the record, notifies the window and then brings its host in line.
 * WindowFromPoint tests the resulting rectangles, first among top-level windows and then down
 * through the children.
 */
#include "platform/ui/window_pos.h"

#include "platform/ui/internal.h"

using namespace plat::ui;

namespace {

// The screen position of a window's client area.
bool Origin(HWND hwnd, POINT* origin) {
  if (OffGuiThread()) return OnGui([&] { return Origin(hwnd, origin); });
  *origin = POINT{0, 0};
  // Stops after the first window without WS_CHILD, whose position is already in screen
  // coordinates. A child at (40, 30) in a child at (30, 20) of a window at (3000, 2000) gives
  // (3070, 2050).
  for (HWND w = hwnd; w; w = (Style(w) & WS_CHILD) ? GetParent(w) : nullptr) {
    UiWindow* record = Record(w);
    if (!record) return false;
    origin->x += record->x;
    origin->y += record->y;
  }
  return true;
}

}  // namespace

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (OffGuiThread()) return OnGui([&] { return SetWindowPos(hwnd, insertAfter, x, y, width, height, flags); });
  UiWindow* record = Record(hwnd);
  if (!record) return FALSE;
  // WM_MOVE is sent only for a real change, and after the record is updated, so a handler that
  // asks for the position gets the new one.
  if (!(flags & SWP_NOMOVE) && (record->x != x || record->y != y)) {
    record->x = x;
    record->y = y;
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  if (!(flags & SWP_NOSIZE)) SetClientSize(hwnd, width, height);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  // A window that is placed is shown by a host from now on.
  plat::HostOf(hwnd);
  SyncHost(hwnd);
  if (!(flags & SWP_NOZORDER))
    if (plat::HostWidget* host = plat::ExistingHostOf(hwnd)) host->raise();
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  POINT origin;
  RECT client;
  if (!rect || !GetClientRect(hwnd, &client) || !Origin(hwnd, &origin)) return FALSE;
  *rect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  POINT origin;
  if (!point || !Origin(hwnd, &origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  POINT origin;
  if (!point || !Origin(hwnd, &origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

namespace {

// Left and top edges are inside, right and bottom outside, so windows that touch never both claim
// a point.
bool Holds(HWND hwnd, POINT point) {
  RECT r{};
  return IsWindowVisible(hwnd) && GetWindowRect(hwnd, &r) && point.x >= r.left && point.x < r.right &&
         point.y >= r.top && point.y < r.bottom;
}

struct PointSearch {
  POINT point;
  HWND found;
};

// The last enabled child of `parent` (children of children not counted)
// that holds the point, then the same inside it.
HWND DeepestAt(HWND parent, POINT point) {
  HWND hit = nullptr;
  // The loop runs to the end on purpose: a later sibling lies above an earlier one, so its hit
  // replaces the earlier hit.
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowEnabled(child) && Holds(child, point)) hit = child;
  return hit ? DeepestAt(hit, point) : parent;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  PointSearch search{point, nullptr};
  // The callback gets a single value, so the point and the result travel together through a
  // pointer to `search`. Returning FALSE ends the enumeration at the first match. Unlike children,
  // top-level windows are not tested for being enabled.
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<PointSearch*>(data);
        if (!Holds(hwnd, s->point)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found ? DeepestAt(search.found, point) : nullptr;
}
