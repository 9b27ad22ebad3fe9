// Slope angles of an elevation channel, computed in vertical stripes of the
// caller's work buffer.
#include "gis/raster/kif_slope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/src/kif_grid_span.h"
#include "gis/raster/src/kif_io.h"
#include "gis/raster/src/kif_type_switch.h"

using namespace krv;

namespace {

constexpr double kEarthRadius = 6372148.8;
constexpr double kDegree = 0.017453292;
constexpr double kMaxGradient = 57.28996163;  // tan(89 degrees)
constexpr double kPi = 3.141592654;
constexpr int kStopEvery = 1024;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Great-circle distance between two points in degrees (haversine).
double Haversine(double lat1, double lat2, double dlon) {
  const double p1 = lat1 * kDegree, p2 = lat2 * kDegree;
  const double sp = std::sin((p2 - p1) / 2), sl = std::sin(dlon * kDegree / 2);
  const double a = sp * sp + std::cos(p1) * std::cos(p2) * sl * sl;
  return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, a)));
}

// Distances from a cell of one row to its neighbours; 0 leaves a
// neighbour out.
struct Distances {
  double side, up, down, up_diag, down_diag;
};

Distances RowDistances(const KIF_HEAD& h, std::int64_t row) {
  auto usable = [](double d) { return std::isfinite(d) && d > 0 ? d : 0.0; };
  if (h.coord_kind != 1) {
    const double diag = std::sqrt(h.cell_x * h.cell_x + h.cell_y * h.cell_y);
    return {h.cell_x, h.cell_y, h.cell_y, diag, diag};
  }
  const double lat = h.origin_y - static_cast<double>(row) * h.cell_y;
  const double up = lat + h.cell_y, down = lat - h.cell_y;
  return {usable(Haversine(lat, lat, h.cell_x)), usable(Haversine(lat, up, 0)), usable(Haversine(lat, down, 0)),
          usable(Haversine(lat, up, h.cell_x)), usable(Haversine(lat, down, h.cell_x))};
}

// Stored samples at the start of `slot` turn into physical values (NaN for
// samples outside the valid range) in place, from the last to the first,
// so that no sample is overwritten before it is read.
struct Physical {
  double valid_min, valid_max;
  bool scaled;
  double offset, divisor;
};

template <typename T>
struct ToPhysical {
  static void Run(double* slot, std::size_t first, std::size_t n, const Physical& p) {
    auto* bytes = reinterpret_cast<unsigned char*>(slot);
    for (std::size_t i = first + n; i-- > first;) {
      T v;
      std::memcpy(&v, bytes + i * sizeof(T), sizeof v);
      double x = static_cast<double>(v);
      if (!(x >= p.valid_min && x <= p.valid_max)) {
        x = kNoValue;
      } else if (p.scaled) {
        x += p.offset;
        if (p.divisor != 0) x /= p.divisor;
      }
      slot[i] = x;
    }
  }
};

using ToPhysicalFn = decltype(&ToPhysical<std::uint8_t>::Run);

// The fill value of a cell without any valid neighbour, by type.
constexpr double kFill[] = {255.0, -127.0, 65535.0, 32767.0, 4294967295.0, -2147483647.0,
                            -static_cast<double>(std::numeric_limits<float>::max()),
                            -std::numeric_limits<double>::max()};

// The stored value of angle `a` in type `type`.
double StoredAngle(double a, int type) {
  if (type == 1) return std::trunc(a + 1.5);
  if (type <= 6) return std::trunc(a + 0.5);
  if (type == 7) return static_cast<double>(static_cast<float>(a));
  return a;
}

// Mean gradient towards the valid neighbours of the middle cell of three
// rows (up, mid, down) at column k; NaN when none is valid.
double MeanGradient(const double* up, const double* mid, const double* down, std::size_t k, const Distances& d) {
  const double z = mid[k];
  if (std::isnan(z)) return kNoValue;
  double sum = 0;
  int n = 0;
  auto add = [&](double zn, double dist) {
    if (std::isnan(zn) || dist == 0) return;
    const double term = std::fabs(z - zn) / dist;
    if (std::isnan(term)) return;
    sum += term;
    ++n;
  };
  add(up[k - 1], d.up_diag);
  add(up[k], d.up);
  add(up[k + 1], d.up_diag);
  add(mid[k - 1], d.side);
  add(mid[k + 1], d.side);
  add(down[k - 1], d.down_diag);
  add(down[k], d.down);
  add(down[k + 1], d.down_diag);
  return n == 0 ? kNoValue : sum / n;
}

// The source: its file, reader and channel.
struct Source {
  kif::OpenFile file;
  KIF_CHAN_HEAD chan{};
  kif::LineReader reader;
  ToPhysicalFn convert = nullptr;
  Physical physical{};
  int sample = 0;
};

// A stripe of columns c0..c1 and the rows r0..r1 it runs through.
struct Stripe {
  std::int64_t c0, c1, r0, r1;
};

class SlopeRun {
 public:
  SlopeRun(Source& src, C_KIF& dst, double* work, std::size_t slot_doubles, int dst_type)
      : src_(src), dst_(dst), work_(work), slot_(slot_doubles), type_(dst_type) {}

  int Stripe(const ::Stripe& s);
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();

 private:
  int LoadRow(double* slot, const ::Stripe& s, std::int64_t row);
  int Row(double* up, double* mid, double* down, const ::Stripe& s, std::int64_t row);

  Source& src_;
  C_KIF& dst_;
  double* work_;
  std::size_t slot_;
  int type_;
  int since_stop_ = 0;
};

// Row `row` over the stripe's columns and one beyond each edge, as
// physical values; NaN outside the image.
int SlopeRun::LoadRow(double* slot, const ::Stripe& s, std::int64_t row) {
  const KIF_HEAD& h = src_.file.head;
  const std::size_t n = static_cast<std::size_t>(s.c1 - s.c0 + 3);
  const std::int64_t a = std::max<std::int64_t>(s.c0 - 1, h.first_col);
  const std::int64_t b = std::min<std::int64_t>(s.c1 + 1, h.last_col);
  if (row < h.first_row || row > h.last_row || h.line_bytes == 0 || a > b) {
    std::fill(slot, slot + n, kNoValue);
    return 0;
  }
  const auto first = static_cast<std::size_t>(a - (s.c0 - 1));
  const auto count = static_cast<std::size_t>(b - a + 1);
  auto* bytes = reinterpret_cast<unsigned char*>(slot) + first * static_cast<std::size_t>(src_.sample);
  if (int rc = src_.reader.read(static_cast<int>(a), static_cast<int>(row), bytes, static_cast<int>(count)); rc != 0) {
    return rc;
  }
  src_.convert(slot, first, count, src_.physical);
  std::fill(slot, slot + first, kNoValue);
  std::fill(slot + first + count, slot + n, kNoValue);
  return 0;
}

// Computes row `row` of the stripe and writes it. The angle of column k
// goes into up[k - 1], which no later column of the row reads, and the
// angles then become samples of the destination's type in place.
int SlopeRun::Row(double* up, double* mid, double* down, const ::Stripe& s, std::int64_t row) {
  const Distances d = RowDistances(src_.file.head, row);
  const std::size_t n = static_cast<std::size_t>(s.c1 - s.c0 + 1);
  for (std::size_t k = 1; k <= n; ++k) {
    if (++since_stop_ >= kStopEvery) {
      since_stop_ = 0;
      if (int stop = kif::Stop(); stop != 0) return stop;
    }
    const double g = MeanGradient(up, mid, down, k, d);
    double v = kFill[type_ - 1];
    if (!std::isnan(g)) {
      v = StoredAngle(std::atan(std::min(g, kMaxGradient)) * 180 / kPi, type_);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    up[k - 1] = v;
  }
  auto* out = reinterpret_cast<unsigned char*>(up);
  const int bytes = kif::FindValueType(type_)->bytes;
  for (std::size_t k = 0; k < n; ++k) {
    const double v = up[k];
    kif::StoreSample(out + k * static_cast<std::size_t>(bytes), type_, v);
  }
  return dst_.SetLine(static_cast<int>(s.c0), static_cast<int>(row), reinterpret_cast<char*>(out), static_cast<int>(n));
}

int SlopeRun::Stripe(const ::Stripe& s) {
  double* slots[3] = {work_, work_ + slot_, work_ + 2 * slot_};
  for (int i = 0; i < 3; ++i) {
    if (int rc = LoadRow(slots[i], s, s.r0 - 1 + i); rc != 0) return rc;
  }
  for (std::int64_t row = s.r0; row <= s.r1; ++row) {
    kif::ProgressStep();
    if (int rc = Row(slots[0], slots[1], slots[2], s, row); rc != 0) return rc;
    std::rotate(slots, slots + 1, slots + 3);
    if (row < s.r1) {
      if (int rc = LoadRow(slots[2], s, row + 2); rc != 0) return rc;
    }
  }
  return 0;
}

// The cells of the window {x_min, x_max, y_min, y_max} within the image;
// false when it is not finite, inverted or misses the image.
bool WindowCells(const KIF_HEAD& h, const double* window, tagKIF_LIMITS* out) {
  *out = {h.first_col, h.last_col, h.first_row, h.last_row};
  if (window == nullptr) return true;
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(window[i])) return false;
  }
  if (window[0] > window[1] || window[2] > window[3]) return false;
  out->first_col = std::max(h.first_col, MapX_2_FileX(&h, window[0]));
  out->last_col = std::min(h.last_col, MapX_2_FileX(&h, window[1]));
  out->first_row = std::max(h.first_row, MapY_2_FileY(&h, window[3]));
  out->last_row = std::min(h.last_row, MapY_2_FileY(&h, window[2]));
  return out->first_col <= out->last_col && out->first_row <= out->last_row;
}

// Opens the source read-only and checks its channel, type and grid.
int OpenSource(const std::string& path, int channel, Source& s) {
  if (int rc = kif::OpenChannel(path.c_str(), plat::OpenMode::Read, channel, s.file, &s.chan); rc != 0) return rc;
  const KIF_HEAD& h = s.file.head;
  const kif::TypeInfo* type = kif::ChannelType(s.chan, h);
  if (type == nullptr) return kErrBadParam;
  if (!(h.cell_x > 0) || !(h.cell_y > 0) || !std::isfinite(h.cell_x) || !std::isfinite(h.cell_y)) {
    return kErrBadParam;
  }
  s.sample = type->bytes;
  s.convert = kif::RunFor<ToPhysical>(type->code);
  s.physical = {s.chan.valid_min, s.chan.valid_max, s.chan.scaled == 1, s.chan.scale_offset, s.chan.scale_divisor};
  if (h.line_bytes == 0) return 0;  // a tiled file has no rows: every cell stays without value
  return s.reader.open(s.file.file.fd(), h, s.chan, channel);
}

// True when `a` and `b` name one existing file.
// Equal texts name the same file even before it exists.
bool SameFile(const std::string& a, const std::string& b) { return a == b || plat::SameFile(a, b); }

// Creates the one-channel destination over the window's cells (*existed:
// an empty file of the name was there). It takes the source header's data
// type: a type whose samples carry no values could hold no angles, so it is
// refused (-6) before the file is made.
int CreateDestination(const std::string& path, Source& s, const tagKIF_LIMITS& w, bool* existed) {
  if (kif::FindValueType(s.file.head.data_type) == nullptr) return kErrBadParam;
  KIF_HEAD t = s.file.head;
  t.first_col = w.first_col, t.last_col = w.last_col, t.first_row = w.first_row, t.last_row = w.last_row;
  t.n_channels = 1;
  GEO_REC geo;
  if (int rc = kif::ReadAt(s.file.file, s.file.head.georec_offset, &geo, sizeof geo); rc != 0) return rc;
  const std::vector<char> comments(kif::kCommentBytes, 0);
  const int rc = kif::NewFile(path.c_str(), &t, &geo, comments.data(), existed);
  if (rc == kErrQuit || rc == kErrCancel) return rc;
  return rc < 0 ? kErrImageCreate : 0;
}

// Runs the stripes over the window and rewrites the destination's header.
int ComputeSlope(Source& s, C_KIF& d, const tagKIF_LIMITS& w, double* work, std::size_t slot) {
  KIF_CHAN_HEAD dh;
  if (int rc = d.GetChanHeader(&dh); rc != 0) return rc;
  if (kif::FindValueType(dh.data_type) == nullptr) return kErrBadParam;
  const std::int64_t width = std::int64_t{w.last_col} - w.first_col + 1;
  const std::int64_t per = static_cast<std::int64_t>(slot) - 2;
  const std::int64_t stripes = (width + per - 1) / per;
  const std::int64_t rows = std::int64_t{w.last_row} - w.first_row + 1;
  kif::ProgressStart(1, static_cast<int>(std::min<std::int64_t>(rows * stripes, INT32_MAX)), kif::LibraryString(204));
  SlopeRun run(s, d, work, slot, dh.data_type);
  for (std::int64_t c0 = w.first_col; c0 <= w.last_col; c0 += per) {
    const ::Stripe stripe{c0, std::min<std::int64_t>(c0 + per - 1, w.last_col), w.first_row, w.last_row};
    if (int rc = run.Stripe(stripe); rc != 0) return rc;
  }
  dh.scaled = 1;
  dh.scale_offset = dh.data_type == 1 ? -1.0 : 0.0;
  dh.scale_divisor = 1;
  dh.has_database = 0;
  dh.has_label = 0;
  const bool any = run.lowest <= run.highest;
  dh.valid_min = any ? run.lowest : 1.0;
  dh.valid_max = any ? run.highest : 0.0;
  return d.SetChanHeader(&dh);
}

}  // namespace

extern "C" {

int KIF_Slope(const char* src, const char* dst, double* work, int work_bytes, int src_channel, int dst_channel,
              const double* window) {
  // Three rows of a stripe one column wide, with a column beyond each edge.
  const std::size_t slot = work != nullptr && work_bytes > 0 ? static_cast<std::size_t>(work_bytes) / 8 / 3 : 0;
  if (slot < 3) return kErrNoMemory;
  const std::string src_path = kif::CopyPath(src);
  const std::string dst_path = kif::CopyPath(dst);
  const bool same = SameFile(src_path, dst_path);
  if (same ? src_channel == dst_channel : dst_channel != 1) return kErrBadParam;

  Source s;
  if (int rc = OpenSource(src_path, src_channel, s); rc != 0) return rc;
  tagKIF_LIMITS w;
  if (!WindowCells(s.file.head, window, &w)) return kErrBadParam;
  bool existed = false;
  if (!same) {
    if (int rc = CreateDestination(dst_path, s, w, &existed); rc != 0) return rc;
  }
  int rc;
  {
    C_KIF d;
    rc = d.Open(dst_path.c_str(), dst_channel, 1, nullptr);
    if (rc == 0) rc = ComputeSlope(s, d, w, work, slot);
  }
  if (rc != 0 && !same) kif::GiveUpNewFile(dst_path, existed);
  return rc;
}

}  // extern "C"
