// Terrain models: opening, depth scaling, cells at the model's edges,
// depths at points of another projection, the depth profile below a ping
// and the slant-range correction.
#include "mosaic/bathy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/msgbox.h"
#include "standins/mapconvert/mapconvert.h"

namespace {

using namespace mosaictest;
using mosaic::BathyCellFromXY;
using mosaic::BathyCorrectPing;
using mosaic::ReadBathyCell;
using mosaic::SampleBathyProfile;

// Stored value of a depth under the scaling divisor 20, offset -65,535.
std::uint32_t Stored(double depth) { return static_cast<std::uint32_t>(std::lround(65535 - 20 * depth)); }

class BathyTest : public ::testing::Test {
 protected:
  // Opens a model written by the test; the record is closed at the end.
  BATHY_DATA* Open(const TerrainModel& m, int expected = 0) {
    const std::string path = dir_.file("model" + std::to_string(count_++) + ".ZRB_QIF");
    m.Write(path);
    return OpenPath(path, expected);
  }
  BATHY_DATA* OpenPath(const std::string& path, int expected = 0) {
    records_.push_back(std::make_unique<BATHY_DATA>());
    BATHY_DATA* rec = records_.back().get();
    std::memset(rec, 0, sizeof *rec);
    std::strncpy(rec->path, path.c_str(), sizeof rec->path - 1);
    rec->file = 1234;
    EXPECT_EQ(DLLInitBathyData(rec), expected);
    if (expected != 0) {
      EXPECT_EQ(rec->file, -1);
    }
    return rec;
  }
  void TearDown() override {
    for (auto& r : records_) DLLCloseBathyData(r.get());
  }

  // A model of 1 m cells on the origin (0, 0), columns and rows 1 to 60,
  // 50 m deep except where `depth` says otherwise (by absolute column, row).
  BATHY_DATA* Seabed(std::function<double(int col, int row)> depth, double cell = 1) {
    TerrainModel m;
    m.cols = m.rows = 60;
    m.cell_x = m.cell_y = cell;
    m.scale_divisor = 20;
    m.scale_offset = -65535;
    m.value = [depth](int c, int r, int) {
      const double d = depth(c + 1, r + 1);
      return d < 0 ? 0u : Stored(d);  // negative: no data
    };
    return Open(m);
  }

  TempDir dir_;
  plat::ScopedRecordingPresenter boxes_;
  std::vector<std::unique_ptr<BATHY_DATA>> records_;
  int count_ = 0;
};

TEST_F(BathyTest, OpeningReadsTheGridScalingAndProjection) {
  TerrainModel m;
  m.first_col = 7;
  m.first_row = 9;
  m.cols = 4;
  m.rows = 3;
  m.origin_x = 100.5;
  m.origin_y = 200.25;
  m.cell_x = 2;
  m.cell_y = 0.1;
  m.scale_divisor = 20;
  m.scale_offset = -65535;
  BATHY_DATA* rec = Open(m);
  EXPECT_GE(rec->file, 0);
  EXPECT_EQ(rec->origin_x, 100.5);
  EXPECT_EQ(rec->origin_y, 200.25);
  EXPECT_EQ(rec->cell_x, 2);
  EXPECT_EQ(rec->cell_y, static_cast<double>(0.1f));
  EXPECT_EQ(rec->first_col, 7);
  EXPECT_EQ(rec->last_col, 10);
  EXPECT_EQ(rec->first_row, 9);
  EXPECT_EQ(rec->last_row, 11);
  EXPECT_EQ(rec->line_bytes, 8);
  EXPECT_EQ(rec->data_offset, 16384);
  EXPECT_EQ(rec->bytes_per_sample, 2);
  EXPECT_EQ(rec->channel, 0);
  EXPECT_EQ(rec->n_channels, 1);
  EXPECT_EQ(rec->inv_scale, 1.0 / 20);
  EXPECT_EQ(rec->offset_scaled, -65535 * (1.0 / 20));
  Georef utm(kUtm31);
  EXPECT_EQ(std::memcmp(&rec->georec, &utm.rec, sizeof(GEO_REC)), 0);
  EXPECT_EQ(std::memcmp(&rec->forward, &utm.fwd, sizeof(LLNE_PARAMS)), 0);
  EXPECT_EQ(std::memcmp(&rec->inverse, &utm.inv, sizeof(LLNE_PARAMS)), 0);
  EXPECT_EQ(DLLCloseBathyData(rec), 0);
  EXPECT_EQ(rec->file, -1);
  EXPECT_EQ(DLLCloseBathyData(rec), 0);
}

TEST_F(BathyTest, ModelsThatCannotServeAreRefusedAndLeaveNoFileOpen) {
  TerrainModel mosaic;
  mosaic.kinds = {"NARIX GEO_ENCODE"};
  Open(mosaic, -1);
  TerrainModel tiled;
  tiled.line_bytes = 0;
  Open(tiled, BATHY_TILED_MODEL);
  TerrainModel flat_cells;
  flat_cells.cell_y = 0;
  Open(flat_cells, -1);
  TerrainModel second_channel_missing;
  second_channel_missing.product_flags = 0x20;  // terrain in the second channel, but there is one
  Open(second_channel_missing, -1);
  OpenPath(dir_.file("missing.ZRB_QIF"), -1);
  const std::string cut = dir_.file("cut.ZRB_QIF");
  WriteFile(cut, Bytes(200, 0));
  OpenPath(cut, -1);
  EXPECT_EQ(boxes_.calls().size(), 1u);  // the header reader reports the short file
}

// Cells are read at the limits, rows and lines the header declares: a
// model whose file does not hold them is refused, and stays as it was.
TEST_F(BathyTest, AModelThatDoesNotHoldWhatItsHeaderDeclaresIsRefused) {
  struct Case {
    const char* name;
    Declared d;          // columns, rows, line_bytes, data_offset
    std::size_t length;  // 16,384 header and channel block + 10 rows of 20 bytes
    int expected;
  } cases[] = {
      {"as written", {1, 10, 1, 10, 20, 16384}, 16584, 0},
      {"first row after the last", {1, 10, 10, 1, 20, 16384}, 16584, -1},
      {"first column after the last", {10, 1, 1, 10, 20, 16384}, 16584, -1},
      {"tiled, first row after the last", {1, 10, 10, 1, 0, 16384}, 16584, -1},
      {"rows past the end of the file", {1, 10, 1, 11, 20, 16384}, 16584, -1},
      {"a file cut short of its last row", {1, 10, 1, 10, 20, 16384}, 16583, -1},
      {"a line shorter than its row", {1, 10, 1, 10, 19, 16384}, 16584, -1},
      {"data before the start of the file", {1, 10, 1, 10, 20, -16384}, 16584, -1},
  };
  TerrainModel m;
  const std::string made = dir_.file("made.ZRB_QIF");
  m.Write(made);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes f = ReadFile(made);
    ASSERT_EQ(f.size(), 16584u);
    c.d.PutInto(f);
    f.resize(c.length);
    const std::string path = dir_.file("declared" + std::to_string(count_++) + ".ZRB_QIF");
    WriteFile(path, f);
    BATHY_DATA* rec = OpenPath(path, c.expected);
    EXPECT_EQ(ReadFile(path), f);
    if (c.expected == 0) {
      double depth = 0;
      EXPECT_EQ(ReadBathyCell(rec, 9, 9, &depth), 0);
    }
  }
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(BathyTest, DepthsFollowTheChannelScaling) {
  struct Case {
    const char* name;
    int bytes;
    double divisor, offset;
    std::uint32_t stored;
    int result;
    double depth;
  } cases[] = {
      {"deepest of the 0.1 m scale", 2, 20, -65535, 1, 0, 3276.7},
      {"surface", 2, 20, -65535, 65535, 0, 0},
      {"no data", 2, 20, -65535, 0, -1, 0},
      {"divisor 0 leaves the values unscaled", 2, 0, 0, 120, 0, -120},
      {"divisor 0 with an offset", 2, 0, 5, 120, 0, -125},
      {"one-byte samples", 1, 1, 0, 200, 0, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainModel m;
    m.cols = m.rows = 3;
    m.bytes_per_sample = c.bytes;
    m.scale_divisor = c.divisor;
    m.scale_offset = c.offset;
    m.value = [&c](int, int, int) { return c.stored; };
    BATHY_DATA* rec = Open(m);
    double depth = 12345;
    // Column 2, row 2 of the model's own projection.
    EXPECT_EQ(DLLExtractBathyData(rec, 2.0, -2.0, &rec->georec, &rec->inverse, &rec->forward, &depth), c.result);
    if (c.result == 0) {
      EXPECT_NEAR(depth, c.depth, 1e-9);
    } else {
      EXPECT_EQ(depth, 12345);
    }
  }
}

TEST_F(BathyTest, TheTerrainOfAProductWithSeveralChannelsIsTheSecondChannel) {
  TerrainModel m;
  m.product_flags = 0x20;
  m.n_channels = 2;
  m.kinds = {"NARIX GEO_ENCODE", "SURFACE"};
  m.value = [](int col, int row, int chan) { return chan == 0 ? 7u : 100u + col + 10u * row; };
  BATHY_DATA* rec = Open(m);
  EXPECT_EQ(rec->channel, 1);
  double depth = 0;
  ASSERT_EQ(DLLExtractBathyData(rec, 4.0, -3.0, &rec->georec, &rec->inverse, &rec->forward, &depth), 0);
  EXPECT_EQ(depth, -(100 + 3 + 20));
}

TEST_F(BathyTest, CellsReachHalfACellBeyondTheOuterCentres) {
  TerrainModel m;
  m.first_col = 10;
  m.first_row = 20;
  m.cols = 5;
  m.rows = 4;
  m.origin_x = 100;
  m.origin_y = 500;
  m.cell_x = m.cell_y = 2;
  BATHY_DATA* rec = Open(m);
  // First column's centre x = 120, last's 128; first row's centre y = 460, last's 454.
  struct Case {
    double x, y;
    int col, row;  // -1: outside
  } cases[] = {
      {120, 460, 0, 0},  {119, 460, 0, 0},   {117, 460, -1, -1}, {118.99, 460, -1, -1},
      {128.99, 454, 4, 3}, {129, 454, -1, -1}, {124, 461, 2, 0},    {124, 463, -1, -1},
      {124, 453.01, 2, 3}, {124, 452.99, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    int col = -7, row = -7;
    const int rc = BathyCellFromXY(rec, c.x, c.y, &col, &row);
    if (c.col < 0) {
      EXPECT_EQ(rc, -1);
    } else {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(col, c.col);
      EXPECT_EQ(row, c.row);
    }
  }
}

TEST_F(BathyTest, PointsOfAnotherProjectionAreConvertedIntoTheModels) {
  // UTM 31 cells of 10 m around (500000, 0), which is longitude 3, latitude 0.
  TerrainModel m;
  m.origin_x = 0;
  m.origin_y = 0;
  m.cell_x = m.cell_y = 10;
  m.first_col = 49995;
  m.first_row = -5;
  m.cols = m.rows = 11;
  m.value = [](int col, int row, int) { return col == 5 && row == 5 ? 4321u : 1000u; };
  BATHY_DATA* rec = Open(m);
  Georef geo(kGeographic);
  double depth = 0;
  ASSERT_EQ(DLLExtractBathyData(rec, 3.0, 0.0, &geo.rec, &geo.inv, &geo.fwd, &depth), 0);
  EXPECT_EQ(depth, -4321);
  ASSERT_EQ(DLLExtractBathyData(rec, 3.0003, 0.0, &geo.rec, &geo.inv, &geo.fwd, &depth), 0);
  EXPECT_EQ(depth, -1000);
  EXPECT_EQ(DLLExtractBathyData(rec, 3.01, 0.0, &geo.rec, &geo.inv, &geo.fwd, &depth), -1);  // 1.1 km east
  EXPECT_EQ(DLLExtractBathyData(rec, 3.0, 95.0, &geo.rec, &geo.inv, &geo.fwd, &depth), -1);  // no such place
  DLLCloseBathyData(rec);
  EXPECT_EQ(DLLExtractBathyData(rec, 3.0, 0.0, &geo.rec, &geo.inv, &geo.fwd, &depth), -1);
}

struct ConvertCall {
  const GEO_REC* from;
  const LLNE_PARAMS* from_forward;
  const LLNE_PARAMS* from_inverse;
  const GEO_REC* to;
  const LLNE_PARAMS* to_forward;
  const LLNE_PARAMS* to_inverse;
};
ConvertCall g_call;
int RecordConvert(double x, double y, const GEO_REC* from, const LLNE_PARAMS* ff, const LLNE_PARAMS* fi, double* X,
                  double* Y, const GEO_REC* to, const LLNE_PARAMS* tf, const LLNE_PARAMS* ti) {
  g_call = {from, ff, fi, to, tf, ti};
  *X = x;
  *Y = y;
  return 0;
}

TEST_F(BathyTest, TheConversionGetsEachBlockInItsPlace) {
  TerrainModel m;
  BATHY_DATA* rec = Open(m);
  Georef geo(kGeographic);
  GeoConvertSetFunctionForTesting(RecordConvert);
  double depth = 0;
  const int rc = DLLExtractBathyData(rec, 3.0, -3.0, &geo.rec, &geo.inv, &geo.fwd, &depth);
  GeoConvertSetFunctionForTesting(nullptr);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(depth, -1000);
  EXPECT_EQ(g_call.from, &geo.rec);
  EXPECT_EQ(g_call.from_forward, &geo.fwd);
  EXPECT_EQ(g_call.from_inverse, &geo.inv);
  EXPECT_EQ(g_call.to, &rec->georec);
  EXPECT_EQ(g_call.to_forward, &rec->forward);
  EXPECT_EQ(g_call.to_inverse, &rec->inverse);
}

// Profiles below a ping of 1 m samples; the sonar sits on the centre of
// cell (21, 21), at x = 21, y = -21.
constexpr double kSonarX = 21, kSonarY = -21;

std::vector<float> Profile(const BATHY_DATA* rec, int n, int sides, double altitude, double heading = 0,
                           double x = kSonarX, double y = kSonarY, int* result = nullptr) {
  std::vector<float> p(static_cast<std::size_t>(n), 99.0f);
  const int rc = SampleBathyProfile(rec, x, y, heading, altitude, n, sides, 1.0, p.data());
  if (result != nullptr) {
    *result = rc;
  } else {
    EXPECT_EQ(rc, 0);
  }
  return p;
}

void ExpectProfile(const std::vector<float>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "sample " << i;
}

TEST_F(BathyTest, OverAFlatSeabedEveryProfileValueIsTheAltitude) {
  BATHY_DATA* rec = Seabed([](int, int) { return 50.0; });
  for (int sides : {mosaic::kPortSide, mosaic::kStarboardSide, mosaic::kBothSides}) {
    SCOPED_TRACE(sides);
    ExpectProfile(Profile(rec, 11, sides, 10), std::vector<double>(11, 10.0));
  }
}

TEST_F(BathyTest, ANearRidgeLiftsTheSonarInWhicheverDirectionTheStarboardSideLooks) {
  // Starboard side, altitude 10: 50 m everywhere but 43 m four samples out.
  struct Case {
    double heading;
    int ridge_col, ridge_row;
  } cases[] = {{0, 25, 21}, {90, 21, 25}, {180, 17, 21}, {270, 21, 17}};
  const double p = std::sqrt(100.0 - 16.0) + 7;  // 16.165
  std::vector<double> want(12, p);
  want[4] = p - 7;  // 9.165
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    BATHY_DATA* rec = Seabed([c](int col, int row) { return col == c.ridge_col && row == c.ridge_row ? 43.0 : 50.0; });
    ExpectProfile(Profile(rec, 12, mosaic::kStarboardSide, 10, c.heading), want);
  }
}

TEST_F(BathyTest, OnBothSidesEachLiftCountsForTheSamplesWalkedAfterIt) {
  // Starboard ridge 42 m two samples out lifts the sonar to 17.8 m above
  // 50 m; the 45 m port ridge two samples out would have lifted it from the
  // first position, but no longer lies within the altitude of the new one.
  BATHY_DATA* rec = Seabed([](int col, int) { return col == 23 ? 42.0 : col == 19 ? 45.0 : 50.0; });
  const double p = std::sqrt(96.0) + 8;
  std::vector<double> want(21, p);
  want[12] = p - 8;
  want[8] = p - 5;
  ExpectProfile(Profile(rec, 21, mosaic::kBothSides, 10), want);
}

TEST_F(BathyTest, TheSeabedLevelIsSearchedFromTheCentreStarboardFirst) {
  // The centre cell holds no data: 40 m one sample to starboard wins over
  // 60 m one sample to port.
  BATHY_DATA* rec = Seabed([](int col, int) { return col == 21 ? -1.0 : col == 22 ? 40.0 : col == 20 ? 60.0 : 50.0; });
  std::vector<double> want(21, 11.0);
  want[11] = 1;
  want[9] = 21;
  want[10] = 11;  // bridged between its neighbours
  ExpectProfile(Profile(rec, 21, mosaic::kBothSides, 1), want);
}

TEST_F(BathyTest, GapsAreBridgedBetweenKnownValuesButNotBeyondThem) {
  BATHY_DATA* rec = Seabed([](int col, int) {
    switch (col - 21) {
      case 0: case 2: case 3: case 7: return -1.0;
      case 4: return 53.0;
      default: return 50.0;
    }
  });
  ExpectProfile(Profile(rec, 8, mosaic::kStarboardSide, 1), {-1, 1, 2, 3, 4, 1, 1, -1});
}

TEST_F(BathyTest, SamplesThatStayInOneCellReadItOnce) {
  // Cells of 2 m: samples 0 and 1 share a cell, so do samples 2 and 3; the
  // second of each pair is a gap, and the last gap has nothing after it.
  BATHY_DATA* rec = Seabed([](int, int) { return 50.0; }, 2.0);
  ExpectProfile(Profile(rec, 4, mosaic::kStarboardSide, 1, 0, 19.5, -20), {1, 1, 1, -1});
}

TEST_F(BathyTest, APingWhoseLineLeavesTheModelGetsNoProfile) {
  BATHY_DATA* rec = Seabed([](int, int) { return 50.0; });
  int rc = 0;
  Profile(rec, 11, mosaic::kPortSide, 10, 0, 3, kSonarY, &rc);  // reaches x = -7
  EXPECT_EQ(rc, -1);
  Profile(rec, 11, mosaic::kStarboardSide, 10, 0, 3, kSonarY, &rc);
  EXPECT_EQ(rc, 0);

  std::vector<std::uint8_t> src(11, 9), dst(11, 77);
  std::vector<float> profile(11);
  EXPECT_EQ(BathyCorrectPing(src.data(), 3, kSonarY, 11, mosaic::kPortSide, 1.0, 0, 10, rec, profile.data(),
                             dst.data()),
            -1);
  EXPECT_EQ(dst, std::vector<std::uint8_t>(11, 77));
}

TEST_F(BathyTest, SlantRangeCorrectionPullsSamplesInFromADeeperSeabed) {
  // Altitude 10 over 50 m; from 20 samples out the seabed drops to 60 m.
  // Sample i there lies at slant range sqrt(i² + 20²), which a flat seabed
  // gives at ground range sqrt(i² + 300).
  struct Case {
    int sides;
    double sonar_x;
    int step;  // direction of the starboard (+1) or port (-1) samples on the x axis
  } cases[] = {{mosaic::kStarboardSide, 5, 1}, {mosaic::kPortSide, 56, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sides);
    BATHY_DATA* rec = Seabed([c](int col, int) { return (col - c.sonar_x) * c.step >= 20 ? 60.0 : 50.0; });
    const int n = 40;
    std::vector<std::uint8_t> src(n), dst(n, 77);
    // Samples numbered by their distance from the sonar.
    auto at = [&](int d) { return c.step > 0 ? d : n - 1 - d; };
    for (int d = 0; d < n; ++d) src[at(d)] = static_cast<std::uint8_t>(d + 1);
    std::vector<float> profile(n);
    ASSERT_EQ(BathyCorrectPing(src.data(), c.sonar_x, kSonarY, n, c.sides, 1.0, 0, 10, rec, profile.data(),
                               dst.data()),
              0);
    EXPECT_NEAR(profile[at(0)], 10, 1e-4);
    EXPECT_NEAR(profile[at(20)], 20, 1e-4);
    EXPECT_EQ(dst[at(0)], 1);
    // Over the flat part each sample keeps its place (or, by rounding, its
    // inner neighbour's).
    for (int d = 1; d < 20; ++d) EXPECT_TRUE(dst[at(d)] == d + 1 || dst[at(d)] == d) << d;
    struct Moved {
      int d, from;  // 0: no sample reaches it
    } moved[] = {{20, 26}, {25, 30}, {30, 34}, {35, 39}, {36, 39}, {37, 0}, {39, 0}};
    for (const Moved& m : moved) EXPECT_EQ(dst[at(m.d)], m.from == 0 ? 0 : m.from + 1) << m.d;
  }
}

}  // namespace
