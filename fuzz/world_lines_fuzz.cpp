// World line files: the input is drawn as a world line file into an image
// window, over a geographic view beyond the poles and over a UTM zone, with
// a buffer small enough that long lines go in several chunks.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "geodesy/projection.h"
#include "gis/display/image_window.h"
#include "gis/display/world_lines.h"
#include "platform/messages/window.h"

namespace {

// One image window for the whole run.
IMAGE_CONTEXT* Window() {
  static IMAGE_CONTEXT* ctx = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WorldLinesFuzz";
    RegisterClass(&wc);
    HWND h = CreateWindow("WorldLinesFuzz", "", 0, 0, 0, 160, 120, nullptr, nullptr, nullptr, nullptr);
    Image_Create(h, 8);
    return Image_Get_Context(h);
  }();
  return ctx;
}

void SetView(IMAGE_CONTEXT* c, double xmin, double xmax, double ymin, double ymax) {
  c->view_xmin = xmin, c->view_xmax = xmax, c->view_px = (xmax - xmin) / 159;
  c->view_ymin = ymin, c->view_ymax = ymax, c->view_py = (ymax - ymin) / 119;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LLNE_PARAMS fwd, inv;
  static const bool prepared = [] {
    GEO_REC utm;
    std::memset(&utm, 0, sizeof utm);
    utm.geo_proj_type = 2, utm.geo_proj_code = 3503, utm.geo_zone = 31;
    return LL_NE_DATA(&utm, &fwd, &inv) == 0;
  }();
  IMAGE_CONTEXT* ctx = Window();
  if (ctx == nullptr || !prepared) return 0;
  const std::string path = fuzz::WriteInput("world.wdb", data, size);
  alignas(8) static unsigned char buf[64];
  SetView(ctx, -200, 200, -100, 100);
  WDB_DRAW(ctx, nullptr, nullptr, 1, 0xFFFFFF, path.c_str(), buf, sizeof buf);
  SetView(ctx, 200000, 800000, 5000000, 6000000);
  WDB_DRAW(ctx, &fwd, &inv, 2, 0xFFFFFF, path.c_str(), buf, sizeof buf);
  return 0;
}
