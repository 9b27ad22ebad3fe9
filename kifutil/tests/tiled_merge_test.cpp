// The tiled merge: a tile-chain decoder written here reads the output at
// literal offsets; for every operation it must hold, cell for cell, what
// the strip merge (checked against gdalwarp) writes for the same inputs.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "kifutil/tiled_merge.h"
#include "platform/base/msgbox.h"

namespace {

using namespace mergetest;

// The tiled output decoded: its records' rectangles and the image they
// make (later records over earlier ones), row-major over the header's cells.
struct Decoded {
  std::int32_t fc = 0, lc = 0, fr = 0, lr = 0;
  std::vector<std::array<std::int32_t, 4>> records;
  std::vector<std::uint16_t> cells;
  std::uint16_t At(std::int32_t c, std::int32_t r) const {
    return cells.at(static_cast<std::size_t>((r - fr) * (lc - fc + 1) + (c - fc)));
  }
};

Decoded Decode(const std::string& path) {
  const Bytes b = kiftest::ReadFile(path);
  Decoded d;
  d.fc = b.get<std::int32_t>(32), d.lc = b.get<std::int32_t>(36);
  d.fr = b.get<std::int32_t>(40), d.lr = b.get<std::int32_t>(44);
  const int bytes = b.get<std::int16_t>(54);
  EXPECT_EQ(b.get<std::int32_t>(224), 0);  // tiled
  d.cells.assign(static_cast<std::size_t>((d.lc - d.fc + 1) * (d.lr - d.fr + 1)), 0);
  std::size_t at = static_cast<std::size_t>(b.get<std::int32_t>(220));
  while (at + 108 <= b.size()) {
    const std::int32_t fc = b.get<std::int32_t>(at), lc = b.get<std::int32_t>(at + 4);
    const std::int32_t fr = b.get<std::int32_t>(at + 8), lr = b.get<std::int32_t>(at + 12);
    const std::int32_t line = b.get<std::int32_t>(at + 16), size = b.get<std::int32_t>(at + 20);
    const std::int32_t next = b.get<std::int32_t>(at + 24);
    EXPECT_EQ(size, 108 + line * (lr - fr + 1));
    EXPECT_EQ(static_cast<std::size_t>(next), at + static_cast<std::size_t>(size));
    d.records.push_back({fc, lc, fr, lr});
    for (std::int32_t r = std::max(fr, d.fr); r <= std::min(lr, d.lr); ++r)
      for (std::int32_t c = std::max(fc, d.fc); c <= std::min(lc, d.lc); ++c) {
        const std::size_t s = at + 108 + static_cast<std::size_t>((r - fr) * line + (c - fc) * bytes);
        d.cells[static_cast<std::size_t>((r - d.fr) * (d.lc - d.fc + 1) + (c - d.fc))] =
            bytes == 2 ? b.get<std::uint16_t>(s) : b.get<std::uint8_t>(s);
      }
    if (next <= static_cast<std::int32_t>(at)) break;
    at = static_cast<std::size_t>(next);
  }
  EXPECT_EQ(at, b.size());
  return d;
}

class TiledMerge : public kiftest::TempDir {
 protected:
  std::string Write(const Input& in, const std::string& name) {
    kiftest::WriteFile(Path(name), MakeInput(in));
    return Path(name);
  }
  using Names = std::vector<std::array<char, 260>>;
  static Names Of(const std::vector<std::string>& paths) {
    Names n(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      n[i].fill('\0');
      std::memcpy(n[i].data(), paths[i].data(), paths[i].size());
    }
    return n;
  }
  static const char (*Ptr(const Names& n))[260] { return reinterpret_cast<const char(*)[260]>(n.data()); }
  plat::ScopedRecordingPresenter boxes_;
};

// Inputs on 20 m cells (tiles of 10 x 10 cells, the output's from column
// col - 15): A strip, B tiled with two channels (the second one merged)
// and starting on an output tile's last column, C left of A.
struct Inputs {
  Input a, b, c;
  explicit Inputs(bool surface) {
    for (Input* s : {&a, &b, &c}) {
      s->cell = 20;
      if (surface) s->kind = kSurface, s->data_type = 3, s->valid_max = 60000, s->product_flags = 0;
    }
    const std::int32_t col = 1050051, row = 1049701;  // x 1000, y 6000 on 20 m cells
    a.first_col = col, a.last_col = col + 24, a.first_row = row, a.last_row = row + 17;
    b.first_col = col + 14, b.last_col = col + 42, b.first_row = row + 12, b.last_row = row + 31;
    c.first_col = col - 15, c.last_col = col + 2, c.first_row = row + 3, c.last_row = row + 9;
    b.values.resize(2);
    b.tiled = true;
    int seed = 1;
    for (Input* s : {&a, &b, &c}) {
      for (std::int32_t r = s->first_row; r <= s->last_row; ++r)
        for (std::int32_t k = s->first_col; k <= s->last_col; ++k) {
          const int v = (k * 31 + r * 17 + seed * 7) % (surface ? 5000 : 250);
          s->Fill(k, r, 1, 1, static_cast<std::uint16_t>(v % 9 == 0 ? 0 : v + 1), static_cast<int>(s->values.size()));
        }
      ++seed;
    }
    // Rows of B that are no data in its merged channel.
    b.Fill(b.first_col, b.first_row + 15, 29, 5, 0, 2);
  }
};

class TiledEqualsStrip : public TiledMerge, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(TiledEqualsStrip, CellForCell) {
  const auto [op, surface] = GetParam();
  const Inputs in(surface);
  const Names names = Of({Write(in.a, "a.ZRB_QIF"), Write(in.b, "b.ZRB_QIF"), Write(in.c, "c.ZRB_QIF")});
  const int channels[] = {1, 2, 1};
  ASSERT_EQ(mergekif2(nullptr, Ptr(names), 3, Path("strip.ZRB_QIF").c_str(), channels, op, 0, 0, 0, 0), 0);
  ASSERT_EQ(MergeNewKif(nullptr, Ptr(names), 3, Path("tiled.ZRB_QIF").c_str(), channels, op, 0, 0, 0, 0), 0);
  EXPECT_TRUE(boxes_.calls().empty());
  const Output strip(Path("strip.ZRB_QIF"));
  const Decoded tiled = Decode(Path("tiled.ZRB_QIF"));
  ASSERT_EQ(std::vector<int>({tiled.fc, tiled.lc, tiled.fr, tiled.lr}),
            std::vector<int>({strip.first_col(), strip.last_col(), strip.first_row(), strip.last_row()}));
  int nonZero = 0;
  for (std::int32_t r = tiled.fr; r <= tiled.lr; ++r)
    for (std::int32_t c = tiled.fc; c <= tiled.lc; ++c) {
      ASSERT_EQ(tiled.At(c, r), strip.At(c, r)) << c - tiled.fc << " " << r - tiled.fr;
      if (op == 0) {  // the inputs' own samples: the first name's data on top, B's second channel
        const std::uint16_t want = in.a.At(c, r) ? in.a.At(c, r) : in.b.At(c, r, 2) ? in.b.At(c, r, 2) : in.c.At(c, r);
        ASSERT_EQ(tiled.At(c, r), want) << c - tiled.fc << " " << r - tiled.fr;
      }
      nonZero += tiled.At(c, r) != 0;
    }
  if (op < 4) {
    EXPECT_GT(nonZero, 300);
  }
  const Bytes t = kiftest::ReadFile(Path("tiled.ZRB_QIF"));
  EXPECT_EQ(t.get<double>(3072 + 192), strip.valid_min());
  EXPECT_EQ(t.get<double>(3072 + 200), strip.valid_max());
}

INSTANTIATE_TEST_SUITE_P(Ops, TiledEqualsStrip,
                         ::testing::Values(std::pair{0, false}, std::pair{1, false}, std::pair{2, false},
                                           std::pair{3, false}, std::pair{4, false}, std::pair{5, false},
                                           std::pair{0, true}, std::pair{3, true}));

TEST_F(TiledMerge, OverlappingRecordsOfOneInputAreAveragedOnce) {
  // A tiled input of two records, the second over part of the first (it
  // shows where its samples are valid), averaged with a strip input.
  Inputs in(false);
  kiftest::Head h;
  h.first_col = in.a.first_col, h.last_col = in.a.first_col + 11, h.first_row = in.a.first_row,
  h.last_row = in.a.first_row + 7, h.line_bytes = 0;
  h.origin_x = OriginX(20), h.origin_y = OriginY(20), h.cell_x = h.cell_y = 20;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, kiftest::Chan{.kind_name = kSideScan, .valid_min = 1, .valid_max = 200});
  b.f64(kiftest::ChanAt(1) + 152, 1);  // the scale of the other input
  GEO_REC geo{};
  ASSERT_EQ(Geo_Rec_Build(&geo, 231), 0);
  std::memcpy(&b.data()[1280], &geo, sizeof geo);
  std::vector<std::uint8_t> lower(12 * 8, 100), upper(6 * 4, 180);
  upper[3] = 250;  // out of range: the lower record's 100 stays
  const std::size_t r1 = kiftest::AppendTile(b, 0, h.first_col, h.last_col, h.first_row, h.last_row, 12, lower);
  kiftest::AppendTile(b, r1, h.first_col + 4, h.first_col + 9, h.first_row + 2, h.first_row + 5, 6, upper);
  kiftest::WriteFile(Path("two.ZRB_QIF"), b);
  Input a = in.a;
  a.values = {{}};
  a.Fill(a.first_col, a.first_row, 25, 18, 40);
  const Names names = Of({Path("two.ZRB_QIF"), Write(a, "a.ZRB_QIF")});
  ASSERT_EQ(mergekif2(nullptr, Ptr(names), 2, Path("s.ZRB_QIF").c_str(), nullptr, 3, 0, 0, 0, 0), 0);
  ASSERT_EQ(MergeNewKif(nullptr, Ptr(names), 2, Path("t.ZRB_QIF").c_str(), nullptr, 3, 0, 0, 0, 0), 0);
  const Output strip(Path("s.ZRB_QIF"));
  const Decoded tiled = Decode(Path("t.ZRB_QIF"));
  EXPECT_EQ(tiled.At(h.first_col, h.first_row), 70);          // (40 + 100) / 2
  EXPECT_EQ(tiled.At(h.first_col + 4, h.first_row + 2), 110);  // (40 + 180) / 2
  EXPECT_EQ(tiled.At(h.first_col + 7, h.first_row + 2), 70);   // 250 is no data
  for (std::int32_t r = tiled.fr; r <= tiled.lr; ++r)
    for (std::int32_t c = tiled.fc; c <= tiled.lc; ++c) ASSERT_EQ(tiled.At(c, r), strip.At(c, r)) << c << " " << r;
}

TEST_F(TiledMerge, PlannedTilesReachPastTheImage) {
  KIF_HEAD h{};
  h.first_col = 101, h.last_col = 1100, h.first_row = 51, h.last_row = 550;
  h.cell_x = h.cell_y = 0.5;
  h.bytes_per_sample = 1;
  std::vector<KIF_TILE_HEAD> tiles;
  int count = -1;
  ASSERT_EQ(kifutil::SetTileHeaderList(&h, 0, 0, 0, 0, 200.0, &tiles, &count), 0);
  ASSERT_EQ(count, 6);
  const std::int32_t want[6][4] = {{101, 500, 51, 450},   {501, 900, 51, 450},   {901, 1300, 51, 450},
                                   {101, 500, 451, 850}, {501, 900, 451, 850}, {901, 1300, 451, 850}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(std::vector<int>({tiles[i].first_col, tiles[i].last_col, tiles[i].first_row, tiles[i].last_row}),
              std::vector<int>(want[i], want[i] + 4));
    EXPECT_EQ(tiles[i].line_bytes, 400);
    EXPECT_EQ(tiles[i].size, 0);
  }
}

TEST_F(TiledMerge, OnlyTilesThatReceiveDataAreWritten) {
  // One name: the output is the input's extent, 25 x 18 cells of 20 m, in
  // 3 x 2 planned tiles; data only in the first tile's rows and in the
  // last tile.
  Inputs in(false);
  Input a = in.a;
  a.values = {{}};
  a.Fill(a.first_col, a.first_row, 10, 10, 7).Fill(a.first_col + 20, a.first_row + 10, 5, 8, 9);
  const Names names = Of({Write(a, "a.ZRB_QIF")});
  ASSERT_EQ(mergekif(nullptr, Ptr(names), 1, Path("t.ZRB_QIF").c_str(), nullptr, 0), 0);
  const Decoded d = Decode(Path("t.ZRB_QIF"));
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[0], (std::array<std::int32_t, 4>{a.first_col, a.first_col + 9, a.first_row, a.first_row + 9}));
  EXPECT_EQ(d.records[1][0], a.first_col + 20);
  EXPECT_EQ(d.records[1][2], a.first_row + 10);
  EXPECT_EQ(d.At(a.first_col + 9, a.first_row + 9), 7);
  EXPECT_EQ(d.At(a.first_col + 24, a.first_row + 17), 9);
  EXPECT_EQ(d.At(a.first_col + 10, a.first_row), 0);
}

TEST_F(TiledMerge, Refusals) {
  Input coarse;
  coarse.cell = 500;  // tiles narrower than a cell
  const std::string ok = Write(Input(), "ok.ZRB_QIF");
  // Track sets on two projections: the second cannot be merged into the
  // output's, which takes the first one's.
  MakeTrackSet(dir_, "ok", 1, 231);
  MakeTrackSet(dir_, "utm32", 1, 232);
  struct Case {
    std::vector<std::string> names;
    std::string out, box;
  };
  const Case cases[] = {
      {{}, Path("o.ZRB_QIF"), "At leats 2 input file must be selected"},
      {{Write(coarse, "c.ZRB_QIF")}, Path("o.ZRB_QIF"), "Error in Image parameter : bad data format"},
      {{ok}, ok, "Unable to create file"},
      {{Write(Input(), "utm32.ZRB_QIF"), ok}, Path("o.ZRB_QIF"),
       "Unable to merge the VOB file associated to the mosaic"},
  };
  // The output of an earlier merge and its track set: a refused merge
  // leaves them as they were, as it leaves its inputs.
  Write(Input().Fill(kCol, kRow, 3, 3, 5), "o.ZRB_QIF");
  MakeTrackSet(dir_, "o", 4);
  const auto before = krv_testing::SnapshotFolder(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const Names n = Of(c.names);
    EXPECT_EQ(MergeNewKif(nullptr, Ptr(n), static_cast<int>(n.size()), c.out.c_str(), nullptr, 0, 0, 0, 0, 0), -1);
    ASSERT_FALSE(boxes_.calls().empty());
    EXPECT_EQ(boxes_.calls().back().text, c.box);
    EXPECT_EQ(ChangedFiles(before, krv_testing::SnapshotFolder(dir_)), std::vector<std::string>{});
  }
}

// The tiles planned over the merged extent may be no more than the output
// can hold as records: with 1 m cells, tiles of 200 x 200 one-byte cells,
// 53,542 in a chain of 32-bit offsets. An extent beyond it, from a window or
// from inputs far apart, is refused as too large before anything is made.
TEST_F(TiledMerge, PlannedTilesNoMoreThanTheOutputCanHold) {
  const std::string a = Write(Input().Fill(kCol, kRow, 10, 8, 7), "a.ZRB_QIF");
  Input far;
  far.first_col += 60000, far.last_col += 60000, far.first_row += 60000, far.last_row += 60000;
  const std::string b = Write(far, "b.ZRB_QIF");
  // Windows of whole tiles from the input's first cell (x 1000, y 6000).
  auto window = [](int across, int down) {
    return std::array<double, 4>{1000, 1000 + 200.0 * across - 1, 6000 - (200.0 * down - 1), 6000};
  };
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::array<double, 4> window;
    int rc;
  } cases[] = {
      {"231 x 231 tiles", {a}, window(231, 231), 0},
      {"231 x 233 tiles", {a}, window(231, 233), -1},
      {"two inputs 60 km apart: 301 x 301 tiles", {a, b}, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    const std::string out = Path("o.ZRB_QIF");
    const Names n = Of(c.names);
    EXPECT_EQ(MergeNewKif(nullptr, Ptr(n), static_cast<int>(n.size()), out.c_str(), nullptr, 0, c.window[0],
                          c.window[1], c.window[2], c.window[3]),
              c.rc);
    if (c.rc == 0) {
      // The input fills part of the first tile only: one record is written.
      EXPECT_EQ(vectest::FileSize(out), 16384 + 108 + 200 * 200);
      EXPECT_TRUE(boxes_.calls().empty());
      ASSERT_EQ(std::remove(out.c_str()), 0);
    } else {
      ASSERT_EQ(boxes_.calls().size(), 1u);
      EXPECT_EQ(boxes_.calls()[0].text, "Error in image file parameter : invalid geographical limit");
      EXPECT_FALSE(kiftest::Exists(out));
    }
  }
}

}  // namespace
