// World line files drawn into image windows.
#include "gis/display/world_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/src/map_furniture.h"
#include "gis/display/src/vector_files.h"
#include "platform/base/file.h"

namespace {

using krv::display::PixelFrame;

constexpr std::int64_t kHeaderBytes = 128;
constexpr std::int64_t kEndAt = 76;            // int32 end of the records
constexpr std::int64_t kIndexAt = 484;         // entry of latitude L at kIndexAt + 4 L
constexpr int kSouthEntry = -89, kNorthEntry = 90;
constexpr std::int64_t kRecordsStart = kIndexAt + 4 * (kNorthEntry + 1);
constexpr std::int64_t kHeadBytes = 48;
constexpr std::int64_t kPointBytes = 16;
constexpr std::uint64_t kLargestChunk = 4294967280u;
constexpr int kLattice = 20;                   // the view is sampled on 21 x 21 points

// A zero-terminated text field equals `want`.
bool FieldIs(const unsigned char* field, std::size_t width, const char* want) {
  return std::strncmp(reinterpret_cast<const char*>(field), want, width) == 0;
}

double DoubleAt(const unsigned char* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The head of a line record.
struct LineHead {
  std::int64_t length = 0;
  std::uint8_t state = 0;
  double west = 0, south = 0, east = 0, north = 0;

  explicit LineHead(const unsigned char* b) {
    std::int32_t n;
    std::memcpy(&n, b, sizeof n);
    length = n;
    state = b[4];
    west = DoubleAt(b + 16);
    south = DoubleAt(b + 24);
    east = DoubleAt(b + 32);
    north = DoubleAt(b + 40);
  }
};

// Longitude/latitude box of the view.
struct GeoBox {
  double lon_min = std::numeric_limits<double>::max(), lon_max = -std::numeric_limits<double>::max();
  double lat_min = std::numeric_limits<double>::max(), lat_max = -std::numeric_limits<double>::max();
  bool found = false;

  void Widen(double lon, double lat) {
    lon_min = std::fmin(lon_min, lon), lon_max = std::fmax(lon_max, lon);
    lat_min = std::fmin(lat_min, lat), lat_max = std::fmax(lat_max, lat);
    found = true;
  }
  bool Misses(const LineHead& h) const {
    return lat_max < h.south || lon_max < h.west || lon_min > h.east;
  }
  bool Holds(const LineHead& h) const {
    return h.west >= lon_min && h.east <= lon_max && h.south >= lat_min && h.north <= lat_max;
  }
};

// Moves an end of a segment along it onto each edge of the view that it
// lies beyond, the other end staying where it is.
void MoveOntoEdges(const PixelFrame& v, double& x, double& y, double ox, double oy) {
  auto onto_x = [&](double edge) {
    if (x != ox) y = oy + (y - oy) * (edge - ox) / (x - ox);
    x = edge;
  };
  auto onto_y = [&](double edge) {
    if (y != oy) x = ox + (x - ox) * (edge - oy) / (y - oy);
    y = edge;
  };
  if (x < v.xmin) onto_x(v.xmin);
  if (x > v.xmax) onto_x(v.xmax);
  if (y < v.ymin) onto_y(v.ymin);
  if (y > v.ymax) onto_y(v.ymax);
}

class WorldLines {
 public:
  WorldLines(IMAGE_CONTEXT* ctx, LLNE_PARAMS* forward, LLNE_PARAMS* inverse, int proj_type, int colour,
             unsigned char* buf, std::uint64_t chunk)
      : ctx_(ctx), forward_(forward), inverse_(inverse), proj_type_(proj_type), colour_(colour), buf_(buf),
        chunk_(chunk), view_(PixelFrame::Of(ctx)) {}

  int Draw(int fd) {
    fd_ = fd;
    unsigned char head[kHeaderBytes];
    if (krv::display::ReadBytesAt(fd_, 0, head, kHeaderBytes) != 0) return krv::kErrVertexIo;
    if (!FieldIs(head + 24, 8, "i86") || !FieldIs(head, 24, "WDB Vertices") || !FieldIs(head + 32, 8, "2.0 "))
      return krv::kErrVertexNotVertex;
    std::int32_t end;
    std::memcpy(&end, head + kEndAt, sizeof end);
    if (!view_.Usable()) return 0;  // no view: nothing is drawn
    SampleView();
    if (!box_.found || box_.lat_min > 90 || box_.lat_max < -90) return 0;
    const double north = std::trunc(std::fmin(std::fmax(box_.lat_max, kSouthEntry), kNorthEntry));
    std::int32_t start;
    if (krv::display::ReadBytesAt(fd_, kIndexAt + 4 * static_cast<std::int64_t>(north), &start, 4) != 0)
      return krv::kErrVertexIo;
    if (const int stop = STOPIT(ctx_); stop != 0) return stop;
    if (start < kRecordsStart || start > end) return krv::kErrVertexNotVertex;
    return Walk(start, end);
  }

 private:
  // The box of the view's longitudes and latitudes on a 21 x 21 lattice.
  void SampleView() {
    for (int j = 0; j <= kLattice; ++j) {
      const double y = j == kLattice ? view_.ymax : view_.ymin + j * ((view_.ymax - view_.ymin) / kLattice);
      for (int i = 0; i <= kLattice; ++i) {
        const double x = i == kLattice ? view_.xmax : view_.xmin + i * ((view_.xmax - view_.xmin) / kLattice);
        double ll[2] = {x, y};
        if (proj_type_ == 2) {
          const double en[2] = {x, y};
          if (NE_2_LL(ll, en, inverse_) != 0) continue;
        }
        if (std::isfinite(ll[0]) && std::isfinite(ll[1])) box_.Widen(ll[0], ll[1]);
      }
    }
  }

  // The records from `start`, north to south, until the first live one
  // wholly south of the view or the end.
  int Walk(std::int64_t offset, std::int64_t end) {
    for (;;) {
      if (offset >= end) return 0;
      unsigned char bytes[kHeadBytes];
      if (krv::display::ReadBytesAt(fd_, offset, bytes, kHeadBytes) != 0) return krv::kErrVertexIo;
      const LineHead h(bytes);
      if (h.length < kHeadBytes || h.length > end - offset || (h.length - kHeadBytes) % kPointBytes != 0)
        return krv::kErrVertexNotVertex;
      if (h.state != 0) {
        if (box_.lat_min > h.north) return 0;
        if (!box_.Misses(h))
          if (const int r = DrawRecord(offset, h); r != 0) return r;
      }
      if (const int stop = STOPIT(ctx_); stop != 0) return stop;
      offset += h.length;
    }
  }

  int DrawRecord(std::int64_t offset, const LineHead& h) {
    const std::int64_t bytes = h.length - kHeadBytes;
    if (bytes == kPointBytes) return DrawStar(offset + kHeadBytes);
    const bool inside = box_.Holds(h);
    std::int64_t at = offset + kHeadBytes, rest = bytes;
    const auto chunk = static_cast<std::int64_t>(chunk_);
    while (rest > 0) {
      // A chunk after the first starts with the last point of the one
      // before, so that the line has no gap.
      const std::int64_t take = rest > chunk ? chunk : rest;
      if (krv::display::ReadBytesAt(fd_, at, buf_, take) != 0) return krv::kErrVertexIo;
      rest = rest > chunk ? rest - (chunk - kPointBytes) : 0;
      at += chunk - kPointBytes;
      const std::int64_t n = take / kPointBytes;
      ProjectChunk(n);
      if ((inside ? DrawWhole(n) : DrawClipped(n)) < 0) return krv::kErrImageContext;
    }
    return 0;
  }

  // A one-point record: the eight-armed marker.
  int DrawStar(std::int64_t at) {
    unsigned char p[kPointBytes];
    if (krv::display::ReadBytesAt(fd_, at, p, kPointBytes) != 0) return krv::kErrVertexIo;
    double x, y;
    if (!krv::display::ProjectPoint(forward_, proj_type_, DoubleAt(p), DoubleAt(p + 8), &x, &y)) return 0;
    const int cx = krv::display::AddPixels(view_.Column(x, -5), 5), cy = view_.Row(y, 0);
    auto at_ = [](int a, int b) { return krv::display::AddPixels(a, b); };
    const POINT star[11] = {{at_(cx, -5), cy}, {at_(cx, 5), cy},          {cx, cy}, {at_(cx, -4), at_(cy, -4)},
                            {at_(cx, 4), at_(cy, 4)}, {cx, cy},           {cx, at_(cy, -5)}, {cx, at_(cy, 5)},
                            {cx, cy}, {at_(cx, -4), at_(cy, 4)}, {at_(cx, 4), at_(cy, -4)}};
    return IMAGE_POLY(ctx_, colour_, 1, 0, 11, star) < 0 ? krv::kErrImageContext : 0;
  }

  // Map coordinates of the chunk's points in place; a point that cannot be
  // projected becomes NaN and breaks the line.
  void ProjectChunk(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
      unsigned char* p = buf_ + kPointBytes * i;
      double xy[2];
      if (!krv::display::ProjectPoint(forward_, proj_type_, DoubleAt(p), DoubleAt(p + 8), &xy[0], &xy[1]) ||
          std::isnan(xy[0]) || std::isnan(xy[1]))
        xy[0] = xy[1] = std::numeric_limits<double>::quiet_NaN();
      std::memcpy(p, xy, sizeof xy);
    }
  }

  // The chunk as polylines of pixels written over the buffer, one for each
  // run of points that could be projected.
  int DrawWhole(std::int64_t n) {
    auto* pixels = reinterpret_cast<POINT*>(buf_);
    std::int64_t run = 0;
    for (std::int64_t i = 0; i <= n; ++i) {
      const bool valid = i < n && !std::isnan(DoubleAt(buf_ + kPointBytes * i));
      if (valid) {
        const POINT p = view_.Pixel(DoubleAt(buf_ + kPointBytes * i), DoubleAt(buf_ + kPointBytes * i + 8), 0);
        std::memcpy(&pixels[run++], &p, sizeof p);
        continue;
      }
      if (run >= 2 && IMAGE_POLY(ctx_, colour_, 1, 0, static_cast<int>(run), pixels) < 0) return -1;
      run = 0;
    }
    return 0;
  }

  // Each segment on its own, moved onto the view where it crosses an edge.
  int DrawClipped(std::int64_t n) {
    for (std::int64_t k = 1; k < n; ++k) {
      const unsigned char* a = buf_ + kPointBytes * (k - 1);
      double ax = DoubleAt(a), ay = DoubleAt(a + 8), bx = DoubleAt(a + 16), by = DoubleAt(a + 24);
      if (std::isnan(ax) || std::isnan(bx)) continue;
      if (krv::display::BothBeyond(ax, ay, bx, by, view_.xmin, view_.ymin, view_.xmax, view_.ymax)) continue;
      MoveOntoEdges(view_, ax, ay, bx, by);
      MoveOntoEdges(view_, bx, by, ax, ay);
      const POINT seg[2] = {view_.Pixel(ax, ay, 0), view_.Pixel(bx, by, 0)};
      if (IMAGE_POLY(ctx_, colour_, 1, 0, 2, seg) < 0) return -1;
    }
    return 0;
  }

  IMAGE_CONTEXT* ctx_;
  LLNE_PARAMS* forward_;
  LLNE_PARAMS* inverse_;
  int proj_type_;
  int colour_;
  unsigned char* buf_;
  std::uint64_t chunk_;
  PixelFrame view_;
  GeoBox box_;
  int fd_ = -1;
};

}  // namespace

extern "C" {

KRV_API int WDB_DRAW(IMAGE_CONTEXT* ctx, LLNE_PARAMS* forward, LLNE_PARAMS* inverse, int proj_type, int colour,
                     const char* path, void* buf, unsigned size) {
  if (ctx == nullptr || buf == nullptr || (proj_type == 2 && (forward == nullptr || inverse == nullptr)))
    return krv::kErrBadParam;
  // The buffer from its first 8-byte boundary; each chunk must advance by
  // at least one point past the one it repeats.
  const auto address = reinterpret_cast<std::uintptr_t>(buf);
  const std::uint64_t skip = (8 - address % 8) % 8;
  if (size < skip + 48) return krv::kErrBadParam;
  const std::uint64_t usable = std::min<std::uint64_t>(size - skip, kLargestChunk);
  const std::uint64_t chunk = (usable & ~std::uint64_t{15}) - 16;
  char name[260];
  krv::display::CopyFilePath(name, path);
  plat::File file(name, plat::OpenMode::Read);
  if (!file) return krv::kErrVertexOpen;
  const krv::display::ReadAhead ahead(file.fd());
  WorldLines lines(ctx, forward, inverse, proj_type, colour, static_cast<unsigned char*>(buf) + skip, chunk);
  return lines.Draw(file.fd());
}

}  // extern "C"
