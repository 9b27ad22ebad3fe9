// What C_KIF keeps of a tiled file while it reads: never more than one band
// of tiles (the most sample bytes of the records that hold any one row), all
// of it freed when the object closes, whatever the order of the reads and
// however many objects read the file; and the rows read stay right.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gis/raster/kif_access.h"
#include "gis/raster/src/kif_readahead.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::Bytes;
using kiftest::Chan;
using kiftest::DecodeTiledRow;
using kiftest::Head;

struct Record {
  int fc, lc, fr, lr, line;  // columns, rows, bytes per channel line
};

struct Layout {
  const char* name;
  int channels;
  int bps;  // 1 or 2
  std::vector<Record> records;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

// `across` x `down` tiles of `w` x `h` cells from cell (1, 1), lines padded by `pad` bytes.
std::vector<Record> Grid(int across, int down, int w, int h, int bps, int pad = 0) {
  std::vector<Record> out;
  for (int r = 0; r < down; ++r) {
    for (int c = 0; c < across; ++c) out.push_back({1 + c * w, (c + 1) * w, 1 + r * h, (r + 1) * h, w * bps + pad});
  }
  return out;
}

// Records of random place and size over 300 x 700 cells, laid over each other.
std::vector<Record> Scattered(int bps) {
  std::mt19937 rng(11);
  std::vector<Record> out;
  for (int t = 0; t < 50; ++t) {
    const int fc = 1 + static_cast<int>(rng() % 280), fr = 1 + static_cast<int>(rng() % 650);
    const int lc = std::min(300, fc + static_cast<int>(rng() % 60));
    const int lr = std::min(700, fr + static_cast<int>(rng() % 400));
    out.push_back({fc, lc, fr, lr, (lc - fc + 1 + static_cast<int>(rng() % 3)) * bps});
  }
  return out;
}

Layout Grid64() { return {"Grid64", 1, 1, Grid(8, 8, 64, 64, 1)}; }

std::vector<Layout> Layouts() {
  std::vector<Layout> out = {Grid64()};
  // More tiles across than the cache keeps chunks of by default, each
  // record read in two chunks.
  std::vector<Record> wide = Grid(17, 1, 32, 8200, 1);
  for (const Record& r : Grid(17, 1, 32, 64, 1)) wide.push_back({r.fc, r.lc, r.fr + 8200, r.lr + 8200, r.line});
  out.push_back({"WideBandOfTallTiles", 1, 1, wide});
  out.push_back({"ThreeChannelsPaddedLines", 3, 2, Grid(5, 4, 40, 300, 2, 6)});
  out.push_back({"OverlappingRecords", 2, 2, Scattered(2)});
  return out;
}

// The file of a layout, its samples random.
Bytes MakeTiled(const Layout& l) {
  Head h;
  h.first_col = 1, h.first_row = 1, h.line_bytes = 0;
  h.last_col = 1, h.last_row = 1;
  for (const Record& r : l.records) h.last_col = std::max(h.last_col, r.lc), h.last_row = std::max(h.last_row, r.lr);
  h.n_channels = l.channels, h.bytes_per_sample = static_cast<std::int16_t>(l.bps);
  h.data_type = static_cast<std::int16_t>(l.bps == 1 ? 1 : 3);
  Bytes b = kiftest::MakeFile(h);
  for (int ch = 1; ch <= l.channels; ++ch) {
    kiftest::PutChan(b, ch,
                     Chan{.data_type = h.data_type, .bytes_per_sample = h.bytes_per_sample, .valid_min = 0,
                          .valid_max = l.bps == 1 ? 255.0 : 65535.0});
  }
  std::mt19937 rng(5);
  std::size_t prev = 0;
  for (const Record& r : l.records) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(r.line) * l.channels * (r.lr - r.fr + 1));
    for (auto& x : data) x = static_cast<std::uint8_t>(rng());
    prev = kiftest::AppendTile(b, prev, r.fc, r.lc, r.fr, r.lr, r.line, data);
  }
  return b;
}

// One band: the most sample bytes (all channels) of the records holding one row.
std::size_t Band(const Layout& l) {
  std::size_t most = 0;
  int last = 0;
  for (const Record& r : l.records) last = std::max(last, r.lr);
  for (int row = 1; row <= last; ++row) {
    std::size_t sum = 0;
    for (const Record& r : l.records) {
      if (row >= r.fr && row <= r.lr) sum += static_cast<std::size_t>(r.line) * l.channels * (r.lr - r.fr + 1);
    }
    most = std::max(most, sum);
  }
  return most;
}

// A reader of one channel that checks every run it reads against the bytes.
class Reader {
 public:
  Reader(const std::string& path, const Bytes& b, const Layout& l, int channel)
      : b_(b), l_(l), channel_(channel) {
    EXPECT_EQ(k_.Open(path.c_str(), channel, 0, nullptr), 0);
  }
  void Check(int col, int row, int count) {
    std::vector<std::uint8_t> got(static_cast<std::size_t>(count) * l_.bps, 0xEE);
    ASSERT_EQ(k_.GetLine(col, row, reinterpret_cast<char*>(got.data()), count), 0);
    std::vector<std::uint8_t> want(got.size());
    if (l_.bps == 1) {
      want = DecodeTiledRow<std::uint8_t>(b_, channel_, col, row, count, 0);
    } else {
      const auto v = DecodeTiledRow<std::uint16_t>(b_, channel_, col, row, count, 0);
      std::memcpy(want.data(), v.data(), want.size());
    }
    ASSERT_EQ(got, want) << "channel " << channel_ << " col " << col << " row " << row << " count " << count;
  }
  void Retarget(const Bytes& b) { b_ = b; }
  C_KIF& kif() { return k_; }

 private:
  Bytes b_;
  const Layout& l_;
  int channel_;
  C_KIF k_;
};

class KifTileCache : public kiftest::TempDir {
 protected:
  std::string Write(const Bytes& b) {
    const std::string path = Path("t.ZRB_QIF");
    kiftest::WriteFile(path, b);
    return path;
  }
  // Bytes held by this test's readers.
  std::size_t Held() const { return kif::HeldBytes() - base_; }
  std::size_t Peak() const { return kif::HeldBytesPeak() - base_; }
  void SetUp() override {
    base_ = kif::HeldBytes();
    kif::ResetHeldBytesPeak();
  }
  std::size_t base_ = 0;
};

class KifTileCacheLayouts : public KifTileCache, public ::testing::WithParamInterface<Layout> {};

// Rows one after another over the whole width and past it, then every
// record's window row by row, then runs in random order: right samples,
// and never more than one band held.
TEST_P(KifTileCacheLayouts, ReadsStayWithinOneBand) {
  const Layout& l = GetParam();
  const Bytes b = MakeTiled(l);
  const std::string path = Write(b);
  const std::size_t band = Band(l);
  const int cols = b.get<std::int32_t>(36), rows = b.get<std::int32_t>(44);
  {
    Reader r(path, b, l, l.channels);
    for (int row = 0; row <= rows + 1; ++row) {
      ASSERT_NO_FATAL_FAILURE(r.Check(-2, row, cols + 5));
      ASSERT_LE(Held(), band) << "row " << row;
    }
    for (const Record& t : l.records) {
      for (int row = t.fr; row <= t.lr; ++row) ASSERT_NO_FATAL_FAILURE(r.Check(t.fc, row, t.lc - t.fc + 1));
    }
    std::mt19937 rng(3);
    for (int i = 0; i < 300; ++i) {
      const int row = 1 + static_cast<int>(rng() % static_cast<unsigned>(rows));
      const int col = 1 + static_cast<int>(rng() % static_cast<unsigned>(cols));
      ASSERT_NO_FATAL_FAILURE(r.Check(col, row, 1 + static_cast<int>(rng() % 200)));
    }
    EXPECT_GT(Peak(), 0u);
    EXPECT_LE(Peak(), band);
  }
  EXPECT_EQ(Held(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KifTileCacheLayouts, ::testing::ValuesIn(Layouts()),
                         [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

// Close, operator= (which closes its target first) and the destructor each
// give back everything the object held, on tiled and strip files alike.
TEST_F(KifTileCache, EverythingIsFreedWhenTheObjectCloses) {
  const Bytes tiled = MakeTiled(Grid64());
  Head h;
  h.last_col = 500, h.last_row = 600;
  const std::string strip = Path("s.ZRB_QIF");
  Bytes strip_bytes = kiftest::MakeFile(h);
  kiftest::PutChan(strip_bytes, 1, Chan{.valid_min = 0, .valid_max = 255});
  kiftest::WriteFile(strip, strip_bytes);
  for (const std::string& path : {Write(tiled), strip}) {
    std::vector<char> line(500);
    auto read_rows = [&](C_KIF& k) {
      for (int row = 1; row <= 300; ++row) ASSERT_EQ(k.GetLine(1, row, line.data(), 500), 0) << path;
    };
    {
      C_KIF a, b;
      ASSERT_EQ(a.Open(path.c_str(), 1, 0, nullptr), 0);
      ASSERT_NO_FATAL_FAILURE(read_rows(a));
      EXPECT_GT(Held(), 0u) << path;
      b = a;
      ASSERT_NO_FATAL_FAILURE(read_rows(b));
      a.Close();
      ASSERT_NO_FATAL_FAILURE(read_rows(b));
      b = a;  // a is closed: b closes and is left closed
      EXPECT_EQ(Held(), 0u) << path;
      ASSERT_EQ(a.Open(path.c_str(), 1, 0, nullptr), 0);
      ASSERT_NO_FATAL_FAILURE(read_rows(a));
    }
    EXPECT_EQ(Held(), 0u) << path;
  }
}

// Three objects on one file, one going down the rows, one up, one tile by
// tile, their reads interleaved: each reads right and holds at most one
// band; when two close, what they held goes with them.
TEST_F(KifTileCache, SeveralReadersOfOneFile) {
  const Layout l = Grid64();
  const Bytes b = MakeTiled(l);
  const std::string path = Write(b);
  const std::size_t band = Band(l);
  Reader tiles(path, b, l, 1);
  {
    Reader down(path, b, l, 1), up(path, b, l, 1);
    std::size_t t = 0;
    int in_tile = 0;
    for (int step = 0; step < 512; ++step) {
      ASSERT_NO_FATAL_FAILURE(down.Check(1, 1 + step, 512));
      ASSERT_NO_FATAL_FAILURE(up.Check(1, 512 - step, 512));
      const Record& r = l.records[t];
      ASSERT_NO_FATAL_FAILURE(tiles.Check(r.fc, r.fr + in_tile, r.lc - r.fc + 1));
      if (++in_tile > r.lr - r.fr) in_tile = 0, t = (t + 1) % l.records.size();
      ASSERT_LE(Held(), 3 * band) << "step " << step;
    }
  }
  EXPECT_LE(Held(), band);
  for (int row = 1; row <= 512; ++row) ASSERT_NO_FATAL_FAILURE(tiles.Check(1, row, 512));
  EXPECT_LE(Held(), band);
}

// Another process rewrites the file with smaller tiles: once the reader has
// seen the change, what it keeps shrinks to the new, smaller band.
TEST_F(KifTileCache, TheBandFollowsARewrittenFile) {
  const Layout big = Grid64();
  const Layout small{"Grid16", 1, 1, Grid(8, 8, 16, 16, 1)};
  const Bytes before = MakeTiled(big);
  const std::string path = Write(before);
  Reader r(path, before, big, 1);
  for (int row = 1; row <= 512; ++row) ASSERT_NO_FATAL_FAILURE(r.Check(1, row, 512));
  ASSERT_GT(Held(), Band(small));

  const Bytes after = MakeTiled(small);
  kiftest::WriteFile(path, after);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  r.Retarget(after);
  for (int row = 1; row <= 128; ++row) {
    ASSERT_NO_FATAL_FAILURE(r.Check(1, row, 128));
    ASSERT_LE(Held(), Band(small)) << "row " << row;
  }
}

}  // namespace
