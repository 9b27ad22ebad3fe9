// An independent reader: GDAL reads a strip file made by KIF_NEW and KIF_SET
// through a raw VRT described from the header's fields, and must find the
// values written at chosen map points. This checks the layout and the
// map/cell convention (the origin is the centre of cell 0) together.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gis/raster/kif_coords.h"
#include "gis/raster/kif_file.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "gis/raster/tests/kif_vrt.h"
#include "platform/base/file.h"

namespace {

using kiftest::Bytes;

using kiftest::RunCommand;

class KifGdal : public kiftest::TempDir {};

TEST_F(KifGdal, LocationInfoFindsTheWrittenCells) {
  KRV_NEED_TOOL("gdallocationinfo", "gdal-bin");

  KIF_HEAD t;
  std::memset(&t, 0, sizeof t);
  t.first_col = 5, t.last_col = 24, t.first_row = 3, t.last_row = 14, t.n_channels = 2, t.data_type = 4;
  t.origin_x = 1000.5, t.origin_y = -2000.25, t.cell_x = 2.0, t.cell_y = 4.0;
  GEO_REC geo;
  std::memset(&geo, 0, sizeof geo);
  geo.geo_proj_type = 2;
  const std::vector<char> comments(1024, ' ');
  const std::string path = Path("oracle.ZRB_QIF");
  ASSERT_GT(KIF_NEW(path.c_str(), &t, &geo, comments.data()), 0);
  char work[10];
  ASSERT_EQ(KIF_SET(path.c_str(), 1, 1234, work, sizeof work), 0);
  ASSERT_EQ(KIF_SET(path.c_str(), 2, -77, work, sizeof work), 0);

  // Map points near the edges of their cells, each with its own values.
  struct Point {
    double x, y;
    std::int16_t ch1, ch2;
  };
  const Point marks[] = {
      {1010.5 - 0.9, -2012.25 + 1.9, 11, -11},  // centre of column 5, row 3 is (1010.5, -2012.25)
      {1014.5 + 0.9, -2020.25 - 1.9, 22, -22},  // column 7, row 5
      {1048.5 - 0.9, -2056.25 + 1.9, 33, -33},  // column 24, row 14
      {1030.5 + 0.1, -2032.25 - 0.1, 44, -44},  // column 15, row 8
  };
  KIF_HEAD head;
  {
    plat::File f(path, plat::OpenMode::ReadWrite);
    ASSERT_TRUE(f.isOpen());
    ASSERT_EQ(f.readExactAt(0, &head, sizeof head), plat::FileStatus::Ok);
    for (const Point& p : marks) {
      const LONG col = MapX_2_FileX(&head, p.x);
      const LONG row = MapY_2_FileY(&head, p.y);
      ASSERT_EQ(f.writeAt(static_cast<std::uint64_t>(kif::StripSampleOffset(head, 1, col, row)), &p.ch1, 2),
                plat::FileStatus::Ok);
      ASSERT_EQ(f.writeAt(static_cast<std::uint64_t>(kif::StripSampleOffset(head, 2, col, row)), &p.ch2, 2),
                plat::FileStatus::Ok);
    }
  }

  // The raw layout as the header describes it, read at literal offsets.
  const Bytes b = kiftest::ReadFile(path);
  ASSERT_EQ(b.get<std::int16_t>(52), 4);
  const std::string vrt_path = Path("oracle.vrt");
  ASSERT_TRUE(kiftest::WriteRawVrt(vrt_path, path, "Int16"));

  // The marks, and points in unmarked cells that hold the fill values.
  std::ostringstream points;
  points.precision(17);
  for (const Point& p : marks) points << p.x << " " << p.y << "\n";
  points << 1012.5 << " " << -2012.25 << "\n";  // column 6, row 3
  points << 1010.5 << " " << -2016.25 << "\n";  // column 5, row 4
  const std::string points_path = Path("points.txt");
  std::ofstream(points_path) << points.str();

  for (int band = 1; band <= 2; ++band) {
    SCOPED_TRACE("band " + std::to_string(band));
    const std::string out = RunCommand("gdallocationinfo -valonly -geoloc -b " + std::to_string(band) + " '" + vrt_path +
                                "' < '" + points_path + "' 2>&1");
    std::istringstream lines(out);
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);) values.push_back(line);
    ASSERT_EQ(values.size(), std::size(marks) + 2) << out;
    for (std::size_t i = 0; i < std::size(marks); ++i) {
      EXPECT_EQ(values[i], std::to_string(band == 1 ? marks[i].ch1 : marks[i].ch2)) << "mark " << i;
    }
    EXPECT_EQ(values[4], band == 1 ? "1234" : "-77");
    EXPECT_EQ(values[5], band == 1 ? "1234" : "-77");
  }
}

}  // namespace
