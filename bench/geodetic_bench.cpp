// Ellipsoidal distance and azimuths of 1,000,000 WGS 84 point pairs
// through GETDIST against libproj's geod_inverse on the same pairs in the
// same run (interleaved at random); the ratio of the medians is printed at
// the end. The pairs are drawn at random over the globe, so a few lie near
// the antipode. With KRV_BENCH_SMOKE set the pair count is tiny.
#include <benchmark/benchmark.h>
#include <geodesic.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/peer_ratio.h"
#include "geodesy/geo_rec.h"
#include "geodesy/projection.h"
#include "gis/core/geodetic.h"

namespace {

std::size_t PairCount() { return std::getenv("KRV_BENCH_SMOKE") ? 1000 : 1000000; }

// lat1, lon1, lat2, lon2 per pair, and the WGS 84 block of a UTM record.
struct Pairs {
  std::vector<double> v;
  LLNE_PARAMS block{};
  Pairs() {
    std::mt19937_64 rng(40);
    std::uniform_real_distribution<double> lat(-85, 85), lon(-180, 180);
    v.resize(4 * PairCount());
    for (std::size_t i = 0; i < v.size(); i += 4) v[i] = lat(rng), v[i + 1] = lon(rng), v[i + 2] = lat(rng), v[i + 3] = lon(rng);
    GEO_REC r;
    LLNE_PARAMS inv;
    if (Geo_Rec_Build(&r, 231) != 0 || LL_NE_DATA(&r, &block, &inv) != 0) std::abort();
  }
};

const Pairs& Data() {
  static const Pairs p;
  return p;
}

void BM_GetDist(benchmark::State& state) {
  const Pairs& p = Data();
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < p.v.size(); i += 4) {
      double az12, az21, dist;
      GETDIST(p.v[i], p.v[i + 1], p.v[i + 2], p.v[i + 3], &p.block, &p.block, &az12, &az21, &dist);
      sum += dist + az12 + az21;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (p.v.size() / 4)));
}
BENCHMARK(BM_GetDist)->Unit(benchmark::kMillisecond);

void BM_GeodInverse(benchmark::State& state) {
  const Pairs& p = Data();
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  double sum = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < p.v.size(); i += 4) {
      double az12, az21, dist;
      geod_inverse(&g, p.v[i], p.v[i + 1], p.v[i + 2], p.v[i + 3], &dist, &az12, &az21);
      sum += dist + az12 + az21;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (p.v.size() / 4)));
}
BENCHMARK(BM_GeodInverse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAgainstPeer(argc, argv, "BM_GetDist", "BM_GeodInverse", [](double ours, double peer) {
    std::printf("geod_inverse time / GETDIST time = %.2f\n", peer / ours);
  });
}
