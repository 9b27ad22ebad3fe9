// Vector set life cycle: creation byte for byte, header checks of the three
// file kinds, names, re-linking, deletion and block reads.
#include "gis/vector/vec_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/vector/tests/vec_bytes.h"
#include "gis/vector/vector_access.h"
#include "testing/temp_folder.h"

namespace {

using namespace vectest;

// Runs the set-level functions on files in a scratch folder and checks their return codes, the
// completed names and the stored bytes at literal offsets. Utm supplies the projection record and
// NamesFor the caller's names; Create hands both to NEW_VEC, and later calls reopen, relink or
// delete what it wrote. Other tests build headers with EmptyFile and damage one field at a time.
// The codes come in families, -3x for the object file, -4x for the vertex file and -5x for the
// label file: 1 for a file missing or in the way, 2 for reading or size, 3 for a wrong header or
// key.
GEO_REC Utm() {
  GEO_REC geo{};
  std::strcpy(geo.geo_proj_name, "Universal Transverse Mercator");
  std::memcpy(geo.geo_revision, "2.9 ", 4);
  geo.geo_proj_type = 2;
  geo.geo_zone = 31;
  geo.geo_proj_code = 3512;
  geo.datum_code = 47;
  return geo;
}

// The structure starts zeroed and the copy stops one byte short of the field, so the path ends in
// a NUL whatever its length. Database and table names left empty make NEW_VEC choose its defaults.
VEC_NAME NamesFor(const std::string& objectPath) {
  VEC_NAME names{};
  std::strncpy(names.objectPath, objectPath.c_str(), sizeof names.objectPath - 1);
  return names;
}

class VecFileTest : public VecDir {
 protected:
  // Creates the set <dir>/<title> and returns its completed names.
  VEC_NAME Create(const std::string& title) {
    VEC_NAME names = NamesFor(Path(title));
    GEO_REC geo = Utm();
    // EXPECT rather than ASSERT: the ASSERT macros return without a value, which does not compile
    // in a function that returns names. After a failure the caller therefore still runs on.
    EXPECT_EQ(NEW_VEC(&names, &geo, 1.0, 2.0, 3.0, 4.0), 0);
    return names;
  }
};

TEST_F(VecFileTest, NewSetHasTheExactBytesOfThreeEmptyFiles) {
  // The base name below is relative, so the working directory has to be the test folder; the names
  // that come back must be absolute.
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  VEC_NAME names = NamesFor("track");
  GEO_REC geo = Utm();
  ASSERT_EQ(NEW_VEC(&names, &geo, 10.5, 20.5, -3.0, 7.25), 0);

  const std::string base = dir_ + "/track";
  EXPECT_STREQ(names.objectPath, (base + ".ZRB_VOB").c_str());
  EXPECT_STREQ(names.vertexPath, (base + ".ZRB_VTX").c_str());
  EXPECT_STREQ(names.labelPath, (base + ".ZRB_VLB").c_str());
  EXPECT_STREQ(names.databasePath, (base + ".MDB").c_str());
  EXPECT_STREQ(names.tableName, "ZRB_VOB");

  const Bytes vob = ReadFile(base + ".ZRB_VOB");
  const Bytes vtx = ReadFile(base + ".ZRB_VTX");
  const Bytes vlb = ReadFile(base + ".ZRB_VLB");
  // The sizes are asserted first because the checks below read at fixed offsets up to the last
  // byte.
  ASSERT_EQ(vob.size(), 3200u);
  ASSERT_EQ(vtx.size(), 640u);
  ASSERT_EQ(vlb.size(), 640u);

  struct Expect {
    const Bytes* file;
    const char* banner;
    std::int32_t first;
  };
  for (const Expect& e : {Expect{&vob, kObjects, 3200}, Expect{&vtx, kVertices, 640}, Expect{&vlb, kLabels, 640}}) {
    SCOPED_TRACE(e.banner);
    const Bytes& b = *e.file;
    EXPECT_EQ(b.textAt(0, 24), e.banner);
    EXPECT_EQ(b.textAt(24, 8), "i86");
    EXPECT_EQ(b.textAt(32, 8), "2.0");
    EXPECT_EQ(b.get<std::int32_t>(40), vob.get<std::int32_t>(40));  // one key for the set
    EXPECT_EQ(b.get<std::int32_t>(64), 0);
    // Offsets 68, 72 and 76 hold the first record, the last record and the end of the record area.
    // Without records all three meet where the area starts.
    EXPECT_EQ(b.get<std::int32_t>(68), e.first);
    EXPECT_EQ(b.get<std::int32_t>(72), e.first);
    EXPECT_EQ(b.get<std::int32_t>(76), e.first);
    EXPECT_EQ(b.get<std::uint8_t>(80), 2);
    EXPECT_EQ(b.get<std::uint8_t>(81), 0);
    EXPECT_EQ(b.get<double>(96), 10.5);
    EXPECT_EQ(b.get<double>(104), 20.5);
    EXPECT_EQ(b.get<double>(112), -3.0);
    EXPECT_EQ(b.get<double>(120), 7.25);
    // In the object file the names fill 128 to 1023 and the connect block 1024 to 1151, so the
    // projection record starts at 1152. The other two kinds have no names block: theirs starts at
    // 128, and 128 + 512 = 640 is where their records begin.
    const std::size_t geoAt = e.first == 3200 ? 1152 : 128;
    EXPECT_EQ(std::memcmp(&b.data()[geoAt], &geo, 512), 0);
  }
  const std::int32_t objectOffsets[] = {1664, 1024, 1152, 2688, 512};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(vob.get<std::int32_t>(44 + 4 * i), objectOffsets[i]);
    EXPECT_EQ(vtx.get<std::int32_t>(44 + 4 * i), 0);
  }
  // The next object id: numbering starts at 1, and the vertex and label files leave the field 0.
  EXPECT_EQ(vob.get<std::int32_t>(88), 1);
  EXPECT_EQ(vtx.get<std::int32_t>(88), 0);
  EXPECT_EQ(vlb.get<std::int32_t>(88), 0);

  // Names block, then comment and product blocks of zeros.
  EXPECT_EQ(vob.textAt(128, 256), base + ".ZRB_VTX");
  EXPECT_EQ(vob.textAt(384, 256), base + ".ZRB_VLB");
  EXPECT_EQ(vob.textAt(640, 256), base + ".MDB");
  EXPECT_EQ(vob.textAt(896, 128), "ZRB_VOB");
  // ASSERT ends the test at the first wrong byte instead of reporting hundreds. The two loops
  // leave out 1152 to 1663, the projection record compared above.
  for (std::size_t i = 1024; i < 1152; ++i) ASSERT_EQ(vob.data()[i], 0) << i;
  for (std::size_t i = 1664; i < 3200; ++i) ASSERT_EQ(vob.data()[i], 0) << i;
}

TEST_F(VecFileTest, NewSetKeepsTheCallersLinkNamesAndDropsTheExtension) {
  VEC_NAME names = NamesFor(Path("survey.old"));
  std::strcpy(names.databasePath, "/elsewhere/links.mdb");
  std::strcpy(names.tableName, "Tracks");
  std::strcpy(names.connect, "ODBC;DSN=x");
  GEO_REC geo = Utm();
  ASSERT_EQ(NEW_VEC(&names, &geo, 0, 0, 0, 0), 0);
  // ".old" is replaced, not extended: the result is survey.ZRB_VOB and not survey.old.ZRB_VOB.
  EXPECT_STREQ(names.objectPath, Path("survey.ZRB_VOB").c_str());
  const Bytes vob = ReadFile(Path("survey.ZRB_VOB"));
  EXPECT_EQ(vob.textAt(640, 256), "/elsewhere/links.mdb");
  EXPECT_EQ(vob.textAt(896, 128), "Tracks");
  EXPECT_EQ(vob.textAt(1024, 124), "ODBC;DSN=x");
}

TEST_F(VecFileTest, NewSetOverAnEmptyObjectFileIsAllowed) {
  // A file of length 0 counts as free for the object file alone; an empty vertex file is refused
  // with -41 in the refusal cases below.
  WriteFile(Path("t.ZRB_VOB"), Bytes());
  Create("t");
  EXPECT_EQ(FileSize(Path("t.ZRB_VOB")), 3200);
}

// A set that cannot be made is refused before anything is written: every
// file that was there stays as it was (an empty object file included), and
// none is made.
TEST_F(VecFileTest, NewSetRefusalsLeaveEveryFileAsItWas) {
  GEO_REC geo = Utm();
  struct File {
    const char* extension;
    std::size_t length;
  };
  const struct {
    const char* title;
    std::vector<File> there;
    int code;
  } cases[] = {
      {"object_not_empty", {{".ZRB_VOB", 5}}, -31},
      {"vertex_in_the_way", {{".ZRB_VTX", 5}}, -41},
      {"label_in_the_way", {{".ZRB_VLB", 5}}, -51},
      {"empty_object_and_vertex", {{".ZRB_VOB", 0}, {".ZRB_VTX", 5}}, -41},
      {"empty_object_and_label", {{".ZRB_VOB", 0}, {".ZRB_VLB", 5}}, -51},
      {"empty_object_and_empty_vertex", {{".ZRB_VOB", 0}, {".ZRB_VTX", 0}}, -41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (const File& f : c.there) WriteFile(Path(std::string(c.title) + f.extension), Bytes(f.length));
    // The snapshot is taken after this case's files are laid out, so it also covers what earlier
    // cases left in the shared folder. Distinct titles keep the cases from blocking one another.
    const auto before = krv_testing::SnapshotFolder(dir_);
    VEC_NAME names = NamesFor(Path(c.title));
    EXPECT_EQ(NEW_VEC(&names, &geo, 0, 0, 0, 0), c.code);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
}

TEST_F(VecFileTest, NewSetRefusesABasePathTooLongForTheNames) {
  GEO_REC geo = Utm();
  // Base + ".ZRB_VOB" must leave room for the NUL of a 256-byte field.
  const std::size_t fits = 255 - 8 - dir_.size() - 1;
  VEC_NAME ok = NamesFor(Path(std::string(fits, 'n')));
  EXPECT_EQ(NEW_VEC(&ok, &geo, 0, 0, 0, 0), 0);
  // Folder, slash, title and the 8-character extension add up to exactly 255. With a folder path
  // of 20 characters the title has 226: 20 + 1 + 226 + 8 = 255.
  EXPECT_EQ(std::strlen(ok.objectPath), 255u);

  const std::string longTitle(fits + 1, 'm');
  // This base is 248 characters long and still fits the field uncut, so the refusal comes from
  // adding the extension, not from NamesFor shortening the path.
  VEC_NAME tooLong = NamesFor(Path(longTitle));
  EXPECT_EQ(NEW_VEC(&tooLong, &geo, 0, 0, 0, 0), -6);
  EXPECT_FALSE(Exists(Path(longTitle + ".ZRB_VOB")));
  EXPECT_FALSE(Exists(Path(longTitle + ".ZRB_VTX")));
}

TEST_F(VecFileTest, OpenChecksTheHeaderOfEachKind) {
  WriteFile(Path("o"), EmptyFile(kObjects, 7));
  WriteFile(Path("v"), EmptyFile(kVertices, 7));
  WriteFile(Path("l"), EmptyFile(kLabels, 7));
  // One byte less than the 128-byte header, which must give the size code (base - 1) before any
  // banner is compared.
  WriteFile(Path("short"), Bytes(127));
  Bytes v1 = EmptyFile(kObjects, 7);
  v1.text(32, "1.0");
  WriteFile(Path("v1"), v1);
  Bytes v20x = EmptyFile(kObjects, 7);
  // A comparison of just the first three characters would accept this version; the character
  // behind "2.0" has to count too.
  v20x.text(32, "2.0x");
  WriteFile(Path("v20x"), v20x);
  Bytes noCpu = EmptyFile(kObjects, 7);
  noCpu.text(24, "x86");
  WriteFile(Path("cpu"), noCpu);

  using OpenFn = int (*)(const char*, int);
  struct Kind {
    OpenFn open;
    const char* good;
    int base;  // -31, -41, -51
  };
  // The three open functions share one scheme, so a single base value gives all codes: for
  // vertices -41 is missing, -42 too short and -43 the wrong kind of file.
  for (const Kind& k : {Kind{VOB_OPEN, "o", -31}, Kind{VTX_OPEN, "v", -41}, Kind{VLB_OPEN, "l", -51}}) {
    SCOPED_TRACE(k.base);
    for (int write : {0, 1}) {
      const int fd = k.open(Path(k.good).c_str(), write);
      EXPECT_GE(fd, 0);
      EXPECT_EQ(VOB_CLOSE(fd), 0);
    }
    EXPECT_EQ(k.open(Path("missing").c_str(), 0), k.base);
    EXPECT_EQ(k.open(Path("short").c_str(), 0), k.base - 1);
    for (const char* wrong : {"o", "v", "l"}) {
      if (std::strcmp(wrong, k.good) != 0) {
        EXPECT_EQ(k.open(Path(wrong).c_str(), 0), k.base - 2) << wrong;
      }
    }
  }
  for (const char* wrong : {"v1", "v20x", "cpu"}) EXPECT_EQ(VOB_OPEN(Path(wrong).c_str(), 1), -33) << wrong;
  // Closing the descriptor of a failed open is harmless and reports success.
  EXPECT_EQ(VOB_CLOSE(-1), 0);
}

// Walks and appends are bounded by a header's record area, so it must lie
// in the file (its `end` at most the file's length) and have room for the
// records it counts before anything is read, sized or written by it. Files
// that do not are refused with the kind's I/O code.
TEST_F(VecFileTest, RecordAreaMustLieInTheFileAndHoldItsCount) {
  using OpenFn = int (*)(const char*, int);
  struct Kind {
    OpenFn open;
    const char* banner;
    int io;  // -32, -42, -52
  };
  for (const Kind& k : {Kind{VOB_OPEN, kObjects, -32}, Kind{VTX_OPEN, kVertices, -42}, Kind{VLB_OPEN, kLabels, -52}}) {
    SCOPED_TRACE(k.banner);
    Bytes b = EmptyFile(k.banner, 7);
    const auto length = static_cast<std::int32_t>(b.size());
    WriteFile(Path("f"), b);
    const int fd = k.open(Path("f").c_str(), 0);
    EXPECT_GE(fd, 0) << "an area ending at the end of the file";
    EXPECT_EQ(VOB_CLOSE(fd), 0);
    // One byte past the end is the smallest overrun, so together with the accepted case above it
    // pins the limit exactly.
    b.i32(76, length + 1);
    WriteFile(Path("f"), b);
    EXPECT_EQ(k.open(Path("f").c_str(), 1), k.io) << "an area ending past it";
  }

  // A vertex file counting more records than its (empty) area can hold: its
  // string table is not sized by the count.
  TestSet set;
  set.vtx.i32(64, 0x7FFFFFFF);
  const VEC_NAME names = set.Write(dir_);
  CVectorAdd add;
  // Open succeeds, with 1 and not 0, although the vertex header is bad; the count is refused when
  // LoadStringInfo comes to use it.
  ASSERT_EQ(add.Open(names.objectPath, 1), 1);
  EXPECT_EQ(add.LoadStringInfo(), -42);
}

TEST_F(VecFileTest, LabelFileOnItsOwn) {
  GEO_REC geo = Utm();
  int key = 0;
  ASSERT_EQ(VLB_NEW(Path("image.ZRB_VLB").c_str(), &geo, 1, 2, 3, 4, &key), 0);
  const Bytes b = ReadFile(Path("image.ZRB_VLB"));
  ASSERT_EQ(b.size(), 640u);
  EXPECT_EQ(b.textAt(0, 24), kLabels);
  // The key goes back to the caller and must be the one stored in the file.
  EXPECT_EQ(b.get<std::int32_t>(40), key);
  EXPECT_EQ(b.get<std::int32_t>(68), 640);
  EXPECT_EQ(b.get<std::int32_t>(76), 640);
  EXPECT_EQ(b.get<double>(120), 4.0);
  // The file made above is now in the way, so the second call is refused instead of overwriting
  // it.
  EXPECT_EQ(VLB_NEW(Path("image.ZRB_VLB").c_str(), &geo, 1, 2, 3, 4, &key), -51);
}

TEST_F(VecFileTest, NamesOfASetComeFromItsObjectFile) {
  Bytes vob = EmptyFile(kObjects, 7);
  vob.text(128, "/data/x.ZRB_VTX  \r\n");
  vob.text(384, "/data/x.ZRB_VLB\t");
  vob.text(640, "/data/x.MDB ");
  vob.text(896, "Links");
  vob.text(1024, "ODBC;");
  // The connect text has 124 bytes from 1024 on, so the reserved number follows at 1148.
  vob.i32(1148, 99);
  WriteFile(Path("x.ZRB_VOB"), vob);

  VEC_NAME out;
  // The filler makes leftovers visible: a field that VEC_FILES does not write or end with a NUL
  // would show 0x55 bytes.
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(VEC_FILES(&out, (Path("x.ZRB_VOB") + "\n").c_str()), 0);
  EXPECT_STREQ(out.objectPath, Path("x.ZRB_VOB").c_str());
  EXPECT_STREQ(out.vertexPath, "/data/x.ZRB_VTX");
  EXPECT_STREQ(out.labelPath, "/data/x.ZRB_VLB");
  EXPECT_STREQ(out.databasePath, "/data/x.MDB ");  // only the two file names are trimmed
  EXPECT_STREQ(out.tableName, "Links");
  EXPECT_STREQ(out.connect, "ODBC;");
  EXPECT_EQ(out.reserved, 99);

  WriteFile(Path("v.ZRB_VTX"), EmptyFile(kVertices, 7));
  // 600 bytes keep the 128-byte header whole but break off inside the label name (384 to 639). The
  // answer is therefore the I/O code -32 and not the header code -33.
  WriteFile(Path("cut.ZRB_VOB"), Bytes(std::vector<std::uint8_t>(vob.data().begin(), vob.data().begin() + 600)));
  struct Case {
    const char* name;
    int code;
  };
  for (const Case& c : {Case{"none.ZRB_VOB", -31}, Case{"v.ZRB_VTX", -33}, Case{"cut.ZRB_VOB", -32}}) {
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(VEC_FILES(&out, Path(c.name).c_str()), c.code) << c.name;
    // Even on failure the object path is filled in, while the vertex name and the reserved number
    // are cleared rather than left as filler.
    EXPECT_STREQ(out.objectPath, Path(c.name).c_str());
    EXPECT_EQ(out.vertexPath[0], 0);
    EXPECT_EQ(out.reserved, 0);
  }
}

TEST_F(VecFileTest, FindFilesRelinksAMovedSet) {
  VEC_NAME names = Create("old");
  {
    Bytes vob = ReadFile(names.objectPath);
    // The length 8 keeps the NULs in the string. The five letters alone, laid over "ZRB_VOB",
    // would read "LinksOB".
    vob.text(896, std::string("Links\0\0\0", 8));  // over "ZRB_VOB"
    vob.text(1024, "conn");
    WriteFile(names.objectPath, vob);
  }
  for (const char* ext : {".ZRB_VOB", ".ZRB_VTX", ".ZRB_VLB"})
    ASSERT_EQ(std::rename((Path("old") + ext).c_str(), (Path("new") + ext).c_str()), 0);
  // The extension is lower case, unlike the ".MDB" that NEW_VEC writes, and relinking must still
  // find the file and store its name as it is on disk.
  WriteFile(Path("new.mdb"), Bytes(1));
  std::string object = Path("new.ZRB_VOB");

  ASSERT_EQ(VEC_FIND_FILES(object.data(), 0), 0);
  Bytes vob = ReadFile(object);
  EXPECT_EQ(vob.textAt(128, 256), Path("new.ZRB_VTX"));
  EXPECT_EQ(vob.textAt(384, 256), Path("new.ZRB_VLB"));
  EXPECT_EQ(vob.textAt(640, 256), Path("new.mdb"));
  EXPECT_EQ(vob.textAt(896, 128), "Links");
  EXPECT_EQ(vob.textAt(1024, 124), "conn");

  // With a flag the set names no database any more.
  ASSERT_EQ(VEC_FIND_FILES(object.data(), 1), 0);
  vob = ReadFile(object);
  EXPECT_EQ(vob.textAt(640, 256), "");
  EXPECT_EQ(vob.textAt(896, 128), "");
  EXPECT_EQ(vob.textAt(128, 256), Path("new.ZRB_VTX"));
}

TEST_F(VecFileTest, FindFilesRefusesCompanionsOfAnotherSet) {
  VEC_NAME names = Create("s");
  const Bytes before = ReadFile(names.objectPath);
  std::string object = names.objectPath;

  Bytes vtx = ReadFile(names.vertexPath);
  // The key at offset 40 ties the three files together; a difference of 1 already makes the vertex
  // file foreign.
  vtx.i32(40, vtx.get<std::int32_t>(40) + 1);
  WriteFile(names.vertexPath, vtx);
  EXPECT_EQ(VEC_FIND_FILES(object.data(), 0), -43);
  EXPECT_EQ(ReadFile(object).data(), before.data());

  // The vertex key is put back first, because a bad vertex file would be reported before the label
  // file and hide the -53.
  vtx.i32(40, vtx.get<std::int32_t>(40) - 1);
  WriteFile(names.vertexPath, vtx);
  Bytes vlb = ReadFile(names.labelPath);
  vlb.i32(40, vlb.get<std::int32_t>(40) ^ 0x100);
  WriteFile(names.labelPath, vlb);
  EXPECT_EQ(VEC_FIND_FILES(object.data(), 0), -53);
  EXPECT_EQ(ReadFile(object).data(), before.data());

  ASSERT_EQ(std::remove(names.labelPath), 0);
  // When relinking, a missing companion gives the same code as a foreign one, -53 and not the -51
  // of a failed open. With both companions gone the vertex file is named.
  EXPECT_EQ(VEC_FIND_FILES(object.data(), 0), -53);
  std::remove(names.vertexPath);
  EXPECT_EQ(VEC_FIND_FILES(object.data(), 0), -43);
  std::string missing = Path("none.ZRB_VOB");
  EXPECT_EQ(VEC_FIND_FILES(missing.data(), 0), -31);
}

TEST_F(VecFileTest, DeleteRemovesTheSetAndReportsAMissingDatabase) {
  EXPECT_EQ(VEC_DEL(Path("none.ZRB_VOB").c_str()), 0);

  // No database: the three files go, the missing database is reported.
  VEC_NAME a = Create("a");
  EXPECT_EQ(VEC_DEL(a.objectPath), -62);
  EXPECT_FALSE(Exists(a.objectPath) || Exists(a.vertexPath) || Exists(a.labelPath));

  VEC_NAME b = Create("b");
  // Create returned the completed names, so this is the database path stored in the set, the one
  // VEC_DEL will look for.
  WriteFile(b.databasePath, Bytes(1));
  EXPECT_EQ(VEC_DEL(b.objectPath), 0);
  EXPECT_FALSE(Exists(b.objectPath) || Exists(b.labelPath) || Exists(b.databasePath));

  // A database named by a connect string is not the set's to remove.
  VEC_NAME c = NamesFor(Path("c"));
  // The connect string has to be set before NEW_VEC stores it: VEC_DEL is given a path and learns
  // from the object file that the database is shared.
  std::strcpy(c.connect, "ODBC;");
  std::strcpy(c.databasePath, Path("shared.mdb").c_str());
  GEO_REC geo = Utm();
  ASSERT_EQ(NEW_VEC(&c, &geo, 0, 0, 0, 0), 0);
  WriteFile(Path("shared.mdb"), Bytes(1));
  EXPECT_EQ(VEC_DEL(c.objectPath), 0);
  EXPECT_TRUE(Exists(Path("shared.mdb")));

  // A vertex file already gone.
  VEC_NAME d = Create("d");
  std::remove(d.vertexPath);
  EXPECT_EQ(VEC_DEL(d.objectPath), -42);
}

TEST_F(VecFileTest, BlockReadPutsThePositionBack) {
  VEC_NAME names = Create("r");
  const int fd = VTX_OPEN(names.vertexPath, 0);
  ASSERT_GE(fd, 0);
  // An odd position that no read below would leave behind by itself, so finding 17 again shows
  // that it was restored.
  ASSERT_EQ(::lseek(fd, 17, SEEK_SET), 17);
  char buf[24];
  // A negative length counts by its size, as a negative offset does: -24 reads the 24-byte banner
  // field.
  EXPECT_EQ(VEC_Read(1, fd, 0, -24, buf), 0);
  EXPECT_EQ(std::string(buf, 21), kVertices);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);

  // Offset -640 reads at 640: the first record.
  Bytes vtx = ReadFile(names.vertexPath);
  vtx.i32(640, 0x5EC0);
  // The descriptor stays open across this write and must see the new bytes, so the file has to be
  // rewritten in place and not replaced by another.
  WriteFile(names.vertexPath, vtx);
  std::int32_t length = 0;
  EXPECT_EQ(VEC_Read(1, fd, -640, 4, &length), 0);
  EXPECT_EQ(length, 0x5EC0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);
  // The file now ends at 644. Four bytes from 642 would reach 646, so the read is refused, and the
  // position is restored on failure too.
  EXPECT_EQ(VEC_Read(1, fd, 642, 4, &length), -42);  // beyond the end
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);
  // The first argument selects the code family and not the file: the same vertex descriptor gives
  // -32 for 0 and -52 for 2. A value of 3 is no kind and gives the argument code -6.
  EXPECT_EQ(VEC_Read(0, fd, 644, 1, buf), -32);
  EXPECT_EQ(VEC_Read(2, fd, 644, 1, buf), -52);
  EXPECT_EQ(VEC_Read(2, -1, 0, 1, buf), -52);
  EXPECT_EQ(VEC_Read(3, fd, 0, 1, buf), -6);
  VTX_CLOSE(fd);
}

}  // namespace
