// Projections against PROJ's proj_trans on the same points in the same run,
// one case a row of the table below: the record, PROJ's definition of the
// same projection and the box the points are drawn from. Each case runs
// 1,000,000 points forward through LL_2_NE and back through NE_2_LL, and
// PROJ the same; the benchmarks run interleaved at random and the ratio of
// the medians is printed for every case and direction at the end, with the
// ratio to the least work of the slowest cases (BM_LeastWork_...). With
// KRV_BENCH_SMOKE set the point count is tiny.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace {

std::size_t PointCount() { return std::getenv("KRV_BENCH_SMOKE") ? 1000 : 1000000; }

// One projection: its record's fields, PROJ's definition of the same
// projection, and the box of longitudes and latitudes the points come from.
struct Case {
  const char* name;
  int proj_code, zone;
  double meridian, parallel1, parallel2, y0, false_easting, false_northing, radius;
  const char* proj;
  double lon0, lon1, lat0, lat1;
  int spcs_code = 0;  // a state plane zone built by Geo_Rec_Build in place of the fields
  int flag = 0;           // the aspect of families that have several
  double centre_lat = 0;  // geo_lat0, the centre of the families that read it
};

constexpr Case kCases[] = {
    {"Utm", 3503, 31, 0, 0, 0, 0, 0, 0, 0, "+proj=utm +zone=31 +a=6378137 +b=6356752.31414", 0, 6, 0, 84},
    {"Lambert", 1603, 0, -96, 33, 45, 23, 0, 0, 0,
     "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +a=6378137 +b=6356752.31414", -126, -66, 20, 55},
    {"Mercator", 1803, 0, 0, 0, 0, 0, 0, 0, 0, "+proj=merc +a=6378137 +b=6356752.31414", -180, 180, -85, 85},
    {"Mollweide", 2500, 0, 0, 0, 0, 0, 0, 0, 6371000, "+proj=moll +R=6371000", -180, 180, -90, 90},
    {"RdBessel", 4210, 0, 5.387638889, 0, 0, 52.156160556, 155000, 463000, 0,
     "+proj=sterea +lat_0=52.156160556 +lon_0=5.387638889 +k=0.9999079 +x_0=155000 +y_0=463000 +ellps=bessel", 3,
     7.5, 50.5, 53.7},
    // State plane zones of 1983: Alabama East (transverse Mercator, SPCS
    // 0101) and Texas North Central (Lambert, SPCS 4202) over their areas of
    // use; PROJ's definitions are `projinfo EPSG:26929 -o PROJ` and
    // `projinfo EPSG:32138 -o PROJ` without the datum terms.
    {"SpTm", 0, 0, 0, 0, 0, 0, 0, 0, 0,
     "+proj=tmerc +lat_0=30.5 +lon_0=-85.8333333333333 +k=0.99996 +x_0=200000 +y_0=0 +ellps=GRS80 +units=m", -86.79,
     -84.89, 30.99, 35, 20101},
    {"SpLcc", 0, 0, 0, 0, 0, 0, 0, 0, 0,
     "+proj=lcc +lat_0=31.6666666666667 +lon_0=-98.5 +lat_1=33.9666666666667 +lat_2=32.1333333333333 "
     "+x_0=600000 +y_0=2000000 +ellps=GRS80 +units=m",
     -103.07, -94, 31.72, 34.58, 24202},
    // The oblique stereographic (family 33) and the oblique Lambert azimuthal
    // equal area (family 15), both centred on 52 north, 10 east, over 20
    // degrees around the centre.
    {"Stere", 3303, 0, 10, 0, 0, 0, 0, 0, 0,
     "+proj=stere +lat_0=52 +lon_0=10 +k_0=0.9999 +a=6378137 +b=6356752.31414", -10, 30, 42, 62, 0, 2, 52},
    {"Laea", 1503, 0, 10, 0, 0, 0, 0, 0, 0, "+proj=laea +lat_0=52 +lon_0=10 +a=6378137 +b=6356752.31414", -10, 30,
     42, 62, 0, 2, 52},
    {"Albers", 103, 0, -96, 29.5, 45.5, 23, 0, 0, 0,
     "+proj=aea +lat_1=29.5 +lat_2=45.5 +lat_0=23 +lon_0=-96 +a=6378137 +b=6356752.31414", -125, -67, 24, 50},
    {"Polyconic", 2801, 0, -96, 0, 0, 30, 0, 0, 0, "+proj=poly +lat_0=30 +lon_0=-96 +a=6378206.4 +b=6356583.8", -125,
     -67, 24, 50},
    // GS50 on Clarke 1866 (PROJ fixes its centre and rounds e^2), over the
    // fifty states from Hawaii to Maine.
    {"Gs50", 1401, 0, -120, 0, 0, 0, 0, 0, 0, "+proj=gs50 +ellps=clrk66", -160, -65, 20, 70, 0, 0, 45},
};

GEO_REC Record(const Case& c) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  if (c.spcs_code != 0) {
    Geo_Rec_Build(&r, c.spcs_code);
    return r;
  }
  r.geo_proj_type = 2;
  r.geo_proj_code = c.proj_code;
  r.geo_zone = c.zone;
  r.geo_meridian = c.meridian;
  r.geo_parallel1 = c.parallel1;
  r.geo_parallel2 = c.parallel2;
  r.geo_y0 = c.y0;
  r.false_easting = c.false_easting;
  r.false_northing = c.false_northing;
  r.geo_radius = c.radius;
  r.geo_flag = c.flag;
  r.geo_lat0 = c.centre_lat;
  return r;
}

struct Points {
  std::vector<double> lonlat;  // degrees, pairs
  std::vector<double> en;      // metres, pairs (the forward images)
  LLNE_PARAMS fwd, inv;
  PJ_CONTEXT* ctx = nullptr;
  PJ* pj = nullptr;

  explicit Points(const Case& c) {
    const GEO_REC rec = Record(c);
    LL_NE_DATA(&rec, &fwd, &inv);
    ctx = proj_context_create();
    pj = proj_create(ctx, c.proj);
    if (pj == nullptr) {
      std::fprintf(stderr, "PROJ cannot create %s\n", c.proj);
      std::abort();
    }
    const std::size_t n = PointCount();
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> lon(c.lon0, c.lon1), lat(c.lat0, c.lat1);
    lonlat.resize(2 * n);
    en.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      lonlat[2 * i] = lon(rng);
      lonlat[2 * i + 1] = lat(rng);
      LL_2_NE(&en[2 * i], &lonlat[2 * i], &fwd);
    }
  }
  ~Points() {
    proj_destroy(pj);
    proj_context_destroy(ctx);
  }
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;
};

// The points of a case, made when its first benchmark runs.
Points& DataOf(std::size_t i) {
  static std::unique_ptr<Points> data[std::size(kCases)];
  if (!data[i]) data[i] = std::make_unique<Points>(kCases[i]);
  return *data[i];
}

void LlneForward(benchmark::State& state, std::size_t i) {
  Points& d = DataOf(i);
  const std::size_t n = d.lonlat.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    double out[2];
    for (std::size_t k = 0; k < n; ++k) {
      LL_2_NE(out, &d.lonlat[2 * k], &d.fwd);
      sum += out[0];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void ProjForward(benchmark::State& state, std::size_t i) {
  Points& d = DataOf(i);
  const std::size_t n = d.lonlat.size() / 2;
  constexpr double kDeg = M_PI / 180;
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      const PJ_COORD c = proj_coord(d.lonlat[2 * k] * kDeg, d.lonlat[2 * k + 1] * kDeg, 0, 0);
      sum += proj_trans(d.pj, PJ_FWD, c).xy.x;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void LlneInverse(benchmark::State& state, std::size_t i) {
  Points& d = DataOf(i);
  const std::size_t n = d.en.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    double out[2];
    for (std::size_t k = 0; k < n; ++k) {
      NE_2_LL(out, &d.en[2 * k], &d.inv);
      sum += out[1];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void ProjInverse(benchmark::State& state, std::size_t i) {
  Points& d = DataOf(i);
  const std::size_t n = d.en.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) {
      const PJ_COORD c = proj_coord(d.en[2 * k], d.en[2 * k + 1], 0, 0);
      sum += proj_trans(d.pj, PJ_INV, c).lp.phi;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// The least work of a case and direction: only the library calls that any
// implementation of its formulas makes a point (the sines, roots and
// inverse functions that no identity removes), on the same points. Their
// times against PROJ's bound what the ratio above can reach.
struct LeastWork {
  const char* name;       // the case
  const char* direction;  // Forward (from lonlat, degrees) or Inverse (from en, metres)
  double (*point)(double, double);
};

constexpr double kRad = M_PI / 180;

// The Lambert conic's forward: the sine of the latitude for the logarithm
// of the isometric latitude and the exponential of the radius, and the
// sine and cosine of the angle about the apex.
double ConicLeastWork(double lon, double lat) {
  const double s = std::sin(lat * kRad);
  return std::exp(0.5 * std::log((1 + s) / (1 - s))) + std::sin(lon * kRad) + std::cos(lon * kRad);
}

// Two angles' sines and cosines and one root (the conics' forward: the
// latitude and the angle about the apex, or E of the polyconic).
double SinCosTwiceAndRoot(double lon, double lat) {
  return std::sin(lat * kRad) + std::cos(lat * kRad) + std::sin(lon * kRad) + std::cos(lon * kRad) + std::sqrt(lat);
}

constexpr LeastWork kLeastWork[] = {
    // Two arcsines: the auxiliary angle and the latitude (below 82 degrees
    // the inverse now takes the latitude from a fitted polynomial of sin
    // theta without either, and passes this bound).
    {"Mollweide", "Inverse", [](double x, double y) { return std::asin(y * 1e-7) + std::asin(x * 1e-8); }},
    {"SpLcc", "Forward", ConicLeastWork},
    {"Lambert", "Forward", ConicLeastWork},
    // The sines and cosines of latitude and longitude, two roots.
    {"Laea", "Forward",
     [](double lon, double lat) {
       return std::sin(lat * kRad) + std::cos(lat * kRad) + std::sin(lon * kRad) + std::cos(lon * kRad) +
              std::sqrt(lat) + std::sqrt(lon + 180);
     }},
    // The arcsine of the authalic latitude, the azimuth's arctangent, two roots.
    {"Laea", "Inverse",
     [](double x, double y) {
       return std::asin(y * 1e-7) + std::atan2(x, y) + std::sqrt(x * x + y * y) + std::sqrt(std::fabs(y));
     }},
    // The apex's arctangent, the root of the radius, one Newton step's sine and cosine.
    {"Albers", "Inverse",
     [](double x, double y) {
       return std::atan2(x, y) + std::sqrt(x * x + y * y) + std::sin(y * 1e-7) + std::cos(y * 1e-7);
     }},
    {"Albers", "Forward", SinCosTwiceAndRoot},
    // Polyconic forward: the sine and cosine of the latitude and of E, the
    // root of N.
    {"Polyconic", "Forward", SinCosTwiceAndRoot},
    // Polyconic inverse: the longitude's arcsine, one Newton step's sine and cosine.
    {"Polyconic", "Inverse",
     [](double x, double y) { return std::asin(x * 1e-7) + std::sin(y * 1e-7) + std::cos(y * 1e-7); }},
    // GS50 forward: the sines and cosines of the latitude and the longitude,
    // and the power of the conformal latitude.
    {"Gs50", "Forward",
     [](double lon, double lat) {
       const double s = std::sin(lat * kRad);
       return s + std::cos(lat * kRad) + std::sin(lon * kRad) + std::cos(lon * kRad) +
              std::pow((1 - 0.082 * s) / (1 + 0.082 * s), 0.041);
     }},
    // RD inverse: the logarithm and exponential of the isometric latitude,
    // the arcsines of the longitude and the latitude.
    {"RdBessel", "Inverse",
     [](double x, double y) {
       return std::log(y * 1e-5) + std::exp(x * 1e-6) + std::asin(x * 1e-7) + std::asin(y * 1e-7);
     }},
};

std::size_t CaseIndex(const char* name) {
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    if (std::strcmp(kCases[i].name, name) == 0) return i;
  std::abort();
}

void LeastWorkLoop(benchmark::State& state, std::size_t w) {
  const LeastWork& lw = kLeastWork[w];
  Points& d = DataOf(CaseIndex(lw.name));
  const std::vector<double>& in = std::strcmp(lw.direction, "Forward") == 0 ? d.lonlat : d.en;
  const std::size_t n = in.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < n; ++k) sum += lw.point(in[2 * k], in[2 * k + 1]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

std::string LeastWorkName(std::size_t w) {
  return std::string("BM_LeastWork_") + kLeastWork[w].name + "_" + kLeastWork[w].direction;
}

// Benchmark names: BM_Llne_<case>_<direction> and BM_Proj_<case>_<direction>.
std::string Name(const char* side, std::size_t i, const char* direction) {
  return std::string("BM_") + side + "_" + kCases[i].name + "_" + direction;
}

void RegisterCases() {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    benchmark::RegisterBenchmark(Name("Llne", i, "Forward").c_str(), LlneForward, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("Proj", i, "Forward").c_str(), ProjForward, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("Llne", i, "Inverse").c_str(), LlneInverse, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("Proj", i, "Inverse").c_str(), ProjInverse, i)->Unit(benchmark::kMillisecond);
  }
  for (std::size_t w = 0; w < std::size(kLeastWork); ++w)
    benchmark::RegisterBenchmark(LeastWorkName(w).c_str(), LeastWorkLoop, w)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterCases();
  if (bench::InitInterleaved(argc, argv) != 0) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    for (const char* direction : {"Forward", "Inverse"}) {
      const double ours = reporter.median(Name("Llne", i, direction));
      const double peer = reporter.median(Name("Proj", i, direction));
      if (ours > 0 && peer > 0)
        std::printf("%s %s: PROJ time / our time = %.2f\n", kCases[i].name, direction, peer / ours);
    }
  }
  for (std::size_t w = 0; w < std::size(kLeastWork); ++w) {
    const double least = reporter.median(LeastWorkName(w));
    const double peer = reporter.median(Name("Proj", CaseIndex(kLeastWork[w].name), kLeastWork[w].direction));
    if (least > 0 && peer > 0)
      std::printf("%s %s: PROJ time / least-work time = %.2f\n", kLeastWork[w].name, kLeastWork[w].direction,
                  peer / least);
  }
  benchmark::Shutdown();
  return 0;
}
