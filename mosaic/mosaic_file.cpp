// Creating and opening mosaic files.
#include "mosaic/mosaic_file.h"


#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kifutil/kif_records.h"
#include "platform/base/file.h"
#include "platform/base/fixed_text.h"
#include "platform/base/msgbox.h"
#include "platform/base/trace.h"

namespace mosaic {
namespace {

constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

// Main header of a new side-scan mosaic; the cell limits and line length
// are the caller's.
KIF_HEAD NewHeader(double cell_x, double cell_y, std::int32_t product_flags, std::int32_t depth_range) {
  return kifutil::WorldGridHeader(cell_x, cell_y, 1, 1, 1, product_flags, depth_range);
}

// A new side-scan mosaic has one channel of one-byte samples (noted in the
// settings) and cells larger than 0; its header lies on the world grid of
// the settings' cell sizes.
bool StartSideScan(MOSAIC_SETUP* s, std::int32_t product_flags, std::int32_t depth_range, KIF_HEAD* h) {
  s->data_type = 1;
  s->bytes_per_sample = 1;
  s->n_channels = 1;
  if (!(s->cell_x > 0 && s->cell_y > 0)) return false;
  *h = NewHeader(s->cell_x, s->cell_y, product_flags, depth_range);
  return true;
}

// The channel block of a side-scan mosaic: stored value 0 is no data,
// painted cells hold 1 to 255, shown through an identity look-up table.
void FillSideScanBlock(KIF_CHAN_BLOCK* block) {
  std::memset(block, 0, sizeof *block);
  KIF_CHAN_HEAD& c = block->head;
  plat::CopyToField(c.kind_name, kSideScanKind);
  c.data_type = 1;
  c.bytes_per_sample = 1;
  c.scaled = 0;
  c.scale_offset = 0.0;
  c.scale_divisor = 1.0;
  c.valid_min = 1.0;
  c.valid_max = 255.0;
  c.value_class = 2;
  c.decimals = 0;
  for (auto& plane : block->lut) {
    for (int k = 0; k < 256; ++k) plane[k] = static_cast<std::int16_t>(k);
  }
  std::memset(block->comments, ' ', sizeof block->comments);
}

// The cell limits of a fixed extent: y_min and x_max follow from the
// settings' y_max, height, x_min and width (written back); false when the
// extent gives no cells from index 1 on, or more than the 32-bit indices and
// line length hold.
bool FixedExtentLimits(MOSAIC_SETUP* s, double origin_x, double origin_y, KIF_HEAD* h) {
  s->y_min = s->y_max - s->height;
  s->x_max = s->x_min + s->width;
  const double first_row = std::trunc((origin_y - s->y_max) / s->cell_y + 0.5);
  const double last_row = std::trunc((origin_y - s->y_min) / s->cell_y + 0.5);
  const double first_col = std::trunc((s->x_min - origin_x) / s->cell_x + 0.5);
  const double last_col = std::trunc((s->x_max - origin_x) / s->cell_x + 0.5);
  // Written so that NaN fails.
  if (!(first_row >= 1 && last_row >= first_row && first_col >= 1 && last_col >= first_col)) return false;
  if (!(last_row <= kInt32Max && last_col <= kInt32Max)) return false;
  const double cols = last_col - first_col + 1;
  const double line_bytes = std::ceil(cols / 512) * 512;
  if (!(line_bytes <= kInt32Max)) return false;
  h->first_row = static_cast<std::int32_t>(first_row);
  h->last_row = static_cast<std::int32_t>(last_row);
  h->first_col = static_cast<std::int32_t>(first_col);
  h->last_col = static_cast<std::int32_t>(last_col);
  h->line_bytes = static_cast<std::int32_t>(line_bytes);
  return true;
}

// Writes a new mosaic file: header, comment blanks, GEO_REC, reserved
// zeros, the channel block, and for a strip file the zero-filled rows.
// Anything that fails removes the file.
int WriteNewMosaic(const std::string& path, const KIF_HEAD& h, const GEO_REC& geo) {
  plat::File file;
  if (file.open(path, plat::OpenMode::CreateTruncate) != plat::FileStatus::Ok) return -1;
  const bool strip = h.line_bytes != 0;
  const std::int64_t length = strip ? kif::StripFileSize(h) : h.data_offset;

  char blanks[kif::kCommentBytes];
  std::memset(blanks, ' ', sizeof blanks);
  const std::uint8_t zeros[kif::kReservedBytes] = {};
  KIF_CHAN_BLOCK block;
  FillSideScanBlock(&block);

  bool ok = file.reserve(static_cast<std::uint64_t>(length)) == plat::FileStatus::Ok &&
            file.writeAt(0, &h, sizeof h) == plat::FileStatus::Ok &&
            file.writeAt(kif::kCommentOffset, blanks, sizeof blanks) == plat::FileStatus::Ok &&
            file.writeAt(kif::kGeoRecOffset, &geo, sizeof geo) == plat::FileStatus::Ok &&
            file.writeAt(kif::kReservedOffset, zeros, sizeof zeros) == plat::FileStatus::Ok &&
            file.writeAt(kif::kChanOffset, &block, sizeof block) == plat::FileStatus::Ok;
  if (ok && strip) ok = maz_kif(nullptr, kifutil::HandleFromFd(file.fd()), &h) == 0;
  if (file.close() != plat::FileStatus::Ok) ok = false;
  if (!ok) {
    plat::RemoveFile(path);
    return -1;
  }
  return 0;
}

void SetDepthLimits(MOSAIC_SETUP* s, std::int32_t depth_range) {
  if (depth_range == 0) {
    s->depth_min = kDepthMin0;
    s->depth_max = 0;
  } else if (depth_range == 1) {
    s->depth_min = kDepthMin1;
    s->depth_max = 0;
  }
}

// The geometry of a header in the settings: cell limits, origin, extent
// from the settings' single-precision cell sizes, columns and rows.
void SetGeometry(MOSAIC_SETUP* s, const KIF_HEAD& h, std::int64_t cols, std::int64_t rows) {
  s->first_row = h.first_row;
  s->last_row = h.last_row;
  s->first_col = h.first_col;
  s->last_col = h.last_col;
  s->origin_x = h.origin_x;
  s->origin_y = h.origin_y;
  s->line_bytes = h.line_bytes;
  const double cx = s->cell_x, cy = s->cell_y;
  s->y_max = s->origin_y - h.first_row * cy;
  s->y_min = s->origin_y - h.last_row * cy;
  s->x_min = h.first_col * cx + s->origin_x;
  s->x_max = h.last_col * cx + s->origin_x;
  s->width = s->x_max - s->x_min;
  s->height = s->y_max - s->y_min;
  s->cols = static_cast<std::int32_t>(cols);
  s->rows = static_cast<std::int32_t>(rows);
}

bool FitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

int CreateMosaicKif(const char* path, MOSAIC_SETUP* s, std::int32_t product_flags, KIF_HEAD* header_image) {
  if (header_image != nullptr) std::memset(header_image, 0, sizeof *header_image);
  if (path == nullptr || s == nullptr) return -1;
  KIF_HEAD h;
  if (!StartSideScan(s, product_flags, s->depth_range_code, &h)) return -1;
  if (s->extent_mode == kGrowingExtent) {
    s->x_min = s->x_max = s->y_min = s->y_max = s->width = s->height = 0;
  } else if (!FixedExtentLimits(s, h.origin_x, h.origin_y, &h)) {
    return -1;
  }
  SetDepthLimits(s, s->depth_range_code);
  if (WriteNewMosaic(path, h, s->mosaic_georec) != 0) return -1;

  if (header_image != nullptr) *header_image = h;
  SetGeometry(s, h, std::int64_t{h.last_col} - h.first_col + 1, std::int64_t{h.last_row} - h.first_row + 1);
  s->data_offset = h.data_offset;
  s->scale_offset = 0;
  s->scale_divisor = 1;
  return 0;
}

int OpenMosaicKif(const char* path, MOSAIC_SETUP* s, std::int32_t product_flags, KIF_HEAD* header_image) {
  if (path == nullptr || s == nullptr) return -1;
  plat::File file;
  if (file.open(path, plat::OpenMode::ReadWrite) != plat::FileStatus::Ok) return -1;
  const HANDLE handle = kifutil::HandleFromFd(file.fd());
  alignas(8) std::uint8_t info[kifutil::kInfoBytes] = {};
  if (lec_header_kif(handle, info) != 0) return -1;
  KIF_HEAD h;
  std::memcpy(&h, info + kifutil::kInfoHead, sizeof h);
  if (header_image != nullptr) *header_image = h;

  // A channel count whose data offset does not fit the header's 32 bits is
  // no file of ours.
  if (h.n_channels < 1 || !FitsInt32(kif::DataOffset(h.n_channels))) return -1;
  if (h.product_flags != product_flags) return -1;
  if (h.data_type < 1 || h.data_type > 8) return -1;
  // The painter trusts the limits and the data area: a file that does not
  // hold them is no mosaic to merge into.
  const std::int64_t length = file.size();
  if (!kif::HoldsDeclaredData(h, length)) return -1;
  if (h.line_bytes == 0 && kif::TileChainStart(h, length) < 0) return -1;
  const std::int64_t cols = std::int64_t{h.last_col} - h.first_col + 1;
  const std::int64_t rows = std::int64_t{h.last_row} - h.first_row + 1;
  if (!FitsInt32(cols) || !FitsInt32(rows)) return -1;
  s->n_channels = static_cast<std::int16_t>(h.n_channels);
  s->bytes_per_sample = h.bytes_per_sample;
  s->data_type = h.data_type;

  if (lec_georec_kif(handle, info) != 0) return -1;
  const short channel = (h.product_flags & kSecondChannelProducts) != 0 ? 1 : 0;
  if (lec_chan_kif(handle, info, channel) != 0) return -1;
  KIF_CHAN_HEAD c;
  std::memcpy(&c, info + kifutil::kInfoChan, sizeof c);
  const std::int16_t kind = c.kind_name[0] == 'N' ? kSideScan : kTerrainSurface;
  if (kind != s->kind) return -1;

  // Positions are converted into the mosaic with the settings' blocks: when
  // the file keeps another georeference, they are prepared for it.
  GEO_REC geo;
  std::memcpy(&geo, info + kifutil::kInfoGeoRec, sizeof geo);
  if (Geo_Rec_Cmp(&geo, &s->mosaic_georec) != 0) {
    LLNE_PARAMS fwd, inv;
    if (LL_NE_DATA(&geo, &fwd, &inv) != 0) return -1;
    s->mosaic_forward = fwd;
    s->mosaic_inverse = inv;
  }
  s->mosaic_georec = geo;

  s->data_offset = static_cast<std::int32_t>(kif::DataOffset(h.n_channels));
  s->cell_x = static_cast<float>(h.cell_x);
  s->cell_y = static_cast<float>(h.cell_y);
  SetGeometry(s, h, cols, rows);
  s->scale_offset = c.scale_offset;
  s->scale_divisor = c.scale_divisor;
  SetDepthLimits(s, h.depth_range);
  return file.close() == plat::FileStatus::Ok ? 0 : -1;
}

int OpenOrCreateMosaic(const char* path, MOSAIC_SETUP* setup, const MosaicFileDialog* dialog,
                       KIF_HEAD* header_image) {
  if (path == nullptr || setup == nullptr || dialog == nullptr) return -1;
  int result;
  if (dialog->overwrite != 0 || !plat::FileExists(path)) {
    result = CreateMosaicKif(path, setup, dialog->product_flags, header_image);
  } else {
    // A file that is there but does not fit stays as it is: only a run that
    // asked to overwrite replaces it.
    result = OpenMosaicKif(path, setup, dialog->product_flags, header_image);
  }
  std::memset(setup->reserved2, 0, sizeof setup->reserved2);
  return result;
}

int OpenMosaicOutputHandle(int mode, const char* output_path, int* paint_file) {
  if (paint_file == nullptr) return -1;
  if (mode == 0) {
    *paint_file = -1;
    const int fd = output_path != nullptr ? plat::OpenDescriptor(output_path, plat::OpenMode::ReadWrite) : -1;
    if (fd < 0) {
      MessageBox(nullptr, "Unable to Create File ", "Mosaic.dll", MB_ICONWARNING);
      return -1;
    }
    *paint_file = fd;
    return 0;
  }
  if (*paint_file >= 0) {
    OutputDebugString("Closing MemMap file\n");
    plat::CloseDescriptor(*paint_file);
    *paint_file = -1;
  }
  return 0;
}

}  // namespace mosaic

using namespace mosaic;

extern "C" {

MOSAIC_API int DLLCreateSideScanKif(const char* path, MOSAIC_SETUP* s) {
  if (path == nullptr || s == nullptr) return -1;
  KIF_HEAD h;
  if (!StartSideScan(s, kMosaicProduct, 0, &h)) return -1;
  if (!FixedExtentLimits(s, h.origin_x, h.origin_y, &h)) return -1;
  SetDepthLimits(s, 0);
  return WriteNewMosaic(path, h, s->mosaic_georec);
}

}  // extern "C"
