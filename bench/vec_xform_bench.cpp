// Reprojection of a vector set of 1,000,000 vertices (10,000 strings of 100
// points, and 1,000 labels) from UTM zone 31 on European 1950 to UTM zone 32
// on WGS 84 through VEC_XFORM, against a sequential read of the same three
// files and proj_trans of every vertex in the same transformation, in the
// same run (interleaved at random); the ratio of the medians is printed at
// the end. With KRV_BENCH_SMOKE set the set is tiny.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <proj.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/peer_ratio.h"
#include "geodesy/geo_rec.h"
#include "gis/vector/vec_file.h"
#include "gis/vector/vec_xform.h"
#include "gis/vector/vl_label.h"

namespace {

// Both benchmarks derive the record length from this: 48 + 16 * 100 = 1648 bytes per string. The
// reading side steps through the vertex file by that fixed length, so all strings must have the
// same number of points.
constexpr int kPointsPerString = 100;
int Strings() { return std::getenv("KRV_BENCH_SMOKE") ? 10 : 10000; }
int Labels() { return std::getenv("KRV_BENCH_SMOKE") ? 10 : 1000; }

// These two strings must describe the same systems as Utm(31, 7, 7) in Source and Utm(32, 3, 47)
// in BM_VecXform; otherwise the two sides time different transformations.
const char kSourceCrs[] = "+proj=utm +zone=31 +a=6378388 +b=6356911.94613 +towgs84=-87,-98,-121 +no_defs +type=crs";
const char kDestinationCrs[] =
    "+proj=utm +zone=32 +a=6378137 +b=6356752.31414 +towgs84=0,0,0 +no_defs +type=crs";

// Zeroes the whole record first, so fields not set here are 0. The name is copied as exactly 29
// characters, without its terminating null. The projection code varies with the ellipse: 3507 for
// the source, 3503 for the destination.
GEO_REC Utm(int zone, int ellipse, int datum) {
  GEO_REC r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.geo_proj_name, "Universal Transverse Mercator", 29);
  std::memcpy(r.geo_revision, "2.9 ", 4);
  r.geo_proj_type = 2;
  r.geo_zone = zone;
  r.geo_proj_code = 3500 + ellipse;
  r.datum_code = datum;
  return r;
}

// An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so it needs the
// string's own writable buffer.
std::string BenchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/vec_xform_bench_XXXXXX";
  if (!::mkdtemp(dir.data())) throw std::runtime_error("no temporary folder");
  return dir;
}

// The source set: strings near 6 degrees east, between 40 and 60 north.
struct Source {
  std::string dir = BenchFolder();
  VEC_NAME names{};
  // Only objectPath is set beforehand; the vertex and label paths used further down are there once
  // NEW_VEC has run. The strings are appended in memory behind the 640 bytes that NEW_VEC left in
  // the vertex file, then written back in one call.
  Source() {
    std::snprintf(names.objectPath, sizeof names.objectPath, "%s/src", dir.c_str());
    GEO_REC geo = Utm(31, 7, 7);
    if (NEW_VEC(&names, &geo, 0, 1, 0, 1) != 0) throw std::runtime_error("cannot create the source");
    std::vector<char> file(640);
    const int fd = ::open(names.vertexPath, O_RDWR);
    if (fd < 0 || ::pread(fd, file.data(), 640, 0) != 640) throw std::runtime_error("cannot read the source");
    VEC_HEAD h;
    std::memcpy(&h, file.data(), sizeof h);
    // String s starts at 640 + 1648 * s, so the second one is at 2288. With 10,000 strings the
    // file ends at 16,480,640, which fits the 32-bit offsets in the head.
    const int length = 48 + 16 * kPointsPerString;
    for (int s = 0; s < Strings(); ++s) {
      VV_HEAD v{};
      v.length = length;
      v.state = 2;
      v.caller = -1;
      const std::size_t at = file.size();
      file.resize(at + static_cast<std::size_t>(length));
      for (int i = 0; i < kPointsPerString; ++i) {
        const double p[2] = {700000.0 + 13.0 * i + 0.5 * s, 4450000.0 + 200.0 * s + 7.0 * i};
        std::memcpy(file.data() + at + 48 + 16 * static_cast<std::size_t>(i), p, sizeof p);
      }
      std::memcpy(file.data() + at, &v, sizeof v);
      h.count++;
      h.last = static_cast<std::int32_t>(at);
      h.end = static_cast<std::int32_t>(file.size());
    }
    // Copied back only after the loop, when count, last and end cover all the strings.
    std::memcpy(file.data(), &h, sizeof h);
    if (::pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) throw std::runtime_error("write");
    ::close(fd);
    VL_HEAD label{};
    label.height = 50;
    int ref[2];
    for (int i = 0; i < Labels(); ++i) {
      label.x = 700000.0 + i;
      label.y = 5000000.0 + 10.0 * i;
      if (VL_ADD(ref, names.labelPath, &label, "label", 5) < 0) throw std::runtime_error("cannot add a label");
    }
  }
  ~Source() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

// Built on the first call, by whichever benchmark runs first and before its timed loop; the folder
// is removed at program exit.
Source& Data() {
  static Source s;
  return s;
}

void BM_VecXform(benchmark::State& state) {
  Source& s = Data();
  std::vector<double> work(8192);
  GEO_REC to = Utm(32, 3, 47);
  for (auto _ : state) {
    // Each pass needs a fresh destination, and deleting and creating it stays out of the measured
    // time. The result of VEC_DEL is ignored because the first pass has nothing to delete.
    state.PauseTiming();
    VEC_NAME dst{};
    std::snprintf(dst.objectPath, sizeof dst.objectPath, "%s/dst", s.dir.c_str());
    VEC_DEL((std::string(dst.objectPath) + ".ZRB_VOB").c_str());
    if (NEW_VEC(&dst, &to, 0, 1, 0, 1) != 0) {
      state.SkipWithError("cannot create the destination");
      break;
    }
    state.ResumeTiming();
    if (VEC_XFORM(&s.names, &dst, work.data(), static_cast<unsigned>(work.size() * 8)) != 0) {
      state.SkipWithError("reprojection failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * Strings() * kPointsPerString);
}
BENCHMARK(BM_VecXform)->Unit(benchmark::kMillisecond);

// Reads a whole file front to back in 1 MB pieces.
std::vector<char> ReadWhole(const char* path) {
  std::vector<char> out;
  const int fd = ::open(path, O_RDONLY);
  std::vector<char> piece(1 << 20);
  for (ssize_t n; fd >= 0 && (n = ::read(fd, piece.data(), piece.size())) > 0;) out.insert(out.end(), piece.data(), piece.data() + n);
  if (fd >= 0) ::close(fd);
  return out;
}

void BM_ReadAndProjTrans(benchmark::State& state) {
  Source& s = Data();
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pj = proj_create_crs_to_crs(ctx, kSourceCrs, kDestinationCrs, nullptr);
  if (pj == nullptr) {
    state.SkipWithError("PROJ cannot make the transformation");
    proj_context_destroy(ctx);
    return;
  }
  // Feeding the file sizes and results into a sum that is handed to DoNotOptimize keeps the work
  // from being optimised away.
  double sum = 0;
  for (auto _ : state) {
    const std::vector<char> objects = ReadWhole(s.names.objectPath);
    std::vector<char> vertices = ReadWhole(s.names.vertexPath);
    const std::vector<char> labels = ReadWhole(s.names.labelPath);
    sum += static_cast<double>(objects.size() + labels.size());
    const std::size_t length = 48 + 16 * kPointsPerString;
    // Skips the 640-byte head; an incomplete record at the end is not touched.
    for (std::size_t at = 640; at + length <= vertices.size(); at += length) {
      for (int i = 0; i < kPointsPerString; ++i) {
        double p[2];
        char* where = vertices.data() + at + 48 + 16 * static_cast<std::size_t>(i);
        std::memcpy(p, where, sizeof p);
        const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p[0], p[1], 0, 0));
        p[0] = c.xy.x;
        p[1] = c.xy.y;
        // Results go back into the buffer only, so this side writes no file.
        std::memcpy(where, p, sizeof p);
        sum += p[0];
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  proj_destroy(pj);
  proj_context_destroy(ctx);
  state.SetItemsProcessed(state.iterations() * Strings() * kPointsPerString);
}
BENCHMARK(BM_ReadAndProjTrans)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAgainstPeer(argc, argv, "BM_VecXform", "BM_ReadAndProjTrans", [](double ours, double peer) {
    // Above 1 means VEC_XFORM took longer.
    std::printf("VEC_XFORM time / (sequential read + proj_trans) time = %.2f\n", ours / peer);
  });
}
