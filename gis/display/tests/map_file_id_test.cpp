// Map file identification: each kind of file with its header, label file
// and georeference checks, the entry filled from the headers, and the
// re-check of an existing entry.
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gis/display/gis_layers.h"
#include "gis/display/map_file_id.h"
#include "gis/display/tests/layer_fixtures.h"

namespace {

using layertest::Bytes;
using layertest::KifSpec;
using layertest::QafSpec;
using layertest::VectorSpec;

// Gives each test a folder and a GIS through the base fixture, plus one reference image that a
// test changes a field at a time. Tests take Kif16(), alter what they need, write it to kif_ and
// pass that path to GIS_File_Check, so a changed result can be traced to the altered field.
class MapFileId : public layertest::GisTest {
 protected:
  // A 16-bit KIF channel with every header field that reaches the entry.
  KifSpec Kif16() const {
    // The values are picked so that mix-ups show: columns and rows start at different numbers, and
    // the cell is 2 wide but 3 high. The valid range spans exactly 254, which gives a display
    // scale of 1.
    KifSpec s;
    s.head.first_col = 2, s.head.last_col = 5, s.head.first_row = 3, s.head.last_row = 6;
    s.head.origin_x = 100, s.head.origin_y = 200, s.head.cell_x = 2, s.head.cell_y = 3;
    s.head.data_type = 4, s.head.bytes_per_sample = 2;
    s.chan.title = "Elevation";
    s.chan.data_type = 4, s.chan.bytes_per_sample = 2;
    s.chan.valid_min = -127, s.chan.valid_max = 127;
    // Header flags that should surface in the entry: has_database becomes linked, while has_label
    // stays unset here because setting it makes the check look for a label file.
    s.chan.has_database = 1;
    s.unit_name = "metres";
    // The class has a non-zero high byte, so the test can tell that only the low byte, 3, reaches
    // the entry. With scaled equal to 1 the offset and divisor are carried over.
    s.value_class = 0x0103, s.decimals = 2, s.scaled = 1, s.scale_offset = 0.5, s.scale_divisor = 4;
    return s;
  }
  void SetUp() override {
    layertest::GisTest::SetUp();
    // The extension is in lower case on purpose. Other tests use ".ZRB_QIF", so together they show
    // that the kind is found whatever the case of the letters.
    kif_ = Path("depth.zrb_qif");
  }
  std::string kif_;
};

TEST_F(MapFileId, KifEntryComesFromItsHeaders) {
  layertest::WriteKif(kif_, Kif16());
  GIS_ENTRY e;
  GEO_REC geo;
  ASSERT_EQ(GIS_File_Check(&e, &geo, kif_.c_str(), 1), 0);
  EXPECT_EQ(e.type, 'I');
  EXPECT_STREQ(e.name, "Elevation");
  EXPECT_STREQ(e.path, kif_.c_str());
  EXPECT_EQ(e.channel, 1);
  // Cell edges around the stored columns 2..5 and rows 3..6.
  EXPECT_EQ(e.xmin, 103.0);
  // The origin is the centre of cell 0, and the edges lie half a cell outside the outer centres:
  // 100 + 5 x 2 + 1 = 111 here. Rows count downwards, so ymax comes from the first row, 200 - 3 x
  // 3 + 1.5 = 192.5, and ymin from the last, 200 - 6 x 3 - 1.5 = 180.5.
  EXPECT_EQ(e.xmax, 111.0);
  EXPECT_EQ(e.ymin, 180.5);
  EXPECT_EQ(e.ymax, 192.5);
  EXPECT_EQ(e.cell_x, 2.0);
  EXPECT_EQ(e.cell_y, 3.0);
  EXPECT_EQ(e.valid_min, -127.0);
  EXPECT_EQ(e.valid_max, 127.0);
  EXPECT_STREQ(e.unit_name, "metres");
  EXPECT_EQ(e.unit_type, 255);
  EXPECT_EQ(e.value_class, 3);  // low bytes
  EXPECT_EQ(e.decimals, 2);
  EXPECT_EQ(e.linked, 1);
  EXPECT_EQ(e.labels, 0);
  EXPECT_EQ(e.scaled, 1);
  EXPECT_EQ(e.value_offset, 0.5);
  EXPECT_EQ(e.value_factor, 4.0);
  // Display scaling maps the valid range onto 254 steps: the offset is valid_min and the scale is
  // (127 - -127) / 254 = 1.
  EXPECT_EQ(e.display_offset, -127.0);
  EXPECT_EQ(e.display_scale, 1.0);
  // The record must arrive byte for byte, all 512 bytes, and not just the fields the check looks
  // at.
  EXPECT_EQ(std::memcmp(&geo, layertest::GeoBytes(7).data().data(), 512), 0);
}

TEST_F(MapFileId, DisplayScalingByDataTypeAndValidRange) {
  // Columns are the sample type and size, the valid range and the scaled flag, then the four
  // expected results. In the last row the range -254..254 gives a scale of 508 / 254 = 2, and
  // scaled = 2 leaves the value offset and factor at 0 and 1 although the file holds 0.5 and 4.
  struct Case {
    std::int16_t data_type, bytes;
    double vmin, vmax;
    std::int16_t scaled;
    double display_offset, display_scale, value_offset, value_factor;
  } cases[] = {
      {1, 1, 10, 200, 0, 0, 1, 0, 1},      // 8-bit unsigned: always 0 and 1
      {3, 2, 5, 5, 0, 5, 0, 0, 1},         // empty range: scale 0
      {7, 4, -254, 254, 2, -254, 2, 0, 1}, // scaled other than 1: not applied
  };
  for (const Case& c : cases) {
    KifSpec s = Kif16();
    // The file header and the channel header both carry the sample type and size, so they are
    // changed together to keep the file consistent.
    s.head.data_type = s.chan.data_type = c.data_type;
    s.head.bytes_per_sample = s.chan.bytes_per_sample = c.bytes;
    s.chan.valid_min = c.vmin, s.chan.valid_max = c.vmax;
    s.scaled = c.scaled;
    layertest::WriteKif(kif_, s);
    GIS_ENTRY e;
    ASSERT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), 0) << c.data_type;
    EXPECT_EQ(e.display_offset, c.display_offset) << c.data_type;
    EXPECT_EQ(e.display_scale, c.display_scale) << c.data_type;
    EXPECT_EQ(e.value_offset, c.value_offset) << c.data_type;
    EXPECT_EQ(e.value_factor, c.value_factor) << c.data_type;
  }
}

TEST_F(MapFileId, QafVectorSetAndDataLog) {
  QafSpec q;
  // A range of 257 - 3 = 254 gives a display scale of 1 with a non-zero offset, the same rule as
  // for KIF images.
  q.valid_min = 3, q.valid_max = 257;
  layertest::WriteQaf(Path("old.QAF"), q);
  GIS_ENTRY e;
  ASSERT_EQ(GIS_File_Check(&e, nullptr, Path("old.QAF").c_str(), 1), 0);
  EXPECT_EQ(e.type, 'A');
  EXPECT_STREQ(e.name, "Backscatter");
  EXPECT_STREQ(e.unit_name, "dB");
  EXPECT_EQ(e.xmin, 501.0);
  EXPECT_EQ(e.xmax, 521.0);
  EXPECT_EQ(e.ymin, 900 - 80 - 2.0);
  EXPECT_EQ(e.ymax, 900 - 4 + 2.0);
  EXPECT_EQ(e.linked, 1);
  EXPECT_EQ(e.display_offset, 3.0);
  EXPECT_EQ(e.display_scale, 1.0);

  layertest::WriteVectorSet(Path("roads"), VectorSpec{});
  // Vector sets have no channels: the 5 passed in is accepted, and the entry reports channel 0.
  ASSERT_EQ(GIS_File_Check(&e, nullptr, Path("roads.ZRB_VOB").c_str(), 5), 0);
  EXPECT_EQ(e.type, 'V');
  // The entry of a vector set has an empty name and no cell size, while labels is 1 because the
  // set has its label file.
  EXPECT_STREQ(e.name, "");
  EXPECT_EQ(e.channel, 0);
  EXPECT_EQ(e.xmin, 10.0);
  EXPECT_EQ(e.xmax, 20.0);
  EXPECT_EQ(e.ymin, 30.0);
  EXPECT_EQ(e.ymax, 40.0);
  EXPECT_EQ(e.cell_x, 0.0);
  EXPECT_EQ(e.linked, 1);
  EXPECT_EQ(e.labels, 1);

  // The arguments after the zone are xmin, xmax, ymin and ymax. A null georeference is not needed
  // here: the record is asked for and must carry zone 7.
  layertest::WriteLog(Path("track.ZRB_LOG"), 7, 1, 2, 3, 4);
  GEO_REC geo;
  ASSERT_EQ(GIS_File_Check(&e, &geo, Path("track.ZRB_LOG").c_str(), 1), 0);
  EXPECT_EQ(e.type, 'L');
  EXPECT_EQ(e.xmax, 2.0);
  EXPECT_EQ(e.ymax, 4.0);
  EXPECT_EQ(e.linked, 0);
  EXPECT_EQ(geo.geo_zone, 7);
}

TEST_F(MapFileId, RefusedFilesGiveTheirKindsCodes) {
  // Each row builds its own file just before the check and returns the path. Rows share the test's
  // folder and several overwrite kif_, so a row must write everything it depends on.
  struct Case {
    const char* what;
    std::function<std::string()> make;
    int channel;
    int code;
  };
  // The last digit tells the fault: 1 missing, 2 too short, 3 wrong banner or version, 8 companion
  // file of another set. The digits before it tell the file: 2 KIF, 3 objects, 4 vertices, 5
  // labels, 12 QAF, 13 log. So -48 is a vertex file whose key does not match its objects. Bad
  // arguments, such as an unknown extension or a channel outside 1..n, give -6.
  const Case cases[] = {
      {"no dot", [&] { return Path("nodot"); }, 1, -6},
      {"unknown extension", [&] { return Path("a.txt"); }, 1, -6},
      {"KIF missing", [&] { return Path("gone.ZRB_QIF"); }, 1, -21},
      {"KIF short", [&] { kiftest::WriteFile(kif_, Bytes(100)); return kif_; }, 1, -22},
      {"KIF channel 0", [&] { layertest::WriteKif(kif_, Kif16()); return kif_; }, 0, -6},
      {"KIF channel 2 of 1", [&] { layertest::WriteKif(kif_, Kif16()); return kif_; }, 2, -6},
      {"KIF version 3.2", [&] { KifSpec s = Kif16(); s.head.version = "3.2"; layertest::WriteKif(kif_, s); return kif_; }, 1, -23},
      {"KIF label file missing",
       [&] { KifSpec s = Kif16(); s.chan.has_label = 1; s.label_path = Path("none.ZRB_VLB"); layertest::WriteKif(kif_, s); return kif_; }, 1, -51},
      {"KIF label file of another set",
       [&] {
         // The label file exists and is well formed, so only the key 99 differing from the set's
         // own can cause the refusal.
         layertest::WriteVectorSet(Path("lab"), VectorSpec{});
         KifSpec s = Kif16(); s.chan.has_label = 1; s.label_key = 99; s.label_path = Path("lab.ZRB_VLB");
         layertest::WriteKif(kif_, s); return kif_;
       }, 1, -58},
      {"QAF missing", [&] { return Path("gone.qaf"); }, 1, -121},
      {"QAF short", [&] { kiftest::WriteFile(Path("s.QAF"), Bytes(200)); return Path("s.QAF"); }, 1, -122},
      {"QAF version 3.1", [&] { QafSpec q; q.version = "3.1"; layertest::WriteQaf(Path("v.QAF"), q); return Path("v.QAF"); }, 1, -123},
      {"QAF channel 3 of 2", [&] { QafSpec q; q.channels = 2; layertest::WriteQaf(Path("c.QAF"), q); return Path("c.QAF"); }, 3, -6},
      {"objects missing", [&] { return Path("gone.ZRB_VOB"); }, 0, -31},
      {"objects short", [&] { kiftest::WriteFile(Path("s.ZRB_VOB"), Bytes(60)); return Path("s.ZRB_VOB"); }, 0, -32},
      {"objects banner",
       [&] { kiftest::WriteFile(Path("b.ZRB_VOB"), layertest::VectorHead("Kor-V Vector Labels", 1, 3200)); return Path("b.ZRB_VOB"); }, 0, -33},
      {"vertices missing",
       [&] { layertest::WriteVectorSet(Path("v1"), VectorSpec{}); ::unlink(Path("v1.ZRB_VTX").c_str()); return Path("v1.ZRB_VOB"); }, 0, -41},
      {"vertices of another set",
       [&] { VectorSpec v; v.vertex_key = 1; layertest::WriteVectorSet(Path("v2"), v); return Path("v2.ZRB_VOB"); }, 0, -48},
      {"labels missing",
       [&] { VectorSpec v; v.label_file = false; layertest::WriteVectorSet(Path("v3"), v); return Path("v3.ZRB_VOB"); }, 0, -51},
      {"labels of another set",
       [&] { VectorSpec v; v.label_key = 1; layertest::WriteVectorSet(Path("v4"), v); return Path("v4.ZRB_VOB"); }, 0, -58},
      {"log missing", [&] { return Path("gone.ZRB_LOG"); }, 0, -131},
      {"log short", [&] { layertest::WriteLog(Path("s.ZRB_LOG"), 7, 0, 1, 0, 1, 639); return Path("s.ZRB_LOG"); }, 0, -132},
      {"log banner",
       [&] { layertest::WriteLog(Path("b.ZRB_LOG"), 7, 0, 1, 0, 1); Bytes b = kiftest::ReadFile(Path("b.ZRB_LOG")); b.text(0, "QLog99"); kiftest::WriteFile(Path("b.ZRB_LOG"), b); return Path("b.ZRB_LOG"); }, 0, -133},
  };
  for (const Case& c : cases) {
    // make() has to run before the check, since it creates the file as well as naming it.
    const std::string path = c.make();
    GIS_ENTRY e;
    EXPECT_EQ(GIS_File_Check(&e, nullptr, path.c_str(), c.channel), c.code) << c.what;
  }
}

TEST_F(MapFileId, GeoreferenceAgainstAnEmptyAndAFilledGis) {
  KifSpec none = Kif16();
  // A coord_kind of 0 marks a file without a map grid. It passes only while the GIS is empty and
  // the caller asks for no georeference; asking for the record turns the same file into -24.
  none.head.coord_kind = 0;
  layertest::WriteKif(kif_, none);
  GIS_ENTRY e;
  GEO_REC geo;
  EXPECT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), 0);
  // Without a map grid the file lies on the unit grid at the origin, as it
  // is drawn: columns 2-5 and rows 3-6 around cell centres 2..5 and -3..-6.
  EXPECT_EQ(e.xmin, 1.5);
  // Column 5 has its centre at 5 and its edge half a cell on, at 5.5; row 3 has its centre at -3,
  // so ymax is -2.5.
  EXPECT_EQ(e.xmax, 5.5);
  EXPECT_EQ(e.ymax, -2.5);
  EXPECT_EQ(e.ymin, -6.5);
  EXPECT_EQ(e.cell_x, 1.0);
  EXPECT_EQ(e.cell_y, 1.0);
  EXPECT_EQ(GIS_File_Check(&e, &geo, kif_.c_str(), 1), -24);

  // A GIS in zone 7: files of another zone are refused by kind.
  layertest::WriteKif(Path("seven.ZRB_QIF"), Kif16());
  // The first layer fixes the zone that later files must match. The insert returns 1 here, and in
  // the entry check test the second insert returns 2.
  ASSERT_EQ(GIS_Insert("seven", Path("seven.ZRB_QIF").c_str(), 1), 1);
  EXPECT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), -24);  // no record
  KifSpec other = Kif16();
  other.zone = 8;
  layertest::WriteKif(kif_, other);
  EXPECT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), -24);
  QafSpec q;
  q.zone = 8;
  layertest::WriteQaf(Path("q.QAF"), q);
  // A QAF file in the wrong zone shares the KIF code -24, although its other file faults use the
  // -12x codes.
  EXPECT_EQ(GIS_File_Check(&e, nullptr, Path("q.QAF").c_str(), 1), -24);
  VectorSpec v;
  v.zone = 8;
  layertest::WriteVectorSet(Path("v"), v);
  EXPECT_EQ(GIS_File_Check(&e, nullptr, Path("v.ZRB_VOB").c_str(), 0), -34);
  layertest::WriteLog(Path("l.ZRB_LOG"), 8, 0, 1, 0, 1);
  EXPECT_EQ(GIS_File_Check(&e, nullptr, Path("l.ZRB_LOG").c_str(), 0), -134);
  // The same log with only the zone put right is accepted, which shows that the zone alone caused
  // the refusal above.
  layertest::WriteLog(Path("l.ZRB_LOG"), 7, 0, 1, 0, 1);
  EXPECT_EQ(GIS_File_Check(&e, nullptr, Path("l.ZRB_LOG").c_str(), 0), 0);
}

TEST_F(MapFileId, NeedsAGisAndAnEntryBuffer) {
  layertest::WriteKif(kif_, Kif16());
  // The null buffer is tested while a GIS still exists; once it is destroyed the same calls report
  // -14 instead.
  EXPECT_EQ(GIS_File_Check(nullptr, nullptr, kif_.c_str(), 1), -6);
  GIS_Destroy(nullptr);
  GIS_ENTRY e;
  EXPECT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), -14);
  EXPECT_EQ(GIS_Entry_Check(&e, 1, nullptr), -14);
}

TEST_F(MapFileId, Version30ImageIsUpgradedAndReadAgain) {
  KifSpec s = Kif16();
  s.head.version = "3.0";
  s.head.data_type = 1, s.head.bytes_per_sample = 1;
  // The file is assembled by hand because the valid range of version 3.0 sits at other offsets
  // than the ones the usual writer fills.
  Bytes b = kiftest::MakeFile(s.head);
  const std::size_t at = kiftest::ChanAt(1);
  b.text(at + 32, "Depth");
  b.f64(at + 184, 2);  // 3.0 layout: valid range at 184 and 192
  b.f64(at + 192, 9);
  layertest::PutBytes(b, 1280, layertest::GeoBytes(7));
  kiftest::WriteFile(kif_, b);
  GIS_ENTRY e;
  ASSERT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), 0);
  // The upgrade changes the file on disk, so identifying a 3.0 image writes to it; the entry is
  // then filled from the converted header.
  EXPECT_EQ(kiftest::ReadFile(kif_).textAt(16, 8), "3.1");
  EXPECT_STREQ(e.name, "Depth");
  EXPECT_EQ(e.valid_min, 2.0);
  EXPECT_EQ(e.valid_max, 9.0);
}

// Every file that identification opens is closed without having been open
// for writing (inotify tells the two closes apart, also for root).
TEST_F(MapFileId, FilesAreOpenedReadOnly) {
  layertest::WriteKif(kif_, Kif16());
  layertest::WriteVectorSet(Path("roads"), VectorSpec{});
  // The watch starts after the fixtures are written, so their own closes for writing are not
  // counted. Non-blocking mode lets the read loop end once the queue is empty.
  const int fd = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_GE(::inotify_add_watch(fd, dir_.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
  GIS_ENTRY e;
  ASSERT_EQ(GIS_File_Check(&e, nullptr, kif_.c_str(), 1), 0);
  ASSERT_EQ(GIS_File_Check(&e, nullptr, Path("roads.ZRB_VOB").c_str(), 0), 0);
  int reads = 0, writes = 0;
  // Events are read in place through a cast, so the buffer needs the alignment of inotify_event.
  alignas(inotify_event) char buf[8192];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    // Events vary in length: each is followed by len bytes of file name, so the step must include
    // them.
    for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
      const auto* ev = reinterpret_cast<inotify_event*>(p);
      if (ev->mask & IN_CLOSE_WRITE) ++writes;
      if (ev->mask & IN_CLOSE_NOWRITE) ++reads;
    }
  }
  ::close(fd);
  EXPECT_EQ(writes, 0);
  EXPECT_GE(reads, 3);  // image, objects, vertices, labels (equal events in a row merge)
}

TEST_F(MapFileId, EntryCheckRefreshesOrRemovesTheEntry) {
  layertest::WriteKif(kif_, Kif16());
  layertest::WriteVectorSet(Path("roads"), VectorSpec{});
  ASSERT_EQ(GIS_Insert("depth", kif_.c_str(), 1), 1);
  // The second layer is there to show, after the first is removed, that the remaining one moves up
  // to position 1.
  ASSERT_EQ(GIS_Insert("roads", Path("roads.ZRB_VOB").c_str(), 0), 2);

  KifSpec changed = Kif16();
  changed.chan.valid_min = -1000, changed.chan.valid_max = 1000;
  changed.chan.title = "Renamed";
  // Moving the last column from 5 to 1005 stretches xmax from 111 to 100 + 2010 + 1 = 2111, which
  // the entry and the extent of the whole GIS must both follow.
  changed.head.last_col = 1005;
  layertest::WriteKif(kif_, changed);
  GIS_ENTRY fresh;
  // An index of -1 means the layer is looked up by name; a positive index with a null name selects
  // by position.
  ASSERT_EQ(GIS_Entry_Check(&fresh, -1, "depth"), 0);
  GIS_ENTRY e;
  ASSERT_EQ(GIS_Entry_Info_2(-1, "depth", &e), 0);
  EXPECT_STREQ(e.name, "depth");  // the name stays
  EXPECT_EQ(e.valid_max, 1000.0);
  EXPECT_EQ(e.xmax, 100 + 1005 * 2 + 1.0);
  EXPECT_EQ(GIS_Header.xmax, e.xmax);
  // The caller's buffer holds what the file says, title included, whereas the stored layer keeps
  // the name it was inserted under.
  EXPECT_STREQ(fresh.name, "Renamed");

  // A bad argument leaves the entry; a vanished file removes it.
  EXPECT_EQ(GIS_Entry_Check(nullptr, -1, "nothing"), -16);
  // Position 3 lies past the two layers, and gives the same -16 as an unknown name.
  EXPECT_EQ(GIS_Entry_Check(nullptr, 3, nullptr), -16);
  ::unlink(kif_.c_str());
  // The file is gone but the layer is still listed, so this check drops it: the lookup by name
  // then fails.
  EXPECT_EQ(GIS_Entry_Check(nullptr, 1, nullptr), 1);
  EXPECT_EQ(GIS_Entry_Info_2(-1, "depth", &e), -16);
  EXPECT_EQ(GIS_Entry_Info(1, &e), 1);
  EXPECT_STREQ(e.name, "roads");
}

}  // namespace
