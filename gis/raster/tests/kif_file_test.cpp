// KIF file-level functions against files built at literal offsets.
#include "gis/raster/kif_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "gis/core/escape.h"
#include "gis/raster/kif_upgrade.h"
#include "gis/raster/tests/kif_bytes.h"
#include "platform/base/file.h"
#include "testing/temp_folder.h"

namespace {

using kiftest::Bytes;
using kiftest::ChanAt;
using kiftest::Exists;
using kiftest::Head;
using kiftest::ReadFile;
using kiftest::WriteFile;

constexpr double kFltMax = std::numeric_limits<float>::max();
constexpr double kDblMax = std::numeric_limits<double>::max();
const double kNaN = std::nan("");

// Callers pass limits, channel count and type code; the rest is fixed. The type comes as an int so
// that a table can also hand over codes KIF_NEW must refuse, such as -1.
KIF_HEAD Template(int first_col, int last_col, int first_row, int last_row, int n, int type) {
  KIF_HEAD t;
  std::memset(&t, 0x5A, sizeof t);  // fields KIF_NEW ignores hold junk
  t.first_col = first_col;
  t.last_col = last_col;
  t.first_row = first_row;
  t.last_row = last_row;
  t.n_channels = n;
  t.data_type = static_cast<std::int16_t>(type);
  t.origin_x = 1000.5;
  t.origin_y = -2000.25;
  t.cell_x = 2.0;
  t.cell_y = 4.0;
  // Cleared before the copy, or the bytes behind each terminator would still be 0x5A.
  std::memset(t.x_name, 0, sizeof t.x_name);
  std::memset(t.y_name, 0, sizeof t.y_name);
  std::strcpy(t.x_name, "Easting");
  std::strcpy(t.y_name, "Northing");
  return t;
}

// Fills 512 bytes with i * 7 + 3 cut to a byte (3, 10, 17, up to 255 at 36, then 6), so a shifted
// copy shows, then puts proj_type at offset 80. The final copy reads sizeof rec bytes, so GEO_REC
// must not be larger than 512.
GEO_REC Geo(int proj_type) {
  Bytes g(512);
  for (std::size_t i = 0; i < 512; ++i) g.u8(i, static_cast<std::uint8_t>(i * 7 + 3));
  g.i32(80, proj_type);
  GEO_REC rec;
  std::memcpy(&rec, g.data().data(), sizeof rec);
  return rec;
}

// The 1024 bytes run from A to Z over and over up to the last one, a J, with no terminating zero;
// whoever copies them has to go by the fixed length.
std::vector<char> Comments() {
  std::vector<char> c(1024);
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<char>('A' + i % 26);
  return c;
}

class KifNew : public kiftest::TempDir {};

// The whole file, byte for byte: header, comments, GEO_REC, reserved block,
// three default channel blocks and the zero data area.
TEST_F(KifNew, WritesTheDocumentedFileByteForByte) {
  const KIF_HEAD t = Template(5, 24, 3, 14, 3, 4);
  const GEO_REC geo = Geo(1);
  const std::vector<char> comments = Comments();
  const std::string path = Path("a.ZRB_QIF");

  Head h;
  h.first_col = 5, h.last_col = 24, h.first_row = 3, h.last_row = 14, h.n_channels = 3;
  h.data_type = 4, h.bytes_per_sample = 2;
  h.origin_x = 1000.5, h.origin_y = -2000.25, h.cell_x = 2.0, h.cell_y = 4.0;
  // Geo(1) is what makes the file's kind 1 and its unit degrees; the tests with Geo(2) get meters.
  h.coord_kind = 1, h.unit = "degrees";
  Bytes want = kiftest::MakeFile(h);
  // 20 columns of 2 bytes make a line of 40, and 12 rows of 3 channel lines make 1440 bytes, 44448
  // in all.
  ASSERT_EQ(want.size(), 43008u + 12 * 40 * 3);
  want.text(256, std::string(comments.begin(), comments.end()));
  std::memcpy(&want.data()[1280], &geo, 512);
  for (int ch = 1; ch <= 3; ++ch) {
    const std::size_t at = ChanAt(ch);
    want.i16(at + 128, 4);
    want.i16(at + 130, 2);
    want.u8(at + 138, 255);
    want.i16(at + 208, 1);
    for (int plane = 0; plane < 3; ++plane) {
      for (int i = 0; i < 256; ++i) {
        // Each of the three planes maps 0 to 0, lifts 1..16 to 16 and leaves the rest alone: entry
        // 5 holds 16, entry 17 holds 17.
        want.i16(at + 256 + plane * 512 + i * 2, static_cast<std::int16_t>(i == 0 ? 0 : i <= 16 ? 16 : i));
      }
    }
  }

  EXPECT_EQ(KIF_NEW(path.c_str(), &t, &geo, comments.data()), static_cast<int>(want.size()));
  const Bytes got = ReadFile(path);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got.data()[i], want.data()[i]) << "first difference at byte " << i;
  }
}

struct TypeCase {
  int type;
  int rc;           // file size or error
  int bytes;        // bytes_per_sample written
  int value_class;  // of the channel
};

// Data types: sample size, channel value class and file size (1 channel,
// columns 1..10, rows 1..2); unknown codes create nothing.
TEST_F(KifNew, DataTypeTable) {
  // Sizes are the 16384 bytes before the data of a one-channel file plus 20 samples: type 8 at 8
  // bytes gives 16384 + 160 = 16544.
  const TypeCase cases[] = {
      {1, 16384 + 20, 1, 2}, {2, 16384 + 20, 1, 1}, {3, 16384 + 40, 2, 2}, {4, 16384 + 40, 2, 1},
      {5, 16384 + 80, 4, 2}, {6, 16384 + 80, 4, 1}, {7, 16384 + 80, 4, 3}, {8, 16384 + 160, 8, 3},
      {11, 16384 + 40, 2, 0}, {12, 16384 + 80, 4, 0}, {0, -6, 0, 0}, {9, -6, 0, 0},
      {10, -6, 0, 0}, {13, -6, 0, 0}, {-1, -6, 0, 0},
  };
  const GEO_REC geo = Geo(2);
  const std::vector<char> comments = Comments();
  for (const TypeCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    // The shift by 10 keeps a minus sign out of the name, t9 for type -1, and each type gets its
    // own path, so Exists() cannot see a file left by another case.
    const std::string path = Path("t" + std::to_string(c.type + 10));
    const KIF_HEAD t = Template(1, 10, 1, 2, 1, c.type);
    ASSERT_EQ(KIF_NEW(path.c_str(), &t, &geo, comments.data()), c.rc);
    if (c.rc < 0) {
      EXPECT_FALSE(Exists(path));
      continue;
    }
    const Bytes b = ReadFile(path);
    EXPECT_EQ(b.size(), static_cast<std::size_t>(c.rc));
    EXPECT_EQ(b.get<std::int16_t>(54), c.bytes);
    EXPECT_EQ(b.get<std::int32_t>(224), 10 * c.bytes);
    EXPECT_EQ(b.get<std::int16_t>(ChanAt(1) + 130), c.bytes);
    EXPECT_EQ(b.get<std::int16_t>(ChanAt(1) + 208), c.value_class);
    EXPECT_EQ(b.textAt(152, 32), "meters");
  }
}

TEST_F(KifNew, WorkedSizeAndLimits) {
  const GEO_REC geo = Geo(2);
  const std::vector<char> comments = Comments();
  const std::string path = Path("w");
  const KIF_HEAD t = Template(1, 100, 1, 50, 1, 1);
  EXPECT_EQ(KIF_NEW(path.c_str(), &t, &geo, comments.data()), 21384);
  EXPECT_EQ(ReadFile(path).size(), 21384u);

  struct Bad {
    const char* what;
    // Each change breaks one thing in a head and record that are otherwise accepted, so the -6 can
    // be put down to it.
    std::function<void(KIF_HEAD&, GEO_REC&)> change;
  };
  // NaN is neither above nor below 0: a test for cell_x <= 0 would let it pass, so the check has
  // to ask whether the size is above 0. Kind 0x103 is refused for its low byte, 3.
  const Bad bad[] = {
      {"first_col 0", [](KIF_HEAD& h, GEO_REC&) { h.first_col = 0; }},
      {"first_row 0", [](KIF_HEAD& h, GEO_REC&) { h.first_row = 0; }},
      {"last_col < first_col", [](KIF_HEAD& h, GEO_REC&) { h.last_col = 0; }},
      {"last_row < first_row", [](KIF_HEAD& h, GEO_REC&) { h.last_row = 0; }},
      {"no channels", [](KIF_HEAD& h, GEO_REC&) { h.n_channels = 0; }},
      {"cell_x 0", [](KIF_HEAD& h, GEO_REC&) { h.cell_x = 0; }},
      {"cell_y negative", [](KIF_HEAD& h, GEO_REC&) { h.cell_y = -1; }},
      {"cell_x NaN", [&](KIF_HEAD& h, GEO_REC&) { h.cell_x = kNaN; }},
      {"georeference kind 3", [](KIF_HEAD&, GEO_REC& g) { g.geo_proj_type = 3; }},
      {"georeference kind 0x103", [](KIF_HEAD&, GEO_REC& g) { g.geo_proj_type = 0x103; }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    KIF_HEAD h = Template(1, 100, 1, 50, 1, 1);
    GEO_REC g = geo;
    b.change(h, g);
    EXPECT_EQ(KIF_NEW(Path("bad").c_str(), &h, &g, comments.data()), -6);
    EXPECT_FALSE(Exists(Path("bad")));
  }

  // Only the low byte of geo_proj_type counts.
  GEO_REC g = Geo(0x201);
  EXPECT_EQ(KIF_NEW(Path("low").c_str(), &t, &g, comments.data()), 21384);
  // 0x201 has the low byte 1, and that is what the kind byte at 216 must hold.
  EXPECT_EQ(ReadFile(Path("low")).get<std::uint8_t>(216), 1);
}

TEST_F(KifNew, AxisNamesAreCutTo31CharactersAndPathsAtControlCharacters) {
  KIF_HEAD t = Template(1, 2, 1, 2, 1, 1);
  std::memset(t.x_name, 'X', sizeof t.x_name);  // no terminator at all
  const GEO_REC geo = Geo(2);
  const std::string path = Path("names.ZRB_QIF");
  // The name on disk must be the part before the CR; ReadFile(path) below looks for the file under
  // it.
  ASSERT_GT(KIF_NEW((path + "\r\nrest").c_str(), &t, &geo, Comments().data()), 0);
  const Bytes b = ReadFile(path);
  EXPECT_EQ(b.textAt(88, 32), std::string(31, 'X'));
  EXPECT_EQ(b.textAt(120, 32), "Northing");
  EXPECT_EQ(b.textAt(184, 32), "meters");
}

// A zero-length file at the path is filled as if it were new, while a folder that does not exist
// gives -20, apart from the -21 for a file with content.
TEST_F(KifNew, ExistingFiles) {
  const KIF_HEAD t = Template(1, 100, 1, 50, 1, 1);
  const GEO_REC geo = Geo(2);
  const std::vector<char> comments = Comments();

  const std::string empty = Path("empty");
  WriteFile(empty, Bytes());
  EXPECT_EQ(KIF_NEW(empty.c_str(), &t, &geo, comments.data()), 21384);
  EXPECT_EQ(ReadFile(empty).textAt(0, 16), "Kor-V Image");

  EXPECT_EQ(KIF_NEW(Path("no/such/folder/x").c_str(), &t, &geo, comments.data()), -20);
}

// Refusals leave the folder as it was: no file is made, and a file that was
// there, empty or not, is kept byte for byte. A file beyond 2 GiB is
// refused before any file is made or opened; a full disk or a cancel after
// creation removes a file the call made and empties again one that was
// there empty.
TEST_F(KifNew, RefusalsLeaveTheFolderAsItWas) {
  const GEO_REC geo = Geo(2);
  const std::vector<char> comments = Comments();
  const KIF_HEAD fits = Template(1, 100, 1, 50, 1, 1);
  // 100000 x 100000 samples of 8 bytes are 8e10 bytes; the 2 GiB limit is about 2.1e9.
  const KIF_HEAD huge = Template(1, 100000, 1, 100000, 1, 8);
  // A million channel blocks of 13312 bytes put the data near 1.3e10, so the offset has to be
  // worked out in 64 bits before it is judged.
  const KIF_HEAD many = Template(1, 1, 1, 1, 1000000, 1);  // data offset beyond 32 bits
  enum class Then { Nothing, NoSpace, Cancel };
  struct Case {
    const char* what;
    const KIF_HEAD* tmpl;
    const char* existing;  // bytes of a file already there, or nullptr
    Then then;
    int result;
  } cases[] = {
      {"past 2 GiB", &huge, nullptr, Then::Nothing, -29},
      {"past 2 GiB, into an existing empty file", &huge, "", Then::Nothing, -29},
      {"data offset past 2 GiB", &many, nullptr, Then::Nothing, -29},
      {"data offset past 2 GiB, into an existing empty file", &many, "", Then::Nothing, -29},
      {"no room on the disk", &fits, nullptr, Then::NoSpace, -29},
      {"no room on the disk, into an existing empty file", &fits, "", Then::NoSpace, -29},
      {"cancelled", &fits, nullptr, Then::Cancel, -2},
      {"cancelled, into an existing empty file", &fits, "", Then::Cancel, -2},
      {"an existing file that is not empty", &fits, "keep me", Then::Nothing, -21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("new.ZRB_QIF");
    // The cases share one path, so what the last one left is removed first; the result is ignored
    // because there may be no file.
    std::remove(path.c_str());
    if (c.existing != nullptr) krv_testing::WriteBytes(path, c.existing);
    // Taken after the existing file is in place, so that file is part of what must be unchanged.
    const auto before = krv_testing::SnapshotFolder(dir_);
    plat::FallocateFunction previous = nullptr;
    if (c.then == Then::NoSpace) {
      previous = plat::SetFallocateForTesting([](int, std::int64_t, std::int64_t) {
        errno = ENOSPC;
        return -1;
      });
    }
    GIS_Escape(c.then == Then::Cancel ? 1 : 0);
    // EXPECT rather than ASSERT: a failing ASSERT would leave the function here, with the cancel
    // flag still set and the fake fallocate still installed for later tests.
    EXPECT_EQ(KIF_NEW(path.c_str(), c.tmpl, &geo, comments.data()), c.result);
    GIS_Escape(0);
    if (c.then == Then::NoSpace) plat::SetFallocateForTesting(previous);
    EXPECT_EQ(krv_testing::SnapshotFolder(dir_), before);
  }
}

// ---------------------------------------------------------------------------

class KifFunctions : public kiftest::TempDir {
 protected:
  // A 3-channel strip file of 16-bit samples, columns 1..5, rows 2..4.
  Bytes Strip() {
    Head h;
    h.first_col = 1, h.last_col = 5, h.first_row = 2, h.last_row = 4, h.n_channels = 3;
    h.data_type = 4, h.bytes_per_sample = 2;
    Bytes b = kiftest::MakeFile(h);
    for (int ch = 1; ch <= 3; ++ch) {
      kiftest::PutChan(b, ch, {.data_type = 4, .bytes_per_sample = 2, .valid_min = 0, .valid_max = 100});
    }
    return b;
  }
};

// Every function opens, checks the header and the channel the same way.
TEST_F(KifFunctions, CommonChecks) {
  KIF_CHAN_HEAD ch;
  GEO_REC geo;
  std::int16_t lut[3][256];
  double value;
  char work[64];
  int kind;
  using Call = std::function<int(const std::string&, int)>;
  // Each entry wraps one function as path and channel in, code out, with 0 for success, so the
  // same refusals can be tried on all of them. Functions without a channel ignore the second
  // argument.
  const std::pair<const char*, Call> calls[] = {
      {"KIF_CHAN", [&](const std::string& p, int c) { return KIF_CHAN(0, &ch, c, p.c_str()); }},
      {"KIF_GEO", [&](const std::string& p, int) {
         const int rc = KIF_GEO(0, &geo, p.c_str());
         return rc == 2 ? 0 : rc;  // the strip's coord_kind
       }},
      {"KIF_LUT", [&](const std::string& p, int c) { return KIF_LUT(0, c, lut, p.c_str()); }},
      {"KIF_NO_DATA", [&](const std::string& p, int c) { return KIF_NO_DATA(p.c_str(), c, &value); }},
      {"KIF_SET", [&](const std::string& p, int c) { return KIF_SET(p.c_str(), c, 1.0, work, sizeof work); }},
      {"KIF_ZERO", [&](const std::string& p, int) { return KIF_ZERO(p.c_str(), work, sizeof work); }},
      {"KIF_TRANSLATE", [&](const std::string& p, int) { return KIF_TRANSLATE(p.c_str(), 0, 0); }},
      {"KIF_FILES", [&](const std::string& p, int c) {
         KIF_NAMES in{}, out{};
         std::strncpy(in.image_path, p.c_str(), sizeof in.image_path - 1);
         return KIF_FILES(&out, &in, c);
       }},
      {"KIF_CHAN_INFO", [&](const std::string& p, int c) { return KIF_CHAN_INFO(&kind, c, p.c_str()); }},
  };
  // Matched to calls by index: a new call needs its entry at the same place here.
  const bool uses_channel[] = {true, false, true, true, true, false, false, true, true};

  const std::string good = Path("good");
  // The writing calls run on this same file: KIF_SET and KIF_ZERO change samples and KIF_TRANSLATE
  // moves by 0, so its headers stay fit for the calls after them.
  WriteFile(good, Strip());
  Bytes b = Strip();
  b.text(0, "Kor-V Imagf");
  WriteFile(Path("banner"), b);
  b = Strip();
  b.text(16, "3.0");
  WriteFile(Path("v30"), b);
  b = Strip();
  b.text(16, "3.10");
  WriteFile(Path("v310"), b);
  b = Strip();
  b.text(24, "x86");
  WriteFile(Path("cpu"), b);
  b = Strip();
  // 200 bytes keep the banner but cut the header before the fields at 216 and 224, so this is a
  // read failure, -22, and not a foreign file, -23.
  b.resize(200);
  WriteFile(Path("short"), b);

  for (std::size_t i = 0; i < std::size(calls); ++i) {
    const auto& [name, call] = calls[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(call(good + "\r", 1), 0);
    EXPECT_EQ(call(Path("missing"), 1), -21);
    EXPECT_EQ(call(Path("banner"), 1), -23);
    EXPECT_EQ(call(Path("v30"), 1), -23);
    EXPECT_EQ(call(Path("v310"), 1), -23);
    EXPECT_EQ(call(Path("cpu"), 1), -23);
    EXPECT_EQ(call(Path("short"), 1), -22);
    if (uses_channel[i]) {
      EXPECT_EQ(call(good, 0), -6);
      EXPECT_EQ(call(good, 4), -6);
      EXPECT_EQ(call(good, 3), 0);
    }
  }
}

// Headers, look-up tables and the GEO_REC land at their block offsets.
TEST_F(KifFunctions, RecordsReadAndWriteAtTheirOffsets) {
  const std::string path = Path("r");
  Bytes b = Strip();
  b.u8(216, 0);  // no georeference
  for (std::size_t i = 0; i < 512; ++i) b.u8(1280 + i, static_cast<std::uint8_t>(i));
  kiftest::PutChan(b, 2, {.kind_name = "SURFACE", .title = "Elevation", .data_type = 4, .bytes_per_sample = 2,
                          .valid_min = -5, .valid_max = 9.5});
  for (int i = 0; i < 768; ++i) b.i16(ChanAt(3) + 256 + i * 2, static_cast<std::int16_t>(i - 300));
  WriteFile(path, b);

  KIF_CHAN_HEAD ch;
  ASSERT_EQ(KIF_CHAN(0, &ch, 2, path.c_str()), 0);
  EXPECT_STREQ(ch.kind_name, "SURFACE");
  EXPECT_STREQ(ch.title, "Elevation");
  EXPECT_EQ(ch.valid_min, -5);
  EXPECT_EQ(ch.valid_max, 9.5);
  ch.label_key = 0x12345678;
  ch.n_thematic = 7;
  // Channel 2's header goes into channel 1's block with two fields changed; the 9.5 checked below
  // was not there before, as Strip gives 100. The first argument picks reading (0) or writing (1).
  ASSERT_EQ(KIF_CHAN(1, &ch, 1, path.c_str()), 0);
  Bytes got = ReadFile(path);
  EXPECT_EQ(got.get<std::int32_t>(ChanAt(1) + 252), 0x12345678);
  EXPECT_EQ(got.get<std::int16_t>(ChanAt(1) + 216), 7);
  EXPECT_EQ(got.get<double>(ChanAt(1) + 200), 9.5);

  std::int16_t lut[3][256];
  ASSERT_EQ(KIF_LUT(0, 3, lut, path.c_str()), 0);
  EXPECT_EQ(lut[0][0], -300);
  EXPECT_EQ(lut[2][255], 467);
  lut[1][10] = 4242;
  // The whole table goes to channel 1: a plane takes 512 bytes, so lut[1][10] lands at 256 + 512 +
  // 2 * 10.
  ASSERT_EQ(KIF_LUT(1, 1, lut, path.c_str()), 0);
  got = ReadFile(path);
  EXPECT_EQ(got.get<std::int16_t>(ChanAt(1) + 256 + 512 + 20), 4242);
  EXPECT_EQ(got.get<std::int16_t>(ChanAt(1) + 256 + 1024 + 510), 467);

  GEO_REC geo;
  // The result of a good KIF_GEO is the file's kind at offset 216, which is why 0 here and 2 below
  // both mean success.
  EXPECT_EQ(KIF_GEO(0, &geo, path.c_str()), 0);  // read although the file has no georeference
  EXPECT_EQ(std::memcmp(&geo, &got.data()[1280], 512), 0);
  geo = Geo(2);
  Bytes with_kind = ReadFile(path);
  with_kind.u8(216, 2);
  WriteFile(path, with_kind);
  EXPECT_EQ(KIF_GEO(1, &geo, path.c_str()), 2);
  EXPECT_EQ(std::memcmp(&geo, &ReadFile(path).data()[1280], 512), 0);
}

TEST_F(KifFunctions, AssociatedFileNames) {
  const std::string path = Path("names.ZRB_QIF");
  Bytes b = Strip();
  kiftest::PutChan(b, 2, {.data_type = 4, .bytes_per_sample = 2, .has_label = 1, .has_database = 1});
  // 1792 is 256 + 3 * 512, right behind the look-up table. The trailing blanks and tab have to go,
  // while the inner space and the byte above 127 have to stay.
  b.text(ChanAt(2) + 1792, "maps/roads caf\xE9.ZRB_VLB \t  ");
  b.text(ChanAt(2) + 2048, "maps/links.MDB");
  b.text(ChanAt(2) + 2048 + 256, "ROADS");
  // Fills the description to its last byte, 124, with no terminator; it sits between the table
  // name and the flag at 508.
  for (int i = 0; i < 124; ++i) b.u8(ChanAt(2) + 2048 + 384 + i, static_cast<std::uint8_t>(i + 1));
  b.i32(ChanAt(2) + 2048 + 508, -7);
  WriteFile(path, b);

  KIF_NAMES in;
  // Junk everywhere but in the image path, so a result taken from any other input field would
  // show.
  std::memset(&in, 0x33, sizeof in);
  std::memset(in.image_path, 0, sizeof in.image_path);
  std::strcpy(in.image_path, (path + "\nignored").c_str());
  KIF_NAMES out;
  std::memset(&out, 0x44, sizeof out);
  ASSERT_EQ(KIF_FILES(&out, &in, 2), 0);
  EXPECT_STREQ(out.image_path, path.c_str());
  EXPECT_EQ(out.label_flag, 1);
  EXPECT_EQ(out.database_flag, 1);
  EXPECT_STREQ(out.label_path, "maps/roads caf\xE9.ZRB_VLB");
  const std::size_t kept = std::strlen(out.label_path);
  EXPECT_TRUE(std::all_of(out.label_path + kept, out.label_path + 256, [](char c) { return c == '\0'; }));
  EXPECT_STREQ(out.link.database_path, "maps/links.MDB");
  EXPECT_STREQ(out.link.table_name, "ROADS");
  EXPECT_EQ(out.link.link_description[123], 124);
  EXPECT_EQ(out.link.link_flag, -7);

  // The input may be the output.
  ASSERT_EQ(KIF_FILES(&in, &in, 2), 0);
  // A whole-struct comparison: the input's junk must be gone, and in-place use must not clear the
  // path before it has been read.
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);

  // A failure still leaves the cleared output with the image path.
  std::memset(&out, 0x44, sizeof out);
  EXPECT_EQ(KIF_FILES(&out, &in, 9), -6);
  EXPECT_STREQ(out.image_path, path.c_str());
  EXPECT_EQ(out.label_flag, 0);
}

struct NoDataCase {
  int type;
  double lo, hi;
  int rc;
  double value;
};

TEST_F(KifFunctions, NoDataValue) {
  // The value one below lo is tried first, then one above hi, and it must be a value of the
  // channel's type that lies outside the range. For type 1 with 10..200 that gives 9; with 0..200,
  // -1 does not fit and 201 is taken; with 0..255 neither fits, so the result is -8. Equal limits
  // and type 11 give -8 as well.
  const NoDataCase cases[] = {
      {1, 1, 255, 0, 0},
      {1, 0, 255, -8, 0},
      {1, 10, 200, 0, 9},
      {1, 5, 5, -8, 0},
      {1, 0, 200, 0, 201},
      {1, 0.5, 200, 0, 201},
      {2, -128, 100, 0, 101},
      {3, 0.5, 65535, -8, 0},  // -0.5 and 65536 are no 16-bit unsigned values
      {4, -32768, 32767, -8, 0},
      {5, 0, 4294967295.0, -8, 0},
      {5, 0, 100, 0, 101},
      {6, -2147483648.0, 100, 0, 101},
      {7, -10.5, 3, 0, -11.5},
      {7, -kFltMax, 0x1p100, -8, 0},  // 2^100 + 1 is 2^100 again: inside the range
      {7, -0x1p100, kFltMax, -8, 0},
      {8, 0, 1, 0, -1},
      {11, 0, 1, -8, 0},
  };
  const std::string path = Path("nd");
  for (const NoDataCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " range " + std::to_string(c.lo) + ".." + std::to_string(c.hi));
    Bytes b = Strip();
    kiftest::PutChan(b, 2, {.data_type = static_cast<std::int16_t>(c.type), .valid_min = c.lo, .valid_max = c.hi});
    WriteFile(path, b);
    // 12345 marks an untouched result: a refusal must leave the caller's value alone.
    double out = 12345;
    ASSERT_EQ(KIF_NO_DATA(path.c_str(), 2, &out), c.rc);
    EXPECT_EQ(out, c.rc == 0 ? c.value : 12345);
  }
}

struct SetCase {
  int type;
  double value;
  double stored;  // as read back in the type
};

// Values are stored in the channel's type, saturating; NaN gives the
// background. Only the channel's lines change.
TEST_F(KifFunctions, SetFillsOneChannelWithSaturatedSamples) {
  // Fractions are cut towards zero: 200.9 becomes 200 and -3.9 becomes -3. NaN turns into the
  // lowest value of the type, 0 for type 1 and -128 for type 2.
  const SetCase cases[] = {
      {1, 200.9, 200}, {1, -5, 0}, {1, 300, 255}, {1, kNaN, 0},
      {2, -3.9, -3}, {2, kNaN, -128}, {2, 1e9, 127},
      {3, 70000, 65535}, {4, -40000, -32768}, {4, 1234.99, 1234},
      {5, 4e9, 4000000000.0}, {5, 5e9, 4294967295.0}, {5, -1, 0},
      {6, kNaN, -2147483648.0}, {6, 3e9, 2147483647.0}, {6, -7.5, -7},
      {7, 1e39, kFltMax}, {7, 2.75, 2.75}, {7, kNaN, -kFltMax}, {7, 0.1, static_cast<float>(0.1)},
      {8, INFINITY, kDblMax}, {8, kNaN, -kDblMax}, {8, 0.1, 0.1},
  };
  const std::string path = Path("set");
  for (const SetCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " value " + std::to_string(c.value));
    const int bytes = kif::FindType(c.type)->bytes;
    Head h;
    h.first_col = 3, h.last_col = 7, h.first_row = 2, h.last_row = 4, h.n_channels = 2;
    // 5 columns of 8 bytes make 40 bytes per channel line and 80 per row; the data of a
    // two-channel file start at 29696.
    h.data_type = 8, h.bytes_per_sample = 8;  // lines wide enough for every type
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 2, {.data_type = static_cast<std::int16_t>(c.type),
                            .bytes_per_sample = static_cast<std::int16_t>(bytes)});
    WriteFile(path, b);

    // One byte more than two samples, so pieces must be cut down to whole samples: with 4-byte
    // samples the 9 bytes carry 8, and a 40-byte line takes five pieces.
    std::vector<unsigned char> work(static_cast<std::size_t>(2 * bytes + 1));  // several pieces per line
    ASSERT_EQ(KIF_SET(path.c_str(), 2, c.value, work.data(), static_cast<int>(work.size())), 0);
    const Bytes got = ReadFile(path);
    ASSERT_EQ(got.size(), b.size());
    EXPECT_TRUE(std::equal(got.data().begin(), got.data().begin() + 43008 - 13312, b.data().begin()));
    for (int row = 0; row < 3; ++row) {
      const std::size_t ch1 = 29696 + static_cast<std::size_t>(row) * 80;
      EXPECT_TRUE(std::all_of(&got.data()[ch1], &got.data()[ch1 + 40], [](auto v) { return v == 0; }));
      // The whole line is filled, not just its 5 columns: at one byte per sample that is 40
      // samples.
      for (int i = 0; i < 40 / bytes; ++i) {
        EXPECT_EQ(kif::LoadSample(&got.data()[ch1 + 40 + static_cast<std::size_t>(i * bytes)], c.type), c.stored)
            << "row " << row << " sample " << i;
      }
    }
  }
}

TEST_F(KifFunctions, SetRefusesWhatItCannotWrite) {
  const std::string path = Path("set");
  Bytes b = Strip();
  kiftest::PutChan(b, 3, {.data_type = 11, .bytes_per_sample = 2});
  WriteFile(path, b);
  char work[16];
  EXPECT_EQ(KIF_SET(path.c_str(), 1, 5, work, 1), -6);  // smaller than one sample
  EXPECT_EQ(KIF_SET(path.c_str(), 1, 5, nullptr, 16), -6);
  EXPECT_EQ(KIF_SET(path.c_str(), 3, 5, work, 16), -6);  // samples of type 11 are not interpreted
  EXPECT_EQ(ReadFile(path).data(), b.data());

  // A tiled file gets no writes.
  Head h;
  h.line_bytes = 0;
  Bytes tiled = kiftest::MakeFile(h);
  kiftest::PutChan(tiled, 1, {.data_type = 1});
  kiftest::AppendTile(tiled, 0, 1, 4, 1, 3, 4, std::vector<std::uint8_t>(12, 9));
  WriteFile(path, tiled);
  // The call reports success and leaves the samples at 9, so a 0 is no proof that anything was
  // filled.
  EXPECT_EQ(KIF_SET(path.c_str(), 1, 5, work, 16), 0);
  EXPECT_EQ(ReadFile(path).data(), tiled.data());
}

TEST_F(KifFunctions, ZeroClearsTheDataAreaOnly) {
  const std::string path = Path("zero");
  Bytes b = Strip();
  // The set high bit makes each byte non-zero, so any one the call misses is found below.
  for (std::size_t i = 43008; i < b.size(); ++i) b.u8(i, static_cast<std::uint8_t>(i | 0x80));
  // 90 data bytes and this one make 91, that is 22 pieces of 4 and a rest of 3; clearing must run
  // to the end of the file and not stop at whole samples.
  b.u8(b.size(), 0xFF);  // an odd tail
  WriteFile(path, b);
  char work[5];  // 16-bit samples: pieces of 4 bytes
  ASSERT_EQ(KIF_ZERO(path.c_str(), work, sizeof work), 0);
  const Bytes got = ReadFile(path);
  ASSERT_EQ(got.size(), b.size());
  EXPECT_TRUE(std::equal(got.data().begin(), got.data().begin() + 43008, b.data().begin()));
  EXPECT_TRUE(std::all_of(got.data().begin() + 43008, got.data().end(), [](auto v) { return v == 0; }));
  EXPECT_EQ(KIF_ZERO(path.c_str(), work, 1), -6);
  EXPECT_EQ(KIF_ZERO(path.c_str(), nullptr, 8), -6);
}

struct MoveCase {
  double dx, dy;  // map units; cells are 2 x 4
  int cols, rows;  // expected change of the column and row limits
};

TEST_F(KifFunctions, TranslateMovesStripLimitsByWholeCells) {
  // Columns grow with dx and rows with -dy, each cut towards zero: dx 5 is 2.5 cells and moves 2,
  // dx -5 moves -2, not -3. The last case takes first_col from 11 to -9, so limits are not held at
  // 1.
  const MoveCase cases[] = {
      {5.0, -6.0, 2, 1},   // 2.5 and -1.5 cells
      {-5.0, 6.0, -2, -1},
      {1.9, 3.9, 0, 0},
      {-40, 40, -20, -10},
  };
  const std::string path = Path("move");
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    Head h;
    h.first_col = 11, h.last_col = 20, h.first_row = 31, h.last_row = 40;
    h.origin_x = 100, h.origin_y = 200, h.cell_x = 2, h.cell_y = 4;
    const Bytes b = kiftest::MakeFile(h);
    WriteFile(path, b);
    ASSERT_EQ(KIF_TRANSLATE(path.c_str(), c.dx, c.dy), 0);
    Bytes want = b;
    want.i32(32, 11 + c.cols);
    want.i32(36, 20 + c.cols);
    want.i32(40, 31 + c.rows);
    want.i32(44, 40 + c.rows);
    EXPECT_EQ(ReadFile(path).data(), want.data());
  }

  Head h;
  WriteFile(path, kiftest::MakeFile(h));
  // The move itself does not fit a 32-bit index, and NaN gives no cell count at all; both must be
  // refused before anything is written.
  EXPECT_EQ(KIF_TRANSLATE(path.c_str(), 1e12, 0), -6);  // beyond 32-bit indices
  EXPECT_EQ(KIF_TRANSLATE(path.c_str(), kNaN, 0), -6);
  EXPECT_EQ(ReadFile(path).data(), kiftest::MakeFile(h).data());
}

// Tile headers move with the image; a chain whose next does not advance or
// whose record runs past the end of the file ends there.
TEST_F(KifFunctions, TranslateMovesTileHeaders) {
  Head h;
  h.line_bytes = 0;
  h.first_col = 1, h.last_col = 10, h.first_row = 1, h.last_row = 10;
  const std::string path = Path("tiles");
  const std::vector<std::uint8_t> data(16, 7);

  struct Chain {
    const char* what;
    std::function<void(Bytes&, std::size_t first, std::size_t second)> corrupt;
    bool second_moves;
  };
  // Records are 108 + 16 = 124 bytes, with the size at 20 and next at 24. A size of 500 passes the
  // end of the file, as 124 bytes are left there; s - 124 is the first record, which must not be
  // moved twice.
  const Chain chains[] = {
      {"sound chain", [](Bytes&, std::size_t, std::size_t) {}, true},
      {"second record runs past the end", [](Bytes& b, std::size_t, std::size_t s) { b.i32(s + 20, 500); }, false},
      {"next points back", [](Bytes& b, std::size_t, std::size_t s) { b.i32(s + 24, static_cast<std::int32_t>(s) - 124); },
       true},
      {"next points at itself", [](Bytes& b, std::size_t f, std::size_t) { b.i32(f + 24, static_cast<std::int32_t>(f)); },
       false},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.what);
    Bytes b = kiftest::MakeFile(h);
    const std::size_t first = kiftest::AppendTile(b, 0, 1, 4, 1, 4, 4, data);
    const std::size_t second = kiftest::AppendTile(b, first, 3, 6, 2, 5, 4, data);  // overlaps the first
    c.corrupt(b, first, second);
    WriteFile(path, b);
    ASSERT_EQ(KIF_TRANSLATE(path.c_str(), 3.0, -2.0), 0);  // +3 columns, +2 rows

    Bytes want = b;
    // The file header at 32 and a tile header at its start both hold first_col, last_col,
    // first_row, last_row in that order, so one loop shifts either.
    for (std::size_t at : {std::size_t{32}, first, second}) {
      if (at == second && !c.second_moves) continue;
      for (std::size_t f = 0; f < 4; ++f) want.i32(at + 4 * f, b.get<std::int32_t>(at + 4 * f) + (f < 2 ? 3 : 2));
    }
    EXPECT_EQ(ReadFile(path).data(), want.data());
  }
}

// A seismic profile keeps one trace per record in column order; after a
// move the trace of each column is still found at its place.
TEST_F(KifFunctions, TranslateKeepsSeismicTracesAddressable) {
  Head h;
  h.line_bytes = 0;
  h.first_col = 1, h.last_col = 4, h.first_row = 1, h.last_row = 5;
  h.data_type = 4, h.bytes_per_sample = 2;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, {.kind_name = "PROFILE SEISMIC", .data_type = 4, .bytes_per_sample = 2});
  // AppendTile takes the position of the record before, 0 for none, and returns the new one's, so
  // the records are linked in column order.
  std::size_t prev = 0;
  for (int col = 1; col <= 4; ++col) {
    Bytes trace(10);
    // Each sample names its column and row, 203 for column 2, row 3, so it can be recognised after
    // the move.
    for (int row = 1; row <= 5; ++row) trace.i16(static_cast<std::size_t>(row - 1) * 2, static_cast<std::int16_t>(col * 100 + row));
    prev = kiftest::AppendTile(b, prev, col, col, 1, 5, 2, trace.data());
  }
  const std::string path = Path("seismic");
  WriteFile(path, b);
  ASSERT_EQ(KIF_TRANSLATE(path.c_str(), 3.0, -1.0), 0);

  const Bytes got = ReadFile(path);
  KIF_HEAD head;
  std::memcpy(&head, got.data().data(), sizeof head);
  ASSERT_EQ(head.first_col, 4);
  ASSERT_EQ(head.last_col, 7);
  ASSERT_EQ(head.first_row, 2);
  // Read from the first record: 108 + 5 rows x 2 bytes = 118. Trace offsets are worked out from
  // this one size, so all records must be equally long.
  const std::int32_t record_size = got.get<std::int32_t>(16384 + 20);
  for (int col = 4; col <= 7; ++col) {
    // Column 5 is now the second trace, at 16384 + (5 - 4) * 118 = 16502; this holds because the
    // header's first_col moved along with the records.
    const auto at = static_cast<std::size_t>(kif::SeismicTraceOffset(head, col, record_size));
    KIF_TILE_HEAD trace;
    std::memcpy(&trace, &got.data()[at], sizeof trace);
    EXPECT_EQ(got.get<std::int32_t>(at + 0), col);
    EXPECT_EQ(got.get<std::int32_t>(at + 8), 2);
    EXPECT_EQ(got.get<std::int32_t>(at + 12), 6);
    const auto sample = static_cast<std::size_t>(kif::SeismicSampleOffset(static_cast<std::int64_t>(at), trace, 4, 2));
    // Row 4 of the moved rows 2..6 is the third sample, old row 3, and column 4 is old column 1,
    // so the first value is 103.
    EXPECT_EQ(got.get<std::int16_t>(sample), (col - 3) * 100 + 3);
  }
}

// A cancel stops creation, filling and zeroing; a new file does not stay.
TEST_F(KifFunctions, CancelStopsLongOperations) {
  const std::string path = Path("cancel");
  const Bytes b = Strip();
  WriteFile(path, b);
  const KIF_HEAD t = Template(1, 100, 1, 50, 2, 1);
  const GEO_REC geo = Geo(2);
  char work[64];

  // The cancel is pending before the calls start, so they must stop before the first sample is
  // written.
  GIS_Escape(1);
  EXPECT_EQ(KIF_NEW(Path("new").c_str(), &t, &geo, Comments().data()), -2);
  EXPECT_EQ(KIF_SET(path.c_str(), 1, 9, work, sizeof work), -2);
  EXPECT_EQ(KIF_ZERO(path.c_str(), work, sizeof work), -2);
  GIS_Escape(0);
  EXPECT_FALSE(Exists(Path("new")));
  EXPECT_EQ(ReadFile(path).data(), b.data());
}

// ---------------------------------------------------------------------------
// Address formulas

TEST(KifLayout, OffsetsAndSizes) {
  // 3072 bytes come before the channel blocks and each block takes 13312: 3072 + 3 * 13312 =
  // 43008.
  EXPECT_EQ(kif::DataOffset(1), 16384);
  EXPECT_EQ(kif::DataOffset(3), 43008);

  KIF_HEAD h{};
  h.chan_offset = 3072;
  h.chan_size = 13312;
  h.data_offset = 43008;
  h.n_channels = 3;
  h.line_bytes = 200;
  h.first_row = 5;
  h.last_row = 14;
  h.first_col = 10;
  h.bytes_per_sample = 2;
  EXPECT_EQ(kif::ChanBlockOffset(h, 3), 29696);
  EXPECT_EQ(kif::StripLineOffset(h, 1, 5), 43008);
  // Row 7 is two rows in, and each row holds three channel lines; channel 2 adds one, so 7 lines
  // of 200. Column 12 adds 2 samples of 2 bytes. The next call passes a sample size of 1, which
  // replaces the header's 2.
  EXPECT_EQ(kif::StripSampleOffset(h, 2, 12, 7), 43008 + 7 * 200 + 4);
  EXPECT_EQ(kif::StripSampleOffset(h, 2, 12, 7, 1), 43008 + 7 * 200 + 2);
  EXPECT_EQ(kif::StripFileSize(h), 43008 + 10 * 200 * 3);

  KIF_TILE_HEAD t{};
  t.first_col = 20;
  t.first_row = 30;
  t.line_bytes = 16;
  // One row of three channel lines and two more lines make 5 lines of 16, behind the 108-byte
  // record header.
  EXPECT_EQ(kif::TileSampleOffset(50000, t, 3, 3, 22, 31, 2), 50000 + 108 + (3 + 2) * 16 + 4);
  EXPECT_EQ(kif::SeismicTraceOffset(h, 13, 1108), 43008 + 3 * 1108);
  EXPECT_EQ(kif::SeismicSampleOffset(60000, t, 35, 4), 60000 + 108 + 20);

  // Corrupt headers saturate instead of overflowing.
  h.first_row = std::numeric_limits<std::int32_t>::min();
  h.n_channels = std::numeric_limits<std::int32_t>::max();
  h.line_bytes = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(kif::StripLineOffset(h, 1, std::numeric_limits<std::int32_t>::max()),
            std::numeric_limits<std::int64_t>::max());

  constexpr std::int64_t k2G = 2147483648;
  // The end of the record may be at most 2147483647: 108 bytes at 2147483539 just fit, and one
  // byte later the end would be 2^31, past a signed 32-bit offset.
  EXPECT_TRUE(kif::TileAppendFits(k2G - 1 - 108, 108));
  EXPECT_FALSE(kif::TileAppendFits(k2G - 108, 108));
  EXPECT_FALSE(kif::TileAppendFits(1000, k2G));
  EXPECT_FALSE(kif::TileAppendFits(1000, 100));  // shorter than a record header
}

}  // namespace
