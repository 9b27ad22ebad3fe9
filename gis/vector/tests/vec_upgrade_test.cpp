// Conversion of version-1 vector sets: the new files read at literal
// offsets, labels at several angles, the link table, and refusals that
// leave no new file behind.
#include "gis/vector/vec_upgrade.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/vector/tests/dbase_bytes.h"
#include "gis/vector/tests/vec1_bytes.h"
#include "gis/vector/vector_access.h"
#include "platform/dao/tests/sqlite_rows.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;
using kiftest::Exists;
using kiftest::ReadFile;

// An old set: two vertex records, a line with one reversed string and an
// area whose island is the line, three labels of which the second is
// deleted.
struct OldSet {
  Bytes vtx = vec1test::VertexFile(), vob = vec1test::ObjectFile(), vlb = vec1test::LabelFile();
  std::int32_t v1 = 0, v2 = 0, line = 0, area = 0;
  OldSet() {
    // The conversions below still succeed with this byte zeroed, and the new object file is
    // expected to carry its full banner.
    vob.u8(0, 0);
    v1 = vec1test::AddVertices(vtx, {{1, 2}, {3, 4}, {5, 6}});
    // The last argument is the record's state; 0 marks the string deleted. Both objects refer to
    // it all the same, so the conversion has to carry it over.
    v2 = vec1test::AddVertices(vtx, {{7, 8}, {9, 10}}, 0);
    line = vec1test::AddObject(vob, {.id = 5, .type = 2, .colour = 1, .strings = {{v1, 48}, {-v2, 32}}});
    // The island is given by the line's offset in the old file, so the line has to be added first.
    // Line and area share the vertex record v2, reversed in the line and forward in the area.
    area = vec1test::AddObject(vob, {.id = 6, .type = 1, .colour = 9, .strings = {{v2, 32}}, .islands = {line}},
                               76 + 16 + 8);
    vec1test::AddLabel(vlb, {.text = "First"});
    // The deleted label sits between two live ones, so the links between the new records have to
    // close the gap.
    vec1test::AddLabel(vlb, {.text = "gone", .deleted = true});
    vec1test::AddLabel(vlb, {.text = "Third", .colour = 4, .font = 2});
  }
};

class VecUpgradeTest : public kiftest::TempDir {
 protected:
  // The cancel request is shared by the whole process, so it is cleared after each test, even one
  // that ended early on a failed assertion.
  void TearDown() override { GIS_Escape(0); }

  // The three files share a base name. The converter is given the .VOB path alone and finds the
  // vertex and label files beside it.
  void WriteOld(const OldSet& s) {
    kiftest::WriteFile(Path("old.VTX"), s.vtx);
    kiftest::WriteFile(Path("old.VOB"), s.vob);
    kiftest::WriteFile(Path("old.VLB"), s.vlb);
  }
  // Writes the old files afresh on each call, so a test that removes one of them must call
  // VOB1_2_VOB2 directly. The new vertex, label and database names follow from the new object
  // file's name; a null table means no link database.
  int Convert(const OldSet& s, const char* table = nullptr) {
    WriteOld(s);
    return VOB1_2_VOB2(Path("old.VOB").c_str(), Path("new.ZRB_VOB").c_str(), table);
  }
  bool NoNewFiles() const {
    return !Exists(Path("new.ZRB_VOB")) && !Exists(Path("new.ZRB_VTX")) && !Exists(Path("new.ZRB_VLB")) &&
           !Exists(Path("new.MDB"));
  }
};

// Checks the header fields that the vertex, object and label files have in common, among them the
// record count, the offset of the first record and the file's own size at 76. The offset of the
// last record, at 72, differs from file to file and is left to the callers.
void ExpectHeader(const Bytes& b, const char* banner, std::int32_t count, std::int32_t first) {
  EXPECT_EQ(b.textAt(0, 24), banner);
  EXPECT_EQ(b.textAt(24, 8), "i86");
  EXPECT_EQ(b.textAt(32, 8), "2.0");
  EXPECT_EQ(b.get<std::int32_t>(64), count);
  EXPECT_EQ(b.get<std::int32_t>(68), first);
  EXPECT_EQ(b.get<std::int32_t>(76), static_cast<std::int32_t>(b.size()));
  EXPECT_EQ(b.get<std::uint8_t>(80), 2);  // old flag 1 + 1
  EXPECT_EQ(b.get<std::uint8_t>(82), 0x5A);
  EXPECT_EQ(b.get<std::int32_t>(88), 77);
  EXPECT_EQ(b.get<double>(96), 10.0);
  EXPECT_EQ(b.get<double>(120), 80.0);
}

TEST_F(VecUpgradeTest, VerticesAndObjectsKeepTheirGeometryAtNewOffsets) {
  const OldSet s;
  ASSERT_EQ(Convert(s), 0);
  const Bytes vtx = ReadFile(Path("new.ZRB_VTX")), vob = ReadFile(Path("new.ZRB_VOB"));
  ExpectHeader(vtx, "Kor-V Vector Vertices", 2, 640);
  ExpectHeader(vob, "Kor-V Vector Objects", 2, 3200);
  EXPECT_EQ(vob.get<std::int32_t>(40), vtx.get<std::int32_t>(40));  // one set key
  // The last vertex record begins at 736: the first starts at 640 and takes a 48-byte head and
  // three points of 16 bytes.
  EXPECT_EQ(vtx.get<std::int32_t>(72), 640 + 48 + 48);

  // Vertex records: 48-byte heads, the points behind them.
  EXPECT_EQ(vtx.get<std::int32_t>(640), 48 + 48);
  EXPECT_EQ(vtx.get<std::uint8_t>(644), 2);
  EXPECT_EQ(vtx.get<std::uint8_t>(645), 2);
  EXPECT_EQ(vtx.get<std::int32_t>(648), 0);
  EXPECT_EQ(vtx.get<double>(656), 1.0);
  EXPECT_EQ(vtx.get<double>(680), 4.0);
  // The points start at 640 + 48 = 688, so 32 bytes further is the x of the third point, (5, 6).
  EXPECT_EQ(vtx.get<double>(688 + 32), 5.0);
  const std::size_t v2 = 640 + 96;
  EXPECT_EQ(vtx.get<std::int32_t>(v2), 48 + 32);
  EXPECT_EQ(vtx.get<std::uint8_t>(v2 + 4), 0);  // deleted string stays deleted
  // Past the head, 24 bytes lead over the first point and the second x to the second y, from (9,
  // 10).
  EXPECT_EQ(vtx.get<double>(v2 + 48 + 24), 10.0);

  // Names block.
  EXPECT_EQ(vob.textAt(128, 256), Path("new.ZRB_VTX"));
  EXPECT_EQ(vob.textAt(384, 256), Path("new.ZRB_VLB"));
  // No table was given, so the link database has no name here.
  EXPECT_EQ(vob.textAt(640, 256), "");
  EXPECT_EQ(vob.get<std::int32_t>(1148), 1);

  // The line: reversed second string, no islands, no labels.
  const std::size_t line = 3200;
  EXPECT_EQ(vob.get<std::int32_t>(line), 0);
  // An 84-byte head, two string references of 8 bytes, the island count and the label count make
  // 108.
  EXPECT_EQ(vob.get<std::int32_t>(line + 4), 84 + 16 + 4 + 4);
  EXPECT_EQ(vob.get<std::int32_t>(line + 8), 5);
  EXPECT_EQ(vob.get<std::int32_t>(line + 12), 2);
  EXPECT_EQ(vob.get<std::int32_t>(line + 16), 1);
  EXPECT_EQ(vob.get<std::int32_t>(line + 20), 0x0000FF);
  EXPECT_EQ(vob.get<double>(line + 32), 11.0);
  EXPECT_EQ(vob.get<double>(line + 64), 15.5);
  EXPECT_EQ(vob.get<double>(line + 72), 16.5);
  EXPECT_EQ(vob.get<std::int32_t>(line + 80), 2);
  // References are translated from old offsets to new ones: the first string now starts at 640.
  EXPECT_EQ(vob.get<std::int32_t>(line + 84), 640);
  EXPECT_EQ(vob.get<std::int32_t>(line + 88), 48);
  // The minus sign for a reversed string is kept around the translated offset, here -736.
  EXPECT_EQ(vob.get<std::int32_t>(line + 92), -static_cast<std::int32_t>(v2));
  EXPECT_EQ(vob.get<std::int32_t>(line + 96), 32);
  EXPECT_EQ(vob.get<std::int32_t>(line + 100), 0);
  EXPECT_EQ(vob.get<std::int32_t>(line + 104), 0);
  // The area: style 20 for type 1, colour index 9 takes entry 0, island at
  // the line's new offset.
  const std::size_t area = line + 108;
  // Each record opens with the length of the one before it: 0 for the line, which is first, and
  // the line's 108 here.
  EXPECT_EQ(vob.get<std::int32_t>(area), 108);
  // One string reference, the island count, one island offset and the label count follow the
  // 84-byte head, giving 104.
  EXPECT_EQ(vob.get<std::int32_t>(area + 4), 84 + 8 + 4 + 4 + 4);
  EXPECT_EQ(vob.get<std::int32_t>(area + 16), 20);
  EXPECT_EQ(vob.get<std::int32_t>(area + 20), 0);
  EXPECT_EQ(vob.get<std::int32_t>(area + 84), static_cast<std::int32_t>(v2));
  EXPECT_EQ(vob.get<std::int32_t>(area + 92), 1);
  EXPECT_EQ(vob.get<std::int32_t>(area + 96), 3200);
  EXPECT_EQ(vob.get<std::int32_t>(area + 100), 0);
  EXPECT_EQ(vob.get<std::int32_t>(72), static_cast<std::int32_t>(area));
  // The file ends right behind the area's record, with no padding.
  EXPECT_EQ(vob.size(), area + 104);
}

// The set's own reader walks the new set: points in their string order,
// reversed strings reversed, the area's island is the line.
TEST_F(VecUpgradeTest, TheNewSetReadsBackThroughTheSetReader) {
  ASSERT_EQ(Convert(OldSet{}), 0);
  CVector v;
  ASSERT_EQ(v.Open(Path("new.ZRB_VOB").c_str(), 0), 0);
  VV_HEAD head{};
  // Three points are enough for the longest string in the set.
  double pts[3][2] = {};
  // Open already stands on the first object, so no step is needed before reading it.
  EXPECT_EQ(v.GetObjectHeader()->id, 5);
  ASSERT_EQ(v.GetObjectString(0, &head, pts), 3);
  EXPECT_EQ(pts[2][0], 5.0);
  EXPECT_EQ(pts[2][1], 6.0);
  // The record stores (7, 8), (9, 10); the negated reference makes the reader hand them out as (9,
  // 10), (7, 8).
  ASSERT_EQ(v.GetObjectString(1, &head, pts), 2);
  EXPECT_EQ(pts[0][0], 9.0);
  EXPECT_EQ(pts[1][1], 8.0);
  ASSERT_EQ(v.SetNextObject(), 0);
  EXPECT_EQ(v.GetObjectHeader()->id, 6);
  ASSERT_EQ(v.GetNumberOfIslands(), 1);
  ASSERT_EQ(v.SetCurrentIsland(0), 0);
  EXPECT_EQ(v.GetIslandHeader()->id, 5);
  ASSERT_EQ(v.GetIslandString(0, &head, pts), 3);
  EXPECT_EQ(pts[0][0], 1.0);
  // A step to another object returned 0 above; 1 means there is none left.
  EXPECT_EQ(v.SetNextObject(), 1);
  v.Close();
}

TEST_F(VecUpgradeTest, DeletedLabelsAreDroppedAndTheRestConverted) {
  const OldSet s;
  ASSERT_EQ(Convert(s), 0);
  const Bytes vlb = ReadFile(Path("new.ZRB_VLB"));
  ExpectHeader(vlb, "Kor-V Vector Labels", 2, 640);
  // A label takes 122 fixed bytes, its text and a closing zero byte. "First" makes 122 + 5 + 1 =
  // 128, so the second record starts at 768.
  const std::size_t first = 640, second = 640 + 123 + 5;
  EXPECT_EQ(vlb.get<std::int32_t>(72), static_cast<std::int32_t>(second));
  EXPECT_EQ(vlb.get<std::int32_t>(first), 0);
  EXPECT_EQ(vlb.get<std::int32_t>(first + 4), 128);
  EXPECT_EQ(vlb.get<std::int32_t>(second), 128);  // the label written before, not the deleted one
  EXPECT_EQ(vlb.textAt(first + 122, 6), "First");
  EXPECT_EQ(vlb.textAt(second + 122, 6), "Third");
  EXPECT_EQ(vlb.get<std::int32_t>(first + 52), 0xFF0000);
  EXPECT_EQ(vlb.get<std::int32_t>(second + 52), 0xC000C0);
  EXPECT_EQ(vlb.textAt(second + 12, 32), "Brush Script MT");
  EXPECT_EQ(vlb.get<std::uint8_t>(second + 48), 66);
  EXPECT_EQ(vlb.get<double>(second + 88), 1.5);
  EXPECT_EQ(vlb.get<double>(second + 112), 4.5);
  EXPECT_EQ(vlb.get<std::int16_t>(second + 120), 5);
  EXPECT_EQ(vlb.get<float>(second + 60), 5.0f);
}

struct LabelCase {
  std::string text;
  // The cases with bit 0x08 set, which are 8, 0x48 and 0x49, have their anchor moved by half the
  // height; those with 0 keep it.
  std::uint8_t mid;
  std::int16_t font;
  float angle;
  double want_x, want_y;  // anchor after the conversion (height 10 x 1.14)
  std::int32_t want_flags;
  const char* want_font;
  std::uint8_t want_italic;
  // A result of 1 reports that a font was replaced. The new set is still written, so the remaining
  // checks apply to it as well.
  int want_result;
};

class VecLabelTest : public VecUpgradeTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(VecLabelTest, LabelsAreLeftAlignedOnTheirBaseline) {
  const LabelCase& c = GetParam();
  OldSet s;
  // Drops the three labels of the constructor, so the case's own label is the sole record, at 640.
  s.vlb = vec1test::LabelFile();
  vec1test::AddLabel(s.vlb, {.text = c.text, .mid = c.mid, .font = c.font, .angle = c.angle});
  ASSERT_EQ(Convert(s), c.want_result);
  const Bytes vlb = ReadFile(Path("new.ZRB_VLB"));
  EXPECT_EQ(vlb.get<std::int32_t>(640 + 8), c.want_flags);
  EXPECT_EQ(vlb.textAt(640 + 12, 32), c.want_font);
  EXPECT_EQ(vlb.get<std::int16_t>(640 + 44), 400);
  EXPECT_EQ(vlb.get<std::uint8_t>(640 + 46), c.want_italic);
  EXPECT_FLOAT_EQ(vlb.get<float>(640 + 56), c.angle);
  EXPECT_NEAR(vlb.get<double>(640 + 64), 11.4, 1e-12);
  // The shift is 5.7 times (sin, -cos) of the angle: (0, -5.7) at 0 degrees, (5.7, 0) at 90 and
  // about (2.85, -4.94) at 30. The sines and cosines are why a tolerance is used.
  EXPECT_NEAR(vlb.get<double>(640 + 72), c.want_x, 1e-9);
  EXPECT_NEAR(vlb.get<double>(640 + 80), c.want_y, 1e-9);
}

// Flags: old byte 8 (0x03) | 0x88 << 8 | old byte 11 (0x11) << 24. A
// middle-anchored label moves by 5.7 across its direction.
INSTANTIATE_TEST_SUITE_P(
    Labels, VecLabelTest,
    ::testing::Values(LabelCase{"Ab", 0, 0, 0, 100, 200, 0x11008803, "Arial", 0, 0},
                      LabelCase{"Ab", 8, 0, 0, 100, 200 - 5.7, 0x11008803, "Arial", 0, 0},
                      LabelCase{"Ab", 8, 1, 90, 105.7, 200, 0x11008803, "Arial", 1, 0},
                      LabelCase{"Ab", 8, 5, 30, 100 + 2.85, 200 - 5.7 * std::sqrt(3.0) / 2, 0x11008803,
                                "Algerian", 0, 0},
                      LabelCase{"Ab", 0x48, 0, -135, 100 - 5.7 * std::sqrt(0.5), 200 + 5.7 * std::sqrt(0.5),
                                0x11008803, "Arial", 0, 0},
                      // One character with byte 10 exactly 0x48 keeps 0x48.
                      LabelCase{"A", 0x48, 0, 0, 100, 200 - 5.7, 0x11004803, "Arial", 0, 0},
                      LabelCase{"A", 0x49, 0, 0, 100, 200 - 5.7, 0x11008803, "Arial", 0, 0},
                      // Font types without a face of their own take the first.
                      LabelCase{"Ab", 0, 3, 0, 100, 200, 0x11008803, "Arial", 0, 1},
                      LabelCase{"Ab", 0, 4, 0, 100, 200, 0x11008803, "Arial", 0, 1},
                      LabelCase{"Ab", 0, 9, 0, 100, 200, 0x11008803, "Arial", 0, 1},
                      LabelCase{"Ab", 0, -1, 0, 100, 200, 0x11008803, "Arial", 0, 1}));

TEST_F(VecUpgradeTest, TheDbaseTableBecomesTheLinkDatabase) {
  using dbase_test::Field;
  // Each row is a deletion flag, a number four wide and a text five wide. The starred row is
  // deleted and must not appear, although its number 6 is also that of the live row after it.
  dbase_test::WriteBytes(Path("old.dbf"), dbase_test::Table({Field("_UGIS_00_", 'N', 4), Field("NAME", 'C', 5)},
                                                            {"    5Wreck", "*   6Gone ", "    6Rock "}));
  ASSERT_EQ(Convert(OldSet{}, Path("old.dbf").c_str()), 0);
  const Bytes vob = ReadFile(Path("new.ZRB_VOB"));
  EXPECT_EQ(vob.textAt(640, 256), Path("new.MDB"));
  EXPECT_EQ(vob.textAt(896, 128), "new");
  // Ordering by rowid shows the rows as they were inserted. The number column is now ZRB_LINK, and
  // the trailing blank of "Rock " is gone.
  EXPECT_EQ(dao_test::SqliteRows(Path("new.MDB"), "SELECT NAME, ZRB_LINK FROM new ORDER BY rowid"),
            (std::vector<std::string>{"Wreck|5", "Rock|6"}));
  // A table that cannot be read takes the whole new set with it.
  std::remove(Path("new.ZRB_VOB").c_str());
  std::remove(Path("new.ZRB_VTX").c_str());
  std::remove(Path("new.ZRB_VLB").c_str());
  std::remove(Path("new.MDB").c_str());
  EXPECT_EQ(Convert(OldSet{}, Path("absent.dbf").c_str()), -61);
  EXPECT_TRUE(NoNewFiles());
}

struct BadCase {
  const char* what;
  // A plain function pointer is enough, since the lambdas below capture nothing and reach the
  // offsets through the OldSet they are given.
  void (*change)(OldSet&);
  // The code tells which input was refused: -42 the vertex file, -32 the object file, -52 the
  // label file, -6 a reference that matches no record, and -61 to -63 the table.
  int want;
  // The old table given, when there is one: its bytes, none for a table
  // that is not there.
  bool table = false;
  std::vector<unsigned char> (*tableBytes)() = nullptr;
};

class VecBadTest : public VecUpgradeTest, public ::testing::WithParamInterface<BadCase> {};

// A refused conversion leaves the folder as it was: no new file is left,
// and the link database of the new set's name, which a conversion with a
// table replaces, keeps its bytes.
TEST_P(VecBadTest, BadOldSetsLeaveNoNewFiles) {
  const BadCase& c = GetParam();
  OldSet s;
  c.change(s);
  WriteOld(s);
  kiftest::WriteFile(Path("new.MDB"), Bytes(64));
  if (c.tableBytes) dbase_test::WriteBytes(Path("old.dbf"), c.tableBytes());
  // Taken after the old files, the database and the table are written, so that any difference
  // later comes from the conversion.
  const auto before = krv_testing::SnapshotFolder(dir_);
  const std::string table = Path("old.dbf");
  EXPECT_EQ(VOB1_2_VOB2(Path("old.VOB").c_str(), Path("new.ZRB_VOB").c_str(), c.table ? table.c_str() : nullptr),
            c.want)
      << c.what;
  EXPECT_TRUE(krv_testing::SnapshotFolder(dir_) == before) << c.what;
}

// Leaves the set valid, so a refusal in the table cases can come from the table alone.
void Unchanged(OldSet&) {}

// A table of one character field of length 5, changed at `at`.
template <std::size_t At, unsigned char Value>
std::vector<unsigned char> TableWith() {
  // Offset and value are template arguments because BadCase holds a function without parameters;
  // each pair makes a function of its own. Byte 8 is the low byte of the table's header length and
  // byte 10 that of its record length. One flag and five characters need 6 bytes, so a record
  // length of 5 is too short.
  auto b = dbase_test::Table({dbase_test::Field("NAME", 'C', 5)}, {" Rocks"});
  b[At] = Value;
  return b;
}

// 20 bytes cannot hold the 32 bytes at the start of a dBase header.
std::vector<unsigned char> CutTable() { return std::vector<unsigned char>(20, 3); }

// Old vertex records begin at 256 with their length first; old objects and labels begin at 512
// with the length 4 bytes in. Each bad value sits close to its limit or far past it: the 40-byte
// vertex head makes 39 too short, and the counts of 3 and 4 are one more than the records written.
// INT32_MIN is a case of its own, since it has no positive counterpart when a reversed reference
// is negated.
INSTANTIATE_TEST_SUITE_P(
    Bad, VecBadTest,
    ::testing::Values(
        BadCase{"vertex length below its head", [](OldSet& s) { s.vtx.i32(256, 39); }, -42},
        BadCase{"vertex length past the end", [](OldSet& s) { s.vtx.i32(256, 1 << 30); }, -42},
        BadCase{"vertex count past the end", [](OldSet& s) { s.vtx.i32(64, 3); }, -42},
        BadCase{"negative vertex count", [](OldSet& s) { s.vtx.i32(64, -1); }, -42},
        BadCase{"object length below its head", [](OldSet& s) { s.vob.i32(512 + 4, 80); }, -32},
        BadCase{"object length past the end", [](OldSet& s) { s.vob.i32(512 + 4, 1 << 30); }, -32},
        BadCase{"strings beyond the record", [](OldSet& s) { s.vob.i32(512 + 72, 3); }, -32},
        BadCase{"negative string count", [](OldSet& s) { s.vob.i32(512 + 72, -1); }, -32},
        BadCase{"islands beyond the record", [](OldSet& s) { s.vob.i32(512 + 76 + 16, 1); }, -32},
        BadCase{"object count past the end", [](OldSet& s) { s.vob.i32(64, 3); }, -32},
        BadCase{"unknown vertex offset", [](OldSet& s) { s.vob.i32(512 + 76, s.v1 + 8); }, -6},
        BadCase{"smallest vertex offset", [](OldSet& s) { s.vob.i32(512 + 76, INT32_MIN); }, -6},
        BadCase{"unknown island offset", [](OldSet& s) { s.vob.i32(s.area + 76 + 8 + 4, s.line + 4); }, -6},
        BadCase{"label length below its head", [](OldSet& s) { s.vlb.i32(512 + 4, 100); }, -52},
        BadCase{"label text beyond the record", [](OldSet& s) { s.vlb.u8(512 + 104, 200); }, -52},
        BadCase{"label count past the end", [](OldSet& s) { s.vlb.i32(64, 4); }, -52},
        BadCase{"short vertex header", [](OldSet& s) { s.vtx = Bytes(100); }, -42},
        BadCase{"short georeference", [](OldSet& s) { s.vob = Bytes(300); }, -32},
        BadCase{"table that is not there", Unchanged, -61, true},
        BadCase{"table shorter than its header", Unchanged, -62, true, CutTable},
        BadCase{"table header shorter than 32 bytes", Unchanged, -63, true, TableWith<8, 31>},
        BadCase{"table fields longer than its records", Unchanged, -63, true, TableWith<10, 5>},
        BadCase{"table field descriptors past its end", Unchanged, -62, true, TableWith<8, 200>}));

TEST_F(VecUpgradeTest, MissingOldFilesAndExistingNewFiles) {
  const OldSet s;
  ASSERT_EQ(Convert(s), 0);
  const Bytes made = ReadFile(Path("new.ZRB_VTX"));
  // Another conversion into the same set is refused and leaves it as it is.
  EXPECT_EQ(Convert(s), -40);
  EXPECT_EQ(ReadFile(Path("new.ZRB_VTX")).data(), made.data());
  EXPECT_TRUE(Exists(Path("new.ZRB_VOB")) && Exists(Path("new.ZRB_VLB")));
  std::remove(Path("new.ZRB_VTX").c_str());
  // With the new vertex file gone the existing object file is what stops the conversion, and the
  // vertex file must not reappear. Removing the files one at a time brings out -40, -30 and -50 in
  // turn.
  EXPECT_EQ(Convert(s), -30);
  EXPECT_FALSE(Exists(Path("new.ZRB_VTX")));
  EXPECT_TRUE(Exists(Path("new.ZRB_VOB")));
  std::remove(Path("new.ZRB_VOB").c_str());
  EXPECT_EQ(Convert(s), -50);
  EXPECT_FALSE(Exists(Path("new.ZRB_VTX")) || Exists(Path("new.ZRB_VOB")));
  std::remove(Path("new.ZRB_VLB").c_str());

  std::remove(Path("old.VLB").c_str());
  // Called directly, because Convert would write the removed old label file again.
  EXPECT_EQ(VOB1_2_VOB2(Path("old.VOB").c_str(), Path("new.ZRB_VOB").c_str(), nullptr), -51);
  EXPECT_TRUE(NoNewFiles());
  std::remove(Path("old.VTX").c_str());
  // The old label file is still missing too, so -41 also shows that the vertex file is checked
  // first.
  EXPECT_EQ(VOB1_2_VOB2(Path("old.VOB").c_str(), Path("new.ZRB_VOB").c_str(), nullptr), -41);
  EXPECT_TRUE(NoNewFiles());
}

TEST_F(VecUpgradeTest, CancelLeavesNoNewFiles) {
  // Raised before the conversion starts and withdrawn by TearDown.
  GIS_Escape(1);
  EXPECT_EQ(Convert(OldSet{}), -2);
  EXPECT_TRUE(NoNewFiles());
}

}  // namespace
