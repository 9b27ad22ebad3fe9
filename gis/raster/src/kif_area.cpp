// Cell counts and areas per display class of a KIF channel, over the whole
// image or inside a polygon.
#include "gis/raster/kif_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "gis/core/err_code.h"
#include "gis/raster/kif_access.h"
#include "gis/raster/kif_chain.h"
#include "gis/raster/kif_coords.h"
#include "gis/raster/src/kif_grid_span.h"
#include "gis/raster/src/kif_io.h"
#include "gis/raster/src/kif_type_switch.h"
#include "gis/vector/vec_query.h"

using namespace krv;

namespace {

constexpr double kEarthR2 = 40604280329341.44;  // (6,372,148.8 m)^2
constexpr double kDegree = M_PI / 180.0;
constexpr int kMaxIntervals = 512;
constexpr int kHistBytes = 1024;
constexpr int kDimBufferBytes = 65536;

using Counts = std::array<std::uint64_t, 256>;

// How samples of the channel turn into classes.
struct Classing {
  double valid_min, valid_max;  // the channel's valid range
  double lo, scale;             // class of v: truncate((v - lo) x scale + 1.5)
};

// Counts `n` samples at `p` by class. Unsigned 8-bit samples are their own
// class; the class of the others is worked out in double, so that values
// far outside the range cannot overflow the conversion.
template <typename T>
struct CountRun {
  static void Run(const unsigned char* p, std::size_t n, const Classing& c, Counts& counts) {
    for (std::size_t i = 0; i < n; ++i) {
      T v;
      std::memcpy(&v, p + i * sizeof(T), sizeof v);
      const double x = static_cast<double>(v);
      if (!(x >= c.valid_min && x <= c.valid_max)) continue;
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        ++counts[v];
      } else {
        const double k = (x - c.lo) * c.scale + 1.5;
        ++counts[k >= 1.0 && k < 256.0 ? static_cast<std::size_t>(k) : 0];
      }
    }
  }
};

using CountFn = decltype(&CountRun<std::uint8_t>::Run);

// The class range and valid range of the channel: 0 or -6.
int ChooseClasses(const KIF_CHAN_HEAD& ch, double lo, double hi, Classing* out) {
  if (ch.scaled > 1) return kErrBadParam;
  out->valid_min = ch.valid_min;
  out->valid_max = ch.valid_max;
  out->lo = 0;
  out->scale = 0;
  if (ch.data_type == 1) return 0;
  if (!(lo <= hi)) {
    if (ch.valid_min > ch.valid_max) return kErrBadParam;
    lo = ch.valid_min;
    hi = ch.valid_max;
  }
  if (!std::isfinite(lo) || !std::isfinite(hi)) return kErrBadParam;
  out->lo = lo;
  out->scale = lo == hi ? 0.0 : 254.0 / (hi - lo);
  return 0;
}

// A polygon of map points with its box.
struct Polygon {
  const double (*pts)[2] = nullptr;
  int n = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

int CheckPolygon(int npoints, const double* points, Polygon* out) {
  if (npoints < 4 || points == nullptr) return kErrBadParam;
  const auto* p = reinterpret_cast<const double(*)[2]>(points);
  if (p[0][0] != p[npoints - 1][0] || p[0][1] != p[npoints - 1][1]) return kErrBadParam;
  out->pts = p;
  out->n = npoints;
  out->xmin = out->ymin = std::numeric_limits<double>::infinity();
  out->xmax = out->ymax = -out->xmin;
  for (int i = 0; i < npoints; ++i) {
    if (!std::isfinite(p[i][0]) || !std::isfinite(p[i][1])) return kErrBadParam;
    out->xmin = std::min(out->xmin, p[i][0]);
    out->xmax = std::max(out->xmax, p[i][0]);
    out->ymin = std::min(out->ymin, p[i][1]);
    out->ymax = std::max(out->ymax, p[i][1]);
  }
  return 0;
}

// The image's rows and columns with their geometry.
struct Image {
  KIF_HEAD head;
  std::int64_t width;
  bool geographic;
  double CellArea(std::int64_t row) const {
    if (!geographic) return head.cell_x * head.cell_y;
    const double colatitude = M_PI / 2 - (head.origin_y - static_cast<double>(row) * head.cell_y) * kDegree;
    return kEarthR2 * std::sin(colatitude) * (head.cell_y * kDegree) * (head.cell_x * kDegree);
  }
  std::int64_t ColumnOf(double x) const { return kif::ColumnOffsetOf(head, width, x); }
};

// Counts one row's runs of columns (offsets from first_col, in order) by
// reading them in pieces of the buffer.
class RowCounter {
 public:
  RowCounter(kif::LineReader& reader, const Image& img, CountFn fn, const Classing& c, unsigned char* buf,
             std::size_t piece)
      : reader_(reader), img_(img), fn_(fn), c_(c), buf_(buf), piece_(piece) {}

  // Counts columns c0..c1 of row `row` (offsets, clipped to the row).
  int Run(std::int64_t row, std::int64_t c0, std::int64_t c1) {
    c0 = std::max<std::int64_t>(c0, 0);
    c1 = std::min<std::int64_t>(c1, img_.width - 1);
    for (std::int64_t c = c0; c <= c1;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(c1 - c + 1, static_cast<std::int64_t>(piece_)));
      const int col = static_cast<int>(img_.head.first_col + c);
      if (int rc = reader_.read(col, static_cast<int>(row), buf_, static_cast<int>(n)); rc != 0) return rc;
      fn_(buf_, n, c_, counts);
      c += static_cast<std::int64_t>(n);
    }
    return 0;
  }

  Counts counts{};

 private:
  kif::LineReader& reader_;
  const Image& img_;
  CountFn fn_;
  const Classing& c_;
  unsigned char* buf_;
  std::size_t piece_;
};

// Adds a row's counts to the tables; counts stop at the largest ULONG.
void AddRow(const Counts& counts, double cell_area, double area[256], ULONG hist[256]) {
  for (int i = 0; i < 256; ++i) {
    if (counts[i] == 0) continue;
    const std::uint64_t sum = std::uint64_t{hist[i]} + counts[i];
    hist[i] = static_cast<ULONG>(std::min<std::uint64_t>(sum, std::numeric_limits<ULONG>::max()));
    area[i] += static_cast<double>(counts[i]) * cell_area;
  }
}

// Counts the rows r0..r1, each whole or inside the polygon's intervals.
int CountRows(const Image& img, const Polygon* poly, std::int64_t r0, std::int64_t r1, RowCounter& counter,
              double area[256], ULONG hist[256]) {
  const KIF_HEAD& h = img.head;
  kif::ProgressStart(h.first_row, h.last_row, kif::LibraryString(201));
  std::vector<double> xs(2 * kMaxIntervals + 2);
  for (std::int64_t row = r0; row <= r1; ++row) {
    kif::ProgressStep();
    if (int stop = kif::Stop(); stop != 0) return stop;
    counter.counts.fill(0);
    if (poly == nullptr) {
      if (int rc = counter.Run(row, 0, img.width - 1); rc != 0) return rc;
    } else {
      int count = 0;
      const double y = h.origin_y - static_cast<double>(row) * h.cell_y;
      const int rc = V_Interval(xs.data(), y, 2 * kMaxIntervals + 1, &count, poly->n, poly->pts);
      if (rc < 0) return rc;
      // Intervals come in order; a cell shared by two of them counts once.
      std::int64_t done = -1;
      for (int i = 0; i < count; ++i) {
        const std::int64_t c0 = std::max(img.ColumnOf(xs[2 * i]), done + 1);
        const std::int64_t c1 = img.ColumnOf(xs[2 * i + 1]);
        if (c0 > c1) continue;
        if (int r = counter.Run(row, c0, c1); r != 0) return r;
        done = c1;
      }
    }
    AddRow(counter.counts, img.CellArea(row), area, hist);
  }
  return 0;
}

bool BoxMissesImage(const Polygon& p, const KIF_HEAD& h) {
  const double x0 = h.origin_x + (h.first_col - 0.5) * h.cell_x;
  const double x1 = h.origin_x + (h.last_col + 0.5) * h.cell_x;
  const double y0 = h.origin_y - (h.last_row + 0.5) * h.cell_y;
  const double y1 = h.origin_y - (h.first_row - 0.5) * h.cell_y;
  return p.xmax < x0 || p.xmin > x1 || p.ymax < y0 || p.ymin > y1;
}

}  // namespace

extern "C" {

int KIF_AREA(double area[256], ULONG hist[256], double lo, double hi, const char* path, int channel, int npoints,
             const double* points, void* buf, int bufsize) {
  Polygon poly;
  if (points != nullptr) {
    if (int rc = CheckPolygon(npoints, points, &poly); rc != 0) return rc;
  }
  if (area == nullptr || hist == nullptr || buf == nullptr) return kErrBadParam;
  kif::OpenFile f;
  KIF_CHAN_HEAD ch;
  if (int rc = kif::OpenChannel(path, plat::OpenMode::Read, channel, f, &ch); rc != 0) return rc;
  const kif::TypeInfo* type = kif::ChannelType(ch, f.head);
  if (type == nullptr) return kErrBadParam;
  Classing classing;
  if (int rc = ChooseClasses(ch, lo, hi, &classing); rc != 0) return rc;
  // A buffer below one sample could never hold a piece of a row.
  const std::size_t piece = static_cast<std::size_t>(bufsize > 0 ? bufsize : 0) / type->bytes;
  if (piece == 0) return kErrBadParam;
  const KIF_HEAD& h = f.head;
  if (!(h.cell_x > 0) || !(h.cell_y > 0) || !std::isfinite(h.cell_x) || !std::isfinite(h.cell_y)) {
    return kErrBadParam;
  }
  if (points != nullptr && BoxMissesImage(poly, h)) return 0;

  std::fill(area, area + 256, 0.0);
  std::fill(hist, hist + 256, ULONG{0});
  if (h.line_bytes == 0) return 0;  // a tiled file has no rows to count
  kif::LineReader reader;
  if (int rc = reader.open(f.file.fd(), h, ch, channel); rc != 0) return rc;
  const Image img{h, std::int64_t{h.last_col} - h.first_col + 1, h.coord_kind == 1};
  RowCounter counter(reader, img, kif::RunFor<CountRun>(type->code), classing, static_cast<unsigned char*>(buf), piece);
  std::int64_t r0 = h.first_row, r1 = h.last_row;
  if (points != nullptr) kif::RowsBetween(h, poly.ymin, poly.ymax, &r0, &r1);
  if (int rc = CountRows(img, points != nullptr ? &poly : nullptr, r0, r1, counter, area, hist); rc != 0) return rc;
  return static_cast<int>(std::count_if(hist, hist + 256, [](ULONG v) { return v != 0; }));
}

int KIF_DIM(const char* path, int channel) {
  std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[kDimBufferBytes]);
  if (!buf) return kErrNoMemory;
  double area[256];
  ULONG hist[256];
  if (int rc = KIF_AREA(area, hist, 1, -1, path, channel, 0, nullptr, buf.get(), kDimBufferBytes); rc < 0) return rc;
  kif::OpenFile f;
  if (int rc = kif::OpenChannel(path, plat::OpenMode::ReadWrite, channel, f); rc != 0) return rc;
  const std::int64_t block = kif::ChanBlockOffset(f.head, channel);
  const std::int64_t hist_at = block + offsetof(KIF_CHAN_BLOCK, histogram);
  const std::int64_t area_at = block + offsetof(KIF_CHAN_BLOCK, area);
  if (!kif::InsideFile(f.file, hist_at, kHistBytes) || !kif::InsideFile(f.file, area_at, sizeof area)) return kErrImageIo;
  if (int rc = kif::WriteAt(f.file, hist_at, hist, kHistBytes); rc != 0) return rc;
  return kif::WriteAt(f.file, area_at, area, sizeof area);
}

}  // extern "C"

int C_KIF::Dimension() {
  const std::string path(path_, strnlen(path_, sizeof path_));
  const int channel = channel_;
  Close();
  return KIF_DIM(path.c_str(), channel);
}
