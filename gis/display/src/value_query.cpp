// Point queries: the value and the layer under a pixel of an image window,
// the value or the objects of one layer at a map point, and the image
// layers with a value at a window point.
#include "gis/display/value_query.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/display/image_io.h"
#include "gis/display/image_window.h"
#include "gis/display/src/display_internal.h"
#include "gis/display/src/pierce.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/qaf_file.h"
#include "platform/base/numbers.h"

namespace krv::display {

namespace {

// Identify kinds of the pixel records.
constexpr int kKindNone = 0;
constexpr int kKindClass = 1;
constexpr int kKindMeasured = 2;
constexpr int kKindLinkKey = 3;
constexpr int kKindLast = 4;

// A QAF cell larger than this (all channels of one cell) is not read.
constexpr std::int64_t kMaxQafCellBytes = 1 << 20;

// The KIF data type whose samples have the layout of a QAF sample type;
// 0 for an unknown type.
int KifTypeOfQaf(int sample_type) {
  switch (sample_type) {
    case 1: return 1;
    case 11: return 2;
    case 2: return 3;
    case 12: return 4;
    case 4: return 5;
    case 14: return 6;
    case -4: return 7;
    case -8: return 8;
    default: return 0;
  }
}

// The identify record of a client pixel.
int ReadRecord(IMAGE_CONTEXT* ctx, int x, int y, PIXEL_ID* rec) {
  *rec = PIXEL_ID{};
  const int r = IMAGE_IO(ctx, IMAGE_IO_READ_IDS, 1, y, x, 1, rec);
  return r < 0 ? r : 0;
}

// The entry a record names, or null when its index lies outside the table.
const GIS_ENTRY* RecordEntry(const PIXEL_ID& rec) {
  return rec.entry >= 0 && rec.entry < GIS_MAX_ENTRIES ? &GIS_Entry_Table[rec.entry] : nullptr;
}

// Physical value of display value v of an entry.
double PhysicalValue(const GIS_ENTRY& e, int v) {
  return ((v - 1) * e.display_scale + e.display_offset) * e.value_factor + e.value_offset;
}

// Whole-number value of a double rounded half up; false when it is not a
// number or beyond int.
bool RoundToInt(double v, int* out) {
  const double r = std::trunc(v + 0.5);
  if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return false;
  *out = static_cast<int>(r);
  return true;
}

int FillMeasured(PIXEL_VALUE* out, const GIS_ENTRY& e, int v) {
  if (e.type != 'I' && e.type != 'A') return kErrBadParam;
  out->value = PhysicalValue(e, v);
  plat::SnprintfC(out->text, sizeof out->text, " %10.*f", static_cast<int>(e.decimals), out->value);
  std::memcpy(out->unit_text, e.unit_name, ::strnlen(e.unit_name, sizeof out->unit_text));
  out->unit_type = static_cast<std::int8_t>(e.unit_type);
  out->unit = static_cast<std::int8_t>(e.unit);
  return kKindMeasured;
}

int FillLinkKey(PIXEL_VALUE* out, const GIS_ENTRY& e, int v) {
  int key = 0;
  if (e.type != 'I' || !RoundToInt(PhysicalValue(e, v), &key)) return kErrBadParam;
  plat::SnprintfC(out->text, sizeof out->text, " %3d", key);
  return kKindLinkKey;
}

// The value of a KIF cell as a pierce reports it: 8-bit samples as stored,
// wider ones scaled from the valid range to 0..255. False when the scaled
// value is not a whole number within int.
bool PierceValue(const CellValue& c, int* out) {
  if (c.data_type == 1 || c.data_type == 2) {
    *out = static_cast<int>(c.sample);
    return true;
  }
  const double scale = c.valid_max != c.valid_min ? 255.0 / (c.valid_max - c.valid_min) : 0.0;
  const double offset = c.valid_min * scale;
  return RoundToInt(c.sample * scale - offset, out);
}

// The cell that holds a coordinate `cells` cell sizes from the centre of
// cell 0 (each cell reaching half a cell either side of its centre), when it
// lies within first..last.
bool CellIndex(double cells, std::int32_t first, std::int32_t last, int* out) {
  const double c = std::floor(cells + 0.5);
  if (!(c >= first && c <= last)) return false;
  *out = static_cast<int>(c);
  return true;
}

bool Holds(const GIS_ENTRY& e, double x, double y) { return x >= e.xmin && x <= e.xmax && y >= e.ymin && y <= e.ymax; }

}  // namespace

int ReadKifCell(const GIS_ENTRY& e, double x, double y, CellValue* out) {
  C_KIF kif;
  int r = kif.Open(e.path, e.channel, 0, nullptr);
  if (r < 0) return r;
  KIF_CHAN_HEAD chan;
  r = kif.GetChanHeader(&chan);
  if (r < 0) return r;
  if (kif::FindValueType(chan.data_type) == nullptr) return 0;
  KIF_HEAD head;
  kif.GetMainHeader(&head);
  int col = 0, row = 0;
  if (!CellIndex((x - head.origin_x) / head.cell_x, head.first_col, head.last_col, &col) ||
      !CellIndex((head.origin_y - y) / head.cell_y, head.first_row, head.last_row, &row)) {
    return 0;
  }
  const int bytes = kif.GetBufBytes(1);
  if (bytes <= 0) return 0;
  std::vector<char> sample(static_cast<std::size_t>(bytes < 8 ? 8 : bytes), 0);
  if (kif.GetLine(col, row, sample.data(), 1) != 0) return 0;
  // Cells without data come back as the type's background, outside the
  // valid range.
  if (kif.TestIfBackgroundPixel(sample.data()) != 0) return 0;
  out->sample = kif::LoadSample(sample.data(), chan.data_type);
  out->data_type = chan.data_type;
  out->valid_min = chan.valid_min;
  out->valid_max = chan.valid_max;
  return 1;
}

int ReadQafCell(const GIS_ENTRY& e, double x, double y, CellValue* out) {
  C_QAF qaf;
  const int r = qaf.Open(e.path, e.channel, 0);
  if (r < 0) return r;
  tagQAF_HEAD head;
  qaf.GetMainHeader(&head);
  const int type = KifTypeOfQaf(head.sample_type);
  const int bps = qaf::SampleBytes(head.sample_type);
  if (type == 0 || head.bytes_per_sample != bps) return 0;
  int col = 0, row = 0;
  if (!CellIndex((x - head.origin_x) / head.cell_x, head.first_col, head.last_col, &col) ||
      !CellIndex((head.origin_y - y) / head.cell_y, head.first_row, head.last_row, &row)) {
    return 0;
  }
  const std::int64_t cell = std::int64_t{head.n_channels} * bps;
  if (cell <= 0 || cell > kMaxQafCellBytes) return 0;
  std::vector<double> buf(static_cast<std::size_t>(cell + 7) / 8);
  if (qaf.GetLine(col, row, reinterpret_cast<float*>(buf.data()), 1, 1) != 0) return 0;
  out->sample = kif::LoadSample(reinterpret_cast<const char*>(buf.data()) + std::int64_t{e.channel - 1} * bps, type);
  out->data_type = type;
  return 1;
}

}  // namespace krv::display

using krv::display::CellValue;

extern "C" {

KRV_API int Image_Get_Value(PIXEL_VALUE* out, IMAGE_CONTEXT* ctx, int x, int y) {
  if (out == nullptr) return krv::kErrBadParam;
  std::memset(out, 0, sizeof *out);
  PIXEL_ID rec;
  const int r = krv::display::ReadRecord(ctx, x, y, &rec);
  if (r < 0) return r;
  if (rec.kind == krv::display::kKindNone || rec.kind == krv::display::kKindLast) return rec.kind;
  if (rec.kind < 0 || rec.kind > krv::display::kKindLast) return krv::kErrBadParam;
  if (rec.kind == krv::display::kKindClass) {
    plat::SnprintfC(out->text, sizeof out->text, "%3d", rec.value - 1);
    return rec.kind;
  }
  const GIS_ENTRY* e = krv::display::RecordEntry(rec);
  int kind = krv::kErrBadParam;
  if (e != nullptr) {
    kind = rec.kind == krv::display::kKindMeasured ? krv::display::FillMeasured(out, *e, rec.value)
                                                   : krv::display::FillLinkKey(out, *e, rec.value);
  }
  if (kind < 0) std::memset(out, 0, sizeof *out);
  return kind;
}

KRV_API int Image_Get_Entry(GIS_ENTRY* out, IMAGE_CONTEXT* ctx, int x, int y) {
  if (out == nullptr) return krv::kErrBadParam;
  PIXEL_ID rec;
  const int r = krv::display::ReadRecord(ctx, x, y, &rec);
  if (r < 0) return r;
  // Kind 0 is no layer: RGB windows keep no records and report it.
  if (rec.value == 0 || rec.kind == krv::display::kKindNone) return -1;
  const GIS_ENTRY* e = krv::display::RecordEntry(rec);
  if (e == nullptr) return krv::kErrBadParam;
  *out = *e;
  return rec.entry;
}

KRV_API int GIS_Pierce(int* out, int max, const char* name, double x, double y, double radius) {
  if (out == nullptr || max < 1) return krv::kErrBadParam;
  const int slot = krv::display::FindEntryByName(name);
  if (slot < 0) return slot;
  const GIS_ENTRY& e = GIS_Entry_Table[slot];
  if (e.type == 'V') {
    if (!(radius >= 0)) return krv::kErrBadParam;
    return krv::display::PierceVectorSet(e.path, out, max, x, y, radius);
  }
  if (e.type != 'I') return krv::kErrBadParam;
  CellValue cell;
  const int r = krv::display::ReadKifCell(e, x, y, &cell);
  if (r <= 0) return r;
  int value = 0;
  if (!krv::display::PierceValue(cell, &value)) return 0;
  out[0] = value;
  return 1;
}

KRV_API int GIS_Image_Pierce(GIS_ENTRY* out, int* count, IMAGE_CONTEXT* ctx, const int pt[2], int shown_only) {
  if (ctx == nullptr) return krv::kErrBadWindow;
  if (out == nullptr || count == nullptr || pt == nullptr) return krv::kErrBadParam;
  double map[2];
  const int c = Client_2_Map(ctx->hwnd, map, pt);
  if (c < 0) return c;
  *count = 0;
  for (int slot = 0; slot < GIS_MAX_ENTRIES; ++slot) {
    const GIS_ENTRY& e = GIS_Entry_Table[slot];
    if (e.type != 'I' && e.type != 'A') continue;  // free slots, vector sets and data logs
    if ((shown_only == 1 && ctx->entry_shown[slot] == 0) || !krv::display::Holds(e, map[0], map[1])) continue;
    CellValue cell;
    const int r = e.type == 'I' ? krv::display::ReadKifCell(e, map[0], map[1], &cell)
                                : krv::display::ReadQafCell(e, map[0], map[1], &cell);
    if (r < 0) return r;
    if (r == 0 || cell.sample == 0 || std::isnan(cell.sample)) continue;
    out[(*count)++] = e;
  }
  return 0;
}

}  // extern "C"
