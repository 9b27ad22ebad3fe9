// Interactive view tools: zoom in and out about a click, show a dragged
// rectangle, pan by a drag.
#include "gis/display/view_tools.h"

#include <algorithm>

#include "gis/display/image_window.h"
#include "gis/display/src/tool_support.h"

using krv::tools::ClickPoint;
using krv::tools::MapPoint;
using krv::tools::Pixel;
using krv::tools::ToMap;

namespace {

// Centres the view on the clicked point with the pixel size times factor.
int ZoomBy(HWND hwnd, const CDWordArray* clicks, double factor) {
  const Pixel p = ClickPoint(clicks, 0);
  const IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  MapPoint m;
  if (ctx == nullptr || ToMap(hwnd, p, &m) < 0) return 0;
  Image_Zoom(hwnd, m.x, m.y, ctx->view_px * factor);
  return 0;
}

}  // namespace

int ZoomIn(HWND hwnd, int, CDWordArray* clicks, void*) { return ZoomBy(hwnd, clicks, 0.5); }

int ZoomOut(HWND hwnd, int, CDWordArray* clicks, void*) { return ZoomBy(hwnd, clicks, 2.0); }

int Window(HWND hwnd, int, CDWordArray* clicks, void*) {
  const Pixel p0 = ClickPoint(clicks, 0);
  const Pixel p1 = ClickPoint(clicks, 1);
  MapPoint a, b;
  if (ToMap(hwnd, p0, &a) < 0 || ToMap(hwnd, p1, &b) < 0) return 0;
  Image_Win(hwnd, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
  return 0;
}

int Pan(HWND hwnd, int, CDWordArray* clicks, void*) {
  const Pixel p0 = ClickPoint(clicks, 0);
  const Pixel p1 = ClickPoint(clicks, 1);
  MapPoint from, to;
  if (ToMap(hwnd, p0, &from) < 0 || ToMap(hwnd, p1, &to) < 0) return 0;
  Image_Pan(hwnd, from.x - to.x, from.y - to.y);
  return 0;
}
