// The GIS layer list: creating it with and without a project file, the
// stored sub-files (also the older "GIS 2.00" list), inserting, deleting and
// moving entries with their effect on every window's per-entry settings,
// and destroying the GIS.
#include <unistd.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gis/core/proj_file.h"
#include "gis/core/units.h"
#include "gis/display/assets.h"
#include "gis/display/gis_layers.h"
#include "gis/display/map_file_id.h"
#include "gis/display/tests/display_window.h"
#include "gis/display/tests/layer_fixtures.h"
#include "testing/temp_folder.h"

namespace {

using layertest::Bytes;
using layertest::KifSpec;
using layertest::VectorSpec;

// The used size and the bytes of a sub-file of a project file.
Bytes SubFile(const std::string& project, const char* name) {
  // Open's result is checked with EXPECT because gtest's ASSERT macros need a function returning
  // void. A missing or empty sub-file comes back as an empty Bytes, so callers check the size
  // before they read at an offset.
  CProjFile pf;
  EXPECT_GE(pf.Open(project.c_str()), 0);
  const int size = pf.SF_Info(name);
  if (size <= 0) return Bytes();
  Bytes b(static_cast<std::size_t>(size));
  EXPECT_EQ(pf.SF_Read(name, 0, reinterpret_cast<char*>(b.data().data()), size), size);
  return b;
}

// Opening has to create the project when it does not exist yet, as several tests call this right
// after removing the file or in a fresh folder. A failed ASSERT leaves this helper but not the
// calling test. The const_cast is there because SF_Write takes a pointer to non-const char.
void PutSubFile(const std::string& project, const char* name, const Bytes& b) {
  CProjFile pf;
  ASSERT_GE(pf.Open(project.c_str()), 0);
  const int size = static_cast<int>(b.size());
  ASSERT_EQ(pf.SF_New(name, size), 0);
  ASSERT_EQ(pf.SF_Write(name, 0, reinterpret_cast<char*>(const_cast<std::uint8_t*>(b.data().data())), size), size);
}

// The GIS, its entry table and its georeference record are globals shared by the tests. Several
// tests insert without calling GIS_Create first, so the base set-up has to leave an empty GIS
// open; without one GIS_Insert returns -14.
class GisLayers : public layertest::GisTest {
 protected:
  // An image of cells cx x cy covering columns 1..4, rows 1..3.
  std::string Image(const std::string& name, double cx, double cy, double ox = 0) {
    // The extent reaches half a cell beyond the outer cell centres: xmin = ox + 1 * cx - cx / 2
    // and xmax = ox + 4 * cx + cx / 2. With cx = 2 and ox = 50 that gives 51 to 59.
    KifSpec s;
    s.head.cell_x = cx, s.head.cell_y = cy, s.head.origin_x = ox;
    s.chan.title = name;
    const std::string path = Path(name + ".ZRB_QIF");
    layertest::WriteKif(path, s);
    return path;
  }
  // WriteVectorSet gets the path without an extension, while GIS_Insert needs the path of the
  // .ZRB_VOB file, which is what is returned.
  std::string Vectors(const std::string& name, double xmin = 10, double xmax = 20) {
    VectorSpec v;
    v.xmin = xmin, v.xmax = xmax;
    layertest::WriteVectorSet(Path(name), v);
    return Path(name + ".ZRB_VOB");
  }
  // The project is just named here. No file exists until a test creates or saves to it, and
  // EveryOperationNeedsAGis relies on that when it checks that the file is absent.
  void SetUp() override {
    layertest::GisTest::SetUp();
    project_ = Path("map.prj");
  }
  std::string project_;
};

// A null path, an empty one and two that name no usable file all give a GIS held in memory, not an
// error. The loop does not destroy the GIS between rounds, so GIS_Create must also replace one
// that is already open. The result 0 is the number of entries.
TEST_F(GisLayers, CreateWithoutAPathMakesAnEmptyGisInMemory) {
  for (const char* path : {static_cast<const char*>(nullptr), "", "...", ".\x01x"}) {
    EXPECT_EQ(GIS_Create(path), 0);
    EXPECT_EQ(std::memcmp(GIS_Header.banner, "GIS 2.10", 8), 0);
    EXPECT_EQ(GIS_Header.count, 0);
    // A GIS made in memory places its entries at 320, whereas a list made in a project file has
    // them at 64. Offsets into a saved list therefore depend on how the GIS was created.
    EXPECT_EQ(GIS_Header.first_offset, 320);
    EXPECT_EQ(GIS_Header.xmin, 0.0);
    EXPECT_EQ(GIS_Header.cell_x, 1.0);
    EXPECT_EQ(GIS_Header.cell_y, 1.0);
  }
}

// Creating the project reserves room for the whole list at once: 64 bytes of header plus 4096
// entries of 464 bytes is 1900608. The count at offset 8 stays 0, and the offset of the first
// entry is stored at 12.
TEST_F(GisLayers, ANewProjectGainsAFullSizedListAndAZeroRecord) {
  ASSERT_EQ(GIS_Create(project_.c_str()), 0);
  const Bytes gis = SubFile(project_, "GIS");
  ASSERT_EQ(gis.size(), 1900608u);
  EXPECT_EQ(gis.textAt(0, 8), "GIS 2.10");
  EXPECT_EQ(gis.get<std::int32_t>(8), 0);
  EXPECT_EQ(gis.get<std::int32_t>(12), 64);
  const Bytes geo = SubFile(project_, "GEOREC");
  ASSERT_EQ(geo.size(), 512u);
  EXPECT_EQ(geo.data(), std::vector<std::uint8_t>(512, 0));
}

TEST_F(GisLayers, EveryOperationNeedsAGis) {
  GIS_Destroy(nullptr);
  GIS_ENTRY e;
  GIS_INFO info;
  VEC_HEAD head{};
  // The arguments are chosen so that -14 can come from the missing GIS alone: the image to insert
  // is a real file, and the unknown name "a" would otherwise give -16. The lambdas run in the loop
  // below, after GIS_Destroy.
  const std::pair<const char*, std::function<int()>> calls[] = {
      {"Insert", [&] { return GIS_Insert("a", Image("a", 1, 1).c_str(), 1); }},
      {"Delete", [] { return GIS_Delete("a"); }},
      {"Move", [] { return GIS_Entry_Move("a", 0, 0); }},
      {"Info", [&] { return GIS_Entry_Info(1, &e); }},
      {"Info_2", [&] { return GIS_Entry_Info_2(-1, "a", &e); }},
      {"VectorEntry_Update", [&] { return GIS_VectorEntry_Update(&head, 1, nullptr); }},
      {"GIS_Info", [&] { return GIS_Info(&info); }},
      {"GIS_Info_Set", [&] { return GIS_Info_Set(&info); }},
      {"Save", [&] { return GIS_Save(project_.c_str()); }},
  };
  for (const auto& [what, call] : calls) EXPECT_EQ(call(), -14) << what;
  // Saving nothing does not reach the project file.
  EXPECT_NE(::access(project_.c_str(), F_OK), 0);
  // The table is a global array, so its address can be had even while no GIS is open.
  EXPECT_EQ(GIS_Get_Pointer(), GIS_Entry_Table);
}

TEST_F(GisLayers, InsertWidensTheExtentAndKeepsTheSmallestImageCells) {
  // The header keeps the smallest cell size of the images separately for x and y. After cells of 4
  // x 5 and 2 x 6 it holds 2 x 5, which is the size of neither image.
  ASSERT_EQ(GIS_Insert("coarse", Image("coarse", 4, 5).c_str(), 1), 1);
  EXPECT_EQ(GIS_Header.cell_x, 4.0);
  EXPECT_EQ(GIS_Header.cell_y, 5.0);
  EXPECT_EQ(GIS_Header.xmin, 2.0);    // 0 + 1 x 4 - 2
  EXPECT_EQ(GIS_Header.xmax, 18.0);   // 0 + 4 x 4 + 2
  EXPECT_EQ(GIS_GeoRec.geo_zone, 7);  // the first entry's record
  // The origin of 50 puts this image at 51 to 59, so xmax grows to 50 + 4 * 2 + 1 = 59 while xmin
  // stays at 2.
  ASSERT_EQ(GIS_Insert("fine", Image("fine", 2, 6, 50).c_str(), 1), 2);
  EXPECT_EQ(GIS_Header.cell_x, 2.0);
  EXPECT_EQ(GIS_Header.cell_y, 5.0);
  EXPECT_EQ(GIS_Header.xmax, 59.0);
  // A vector set widens the extent but has no say in the cell size.
  ASSERT_EQ(GIS_Insert("roads", Vectors("roads", -100, 0).c_str(), 0), 3);
  EXPECT_EQ(GIS_Header.cell_x, 2.0);
  EXPECT_EQ(GIS_Header.xmin, -100.0);
  EXPECT_EQ(GIS_Header.count, 3);

  // Names must be unique, whatever file they stand for. The name field has 64 bytes including the
  // terminator, so 64 characters are refused with -6 and 63 still fit. The refused calls, the one
  // with a missing file included, leave the count at 4.
  EXPECT_EQ(GIS_Insert("fine", Image("other", 1, 1).c_str(), 1), -17);
  EXPECT_EQ(GIS_Insert(std::string(64, 'n').c_str(), Image("n", 1, 1).c_str(), 1), -6);
  EXPECT_EQ(GIS_Insert(std::string(63, 'n').c_str(), Image("n", 1, 1).c_str(), 1), 4);
  EXPECT_EQ(GIS_Insert("bad", Path("missing.ZRB_QIF").c_str(), 1), -21);
  EXPECT_EQ(GIS_Header.count, 4);
}

TEST_F(GisLayers, InsertIntoAFullListAndUnitAbbreviation) {
  // The table is filled directly rather than by 4096 inserts. A non-zero type marks a slot as
  // used, and the header's count has to be set by hand to match.
  GIS_ENTRY* table = GIS_Get_Pointer();
  for (int i = 0; i < GIS_MAX_ENTRIES; ++i) {
    table[i].type = 'L';
    std::snprintf(table[i].name, sizeof table[i].name, "log%d", i);
  }
  GIS_Header.count = GIS_MAX_ENTRIES;
  // The search for a duplicate comes before the check for a free slot: in the full list a known
  // name gives -17 and a new one -15.
  EXPECT_EQ(GIS_Insert("log5", Image("x", 1, 1).c_str(), 1), -17);
  EXPECT_EQ(GIS_Insert("one more", Image("x", 1, 1).c_str(), 1), -15);
  GIS_Create(nullptr);

  // The file carries a unit name of its own, but the entry must take the abbreviation that belongs
  // to the unit codes instead.
  KifSpec s;
  s.chan.unit_type = 0, s.unit = 0, s.unit_name = "file text";
  layertest::WriteKif(Path("u.ZRB_QIF"), s);
  ASSERT_EQ(GIS_Insert("u", Path("u.ZRB_QIF").c_str(), 1), 1);
  const char* abbreviation = C_Krv_Units(0, 0, 0, 0, 0).Units();
  ASSERT_NE(abbreviation, nullptr);
  EXPECT_STREQ(GIS_Entry_Table[0].unit_name, abbreviation);
}

// Two ways of numbering meet here. GIS_Entry_Info counts the used entries from 1, so "three" is
// number 2 once "two" is gone. GIS_Entry_Info_2 takes and returns the zero-based slot, where
// "three" is still 2. GIS_Delete returns how many entries are left.
TEST_F(GisLayers, DeleteLeavesAGapThatInfoAndSaveSkip) {
  ASSERT_EQ(GIS_Create(project_.c_str()), 0);
  ASSERT_EQ(GIS_Insert("one", Image("one", 1, 1).c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("two", Image("two", 0.5, 0.5).c_str(), 1), 2);
  ASSERT_EQ(GIS_Insert("three", Vectors("three").c_str(), 0), 3);
  EXPECT_EQ(GIS_Delete("two"), 2);
  EXPECT_EQ(GIS_Delete("two"), -16);
  EXPECT_EQ(GIS_Header.cell_x, 1.0);  // the smallest of the images left
  GIS_ENTRY e;
  EXPECT_EQ(GIS_Entry_Info(2, &e), 2);
  EXPECT_STREQ(e.name, "three");
  EXPECT_EQ(GIS_Entry_Info(3, &e), -16);
  EXPECT_EQ(GIS_Entry_Info(0, &e), -16);
  EXPECT_EQ(GIS_Entry_Info_2(-1, "one", &e), 0);
  EXPECT_EQ(GIS_Entry_Info_2(2, nullptr, &e), 2);

  // Saving closes the gap: "three" goes from slot 2 in memory to the second place in the file, at
  // 64 + 464 = 528. Within a stored entry the type is at 132 and the path at 204, filling the rest
  // of the 464 bytes. Offset 84 of the record holds the zone.
  EXPECT_EQ(GIS_Save(project_.c_str()), 2);
  const Bytes gis = SubFile(project_, "GIS");
  EXPECT_EQ(gis.get<std::int32_t>(8), 2);
  EXPECT_EQ(gis.textAt(64, 64), "one");
  EXPECT_EQ(gis.textAt(64 + 464, 64), "three");
  EXPECT_EQ(gis.get<char>(64 + 464 + 132), 'V');
  EXPECT_EQ(gis.textAt(64 + 464 + 204, 260), Path("three.ZRB_VOB"));
  EXPECT_EQ(SubFile(project_, "GEOREC").get<std::int32_t>(84), 7);

  // No image left: cells 1; no entry left: an empty extent.
  EXPECT_EQ(GIS_Delete("one"), 1);
  EXPECT_EQ(GIS_Header.cell_x, 1.0);
  EXPECT_EQ(GIS_Header.cell_y, 1.0);
  // With no entry left the extent is turned inside out, minimum above maximum. This differs from a
  // newly created GIS, whose xmin is 0, so code that reads the extent has to look at the count
  // first.
  EXPECT_EQ(GIS_Delete("three"), 0);
  EXPECT_EQ(GIS_Header.xmin, DBL_MAX);
  EXPECT_EQ(GIS_Header.xmax, -DBL_MAX);
  EXPECT_EQ(GIS_Header.ymin, DBL_MAX);
  EXPECT_EQ(GIS_Header.ymax, -DBL_MAX);
}

TEST_F(GisLayers, SaveAndReloadThroughTheProjectFile) {
  ASSERT_EQ(GIS_Insert("depth", Image("depth", 2, 2).c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("roads", Vectors("roads").c_str(), 0), 2);
  // Header and entries are copied by value, because GIS_Destroy clears the globals. Destroying
  // with a null path saves nothing, so what is compared after the reload has come from the file.
  const GIS_HEAD head = GIS_Header;
  GIS_ENTRY entries[2] = {GIS_Entry_Table[0], GIS_Entry_Table[1]};
  EXPECT_EQ(GIS_Save(project_.c_str()), 2);
  // Saved from memory: the entries start at 320 and all 4096 fit after it.
  EXPECT_EQ(SubFile(project_, "GIS").size(), 320u + 4096 * 464);
  ASSERT_EQ(GIS_Destroy(nullptr), 0);
  EXPECT_EQ(GIS_Header.count, 0);

  ASSERT_EQ(GIS_Create(project_.c_str()), 2);
  EXPECT_EQ(std::memcmp(&GIS_Header, &head, sizeof head), 0);
  EXPECT_EQ(std::memcmp(&GIS_Entry_Table[0], &entries[0], sizeof entries[0]), 0);
  EXPECT_EQ(std::memcmp(&GIS_Entry_Table[1], &entries[1], sizeof entries[1]), 0);
  EXPECT_EQ(GIS_GeoRec.geo_zone, 7);
  // A list saved full to the last slot fits as well.
  for (int i = 2; i < GIS_MAX_ENTRIES; ++i) {
    // The last slot starts at 320 + 4095 * 464 = 1900400 and ends at 1900864, exactly the size of
    // the sub-file. A sub-file sized for entries starting at 64 would be 256 bytes too short.
    GIS_Entry_Table[i] = entries[1];
    std::snprintf(GIS_Entry_Table[i].name, 64, "copy%d", i);
  }
  GIS_Header.count = GIS_MAX_ENTRIES;
  EXPECT_EQ(GIS_Save(project_.c_str()), GIS_MAX_ENTRIES);
  ASSERT_EQ(GIS_Create(project_.c_str()), GIS_MAX_ENTRIES);
  EXPECT_STREQ(GIS_Entry_Table[4095].name, "copy4095");
}

TEST_F(GisLayers, StoredListsThatAreNotLayerListsAreRefused) {
  struct Case {
    const char* banner;
    std::int32_t count, first_offset;
  } cases[] = {{"GIS 9.99", 0, 64}, {"GIS 2.10", -1, 64}, {"GIS 2.10", 4097, 64}, {"GIS 2.00", 5000, 64},
               {"GIS 2.10", 1, 0}, {"GIS 2.10", 1, 0x7FFFFFF0}};
  for (const Case& c : cases) {
    ::unlink(project_.c_str());
    // There is room for one entry after the header, so in the cases with a count of 1 it is the
    // offset that is refused: 0 lies inside the header, and 0x7FFFFFF0 plus one entry of 464 bytes
    // exceeds a signed 32-bit integer.
    Bytes gis(64 + 464);
    gis.text(0, c.banner);
    gis.i32(8, c.count);
    gis.i32(12, c.first_offset);
    PutSubFile(project_, "GIS", gis);
    EXPECT_EQ(GIS_Create(project_.c_str()), -13) << c.banner << " " << c.count << " " << c.first_offset;
    // A refused GIS_Create leaves no GIS open, not even the one that was there before the call,
    // hence -14 rather than -16.
    GIS_ENTRY e;
    EXPECT_EQ(GIS_Entry_Info(1, &e), -14);
  }
}

// Refused calls leave the project file as it was: everything is read and
// checked before the first write. A record whose projection cannot be set up
// (-8) or that is short (-6) adds no list and grows no older one; a list
// whose entries would start past its sub-file (-13) grows nothing, now or
// when saved; a broken chunk between the record and the list (-12) is met
// before the record is written.
TEST_F(GisLayers, RefusedCallsLeaveTheProjectAsItWas) {
  // The record is complete at its full length and wrong in its projection code alone, which
  // separates the -8 cases from the short record that gives -6.
  Bytes unknown_projection = layertest::GeoBytes(7);
  unknown_projection.i32(80, 2);      // projected
  unknown_projection.i32(92, 99999);  // by no known projection
  Bytes list(64 + 464);
  list.text(0, "GIS 2.10");
  list.i32(12, 64);
  Bytes old_list(64);
  old_list.text(0, "GIS 2.00");
  using Make = std::function<void(const std::string&)>;
  // The list, its entries starting at `first`, beside the record.
  const auto beside = [](Bytes stored, const Bytes& record, std::int32_t first = 64) -> Make {
    // The inner lambda captures the list and the record by value, since it runs long after this
    // call has returned and its parameters are gone.
    stored.i32(12, first);
    return [stored, record](const std::string& project) {
      PutSubFile(project, "GIS", stored);
      PutSubFile(project, "GEOREC", record);
    };
  };
  // The record, a small sub-file whose chunk size is then broken, the list.
  const Make broken_between = [&](const std::string& project) {
    // The order of the three sub-files matters. The record lies before the damaged chunk and can
    // still be reached, while finding the list means walking past the damage. Offset 64 + 40 + 512
    // = 616 skips the file header, the record's chunk header and the record, and so hits the start
    // of X's chunk.
    PutSubFile(project, "GEOREC", layertest::GeoBytes(7));
    PutSubFile(project, "X", Bytes(16));
    PutSubFile(project, "GIS", list);
    std::string bytes = krv_testing::ReadBytes(project);
    std::memset(&bytes[64 + 40 + 512], 0, 4);
    krv_testing::WriteBytes(project, bytes);
  };
  const struct {
    const char* name;
    Make make;
    std::function<int(const char*)> call;
    int result;
  } cases[] = {
      {"create: a record of no known projection, no list yet",
       [&](const std::string& project) { PutSubFile(project, "GEOREC", unknown_projection); }, GIS_Create, -8},
      {"create: a record of no known projection beside its list", beside(list, unknown_projection), GIS_Create,
       -8},
      {"create: a record of no known projection beside an older list", beside(old_list, unknown_projection),
       GIS_Create, -8},
      {"create: a list whose entries start past its sub-file", beside(list, layertest::GeoBytes(7), 100000),
       GIS_Create, -13},
      {"create: an older list whose entries start past its sub-file",
       beside(old_list, layertest::GeoBytes(7), 100000), GIS_Create, -13},
      {"create: a short record, no list yet",
       [&](const std::string& project) { PutSubFile(project, "GEOREC", Bytes(100)); }, GIS_Create, -6},
      {"save: a broken chunk between the record and the list", broken_between, GIS_Save, -12},
      {"destroy: a broken chunk between the record and the list", broken_between, GIS_Destroy, -12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    krv_testing::TempFolder folder;
    const std::string project = folder / "map.prj";
    c.make(project);
    const krv_testing::FolderFiles before = krv_testing::SnapshotFolder(folder.path());
    // GIS_Save and GIS_Destroy need an open GIS to get as far as the project file; without one
    // they would return -14 and 0 and the case would prove nothing. The GIS is in memory, so
    // opening it does not touch the folder.
    ASSERT_EQ(GIS_Create(nullptr), 0);
    EXPECT_EQ(c.call(project.c_str()), c.result);
    // The whole folder is compared, so a stray extra file fails the case as well as a changed
    // project. The message looks the project up with count first, because at would throw if the
    // file had vanished.
    const krv_testing::FolderFiles after = krv_testing::SnapshotFolder(folder.path());
    EXPECT_TRUE(after == before) << "project of " << before.begin()->second.first << " bytes, now "
                                 << (after.count("map.prj") != 0 ? after.at("map.prj").first : 0);
  }
}

// A list in the older layout: 384-byte entries; image entries are refilled
// from their files or dropped when the file is gone.
TEST_F(GisLayers, OldListIsConvertedOnOpenAndRewrittenBySave) {
  KifSpec s;
  s.chan.title = "Depth";
  s.chan.valid_min = 4, s.chan.valid_max = 44;
  layertest::WriteKif(Path("depth.ZRB_QIF"), s);
  const std::string roads = Vectors("roads");

  // Entry i of the older layout starts at 64 + 384 * i, so the third is at 832. Its fields also
  // sit elsewhere than in the 464-byte layout: the type is at 116 instead of 132 and the path at
  // 118 instead of 204.
  Bytes gis(64 + 3 * 384);
  gis.text(0, "GIS 2.00");
  gis.i32(8, 3);
  gis.i32(12, 64);
  gis.f64(16, -5);
  gis.f64(24, 25);
  auto old_entry = [&](int i, const std::string& name, char type, const std::string& path, double xmin) {
    const std::size_t at = 64 + 384 * static_cast<std::size_t>(i);
    gis.text(at, name);
    gis.f64(at + 64, xmin);
    gis.f64(at + 72, xmin + 10);
    gis.f64(at + 80, 1);
    gis.f64(at + 104, 1);
    gis.i32(at + 112, type == 'I' ? 1 : 0);
    gis.put<char>(at + 116, type);
    gis.u8(at + 117, 1);
    gis.text(at + 118, path);
  };
  old_entry(0, "gone", 'I', Path("gone.ZRB_QIF"), 0);
  old_entry(1, "depth", 'I', Path("depth.ZRB_QIF"), 0);
  // The stored xmin of -5 differs from the 10 in the vector file. Finding -5 after the conversion
  // shows that vector entries are carried over from the list and not read again from their files.
  old_entry(2, "roads", 'V', roads, -5);
  PutSubFile(project_, "GIS", gis);
  PutSubFile(project_, "GEOREC", layertest::GeoBytes(7));

  // Two of the three entries remain: "gone" has no file and is dropped, and the others move up in
  // their old order. Fields the older layout lacks, such as valid_max, stay 0 for the vector set.
  ASSERT_EQ(GIS_Create(project_.c_str()), 2);
  EXPECT_EQ(std::memcmp(GIS_Header.banner, "GIS 2.10", 8), 0);
  GIS_ENTRY e;
  ASSERT_EQ(GIS_Entry_Info(1, &e), 1);
  EXPECT_STREQ(e.name, "depth");
  EXPECT_EQ(e.valid_max, 44.0);  // refilled from the file
  ASSERT_EQ(GIS_Entry_Info(2, &e), 2);
  EXPECT_STREQ(e.name, "roads");
  EXPECT_EQ(e.type, 'V');
  EXPECT_EQ(e.xmin, -5.0);
  EXPECT_EQ(e.linked, 1);
  EXPECT_STREQ(e.path, roads.c_str());
  EXPECT_EQ(e.valid_max, 0.0);

  // The sub-file grew to hold every entry but keeps the old list until saved.
  Bytes stored = SubFile(project_, "GIS");
  EXPECT_EQ(stored.size(), 1900608u);
  EXPECT_EQ(stored.textAt(0, 8), "GIS 2.00");
  EXPECT_EQ(GIS_Save(project_.c_str()), 2);
  stored = SubFile(project_, "GIS");
  EXPECT_EQ(stored.textAt(0, 8), "GIS 2.10");
  EXPECT_EQ(stored.textAt(64, 64), "depth");
  EXPECT_EQ(stored.textAt(64 + 464, 64), "roads");
}

TEST_F(GisLayers, MoveReordersEntriesAndEveryWindowsSettings) {
  ImageWindow a(20, 20), b(20, 20);
  GIS_ENTRY* table = GIS_Get_Pointer();
  const char* names[] = {"e0", "e1", "e2", "e3", "e4"};
  for (int i = 0; i < 5; ++i) {
    table[i].type = 'L';
    std::strcpy(table[i].name, names[i]);
    for (IMAGE_CONTEXT* c : {a.ctx(), b.ctx()}) {
      // The values start at 1, so a slot that lost its setting would show up in the shown string
      // as '/' instead of a digit.
      c->entry_shown[i] = static_cast<std::int8_t>(i + 1);
      c->entry_line_width[i] = i + 0.5;
      std::snprintf(c->entry_list_file[i], 13, "%08d.ZRB", i);
    }
  }
  GIS_Header.count = 5;
  auto order = [&] {
    std::string s;
    for (int i = 0; i < 5; ++i) s += table[i].name[1];
    return s;
  };
  auto shown = [](const ImageWindow& w) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += static_cast<char>('0' + w.ctx()->entry_shown[i] - 1);
    return s;
  };

  // A position counts from 1, and 0 also means the front. Moving e0 to 3 puts it in table slot 2,
  // and e1 and e2 each move up by one. The per-entry arrays of both windows must shift in the same
  // way, or a layer would be drawn with its neighbour's settings.
  a.ctx()->redraw = 0;
  EXPECT_EQ(GIS_Entry_Move("e0", 3, 1), 3);
  EXPECT_EQ(order(), "12034");
  EXPECT_EQ(shown(a), "12034");
  EXPECT_EQ(shown(b), "12034");
  EXPECT_EQ(b.ctx()->entry_line_width[2], 0.5);
  EXPECT_STREQ(b.ctx()->entry_list_file[2], "00000000.ZRB");
  EXPECT_EQ(a.ctx()->redraw, 1);

  EXPECT_EQ(GIS_Entry_Move("e4", 0, 0), 0);
  EXPECT_EQ(order(), "41203");
  // Position -1 means behind the last used entry. Here the result is the zero-based slot, 4, while
  // a call with an explicit position returns that position.
  EXPECT_EQ(GIS_Entry_Move("e1", -1, 0), 4);
  EXPECT_EQ(order(), "42031");
  EXPECT_EQ(GIS_Entry_Move("e3", 2, 0), 2);
  EXPECT_EQ(order(), "43201");
  EXPECT_EQ(GIS_Entry_Move("e3", 2, 0), 2);
  EXPECT_EQ(order(), "43201");
  EXPECT_EQ(shown(a), "43201");
  // Behind the last used entry also across a gap; slot 4096 is the last.
  EXPECT_EQ(GIS_Entry_Move("e4", 4096, 0), 4096);
  EXPECT_STREQ(table[4095].name, "e4");
  EXPECT_EQ(a.ctx()->entry_shown[4095], 5);
  // The last slot is already taken by e4, so e3 takes it over and e4 moves down to 4094; nothing
  // is pushed off the end of the table.
  EXPECT_EQ(GIS_Entry_Move("e3", -1, 0), 4095);
  EXPECT_STREQ(table[4095].name, "e3");
  EXPECT_STREQ(table[4094].name, "e4");

  // Positions run from -1 to 4096. For e9 the position is valid, so -16 is about the unknown name.
  EXPECT_EQ(GIS_Entry_Move("e2", 4097, 0), -6);
  EXPECT_EQ(GIS_Entry_Move("e2", -2, 0), -6);
  EXPECT_EQ(GIS_Entry_Move("e9", 0, 0), -16);
}

// A selection list file of the temporary folder for a window's slot.
std::string SelectionList(IMAGE_CONTEXT* ctx, int slot, const char* name) {
  // The window's slot stores the bare file name, which fits its 13 bytes with the terminator, and
  // the folder is worked out from TMPDIR or /tmp. The temporary stream closes at the end of its
  // statement, so the file is complete on return.
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name;
  std::ofstream(path) << "list";
  std::strcpy(ctx->entry_list_file[slot], name);
  ctx->entry_list[slot] = 1;
  return path;
}

TEST_F(GisLayers, DeleteClearsTheSlotInEveryWindowAndRemovesItsSelectionList) {
  ImageWindow a(20, 20), b(20, 20);
  ASSERT_EQ(GIS_Insert("one", Image("one", 1, 1).c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("two", Vectors("two").c_str(), 0), 2);
  // Both slots get non-zero settings, so a zero afterwards in slot 1 proves clearing, and slot 0
  // shows whether the neighbour was touched. The redraw flag is reset last, so that a 1 seen later
  // comes from the delete.
  for (IMAGE_CONTEXT* c : {a.ctx(), b.ctx()}) {
    for (int slot : {0, 1}) {
      c->entry_shown[slot] = 1;
      c->entry_line_style[slot] = 2;
      c->entry_colour[slot] = 0x123456;
      c->entry_line_width[slot] = 3;
      c->entry_fill_style[slot] = 4;
      c->entry_fill_colour[slot] = 5;
      c->entry_symbol[slot] = 6;
      c->entry_labels[slot] = 1;
      c->entry_label_colour[slot] = 7;
    }
    c->redraw = 0;
  }
  // The two windows have differently named lists for the same slot, so each file's removal can be
  // checked by itself. The third list belongs to slot 0 and must survive the delete.
  const std::string list_a = SelectionList(a.ctx(), 1, "5E1EC7A1.ZRB");
  const std::string list_b = SelectionList(b.ctx(), 1, "5E1EC7B1.ZRB");
  const std::string kept = SelectionList(a.ctx(), 0, "5E1EC7A0.ZRB");

  ASSERT_EQ(GIS_Delete("two"), 1);
  for (const ImageWindow* w : {&a, &b}) {
    IMAGE_CONTEXT* c = w->ctx();
    EXPECT_EQ(c->redraw, 1);
    EXPECT_EQ(c->entry_shown[1], 0);
    EXPECT_EQ(c->entry_line_style[1], 0);
    EXPECT_EQ(c->entry_colour[1], 0);
    EXPECT_EQ(c->entry_line_width[1], 0.0);
    EXPECT_EQ(c->entry_fill_style[1], 0);
    EXPECT_EQ(c->entry_fill_colour[1], 0);
    EXPECT_EQ(c->entry_symbol[1], 0);
    EXPECT_EQ(c->entry_labels[1], 0);
    EXPECT_EQ(c->entry_label_colour[1], 0);
    EXPECT_STREQ(c->entry_list_file[1], "");
    EXPECT_EQ(c->entry_list[1], 0);
    EXPECT_EQ(c->entry_colour[0], 0x123456);  // the other slot keeps its settings
  }
  EXPECT_NE(::access(list_a.c_str(), F_OK), 0);
  EXPECT_NE(::access(list_b.c_str(), F_OK), 0);
  EXPECT_EQ(::access(kept.c_str(), F_OK), 0);

  // Closing the window removes its remaining list.
  Image_Destroy(a.hwnd());
  EXPECT_NE(::access(kept.c_str(), F_OK), 0);
}

TEST_F(GisLayers, DestroyResetsEveryWindowAndSavesWhenGivenAPath) {
  ImageWindow w(20, 20);
  ASSERT_EQ(GIS_Insert("one", Image("one", 1, 1).c_str(), 1), 1);
  ASSERT_EQ(Image_Win(w.hwnd(), 0, 10, 0, 10), 0);
  IMAGE_CONTEXT* c = w.ctx();
  c->entry_shown[0] = 1;
  // The test hands this block to the window and does not free it; GIS_Destroy has to leave a null
  // pointer in its place.
  c->draw_data[3] = std::malloc(16);
  c->asset_symbol[5] = 2;
  const std::string list = SelectionList(c, 0, "5E1EC7D0.ZRB");
  ASSERT_EQ(GIS_Asset_Add(9, 1, 2), 0);
  c->redraw = 0;

  // The list has to be written before the table is cleared, as the reload further down finds "one"
  // in the project. Windows stay registered, but their view, layer settings, asset symbols and
  // selection lists are reset, and the assets are dropped too.
  ASSERT_EQ(GIS_Destroy(project_.c_str()), 0);
  EXPECT_EQ(c->hwnd, w.hwnd());  // still registered, with its bitmap
  EXPECT_NE(c->mem_dc, nullptr);
  EXPECT_EQ(c->redraw, 1);
  EXPECT_EQ(c->view_px, 0.0);
  EXPECT_EQ(c->draw_data[3], nullptr);
  EXPECT_EQ(c->entry_shown[0], 0);
  EXPECT_EQ(c->asset_symbol[5], 0);
  EXPECT_NE(::access(list.c_str(), F_OK), 0);
  EXPECT_EQ(Asset_Table.count, 0);
  EXPECT_EQ(GIS_Header.count, 0);
  EXPECT_EQ(GIS_Entry_Table[0].type, 0);

  EXPECT_EQ(GIS_Create(project_.c_str()), 1);
  EXPECT_STREQ(GIS_Entry_Table[0].name, "one");
  // Destroying no GIS does not overwrite the stored one.
  GIS_Destroy(nullptr);
  // With no GIS open the call still succeeds but writes nothing. Had it saved the empty list, the
  // last GIS_Create would return 0 instead of 1.
  EXPECT_EQ(GIS_Destroy(project_.c_str()), 0);
  EXPECT_EQ(GIS_Create(project_.c_str()), 1);
}

TEST_F(GisLayers, InfoAndVectorEntryUpdate) {
  ASSERT_EQ(GIS_Insert("one", Image("one", 2, 3).c_str(), 1), 1);
  ASSERT_EQ(GIS_Insert("roads", Vectors("roads").c_str(), 0), 2);
  ASSERT_EQ(GIS_Asset_Add(77, 0, 0), 0);
  GIS_INFO info;
  EXPECT_EQ(GIS_Info(&info), 2);
  EXPECT_EQ(info.count, 2);
  EXPECT_EQ(info.max_entries, 4096);
  EXPECT_EQ(info.assets, 1);
  EXPECT_EQ(info.max_assets, 64);
  EXPECT_EQ(info.max_windows, 10);
  EXPECT_EQ(std::string(info.proj_name), "Geographic");
  EXPECT_EQ(info.cell_x, 2.0);
  EXPECT_EQ(info.cell_y, 3.0);
  EXPECT_EQ(info.geo.geo_zone, 7);

  VEC_HEAD head{};
  head.xmin = -1000, head.xmax = 1000, head.ymin = -50, head.ymax = 60;
  // The entry is found by name when the slot is -1. The result 0 means success and is not the
  // slot, which is 1 for "roads". The header's extent is widened along with the entry, while the
  // cell size still comes from the image.
  EXPECT_EQ(GIS_VectorEntry_Update(&head, -1, "roads"), 0);
  EXPECT_EQ(GIS_Entry_Table[1].xmin, -1000.0);
  EXPECT_EQ(GIS_Header.xmin, -1000.0);
  EXPECT_EQ(GIS_Header.ymax, 60.0);
  EXPECT_EQ(GIS_Header.cell_x, 2.0);
  EXPECT_EQ(GIS_VectorEntry_Update(&head, 3, nullptr), -16);

  // GIS_Info_Set stores the values as given and does not recompute them from the entries: xmin
  // becomes 1 although "roads" now starts at -1000.
  info.xmin = 1, info.xmax = 2, info.cell_x = 3, info.ymin = 4, info.ymax = 5, info.cell_y = 6;
  info.geo.geo_zone = 31;
  EXPECT_EQ(GIS_Info_Set(&info), 0);
  EXPECT_EQ(GIS_Header.xmin, 1.0);
  EXPECT_EQ(GIS_Header.cell_y, 6.0);
  EXPECT_EQ(GIS_GeoRec.geo_zone, 31);
}

}  // namespace
