// Slope angles against the independent evaluation in
// tools/raster_slope_cases.csv (planes, a cone, holes, a scaled channel, a
// geographic grid, a window), in stripes of several widths, into a new file
// and into a second channel of the source; then the header written, the
// edge cases and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "gis/raster/kif_slope.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "platform/base/file.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::GetSample;
using kiftest::Head;
using kiftest::MakeStrip;
using kiftest::PutSample;
using kiftest::ReadFile;
using kiftest::WriteFile;

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

double Num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::vector<double> Nums(const std::string& s) {
  std::vector<double> v;
  for (const std::string& t : Split(s, ' ')) v.push_back(Num(t));
  return v;
}

// One case of the table.
struct SlopeCase {
  std::string name;
  int type = 1;
  Head head;
  double vmin = 0, vmax = 0;
  bool scaled = false;
  double offset = 0, divisor = 0;
  bool has_window = false;
  double window[4] = {};
  std::map<int, std::vector<double>> z;    // row -> stored values
  std::map<int, std::vector<double>> out;  // window row -> expected stored angles
};

std::vector<SlopeCase> ReadCases() {
  std::ifstream in(std::string(KRV_SOURCE_DIR) + "/tools/raster_slope_cases.csv");
  EXPECT_TRUE(in.good()) << "tools/raster_slope_cases.csv";
  std::vector<SlopeCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, ',');
    if (f[0] == "case") {
      SlopeCase c;
      c.name = f[1];
      c.type = static_cast<int>(Num(f[2]));
      c.head.first_col = static_cast<int>(Num(f[3]));
      c.head.last_col = static_cast<int>(Num(f[4]));
      c.head.first_row = static_cast<int>(Num(f[5]));
      c.head.last_row = static_cast<int>(Num(f[6]));
      c.head.origin_x = Num(f[7]);
      c.head.origin_y = Num(f[8]);
      c.head.cell_x = Num(f[9]);
      c.head.cell_y = Num(f[10]);
      c.head.coord_kind = static_cast<std::uint8_t>(Num(f[11]));
      c.vmin = Num(f[12]);
      c.vmax = Num(f[13]);
      c.scaled = Num(f[14]) == 1;
      c.offset = Num(f[15]);
      c.divisor = Num(f[16]);
      c.has_window = !f[17].empty();
      for (int i = 0; i < 4 && c.has_window; ++i) c.window[i] = Num(f[17 + i]);
      cases.push_back(c);
    } else {
      SlopeCase& c = cases.back();
      EXPECT_EQ(f[1], c.name);
      (f[0] == "z" ? c.z : c.out)[static_cast<int>(Num(f[2]))] = Nums(f[3]);
    }
  }
  return cases;
}

// The source file of a case, with `channels` channels (the case's data in
// channel 1).
Bytes SourceOf(const SlopeCase& c, int channels = 1) {
  Head h = c.head;
  h.n_channels = channels;
  Bytes b = MakeStrip(h, c.type, c.vmin, c.vmax);
  if (c.scaled) {
    b.i16(ChanAt(1) + 142, 1);
    b.f64(ChanAt(1) + 144, c.offset);
    b.f64(ChanAt(1) + 152, c.divisor);
  }
  for (const auto& [row, values] : c.z)
    for (std::size_t i = 0; i < values.size(); ++i)
      PutSample(b, 1, c.head.first_col + static_cast<int>(i), row, values[i]);
  return b;
}

class KifSlope : public kiftest::TempDir {
 protected:
  int Slope(const std::string& src, const std::string& dst, int work_bytes, int src_ch, int dst_ch,
            const double* window) {
    work_.assign(static_cast<std::size_t>(std::max(work_bytes, 8)) / 8, 0.0);
    return KIF_Slope(src.c_str(), dst.c_str(), work_.data(), work_bytes, src_ch, dst_ch, window);
  }
  std::vector<double> work_;
};

// Checks channel `ch` of `out` against the expected angles of a case.
void ExpectAngles(const SlopeCase& c, const Bytes& out, int ch) {
  const int first_col = out.get<std::int32_t>(32);
  for (const auto& [row, expected] : c.out) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const double got = GetSample(out, ch, first_col + static_cast<int>(i), row);
      if (c.type >= 7) {
        EXPECT_NEAR(got, expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i])))
            << "row " << row << " column " << first_col + static_cast<int>(i);
      } else {
        EXPECT_EQ(got, expected[i]) << "row " << row << " column " << first_col + static_cast<int>(i);
      }
    }
  }
}

TEST_F(KifSlope, MatchesTheIndependentEvaluation) {
  const std::vector<SlopeCase> cases = ReadCases();
  ASSERT_EQ(cases.size(), 7u);
  for (const SlopeCase& c : cases) {
    const int width = c.head.last_col - c.head.first_col + 1;
    // The whole width in one stripe, stripes of three columns, of one.
    for (int stripe : {width, 3, 1}) {
      SCOPED_TRACE(c.name + ", stripes of " + std::to_string(stripe));
      WriteFile(Path("z.kif"), SourceOf(c));
      std::remove(Path("slope.kif").c_str());
      const int bytes = 3 * (stripe + 2) * 8 + 7;
      ASSERT_EQ(Slope(Path("z.kif"), Path("slope.kif"), bytes, 1, 1, c.has_window ? c.window : nullptr), 0);
      const Bytes out = ReadFile(Path("slope.kif"));
      EXPECT_EQ(out.get<std::int32_t>(40), c.out.begin()->first);
      EXPECT_EQ(out.get<std::int32_t>(44), c.out.rbegin()->first);
      EXPECT_EQ(out.get<std::int32_t>(36) - out.get<std::int32_t>(32) + 1,
                static_cast<int>(c.out.begin()->second.size()));
      ExpectAngles(c, out, 1);
    }
  }
}

TEST_F(KifSlope, IntoASecondChannelOfTheSource) {
  for (const SlopeCase& c : ReadCases()) {
    if (c.has_window) continue;
    SCOPED_TRACE(c.name);
    WriteFile(Path("z.kif"), SourceOf(c, 2));
    ASSERT_EQ(Slope(Path("z.kif"), Path("z.kif"), 4096, 1, 2, nullptr), 0);
    const Bytes out = ReadFile(Path("z.kif"));
    ExpectAngles(c, out, 2);
    EXPECT_EQ(GetSample(out, 1, c.head.first_col, c.head.first_row), c.z.begin()->second[0]) << "source kept";
  }
}

TEST_F(KifSlope, HeaderDescribesTheAngles) {
  // 8-bit angles are stored + 1 with offset -1, the others with offset 0;
  // the valid range is the smallest and largest stored angle, so the fill
  // value (no angle) lies outside it.
  const std::vector<SlopeCase> cases = ReadCases();
  for (const SlopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("z.kif"), SourceOf(c));
    std::remove(Path("slope.kif").c_str());
    ASSERT_EQ(Slope(Path("z.kif"), Path("slope.kif"), 1 << 16, 1, 1, c.has_window ? c.window : nullptr), 0);
    const Bytes out = ReadFile(Path("slope.kif"));
    const std::size_t at = ChanAt(1);
    EXPECT_EQ(out.get<std::int16_t>(at + 142), 1);
    EXPECT_EQ(out.get<double>(at + 144), c.type == 1 ? -1.0 : 0.0);
    EXPECT_EQ(out.get<double>(at + 152), 1.0);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    const double fill[] = {255, -127, 65535, 32767, 4294967295.0, -2147483647.0};
    for (const auto& [row, values] : c.out)
      for (double v : values)
        if (c.type >= 7 ? v > -1e30 : v != fill[c.type - 1]) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_NEAR(out.get<double>(at + 192), lo, 1e-9);
    EXPECT_NEAR(out.get<double>(at + 200), hi, 1e-9);
  }
}

TEST_F(KifSlope, FlatAndEmptySurfaces) {
  Head h;
  h.first_col = 1, h.last_col = 5, h.first_row = 1, h.last_row = 4;
  struct Case {
    const char* what;
    double value;  // every stored value
    double cell;   // every stored angle
    double vmin, vmax;  // the valid range written
  } cases[] = {
      {"flat: angle 0, stored 1", 100, 1, 1, 1},
      {"nothing valid: fill and an empty range", 0, 255, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = MakeStrip(h, 1, 1, 255);
    for (int r = 1; r <= 4; ++r)
      for (int col = 1; col <= 5; ++col) PutSample(b, 1, col, r, c.value);
    WriteFile(Path("flat.kif"), b);
    std::remove(Path("slope.kif").c_str());
    ASSERT_EQ(Slope(Path("flat.kif"), Path("slope.kif"), 4096, 1, 1, nullptr), 0);
    const Bytes out = ReadFile(Path("slope.kif"));
    for (int r = 1; r <= 4; ++r)
      for (int col = 1; col <= 5; ++col) EXPECT_EQ(GetSample(out, 1, col, r), c.cell);
    EXPECT_EQ(out.get<double>(ChanAt(1) + 192), c.vmin);
    EXPECT_EQ(out.get<double>(ChanAt(1) + 200), c.vmax);
  }
}

// Refusals leave the folder as it was: the source, and a destination that
// was there already, empty or not.
TEST_F(KifSlope, RefusesBadInputAndLeavesTheFolderAsItWas) {
  Head h;
  h.first_col = 1, h.last_col = 6, h.first_row = 1, h.last_row = 5, h.n_channels = 2;
  const Bytes good = MakeStrip(h, 4, -1000, 1000);
  Bytes type11 = good;
  type11.i16(ChanAt(1) + 128, 11);
  Bytes head11 = good;
  head11.i16(52, 11);  // 2-byte samples without values; the channels stay 16-bit
  Bytes no_cell = good;
  no_cell.f64(72, 0);
  Bytes truncated = good;
  truncated.data().resize(good.size() - 20);  // into channel 1's last line
  Bytes wide_samples = good;
  wide_samples.i16(ChanAt(2) + 130, 101);  // channel 2 claims 101-byte samples of a 2-byte type
  const double outside[] = {100, 200, 100, 200};
  const double inverted[] = {5, 1, -5, -1};
  const double not_finite[] = {0, NAN, -5, 0};
  struct Case {
    const char* what;
    const Bytes* src;
    std::string dst;
    int work_bytes, src_ch, dst_ch;
    const double* window;
    int result;
  } cases[] = {
      {"one channel onto itself", &good, "z.kif", 4096, 1, 1, nullptr, -6},
      {"a new file has channel 1 only", &good, "new.kif", 4096, 1, 2, nullptr, -6},
      {"buffer below a one-column stripe", &good, "new.kif", 71, 1, 1, nullptr, -3},
      {"source channel out of range", &good, "new.kif", 4096, 3, 1, nullptr, -6},
      {"source type not a value type", &type11, "new.kif", 4096, 1, 1, nullptr, -6},
      {"new file's type not a value type", &head11, "new.kif", 4096, 1, 1, nullptr, -6},
      {"new file's type not a value type, into an existing empty file", &head11, "empty.kif", 4096, 1, 1, nullptr,
       -6},
      {"cell width 0", &no_cell, "new.kif", 4096, 1, 1, nullptr, -6},
      {"window outside the image", &good, "new.kif", 4096, 1, 1, outside, -6},
      {"window inverted", &good, "new.kif", 4096, 1, 1, inverted, -6},
      {"window not finite", &good, "new.kif", 4096, 1, 1, not_finite, -6},
      {"source cut short", &truncated, "new.kif", 4096, 1, 1, nullptr, -22},
      {"destination's sample size not its type's", &wide_samples, "z.kif", 4096, 1, 2, nullptr, -22},
      {"an existing destination that is not empty", &good, "taken.kif", 4096, 1, 1, nullptr, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("z.kif"), *c.src);
    WriteFile(Path("empty.kif"), Bytes());
    WriteFile(Path("taken.kif"), Bytes(std::vector<std::uint8_t>{1, 2, 3}));
    const auto before = krv_testing::SnapshotFolder(dir_);
    EXPECT_EQ(Slope(Path("z.kif"), Path(c.dst), c.work_bytes, c.src_ch, c.dst_ch, c.window), c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
}

// A cancel, or a write that fails, gives the destination up: a file the
// call made is removed, one that was there empty is emptied again. The
// failing write is each write of the call in turn, until the slope is
// written whole, so that failures while the destination is made and in the
// rows and header written into it later are all met.
TEST_F(KifSlope, CancelOrAFailedWriteGivesTheNewFileUp) {
  Head h;
  h.last_col = 40, h.last_row = 60;
  WriteFile(Path("z.kif"), MakeStrip(h, 1, 1, 255));
  for (const kiftest::GiveUpCase& c : kiftest::kGiveUpCases) {
    SCOPED_TRACE(c.what);
    std::remove(Path("new.kif").c_str());
    if (c.existing) WriteFile(Path("new.kif"), Bytes());
    const auto before = krv_testing::SnapshotFolder(dir_);
    if (c.cancel) {
      GIS_Escape(1);
      EXPECT_EQ(Slope(Path("z.kif"), Path("new.kif"), 4096, 1, 1, nullptr), -2);
      GIS_Escape(0);
      EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
      continue;
    }
    const std::vector<int> codes =
        kiftest::FailEachWriteInTurn(dir_, before, [&] { return Slope(Path("z.kif"), Path("new.kif"), 4096, 1, 1, nullptr); });
    // Some failures come after the destination was made (-20 is its making).
    EXPECT_NE(std::count_if(codes.begin(), codes.end(), [](int rc) { return rc != -20; }), 0);
  }
}

TEST_F(KifSlope, TiledSourceGivesNoAngles) {
  Head h;
  h.line_bytes = 0;
  WriteFile(Path("z.kif"), MakeStrip(h, 1, 1, 255));
  ASSERT_EQ(Slope(Path("z.kif"), Path("new.kif"), 4096, 1, 1, nullptr), 0);
  const Bytes out = ReadFile(Path("new.kif"));
  EXPECT_EQ(GetSample(out, 1, 2, 2), 255);
  EXPECT_GT(out.get<double>(ChanAt(1) + 192), out.get<double>(ChanAt(1) + 200));
}

}  // namespace
