// GDAL as the oracle of the strip merge and the difference: every input,
// read through a raw VRT of its data channel, is put on the output grid by
// gdalwarp, and tools/kifutil_merge_oracle.py applies the operation table
// to the aligned rasters; the merged file, read through its own raw VRT,
// must equal the result cell for cell, with the same geotransform, and
// gdallocationinfo must find the features at their map positions.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kifutil/kif_merge.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/msgbox.h"
#include "testing/machine_needs.h"

namespace {

using namespace mergetest;

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  EXPECT_EQ(::pclose(p), 0) << command << "\n" << out;
  return out;
}


// The numbers of a JSON array or value after "key":.
std::vector<double> JsonNumbers(const std::string& json, const std::string& key) {
  std::vector<double> v;
  std::size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return v;
  at = json.find(':', at) + 1;
  const bool list = json.find_first_not_of(" \n", at) == json.find('[', at);
  const std::size_t end = list ? json.find(']', at) : json.find_first_of(",}", at);
  std::string body = json.substr(at, end - at);
  for (char& c : body) {
    if (c == '[' || c == ',') c = ' ';
  }
  std::istringstream in(body);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// A raw VRT of one channel of a strip file (or of a tiled file with a single
// tile), from the header's fields at their literal offsets.
std::string WriteRawVrt(const std::string& path, int channel = 1) {
  const Bytes b = kiftest::ReadFile(path);
  const int fc = b.get<std::int32_t>(32), lc = b.get<std::int32_t>(36);
  const int fr = b.get<std::int32_t>(40), lr = b.get<std::int32_t>(44);
  const int nch = b.get<std::int32_t>(48), type = b.get<std::int16_t>(52), bytes = b.get<std::int16_t>(54);
  const double ox = b.get<double>(56), oy = b.get<double>(64), cx = b.get<double>(72), cy = b.get<double>(80);
  std::int64_t start = b.get<std::int32_t>(220);
  std::int64_t line = b.get<std::int32_t>(224);
  if (line == 0) {  // one tile: its samples follow its 108-byte header
    line = b.get<std::int32_t>(static_cast<std::size_t>(start) + 16);
    start += 108;
  }
  std::ostringstream vrt;
  vrt.precision(17);
  vrt << "<VRTDataset rasterXSize=\"" << lc - fc + 1 << "\" rasterYSize=\"" << lr - fr + 1 << "\">\n"
      << "  <GeoTransform>" << ox + (fc - 0.5) * cx << ", " << cx << ", 0, " << oy - (fr - 0.5) * cy << ", 0, " << -cy
      << "</GeoTransform>\n"
      << "  <VRTRasterBand dataType=\"" << (type == 3 ? "UInt16" : "Byte") << "\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
      << "    <SourceFilename relativeToVRT=\"0\">" << path << "</SourceFilename>\n"
      << "    <ImageOffset>" << start + (channel - 1) * line << "</ImageOffset>\n"
      << "    <PixelOffset>" << bytes << "</PixelOffset>\n"
      << "    <LineOffset>" << line * nch << "</LineOffset>\n"
      << "    <ByteOrder>LSB</ByteOrder>\n  </VRTRasterBand>\n</VRTDataset>\n";
  const std::string out = path + ".vrt";
  std::ofstream(out) << vrt.str();
  return out;
}

// Samples that vary from cell to cell, with holes of no data.
void Texture(Input& in, int seed) {
  const int top = in.data_type == 3 ? 3000 : 250;
  for (std::int32_t r = in.first_row; r <= in.last_row; ++r)
    for (std::int32_t c = in.first_col; c <= in.last_col; ++c) {
      const std::int64_t mix = (std::int64_t{c} - kCol) * 37 + (std::int64_t{r} - kRow) * 101 + seed * 53;
      const int v = static_cast<int>((mix % top + top) % top);
      in.Fill(c, r, 1, 1, static_cast<std::uint16_t>((v % 11 == 0) ? 0 : v + 1));
    }
}

// A feature: a 3 x 3 square of one value centred on a cell.
struct Feature {
  std::int32_t col, row;
  std::uint16_t value;
};

struct OracleCase {
  const char* name;
  bool surface;
  bool tiled;
  int op;
  bool difference;
  std::array<double, 4> window;
  double cell;
};

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class MergeOracle : public kiftest::TempDir, public ::testing::WithParamInterface<OracleCase> {
 protected:
  plat::ScopedRecordingPresenter boxes_;
};

TEST_P(MergeOracle, EqualsGdalCellForCell) {
  KRV_NEED_TOOLS({"gdalwarp", "gdal-bin"}, {"gdalinfo", "gdal-bin"}, {"gdal_translate", "gdal-bin"},
                 {"gdallocationinfo", "gdal-bin"}, {"python3", "python3"});
  const OracleCase& c = GetParam();
  // Three inputs overlapping in several ways (two for a difference): B
  // right of and below A, C left of A and sharing two columns with it.
  const double cell = c.cell;
  std::vector<Input> in(c.difference ? 2 : 3);
  in[0].first_col = kCol, in[0].last_col = kCol + 39, in[0].first_row = kRow, in[0].last_row = kRow + 29;
  in[1].first_col = kCol + 25, in[1].last_col = kCol + 64, in[1].first_row = kRow + 12, in[1].last_row = kRow + 47;
  if (!c.difference) in[2].first_col = kCol - 30, in[2].last_col = kCol + 1, in[2].first_row = kRow + 5,
                     in[2].last_row = kRow + 24;
  std::vector<Feature> features;
  for (std::size_t i = 0; i < in.size(); ++i) {
    Input& s = in[i];
    s.cell = cell;
    s.tiled = c.tiled && i == 1;
    if (c.surface) s.kind = kSurface, s.data_type = 3, s.valid_max = 65535, s.product_flags = 0;
    Texture(s, static_cast<int>(i) + 1);
  }
  // Bright squares (depth steps for surfaces) where only one input has data.
  const std::uint16_t hi = c.surface ? 40000 : 255;
  const Feature marks[] = {{kCol + 5, kRow + 5, hi}, {kCol + 55, kRow + 40, static_cast<std::uint16_t>(hi - 3)},
                           {kCol - 20, kRow + 15, static_cast<std::uint16_t>(hi - 7)}};
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Feature& f = marks[i];
    in[i].Fill(f.col - 1, f.row - 1, 3, 3, f.value);
    features.push_back(f);
  }
  if (c.difference) {  // the second mosaic is brighter on a square inside the overlap
    in[0].Fill(kCol + 29, kRow + 19, 3, 3, 100);
    in[1].Fill(kCol + 29, kRow + 19, 3, 3, 160);
    features = {{kCol + 30, kRow + 20, static_cast<std::uint16_t>(61)}};
  }
  std::vector<std::string> paths, vrts;
  for (std::size_t i = 0; i < in.size(); ++i) {
    paths.push_back(Path("in" + std::to_string(i) + ".ZRB_QIF"));
    kiftest::WriteFile(paths.back(), MakeInput(in[i]));
    vrts.push_back(WriteRawVrt(paths.back()));
  }

  const std::string out = Path("merged.ZRB_QIF");
  if (c.difference) {
    ASSERT_EQ(diffkif(nullptr, paths[0].c_str(), paths[1].c_str(), out.c_str(), c.window[0], c.window[1], c.window[2],
                      c.window[3], c.op),
              0);
  } else {
    std::vector<std::array<char, 260>> names(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      names[i].fill('\0');
      std::memcpy(names[i].data(), paths[i].data(), paths[i].size());
    }
    ASSERT_EQ(mergekif2(nullptr, reinterpret_cast<const char(*)[260]>(names.data()), static_cast<int>(names.size()),
                        out.c_str(), nullptr, c.op, c.window[0], c.window[1], c.window[2], c.window[3]),
              0);
  }
  ASSERT_TRUE(boxes_.calls().empty());

  std::ostringstream cmd;
  cmd.precision(17);
  cmd << "python3 '" << KRV_SOURCE_DIR << "/tools/kifutil_merge_oracle.py' --op " << (c.difference && c.op != 5 ? 4 : c.op)
      << " --cell " << cell << " " << cell << " --window " << c.window[0] << " " << c.window[1] << " " << c.window[2]
      << " " << c.window[3] << (c.difference ? " --difference" : "") << " --out '" << dir_ << "'";
  for (const std::string& v : vrts) cmd << " '" << v << "'";
  RunCommand(cmd.str() + " 2>&1");
  std::ifstream ej(Path("expected.json"));
  const std::string expected((std::istreambuf_iterator<char>(ej)), std::istreambuf_iterator<char>());

  const std::string outVrt = WriteRawVrt(out);
  RunCommand("gdal_translate -q -of ENVI '" + outVrt + "' '" + Path("got.bin") + "' 2>&1");
  const Bytes got = kiftest::ReadFile(Path("got.bin"));
  const Bytes want = kiftest::ReadFile(Path("expected.bin"));
  ASSERT_EQ(got.size(), want.size());
  const int width = static_cast<int>(JsonNumbers(expected, "width").at(0));
  const int bytes = c.surface ? 2 : 1;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < got.size(); i += static_cast<std::size_t>(bytes)) {
    if (std::memcmp(&got.data()[i], &want.data()[i], static_cast<std::size_t>(bytes)) != 0 && differing++ < 5) {
      const std::size_t cellIndex = i / static_cast<std::size_t>(bytes);
      ADD_FAILURE() << "cell " << cellIndex % static_cast<std::size_t>(width) << ", "
                    << cellIndex / static_cast<std::size_t>(width);
    }
  }
  EXPECT_EQ(differing, 0u);
  // A merge that writes nothing would pass the comparison only if GDAL
  // found nothing either: the inputs do hold data there. (Differences over
  // more than one file leave nothing: the first file merged meets an empty
  // output.)
  const auto nonZero = std::count_if(got.data().begin(), got.data().end(), [](std::uint8_t v) { return v != 0; });
  if (c.op >= 4 && !c.difference) {
    EXPECT_EQ(nonZero, 0);
  } else {
    EXPECT_GT(nonZero, 100);
  }

  const std::vector<double> gt = JsonNumbers(RunCommand("gdalinfo -json '" + outVrt + "'"), "geoTransform");
  const std::vector<double> wantGt = JsonNumbers(expected, "geotransform");
  ASSERT_EQ(gt.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(gt[i], wantGt.at(i), 1e-6) << i;
  const Output o(out);
  EXPECT_EQ(o.first_col(), JsonNumbers(expected, "first_col").at(0));
  EXPECT_EQ(o.last_row(), JsonNumbers(expected, "last_row").at(0));
  if (c.surface) {
    EXPECT_EQ(o.valid_min(), JsonNumbers(expected, "min").at(0));
    EXPECT_EQ(o.valid_max(), JsonNumbers(expected, "max").at(0));
  }

  // The features at their map positions (a cell's centre is origin + index x cell).
  if (c.op == 0 || c.difference) {
    std::ostringstream pts;
    pts.precision(17);
    std::erase_if(features, [&o](const Feature& f) {
      return f.col < o.first_col() || f.col > o.last_col() || f.row < o.first_row() || f.row > o.last_row();
    });
    ASSERT_FALSE(features.empty());
    for (const Feature& f : features) {
      pts << OriginX(cell) + f.col * cell + 0.3 * cell << " " << OriginY(cell) - f.row * cell - 0.3 * cell << "\n";
    }
    std::ofstream(Path("points.txt")) << pts.str();
    std::istringstream values(
        RunCommand("gdallocationinfo -valonly -geoloc '" + outVrt + "' < '" + Path("points.txt") + "' 2>&1"));
    for (const Feature& f : features) {
      int v = -1;
      values >> v;
      EXPECT_EQ(v, f.value) << f.col - kCol << " " << f.row - kRow;
    }
  }
}

constexpr std::array<double, 4> kNoWindow = {0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Merges, MergeOracle,
    ::testing::Values(OracleCase{"MosaicsOverwrite", false, false, 0, false, kNoWindow, 0.5},
                      OracleCase{"MosaicsMinimum", false, false, 1, false, kNoWindow, 0.5},
                      OracleCase{"MosaicsMaximum", false, true, 2, false, kNoWindow, 0.5},
                      OracleCase{"MosaicsAverage", false, false, 3, false, kNoWindow, 2.0},
                      OracleCase{"MosaicsAbsDifference", false, false, 4, false, kNoWindow, 0.5},
                      OracleCase{"MosaicsPosDifference", false, true, 5, false, kNoWindow, 1.0},
                      // Column kCol is at x 1000.5 with 1 m cells; the window cuts into every input.
                      OracleCase{"MosaicsWindow", false, false, 0, false, {975.2, 1040.7, 5950.1, 5996.6}, 1.0},
                      OracleCase{"SurfacesOverwrite", true, false, 0, false, kNoWindow, 1.0},
                      OracleCase{"SurfacesMinimum", true, true, 1, false, kNoWindow, 1.0},
                      OracleCase{"SurfacesMaximum", true, false, 2, false, kNoWindow, 0.25},
                      OracleCase{"SurfacesAverage", true, false, 3, false, kNoWindow, 1.0},
                      OracleCase{"DifferencePositive", false, false, 5, true, kNoWindow, 0.5},
                      OracleCase{"DifferenceAbsolute", false, true, 4, true, kNoWindow, 1.0},
                      OracleCase{"DifferenceWindow", false, false, 4, true, {1020.5, 1060.5, 5970.5, 5995.5}, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The side-scan and terrain combination: gdalwarp puts both on the
// terrain's grid over their overlap; where the centre of a terrain cell
// lies on a side-scan cell boundary either neighbour is the nearest.
class CombineOracle : public kiftest::TempDir, public ::testing::WithParamInterface<double> {
 protected:
  plat::ScopedRecordingPresenter boxes_;
};

TEST_P(CombineOracle, ChannelsEqualGdalOffCellBoundaries) {
  KRV_NEED_TOOLS({"gdalwarp", "gdal-bin"}, {"gdalinfo", "gdal-bin"}, {"gdal_translate", "gdal-bin"},
                 {"python3", "python3"});
  const double cell = GetParam();
  Input t, s;
  t.kind = kSurface, t.data_type = 3, t.valid_max = 65535, t.product_flags = 0;
  t.first_col = kCol, t.last_col = kCol + 39, t.first_row = kRow, t.last_row = kRow + 29;
  Texture(t, 1);
  // The side scan over x 1015 to 1065, y 5960 to 5990, in its own cells.
  auto col = [cell](double x) { return static_cast<std::int32_t>(std::trunc((x - OriginX(cell)) / cell + 0.5)); };
  auto row = [cell](double y) { return static_cast<std::int32_t>(std::trunc((OriginY(cell) - y) / cell + 0.5)); };
  s.cell = cell;
  s.first_col = col(1015 + cell / 2), s.last_col = col(1065 - cell / 2);
  s.first_row = row(5990 - cell / 2), s.last_row = row(5960 + cell / 2);
  Texture(s, 2);
  const std::string sp = Path("ss.ZRB_QIF"), tp = Path("dtm.ZRB_QIF"), out = Path("comb.ZRB_QIF");
  kiftest::WriteFile(sp, MakeInput(s));
  kiftest::WriteFile(tp, MakeInput(t));
  ASSERT_EQ(Merge_SS_SB(nullptr, sp.c_str(), tp.c_str(), out.c_str(), 0, 0, 0, 0), 0);
  std::ostringstream cmd;
  cmd.precision(17);
  cmd << "python3 '" << KRV_SOURCE_DIR << "/tools/kifutil_merge_oracle.py' --op 0 --combine --cell 1 1 --out '" << dir_
      << "' '" << WriteRawVrt(sp) << "' '" << WriteRawVrt(tp) << "' 2>&1";
  RunCommand(cmd.str());
  std::ifstream ej(Path("expected.json"));
  const std::string expected((std::istreambuf_iterator<char>(ej)), std::istreambuf_iterator<char>());
  const int width = static_cast<int>(JsonNumbers(expected, "width").at(0));
  const Output o(out);
  ASSERT_EQ(o.first_col(), JsonNumbers(expected, "first_col").at(0));
  ASSERT_EQ(o.first_row(), JsonNumbers(expected, "first_row").at(0));
  ASSERT_EQ(o.last_col() - o.first_col() + 1, width);
  // A terrain cell's centre on a side-scan cell boundary (in x or y).
  auto onBoundary = [&](std::int32_t c, std::int32_t r) {
    const double fx = (OriginX(1) + c - OriginX(cell)) / cell + 0.5, fy = (OriginY(cell) - (OriginY(1) - r)) / cell + 0.5;
    return std::fabs(fx - std::round(fx)) < 1e-9 || std::fabs(fy - std::round(fy)) < 1e-9;
  };
  int compared = 0;
  for (int ch = 1; ch <= 2; ++ch) {
    const std::string got_path = Path("got" + std::to_string(ch) + ".bin");
    RunCommand("gdal_translate -q -of ENVI '" + WriteRawVrt(out, ch) + "' '" + got_path + "' 2>&1");
    const Bytes got = kiftest::ReadFile(got_path);
    const Bytes want = kiftest::ReadFile(Path(ch == 1 ? "expected.bin" : "expected2.bin"));
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    for (std::size_t i = 0; i < got.size() / 2; ++i) {
      const auto c = o.first_col() + static_cast<std::int32_t>(i % static_cast<std::size_t>(width));
      const auto r = o.first_row() + static_cast<std::int32_t>(i / static_cast<std::size_t>(width));
      if (onBoundary(c, r)) continue;
      ++compared;
      if (got.get<std::uint16_t>(2 * i) != want.get<std::uint16_t>(2 * i) && differing++ < 5)
        ADD_FAILURE() << "channel " << ch << " cell " << c - kCol << ", " << r - kRow;
    }
  }
  if (cell != 0.5) {
    EXPECT_GT(compared, 400);
  }
  // The range of the terrain values written, compared wherever no cell lies on a boundary.
  if (cell == 1.0) {
    const Bytes b = kiftest::ReadFile(out);
    EXPECT_EQ(b.get<double>(3072 + 192), JsonNumbers(expected, "min").at(0));
    EXPECT_EQ(b.get<double>(3072 + 200), JsonNumbers(expected, "max").at(0));
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(SideScanCells, CombineOracle, ::testing::Values(0.5, 1.0, 1.5));

}  // namespace
