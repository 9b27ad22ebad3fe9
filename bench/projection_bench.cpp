// Projections against PROJ's proj_trans on the same points in the same run:
// UTM zone 31 north, a Lambert conformal conic (family 16, parallels 33
// and 45 north, origin 23 north, meridian 96 west) and Mercator (family 18,
// over the whole domain of the family), the oblique stereographic and the
// oblique Lambert azimuthal equal area (both centred on 52 north, 10 east),
// all on GRS 1980, with
// 1,000,000 points forward and inverse through LL_2_NE / NE_2_LL. The
// benchmarks run interleaved at random and the ratios of their medians are
// printed at the end. With KRV_BENCH_SMOKE set the point count is tiny.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace {

std::size_t PointCount() { return std::getenv("KRV_BENCH_SMOKE") ? 1000 : 1000000; }

// One projection: its record, the PROJ definition of the same projection,
// and the window the points are drawn from.
struct Setup {
  GEO_REC rec;
  const char* proj;
  double lon0, lon1, lat0, lat1;
};

Setup Utm() {
  Setup s{};
  Geo_Rec_Build(&s.rec, 231);
  s.proj = "+proj=utm +zone=31 +a=6378137 +b=6356752.31414";
  s.lon0 = 0, s.lon1 = 6, s.lat0 = 0, s.lat1 = 84;
  return s;
}

Setup Lambert() {
  Setup s{};
  std::memset(&s.rec, 0, sizeof s.rec);
  s.rec.geo_proj_type = 2;
  s.rec.geo_proj_code = 1603;
  s.rec.geo_parallel1 = 33;
  s.rec.geo_parallel2 = 45;
  s.rec.geo_y0 = 23;
  s.rec.geo_meridian = -96;
  s.proj = "+proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +a=6378137 +b=6356752.31414";
  s.lon0 = -126, s.lon1 = -66, s.lat0 = 20, s.lat1 = 55;
  return s;
}

Setup Mercator() {
  Setup s{};
  std::memset(&s.rec, 0, sizeof s.rec);
  s.rec.geo_proj_type = 2;
  s.rec.geo_proj_code = 1803;
  s.proj = "+proj=merc +a=6378137 +b=6356752.31414";
  s.lon0 = -180, s.lon1 = 180, s.lat0 = -85, s.lat1 = 85;
  return s;
}

// The oblique stereographic (family 33, flag 2) and the oblique Lambert
// azimuthal equal area (family 15, flag 2), both centred on 52 north, 10
// east, over 20 degrees around the centre.
Setup Azimuthal(int family, const char* proj) {
  Setup s{};
  std::memset(&s.rec, 0, sizeof s.rec);
  s.rec.geo_proj_type = 2;
  s.rec.geo_proj_code = family * 100 + 3;
  s.rec.geo_flag = 2;
  s.rec.geo_lat0 = 52;
  s.rec.geo_meridian = 10;
  s.proj = proj;
  s.lon0 = -10, s.lon1 = 30, s.lat0 = 42, s.lat1 = 62;
  return s;
}

struct Points {
  std::vector<double> lonlat;  // degrees, pairs
  std::vector<double> en;      // metres, pairs (the forward images)
  LLNE_PARAMS fwd, inv;
  PJ_CONTEXT* ctx = nullptr;
  PJ* pj = nullptr;

  explicit Points(const Setup& s) {
    LL_NE_DATA(&s.rec, &fwd, &inv);
    ctx = proj_context_create();
    pj = proj_create(ctx, s.proj);
    if (pj == nullptr) {
      std::fprintf(stderr, "PROJ cannot create %s\n", s.proj);
      std::abort();
    }
    const std::size_t n = PointCount();
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> lon(s.lon0, s.lon1), lat(s.lat0, s.lat1);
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

Points& UtmData() {
  static Points p(Utm());
  return p;
}
Points& LambertData() {
  static Points p(Lambert());
  return p;
}
Points& MercatorData() {
  static Points p(Mercator());
  return p;
}

Points& StereographicData() {
  static Points p(Azimuthal(33, "+proj=stere +lat_0=52 +lon_0=10 +k_0=0.9999 +a=6378137 +b=6356752.31414"));
  return p;
}
Points& LaeaData() {
  static Points p(Azimuthal(15, "+proj=laea +lat_0=52 +lon_0=10 +a=6378137 +b=6356752.31414"));
  return p;
}

void LlneForward(benchmark::State& state, Points& d) {
  const std::size_t n = d.lonlat.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    double out[2];
    for (std::size_t i = 0; i < n; ++i) {
      LL_2_NE(out, &d.lonlat[2 * i], &d.fwd);
      sum += out[0];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void ProjForward(benchmark::State& state, Points& d) {
  const std::size_t n = d.lonlat.size() / 2;
  constexpr double kDeg = M_PI / 180;
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      const PJ_COORD c = proj_coord(d.lonlat[2 * i] * kDeg, d.lonlat[2 * i + 1] * kDeg, 0, 0);
      sum += proj_trans(d.pj, PJ_FWD, c).xy.x;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void LlneInverse(benchmark::State& state, Points& d) {
  const std::size_t n = d.en.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    double out[2];
    for (std::size_t i = 0; i < n; ++i) {
      NE_2_LL(out, &d.en[2 * i], &d.inv);
      sum += out[1];
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void ProjInverse(benchmark::State& state, Points& d) {
  const std::size_t n = d.en.size() / 2;
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      const PJ_COORD c = proj_coord(d.en[2 * i], d.en[2 * i + 1], 0, 0);
      sum += proj_trans(d.pj, PJ_INV, c).lp.phi;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Llne_Forward(benchmark::State& state) { LlneForward(state, UtmData()); }
void BM_Proj_Forward(benchmark::State& state) { ProjForward(state, UtmData()); }
void BM_Llne_Inverse(benchmark::State& state) { LlneInverse(state, UtmData()); }
void BM_Proj_Inverse(benchmark::State& state) { ProjInverse(state, UtmData()); }
void BM_Llne_Lcc_Forward(benchmark::State& state) { LlneForward(state, LambertData()); }
void BM_Proj_Lcc_Forward(benchmark::State& state) { ProjForward(state, LambertData()); }
void BM_Llne_Lcc_Inverse(benchmark::State& state) { LlneInverse(state, LambertData()); }
void BM_Proj_Lcc_Inverse(benchmark::State& state) { ProjInverse(state, LambertData()); }
void BM_Llne_Mercator_Forward(benchmark::State& state) { LlneForward(state, MercatorData()); }
void BM_Proj_Mercator_Forward(benchmark::State& state) { ProjForward(state, MercatorData()); }
void BM_Llne_Mercator_Inverse(benchmark::State& state) { LlneInverse(state, MercatorData()); }
void BM_Proj_Mercator_Inverse(benchmark::State& state) { ProjInverse(state, MercatorData()); }
void BM_Llne_Stere_Forward(benchmark::State& state) { LlneForward(state, StereographicData()); }
void BM_Proj_Stere_Forward(benchmark::State& state) { ProjForward(state, StereographicData()); }
void BM_Llne_Stere_Inverse(benchmark::State& state) { LlneInverse(state, StereographicData()); }
void BM_Proj_Stere_Inverse(benchmark::State& state) { ProjInverse(state, StereographicData()); }
void BM_Llne_Laea_Forward(benchmark::State& state) { LlneForward(state, LaeaData()); }
void BM_Proj_Laea_Forward(benchmark::State& state) { ProjForward(state, LaeaData()); }
void BM_Llne_Laea_Inverse(benchmark::State& state) { LlneInverse(state, LaeaData()); }
void BM_Proj_Laea_Inverse(benchmark::State& state) { ProjInverse(state, LaeaData()); }

BENCHMARK(BM_Llne_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Lcc_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Lcc_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Lcc_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Lcc_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Mercator_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Mercator_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Mercator_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Mercator_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Stere_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Stere_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Stere_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Stere_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Laea_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Laea_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Laea_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Laea_Inverse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  benchmark::Initialize(&argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(argc, args.data())) return 1;
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"Forward", "Inverse", "Lcc_Forward", "Lcc_Inverse", "Mercator_Forward",
                           "Mercator_Inverse", "Stere_Forward", "Stere_Inverse", "Laea_Forward", "Laea_Inverse"}) {
    const double ours = reporter.median(std::string("BM_Llne_") + name);
    const double peer = reporter.median(std::string("BM_Proj_") + name);
    if (ours > 0 && peer > 0) std::printf("%s: PROJ time / our time = %.2f\n", name, peer / ours);
  }
  benchmark::Shutdown();
  return 0;
}
