// Upgrade of version 3.0 files and channel classification.
#include "gis/raster/kif_upgrade.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::PutChan30;
using kiftest::Head;
using kiftest::ReadFile;
using kiftest::WriteFile;

// Exercises the conversion of 3.0 raster files to 3.1 in place, then the two lookups that name a
// channel's kind and map that kind to a display class. The upgrade tests build a file image in
// memory, write it to the test's temporary folder, call KIF_30_To_31 and read the file back to
// compare bytes, fields or samples. Failure cases also compare the file with the image it was
// written from, and several list the folder to show that no working file stays behind. The kind
// tests write headers with chosen flags, channel counts and texts and check the number
// KIF_CHAN_INFO stores.
constexpr std::int32_t kIntBackground = std::numeric_limits<std::int32_t>::min();

// Names come in whatever order readdir gives, so the callers compare against one-name lists. A
// folder that cannot be opened yields an empty list, which fails those comparisons. Names starting
// with a dot, "." and ".." among them, are left out.
std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

class KifUpgrade : public kiftest::TempDir {
 protected:
  // A 3.0 float file, columns 1..3, rows 1..2, with `n` channels.
  static Head Float30(int n) {
    Head h;
    h.version = "3.0";
    h.first_col = 1, h.last_col = 3, h.first_row = 1, h.last_row = 2, h.n_channels = n;
    h.data_type = 7, h.bytes_per_sample = 4;
    return h;
  }
  // Byte offset of a sample, with ch, row and col counted from 1. Lines are interleaved by
  // channel: each row holds one 12-byte line (3 columns of 4 bytes) per channel. With 7 channels,
  // channel 3, row 2, column 2 lies ((1 * 7 + 2) * 12) + 4 = 112 bytes past the start of the data.
  // The 12 and the row base of 1 match Float30 and must change with it.
  static std::size_t Sample(const Head& h, int ch, int row, int col) {
    return static_cast<std::size_t>(kiftest::DataOffset(h)) +
           static_cast<std::size_t>(((row - 1) * h.n_channels + ch - 1) * 12 + (col - 1) * 4);
  }
};

// Every field moves to its 3.1 place; nothing of the 3.0 layout's unused
// bytes is carried over.
TEST_F(KifUpgrade, MovesEveryChannelField) {
  const Head h = Float30(1);
  Bytes b = kiftest::MakeFile(h);
  const std::size_t at = ChanAt(1);
  for (std::size_t i = 0; i < 256; ++i) b.u8(at + i, 0xEE);  // junk in the unused bytes
  // The string brings its own terminator, and the rest of its 32-byte field stays 0xEE. An upgrade
  // that copied the whole field instead of stopping at the terminator would carry that junk over
  // and fail the byte comparison.
  b.text(at + 0, std::string("NARIX GEO_ENCODE") + '\0');
  b.text(at + 32, std::string("Backscatter") + '\0');
  b.text(at + 64, std::string("dB") + '\0');
  b.text(at + 96, std::string(32, 'D'));  // no terminator: cut to 31
  b.u8(at + 128, 1);
  b.u8(at + 129, 1);
  b.i16(at + 134, 1);
  b.f64(at + 136, -1.25);
  b.f64(at + 144, 10.0);
  for (int i = 0; i < 4; ++i) b.f64(at + 152 + 8 * i, 100.0 + i);
  b.f64(at + 184, -3.0);
  b.f64(at + 192, 77.5);
  b.text(at + 200, "WXYZ");
  b.u8(at + 204, 4);
  b.u8(at + 205, 2);
  b.i16(at + 216, 12);
  b.u8(at + 250, 1);
  b.i32(at + 252, 0x0A0B0C0D);
  // The block runs on to 13312 bytes, and the part after the first 256 has to come through
  // unchanged. Neighbouring bytes differ, so a shift by even one byte shows.
  for (std::size_t i = 256; i < 13312; ++i) b.u8(at + i, static_cast<std::uint8_t>(i));
  const std::string path = Path("old.ZRB_QIF");
  WriteFile(path, b);

  ASSERT_EQ(KIF_30_To_31(path.c_str()), 0);

  // Outside the first 256 bytes of the channel block, the version text is the one expected
  // difference, so the file keeps its size and its data their place.
  Bytes want = b;
  want.text(16, "3.1");
  // Built from a new block rather than from b, so junk surviving in a gap between the 3.1 fields
  // is caught.
  Bytes head(256);
  head.text(0, "NARIX GEO_ENCODE");
  head.text(32, "Backscatter");
  head.text(64, "dB");
  head.text(96, std::string(31, 'D'));
  // Data type 7 and sample size 4 come from the file header that Float30 sets; the 3.0 channel
  // block above has other fields and junk at these offsets.
  head.i16(128, 7);
  head.i16(130, 4);
  head.u8(132, 1);
  head.u8(133, 1);
  head.text(134, "WXYZ");
  head.u8(138, 4);
  head.u8(139, 2);
  head.i16(142, 1);
  head.f64(144, -1.25);
  head.f64(152, 10.0);
  for (int i = 0; i < 4; ++i) head.f64(160 + 8 * i, 100.0 + i);
  head.f64(192, -3.0);
  head.f64(200, 77.5);
  head.i16(208, 3);
  head.i16(210, 0);
  head.i16(216, 12);
  head.u8(251, 1);
  head.i32(252, 0x0A0B0C0D);
  std::memcpy(&want.data()[at], head.data().data(), 256);
  const Bytes got = ReadFile(path);
  // Must stop the test on a mismatch, since the loop below indexes both buffers up to the expected
  // size.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got.data()[i], want.data()[i]) << "byte " << i;
}

// Value class and decimals by title, else by data type; "Loads" and
// "Hybrids" become 32-bit integers, rounded, with NaN and values outside
// the valid or the integer range as the integer background.
TEST_F(KifUpgrade, ClassifiesAndConvertsChannels) {
  const Head h = Float30(7);
  Bytes b = kiftest::MakeFile(h);
  PutChan30(b, 1, {.title = "Elevation"});
  PutChan30(b, 2, {.title = "Slope"});
  PutChan30(b, 3, {.title = "Loads", .valid_min = 0, .valid_max = 100});
  PutChan30(b, 4, {.title = "Hybrids", .valid_min = -1e12, .valid_max = 1e12});
  // The two Yield channels differ in unit_type alone, and that decides their decimals: 0 for unit
  // type 8, 2 for 3.
  PutChan30(b, 5, {.title = "Yield", .unit_type = 8});
  PutChan30(b, 6, {.title = "Yield", .unit_type = 3});
  PutChan30(b, 7, {.title = "Moisture"});
  // Halves round upward, as floor(x + 0.5) does: 12.5 gives 13 and -2.5 gives -2, not -3. The
  // valid range is tested before rounding, so -0.4 becomes background although it would round to
  // 0, while 100 on the upper limit is kept.
  const float loads[2][3] = {{12.5f, 99.5f, 150.0f}, {std::nanf(""), -0.4f, 100.0f}};
  // The valid range here is wider than 32-bit integers, so 3e9 and -3e9 pass it and are turned to
  // background by the integer range instead. 2147483520 is the largest float below 2^31 and must
  // convert exactly.
  const float hybrids[2][3] = {{3e9f, -2.5f, 2147483520.0f}, {-3e9f, 0.49f, -1e13f}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      b.f32(Sample(h, 3, r + 1, c + 1), loads[r][c]);
      b.f32(Sample(h, 4, r + 1, c + 1), hybrids[r][c]);
      // Channel 1 is a control: its lines sit among the converted ones and must still read as the
      // float 1.5 afterwards.
      b.f32(Sample(h, 1, r + 1, c + 1), 1.5f);
    }
  }
  const std::string path = Path("c.ZRB_QIF");
  WriteFile(path, b);
  ASSERT_EQ(KIF_30_To_31(path.c_str()), 0);
  const Bytes got = ReadFile(path);

  struct Want {
    int type, value_class, decimals;
  };
  const Want want[] = {{7, 3, 0}, {7, 3, 1}, {6, 1, 0}, {6, 1, 0}, {7, 3, 0}, {7, 3, 2}, {7, 3, 1}};
  for (int ch = 1; ch <= 7; ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(ch) + 128), want[ch - 1].type);
    // Converted and unconverted channels alike have 4-byte samples, which is why Sample's offsets
    // still hold after the upgrade.
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(ch) + 130), 4);
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(ch) + 208), want[ch - 1].value_class);
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(ch) + 210), want[ch - 1].decimals);
  }
  const std::int32_t loads_want[2][3] = {{13, 100, kIntBackground}, {kIntBackground, kIntBackground, 100}};
  const std::int32_t hybrids_want[2][3] = {{kIntBackground, -2, 2147483520}, {kIntBackground, 0, kIntBackground}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(got.get<std::int32_t>(Sample(h, 3, r + 1, c + 1)), loads_want[r][c]) << r << "," << c;
      EXPECT_EQ(got.get<std::int32_t>(Sample(h, 4, r + 1, c + 1)), hybrids_want[r][c]) << r << "," << c;
      EXPECT_EQ(got.get<float>(Sample(h, 1, r + 1, c + 1)), 1.5f);
    }
  }
}

TEST_F(KifUpgrade, ValueClassByDataType) {
  // Indexed by data type; entry 0 is a filler because types start at 1. Types 1, 3 and 5 give
  // class 2, types 2, 4 and 6 give class 1, and 7 and 8 give class 3.
  const int classes[] = {0, 2, 1, 2, 1, 2, 1, 3, 3};
  for (int type = 1; type <= 8; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    Head h = Float30(1);
    h.data_type = static_cast<std::int16_t>(type);
    Bytes b = kiftest::MakeFile(h);
    PutChan30(b, 1, {.title = "Depth"});
    const std::string path = Path("t" + std::to_string(type));
    WriteFile(path, b);
    ASSERT_EQ(KIF_30_To_31(path.c_str()), 0);
    const Bytes got = ReadFile(path);
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(1) + 128), type);
    EXPECT_EQ(got.get<std::int16_t>(ChanAt(1) + 208), classes[type]);
  }
}

TEST_F(KifUpgrade, OtherVersionsAndFiles) {
  Head h = Float30(1);
  h.version = "3.1";
  const Bytes current = kiftest::MakeFile(h);
  WriteFile(Path("current"), current);
  // The line ending is not part of the file's name: the call must drop it to find "current". A
  // file already at 3.1 counts as success and is not changed.
  EXPECT_EQ(KIF_30_To_31((Path("current") + "\r\n").c_str()), 0);
  EXPECT_EQ(ReadFile(Path("current")).data(), current.data());

  h.version = "2.0";
  WriteFile(Path("v20"), kiftest::MakeFile(h));
  EXPECT_EQ(KIF_30_To_31(Path("v20").c_str()), -23);
  // The version is a valid 3.0 here, so the banner text alone causes the refusal.
  Bytes banner = kiftest::MakeFile(Float30(1));
  banner.text(0, "Kor-W Image");
  WriteFile(Path("banner"), banner);
  EXPECT_EQ(KIF_30_To_31(Path("banner").c_str()), -23);
  WriteFile(Path("short"), Bytes(100));
  EXPECT_EQ(KIF_30_To_31(Path("short").c_str()), -22);
  EXPECT_EQ(KIF_30_To_31(Path("missing").c_str()), -21);
}

// The header is checked against the file before any loop or rewrite: a
// header claiming millions of channels or rows, or rows running backwards,
// ends at once, the file and its folder as they were.
TEST_F(KifUpgrade, HeadersTheFileDoesNotHoldFailAtOnce) {
  struct Case {
    const char* name;
    std::int32_t n_channels, chan_size, first_row, last_row, line_bytes;
    const char* title;  // "Loads": the channel's samples are converted; "Depth": they are not
    int rc;
  };
  // A block size of 0 makes any channel count take no space, so a check against the file size
  // alone would let it pass; hence the -23 for blocks under 256 bytes. 5,000,000 blocks of 13312
  // bytes come to 66,560,000,000, and 2,000,000,000 rows of 12 bytes to 24,000,000,000. Both
  // exceed 32 bits, so the sizes have to be worked out in a wider type or they could wrap to
  // something that fits.
  const Case cases[] = {
      {"no channels", 0, 13312, 1, 2, 12, "Loads", -23},
      {"millions of channels in one block", 5'000'000, 0, 1, 2, 12, "Loads", -23},
      {"blocks smaller than a header", 5'000'000, 255, 1, 2, 12, "Loads", -23},
      {"millions of channels past the end", 5'000'000, 13312, 1, 2, 12, "Loads", -22},
      {"rows past the end", 1, 13312, 1, 2'000'000'000, 12, "Loads", -22},
      {"rows past the end, nothing to convert", 1, 13312, 1, 2'000'000'000, 12, "Depth", -22},
      {"rows running backwards", 1, 13312, 3, 2, 12, "Depth", -22},
      {"rows running backwards, tiled", 1, 13312, 261, 9, 0, "Depth", -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = kiftest::MakeFile(Float30(1));
    PutChan30(b, 1, {.title = c.title, .valid_min = 0, .valid_max = 10});
    // The counts are patched into a finished, small file, so the header claims more than the bytes
    // behind it.
    b.i32(48, c.n_channels);
    b.i32(232, c.chan_size);
    b.i32(40, c.first_row);
    b.i32(44, c.last_row);
    b.i32(224, c.line_bytes);
    const std::string path = Path("counts");
    WriteFile(path, b);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KIF_30_To_31(path.c_str()), c.rc);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(ReadFile(path).data(), b.data());
    EXPECT_EQ(Files(dir_), std::vector<std::string>{"counts"});
  }
}

// A failure or a cancel part-way leaves the original as it was and nothing
// beside it; a success keeps the file's permissions.
TEST_F(KifUpgrade, FailureLeavesTheOriginalUntouched) {
  Head h = Float30(2);
  Bytes b = kiftest::MakeFile(h);
  PutChan30(b, 1, {.title = "Elevation"});
  PutChan30(b, 2, {.title = "Loads", .valid_min = 0, .valid_max = 10});
  // The cut takes one float from the last 12-byte line, row 2 of channel 2. Channel 1 is complete,
  // so the error concerns the channel that needs converting.
  b.resize(b.size() - 4);  // the last row of the Loads channel runs past the end
  const std::string path = Path("broken.ZRB_QIF");
  WriteFile(path, b);
  EXPECT_EQ(KIF_30_To_31(path.c_str()), -22);
  EXPECT_EQ(ReadFile(path).data(), b.data());
  EXPECT_EQ(Files(dir_), std::vector<std::string>{"broken.ZRB_QIF"});

  b.resize(b.size() + 4);
  WriteFile(path, b);
  // The cancel has to be withdrawn again before the last upgrade below, which must succeed on this
  // same file.
  GIS_Escape(1);
  EXPECT_EQ(KIF_30_To_31(path.c_str()), -2);
  GIS_Escape(0);
  EXPECT_EQ(ReadFile(path).data(), b.data());
  EXPECT_EQ(Files(dir_), std::vector<std::string>{"broken.ZRB_QIF"});

  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(KIF_30_To_31(path.c_str()), 0);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits. An upgrade
  // that puts a new file in place of the old one has to copy the mode, or the umask would decide
  // it.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(path).textAt(16, 8), "3.1");
  EXPECT_EQ(Files(dir_), std::vector<std::string>{"broken.ZRB_QIF"});
}

// Through a symbolic link the file it names is upgraded; the link stays.
TEST_F(KifUpgrade, LinkedFileIsUpgradedInItsFolder) {
  ASSERT_EQ(::mkdir(Path("data").c_str(), 0700), 0);
  const std::string target = Path("data/map.ZRB_QIF");
  WriteFile(target, kiftest::MakeFile(Float30(1)));
  const std::string link = Path("map.ZRB_QIF");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(KIF_30_To_31(link.c_str()), 0);
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. Renaming a new file over the
  // link's own path would leave a regular file here and the target still at 3.0.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(target).textAt(16, 8), "3.1");
  EXPECT_EQ(Files(Path("data")), std::vector<std::string>{"map.ZRB_QIF"});
}

// ---------------------------------------------------------------------------

struct KindCase {
  // Written to the header's product_flags; the cases combine bits to show which rule goes first.
  std::int32_t flags;
  int channels, channel;
  const char* kind_name;
  const char* description;
  int kind;
};

class KifKinds : public kiftest::TempDir {};

TEST_F(KifKinds, ChannelKinds) {
  const char* geo = "NARIX GEO_ENCODE";
  const char* surface = "SURFACE";
  // Kind names match exactly: "SURFACE " with a trailing blank gives 0. With one channel or flag
  // 0x100, and no other rule applying, the name alone decides. Otherwise flag, channel count and
  // position count too: 0x40 with three channels gives 5, 10 and 11 in turn. Flag 0x2000 together
  // with the exact description "MM Coverage" gives 19 even where another rule has an answer, as
  // for 0x2002, which would otherwise give 6.
  const KindCase cases[] = {
      {0, 1, 1, geo, "", 1},
      {0, 1, 1, surface, "", 2},
      {0, 1, 1, "PROFILE SEISMIC", "", 16},
      {0, 1, 1, "REFLECTOR", "", 18},
      {0, 1, 1, "VOLUME", "", 17},
      {0, 1, 1, "SURFACE ", "", 0},
      {0, 2, 1, surface, "", 0},
      {0x100, 2, 1, geo, "", 1},
      {0x100, 2, 2, surface, "", 2},
      {0x2, 1, 1, surface, "", 6},
      {0x2, 1, 1, "VOLUME", "", 17},
      {0x2, 2, 2, surface, "", 6},
      {0x2, 2, 1, geo, "", 0},
      {0x102, 2, 1, geo, "", 13},
      {0x2002, 2, 2, surface, "MM Coverage", 19},
      {0x4, 2, 1, geo, "", 13},
      {0x2004, 2, 1, geo, "MM Coverage", 19},
      {0x4, 2, 1, geo, "MM Coverage", 13},
      {0x2004, 2, 1, geo, "MM coverage", 13},
      {0x4, 2, 2, surface, "", 7},
      {0x8, 2, 2, surface, "", 9},
      {0x10, 2, 2, surface, "", 8},
      {0x8, 2, 1, geo, "", 13},
      {0x40, 3, 1, geo, "", 5},
      {0x40, 3, 2, surface, "", 10},
      {0x40, 3, 3, surface, "", 11},
      {0x40, 4, 4, geo, "", 13},
      {0x2040, 4, 2, geo, "MM Coverage", 19},
      {0x40, 4, 2, geo, "", 0},
      {0x1, 3, 1, geo, "", 5},
      {0x1, 3, 2, surface, "", 10},
      {0x1, 3, 3, geo, "", 13},
      {0x1, 3, 2, geo, "", 0},
      {0x80, 3, 1, geo, "", 14},
      {0x80, 3, 2, surface, "", 15},
      {0x80, 3, 3, geo, "", 13},
      {0x20, 4, 1, geo, "", 5},
      {0x20, 4, 2, surface, "", 8},
      {0x20, 4, 3, surface, "", 12},
      {0x20, 4, 4, geo, "", 13},
      {0x42, 3, 2, surface, "", 6},   // the earlier rule decides
      {0x44, 3, 1, geo, "", 13},
      {0x41, 3, 3, geo, "", 13},      // rule of 0x40 yields nothing, 0x1 decides
      {0x400, 2, 1, geo, "", 0},
  };
  const std::string path = Path("kinds");
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " N=" + std::to_string(c.channels) + " c=" + std::to_string(c.channel) +
                 " " + c.kind_name + " / " + c.description);
    Head h;
    h.n_channels = c.channels;
    h.product_flags = c.flags;
    Bytes b = kiftest::MakeFile(h);
    // Only the channel asked about is filled in, so the answer rests on the flags, the channel
    // count and this channel's own texts.
    kiftest::PutChan(b, c.channel, {.kind_name = c.kind_name, .description = c.description});
    WriteFile(path, b);
    // No case expects -1, so a call that returns 0 without storing a kind fails.
    int kind = -1;
    EXPECT_EQ(KIF_CHAN_INFO(&kind, c.channel, path.c_str()), 0);
    EXPECT_EQ(kind, c.kind);
  }
  // Starts at a nonzero value to show that a failing call resets the kind to 0 and leaves no stale
  // one. The file is still that of the last case, with two channels, so channel 5 is out of range.
  int kind = 7;
  EXPECT_EQ(KIF_CHAN_INFO(&kind, 5, path.c_str()), -6);
  EXPECT_EQ(kind, 0);
  kind = 7;
  EXPECT_EQ(KIF_CHAN_INFO(&kind, 1, Path("missing").c_str()), -21);
  EXPECT_EQ(kind, 0);
}

TEST(KifDisplayClass, ByKind) {
  // Indexed by kind, 0 to 20: kind 16 gives 5, 17 gives 3 and 18 gives 2. Class 4 is also the
  // answer for numbers outside the table, negative ones included.
  const int classes[] = {4, 0, 1, 0, 0, 4, 1, 1, 1, 1, 1, 4, 4, 0, 4, 1, 5, 3, 2, 4, 4};
  for (int kind = 0; kind <= 20; ++kind) EXPECT_EQ(KIF_GET_DATATYPE(kind), classes[kind]) << kind;
  EXPECT_EQ(KIF_GET_DATATYPE(-1), 4);
  EXPECT_EQ(KIF_GET_DATATYPE(1000), 4);
}

}  // namespace
