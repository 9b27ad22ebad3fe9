// The tiled merge seen from outside: its output, exported as a GeoTIFF,
// is read by gdallocationinfo at the map positions of features the inputs
// hold. The inputs are a strip file, a two-channel tiled file whose tiles
// lie on their own grid with one record over others, and a second strip
// file; features straddle the output's tiles, the tiled input's tiles and
// the record on top.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/tests/raster_ops_fixture.h"
#include "kifutil/geotiff_export.h"
#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"

namespace {

using namespace mergetest;

// A rectangle of cells, inclusive.
struct Rect {
  std::int32_t fc, lc, fr, lr;
};

// The tiled input: records of tw x th cells on a grid from the input's
// first cell (not clipped to its extent), then one record over `top`. The
// grid records hold `stale` inside `top`, the last record the input's own
// values, so only a reader that lets later records cover earlier ones
// sees the input's values there.
Bytes MakeTiled(Input in, int tw, int th, const Rect& top, std::uint16_t stale) {
  in.tiled = true;
  Bytes b = MakeInput(in);
  const int nch = static_cast<int>(in.values.size()), bytes = in.bytes();
  b.resize(kiftest::ChanAt(nch + 1));  // drop the single record MakeInput wrote
  auto record = [&](std::size_t prev, const Rect& t, bool grid) {
    const int w = t.lc - t.fc + 1;
    const std::size_t line = static_cast<std::size_t>(w * bytes);
    Bytes data(line * static_cast<std::size_t>((t.lr - t.fr + 1) * nch));
    for (int ch = 1; ch <= nch; ++ch)
      for (std::int32_t r = t.fr; r <= t.lr; ++r)
        for (std::int32_t c = t.fc; c <= t.lc; ++c) {
          const bool under = grid && c >= top.fc && c <= top.lc && r >= top.fr && r <= top.lr;
          const std::size_t at = static_cast<std::size_t>((r - t.fr) * nch + ch - 1) * line +
                                 static_cast<std::size_t>((c - t.fc) * bytes);
          PutSample(data, at, bytes, under ? stale : in.At(c, r, ch));
        }
    return kiftest::AppendTile(b, prev, t.fc, t.lc, t.fr, t.lr, static_cast<std::int32_t>(line), data.data());
  };
  std::size_t prev = 0;
  for (std::int32_t r = in.first_row; r <= in.last_row; r += th)
    for (std::int32_t c = in.first_col; c <= in.last_col; c += tw)
      prev = record(prev, {c, c + tw - 1, r, r + th - 1}, true);
  record(prev, top, false);
  return b;
}

// Every cell of channel `ch` a value strictly between lo and hi.
void Vary(Input& in, int seed, int lo, int hi, int ch = 1) {
  for (std::int32_t r = in.first_row; r <= in.last_row; ++r)
    for (std::int32_t c = in.first_col; c <= in.last_col; ++c) {
      const std::int64_t mix = (std::int64_t{c} * 13 + std::int64_t{r} * 29 + seed * 7) % (hi - lo - 1);
      in.Fill(c, r, 1, 1, static_cast<std::uint16_t>(lo + 1 + mix), ch);
    }
}

// A 3 x 3 square of one value centred on a cell, and the value the
// GeoTIFF gives it; value 0 marks a square where B's merged channel shows.
struct Feature {
  std::int32_t col, row;
  std::uint16_t value;
  int pixel;
};

struct ExportCase {
  const char* name;
  bool surface;
  int op;
  double cell;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class TiledMergeExport : public kiftest::TempDir, public ::testing::WithParamInterface<ExportCase> {
 protected:
  plat::ScopedRecordingPresenter boxes_;
};

TEST_P(TiledMergeExport, GdalFindsEveryFeatureAtItsMapPosition) {
  KRV_NEED_TOOL("gdallocationinfo", "gdal-bin");
  const ExportCase& k = GetParam();
  // Samples: mosaics 1..200, features above; surfaces 1000..1254, which the
  // export maps onto palette entries 1..255 (value - 999) once the merged
  // range is exactly that, as the two extreme features make it.
  const int lo = k.surface ? 1000 : 0, hi = k.surface ? 1254 : 201;
  auto pixel = [&](int v) { return k.surface ? v - 999 : v; };
  // On 20 m cells (10 x 10 cell output tiles starting at column col - 15 and
  // row `row`) the features straddle output tile edges; B's tiles are 7 x 6
  // cells from its first cell.
  const std::int32_t col = 1050051, row = 1049701;
  Input a, b, c;
  a.first_col = col, a.last_col = col + 24, a.first_row = row, a.last_row = row + 17;
  b.first_col = col + 14, b.last_col = col + 42, b.first_row = row + 12, b.last_row = row + 31;
  c.first_col = col - 15, c.last_col = col + 2, c.first_row = row + 3, c.last_row = row + 9;
  b.values.resize(2);
  int seed = 0;
  for (Input* s : {&a, &b, &c}) {
    s->cell = k.cell;
    if (k.surface) s->kind = kSurface, s->data_type = 3, s->valid_max = 60000, s->product_flags = 0;
    Vary(*s, ++seed, lo, hi);
  }
  Vary(b, 9, lo, hi, 2);
  const auto v = [&](int mosaic, int surface) { return static_cast<std::uint16_t>(k.surface ? surface : mosaic); };
  // Where one input alone has data: in A on an output tile edge and on the
  // corner of four output tiles; in B's merged channel on the corner of
  // four of its tiles and on the record over others; in C on an edge.
  const std::vector<std::pair<Input*, Feature>> marks = {
      {&a, {col + 5, row + 1, v(250, 1254), 0}},  {&a, {col + 5, row + 10, v(240, 1100), 0}},
      {&b, {col + 35, row + 24, v(230, 1000), 0}}, {&b, {col + 29, row + 29, v(220, 1200), 0}},
      {&c, {col - 5, row + 6, v(210, 1050), 0}},
  };
  std::vector<Feature> features;
  for (auto [in, f] : marks) {
    in->Fill(f.col - 1, f.row - 1, 3, 3, f.value, in == &b ? 2 : 1);
    f.pixel = pixel(f.value);
    features.push_back(f);
  }
  // B's other channel has a feature of its own that must not show.
  b.Fill(col + 37, row + 15, 3, 3, v(255, 1254), 1);
  features.push_back({col + 38, row + 16, 0, 0});

  const std::string pa = Path("a.ZRB_QIF"), pb = Path("b.ZRB_QIF"), pc = Path("c.ZRB_QIF"), out = Path("m.ZRB_QIF");
  kiftest::WriteFile(pa, MakeInput(a));
  kiftest::WriteFile(pb, MakeTiled(b, 7, 6, {col + 26, col + 31, row + 26, row + 30}, v(5, 1001)));
  kiftest::WriteFile(pc, MakeInput(c));
  std::vector<std::array<char, 260>> names(3);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& p = i == 0 ? pa : i == 1 ? pb : pc;
    names[i].fill('\0');
    std::memcpy(names[i].data(), p.data(), p.size());
  }
  const int channels[] = {1, 2, 1};
  ASSERT_EQ(MergeNewKif(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), 3, out.c_str(), channels, k.op,
                        0, 0, 0, 0),
            0);
  ASSERT_EQ(kiftest::ReadFile(out).get<std::int32_t>(224), 0) << "the output is tiled";
  const std::string tif = Path("m.tif");
  ASSERT_EQ(newtiff(tif.c_str(), out.c_str(), 0, 0, 1, 1, 1), 0);
  EXPECT_TRUE(boxes_.calls().empty());

  // Every cell of every feature, a little off its centre (a cell's centre is
  // origin + index x cell), through the GeoTIFF keys and through the world
  // file.
  std::ostringstream pts;
  pts.precision(17);
  std::vector<int> want;
  for (const Feature& f : features)
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        pts << OriginX(k.cell) + (f.col + dc + 0.3) * k.cell << " " << OriginY(k.cell) - (f.row + dr - 0.2) * k.cell
            << "\n";
        want.push_back(f.value == 0 ? pixel(b.At(f.col + dc, f.row + dr, 2)) : f.pixel);
      }
  std::ofstream(Path("points.txt")) << pts.str();
  for (const char* source : {"INTERNAL", "WORLDFILE"}) {
    SCOPED_TRACE(source);
    std::istringstream got(kiftest::RunCommand(std::string("GDAL_PAM_ENABLED=NO GDAL_GEOREF_SOURCES=") + source +
                                               " gdallocationinfo -valonly -geoloc '" + tif + "' < '" +
                                               Path("points.txt") + "'"));
    for (std::size_t i = 0; i < want.size(); ++i) {
      int value = -1;
      got >> value;
      const Feature& f = features[i / 9];
      EXPECT_EQ(value, want[i]) << "feature at " << f.col - col << ", " << f.row - row << " cell " << i % 9;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Merges, TiledMergeExport,
                         ::testing::Values(ExportCase{"MosaicsOverwrite", false, 0, 20.0},
                                           ExportCase{"MosaicsAverage", false, 3, 25.0},
                                           ExportCase{"SurfacesOverwrite", true, 0, 20.0},
                                           ExportCase{"SurfacesMaximum", true, 2, 30.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
