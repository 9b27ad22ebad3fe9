// Raster layers drawn and queried: the first input byte picks the file's
// kind (bit 0: KIF or QAF), the channel (bit 1) and the work buffer (bits
// 2-3: 64 KB as the layer renderer passes it, or a few samples so that rows
// go in pieces); the rest is the file. It becomes a GIS layer when
// identification takes it, is drawn into a small 8-bit image window over
// views taken from its header (its whole extent, its top left corner zoomed
// in, the first tile record of a tiled file), whole and inside a map
// rectangle, and its values are queried under pixels and at map points.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gis/display/gis_layers.h"
#include "gis/display/image_window.h"
#include "gis/display/qaf_render.h"
#include "gis/display/raster_render.h"
#include "gis/display/value_query.h"
#include "platform/messages/window.h"

namespace {

constexpr int kWidth = 48, kHeight = 32;

HWND HostWindow() {
  static HWND h = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RasterRenderFuzz";
    RegisterClass(&wc);
    return CreateWindow("RasterRenderFuzz", "", 0, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  }();
  return h;
}

template <class T>
T At(const std::uint8_t* file, std::size_t size, std::size_t at) {
  T v{};
  if (at + sizeof v <= size) std::memcpy(&v, file + at, sizeof v);
  return v;
}

// A view: left x, top y and pixel sizes.
struct View {
  double xmin, ymax, px, py;
};

void SetView(IMAGE_CONTEXT* ctx, const View& v) {
  ctx->view_xmin = v.xmin, ctx->view_px = v.px, ctx->view_xmax = v.xmin + (kWidth - 1) * v.px;
  ctx->view_ymax = v.ymax, ctx->view_py = v.py, ctx->view_ymin = v.ymax - (kHeight - 1) * v.py;
}

// The map rectangle of cells c0..c1, r0..r1 of the file's grid (coordinate
// kind 0: cells 1 wide, numbered from the origin) filling the window, and
// its top left corner three pixels a cell.
void ViewsOf(const std::uint8_t* file, std::size_t size, bool georeferenced, double c0, double c1, double r0,
             double r1, std::vector<View>& out) {
  double ox = 0, oy = 0, cx = 1, cy = 1;
  if (georeferenced) {
    ox = At<double>(file, size, 56), oy = At<double>(file, size, 64);
    cx = At<double>(file, size, 72), cy = At<double>(file, size, 80);
  }
  const double left = ox + c0 * cx - cx / 2, right = ox + c1 * cx + cx / 2;
  const double top = oy - r0 * cy + cy / 2, bottom = oy - r1 * cy - cy / 2;
  const View whole{left, top, (right - left) / (kWidth - 1), (top - bottom) / (kHeight - 1)};
  const View corner{left + cx / 6, top - cy / 6, cx / 3, cy / 3};
  for (const View& v : {whole, corner}) {
    if (std::isfinite(v.xmin) && std::isfinite(v.ymax) && v.px > 0 && v.py > 0 && std::isfinite(v.px) &&
        std::isfinite(v.py)) {
      out.push_back(v);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool gis = GIS_Create(nullptr) == 0;
  if (!gis || size < 1) return 0;
  const bool qaf = (data[0] & 1) != 0;
  const int channel = 1 + (data[0] >> 1 & 1);
  const int work_bytes = (data[0] >> 2 & 3) == 0 ? 65536 : 16 * (data[0] >> 2 & 3);
  const std::uint8_t* file = data + 1;
  const std::size_t file_size = size - 1;
  const std::string path = fuzz::WriteInput(qaf ? "map.QAF" : "map.ZRB_QIF", file, file_size);

  // Views over the extent the header declares and, for a tiled KIF file,
  // over its first tile record.
  std::vector<View> views;
  const bool georeferenced = qaf ? At<std::int16_t>(file, file_size, 216) != 0 : file_size > 216 && file[216] != 0;
  ViewsOf(file, file_size, georeferenced, At<std::int32_t>(file, file_size, 32), At<std::int32_t>(file, file_size, 36),
          At<std::int32_t>(file, file_size, 40), At<std::int32_t>(file, file_size, 44), views);
  if (!qaf && At<std::int32_t>(file, file_size, 224) == 0) {
    const auto tile = static_cast<std::size_t>(At<std::uint32_t>(file, file_size, 220));
    if (tile < file_size) {
      ViewsOf(file, file_size, georeferenced, At<std::int32_t>(file, file_size, tile),
              At<std::int32_t>(file, file_size, tile + 4), At<std::int32_t>(file, file_size, tile + 8),
              At<std::int32_t>(file, file_size, tile + 12), views);
    }
  }

  HWND hwnd = HostWindow();
  if (Image_Create(hwnd, 8) != 0) return 0;
  IMAGE_CONTEXT* ctx = Image_Get_Context(hwnd);
  const bool layer = GIS_Insert("map", path.c_str(), channel) > 0;
  alignas(8) static unsigned char work[65536];
  for (const View& v : views) {
    SetView(ctx, v);
    if (qaf) {
      QAF_DISP(ctx, 1, path.c_str(), channel, 0, work, work_bytes);
    } else {
      KIF_DISP_EXT(ctx, 1, path.c_str(), channel, 0, work, work_bytes, 0, 0, 0, 0);
      // The middle half of the view as the rectangle.
      const double w = (kWidth - 1) * v.px, h = (kHeight - 1) * v.py;
      KIF_DISP_EXT(ctx, 1, path.c_str(), channel, 0, work, work_bytes, v.xmin + w / 4, v.xmin + 3 * w / 4,
                   v.ymax - 3 * h / 4, v.ymax - h / 4);
    }
    // Values under pixels and at their map points.
    static const int kPoints[][2] = {{0, 0}, {kWidth / 2, kHeight / 2}, {kWidth - 1, kHeight - 2}};
    for (const int* pt : kPoints) {
      PIXEL_VALUE value;
      Image_Get_Value(&value, ctx, pt[0], pt[1]);
      if (!layer) continue;
      static GIS_ENTRY hits[GIS_MAX_ENTRIES];
      int count = 0;
      GIS_Image_Pierce(hits, &count, ctx, pt, 0);
      double map[2];
      int out[1];
      if (Client_2_Map(hwnd, map, pt) == 0) GIS_Pierce(out, 1, "map", map[0], map[1], 0);
    }
  }
  Image_Destroy(hwnd);
  if (layer) GIS_Delete("map");
  return 0;
}
