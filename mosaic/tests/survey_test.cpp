// A whole survey from recorder files to a map image: MST files over a
// synthetic seabed of bright discs on a known grid, converted to XVF by the
// converter, fed ping by ping to a run as the acquisition host feeds it, the
// mosaic exported as GeoTIFF, and the image read back at map positions by
// gdallocationinfo. One leg runs due north, the other due south.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "converter/mst_file.h"
#include "converter/tests/mst_builder.h"
#include "converter/xvf_file.h"
#include "converter/xvf_writer.h"
#include "kifutil/geotiff_export.h"
#include "mosaic/mosaic_run.h"
#include "mosaic/tests/mosaic_test_support.h"
#include "platform/base/msgbox.h"
#include "standins/mapconvert/mapconvert.h"
#include "testing/machine_needs.h"

namespace mosaic {
namespace {

using mosaictest::Georef;
using mosaictest::kGeographic;
using mosaictest::kUtm31;

// Near the equator on zone 31's central meridian: grid north is true north,
// and positions stored as single-precision minutes keep millimetres.
constexpr double kE0 = 500000, kN0 = 55000;

constexpr int kChannelSamples = 64;        // per side
constexpr std::int16_t kRangeCode = 3;     // 20 m
constexpr double kRange = 20;
constexpr std::int16_t kAltitudeCode = 2;  // 2/64 of the range
constexpr int kLegPings = 200;             // per leg
constexpr double kPingStep = 0.4;          // metres along the track
constexpr std::uint32_t kFirstTick = 5000;
constexpr std::uint32_t kTickStep = 250;

constexpr std::uint8_t kBright = 200, kDark = 40;
constexpr double kDiscRadius = 4;
const double kDiscX[] = {kE0 - 10, kE0 + 10, kE0 + 40};
const double kDiscY[] = {kN0 + 20, kN0 + 40, kN0 + 60};

constexpr float kCell = 1.0f;

struct Leg {
  double x;          // easting of the track
  double y0;         // northing of the first ping
  double heading;    // degrees, 360 for north
  double direction;  // +1 north, -1 south
};
// The tracks lie a quarter cell off the cell edges, so that no resampled
// pixel of a ping falls on an edge.
const Leg kNorthLeg{kE0 + 0.25, kN0, 360, 1};
const Leg kSouthLeg{kE0 + 30.25, kN0 + 80, 180, -1};

std::uint8_t Seabed(double x, double y) {
  for (double dx : kDiscX)
    for (double dy : kDiscY)
      if (std::hypot(x - dx, y - dy) <= kDiscRadius) return kBright;
  return kDark;
}

// Ground distance of sample k from the nadir, as the mosaic spaces them.
double SampleDistance(int k) {
  const double alt = static_cast<float>(kAltitudeCode / static_cast<double>(kChannelSamples) * kRange);
  const double spacing = std::sqrt(kRange * kRange - alt * alt) / kChannelSamples;
  return (k + 0.5) * spacing;
}

// The MST file of one leg: one navigation record (minutes of latitude and
// longitude) at each ping's tick, the samples read off the seabed, both
// sides stored from the nadir outwards.
mst_test::Bytes LegFile(const Leg& leg) {
  using namespace mst_test;
  const Georef utm(kUtm31), geo(kGeographic);
  std::vector<Bytes> pings, navs;
  Bytes port(static_cast<std::size_t>(kLegPings) * kChannelSamples), stbd(port.size());
  const double h = leg.heading * M_PI / 180;
  for (int i = 0; i < kLegPings; ++i) {
    const std::uint32_t tick = kFirstTick + kTickStep * static_cast<std::uint32_t>(i);
    PingFields f;
    f.tick = tick;
    f.range = kRangeCode;
    f.altitude = kAltitudeCode;
    pings.push_back(Ping10(f));

    const double x = leg.x, y = leg.y0 + leg.direction * kPingStep * i;
    double lon = 0, lat = 0;
    EXPECT_EQ(GeoConvert(x, y, &utm.rec, &utm.fwd, &utm.inv, &lon, &lat, &geo.rec, &geo.fwd, &geo.inv), 0);
    Bytes nav = JunkRecord(62);
    Put32(nav, 0, tick);
    PutF32(nav, 4, static_cast<float>(lat * 60));
    PutF32(nav, 8, static_cast<float>(lon * 60));
    PutF32(nav, 12, 3.0f);  // knots
    PutF32(nav, 16, static_cast<float>(leg.heading));
    navs.push_back(nav);

    // Starboard lies along (cos h, -sin h) from the track, port opposite.
    for (int k = 0; k < kChannelSamples; ++k) {
      const double d = SampleDistance(k);
      const std::size_t at = static_cast<std::size_t>(i) * kChannelSamples + static_cast<std::size_t>(k);
      stbd[at] = Seabed(x + d * std::cos(h), y - d * std::sin(h));
      port[at] = Seabed(x - d * std::cos(h), y + d * std::sin(h));
    }
  }
  MstBuilder b;
  b.value(kCompression, 1)
      .value(kBits, 8)
      .value(mst_test::kPings, kLegPings)
      .value(mst_test::kSamples, kChannelSamples)
      .table(kDate, DateRecord(kFirstTick, 0, 0, 9, 1, 2, 112))
      .table(kPing10, Table(pings))
      .value(kNavCount, kLegPings)
      .table(kNav62, Table(navs))
      .table(kPort, port)
      .table(kStbd, stbd);
  return b.finish();
}

// Converts one MST file to XVF as the converter's run does.
bool ConvertToXvf(const std::string& mst, const std::string& xvf) {
  sonvert::MstFileInfo info;
  info.packetMemory = std::calloc(1, sonvert::kPacketBufferSize);
  info.packetBuffer = static_cast<std::uint8_t*>(info.packetMemory);
  bool ok = sonvert::ReadMstFile(mst.c_str(), info);
  if (ok) {
    sonvert::XvfFile out;
    sonvert::XvfWriterState state;
    std::uint8_t header[1024];
    ok = out.create(xvf) && sonvert::BuildXvfFileHeader(info, header) == 0 && out.write(header, sizeof header);
    for (int i = 0; ok && i < info.pingCount; ++i) {
      std::uint32_t length = 0;
      const std::uint8_t* packet = sonvert::BuildXvfPing(info, state, i, i == 0, true, out, &length);
      ok = packet != nullptr && out.write(packet, length);
    }
    ok = out.close() && ok;
    sonvert::CloseMstFile(info);
  }
  std::free(info.packetMemory);
  return ok;
}

// Feeds one XVF file to the run: its header, then each ping record.
int FeedXvf(const std::string& path, int* pings) {
  const mosaictest::Bytes file = mosaictest::ReadFile(path);
  if (file.size() < 1024) return -100;
  mosaictest::Bytes header(file.begin(), file.begin() + 1024);
  if (int rc = DLLOrvoMosaic(nullptr, kCmdInputHeader, 0, header.data()); rc != 0) return rc;
  std::size_t at = 1024;
  while (at + 256 <= file.size()) {
    const std::uint32_t bytes = le::u32(file.data(), at + 10);
    if (le::u16(file.data(), at) != 0xFACE || bytes < 256 || at + bytes > file.size()) return -101;
    mosaictest::Bytes ping(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    // The host marks its pings as finally positioned: the run takes each
    // ping's own position and heading.
    le::put<std::uint16_t>(ping.data(), 176, 1);
    if (int rc = DLLOrvoMosaic(nullptr, kCmdAddPing, 0, ping.data()); rc != 0) return rc;
    ++*pings;
    at += bytes;
  }
  return at == file.size() ? 0 : -102;
}

// The values of band 1 at map points, read by one gdallocationinfo that
// takes the points from its input; -1 for a point it gave no value for.
std::vector<int> ValuesAt(const std::string& tiff, const std::vector<std::pair<double, double>>& points) {
  const std::string list = tiff + ".points";
  if (FILE* f = std::fopen(list.c_str(), "w")) {
    for (const auto& [x, y] : points) std::fprintf(f, "%.3f %.3f\n", x, y);
    std::fclose(f);
  }
  const std::string command = "gdallocationinfo -valonly -geoloc '" + tiff + "' < '" + list + "' 2>/dev/null";
  std::vector<int> values;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[64];
    while (values.size() < points.size() && std::fgets(line, sizeof line, p) != nullptr) {
      int v = -1;
      values.push_back(std::sscanf(line, "%d", &v) == 1 ? v : -1);
    }
    ::pclose(p);
  }
  values.resize(points.size(), -1);
  return values;
}

class SurveyTest : public ::testing::Test {
 protected:
  void TearDown() override { DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr); }

  mst_test::TempDir dir_;
  plat::ScopedRecordingPresenter boxes_;
};

TEST_F(SurveyTest, DiscsOfTheSeabedAppearAtTheirMapPositionsInTheExportedMosaic) {
  KRV_NEED_TOOL("gdallocationinfo", "gdal-bin");

  // Recorder files, converted.
  std::vector<std::string> xvfs;
  for (const Leg* leg : {&kNorthLeg, &kSouthLeg}) {
    const std::string name = leg == &kNorthLeg ? "north" : "south";
    const std::string mst = dir_.write(name + ".MST", LegFile(*leg));
    xvfs.push_back(dir_.file(name + ".XVF"));
    ASSERT_TRUE(ConvertToXvf(mst, xvfs.back())) << name;
  }

  // Positions in longitude and latitude, the mosaic in UTM.
  std::unique_ptr<MOSAIC_SETUP> setup = mosaictest::MakeSetup(kCell);
  const Georef geo(kGeographic);
  setup->source_georec = geo.rec;
  setup->source_forward = geo.fwd;
  setup->source_inverse = geo.inv;
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdSetParameter, kParamSetup, setup.get()), 0);
  std::int32_t off = 0;
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdSetParameter, kParamNotifyMap, &off), 0);
  std::string path = dir_.file("survey.ZRB_QIF");
  path.resize(260, '\0');
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdStartWait, kStartExactPath, path.data()), 0);
  path = path.c_str();

  int pings = 0;
  for (const std::string& xvf : xvfs) ASSERT_EQ(FeedXvf(xvf, &pings), 0) << xvf;
  EXPECT_EQ(pings, 2 * kLegPings);
  ASSERT_EQ(DLLOrvoMosaic(nullptr, kCmdClose, 0, nullptr), 0);
  EXPECT_TRUE(boxes_.calls().empty());

  const std::string tiff = dir_.file("survey.tif");
  ASSERT_EQ(newtiff2(tiff.c_str(), path.c_str(), 0, 0, 1, 1, 0, kE0 - 30, kE0 + 60, kN0 - 10, kN0 + 90), 0);

  // Bright at each disc's centre and in the cells one to two cells inside
  // its rim; dark in the cells one to two cells outside its rim and halfway
  // to the next disc. Every feature, on either side of either leg, must be
  // in place within one cell. Dark is painted (non-zero), not background.
  std::vector<std::pair<double, double>> bright, dark;
  const double in = kDiscRadius - 1.5 * kCell, out = kDiscRadius + 1.5 * kCell;
  for (double x : kDiscX) {
    for (double y : kDiscY) {
      bright.insert(bright.end(), {{x, y}, {x + in, y}, {x, y + in}, {x - in, y}, {x, y - in}});
      dark.insert(dark.end(), {{x + out, y}, {x, y + out}, {x - out, y}, {x, y - out}});
    }
    dark.insert(dark.end(), {{x, kN0 + 30}, {x, kN0 + 50}});
  }
  dark.insert(dark.end(), {{kE0, kN0 + 40}, {kE0 + 25, kN0 + 40}});

  const std::vector<int> b = ValuesAt(tiff, bright), d = ValuesAt(tiff, dark);

  // Across the track, the brightness of each disc (scaled from dark to
  // bright, read every tenth of a metre along a row through its centre)
  // is centred within half a cell of the disc's true centre, on either
  // side of either leg: neither side is shifted towards or away from the
  // nadir.
  for (double x : kDiscX) {
    for (double y : kDiscY) {
      std::vector<std::pair<double, double>> row;
      for (int k = -80; k <= 80; ++k) row.push_back({x + 0.1 * k, y});
      const std::vector<int> v = ValuesAt(tiff, row);
      double weight = 0, moment = 0;
      for (std::size_t k = 0; k < row.size(); ++k) {
        const double w = std::max(0.0, (v[k] - kDark) / static_cast<double>(kBright - kDark));
        weight += w;
        moment += w * (row[k].first - x);
      }
      ASSERT_GT(weight, 0) << "disc at " << x - kE0 << ", " << y - kN0;
      EXPECT_LE(std::fabs(moment / weight), 0.5 * kCell) << "disc at " << x - kE0 << ", " << y - kN0;
    }
  }
  for (std::size_t i = 0; i < bright.size(); ++i) {
    EXPECT_GE(b[i], 160) << "bright at " << bright[i].first - kE0 << ", " << bright[i].second - kN0;
  }
  for (std::size_t i = 0; i < dark.size(); ++i) {
    EXPECT_GT(d[i], 0) << "painted at " << dark[i].first - kE0 << ", " << dark[i].second - kN0;
    EXPECT_LE(d[i], 80) << "dark at " << dark[i].first - kE0 << ", " << dark[i].second - kN0;
  }
}

}  // namespace
}  // namespace mosaic
