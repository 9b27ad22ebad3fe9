// Longitude/latitude graticules: the box of a view, the spacing ladder in
// degrees, minutes and seconds, meridians and parallels with their labels,
// and the tick marks along them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gis/core/err_code.h"
#include "gis/core/progress.h"
#include "gis/display/gis_layers.h"
#include "gis/display/map_grids.h"
#include "gis/display/src/map_furniture.h"

namespace {

using krv::display::PixelFrame;

constexpr double kPole = 89.99999;          // latitudes are projected within +-kPole
constexpr int kSamples = 256;               // segments of a meridian or parallel
constexpr int kMaxRefinements = 200;        // a search ends here at the latest
constexpr double kRound = 0.5;
constexpr std::int32_t kMeridianAlign = TEXT_ALIGN_CENTRE | TEXT_ALIGN_BASELINE;
constexpr std::int32_t kParallelAlign = TEXT_ALIGN_LEFT | TEXT_ALIGN_BASELINE;

// ---- the box of a view ----

enum Extreme { kLonMin = 0, kLonMax = 1, kLatMin = 2, kLatMax = 3 };

// One of the four searches: a 4 x 4 sample grid zoomed onto the extreme
// until its cell is smaller than a quarter pixel.
class ExtremeSearch {
 public:
  ExtremeSearch(IMAGE_CONTEXT* ctx, LLNE_PARAMS* inverse, int proj_type)
      : ctx_(ctx), inverse_(inverse), proj_type_(proj_type), qx_(ctx->view_px / 4), qy_(ctx->view_py / 4) {}

  // Widens box[which] to the extreme found; 0 or a stop request.
  int Run(Extreme which, double box[4]) {
    double x0 = ctx_->view_xmin, x1 = ctx_->view_xmax, y0 = ctx_->view_ymin, y1 = ctx_->view_ymax;
    bool have[4][4] = {};
    double value[4][4] = {};
    const int axis = which == kLonMin || which == kLonMax ? 0 : 1;
    const bool smallest = which == kLonMin || which == kLatMin;
    for (int round = 0; round < kMaxRefinements; ++round) {
      double xs[4], ys[4];
      Spread(x0, x1, xs);
      Spread(y0, y1, ys);
      Sample(xs, ys, axis, have, value);
      int bi = -1, bj = -1;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          if (have[i][j] && (bi < 0 || (smallest ? value[i][j] < value[bi][bj] : value[i][j] > value[bi][bj]))) {
            bi = i;
            bj = j;
          }
      if (bi < 0) break;  // nothing in the cell has a longitude and latitude
      if (smallest ? value[bi][bj] < box[which] : value[bi][bj] > box[which]) box[which] = value[bi][bj];
      const double nx0 = xs[std::max(bi - 1, 0)], nx1 = xs[std::min(bi + 1, 3)];
      const double ny0 = ys[std::max(bj - 1, 0)], ny1 = ys[std::min(bj + 1, 3)];
      if (const int stop = STOPIT(ctx_); stop != 0) return stop;
      if (nx1 - nx0 < qx_ && ny1 - ny0 < qy_) break;
      if (nx0 == x0 && nx1 == x1 && ny0 == y0 && ny1 == y1) break;  // the cell no longer shrinks
      x0 = nx0, x1 = nx1, y0 = ny0, y1 = ny1;
    }
    return 0;
  }

 private:
  static void Spread(double a, double b, double out[4]) {
    out[0] = a;
    out[1] = a + (b - a) / 3;
    out[2] = a + 2 * (b - a) / 3;
    out[3] = b;
  }
  // Values of the grid's points; a point that fails keeps its former value.
  void Sample(const double xs[4], const double ys[4], int axis, bool have[4][4], double value[4][4]) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double ll[2] = {xs[i], ys[j]};
        if (proj_type_ == 2) {
          const double en[2] = {xs[i], ys[j]};
          if (NE_2_LL(ll, en, inverse_) != 0 || std::isnan(ll[axis])) continue;
        }
        value[i][j] = ll[axis];
        have[i][j] = true;
      }
  }

  IMAGE_CONTEXT* ctx_;
  LLNE_PARAMS* inverse_;
  int proj_type_;
  double qx_, qy_;
};

// ---- spacing ladder ----

constexpr double Minutes(double m) { return m / 60; }
constexpr double Seconds(double s) { return s / 3600; }

// The spacing ladder in degrees.
constexpr krv::display::LadderRow kDegreeLadder[] = {
    {60, 10, 5},
    {20, 5, 2.5},
    {10, 2, 1},
    {5, 1, Minutes(30)},
    {2, Minutes(30), Minutes(10)},
    {1, Minutes(10), Minutes(5)},
    {Minutes(30), Minutes(5), Minutes(2.5)},
    {Minutes(10), Minutes(2), Minutes(1)},
    {Minutes(5), Minutes(1), Seconds(30)},
    {Minutes(2.5), Seconds(30), Seconds(10)},
    {Minutes(1), Seconds(10), Seconds(5)},
    {Seconds(30), Seconds(5), Seconds(2.5)},
    {Seconds(10), Seconds(2), Seconds(1)},
    {Seconds(5), Seconds(1), Seconds(0.5)},
    {Seconds(2.5), Seconds(0.5), Seconds(0.25)},
    {Seconds(1), Seconds(0.2), Seconds(0.1)},
};

// ---- labels ----

// The degree, minute and second texts of an angle's absolute value, with
// the carries of seconds and minutes that round up.
struct Dms {
  long d = 0, m = 0;
  double s = 0;
  char deg[32] = {}, min[32] = {}, sec[32] = {};
  bool sec_empty = false;  // the seconds text reads 0.0

  explicit Dms(double value) {
    const double v = std::min(std::fabs(value), 1e9);
    d = static_cast<long>(v);
    const double minutes = (v - static_cast<double>(d)) * 60;
    m = static_cast<long>(minutes);
    s = (minutes - static_cast<double>(m)) * 60;
    if (s >= 59.99999988079071) {
      s = 0;
      ++m;
    }
    if (m >= 60) {
      m -= 60;
      ++d;
    }
    std::snprintf(deg, sizeof deg, "%ld\xB0", d);
    std::snprintf(min, sizeof min, "%ld'", m);
    std::snprintf(sec, sizeof sec, "%.1f\"", s);
    sec_empty = std::strcmp(sec, "0.0\"") == 0;
  }
};

int AtLeast(int v, int floor) { return v > 0 ? v : floor; }

// ---- drawing ----

class Graticule {
 public:
  Graticule(IMAGE_CONTEXT* ctx, GRAT_SPEC* g, const PixelFrame& f) : ctx_(ctx), g_(g), f_(f) {
    lat_top_ = std::min(g->lat_max + g->lat_step, 90.0);
    lat_bottom_ = std::max(g->lat_min - g->lat_step, -90.0);
    sample_ = (lat_top_ - lat_bottom_) / kSamples;
    lon_end_ = std::min(std::ceil(g->lon_max), 180.0);
    lat_end_ = std::max(std::floor(g->lat_min), -90.0);
  }

  // Lays out the positions; false when an axis has more than the frame
  // has pixels.
  bool Lay() {
    // Positions beyond the box are passed over: the index ranges stop at
    // the box as well as at the ends of the lines.
    const double east = std::min(lon_end_, g_->lon_max) + 180, south = std::max(lat_end_, g_->lat_min) - 90;
    meridians_ = Positions(std::floor((g_->lon_min + 180) / g_->lon_step), east / g_->lon_step, 1, f_.Columns(),
                           &meridian_k_);
    lon_ticks_ = Positions(std::floor((g_->lon_min + 180) / g_->lon_minor), east / g_->lon_minor, 1, f_.Columns(),
                           &lon_tick_k_);
    parallels_ = Positions(std::ceil((g_->lat_max - 90) / g_->lat_step), south / g_->lat_step, -1, f_.Rows(),
                           &parallel_k_);
    lat_ticks_ = Positions(std::ceil((g_->lat_max - 90) / g_->lat_minor), south / g_->lat_minor, -1, f_.Rows(),
                           &lat_tick_k_);
    return meridians_ >= 0 && lon_ticks_ >= 0 && parallels_ >= 0 && lat_ticks_ >= 0;
  }

  int Draw() {
    krv::display::DrawFrame(ctx_, g_->colour, f_);
    last_ = 0;
    for (std::int64_t i = 0; i < meridians_; ++i) {
      if (const int stop = STOPIT(nullptr); stop != 0) return stop;
      const double lon = Meridian(i);
      if (lon > lon_end_ || !InLon(lon)) continue;
      POINT meet{};
      if (Line(true, lon, &meet)) MeridianLabel(lon, meet);
    }
    last_ = 0;
    for (std::int64_t j = 0; j < parallels_; ++j) {
      if (const int stop = STOPIT(nullptr); stop != 0) return stop;
      const double lat = Parallel(j);
      if (lat < lat_end_ || !InLat(lat)) continue;
      POINT meet{};
      if (Line(false, lat, &meet)) ParallelLabel(lat, meet);
    }
    TicksAcrossParallels();
    TicksAcrossMeridians();
    return 0;
  }

 private:
  static std::int64_t Positions(double first, double last_value, int dir, std::int64_t limit, double* k) {
    *k = first;
    const double last = dir > 0 ? std::floor(last_value) : std::ceil(last_value);
    return krv::display::IndexCount(first, last, dir, limit);
  }
  double Meridian(std::int64_t i) const { return (meridian_k_ + static_cast<double>(i)) * g_->lon_step - 180; }
  double Parallel(std::int64_t j) const { return (parallel_k_ - static_cast<double>(j)) * g_->lat_step + 90; }
  bool InLon(double lon) const { return lon >= g_->lon_min && lon <= g_->lon_max; }
  bool InLat(double lat) const { return lat >= g_->lat_min && lat <= g_->lat_max; }

  // Pixel of a point; false when it cannot be projected.
  bool Pixel(double lon, double lat, POINT* p, double* x = nullptr, double* y = nullptr) {
    double mx, my;
    if (g_->proj_type == 2) lat = std::clamp(lat, -kPole, kPole);
    if (!krv::display::ProjectPoint(&g_->forward, g_->proj_type, lon, lat, &mx, &my)) return false;
    *p = f_.Pixel(mx, my, kRound);
    if (x != nullptr) *x = mx, *y = my;
    return true;
  }

  void Segment(POINT a, POINT b) {
    const POINT pts[2] = {a, b};
    IMAGE_POLY(ctx_, g_->colour, 1, 1, 2, pts);
  }

  // A meridian (latitudes north to south) or a parallel (longitudes east
  // to west) of 257 points, broken where a point cannot be projected;
  // `meet` gets the last place where it crosses the frame's top row
  // (meridians) or left column (parallels). False when it never does.
  bool Line(bool meridian, double at, POINT* meet) {
    const double from = meridian ? lat_top_ : std::min(g_->lon_max + g_->lon_step, 180.0);
    const double to = meridian ? lat_bottom_ : std::max(g_->lon_min - g_->lon_step, -180.0);
    const double step = (from - to) / kSamples;
    bool met = false, have_prev = false;
    POINT prev{};
    for (int k = 0; k <= kSamples; ++k) {
      const double v = from - k * step;
      POINT p;
      if (!(meridian ? Pixel(at, v, &p) : Pixel(v, at, &p))) {
        have_prev = false;
        continue;
      }
      if (have_prev) {
        if (!krv::display::BothBeyond(prev.x, prev.y, p.x, p.y, f_.left, f_.top, f_.right, f_.bottom))
          Segment(prev, p);
        met = Meets(prev, p, !meridian, meet) || met;
      }
      prev = p;
      have_prev = true;
    }
    return met;
  }
  // Where the segment a-b meets the frame's top row (across = false: the
  // column is interpolated) or its left column (across = true: the row);
  // the midpoint of a segment lying on it.
  bool Meets(POINT a, POINT b, bool column, POINT* meet) const {
    const int edge = column ? f_.left : f_.top;
    const double a_on = column ? a.x : a.y, b_on = column ? b.x : b.y;
    const double a_along = column ? a.y : a.x, b_along = column ? b.y : b.x;
    if (edge < std::min(a_on, b_on) || edge > std::max(a_on, b_on)) return false;
    const double v = a_on == b_on ? (a_along + b_along) / 2 : a_along + (b_along - a_along) * (edge - a_on) / (b_on - a_on);
    const int along = krv::display::SaturatedPixel(v);
    *meet = column ? POINT{edge, along} : POINT{along, edge};
    return true;
  }

  void Print(int height, std::int32_t align, int x, int y, const char* text) {
    krv::display::PrintLabel(ctx_, g_->colour, height, 0, align, x, y, text);
  }

  // Degrees above, then minutes and seconds, centred on the meridian
  // above the frame.
  void MeridianLabel(double lon, POINT at) {
    if (at.x < f_.left || at.x > f_.right) return;
    const Dms t(lon);
    const int y0 = AtLeast(krv::display::AddPixels(at.y, -22), 6);
    const int x = std::max(at.x, 1);
    const bool new_degree = t.d != last_;
    if (new_degree) Print(16, kMeridianAlign, x, AtLeast(y0 + 4, 6), t.deg);
    const int y = AtLeast(y0 + 14, 8);
    if (t.m == 0 && new_degree) {
      if (t.s >= 0.1 && !t.sec_empty) Print(14, kMeridianAlign, x, y, t.sec);
    } else {
      const std::string text = std::string(t.min) + (t.s >= 0.1 ? t.sec : "");
      Print(14, kMeridianAlign, x, y, text.c_str());
    }
    last_ = t.d;
  }

  // Degrees, minutes and seconds left of the frame, one above the other;
  // a degree value already shown is left out.
  void ParallelLabel(double lat, POINT at) {
    if (at.y < f_.top || at.y > f_.bottom) return;
    const Dms t(lat);
    const int x = AtLeast(krv::display::AddPixels(at.x, -24), 4), y = at.y;
    const bool secs = t.s >= 0.1;
    auto line = [&](int height, int dy, int floor, const char* text) {
      Print(height, kParallelAlign, x, AtLeast(krv::display::AddPixels(y, dy), floor), text);
    };
    if (t.d != last_) {
      line(16, 0, 4, t.deg);
      if (secs && t.m >= 1) {
        line(14, 10, 4, t.min);
        line(14, 18, 4, t.sec);
      } else if (secs) {
        if (!t.sec_empty) line(14, 10, 4, t.sec);
      } else if (t.m >= 1) {
        line(14, 10, 1, t.min);
      }
      last_ = t.d;
    } else if (!secs) {
      if (t.m == 0)
        line(14, 0, 4, t.deg);
      else
        line(14, 0, 1, t.min);
    } else if (t.m == 0) {
      if (!t.sec_empty) line(14, 0, 1, t.sec);
    } else {
      line(14, 0, 1, t.min);
      line(14, 8, 1, t.sec);
    }
  }

  // P, its pixel and the map direction from P towards the pole along the
  // meridian; false when either point cannot be projected.
  bool Poleward(double lon, double lat, POINT* p, double* dx, double* dy, double* d) {
    const double qlat = std::clamp(lat > 0 ? lat + sample_ : lat - sample_, -kPole, kPole);
    double px, py, qx, qy;
    POINT q;
    if (!Pixel(lon, lat, p, &px, &py) || !Pixel(lon, qlat, &q, &qx, &qy)) return false;
    *dx = qx - px, *dy = qy - py;
    if (*dx == 0 && *dy == 0) *dx = 0.1;
    *d = std::hypot(*dx, *dy);
    return true;
  }

  static int Rounded(double v) { return krv::display::SaturatedPixel(v + 0.5); }

  // 7-pixel marks pointing poleward where the minor meridians cross each
  // parallel.
  void TicksAcrossParallels() {
    for (std::int64_t j = 0; j < parallels_; ++j) {
      const double lat = Parallel(j);
      if (lat < lat_end_ || !InLat(lat) || !(lat > -kPole && lat <= kPole)) continue;
      for (std::int64_t i = 0; i < lon_ticks_; ++i) {
        const double lon = (lon_tick_k_ + static_cast<double>(i)) * g_->lon_minor - 180;
        if (lon > lon_end_ || !InLon(lon)) continue;
        POINT p;
        double dx, dy, d;
        if (!Poleward(lon, lat, &p, &dx, &dy, &d) || !f_.Holds(p)) continue;
        const POINT end{krv::display::AddPixels(p.x, Rounded(7 * dx / d)),
                        krv::display::AddPixels(p.y, -Rounded(7 * dy / d))};
        if (f_.Holds(end)) Segment(p, end);
      }
    }
  }

  // 11-pixel marks across each meridian at the minor parallels.
  void TicksAcrossMeridians() {
    for (std::int64_t i = 0; i < meridians_; ++i) {
      const double lon = Meridian(i);
      if (lon > lon_end_ || !InLon(lon)) continue;
      for (std::int64_t j = 0; j < lat_ticks_; ++j) {
        const double lat = (lat_tick_k_ - static_cast<double>(j)) * g_->lat_minor + 90;
        if (lat < lat_end_ || !InLat(lat) || lat < -kPole || lat > kPole) continue;
        POINT p;
        double dx, dy, d;
        if (!Poleward(lon, lat, &p, &dx, &dy, &d) || !f_.Holds(p)) continue;
        const int a = Rounded(5 * dy / d), b = Rounded(5 * dx / d);
        Segment({krv::display::AddPixels(p.x, a), krv::display::AddPixels(p.y, b)},
                {krv::display::AddPixels(p.x, -a), krv::display::AddPixels(p.y, -b)});
      }
    }
  }

  IMAGE_CONTEXT* ctx_;
  GRAT_SPEC* g_;
  PixelFrame f_;
  double lat_top_, lat_bottom_, sample_, lon_end_, lat_end_;
  double meridian_k_ = 0, lon_tick_k_ = 0, parallel_k_ = 0, lat_tick_k_ = 0;
  std::int64_t meridians_ = 0, lon_ticks_ = 0, parallels_ = 0, lat_ticks_ = 0;
  long last_ = 0;
};

void StoreBox(GRAT_SPEC* g, const double box[4]) {
  g->lon_min = box[0];
  g->lon_max = box[1];
  g->lat_min = box[2];
  g->lat_max = box[3];
}

}  // namespace

extern "C" {

KRV_API int LL_LIMIT(double box[4], IMAGE_CONTEXT* ctx, LLNE_PARAMS* inverse, int proj_type) {
  if (box == nullptr || ctx == nullptr || (proj_type == 2 && inverse == nullptr)) return krv::kErrBadParam;
  for (double v : {ctx->view_xmin, ctx->view_xmax, ctx->view_px, ctx->view_ymin, ctx->view_ymax, ctx->view_py})
    if (std::isnan(v)) return krv::kErrBadParam;
  double found[4] = {180, -180, 90, -90};
  ExtremeSearch search(ctx, inverse, proj_type);
  for (Extreme e : {kLonMin, kLonMax, kLatMin, kLatMax}) {
    if (const int stop = STOPIT(ctx); stop != 0) return stop;
    if (const int r = search.Run(e, found); r != 0) return r;
    if (e == kLonMax && found[kLonMin] < -175 && found[kLonMax] > -175) {
      found[kLonMin] = -180;
      found[kLonMax] = 180;
    }
  }
  // No point of the view has a longitude and latitude.
  if (found[kLonMin] > found[kLonMax] || found[kLatMin] > found[kLatMax]) return krv::kErrBadParam;
  std::memcpy(box, found, sizeof found);
  return 0;
}

KRV_API int GRATINIT(IMAGE_CONTEXT* ctx, GRAT_SPEC* g) {
  if (ctx == nullptr || g == nullptr) return krv::kErrBadParam;
  g->init_flag = 1;
  krv::display::CopyView(ctx, g);
  GIS_INFO info;
  if (const int r = GIS_Info(&info); r < 0) return r;
  if (LL_NE_DATA(&info.geo, &g->forward, &g->inverse) != 0) return krv::kErrFunction;
  g->proj_type = info.geo.geo_proj_type;
  double box[4];
  if (const int r = LL_LIMIT(box, ctx, &g->inverse, g->proj_type); r != 0) return r;
  StoreBox(g, box);
  krv::display::LadderSteps(kDegreeLadder, g->lon_max - g->lon_min, &g->lon_step, &g->lon_minor);
  krv::display::LadderSteps(kDegreeLadder, g->lat_max - g->lat_min, &g->lat_step, &g->lat_minor);
  return 0;
}

KRV_API int GRAT_DRW(IMAGE_CONTEXT* ctx, GRAT_SPEC* g) {
  if (ctx == nullptr || g == nullptr) return krv::kErrBadParam;
  for (double s : {g->lon_step, g->lat_step, g->lon_minor, g->lat_minor})
    if (!krv::display::UsableStep(s)) return krv::kErrBadParam;
  krv::display::CopyView(ctx, g);
  const PixelFrame f(g->origin_x, g->origin_y, g->view_xmin, g->view_xmax, g->view_px, g->view_ymin, g->view_ymax,
                     g->view_py);
  double box[4];
  if (const int r = LL_LIMIT(box, ctx, &g->inverse, g->proj_type); r != 0) return r;
  if (!f.Usable()) return 0;  // no view: nothing is drawn
  StoreBox(g, box);
  Graticule grat(ctx, g, f);
  if (!grat.Lay()) return krv::kErrBadParam;
  return grat.Draw();
}

}  // extern "C"
