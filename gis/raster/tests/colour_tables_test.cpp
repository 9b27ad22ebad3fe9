// Colour-table and thematic colour files, the built-in tables and the
// look-up table of thematic classes. Files are built and checked at
// literal offsets.
#include "gis/raster/colour_tables.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "gis/raster/tests/kif_bytes.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;

// Fixture for the tests that put files in a temporary folder. It remembers each file it made
// immutable, so that the flag can be cleared again before the folder is removed.
class ColourTables : public kiftest::TempDir {
 protected:
  // The flags go first: Linux refuses to unlink an immutable file even for root, so the base class
  // could not empty the folder while one is set.
  void TearDown() override {
    for (const std::string& p : immutable_) SetImmutable(p, false);
    TempDir::TearDown();
  }

  // Makes a file unwritable even for the super-user.
  void MakeReadOnly(const std::string& path) {
    // Mode 0444 stops an ordinary user, but root passes over permission bits, hence the inode flag
    // below. A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    if (::geteuid() == 0) {
      ASSERT_TRUE(SetImmutable(path, true)) << "cannot make " << path << " immutable";
      immutable_.push_back(path);
    }
  }

  // Sets or clears the immutable flag by reading the inode flags, changing the one bit and writing
  // them back, so other flags survive. Opening read-only is enough for the ioctl and still works
  // on a file that can no longer be opened for writing. Returns false when the open or either
  // ioctl fails.
  static bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Skipped when the read failed: flags would then be built from 0, and writing them would drop
    // the file's other flags.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }

  // Filled only when running as root, the one case in which MakeReadOnly sets the flag.
  std::vector<std::string> immutable_;
};

// The factors 3, 4 and 5 make the planes differ, so swapped planes or shifted entries show up. For
// example lut[0][5] is 22 and lut[1][200] is 807 % 256 = 39.
void FillTable(short lut[3][256]) {
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i) lut[p][i] = static_cast<short>((i * (p + 3) + 7) % 256);
}

// Builds a version 1 file: a 48-byte header, then three planes of 256 16-bit entries, plane p
// starting at 48 + 512 * p. That gives 48 + 3 * 512 = 1584 bytes, the same size as version 2, so
// an upgrade only has to replace header texts.
Bytes Version1File(const short lut[3][256]) {
  Bytes b(1584);
  b.text(0, "COLOR TABLE");
  b.text(12, "KORVI");
  b.text(28, "INTEL");
  b.text(44, "1.00");
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i) b.i16(48 + 512 * p + 2 * i, lut[p][i]);
  return b;
}

void ExpectVersion2Header(const Bytes& b) {
  EXPECT_EQ(b.textAt(0, 12), "COLOR TABLE");
  EXPECT_EQ(b.textAt(12, 6), "KOR-V");
  EXPECT_EQ(b.textAt(28, 6), "80i86");
  EXPECT_EQ(b.textAt(44, 4), "2.0");
  // These bytes lie at the ends of the texts and of the gaps behind them. Byte 47 matters most
  // after an upgrade: "1.00" fills 44 to 47, while "2.0" must leave a zero there.
  for (int at : {11, 18, 27, 34, 43, 47}) EXPECT_EQ(b.get<std::uint8_t>(at), 0) << at;
}

TEST_F(ColourTables, SaveWritesVersion2AndLoadReadsItBack) {
  short lut[3][256];
  FillTable(lut);
  const std::string path = Path("a.clr");
  ASSERT_EQ(CLR_Save(path.c_str(), lut), 0);
  const Bytes b = kiftest::ReadFile(path);
  ASSERT_EQ(b.size(), 1584u);
  ExpectVersion2Header(b);
  // One probe per plane; the last one, at 48 + 1024 + 510 = 1582, reads the final two bytes of the
  // file.
  EXPECT_EQ(b.get<std::int16_t>(48 + 2 * 5), lut[0][5]);
  EXPECT_EQ(b.get<std::int16_t>(48 + 512 + 2 * 200), lut[1][200]);
  EXPECT_EQ(b.get<std::int16_t>(48 + 1024 + 2 * 255), lut[2][255]);

  short back[3][256] = {};
  ASSERT_EQ(CLR_Load(path.c_str(), back), 0);
  EXPECT_EQ(std::memcmp(back, lut, sizeof lut), 0);
}

TEST_F(ColourTables, LoadRewritesAVersion1FileOnDisk) {
  short lut[3][256];
  FillTable(lut);
  const std::string path = Path("v1.clr");
  kiftest::WriteFile(path, Version1File(lut));
  short back[3][256] = {};
  ASSERT_EQ(CLR_Load(path.c_str(), back), 0);
  EXPECT_EQ(std::memcmp(back, lut, sizeof lut), 0);
  // The file is read again because loading is expected to have changed it: the header must now be
  // version 2 and the table behind it unaltered.
  const Bytes b = kiftest::ReadFile(path);
  ASSERT_EQ(b.size(), 1584u);
  ExpectVersion2Header(b);
  EXPECT_EQ(b.get<std::int16_t>(48 + 1024 + 2 * 9), lut[2][9]);
  // Rewriting a version 2 header is refused.
  EXPECT_EQ(CLR1_2_CLR2(path.c_str()), -73);
}

TEST_F(ColourTables, LoadConvertsAReadOnlyVersion1FileInMemory) {
  short lut[3][256];
  FillTable(lut);
  const std::string path = Path("ro.clr");
  const Bytes v1 = Version1File(lut);
  kiftest::WriteFile(path, v1);
  MakeReadOnly(path);
  // The direct conversion has to write, so it reports the same code as for a missing file, whereas
  // CLR_Load below still succeeds.
  EXPECT_EQ(CLR1_2_CLR2(path.c_str()), -71);
  short back[3][256] = {};
  ASSERT_EQ(CLR_Load(path.c_str(), back), 0);
  EXPECT_EQ(std::memcmp(back, lut, sizeof lut), 0);
  EXPECT_EQ(kiftest::ReadFile(path).data(), v1.data());
}

// Refused loads leave the file as it was: a version 1 header is rewritten
// only when the file holds the whole table.
TEST_F(ColourTables, LoadErrors) {
  short lut[3][256];
  FillTable(lut);
  const std::string good = Path("good.clr");
  ASSERT_EQ(CLR_Save(good.c_str(), lut), 0);
  const Bytes saved = kiftest::ReadFile(good);

  const Bytes short_head(40);
  Bytes cut = saved;
  // 1583 bytes, a single byte less than a whole table.
  cut.data().resize(48 + 1535);
  Bytes wrong = saved;
  wrong.text(28, "80i87");
  Bytes half = Version1File(lut);  // "1.00" at 44 but not the other version 1 texts
  half.text(12, "OTHER");
  Bytes cut_v1 = Version1File(lut);
  // The version 1 header is complete and valid here, so a loader that upgraded it before checking
  // the length would be caught by the folder comparison.
  cut_v1.data().resize(48 + 1000);
  const struct {
    const char* what;
    const Bytes* bytes;  // nullptr: no file
    int result;
  } cases[] = {
      {"no file", nullptr, -71},
      {"header shorter than 48 bytes", &short_head, -72},
      {"table cut short", &cut, -73},
      {"wrong processor tag", &wrong, -73},
      {"version 1 number without the version 1 texts", &half, -73},
      {"version 1 table cut short", &cut_v1, -73},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("load.clr");
    std::remove(path.c_str());
    if (c.bytes != nullptr) kiftest::WriteFile(path, *c.bytes);
    // The snapshot covers the whole folder, so a stray temporary file would fail the case as well
    // as a changed input.
    const auto before = krv_testing::SnapshotFolder(dir_);
    short back[3][256] = {};
    EXPECT_EQ(CLR_Load(path.c_str(), back), c.result);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }

  kiftest::WriteFile(Path("short.clr"), short_head);
  EXPECT_EQ(CLR_Save(Path("no/such/folder.clr").c_str(), lut), -71);
  EXPECT_EQ(CLR1_2_CLR2(Path("missing.clr").c_str()), -71);
  EXPECT_EQ(CLR1_2_CLR2(Path("short.clr").c_str()), -72);
}

TEST(BuiltInTables, GreyRampAndThermalRows) {
  short r[256], g[256], b[256];
  ASSERT_EQ(LOAD_CT("bw", r, g, b), 0);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(r[i] == i && g[i] == i && b[i] == i) << i;

  ASSERT_EQ(LOAD_CT("thermal", r, g, b), 0);
  // Each row is an index followed by the expected red, green and blue; entries between these are
  // only checked to lie in 0..255.
  const int rows[][4] = {{0, 0, 0, 0},       {1, 160, 0, 0},     {16, 202, 20, 0},   {32, 213, 57, 0},
                         {64, 240, 130, 0},  {80, 251, 167, 0},  {96, 222, 233, 2},  {112, 179, 215, 20},
                         {128, 13, 156, 47}, {160, 5, 169, 111}, {192, 1, 182, 175}, {208, 2, 136, 199},
                         {224, 4, 90, 156},  {240, 5, 43, 113},  {255, 0, 0, 73}};
  for (const auto& row : rows) {
    EXPECT_EQ(r[row[0]], row[1]) << row[0];
    EXPECT_EQ(g[row[0]], row[2]) << row[0];
    EXPECT_EQ(b[row[0]], row[3]) << row[0];
  }
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(r[i] >= 0 && r[i] <= 255 && g[i] >= 0 && g[i] <= 255 && b[i] >= 0 && b[i] <= 255);

  short keep[256];
  // Red gets a known fill so that a refused table name can be shown to leave the caller's array
  // alone.
  for (int i = 0; i < 256; ++i) keep[i] = r[i] = 77;
  EXPECT_EQ(LOAD_CT("GREY", r, g, b), -6);
  EXPECT_EQ(std::memcmp(r, keep, sizeof keep), 0);
}

THM_TABLE Class(double low, double high, short red, short green, short blue) {
  THM_TABLE t{};
  t.low = low, t.high = high, t.red = red, t.green = green, t.blue = blue;
  return t;
}

TEST_F(ColourTables, ThematicFileRoundTrip) {
  THM_TABLE classes[3] = {Class(0, 10, 255, 0, 0), Class(10, 20.5, 0, 255, 0), Class(-5, 1e9, 1, 2, 3)};
  // A non-zero value in memory, so that the zero expected at offset 22 of this record must come
  // from the save itself.
  classes[1].unused = 99;
  const std::string path = Path("a.thm");
  ASSERT_EQ(THM_Save(path.c_str(), 3, classes), 0);
  const Bytes b = kiftest::ReadFile(path);
  ASSERT_EQ(b.size(), 64u + 3 * 24);
  EXPECT_EQ(b.textAt(0, 24), "Kor-V Thematic Color");
  EXPECT_EQ(b.textAt(24, 8), "1.0");
  EXPECT_EQ(b.textAt(32, 16), "80i86");
  EXPECT_EQ(b.get<std::int16_t>(48), 3);
  EXPECT_EQ(b.get<std::int16_t>(50), 24);
  EXPECT_EQ(b.get<std::int32_t>(52), 64);
  // Record i starts at 64 + 24 * i, with low at 0, high at 8, red, green and blue at 16, 18 and
  // 20. This reads the high limit of the second class.
  EXPECT_EQ(b.get<double>(64 + 24 + 8), 20.5);
  EXPECT_EQ(b.get<std::int16_t>(64 + 24 + 18), 255);
  EXPECT_EQ(b.get<std::int16_t>(64 + 24 + 22), 0);  // padding written as zero
  EXPECT_EQ(b.get<std::int16_t>(64 + 48 + 20), 3);

  THM_TABLE back[256] = {};
  ASSERT_EQ(THM_Load(path.c_str(), back), 3);
  EXPECT_EQ(back[2].low, -5);
  EXPECT_EQ(back[2].high, 1e9);
  EXPECT_EQ(back[1].green, 255);
  EXPECT_EQ(back[0].red, 255);
}

TEST_F(ColourTables, ThematicFileErrorsAndCounts) {
  THM_TABLE classes[256] = {};
  EXPECT_EQ(THM_Save(Path("none.thm").c_str(), 0, classes), -6);
  EXPECT_FALSE(kiftest::Exists(Path("none.thm")));
  EXPECT_EQ(THM_Save(Path("many.thm").c_str(), 257, classes), -6);
  // A folder that does not exist gives -70 here, while CLR_Save answers -71 for the same failure.
  EXPECT_EQ(THM_Save(Path("no/such/a.thm").c_str(), 1, classes), -70);
  EXPECT_EQ(THM_Load(Path("missing.thm").c_str(), classes), -71);
  kiftest::WriteFile(Path("short.thm"), Bytes(63));
  EXPECT_EQ(THM_Load(Path("short.thm").c_str(), classes), -72);

  // Sets just the three texts and the count. The record size at 50 and the data offset at 52 are
  // not filled in, yet the loads of 0 and 256 classes below must succeed.
  auto header = [](std::int16_t count) {
    Bytes b(64);
    b.text(0, "Kor-V Thematic Color");
    b.text(24, "1.0");
    b.text(32, "80i86");
    b.i16(48, count);
    return b;
  };
  Bytes bad = header(1);
  bad.text(24, "2.0");
  kiftest::WriteFile(Path("bad.thm"), bad);
  EXPECT_EQ(THM_Load(Path("bad.thm").c_str(), classes), -73);

  // Counts the caller's 256 classes cannot hold are refused; 0 reads nothing.
  const struct {
    std::int16_t count;
    std::size_t records;
    // With 257 all the records are present, so the count alone causes the refusal; with 2 the
    // count is fine but only one record follows. 256 is the largest count accepted.
    int expected;
  } cases[] = {{0, 0, 0}, {-1, 0, -73}, {257, 257, -73}, {2, 1, -73}, {256, 256, 256}};
  for (const auto& c : cases) {
    Bytes b = header(c.count);
    b.resize(64 + 24 * c.records);
    kiftest::WriteFile(Path("n.thm"), b);
    EXPECT_EQ(THM_Load(Path("n.thm").c_str(), classes), c.expected) << c.count;
  }
}

// The fields not named here stay zero, so a channel made this way is unscaled until a test sets
// its scaling.
KIF_CHAN_HEAD Channel(int type, double vmin, double vmax) {
  KIF_CHAN_HEAD c{};
  c.data_type = static_cast<std::int16_t>(type);
  c.valid_min = vmin;
  c.valid_max = vmax;
  return c;
}

TEST(ThematicLut, FloatChannelClassesByProbeValue) {
  short lut[3][256];
  KIF_CHAN_HEAD chan = Channel(7, 0, 254);
  THM_TABLE two[2] = {Class(0, 100, 255, 0, 0), Class(100, 200, 0, 255, 0)};
  // The range 0..254 spread over display values 1..255 gives steps of 1, so entry i stands for i -
  // 1. Entry 101 stands for 100 and belongs to the second class. Entry 255 stands for 254, above
  // that class's high of 200, yet takes its colour because the last class is open upwards.
  ASSERT_EQ(THM_2_RGB(lut, two, 2, 0, &chan), 0);
  EXPECT_EQ(lut[0][0] | lut[1][0] | lut[2][0], 0);
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(lut[0][i] == 255 && lut[1][i] == 0) << i;
  for (int i = 101; i <= 255; ++i) ASSERT_TRUE(lut[0][i] == 0 && lut[1][i] == 255) << i;

  THM_TABLE one[1] = {Class(0, 100, 255, 0, 0)};
  // A single class is also the last one, so it colours every entry from 1 up, even past its high
  // of 100; entry 0 stays black.
  ASSERT_EQ(THM_2_RGB(lut, one, 1, 0, &chan), 0);
  for (int i = 1; i <= 255; ++i) ASSERT_EQ(lut[0][i], 255) << i;
  EXPECT_EQ(lut[0][0], 0);

  EXPECT_EQ(THM_2_RGB(lut, one, 0, 0, &chan), -6);
  EXPECT_EQ(THM_2_RGB(lut, one, 257, 0, &chan), -6);
}

TEST(ThematicLut, EightBitChannelsScaledAndUnscaled) {
  short lut[3][256];
  // Unscaled: display value i shows channel value i - 1.
  KIF_CHAN_HEAD chan = Channel(1, 0, 255);
  THM_TABLE classes[3] = {Class(0, 2, 10, 0, 0), Class(3, 4, 20, 0, 0), Class(10, 12, 30, 0, 0)};
  ASSERT_EQ(THM_2_RGB(lut, classes, 3, 0, &chan), 0);
  // Probes lie slightly above the value shown, so a class's own high falls outside it: entry 3
  // shows 2 and misses the class 0 to 2. Entries 13 and 14 show 12 and 13 but keep 30, since the
  // last class has no upper end here.
  const short expect[] = {0, 10, 10, 0, 20, 0, 0, 0, 0, 0, 0, 30, 30, 30, 30};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lut[0][i], expect[i]) << i;

  // Scaled: value (stored + 4) / 2, so display value i shows (i + 3) / 2.
  chan.scaled = 1;
  chan.scale_offset = 4;
  chan.scale_divisor = 2;
  THM_TABLE half[2] = {Class(2, 3, 50, 0, 0), Class(4, 4.5, 60, 0, 0)};
  chan.valid_max = 3.0;  // the last class's low lies above: it stays [4, 4]
  ASSERT_EQ(THM_2_RGB(lut, half, 2, 0, &chan), 0);
  // Entry 5 shows (5 + 3) / 2 = 4, and its probe just above 4 misses the closed class [4, 4], so
  // it stays 0.
  const short closed[] = {0, 50, 50, 0, 0, 0, 0};  // probes 2.000005, 2.500005, 3.000005, ...
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lut[0][i], closed[i]) << i;
  chan.valid_max = 255.0;  // now open upwards from 4
  ASSERT_EQ(THM_2_RGB(lut, half, 2, 0, &chan), 0);
  const short open[] = {0, 50, 50, 0, 0, 60, 60};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lut[0][i], open[i]) << i;
  // Entry 255 shows (255 + 3) / 2 = 129, far above the stated high of 4.5.
  EXPECT_EQ(lut[0][255], 60);

  // A divisor of 0 means unscaled.
  chan.scale_divisor = 0;
  chan.valid_max = 255;
  // The scaled flag and the offset of 4 are still set, so matching the unscaled result shows that
  // a zero divisor switches off the offset too.
  ASSERT_EQ(THM_2_RGB(lut, classes, 3, 0, &chan), 0);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(lut[0][i], expect[i]) << i;
}

}  // namespace
