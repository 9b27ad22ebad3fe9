// Draw area, file grids and the sample-to-display-value mapping of the
// raster renderers.
#include "gis/display/src/raster_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gis/display/src/display_internal.h"
#include "gis/raster/kif_file.h"

namespace krv::display {

namespace {

// Truncation toward zero into 64 bits, saturating; NaN gives 0.
std::int64_t Trunc64(double v) {
  // NaN is caught first because it fails both range tests below, and converting it to an integer
  // is undefined.
  if (std::isnan(v)) return 0;
  // 9.2e18 lies just under 2^63 (about 9.223e18), so the final cast only sees values that fit.
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// One axis of the draw area: the first pixel and the last, centred in `size`.
void AreaAxis(double lo, double hi, double step, int size, int last, std::int32_t& a0, std::int32_t& a1) {
  int n = SaturatedPixel((hi - lo) / step);
  // Holding the count to 0..size keeps the first pixel from going negative. With size 800 and n
  // 600 the area is 100..699; n 0 gives 400..399, an empty area whose last pixel precedes its
  // first.
  n = std::clamp(n, 0, size);
  a0 = (size - n) / 2;
  a1 = std::min(a0 + n - 1, last);
}

}  // namespace

bool SetDrawArea(IMAGE_CONTEXT* ctx) {
  // Written as negated comparisons so that a NaN pixel size is refused along with zero and
  // negative ones. On false the stored area stays as it was.
  if (!(ctx->view_px > 0) || !(ctx->view_py > 0)) return false;
  AreaAxis(ctx->view_xmin, ctx->view_xmax, ctx->view_px, ctx->width, ctx->win_x1, ctx->area_x0, ctx->area_x1);
  AreaAxis(ctx->view_ymin, ctx->view_ymax, ctx->view_py, ctx->height, ctx->win_y1, ctx->area_y0, ctx->area_y1);
  return true;
}

FileGrid GridOf(int coord_kind, double origin_x, double origin_y, double cell_x, double cell_y) {
  if (coord_kind == 0) return FileGrid{0.0, 0.0, 1.0, 1.0};
  return FileGrid{origin_x, origin_y, cell_x, cell_y};
}

Edges EdgesOf(const FileGrid& g, std::int64_t first_col, std::int64_t last_col, std::int64_t first_row,
              std::int64_t last_row) {
  // The origin is the centre of cell (0, 0), hence the half cell added on every side. With origin
  // 100 and cell size 10 on both axes, columns 0..2 span x 95 to 125 and rows 0..2 run from y 105
  // down to 75.
  return Edges{g.origin_x + static_cast<double>(first_col) * g.cell_x - g.cell_x / 2,
               g.origin_x + static_cast<double>(last_col) * g.cell_x + g.cell_x / 2,
               g.origin_y - static_cast<double>(first_row) * g.cell_y + g.cell_y / 2,
               g.origin_y - static_cast<double>(last_row) * g.cell_y - g.cell_y / 2};
}

bool ValueMapper::ForKif(int data_type, double vmin, double vmax) {
  static constexpr SampleFormat kFormats[] = {SampleFormat::U8,  SampleFormat::S8,  SampleFormat::U16,
                                              SampleFormat::S16, SampleFormat::U32, SampleFormat::S32,
                                              SampleFormat::F32, SampleFormat::F64};
  // Types count from 1 and the array from 0. A refused type leaves the mapper's earlier state
  // untouched.
  if (data_type < 1 || data_type > 8) return false;
  Build(kFormats[data_type - 1], false, vmin, vmax);
  return true;
}

bool ValueMapper::ForQaf(int sample_type, double vmin, double vmax) {
  SampleFormat f;
  switch (sample_type) {
    case 1: f = SampleFormat::U8; break;
    case 11: f = SampleFormat::S8; break;
    case 2: f = SampleFormat::U16; break;
    case 12: f = SampleFormat::S16; break;
    case 4: f = SampleFormat::U32; break;
    case 14: f = SampleFormat::S32; break;
    case -4: f = SampleFormat::F32; break;
    case -8: f = SampleFormat::F64; break;
    default: return false;
  }
  Build(f, true, vmin, vmax);
  return true;
}

// Fills the fields before the table, since MapWide reads the format, range, scale and integer
// bounds for every entry.
void ValueMapper::Build(SampleFormat f, bool qaf, double vmin, double vmax) {
  format_ = f;
  qaf_ = qaf;
  vmin_ = vmin;
  vmax_ = vmax;
  // Spreads the range over 254 steps, so vmin maps to 1 and vmax to 255. Equal bounds would divide
  // by zero; a scale of 0 maps that single value to 1.
  k_ = vmax == vmin ? 0.0 : 254.0 / (vmax - vmin);
  const std::int64_t tmin = Trunc64(vmin);
  const std::int64_t tmax = Trunc64(vmax);
  // Integer bounds: KIF 8-bit channels compare with the truncations; QAF
  // integer samples with the truncations cut to the sample's width.
  switch (f) {
    case SampleFormat::U8: lo_ = qaf ? (tmin & 0xFF) : tmin, hi_ = qaf ? (tmax & 0xFF) : tmax; break;
    // The cast back to a signed type restores the sign the mask removed: -100 becomes 156, then
    // -100 again.
    case SampleFormat::S8: lo_ = static_cast<std::int8_t>(tmin & 0xFF), hi_ = static_cast<std::int8_t>(tmax & 0xFF); break;
    case SampleFormat::U16: lo_ = tmin & 0xFFFF, hi_ = tmax & 0xFFFF; break;
    case SampleFormat::S16: lo_ = static_cast<std::int16_t>(tmin & 0xFFFF), hi_ = static_cast<std::int16_t>(tmax & 0xFFFF); break;
    case SampleFormat::U32: lo_ = tmin & 0xFFFFFFFF, hi_ = tmax & 0xFFFFFFFF; break;
    case SampleFormat::S32: lo_ = kif::TruncToInt32(vmin), hi_ = kif::TruncToInt32(vmax); break;
    // Floating formats need no integer bounds, as MapWide compares them with vmin_ and vmax_
    // directly.
    default: break;
  }
  switch (f) {
    case SampleFormat::U8: case SampleFormat::S8: bytes_ = 1; break;
    case SampleFormat::U16: case SampleFormat::S16: bytes_ = 2; break;
    case SampleFormat::F64: bytes_ = 8; break;
    default: bytes_ = 4; break;
  }
  // Emptied even for wide formats, so that Table() returns null after a rebuild from a narrow one.
  table_.clear();
  if (bytes_ <= 2) {
    const int n = bytes_ == 1 ? 256 : 65536;
    table_.resize(static_cast<std::size_t>(n));
    for (int raw = 0; raw < n; ++raw) {
      unsigned char sample[2];
      const auto r16 = static_cast<std::uint16_t>(raw);
      // Lays the index out as the bytes of a stored sample, so entry 200 of a signed 8-bit table
      // is the value for -56. Eight-bit formats read only the first byte, which must therefore be
      // the low one, as on little-endian machines.
      std::memcpy(sample, &r16, 2);
      table_[static_cast<std::size_t>(raw)] = MapWide(sample);
    }
  }
}

std::uint8_t ValueMapper::MapValue(double s) const {
  // The 1.5 is the offset of 1 that keeps 0 free for "not drawn", plus a half for rounding. With
  // range 10..137 the scale is 2, and sample 60 gives 101.5, hence 101.
  return static_cast<std::uint8_t>(Trunc64((s - vmin_) * k_ + 1.5) & 0xFF);
}

std::uint8_t ValueMapper::MapWide(const unsigned char* sample) const {
  // Integers compared with integer bounds.
  auto integer = [&](std::int64_t s, bool eight_bit_kif) -> std::uint8_t {
    if (s < lo_ || s > hi_) return 0;
    // Shifts the sample by one without scaling: 7 gives 8 and 254 gives 255, while 255 wraps to 0.
    if (eight_bit_kif) return static_cast<std::uint8_t>(s + 1);
    return MapValue(static_cast<double>(s));
  };
  // Everything else compared with the valid range itself.
  auto real = [&](double s) -> std::uint8_t { return s >= vmin_ && s <= vmax_ ? MapValue(s) : 0; };
  switch (format_) {
    case SampleFormat::U8: return integer(sample[0], true);
    case SampleFormat::S8: {
      const auto s = static_cast<std::int8_t>(sample[0]);
      return qaf_ ? integer(s, false) : real(s);
    }
    case SampleFormat::U16: {
      std::uint16_t s;
      // Copied rather than read through a cast pointer, because the sample bytes need not be
      // aligned.
      std::memcpy(&s, sample, 2);
      return qaf_ ? integer(s, false) : real(s);
    }
    case SampleFormat::S16: {
      std::int16_t s;
      std::memcpy(&s, sample, 2);
      return qaf_ ? integer(s, false) : real(s);
    }
    case SampleFormat::U32: {
      std::uint32_t s;
      std::memcpy(&s, sample, 4);
      return qaf_ ? integer(s, false) : real(s);
    }
    case SampleFormat::S32: {
      std::int32_t s;
      std::memcpy(&s, sample, 4);
      return qaf_ ? integer(s, false) : real(s);
    }
    case SampleFormat::F32: {
      float s;
      std::memcpy(&s, sample, 4);
      // The float is widened to double before the comparison, so a stored 0.1f lies just above a
      // vmax of 0.1 and gives 0. NaN fails both comparisons and also gives 0.
      return real(s);
    }
    case SampleFormat::F64: {
      double s;
      std::memcpy(&s, sample, 8);
      return real(s);
    }
  }
  return 0;
}

// Signed and floating formats get their lowest finite value, unsigned ones zero. The caller's
// buffer must hold bytes() bytes.
void ValueMapper::Background(void* out) const {
  switch (format_) {
    case SampleFormat::S8: { const std::uint8_t v = 0x80; std::memcpy(out, &v, 1); break; }
    case SampleFormat::S16: { const std::uint16_t v = 0x8000; std::memcpy(out, &v, 2); break; }
    case SampleFormat::S32: { const std::uint32_t v = 0x80000000u; std::memcpy(out, &v, 4); break; }
    // The bit pattern of the lowest finite float, the counterpart of the negated maximum used for
    // doubles.
    case SampleFormat::F32: { const std::uint32_t v = 0xff7fffffu; std::memcpy(out, &v, 4); break; }
    case SampleFormat::F64: { const double v = -std::numeric_limits<double>::max(); std::memcpy(out, &v, 8); break; }
    default: std::memset(out, 0, static_cast<std::size_t>(bytes_)); break;
  }
}

}  // namespace krv::display
