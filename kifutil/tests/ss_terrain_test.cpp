// Combining a side-scan mosaic with a terrain surface: the output's extent
// is the overlap, channel 1 the terrain and channel 2 the side-scan sample
// nearest to each terrain cell's centre, where both hold data.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"

namespace {

using namespace mergetest;

// Grid index of a map value on the world grid of `cell`.
std::int32_t ColOf(double x, double cell) { return static_cast<std::int32_t>(std::trunc((x - OriginX(cell)) / cell + 0.5)); }
std::int32_t RowOf(double y, double cell) { return static_cast<std::int32_t>(std::trunc((OriginY(cell) - y) / cell + 0.5)); }

// The two-channel output read at literal offsets.
struct Combined {
  Bytes b;
  explicit Combined(const std::string& path) : b(kiftest::ReadFile(path)) {}
  std::int32_t fc() const { return b.get<std::int32_t>(32); }
  std::int32_t lc() const { return b.get<std::int32_t>(36); }
  std::int32_t fr() const { return b.get<std::int32_t>(40); }
  std::int32_t lr() const { return b.get<std::int32_t>(44); }
  std::uint16_t At(int ch, std::int32_t col, std::int32_t row) const {
    const std::size_t at = static_cast<std::size_t>(b.get<std::int32_t>(220)) +
                           static_cast<std::size_t>((row - fr()) * 2 + ch - 1) * static_cast<std::size_t>(b.get<std::int32_t>(224)) +
                           static_cast<std::size_t>(col - fc()) * 2;
    return b.get<std::uint16_t>(at);
  }
  double Range(int ch, int which) const { return b.get<double>(3072 + 13312 * static_cast<std::size_t>(ch - 1) + 192 + 8 * which); }
};

class SsTerrain : public kiftest::TempDir {
 protected:
  std::string Write(const Input& in, const std::string& name) {
    kiftest::WriteFile(Path(name), MakeInput(in));
    return Path(name);
  }
  // A tiled copy of `in` whose one record lacks its last two bytes.
  std::string Cut(const Input& in, const std::string& name) {
    kiftest::WriteFile(Path(name), CutTiles(in, 2));
    return Path(name);
  }
  // A terrain surface of 20 x 20 one-metre cells from column kCol, row kRow,
  // with depths that vary from cell to cell.
  static Input Terrain() {
    Input t;
    t.kind = kSurface, t.data_type = 3, t.valid_min = 1, t.valid_max = 60000, t.product_flags = 0;
    t.scale_offset = -3276.7, t.scale_divisor = 10;
    t.last_col = kCol + 19, t.last_row = kRow + 19;
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 20; ++c) t.Fill(kCol + c, kRow + r, 1, 1, static_cast<std::uint16_t>(2000 + 37 * c + 101 * r));
    return t;
  }
  // A side scan of `cell` covering map x 1010 to 1030, y 5970 to 5990 (the
  // terrain's lower right quarter and beyond), with holes.
  static Input SideScan(double cell) {
    Input s;
    s.cell = cell;
    s.first_col = ColOf(1010.0 + cell / 2, cell), s.last_col = ColOf(1030.0 - cell / 2, cell);
    s.first_row = RowOf(5990.0 - cell / 2, cell), s.last_row = RowOf(5970.0 + cell / 2, cell);
    for (std::int32_t r = s.first_row; r <= s.last_row; ++r)
      for (std::int32_t c = s.first_col; c <= s.last_col; ++c)
        s.Fill(c, r, 1, 1, static_cast<std::uint16_t>((c * 7 + r * 3) % 13 == 0 ? 0 : 1 + (c * 5 + r * 11) % 250));
    return s;
  }
  plat::ScopedRecordingPresenter boxes_;
};

class SideScanCells : public SsTerrain, public ::testing::WithParamInterface<std::pair<double, bool>> {};

TEST_P(SideScanCells, NearestSideScanSampleOnTheTerrainGrid) {
  const auto [cell, tiledTerrain] = GetParam();
  Input t = Terrain();
  t.tiled = tiledTerrain;
  t.Fill(kCol + 12, kRow + 14, 1, 1, 0);  // no terrain: 0 in both channels
  const Input s = SideScan(cell);
  const std::string out = Path("ssdtm.ZRB_QIF");
  ASSERT_EQ(Merge_SS_SB(nullptr, Write(s, "s.ZRB_QIF").c_str(), Write(t, "t.ZRB_QIF").c_str(), out.c_str(), 0, 0, 0,
                        0),
            0)
      << (boxes_.calls().empty() ? "" : boxes_.calls().back().text);
  const Combined o(out);
  // The overlap of the two files' cell-centre extents, on the terrain's
  // grid, reaching the terrain's right and bottom edges.
  const double sx = OriginX(cell) + s.first_col * cell, sy = OriginY(cell) - s.first_row * cell;
  EXPECT_EQ(o.fc(), ColOf(sx, 1));
  EXPECT_EQ(o.fr(), RowOf(sy, 1));
  EXPECT_EQ(o.lc(), kCol + 19);
  EXPECT_EQ(o.lr(), kRow + 19);
  EXPECT_LE(o.fc(), kCol + 11);
  EXPECT_LE(o.fr(), kRow + 11);
  double lo = 65535, hi = 1;
  int both = 0;
  for (std::int32_t r = o.fr(); r <= o.lr(); ++r) {
    for (std::int32_t c = o.fc(); c <= o.lc(); ++c) {
      const double x = OriginX(1) + c, y = OriginY(1) - r;  // the terrain cell's centre
      const std::uint16_t sv = s.At(ColOf(x, cell), RowOf(y, cell)), d = t.At(c, r);
      const bool have = sv != 0 && d != 0;
      ASSERT_EQ(o.At(1, c, r), have ? d : 0) << c - kCol << " " << r - kRow;
      ASSERT_EQ(o.At(2, c, r), have ? sv : 0) << c - kCol << " " << r - kRow;
      if (have) lo = std::min<double>(lo, d), hi = std::max<double>(hi, d), ++both;
    }
  }
  EXPECT_GT(both, 50);
  EXPECT_EQ(o.Range(1, 0), lo);
  EXPECT_EQ(o.Range(1, 1), hi);
  EXPECT_EQ(o.Range(2, 0), 1);
  EXPECT_EQ(o.Range(2, 1), 255);
  EXPECT_EQ(o.b.get<std::int32_t>(48), 2);
  EXPECT_EQ(o.b.get<std::int32_t>(248), 0x100);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&o.b.data()[3072 + 13312])), "NARIX GEO_ENCODE");
  EXPECT_EQ(o.b.get<double>(3072 + 144), -3276.7);  // the terrain's scale
  EXPECT_TRUE(boxes_.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Cells, SideScanCells,
                         ::testing::Values(std::pair{1.0, false}, std::pair{0.5, false}, std::pair{1.5, false},
                                           std::pair{0.5, true}));

TEST_F(SsTerrain, WindowNarrowsTheOverlap) {
  const std::string out = Path("w.ZRB_QIF");
  ASSERT_EQ(Merge_SS_SB(nullptr, Write(SideScan(1), "s.ZRB_QIF").c_str(), Write(Terrain(), "t.ZRB_QIF").c_str(),
                        out.c_str(), 1000.2, 1013.6, 5983.4, 6010.0),
            0);
  const Combined o(out);
  EXPECT_EQ(std::vector<int>({o.fc(), o.lc(), o.fr(), o.lr()}),
            std::vector<int>({kCol + 10, kCol + 13, kRow + 10, kRow + 16}));
}

TEST_F(SsTerrain, Refusals) {
  const std::string s = Write(SideScan(1), "s.ZRB_QIF"), t = Write(Terrain(), "t.ZRB_QIF");
  Input byteTerrain = Terrain();
  byteTerrain.data_type = 1, byteTerrain.values = {{}};
  byteTerrain.Fill(kCol, kRow, 20, 20, 9);
  Input otherUtm = Terrain();
  otherUtm.geo_code = 232;
  Input apart = SideScan(1);
  apart.first_col += 40, apart.last_col += 40;
  const std::string out = Path("o.ZRB_QIF");
  struct Case {
    std::string ss, dtm, out, box;
  };
  const Case cases[] = {
      {t, s, out, "Input file is not a Sidescan mosaic image file"},
      {s, s, out, "Input file is not a DTM bathy file "},
      {s, Write(byteTerrain, "b.ZRB_QIF"), out, "Input file is not a DTM bathy file "},
      {s, Write(otherUtm, "u.ZRB_QIF"), out, "Projection information in Image files does not match"},
      {Write(apart, "a.ZRB_QIF"), t, out, "Image files do not overlapp"},
      {s, Path("none.ZRB_QIF"), out, "Unable to open input file"},
      {s, t, t, "Unable to create file"},
      // A tiled terrain read up to the common data, whose last row cannot
      // be read: refused before the output is made.
      {s, Cut(Terrain(), "cut.ZRB_QIF"), out, "Unable to read file"},
  };
  // The output of an earlier combination: a refusal leaves it as it was.
  Write(Terrain(), "o.ZRB_QIF");
  const auto before = krv_testing::SnapshotFolder(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    const std::size_t seen = boxes_.calls().size();
    EXPECT_EQ(Merge_SS_SB(nullptr, c.ss.c_str(), c.dtm.c_str(), c.out.c_str(), 0, 0, 0, 0), -1);
    ASSERT_EQ(boxes_.calls().size(), seen + 1);
    EXPECT_EQ(boxes_.calls().back().text, c.box);
    EXPECT_EQ(boxes_.calls().back().caption, "Merge Functions");
    EXPECT_EQ(ChangedFiles(before, krv_testing::SnapshotFolder(dir_)), std::vector<std::string>{});
  }
}

}  // namespace
