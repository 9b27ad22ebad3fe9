// Running a benchmark against its peer in the same run.
//
// Both sides are interleaved at random, so that they see the same machine,
// and the result is the ratio of their median times.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// Keeps every repetition's time per benchmark function while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds_[r.run_name.function_name].push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median seconds per iteration, 0 when the function did not run.
  double median(const std::string& name) {
    std::vector<double>& v = seconds_[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

// Runs the peer's shell command once per iteration; a failing command
// stops the benchmark with `failure` as its error.
inline void RunPeerCommand(benchmark::State& state, const std::string& command, const char* failure) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(failure);
      break;
    }
  }
}

// Takes the benchmark flags of the command line, with random interleaving
// set unless the command line says otherwise: 0, or 1 for an unknown flag.
inline int InitInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  benchmark::Initialize(&argc, args.data());
  return benchmark::ReportUnrecognizedArguments(argc, args.data()) ? 1 : 0;
}

// Runs the benchmarks of the program and, when both `ours` and `peer` ran,
// hands their medians (seconds) to `print`. Flags on the command line win
// over the random interleaving set here.
inline int RunAgainstPeer(int argc, char** argv, const char* ours, const char* peer,
                          const std::function<void(double ours_s, double peer_s)>& print) {
  if (InitInterleaved(argc, argv) != 0) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double a = reporter.median(ours), b = reporter.median(peer);
  if (a > 0 && b > 0) print(a, b);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
