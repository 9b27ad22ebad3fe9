// KIF files for the benchmarks that read and draw images.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "gis/raster/kif_file.h"
#include "platform/base/file.h"

namespace bench {

// Seconds of unmeasured runs before each benchmark, so that it finds its
// file in the page cache and its memory in place; none in a smoke run.
inline double WarmUpSeconds() { return std::getenv("KRV_BENCH_SMOKE") ? 0.0 : 0.5; }

// Measured repetitions of a benchmark: one in a smoke run.
inline int Repetitions() { return std::getenv("KRV_BENCH_SMOKE") ? 1 : 5; }

// Registers a benchmark timed in real time, in ms, after the warm-up, over
// the repetitions above.
inline void Register(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinWarmUpTime(WarmUpSeconds())
      ->Repetitions(Repetitions());
}

// The side of a benchmark's square image: `full` cells, 64 in a smoke run.
inline int ImageSide(int full) { return std::getenv("KRV_BENCH_SMOKE") ? 64 : full; }

// A file of this benchmark program in $TMPDIR (else /tmp), unique to the process.
inline std::string ScratchPath(const char* name) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/" + program_invocation_short_name + "_" +
         std::to_string(::getpid()) + "_" + name;
}

// The program's tiled and strip images.
inline const std::string& TiledPath() {
  static const std::string path = ScratchPath("tiled.ZRB_QIF");
  return path;
}
inline const std::string& StripPath() {
  static const std::string path = ScratchPath("strip.ZRB_QIF");
  return path;
}

// The sample of every image at (col, row).
inline std::uint8_t Sample(int col, int row) { return static_cast<std::uint8_t>((col * 7 + row * 13) & 0xFF); }

// Writes the main header and channel block of a square one-channel 8-bit
// image of `cells` x `cells` at cell size 1 (origin 0, so row r lies at map
// y -r), strip or tiled, with the valid range 1..255 (zero samples are no
// data).
inline void WriteKifHeaders(plat::File& f, int cells, bool tiled, std::int16_t coord_kind) {
  KIF_HEAD h;
  std::memset(&h, 0, sizeof h);
  std::memcpy(h.banner, kif::kBanner, sizeof kif::kBanner);
  std::memcpy(h.version, kif::kVersion, sizeof kif::kVersion);
  std::memcpy(h.cpu, kif::kCpu, sizeof kif::kCpu);
  h.first_col = 1, h.last_col = cells, h.first_row = 1, h.last_row = cells;
  h.n_channels = 1, h.data_type = 1, h.bytes_per_sample = 1;
  h.cell_x = 1, h.cell_y = 1, h.coord_kind = coord_kind;
  h.data_offset = static_cast<std::int32_t>(kif::DataOffset(1));
  h.line_bytes = tiled ? 0 : cells;
  h.chan_offset = kif::kChanOffset, h.chan_size = kif::kChanSize;
  h.comment_offset = kif::kCommentOffset, h.georec_offset = kif::kGeoRecOffset;
  h.reserved_offset = kif::kReservedOffset;
  auto block = std::make_unique<KIF_CHAN_BLOCK>();
  std::memset(block.get(), 0, sizeof *block);
  block->head.data_type = 1, block->head.bytes_per_sample = 1;
  block->head.valid_min = 1, block->head.valid_max = 255;
  if (f.writeAt(0, &h, sizeof h) != plat::FileStatus::Ok ||
      f.writeAt(kif::kChanOffset, block.get(), sizeof *block) != plat::FileStatus::Ok) {
    throw std::runtime_error("cannot write the headers");
  }
}

}  // namespace bench
