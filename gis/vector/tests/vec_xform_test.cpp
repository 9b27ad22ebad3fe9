// Reprojection of vector sets: vertices and labels against PROJ's cs2cs
// (table written by tools/gis_vec_xform_cs2cs.py), equal systems, label
// heights, user datums, records longer than the work buffer, and the
// failures that must leave the destination the empty set it was.
#include "gis/vector/vec_xform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geodesy/datum.h"
#include "geodesy/projection.h"
#include "geodesy/tests/reference_table.h"
#include "gis/core/escape.h"
#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vec_file.h"

namespace {

using namespace vectest;
using geodesy_test::Num;

// The cast gives the top bit alone, the most negative 32-bit value. OR-ing kCurved into it sets a
// second bit, so a label can carry both flags in one signed field.
constexpr std::int32_t kFitted = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kCurved = 0x40000000;
constexpr unsigned kWorkBytes = 16400;  // the smallest buffer taken

// A coordinate system: proj code, datum code and UTM zone (0: geographic).
struct System {
  std::int32_t code, datum, zone;
  bool geographic() const { return zone == 0; }
};

// A GEO_REC at literal offsets, with the user datum of code 20 when given.
Bytes GeoBytes(const System& s, const double* user = nullptr) {
  Bytes b(512);
  b.text(36, s.geographic() ? "Not Projected (Longitude,Latitude)" : "Universal Transverse Mercator");
  b.text(76, "2.9 ");
  b.i32(80, s.geographic() ? 1 : 2);
  b.i32(84, s.zone);
  b.i32(92, s.code);
  b.i32(248, s.datum);
  if (user)
    for (int i = 0; i < 9; ++i) b.f64(256 + 8 * static_cast<std::size_t>(i), user[i]);
  return b;
}

// Copies sizeof(GEO_REC) bytes from the image, so the literal offsets in GeoBytes have to match
// the struct's layout and the struct must not be larger than 512 bytes.
GEO_REC Record(const Bytes& geo) {
  GEO_REC r;
  std::memcpy(&r, geo.data().data(), sizeof r);
  return r;
}

// Places the whole record at `at`, which differs by file kind: 1152 in the object file, 128 in the
// vertex and label files. Byte 80 of the file header repeats byte 80 of the record, so header and
// record agree on the kind of system.
void PutGeo(Bytes& file, std::size_t at, const Bytes& geo) {
  for (std::size_t i = 0; i < 512; ++i) file.u8(at + i, geo.get<std::uint8_t>(i));
  file.u8(80, geo.get<std::uint8_t>(80));
}

struct Pt {
  double x, y;
};

// Each test builds a source with Source and a target with Destination, runs Xform, then compares
// raw file bytes. Reading the bytes directly, not through the library, keeps a wrong offset in the
// library from hiding itself.
class VecXformTest : public VecDir {
 protected:
  // A source set in `geo` with one line of `pts` (followed by eight caller
  // bytes), an object naming it, and a fitted curved label at each point
  // whose end and centre are the next points.
  VEC_NAME Source(const Bytes& geo, const std::vector<Pt>& pts, double height, const std::string& title = "src") {
    TestSet t;
    PutGeo(t.vob, 1152, geo);
    PutGeo(t.vtx, 128, geo);
    PutGeo(t.vlb, 128, geo);
    std::vector<P> line;
    for (const Pt& p : pts) line.push_back({p.x, p.y});
    // The last argument reserves the 8 caller bytes. They start after the 48-byte record head and
    // 16 bytes per point, which is where the text below goes.
    const std::int32_t str = AppendVertex(t.vtx, line, 2, 8);
    t.vtx.text(static_cast<std::size_t>(str) + 48 + 16 * pts.size(), "CALLER!!");
    Obj o(2);
    o.S(str, static_cast<std::int32_t>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const std::size_t at = AppendLabel(t.vlb, "P" + std::to_string(i));
      // The indexes wrap, so short lists work too: with two points the centre of label 0 is point
      // 0 again, and with one point anchor, end and centre coincide.
      const Pt& b = pts[(i + 1) % pts.size()];
      const Pt& c = pts[(i + 2) % pts.size()];
      t.vlb.i32(at + 8, kFitted | kCurved);
      t.vlb.f64(at + 64, height);
      t.vlb.f64(at + 72, pts[i].x);
      t.vlb.f64(at + 80, pts[i].y);
      t.vlb.f64(at + 88, b.x);
      t.vlb.f64(at + 96, b.y);
      t.vlb.f64(at + 104, c.x);
      t.vlb.f64(at + 112, c.y);
      // The length counts 123 bytes plus the text. "P0" is 2 characters, which gives 125, so a
      // second label after a first one at 640 starts at 765.
      o.Label(static_cast<std::int32_t>(at), 123 + static_cast<std::int32_t>(std::to_string(i).size() + 1));
    }
    AppendObject(t.vob, o);
    t.vob.text(1664, "comment of the source");
    return t.Write(dir_, title);
  }

  // A new empty set made by NEW_VEC in `geo`.
  VEC_NAME Destination(const Bytes& geo, const std::string& title = "dst") {
    // Only the object path is filled in here. The tests read all three paths from the returned
    // value, so they depend on NEW_VEC completing the names it is given.
    VEC_NAME names{};
    std::snprintf(names.objectPath, sizeof names.objectPath, "%s/%s.ZRB_VOB", dir_.c_str(), title.c_str());
    GEO_REC r = Record(geo);
    EXPECT_EQ(NEW_VEC(&names, &r, 0, 1, 0, 1), 0);
    return names;
  }

  int Xform(const VEC_NAME& src, const VEC_NAME& dst, unsigned bytes = kWorkBytes) {
    // A vector of doubles keeps the buffer aligned for coordinates. Dividing by 8 and adding 1
    // rounds up: 16399 bytes get 2050 doubles, or 16400 bytes, and a size of 0 still has one
    // element to point to.
    work_.assign(bytes / 8 + 1, 0.0);
    return VEC_XFORM(&src, &dst, work_.data(), bytes);
  }

  // The three files' bytes.
  static std::vector<Bytes> Files(const VEC_NAME& n) {
    return {ReadFile(n.objectPath), ReadFile(n.vertexPath), ReadFile(n.labelPath)};
  }
  static void ExpectUnchanged(const std::vector<Bytes>& before, const VEC_NAME& n) {
    const std::vector<Bytes> after = Files(n);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(before[k].data() == after[k].data()) << "file " << k;
  }

  std::vector<double> work_;
};

// Points of the first vertex record (at 640) of a vertex file.
std::vector<Pt> VertexPoints(const Bytes& vtx) {
  // The point count comes from the record length less the 48-byte head and the extra bytes. A
  // length of 136 with 8 extra bytes gives (136 - 48 - 8) / 16 = 5 points.
  const std::int32_t length = vtx.get<std::int32_t>(640), extra = vtx.get<std::int32_t>(652);
  std::vector<Pt> out;
  for (std::int32_t i = 0; i < (length - 48 - extra) / 16; ++i)
    out.push_back({vtx.get<double>(640 + 48 + 16 * static_cast<std::size_t>(i)),
                   vtx.get<double>(640 + 56 + 16 * static_cast<std::size_t>(i))});
  return out;
}

// ---- Against cs2cs

struct OracleCase {
  System from, to;
  std::vector<Pt> in, out;
};

// The first column tells the two row kinds apart, and the title row of each kind is skipped by its
// second column. Point rows are appended in table order, so in[i] and out[i] belong together.
std::map<std::string, OracleCase> OracleCases() {
  std::map<std::string, OracleCase> cases;
  const auto rows = geodesy_test::ReadRows(std::string(KRV_SOURCE_DIR) + "/tools/gis_vec_xform_cs2cs.csv");
  for (const auto& r : rows) {
    if (r[0] == "case" && r[1] != "name") {
      auto i = [&](int k) { return static_cast<std::int32_t>(std::stoi(r[static_cast<std::size_t>(k)])); };
      cases[r[1]].from = {i(2), i(3), i(4)};
      cases[r[1]].to = {i(5), i(6), i(7)};
    } else if (r[0] == "point" && r[1] != "case") {
      cases[r[1]].in.push_back({Num(r[2]), Num(r[3])});
      cases[r[1]].out.push_back({Num(r[4]), Num(r[5])});
    }
  }
  return cases;
}

class VecXformOracle : public VecXformTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(VecXformOracle, VerticesAndLabelsAgreeWithCs2cs) {
  // A name in the Values list below that the table lacks makes at() throw. The checks further down
  // use a literal 5 for the number of points, so the size is asserted first.
  const OracleCase c = OracleCases().at(GetParam());
  ASSERT_EQ(c.in.size(), 5u);
  // Label heights are in the units of the source system: 0.001 degrees or 250 metres.
  const double height = c.from.geographic() ? 0.001 : 250.0;
  const VEC_NAME src = Source(GeoBytes(c.from), c.in, height);
  const VEC_NAME dst = Destination(GeoBytes(c.to));
  const std::vector<Bytes> before = Files(src);
  // This holds the whole object file of the still empty destination, not just its GEO_REC. The
  // names and record compared at the end come from it.
  const Bytes dst_geo = ReadFile(dst.objectPath);
  ASSERT_EQ(Xform(src, dst), 0);
  ExpectUnchanged(before, src);

  // 5e-8 degrees times 111321 metres per degree is about 5.6 mm, so both tolerances ask for nearly
  // the same accuracy on the ground.
  const double tol = c.to.geographic() ? 5e-8 : 5e-3;  // 5 mm
  auto near = [&](double x, double y, const Pt& want) {
    EXPECT_NEAR(x, want.x, tol);
    EXPECT_NEAR(y, want.y, tol);
  };
  const std::vector<Bytes> out = Files(dst);
  // Vertices, their extent, the caller's bytes, the header's record area.
  const std::vector<Pt> pts = VertexPoints(out[1]);
  ASSERT_EQ(pts.size(), c.out.size());
  for (std::size_t i = 0; i < pts.size(); ++i) near(pts[i].x, pts[i].y, c.out[i]);
  auto [xmin, xmax] = std::minmax_element(pts.begin(), pts.end(), [](Pt a, Pt b) { return a.x < b.x; });
  auto [ymin, ymax] = std::minmax_element(pts.begin(), pts.end(), [](Pt a, Pt b) { return a.y < b.y; });
  // The record's extent at 656 runs x min, y min, x max, y max, unlike the file's at 96. The
  // comparison is exact because both must be taken from the coordinates as written, not from a
  // separate calculation.
  for (std::size_t head : {std::size_t{640 + 16}, std::size_t{96}}) {
    const bool file = head == 96;  // the file's extent orders x min, x max, y min, y max
    EXPECT_EQ(out[1].get<double>(head), xmin->x);
    EXPECT_EQ(out[1].get<double>(head + (file ? 8 : 16)), xmax->x);
    EXPECT_EQ(out[1].get<double>(head + (file ? 16 : 8)), ymin->y);
    EXPECT_EQ(out[1].get<double>(head + 24), ymax->y);
  }
  EXPECT_EQ(out[1].textAt(640 + 48 + 16 * 5, 8), "CALLER!!");
  for (std::size_t f : {64, 68, 72, 76})
    for (std::size_t k : {1, 2}) EXPECT_EQ(out[k].get<std::int32_t>(f), before[k].get<std::int32_t>(f)) << f;
  EXPECT_EQ(out[1].size(), before[1].size());
  // Labels: the three points of each, the height, the text.
  const double want_height = c.from.geographic() == c.to.geographic() ? height
                             : c.to.geographic()                     ? height / 111321.0
                                                                     : height * 111321.0;
  // Steps from label to label by the length stored at +4. Ending exactly at the file size shows
  // that the lengths are right and nothing follows the fifth label.
  std::size_t at = 640;
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("label " + std::to_string(i));
    near(out[2].get<double>(at + 72), out[2].get<double>(at + 80), c.out[i]);
    near(out[2].get<double>(at + 88), out[2].get<double>(at + 96), c.out[(i + 1) % 5]);
    near(out[2].get<double>(at + 104), out[2].get<double>(at + 112), c.out[(i + 2) % 5]);
    EXPECT_DOUBLE_EQ(out[2].get<double>(at + 64), want_height);
    EXPECT_EQ(out[2].textAt(at + 122, 3), "P" + std::to_string(i));
    at += static_cast<std::size_t>(out[2].get<std::int32_t>(at + 4));
  }
  EXPECT_EQ(at, out[2].size());
  // Objects: everything from the comment block copied behind the
  // destination's own names and GEO_REC; the header takes the record area
  // and asks for the dimensions.
  EXPECT_EQ(out[0].size(), before[0].size());
  for (std::size_t i = 128; i < 1664; ++i) ASSERT_EQ(out[0].get<std::uint8_t>(i), dst_geo.get<std::uint8_t>(i)) << i;
  for (std::size_t i = 1664; i < out[0].size(); ++i)
    ASSERT_EQ(out[0].get<std::uint8_t>(i), before[0].get<std::uint8_t>(i)) << i;
  for (std::size_t f : {64, 68, 72, 76, 88}) EXPECT_EQ(out[0].get<std::int32_t>(f), before[0].get<std::int32_t>(f));
  EXPECT_EQ(out[0].get<std::uint8_t>(81), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, VecXformOracle,
                         ::testing::Values("utm31_to_geographic", "geographic_to_utm32", "utm31_ed50_to_utm32_wgs84"));

// ---- Equal systems, user datums, long records

TEST_F(VecXformTest, EqualRecordsCopyEveryCoordinateUnchanged) {
  const Bytes geo = GeoBytes({3503, 47, 31});
  // The last point lies far outside anything a UTM zone can hold, so it would not survive a trip
  // through longitude and latitude. Only a plain copy passes the byte comparison.
  const std::vector<Pt> in = {{500000.1, 5000000.2}, {412345.678901, 4987654.321}, {-7.5e9, 1e-300}};
  const VEC_NAME src = Source(geo, in, 12.5);
  const VEC_NAME dst = Destination(geo);
  ASSERT_EQ(Xform(src, dst), 0);
  const std::vector<Bytes> s = Files(src), d = Files(dst);
  for (std::size_t k : {1, 2})
    for (std::size_t i = 640; i < s[k].size(); ++i) ASSERT_EQ(d[k].get<std::uint8_t>(i), s[k].get<std::uint8_t>(i));
}

// Both records carry datum code 20 and the same projection code, so comparing codes alone would
// take the systems for equal and copy the points. The nine values have to be compared and used as
// well.
TEST_F(VecXformTest, TwoUserDatumsShiftWithTheirOwnValues) {
  // The first user datum is European 1950 written out, the second WGS 84:
  // the shift must be the table's European 1950 to WGS 84.
  const double ed50[9] = {6378388.0, 6356911.94612, -87, -98, -121, 0, 0, 0, 0};
  const double wgs84[9] = {6378137.0, 6356752.3142, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<Pt> in = {{6.5, 45.0}, {-3.25, 52.5}, {20.0, 38.0}};
  const VEC_NAME src = Source(GeoBytes({3, 20, 0}, ed50), in, 1);
  const VEC_NAME dst = Destination(GeoBytes({3, 20, 0}, wgs84));
  ASSERT_EQ(Xform(src, dst), 0);
  const std::vector<Pt> out = VertexPoints(ReadFile(dst.vertexPath));
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    double want[2] = {in[i].x, in[i].y};
    ASSERT_EQ(LL_Datum_Shift(47, 7, want), 0);
    EXPECT_NEAR(out[i].x, want[0], 1e-9);
    EXPECT_NEAR(out[i].y, want[1], 1e-9);
    // Guards against a plain copy: each point must have moved by more than 1e-5 degrees in
    // longitude and latitude together.
    EXPECT_GT(std::fabs(out[i].x - in[i].x) + std::fabs(out[i].y - in[i].y), 1e-5);
  }
}

// 48,000 bytes of points need at least three fills of the 16400-byte buffer. A point lost,
// repeated or split where two fills meet would show up as a mismatch at its index.
TEST_F(VecXformTest, RecordsLongerThanTheWorkBufferConvertWhole) {
  std::vector<Pt> in;
  for (int i = 0; i < 3000; ++i) in.push_back({-2.0 + 0.0033 * i, 40.0 + 0.005 * i});  // 48,000 bytes of points
  const Bytes to = GeoBytes({3503, 47, 31});
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), in, 1);
  const VEC_NAME dst = Destination(to);
  ASSERT_EQ(Xform(src, dst), 0);
  const std::vector<Pt> out = VertexPoints(ReadFile(dst.vertexPath));
  ASSERT_EQ(out.size(), in.size());
  // The expected values come from the library's own forward projection, set up from the same
  // record. Both systems have datum code 47, so no shift comes between, and the results can be
  // compared exactly.
  GEO_REC r = Record(to);
  LLNE_PARAMS fwd, inv;
  ASSERT_EQ(LL_NE_DATA(&r, &fwd, &inv), 0);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double ll[2] = {in[i].x, in[i].y};
    double en[2];
    ASSERT_EQ(LL_2_NE(en, ll, &fwd), 0);
    ASSERT_EQ(out[i].x, en[0]) << i;
    ASSERT_EQ(out[i].y, en[1]) << i;
  }
  EXPECT_EQ(ReadFile(dst.vertexPath).textAt(640 + 48 + 16 * in.size(), 8), "CALLER!!");
}

// A label that is neither fitted nor curved keeps unset (0, 0) end and
// centre points even where (0, 0) has no place in the destination.
TEST_F(VecXformTest, UnusedLabelPointsOutsideTheDestinationTakeTheAnchor) {
  const std::vector<Pt> in = {{57.0, 20.0}, {57.5, 21.0}};
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), in, 1);
  Bytes vlb = ReadFile(src.labelPath);
  // The two labels lie 125 bytes apart. New flags replace the fitted and curved bits, and the four
  // doubles from 88 to 119, end and centre, are cleared.
  for (std::size_t at : {std::size_t{640}, std::size_t{640 + 125}}) {
    vlb.i32(at + 8, 0x8000 | 0x0800);
    for (std::size_t f = 88; f < 120; f += 8) vlb.f64(at + f, 0.0);
  }
  WriteFile(src.labelPath, vlb);
  // Zone 40 is centred on 57 degrees east, so the anchors fit while (0, 0) lies 57 degrees away
  // from the central meridian.
  const VEC_NAME dst = Destination(GeoBytes({3503, 47, 40}));
  ASSERT_EQ(Xform(src, dst), 0);
  const Bytes out = ReadFile(dst.labelPath);
  for (std::size_t f = 88; f < 120; f += 16) {
    EXPECT_EQ(out.get<double>(640 + f), out.get<double>(640 + 72));
    EXPECT_EQ(out.get<double>(640 + f + 8), out.get<double>(640 + 80));
  }
}

// ---- Failures leave the destination as it was

TEST_F(VecXformTest, SmallWorkBufferIsRefusedBeforeAnyFileOpens) {
  // The named file does not exist, so the code shows how far the call got: -6 means the arguments
  // were refused first, -31 that the object file was tried. One byte below the limit, 16399, must
  // still give -6.
  VEC_NAME none{};
  std::snprintf(none.objectPath, sizeof none.objectPath, "%s/missing.ZRB_VOB", dir_.c_str());
  for (unsigned bytes : {0u, 4096u, 16399u}) EXPECT_EQ(Xform(none, none, bytes), -6) << bytes;
  EXPECT_EQ(Xform(none, none, 16400), -31);
  EXPECT_EQ(VEC_XFORM(&none, nullptr, work_.data(), kWorkBytes), -6);
}

TEST_F(VecXformTest, PointsOutsideTheDestinationFailWithNothingWritten) {
  // A geographic set 20 degrees wide does not fit one UTM zone.
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), {{0.0, 45.0}, {20.0, 45.0}}, 1);
  const VEC_NAME dst = Destination(GeoBytes({3503, 47, 31}));
  const std::vector<Bytes> before = Files(dst);
  EXPECT_EQ(Xform(src, dst), -8);
  ExpectUnchanged(before, dst);
}

// In the table below the tens digit of the code names the file kind (3 object, 4 vertex, 5 label)
// and the units digit the fault (1 missing, 2 bad record, 3 wrong kind). Source and destination
// share the codes.
struct BrokenFile {
  const char* name;
  int which;      // 0-2 source object, vertex, label; 3-5 the destination's
  int how;        // 0 missing, 1 another kind's file, 2 a vertex length of 0
  int expected;
};

class VecXformBroken : public VecXformTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(VecXformBroken, GivesItsCodeAndLeavesTheDestination) {
  const BrokenFile& b = GetParam();
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), {{3.0, 45.0}, {3.5, 46.0}}, 1);
  const VEC_NAME dst = Destination(GeoBytes({3503, 47, 31}));
  // `which` holds two choices: below 3 selects the source, and the remainder by 3 selects the
  // file. So 4 is the destination's vertex file.
  const VEC_NAME& set = b.which < 3 ? src : dst;
  const char* path = b.which % 3 == 0 ? set.objectPath : b.which % 3 == 1 ? set.vertexPath : set.labelPath;
  if (b.how == 0) {
    ASSERT_EQ(std::remove(path), 0);
  }
  if (b.how == 1) WriteFile(path, ReadFile(b.which % 3 == 1 ? src.labelPath : src.vertexPath));
  if (b.how == 2) {
    Bytes vtx = ReadFile(path);
    vtx.i32(640, 0);
    WriteFile(path, vtx);
  }
  // Taken only when the source is the broken set. A damaged destination may lack one of its files,
  // so there is no full state to compare.
  const std::vector<Bytes> before = b.which < 3 ? Files(dst) : std::vector<Bytes>{};
  EXPECT_EQ(Xform(src, dst), b.expected);
  if (b.which < 3) ExpectUnchanged(before, dst);
}

INSTANTIATE_TEST_SUITE_P(
    Files, VecXformBroken,
    ::testing::Values(BrokenFile{"SourceObjectMissing", 0, 0, -31}, BrokenFile{"SourceObjectWrongKind", 0, 1, -33},
                      BrokenFile{"SourceVertexMissing", 1, 0, -41}, BrokenFile{"SourceVertexWrongKind", 1, 1, -43},
                      BrokenFile{"SourceVertexLengthZero", 1, 2, -42}, BrokenFile{"SourceLabelMissing", 2, 0, -51},
                      BrokenFile{"SourceLabelWrongKind", 2, 1, -53}, BrokenFile{"DestinationObjectMissing", 3, 0, -31},
                      BrokenFile{"DestinationVertexWrongKind", 4, 1, -43},
                      BrokenFile{"DestinationLabelMissing", 5, 0, -51}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VecXformTest, CancelLeavesTheDestination) {
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), {{3.0, 45.0}, {3.5, 46.0}}, 1);
  const VEC_NAME dst = Destination(GeoBytes({3503, 47, 31}));
  const std::vector<Bytes> before = Files(dst);
  // The request is set before the run and cleared before any check, so a failing expectation
  // cannot leave it set for the tests that follow.
  GIS_Escape(1);
  const int rc = Xform(src, dst);
  GIS_Escape(0);
  EXPECT_EQ(rc, -2);
  ExpectUnchanged(before, dst);
}

TEST_F(VecXformTest, DestinationWithRecordsIsReplacedOrLeftEmpty) {
  const Bytes utm = GeoBytes({3503, 47, 31});
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), {{3.0, 45.0}, {3.5, 46.0}}, 1);
  // Starts with three points, so finding two after the run shows that the old records were
  // replaced and not added to.
  const VEC_NAME full = Source(utm, {{1, 2}, {3, 4}, {5, 6}}, 1, "full");
  ASSERT_EQ(Xform(src, full), 0);
  EXPECT_EQ(VertexPoints(ReadFile(full.vertexPath)).size(), 2u);
  // A failing run into a set that holds records leaves it empty, not with
  // headers naming records that were half overwritten.
  const VEC_NAME wide = Source(GeoBytes({3, 47, 0}), {{0.0, 45.0}, {20.0, 45.0}}, 1, "wide");
  EXPECT_EQ(Xform(wide, full), -8);
  const std::vector<Bytes> f = Files(full);
  for (std::size_t k = 0; k < 3; ++k) {
    // The first record would start at 3200 in the object file and at 640 in the others. An empty
    // set has 0 at 64, that offset at 76, and a file cut to exactly that size.
    const std::int32_t first = k == 0 ? 3200 : 640;
    EXPECT_EQ(f[k].get<std::int32_t>(64), 0);
    EXPECT_EQ(f[k].get<std::int32_t>(76), first);
    EXPECT_EQ(static_cast<std::int32_t>(f[k].size()), first);
  }
}

// Writing to the destination would overwrite records still to be read, so the call must be refused
// with the argument code, -6, before it changes a byte.
TEST_F(VecXformTest, SourceAsItsOwnDestinationIsRefused) {
  const VEC_NAME src = Source(GeoBytes({3, 47, 0}), {{3.0, 45.0}}, 1);
  const std::vector<Bytes> before = Files(src);
  EXPECT_EQ(Xform(src, src), -6);
  ExpectUnchanged(before, src);
}

}  // namespace
