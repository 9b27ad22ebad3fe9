// Map, file and sonar-waterfall coordinates.
#include "gis/raster/kif_coords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

KIF_HEAD Grid(double origin_x, double origin_y, double cell_x, double cell_y) {
  KIF_HEAD h;
  std::memset(&h, 0, sizeof h);
  h.origin_x = origin_x;
  h.origin_y = origin_y;
  h.cell_x = cell_x;
  h.cell_y = cell_y;
  return h;
}

TEST(KifCoords, MapAndFile) {
  const KIF_HEAD h = Grid(100, 500, 2, 4);
  EXPECT_EQ(FileX_2_MapX(&h, 3), 106);
  EXPECT_EQ(FileX_2_MapX(&h, -2), 96);
  EXPECT_EQ(FileY_2_MapY(&h, 3), 488);
  EXPECT_EQ(FileY_2_MapY(&h, -1), 504);

  struct Case {
    double x;
    LONG col;
  };
  // Half a cell either side of a centre belongs to it; negative results
  // truncate toward zero, so most of the cell left of column 0 counts as 0.
  const Case xs[] = {{106.9, 3}, {107.0, 4}, {105.0, 3}, {104.99, 2}, {100, 0},
                     {97.6, 0}, {98.9, 0}, {97.0, -1}, {95.0, -2}, {94.9, -2}};
  for (const Case& c : xs) EXPECT_EQ(MapX_2_FileX(&h, c.x), c.col) << c.x;
  const Case ys[] = {{488, 3}, {490, 3}, {490.1, 2}, {486.1, 3}, {486, 4}, {500, 0}, {505, 0}, {510, -2}};
  for (const Case& c : ys) EXPECT_EQ(MapY_2_FileY(&h, c.x), c.col) << c.x;

  // Values beyond 32-bit indices give the nearest end, not an undefined
  // conversion.
  EXPECT_EQ(MapX_2_FileX(&h, 1e300), std::numeric_limits<LONG>::max());
  EXPECT_EQ(MapX_2_FileX(&h, -1e300), std::numeric_limits<LONG>::min());
  EXPECT_EQ(MapY_2_FileY(&h, std::nan("")), std::numeric_limits<LONG>::min());
}

TEST(KifCoords, Waterfall) {
  KIF_HEAD h = Grid(0, 5000000, 0.25, 0.75);
  h.first_row = 20;
  h.last_row = 519;
  h.first_col = 10;
  h.last_col = 19;
  EXPECT_EQ(GetTimeOffsetMs(&h), 20);
  EXPECT_EQ(GetSamplingFreq(&h), 1000);
  EXPECT_EQ(GetNumSamples(&h), 500);
  EXPECT_EQ(GetPingFreq(&h), 4);
  EXPECT_EQ(Time_2_MapY(&h, 100), 4999925);
  EXPECT_EQ(MapY_2_Time(nullptr, 4999925), 100);
  EXPECT_EQ(Time_2_MapY(nullptr, 0), 5000000);

  // An origin above time zero shifts the first row's travel time.
  KIF_HEAD above = h;
  above.origin_y = 5000000 + 3 * 0.75;
  EXPECT_EQ(GetTimeOffsetMs(&above), (20 - 3) * 0.75 / 0.75);

  EXPECT_EQ(Ping_2_MapX(&h, 0), 2.5);
  EXPECT_EQ(Ping_2_MapX(&h, 4), 3.5);
  EXPECT_EQ(MapX_2_Ping(&h, 3.5), 4);
  EXPECT_EQ(MapX_2_Ping(&h, 3.6), 4);
  EXPECT_EQ(MapX_2_Ping(&h, 0), -10);

  struct Case {
    int ping, result, out;
  };
  const Case cases[] = {{9, 1, 9}, {10, 0, 9}, {-3, 0, 0}, {0, 1, 0}, {4, 1, 4}, {2000000000, 0, 9}};
  for (const Case& c : cases) {
    int out = -99;
    EXPECT_EQ(CheckPingRange(&h, c.ping, &out), c.result) << c.ping;
    EXPECT_EQ(out, c.out) << c.ping;
    EXPECT_EQ(CheckPingRange(&h, c.ping, nullptr), c.result) << c.ping;
  }
}

}  // namespace
