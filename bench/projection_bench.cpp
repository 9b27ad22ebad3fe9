// Projections against PROJ's proj_trans on the same points in the same run:
// UTM zone 31 north, a Lambert conformal conic (family 16, parallels 33
// and 45 north, origin 23 north, meridian 96 west), Mercator (family 18,
// over the whole domain of the family) and two state plane zones of 1983,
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

// State plane zones of 1983: Alabama East (transverse Mercator, SPCS 0101)
// and Texas North Central (Lambert, SPCS 4202), over their areas of use;
// PROJ's definitions are those of `projinfo EPSG:26929 -o PROJ` and
// `projinfo EPSG:32138 -o PROJ` without the datum terms.
Setup StatePlaneTm() {
  Setup s{};
  Geo_Rec_Build(&s.rec, 20101);
  s.proj = "+proj=tmerc +lat_0=30.5 +lon_0=-85.8333333333333 +k=0.99996 +x_0=200000 +y_0=0 +ellps=GRS80 +units=m";
  s.lon0 = -86.79, s.lon1 = -84.89, s.lat0 = 30.99, s.lat1 = 35;
  return s;
}

Setup StatePlaneLcc() {
  Setup s{};
  Geo_Rec_Build(&s.rec, 24202);
  s.proj = "+proj=lcc +lat_0=31.6666666666667 +lon_0=-98.5 +lat_1=33.9666666666667 +lat_2=32.1333333333333 "
           "+x_0=600000 +y_0=2000000 +ellps=GRS80 +units=m";
  s.lon0 = -103.07, s.lon1 = -94, s.lat0 = 31.72, s.lat1 = 34.58;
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

Points& StatePlaneTmData() {
  static Points p(StatePlaneTm());
  return p;
}
Points& StatePlaneLccData() {
  static Points p(StatePlaneLcc());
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

void BM_Llne_SpTm_Forward(benchmark::State& state) { LlneForward(state, StatePlaneTmData()); }
void BM_Proj_SpTm_Forward(benchmark::State& state) { ProjForward(state, StatePlaneTmData()); }
void BM_Llne_SpTm_Inverse(benchmark::State& state) { LlneInverse(state, StatePlaneTmData()); }
void BM_Proj_SpTm_Inverse(benchmark::State& state) { ProjInverse(state, StatePlaneTmData()); }
void BM_Llne_SpLcc_Forward(benchmark::State& state) { LlneForward(state, StatePlaneLccData()); }
void BM_Proj_SpLcc_Forward(benchmark::State& state) { ProjForward(state, StatePlaneLccData()); }
void BM_Llne_SpLcc_Inverse(benchmark::State& state) { LlneInverse(state, StatePlaneLccData()); }
void BM_Proj_SpLcc_Inverse(benchmark::State& state) { ProjInverse(state, StatePlaneLccData()); }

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

BENCHMARK(BM_Llne_SpTm_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_SpTm_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_SpTm_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_SpTm_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_SpLcc_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_SpLcc_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_SpLcc_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_SpLcc_Inverse)->Unit(benchmark::kMillisecond);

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
                           "Mercator_Inverse", "SpTm_Forward", "SpTm_Inverse", "SpLcc_Forward",
                           "SpLcc_Inverse"}) {
    const double ours = reporter.median(std::string("BM_Llne_") + name);
    const double peer = reporter.median(std::string("BM_Proj_") + name);
    if (ours > 0 && peer > 0) std::printf("%s: PROJ time / our time = %.2f\n", name, peer / ours);
  }
  benchmark::Shutdown();
  return 0;
}
