// Converting an MST file to XVF, against copying the same file with a plain
// read/write loop in the same run. The synthetic MST file has 20,000 pings
// of 2 x 4096 two-byte samples (about 330 MB) with 10-byte ping records,
// navigation, depth records and notes; with KRV_BENCH_SMOKE set it is tiny.
// After the runs the ratio of the median conversion time to the median copy
// time is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "converter/mst_file.h"
#include "converter/xvf_writer.h"
#include "platform/base/le.h"

namespace {

struct Geometry {
  int pings;
  int samples;
};

bool Smoke() { return std::getenv("KRV_BENCH_SMOKE") != nullptr; }

// Half a second of unmeasured runs first: the first run of each benchmark
// also pays for fresh page-cache memory, which on a virtual machine that
// hands freed memory back to its host costs more than the work measured.
// Five repetitions, interleaved with those of the other benchmark (see
// main), so that both meet the same state of the machine.
double WarmUpSeconds() { return Smoke() ? 0.0 : 0.5; }
int Repetitions() { return Smoke() ? 1 : 5; }

Geometry BenchGeometry() {
  if (Smoke()) return {20, 64};
  return {20000, 4096};
}

std::string BenchDir() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp");
}

class Output {
 public:
  explicit Output(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot create " + path);
  }
  ~Output() { ::close(fd_); }
  void write(const std::vector<std::uint8_t>& b) {
    if (::write(fd_, b.data(), b.size()) != static_cast<ssize_t>(b.size())) throw std::runtime_error("short write");
  }

 private:
  int fd_;
};

// Writes the synthetic MST file: signature, date record, the two sample
// tables, ping records, navigation (one fix per ten pings), depth records
// (one per hundred pings), a note every thousand pings, and the directory.
void WriteMstFile(const std::string& path, Geometry g) {
  const std::uint32_t startTick = 5000;
  const std::size_t block = static_cast<std::size_t>(g.samples) * 2;
  const int navCount = g.pings / 10 + 1;
  const int depthCount = g.pings / 100 + 1;
  const int noteCount = g.pings / 1000 + 1;
  const std::uint64_t date = 8, port = date + 22, stbd = port + block * g.pings, pingRecords = stbd + block * g.pings,
                      nav = pingRecords + 10ull * g.pings, depth = nav + 62ull * navCount,
                      notes = depth + 8ull * depthCount, directory = notes + 142ull * noteCount;

  Output out(path);
  std::vector<std::uint8_t> b(date + 22, 0);
  std::memcpy(b.data(), "MSTL", 4);
  le::put<std::uint32_t>(b.data(), 4, static_cast<std::uint32_t>(directory));
  const std::int16_t dateFields[9] = {56, 34, 12, 1, 2, 112, 4, 60, 0};  // 2012-03-01 12:34:56
  le::put<std::uint32_t>(b.data(), date, startTick);
  for (int i = 0; i < 9; ++i) le::put<std::int16_t>(b.data(), date + 4 + 2 * i, dateFields[i]);
  out.write(b);

  for (int side = 0; side < 2; ++side) {
    std::vector<std::uint8_t> samples(block);
    for (int p = 0; p < g.pings; ++p) {
      for (std::size_t k = 0; k < block; ++k) samples[k] = static_cast<std::uint8_t>(k * 31 + p * 7 + side);
      out.write(samples);
    }
  }
  b.assign(10ull * g.pings, 0);
  for (int p = 0; p < g.pings; ++p) {
    le::put<std::uint32_t>(b.data(), 10ull * p, startTick + 100u * p);  // ten pings a second
    le::put<std::int16_t>(b.data(), 10ull * p + 4, 4);                 // 50 m
    le::put<std::int16_t>(b.data(), 10ull * p + 6, 16);
  }
  out.write(b);
  b.assign(62ull * navCount, 0);
  for (int k = 0; k < navCount; ++k) {
    le::put<std::uint32_t>(b.data(), 62ull * k, startTick + 1000u * k);
    le::put<float>(b.data(), 62ull * k + 4, 3000.0f + 0.01f * k);
    le::put<float>(b.data(), 62ull * k + 8, 600.0f + 0.01f * k);
    le::put<float>(b.data(), 62ull * k + 12, 4.0f);
    le::put<float>(b.data(), 62ull * k + 16, 90.0f);
  }
  out.write(b);
  b.assign(8ull * depthCount, 0);
  for (int k = 0; k < depthCount; ++k) {
    le::put<std::uint32_t>(b.data(), 8ull * k, startTick + 10000u * k);
    le::put<float>(b.data(), 8ull * k + 4, 20.0f + k % 7);
  }
  out.write(b);
  b.assign(142ull * noteCount, 0);
  for (int k = 0; k < noteCount; ++k) {
    std::snprintf(reinterpret_cast<char*>(b.data() + 142ull * k), 138, "note %d", k);
    le::put<std::int16_t>(b.data(), 142ull * k + 138, static_cast<std::int16_t>(k * 1000 % 32768));
  }
  out.write(b);

  const std::pair<std::uint16_t, std::uint32_t> entries[] = {
      {254, 1},       {258, 16},         {259, static_cast<std::uint32_t>(g.pings)},
      {260, static_cast<std::uint32_t>(g.samples)},           {262, date},
      {263, port},    {264, stbd},       {265, pingRecords},  {266, static_cast<std::uint32_t>(navCount)},
      {267, nav},     {286, static_cast<std::uint32_t>(depthCount)},                {287, depth},
      {272, static_cast<std::uint32_t>(noteCount)},           {273, notes},
  };
  b.assign(2 + 12 * std::size(entries), 0);
  le::put<std::int16_t>(b.data(), 0, static_cast<std::int16_t>(std::size(entries)));
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    le::put<std::uint16_t>(b.data(), 2 + 12 * i, entries[i].first);
    le::put<std::uint32_t>(b.data(), 2 + 12 * i + 8, entries[i].second);
  }
  out.write(b);
}

// Brings the file into the page cache as a file read from the disk is:
// written out, dropped from the cache and read once. A file written in small
// pieces sits in the cache in small pages, which a mapping takes 4 KB at a
// time; read-ahead fills the cache in large pages, which a mapping takes up
// to 2 MB at a time. Converted files come from the disk, so both benchmarks
// start from that state.
void CacheAsReadFromDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

// The input file, written once for both benchmarks and removed at exit.
const std::string& MstPath() {
  static const std::string path = [] {
    std::string p = BenchDir() + "/xvf_convert_bench_" + std::to_string(::getpid()) + ".mst";
    WriteMstFile(p, BenchGeometry());
    CacheAsReadFromDisk(p);
    return p;
  }();
  return path;
}

std::string OutputPath(const char* ext) {
  return BenchDir() + "/xvf_convert_bench_" + std::to_string(::getpid()) + ext;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Removes the last run's output without timing it: freeing the pages of a
// large file costs as much as writing them, and is not part of either run.
void RemoveUntimed(benchmark::State& state, const std::string& path) {
  state.PauseTiming();
  ::unlink(path.c_str());
  state.ResumeTiming();
}

void BM_ConvertMstToXvf(benchmark::State& state) {
  const std::string in = MstPath(), out = OutputPath(".xvf");
  std::vector<std::uint8_t> packet(sonvert::kPacketBufferSize);
  sonvert::MstFileInfo info;
  sonvert::XvfFile xvf;  // one for the whole run, as the converter keeps it
  for (auto _ : state) {
    RemoveUntimed(state, out);
    info.packetBuffer = packet.data();
    if (!sonvert::ReadMstFile(in.c_str(), info)) {
      state.SkipWithError("cannot read the MST file");
      break;
    }
    std::uint8_t header[1024];
    sonvert::BuildXvfFileHeader(info, header);
    bool ok = xvf.create(out) && xvf.write(header, sizeof header);
    sonvert::XvfWriterState writer;
    for (int p = 0; ok && p < info.pingCount; ++p) {
      std::uint32_t length = 0;
      const std::uint8_t* data = sonvert::BuildXvfPing(info, writer, p, p == 0, false, xvf, &length);
      ok = data && xvf.write(data, length);
    }
    ok = xvf.close() && ok;
    sonvert::CloseMstFile(info);
    if (!ok) {
      state.SkipWithError("conversion failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(in));
  ::unlink(out.c_str());
}
BENCHMARK(BM_ConvertMstToXvf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(WarmUpSeconds())
    ->Repetitions(Repetitions());

void BM_PlainCopy(benchmark::State& state) {
  const std::string in = MstPath(), out = OutputPath(".copy");
  std::vector<std::uint8_t> buffer(sonvert::kPacketBufferSize);
  for (auto _ : state) {
    RemoveUntimed(state, out);
    const int src = ::open(in.c_str(), O_RDONLY);
    const int dst = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = src >= 0 && dst >= 0;
    for (ssize_t n; ok && (n = ::read(src, buffer.data(), buffer.size())) > 0;)
      ok = ::write(dst, buffer.data(), static_cast<std::size_t>(n)) == n;
    if (src >= 0) ::close(src);
    if (dst >= 0) ::close(dst);
    if (!ok) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * FileSize(in));
  ::unlink(out.c_str());
}
BENCHMARK(BM_PlainCopy)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(WarmUpSeconds())
    ->Repetitions(Repetitions());

}  // namespace

int main(int argc, char** argv) {
  const int rc = bench::RunAgainstPeer(argc, argv, "BM_ConvertMstToXvf", "BM_PlainCopy", [](double ours, double peer) {
    std::printf("conversion / copy time (medians): %.2f (%.0f ms / %.0f ms, file of %lld bytes)\n", ours / peer,
                ours * 1e3, peer * 1e3, static_cast<long long>(FileSize(MstPath())));
  });
  ::unlink(MstPath().c_str());
  return rc;
}
