// Appending two-point strings, one object each, through CVectorAdd to a new
// set: 100,000 and 200,000 strings (with KRV_BENCH_SMOKE set, 1,000 and
// 2,000). Every string is new, so each one is looked up among all stored
// before; after the runs the ratio of the two times is printed (the larger
// run should take at most 2.5 times as long).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "gis/vector/vec_file.h"
#include "gis/vector/vector_access.h"

namespace {

long Scale() { return std::getenv("KRV_BENCH_SMOKE") ? 100 : 1; }

std::string BenchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/vector_add_bench_XXXXXX";
  if (!::mkdtemp(dir.data())) throw std::runtime_error("no temporary folder");
  return dir;
}

void BM_AddStrings(benchmark::State& state) {
  const long n = state.range(0) / Scale();
  const std::string dir = BenchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    VEC_NAME names{};
    std::snprintf(names.objectPath, sizeof names.objectPath, "%s/set", dir.c_str());
    VEC_DEL((std::string(names.objectPath) + ".ZRB_VOB").c_str());
    GEO_REC geo{};
    geo.geo_proj_type = 2;
    CVectorAdd add;
    if (add.Create(&names, &geo, 0, 1, 0, 1) != 0) {
      state.SkipWithError("cannot create the set");
      break;
    }
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) {
      const double seg[2][2] = {{static_cast<double>(i), 0.0}, {static_cast<double>(i), 1.0}};
      if (add.AddString(2, seg) != 0 || add.Update(0, 2, 0) < 0) {
        state.SkipWithError("append failed");
        break;
      }
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddStrings)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds_[r.run_name.args] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto a = seconds_.find("100000"), b = seconds_.find("200000");
    if (a != seconds_.end() && b != seconds_.end() && a->second > 0)
      std::printf("200,000 / 100,000 strings: %.2f x the time\n", b->second / a->second);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
