// The process-wide tables of the display engine. They are zero when the
// library has been loaded; the start-up below also lets STOPIT reach the
// escape byte of an image window.
#include <cstring>

#include "gis/core/progress.h"
#include "gis/display/gis_records.h"
#include "gis/display/src/display_internal.h"

extern "C" {
KRV_API GIS_HEAD GIS_Header;
KRV_API GIS_ENTRY GIS_Entry_Table[GIS_MAX_ENTRIES];
KRV_API GEO_REC GIS_GeoRec;
KRV_API LLNE_PARAMS GIS_Proj_Blocks[2];
KRV_API ASSET_TABLE Asset_Table;
KRV_API IMAGE_CONTEXT Image_Context_Table[IMAGE_MAX_WINDOWS];
}

namespace {

COLORREF g_background = 0;

unsigned char* EscapeByteOf(IMAGE_CONTEXT* ctx) { return ctx != nullptr ? &ctx->escape : nullptr; }

struct DisplayStartup {
  DisplayStartup() {
    std::memset(&Asset_Table, 0, sizeof Asset_Table);
    std::memset(Image_Context_Table, 0, sizeof Image_Context_Table);
    std::memset(GIS_Entry_Table, 0, sizeof GIS_Entry_Table);
    std::memset(&GIS_Header, 0, sizeof GIS_Header);
    krv::SetImageEscapeByteFn(&EscapeByteOf);
  }
};

const DisplayStartup g_startup;

}  // namespace

namespace krv::display {

IMAGE_CONTEXT* FindContext(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (IMAGE_CONTEXT& ctx : Image_Context_Table)
    if (ctx.hwnd != nullptr && ctx.hwnd == hwnd) return &ctx;
  return nullptr;
}

COLORREF& ImageBackgroundColor() { return g_background; }

}  // namespace krv::display
