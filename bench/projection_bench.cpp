// UTM zone 31 north on GRS 1980: 1,000,000 points forward and inverse with
// LL_2_NE / NE_2_LL, and the same points with PROJ's proj_trans. With
// KRV_BENCH_SMOKE set the point count is tiny.
// Mercator on GRS 1980 likewise, over the whole domain of the family.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"

namespace {

std::size_t PointCount() { return std::getenv("KRV_BENCH_SMOKE") ? 1000 : 1000000; }

struct Points {
  std::vector<double> lonlat;  // degrees, pairs
  std::vector<double> en;      // metres, pairs (the forward images)
  LLNE_PARAMS fwd, inv;
  PJ_CONTEXT* ctx = nullptr;
  PJ* pj = nullptr;

  Points() {
    GEO_REC rec;
    Geo_Rec_Build(&rec, 231);
    LL_NE_DATA(&rec, &fwd, &inv);
    ctx = proj_context_create();
    pj = proj_create(ctx, "+proj=utm +zone=31 +a=6378137 +b=6356752.31414");
    if (pj == nullptr) {
      std::fprintf(stderr, "PROJ cannot create the UTM projection\n");
      std::abort();
    }
    const std::size_t n = PointCount();
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> lon(0.0, 6.0), lat(0.0, 84.0);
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
};

Points& Data() {
  static Points p;
  return p;
}

void BM_Llne_Forward(benchmark::State& state) {
  Points& d = Data();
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

void BM_Proj_Forward(benchmark::State& state) {
  Points& d = Data();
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

void BM_Llne_Inverse(benchmark::State& state) {
  Points& d = Data();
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

void BM_Proj_Inverse(benchmark::State& state) {
  Points& d = Data();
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

BENCHMARK(BM_Llne_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Inverse)->Unit(benchmark::kMillisecond);

// ---- Mercator (family 18) on GRS 1980 against PROJ's +proj=merc ----------

struct MercatorPoints {
  std::vector<double> lonlat;  // degrees, pairs
  std::vector<double> en;      // metres, pairs (the forward images)
  LLNE_PARAMS fwd, inv;
  PJ_CONTEXT* ctx = nullptr;
  PJ* pj = nullptr;

  MercatorPoints() {
    GEO_REC rec;
    std::memset(&rec, 0, sizeof rec);
    rec.geo_proj_type = 2;
    rec.geo_proj_code = 1803;
    LL_NE_DATA(&rec, &fwd, &inv);
    ctx = proj_context_create();
    pj = proj_create(ctx, "+proj=merc +a=6378137 +b=6356752.31414");
    if (pj == nullptr) {
      std::fprintf(stderr, "PROJ cannot create the Mercator projection\n");
      std::abort();
    }
    const std::size_t n = PointCount();
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-85.0, 85.0);
    lonlat.resize(2 * n);
    en.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      lonlat[2 * i] = lon(rng);
      lonlat[2 * i + 1] = lat(rng);
      LL_2_NE(&en[2 * i], &lonlat[2 * i], &fwd);
    }
  }
  ~MercatorPoints() {
    proj_destroy(pj);
    proj_context_destroy(ctx);
  }
};

MercatorPoints& MercatorData() {
  static MercatorPoints p;
  return p;
}

// One pass of a point routine or of proj_trans over the points of a block,
// summing one output coordinate so that no call is left out.
template <typename Step>
void RunPoints(benchmark::State& state, const std::vector<double>& pts, Step step) {
  const std::size_t n = pts.size() / 2;
  double sum = 0;
  for (auto _ : state)
    for (std::size_t i = 0; i < n; ++i) sum += step(&pts[2 * i]);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_Llne_Mercator_Forward(benchmark::State& state) {
  MercatorPoints& d = MercatorData();
  RunPoints(state, d.lonlat, [&d](const double* p) {
    double out[2];
    LL_2_NE(out, p, &d.fwd);
    return out[0];
  });
}

void BM_Proj_Mercator_Forward(benchmark::State& state) {
  MercatorPoints& d = MercatorData();
  constexpr double kDeg = M_PI / 180;
  RunPoints(state, d.lonlat, [&d](const double* p) {
    return proj_trans(d.pj, PJ_FWD, proj_coord(p[0] * kDeg, p[1] * kDeg, 0, 0)).xy.x;
  });
}

void BM_Llne_Mercator_Inverse(benchmark::State& state) {
  MercatorPoints& d = MercatorData();
  RunPoints(state, d.en, [&d](const double* p) {
    double out[2];
    NE_2_LL(out, p, &d.inv);
    return out[1];
  });
}

void BM_Proj_Mercator_Inverse(benchmark::State& state) {
  MercatorPoints& d = MercatorData();
  RunPoints(state, d.en, [&d](const double* p) {
    return proj_trans(d.pj, PJ_INV, proj_coord(p[0], p[1], 0, 0)).lp.phi;
  });
}

BENCHMARK(BM_Llne_Mercator_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Mercator_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Llne_Mercator_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_Mercator_Inverse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
