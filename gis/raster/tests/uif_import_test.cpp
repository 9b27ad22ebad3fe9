// UIF image import: a converted file read back at literal offsets and through
// GDAL, sample types, axis names, scaling, link databases, and refusals that
// leave nothing behind.
#include "gis/raster/uif_import.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/raster/tests/kif_bytes.h"
#include "gis/raster/tests/kif_vrt.h"
#include "gis/raster/tests/raster_ops_fixture.h"
#include "gis/raster/tests/uif_bytes.h"
#include "gis/vector/tests/dbase_bytes.h"
#include "platform/base/file.h"
#include "platform/dao/tests/sqlite_rows.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;
using kiftest::Exists;

// Builds one selection entry. Entries go to the import in the order of the old channels, so an
// unselected channel still needs one to hold its place.
UIF_CHAN_SEL Sel(bool selected, const std::string& title = {}, const std::string& dbf = {}) {
  UIF_CHAN_SEL s;
  // std::string::copy adds no terminator, so this zero fill is what ends the three texts copied
  // below; each leaves at least one byte free for it.
  std::memset(&s, 0, sizeof s);
  s.selected = selected ? 1 : 0;
  // The unit type, unit and data flag are wider than a byte on purpose: 0x107, 0x203 and 0x101
  // must arrive as 7, 3 and 1 in the one-byte fields of the new channel header.
  s.unit_type = 0x107;
  s.unit = 0x203;
  s.has_data = 0x101;
  title.copy(s.title, sizeof s.title - 1);
  std::string("metres").copy(s.unit_name, sizeof s.unit_name - 1);
  dbf.copy(s.dbf_path, sizeof s.dbf_path - 1);
  return s;
}

// Old sample of channel n at (c, r), inside the valid range 1..248.
std::uint8_t Sample(int n, int r, int c) { return static_cast<std::uint8_t>(n * 50 + r * 10 + c); }

// Three 8-bit channels of 4 x 3 cells in rows of 6 bytes (the last two of
// each row are filler that must not be copied).
Bytes ThreeChannels(const uiftest::Head& h) {
  // Columns 1 to 4 and the two filler bytes are fixed below, so the head must keep its default
  // columns and a row length of at least 6.
  Bytes b = uiftest::MakeUif(h);
  uiftest::PutMainComment(b, h, "survey of 1998");
  for (int n = 1; n <= h.n_channels; ++n) {
    uiftest::PutChan(b, h, n, {"  SONAR " + std::to_string(n) + "  ", 0, 0, ' ', "channel " + std::to_string(n)});
    for (int i = 0; i < 256; ++i) {
      // The index runs backwards so that a colour fetched through it differs from one copied
      // straight across: level 4 has index 251, and its red value in channel 2 is 2251, not 2004.
      uiftest::PutIndex(b, h, n, i, static_cast<std::int16_t>(255 - i));
      uiftest::PutPlane(b, h, n, 0, i, static_cast<std::int16_t>(n * 1000 + i));
      uiftest::PutPlane(b, h, n, 1, i, static_cast<std::int16_t>(-i));
      uiftest::PutPlane(b, h, n, 2, i, static_cast<std::int16_t>(i / 2));
    }
    // Set after the loop, since it replaces the index 245 written there for level 10. A negative
    // index marks a level that has no entry to point to.
    uiftest::PutIndex(b, h, n, 10, -1);
    for (int r = h.first_row; r <= h.last_row; ++r) {
      const std::size_t at = uiftest::RowAt(h, n, r);
      // Samples run from 61 to 84 in channel 1, 111 to 134 in channel 2 and 161 to 184 in channel
      // 3, so one read from a wrong channel, row or column shows up by its value.
      for (int c = 1; c <= 4; ++c) b.u8(at + c - 1, Sample(n, r, c));
      // 0xEE is 238, which no sample has, yet it lies in the valid range 1 to 248: a filler byte
      // taken for a sample would also be counted in the statistics.
      b.u8(at + 4, 0xEE);
      b.u8(at + 5, 0xEE);
    }
  }
  return b;
}

// A dBASE table with the key, a system field and (with `user`) a NAME field
// of its own.
void WriteTable(const std::string& path, bool user) {
  using dbase_test::Field;
  // Each row starts with the deletion flag, a blank for a live record and '*' for a deleted one,
  // followed by the fields at their fixed widths: 1 + 4 + 4 = 9 characters here.
  std::vector<std::array<char, 32>> fields{Field("_UGIS_00_", 'N', 4), Field("UGIS_00_A", 'N', 4)};
  std::vector<std::string> rows{"    7   1", "*   8   2", "    9   3"};
  if (user) {
    // With NAME a record grows to 14 characters, so the rows are replaced as a whole. The live
    // records are 7 and 9; record 8 stays deleted.
    fields.push_back(Field("NAME", 'C', 5));
    rows = {"    7   1Wreck", "*   8   2Gone ", "    9   3Rock "};
  }
  dbase_test::WriteBytes(path, dbase_test::Table(fields, rows));
}

class UifImportTest : public kiftest::TempDir {
 protected:
  // Runs even when an assertion ended the test early, so a cancel request set by one test can't
  // stop the imports of the next.
  void TearDown() override { GIS_Escape(0); }

  // Writes the old file; runs the import into "new.ZRB_QIF".
  int Import(const Bytes& old, std::vector<UIF_CHAN_SEL> sel, const std::string& new_name = "new.ZRB_QIF") {
    kiftest::WriteFile(Path("old.uif"), old);
    // The import gets a bare pointer and no length, so the vector needs an entry for each channel
    // the old header declares. It is taken by value because the call wants a pointer to non-const
    // entries.
    return UIF_2_KIF(Path("old.uif").c_str(), Path(new_name).c_str(), sel.data());
  }
  // Reads the default name only; a test that passes another new name to Import must read that file
  // itself.
  Bytes New() const { return kiftest::ReadFile(Path("new.ZRB_QIF")); }
};

TEST_F(UifImportTest, SelectedChannelsBecomeTheChannelsOfTheNewFile) {
  const uiftest::Head h;
  // Leaving out channel 1 shifts the numbering: new channels 1 and 2 are old channels 2 and 3, so
  // a mix-up of the two numberings can't go unnoticed.
  ASSERT_EQ(Import(ThreeChannels(h), {Sel(false), Sel(true, "Backscatter"), Sel(true, "Depth")}), 0);
  const Bytes b = New();
  EXPECT_EQ(b.get<std::int32_t>(48), 2);
  EXPECT_EQ(b.get<std::int16_t>(52), 1);
  EXPECT_EQ(b.get<std::int32_t>(32), 1);
  EXPECT_EQ(b.get<std::int32_t>(36), 4);
  EXPECT_EQ(b.get<std::int32_t>(44), 3);
  // The new header stores x before y, while the old one has y first, at 40 and 56. Origins and
  // cell sizes differ between the axes so that a missed swap fails here.
  EXPECT_EQ(b.get<double>(56), 2000.0);
  EXPECT_EQ(b.get<double>(64), 5000.0);
  EXPECT_EQ(b.get<double>(72), 0.5);
  EXPECT_EQ(b.get<double>(80), 2.0);
  EXPECT_EQ(b.textAt(88, 32), "Easting");  // old x name starts with a blank
  // The old y name "North" is dropped as well, because the first character of the x name decides
  // for both axes.
  EXPECT_EQ(b.textAt(120, 32), "Northing");
  EXPECT_EQ(b.textAt(256, 1024), "survey of 1998");
  const std::int32_t data = b.get<std::int32_t>(220);
  // A new line is 4 columns of one byte; the two filler bytes of the old 6-byte row are gone. The
  // sample offsets below rely on this length, hence the assertion.
  ASSERT_EQ(b.get<std::int32_t>(224), 4);

  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const int old = k + 1;
    const std::size_t at = kiftest::ChanAt(k);
    // The blanks around the old kind, "  SONAR 2  " for instance, are trimmed.
    EXPECT_EQ(b.textAt(at, 32), "SONAR " + std::to_string(old));
    EXPECT_EQ(b.textAt(at + 32, 32), k == 1 ? "Backscatter" : "Depth");
    EXPECT_EQ(b.textAt(at + 64, 32), "metres");
    // Only the file name of the source is kept, without its folder.
    EXPECT_EQ(b.textAt(at + 96, 32), "old.uif");
    EXPECT_EQ(b.get<std::uint8_t>(at + 132), 1);    // has_data: low byte
    EXPECT_EQ(b.get<std::uint8_t>(at + 133), 0);    // no database
    EXPECT_EQ(b.get<std::uint8_t>(at + 138), 7);    // unit type: low byte
    EXPECT_EQ(b.get<std::uint8_t>(at + 139), 3);
    EXPECT_EQ(b.get<std::int16_t>(at + 142), 0);
    // An unscaled channel gets divisor 1, so that its stored values stand for themselves.
    EXPECT_EQ(b.get<double>(at + 152), 1.0);
    EXPECT_EQ(b.get<double>(at + 192), 1.0);
    EXPECT_EQ(b.get<double>(at + 200), 248.0);
    EXPECT_EQ(b.get<std::int16_t>(at + 208), 2);
    // Look-up table: entry i + 1 from old index i; index -1 at grey level
    // 10 takes the plane's own entry 10; 0 and 248..255 are zero.
    const std::size_t red = at + 256, green = at + 256 + 512;
    EXPECT_EQ(b.get<std::int16_t>(red), 0);
    EXPECT_EQ(b.get<std::int16_t>(red + 2 * 1), old * 1000 + 255);
    // Entry 5 comes from old level 4, whose index is 255 - 4 = 251, hence red 2251 for old channel
    // 2.
    EXPECT_EQ(b.get<std::int16_t>(red + 2 * 5), old * 1000 + 251);
    EXPECT_EQ(b.get<std::int16_t>(red + 2 * 11), old * 1000 + 10);
    // The last entry filled, taken from old level 246: index 255 - 246 = 9 and green -9. It shows
    // that the other planes go through the same index.
    EXPECT_EQ(b.get<std::int16_t>(green + 2 * 247), -(255 - 246));
    for (int i = 248; i < 256; ++i) EXPECT_EQ(b.get<std::int16_t>(red + 2 * i), 0) << i;
    EXPECT_EQ(b.textAt(at + 2048, 256), "");  // no link database
    EXPECT_EQ(b.textAt(at + 2560, 1024), "channel " + std::to_string(old));
    // Product record: maker and the old file's date (made just now).
    EXPECT_EQ(b.textAt(at + 12800, 64), "Nevira");
    EXPECT_EQ(b.get<std::uint8_t>(at + 12800 + 64), utc.tm_mday);
    EXPECT_EQ(b.get<std::uint8_t>(at + 12800 + 65), utc.tm_mon + 1);
    EXPECT_EQ(b.get<std::uint8_t>(at + 12800 + 66), (utc.tm_year + 1900) % 100);
    EXPECT_EQ(b.get<std::uint8_t>(at + 12800 + 67), 21);
    // Statistics: every sample of the channel is a class of its own.
    std::uint32_t cells = 0;
    // The counts add up to the 4 x 3 cells of the channel, so neither filler bytes nor samples of
    // the other channels were counted.
    for (int v = 0; v < 256; ++v) cells += b.get<std::uint32_t>(at + 3584 + 4 * v);
    EXPECT_EQ(cells, 12u);
    EXPECT_EQ(b.get<std::uint32_t>(at + 3584 + 4 * Sample(old, 2, 3)), 1u);
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 4; ++c) {
        // Lines are interleaved by channel: row r holds one 4-byte line for each new channel
        // before row r + 1 starts. Row 2 of channel 2 begins (1 x 2 + 1) x 4 = 12 bytes into the
        // samples.
        EXPECT_EQ(b.get<std::uint8_t>(data + ((r - 1) * 2 + k - 1) * 4 + c - 1), Sample(old, r, c)) << r << c;
      }
    }
  }
  // The file ends with the last sample: 3 rows x 2 channels x 4 bytes = 24 bytes after the start
  // of the data.
  EXPECT_EQ(b.size(), static_cast<std::size_t>(data) + 3 * 2 * 4);
}

// GDAL reads every old sample at its map position through a raw VRT of the
// new file, and the geotransform of the old grid.
TEST_F(UifImportTest, GdalFindsTheOldSamplesAtTheirMapPositions) {
  KRV_NEED_TOOLS({"gdalinfo", "gdal-bin"}, {"gdallocationinfo", "gdal-bin"});
  const uiftest::Head h;
  // Skipping the middle channel makes band 2 of the new file old channel 3, which the comparison
  // below depends on.
  ASSERT_EQ(Import(ThreeChannels(h), {Sel(true), Sel(false), Sel(true)}), 0);
  ASSERT_TRUE(kiftest::WriteRawVrt(Path("new.vrt"), Path("new.ZRB_QIF"), "Byte"));
  const std::string info = kiftest::RunCommand("GDAL_PAM_ENABLED=NO gdalinfo -json '" + Path("new.vrt") + "'");
  EXPECT_NE(info.find("2000.25"), std::string::npos) << info;  // left edge: 2000 + (1 - 0.5) x 0.5
  EXPECT_NE(info.find("4999.0"), std::string::npos) << info;   // top edge: 5000 - (1 - 0.5) x 2
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 4; ++c) {
      // Cell centres lie at the origin plus index times cell size, with y falling as rows rise:
      // column 1, row 1 is at (2000.5, 4998). Asking at the centre keeps rounding from picking a
      // neighbouring cell.
      const double x = 2000.0 + c * 0.5, y = 5000.0 - r * 2.0;
      const std::string out = kiftest::RunCommand("GDAL_PAM_ENABLED=NO gdallocationinfo -valonly -geoloc '" +
                                                  Path("new.vrt") + "' " + std::to_string(x) + " " +
                                                  std::to_string(y));
      // With -valonly the tool prints one line per band, in band order, so a single call checks
      // both channels.
      EXPECT_EQ(out, std::to_string(Sample(1, r, c)) + "\n" + std::to_string(Sample(3, r, c)) + "\n") << r << c;
    }
  }
}

// Positive old types are unsigned whole numbers of that many bytes, negative ones floating point:
// 2 is a 2-byte integer and -8 an 8-byte double. The value class is 2 for the former and 3 for the
// latter.
struct TypeCase {
  std::int32_t sample_type;
  std::int16_t data_type, bytes, value_class;
};

class UifTypeTest : public UifImportTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(UifTypeTest, OldSampleTypesMapToNewDataTypes) {
  const TypeCase& t = GetParam();
  uiftest::Head h;
  h.n_channels = 1;
  h.sample_type = t.sample_type;
  // Four samples and two filler bytes, so the old row is longer than the new line for each sample
  // size.
  h.row_bytes = t.bytes * 4 + 2;
  Bytes old = uiftest::MakeUif(h);
  for (int r = 1; r <= 3; ++r) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(h.row_bytes); ++i) {
      // Fills rows with a byte pattern instead of typed values. The copy is then compared byte by
      // byte, which also catches a changed byte order and avoids comparing floating-point numbers.
      old.u8(uiftest::RowAt(h, 1, r) + i, static_cast<std::uint8_t>(r * 7 + i));
    }
  }
  ASSERT_EQ(Import(old, {Sel(true)}), 0);
  const Bytes b = New();
  EXPECT_EQ(b.get<std::int16_t>(52), t.data_type);
  EXPECT_EQ(b.get<std::int16_t>(54), t.bytes);
  EXPECT_EQ(b.get<std::int16_t>(kiftest::ChanAt(1) + 208), t.value_class);
  // The upper end of the valid range stays 248 for the wider types too.
  EXPECT_EQ(b.get<double>(kiftest::ChanAt(1) + 200), 248.0);
  const std::int32_t data = b.get<std::int32_t>(220), line = b.get<std::int32_t>(224);
  ASSERT_EQ(line, t.bytes * 4);
  for (int r = 1; r <= 3; ++r) {
    for (int i = 0; i < line; ++i) {
      ASSERT_EQ(b.get<std::uint8_t>(data + (r - 1) * line + i), static_cast<std::uint8_t>(r * 7 + i)) << r << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, UifTypeTest,
                         ::testing::Values(TypeCase{1, 1, 1, 2}, TypeCase{2, 3, 2, 2}, TypeCase{4, 5, 4, 2},
                                           TypeCase{-4, 7, 4, 3}, TypeCase{-8, 8, 8, 3}));

struct AxisCase {
  std::string x_name, y_name;
  std::uint8_t coord_kind;
  std::string want_x, want_y;
};

class UifAxisTest : public UifImportTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(UifAxisTest, AxisNamesComeFromTheOldHeaderOrItsCoordinateKind) {
  const AxisCase& a = GetParam();
  uiftest::Head h;
  h.n_channels = 1;
  h.x_name = a.x_name;
  h.y_name = a.y_name;
  h.coord_kind = a.coord_kind;
  ASSERT_EQ(Import(uiftest::MakeUif(h), {Sel(true)}), 0);
  const Bytes b = New();
  EXPECT_EQ(b.textAt(88, 32), a.want_x);
  EXPECT_EQ(b.textAt(120, 32), a.want_y);
}

// The first case shows that leading blanks in the y name do no harm while the x name starts with a
// letter. In the second, names of 16 characters fill their fields with no terminator, and as x
// follows y directly, an unbounded read of y would run into x. The rest fall back on the
// coordinate kind, and an unknown kind, 7, gives empty names.
INSTANTIATE_TEST_SUITE_P(
    Axes, UifAxisTest,
    ::testing::Values(AxisCase{"X-COORD   ", "  Y-COORD", 1, "X-COORD", "Y-COORD"},
                      AxisCase{"ABCDEFGHIJKLMNOP", "QRSTUVWXYZ012345", 0, "ABCDEFGHIJKLMNOP", "QRSTUVWXYZ012345"},
                      AxisCase{"", "North", 0, "Longitude", "Latitude"}, AxisCase{" x", "", 1, "Easting", "Northing"},
                      AxisCase{"", "", 255, "Element", "Line"}, AxisCase{"", "", 7, "", ""}));

// For a scaled channel the divisor is 1 / factor and the scale offset is offset / factor. Factor
// 0.5 and offset 10 give 2 and 20: stored 4 becomes (4 + 20) / 2 = 12, the same as 4 x 0.5 + 10.
struct ScaleCase {
  char flag;
  double factor, offset;
  std::int16_t scaled;
  double scale_offset, scale_divisor;
};

class UifScaleTest : public UifImportTest, public ::testing::WithParamInterface<ScaleCase> {};

// (stored + scale_offset) / scale_divisor gives stored x factor + offset.
TEST_P(UifScaleTest, ScaledChannelsKeepTheirPhysicalValues) {
  const ScaleCase& s = GetParam();
  uiftest::Head h;
  h.n_channels = 1;
  Bytes old = uiftest::MakeUif(h);
  uiftest::PutChan(old, h, 1, {"K", s.factor, s.offset, s.flag, ""});
  ASSERT_EQ(Import(old, {Sel(true)}), 0);
  const Bytes b = New();
  const std::size_t at = kiftest::ChanAt(1);
  EXPECT_EQ(b.get<std::int16_t>(at + 142), s.scaled);
  EXPECT_DOUBLE_EQ(b.get<double>(at + 144), s.scale_offset);
  EXPECT_DOUBLE_EQ(b.get<double>(at + 152), s.scale_divisor);
}

// A negative factor is valid: -4 and 2 give divisor -0.25 and scale offset -0.5, so stored 2
// becomes 1.5 / -0.25 = -6. Without the flag 'S' the factor is ignored, and an unscaled channel
// gets offset 0 and divisor 1.
INSTANTIATE_TEST_SUITE_P(Scales, UifScaleTest,
                         ::testing::Values(ScaleCase{'S', 0.5, 10.0, 1, 20.0, 2.0},
                                           ScaleCase{'S', -4.0, 2.0, 1, -0.5, -0.25},
                                           ScaleCase{'N', 0.5, 10.0, 0, 0.0, 1.0},
                                           // A zero or non-finite factor cannot be inverted.
                                           ScaleCase{'S', 0.0, 10.0, 0, 0.0, 1.0},
                                           ScaleCase{'S', NAN, 10.0, 0, 0.0, 1.0},
                                           ScaleCase{'S', INFINITY, 10.0, 0, 0.0, 1.0}));

struct BadCase {
  const char* what;
  // A plain function pointer, so the lambdas given for it can't capture anything; they get all
  // they work on as arguments.
  void (*change)(uiftest::Head&, Bytes&);
  // Counted from channel 1. Cases whose folder function fills the selection itself pass 0 here.
  int selected;  // how many channels are selected
  int want;
  // The folder's other files (in `dir`) and the selection's tables.
  void (*folder)(const std::string& dir, std::vector<UIF_CHAN_SEL>& sel) = nullptr;
  const char* new_name = "new.ZRB_QIF";
};

// Lets GoogleTest name the case in its messages instead of dumping the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class UifBadTest : public UifImportTest, public ::testing::WithParamInterface<BadCase> {};

// A refused import leaves the folder as it was: the old file, the tables,
// and a new file or database of the new name that was there already.
TEST_P(UifBadTest, BadInputIsRefusedAndLeavesTheFolderAsItWas) {
  const BadCase& c = GetParam();
  uiftest::Head h;
  Bytes old = ThreeChannels(h);
  // Runs on the finished image, so a changed header field contradicts a file that keeps the size
  // and layout of a good one.
  c.change(h, old);
  std::vector<UIF_CHAN_SEL> sel{Sel(c.selected >= 1), Sel(c.selected >= 2), Sel(c.selected >= 3)};
  sel.resize(16, Sel(false));
  kiftest::WriteFile(Path("old.uif"), old);
  // Must come before the snapshot: the files made here belong to the state that the refusal has to
  // preserve.
  if (c.folder != nullptr) c.folder(dir_, sel);
  const auto before = krv_testing::SnapshotFolder(dir_);
  EXPECT_EQ(UIF_2_KIF(Path("old.uif").c_str(), Path(c.new_name).c_str(), sel.data()), c.want) << c.what;
  EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before) << c.what;
}

// For cases with a good old file, where the refusal comes from the selection, the new name or the
// folder.
void NoChange(uiftest::Head&, Bytes&) {}

// Channel 1 takes a table with fields of its own; channel 2 the table
// `second` (written by `make` when given). A new file, empty, and the
// database of its name are there already.
void TablesOverExistingOutput(const std::string& dir, std::vector<UIF_CHAN_SEL>& sel, const char* second,
                              void (*make)(const std::string& path)) {
  // The table of channel 1 is good, so its database could be built before the fault in channel 2
  // is met. The refusal must then still leave nothing of it behind.
  WriteTable(dir + "/a.dbf", true);
  if (make != nullptr) make(dir + "/" + second);
  sel[0] = Sel(true, "A", dir + "/a.dbf");
  sel[1] = Sel(true, "B", dir + "/" + second);
  krv_testing::WriteBytes(dir + "/new.ZRB_QIF", "");
  // This is the name the database of channel 1 would take, so its text surviving proves that the
  // file already there was neither replaced nor deleted.
  krv_testing::WriteBytes(dir + "/new.MDB", "the user's database");
}

// The cases expect -6 for header values or selections that can't make an image, -22 for blocks or
// samples that don't lie within the file, -21 for a new file that already has content, and -61 to
// -63 for a dBASE table that can't be used. Block numbers start at 1, which is why comment block 0
// counts as outside the file.
INSTANTIATE_TEST_SUITE_P(
    Bad, UifBadTest,
    ::testing::Values(
        BadCase{"no channel", [](uiftest::Head&, Bytes& b) { b.i32(32, 0); }, 3, -6},
        BadCase{"nothing selected", NoChange, 0, -6},
        BadCase{"unknown sample type", [](uiftest::Head&, Bytes& b) { b.i32(36, 3); }, 3, -6},
        BadCase{"rows shorter than the new ones", [](uiftest::Head&, Bytes& b) { b.i32(12, 3); }, 3, -6},
        BadCase{"no rows", [](uiftest::Head&, Bytes& b) { b.i32(20, 0); }, 3, -6},
        BadCase{"zero cell width", [](uiftest::Head&, Bytes& b) { b.f32(60, 0.0f); }, 3, -6},
        BadCase{"infinite cell height, over an existing empty new file",
                [](uiftest::Head&, Bytes& b) { b.f32(56, INFINITY); }, 3, -6,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>&) {
                  krv_testing::WriteBytes(dir + "/new.ZRB_QIF", "");
                }},
        BadCase{"truncated samples", [](uiftest::Head&, Bytes& b) { b.resize(b.size() - 1); }, 3, -22},
        BadCase{"rows past the end", [](uiftest::Head&, Bytes& b) { b.i32(20, 0x7FFFFFFF); }, 3, -22},
        BadCase{"huge row length", [](uiftest::Head&, Bytes& b) { b.i32(12, 0x7FFFFFFF); }, 3, -22},
        BadCase{"channel count past the end", [](uiftest::Head&, Bytes& b) { b.i32(32, 0x7FFFFFFF); }, 3, -22},
        BadCase{"channel count past the end, blocks in one place",
                [](uiftest::Head&, Bytes& b) {
                  b.i32(32, 0x7FFFFFFF);
                  // With stride 0 all channel blocks fall on the first one, which lies inside the
                  // file. The position of the last block therefore can't expose the count, and it
                  // has to be refused on other grounds.
                  b.i32(188, 0);
                },
                3, -22},
        BadCase{"comment block 0", [](uiftest::Head&, Bytes& b) { b.i32(172, 0); }, 3, -22},
        BadCase{"georeference past the end", [](uiftest::Head&, Bytes& b) { b.i32(180, 0x7FFFFFFF); }, 3, -22},
        BadCase{"negative channel block", [](uiftest::Head&, Bytes& b) { b.i32(184, -1); }, 3, -22},
        BadCase{"channel stride past the end", [](uiftest::Head&, Bytes& b) { b.i32(188, 0x40000000); }, 3, -22},
        BadCase{"short header", [](uiftest::Head&, Bytes& b) { b = Bytes(200); }, 3, -22},
        BadCase{"an existing new file that is not empty", NoChange, 3, -21,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>&) {
                  krv_testing::WriteBytes(dir + "/new.ZRB_QIF", std::string("\x01\x02\x03", 3));
                }},
        BadCase{"a name without '.' where a table has fields of its own", NoChange, 0, -6,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>& sel) {
                  // The database name is formed from the new name by putting MDB after its last
                  // '.', which "noext" doesn't have. The table needs a field of its own, since
                  // without one no database is built.
                  WriteTable(dir + "/a.dbf", true);
                  sel[0] = Sel(true, "A", dir + "/a.dbf");
                },
                "noext"},
        BadCase{"a later channel's table cannot be opened", NoChange, 0, -61,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>& sel) {
                  TablesOverExistingOutput(dir, sel, "absent.dbf", nullptr);
                }},
        BadCase{"a later channel's table has a field past its records", NoChange, 0, -63,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>& sel) {
                  TablesOverExistingOutput(dir, sel, "b.dbf", [](const std::string& path) {
                    WriteTable(path, true);
                    std::vector<unsigned char> b = dbase_test::Bytes(path);
                    // Bytes 10 and 11 of a dBASE header hold the record length, 14 here with the
                    // deletion flag. At 10, NAME, which takes bytes 9 to 13 of the record, runs
                    // past its end.
                    b[10] = 10;  // records of 10 bytes, fields of 13
                    dbase_test::WriteBytes(path, b);
                  });
                }},
        BadCase{"a later channel's table has two fields of one name", NoChange, 0, -62,
                [](const std::string& dir, std::vector<UIF_CHAN_SEL>& sel) {
                  TablesOverExistingOutput(dir, sel, "b.dbf", [](const std::string& path) {
                    using dbase_test::Field;
                    // The names differ only in case, which SQLite doesn't tell apart in column
                    // names, so one table can't hold both.
                    dbase_test::WriteBytes(path, dbase_test::Table({Field("_UGIS_00_", 'N', 4), Field("NAME", 'C', 5),
                                                                    Field("Name", 'C', 5)},
                                                                   {"    7WreckRock "}));
                  });
                }}));

TEST_F(UifImportTest, MissingOldFileMakesNothing) {
  std::vector<UIF_CHAN_SEL> sel{Sel(true), Sel(true), Sel(true)};
  EXPECT_EQ(UIF_2_KIF(Path("absent.uif").c_str(), Path("new.ZRB_QIF").c_str(), sel.data()), -21);
  // The old file has to be opened before the new one is created, or an empty new file would
  // remain.
  EXPECT_FALSE(Exists(Path("new.ZRB_QIF")));
}

// A cancel, or a write that fails, leaves nothing the call made: no
// database it built, and the new file removed, or emptied again where it
// was there empty. Channels 1 and 3 take tables with fields of their own,
// so that databases are built before the samples are copied. The failing
// write is each write of the call in turn, until the import succeeds, so
// that failures before the first database, between the two and after both
// (the samples, the statistics) are all met.
TEST_F(UifImportTest, ACancelOrAFailedWriteLeavesNothingItMade) {
  kiftest::WriteFile(Path("old.uif"), ThreeChannels(uiftest::Head{}));
  WriteTable(Path("a.dbf"), true);
  WriteTable(Path("c.dbf"), true);
  std::vector<UIF_CHAN_SEL> sel{Sel(true, "A", Path("a.dbf")), Sel(true, "B"), Sel(true, "C", Path("c.dbf"))};
  const auto import = [&] { return UIF_2_KIF(Path("old.uif").c_str(), Path("new.ZRB_QIF").c_str(), sel.data()); };
  for (const kiftest::GiveUpCase& c : kiftest::kGiveUpCases) {
    SCOPED_TRACE(c.what);
    // The run that succeeds at the end of a case leaves its output behind, and a new file with
    // content would make the next import return -21 before it wrote anything.
    for (const char* name : {"new.ZRB_QIF", "new.MDB", "new_3.MDB"}) std::remove(Path(name).c_str());
    if (c.existing) krv_testing::WriteBytes(Path("new.ZRB_QIF"), "");
    // Taken after the empty new file is put in place, so that for those cases "as before" means
    // present and empty, not absent.
    const auto before = krv_testing::SnapshotFolder(dir_);
    if (c.cancel) {
      GIS_Escape(1);
      EXPECT_EQ(import(), -2);
      // Cleared at once, as the cases that follow need imports that run until a write fails.
      GIS_Escape(0);
      EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
      continue;
    }
    EXPECT_FALSE(kiftest::FailEachWriteInTurn(dir_, before, import).empty());
    // The import that went through built both databases.
    EXPECT_TRUE(Exists(Path("new.MDB")));
    // The suffix is the number of the new channel, not a count of databases: channel 2 has no
    // table, yet channel 3 still gets "_3".
    EXPECT_TRUE(Exists(Path("new_3.MDB")));
  }
}

// Link databases from dBASE tables.
class UifTableTest : public UifImportTest {
 protected:
  std::string Table(const std::string& name, bool user) {
    WriteTable(Path(name), user);
    return Path(name);
  }
};

TEST_F(UifTableTest, EachChannelWithATableGetsItsOwnDatabase) {
  const std::string a = Table("a.dbf", true), s = Table("s.dbf", false), c = Table("c.dbf", true);
  // The middle table has only the key and a system field. The new name has two dots, to show that
  // just the last part is cut off for the database names.
  ASSERT_EQ(Import(ThreeChannels(uiftest::Head{}), {Sel(true, "A", a), Sel(true, "S", s), Sel(true, "C", c)},
                   "survey.v1.ZRB_QIF"),
            0);
  const Bytes b = kiftest::ReadFile(Path("survey.v1.ZRB_QIF"));
  struct Want {
    std::string database, table;
    std::uint8_t has_database;
  };
  // Channel 2 still records the names its database would have, but with the flag at 0 and no file
  // on disk.
  const Want want[] = {{"survey.v1.MDB", "survey.v1", 1}, {"survey.v1_2.MDB", "survey.v1_2", 0},
                       {"survey.v1_3.MDB", "survey.v1_3", 1}};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const Want& w = want[k - 1];
    const std::size_t at = kiftest::ChanAt(k);
    EXPECT_EQ(b.get<std::uint8_t>(at + 133), w.has_database);
    // A channel with a table gets value class 0, even where no database was built; the same 8-bit
    // samples without a table get 2.
    EXPECT_EQ(b.get<std::int16_t>(at + 208), 0);
    EXPECT_EQ(b.textAt(at + 2048, 256), Path(w.database));
    EXPECT_EQ(b.textAt(at + 2048 + 256, 128), w.table);
    EXPECT_EQ(b.get<std::int32_t>(at + 2048 + 508), 1);
    EXPECT_EQ(b.textAt(at + 1792, 256), "");
    EXPECT_EQ(Exists(Path(w.database)), w.has_database == 1);
    if (w.has_database == 1) {
      // The deleted record 8 is left out, the dBASE key becomes ZRB_LINK, and NAME loses its
      // padding. The table name is quoted because it contains a dot, which SQL would otherwise
      // read as a separator.
      EXPECT_EQ(dao_test::SqliteRows(Path(w.database), "SELECT NAME, ZRB_LINK FROM \"" + w.table + "\""),
                (std::vector<std::string>{"Wreck|7", "Rock|9"}));
    }
  }
}

}  // namespace
