// dBASE attribute tables: bytes of the created files, normalised field
// lists, appending, opening, system fields, cancel and write failures, and
// an independent read of our tables with GDAL's ogrinfo.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gis/core/escape.h"
#include "gis/vector/dbase_table.h"
#include "gis/vector/tests/dbase_bytes.h"
#include "gis/vector/tests/run_command.h"
#include "platform/base/file.h"

namespace {

using dbase_test::Bytes;
using dbase_test::Field;
using dbase_test::Fields;
using dbase_test::WriteBytes;

// Joins two bytes low byte first, the order in which these tables store their 16-bit lengths: 0x41
// then 0x00 gives 65. Both at and at + 1 must lie inside b, so callers check the size beforehand.
unsigned U16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

class DbaseTableTest : public dbase_test::ScratchFolderTest {
 protected:
  // Drops the cancel request that a test may have raised with GIS_Escape(1). Without this the
  // request could outlive the test and make a later DBF_NEW in the same process return -2.
  void TearDown() override {
    GIS_Escape(0);
    ScratchFolderTest::TearDown();
  }
};

TEST_F(DbaseTableTest, OneCharacterFieldMakesThe65ByteTable) {
  const std::string path = Path("one.dbf");
  auto fields = Fields({Field("NAME", 'C', 10, 3)});
  // Taken before the call because the header's date bytes are compared with this moment's UTC day,
  // not with local time.
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(DBF_NEW(path.c_str(), 1, fields.data()), 0);
  const std::vector<unsigned char> b = Bytes(path);
  // 32 header bytes, one 32-byte descriptor and the closing 0x0D; an empty table gets no 0x1A yet.
  // The assertion stops the test here on a short file, as the checks below index up to byte 64.
  ASSERT_EQ(b.size(), 65u);
  EXPECT_EQ(b[0], 3);
  std::tm utc{};
  ::gmtime_r(&before, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so a table made in March 2024 holds 124 and 3.
  EXPECT_EQ(b[1], utc.tm_year);
  EXPECT_EQ(b[2], utc.tm_mon + 1);
  EXPECT_EQ(b[3], utc.tm_mday);
  EXPECT_EQ(b[4] | b[5] | b[6] | b[7], 0);
  EXPECT_EQ(U16(b, 8), 65u);
  // One deletion byte plus the 10 characters of NAME.
  EXPECT_EQ(U16(b, 10), 11u);
  for (int i = 12; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[32])), "NAME");
  // The name takes 11 bytes from 32 to 42; those behind its four letters must be zero, with the
  // type following at 43.
  for (int i = 36; i < 43; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[43], 'C');
  EXPECT_EQ(b[48], 10);
  EXPECT_EQ(b[49], 0);  // decimals of a character field are dropped
  for (int i = 50; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(b[64], 0x0D);
  EXPECT_EQ(fields[17], 0);  // and so in the caller's descriptor

  // The table exists now: a second creation is refused and leaves it alone.
  EXPECT_EQ(DBF_NEW(path.c_str(), 1, fields.data()), -61);
  EXPECT_EQ(Bytes(path), b);
}

TEST_F(DbaseTableTest, FieldListsAreCheckedAndNormalisedByType) {
  // D, L and M end up with lengths 8, 1 and 10 whatever the caller gave, while C, N and F keep
  // theirs and must fall in range: 1 to 254 for C, at most 20 for N. Decimals may equal the length
  // but not exceed it, so 20,20 passes and 5,6 does not. Refused rows expect length and decimals
  // unchanged, and the lower-case c shows that type letters are case-sensitive.
  const struct {
    std::array<char, 32> field;
    int result;
    int length;    // after the call
    int decimals;  // after the call
  } cases[] = {
      {Field("D", 'D', 5, 2), 0, 8, 0},     {Field("L", 'L', 7, 1), 0, 1, 0},   {Field("M", 'M', 4), 0, 10, 0},
      {Field("N", 'N', 20, 20), 0, 20, 20}, {Field("F", 'F', 1), 0, 1, 0},      {Field("C", 'C', 254, 9), 0, 254, 0},
      {Field("N", 'N', 21), -6, 21, 0},     {Field("N", 'N', 0), -6, 0, 0},     {Field("F", 'F', 5, 6), -6, 5, 6},
      {Field("C", 'C', 0), -6, 0, 0},       {Field("C", 'C', 255), -6, 255, 0}, {Field("X", 'X', 5), -6, 5, 0},
      {Field("c", 'c', 5), -6, 5, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = Path("t" + std::to_string(n++) + ".dbf");
    auto fields = Fields({c.field});
    EXPECT_EQ(DBF_NEW(path.c_str(), 1, fields.data()), c.result) << c.field[11] << int(c.field[16]);
    // The descriptor holds plain char, which may be signed: a length of 254 would then read back
    // as -2 without the cast.
    EXPECT_EQ(static_cast<unsigned char>(fields[16]), c.length) << c.field[11] << int(c.field[16]);
    EXPECT_EQ(static_cast<unsigned char>(fields[17]), c.decimals) << c.field[11] << int(c.field[16]);
    // A refused list must not leave a file behind, not even an empty one.
    EXPECT_EQ(std::filesystem::exists(path), c.result == 0);
  }

  // Counts and the record length.
  auto many = Fields(std::vector<std::array<char, 32>>(17, Field("C", 'C', 254)));  // 1 + 17 * 254 > 4096
  EXPECT_EQ(DBF_NEW(Path("long.dbf").c_str(), 17, many.data()), -6);
  auto fits = Fields(std::vector<std::array<char, 32>>(16, Field("C", 'C', 255 - 1)));
  // Adds a zeroed 17th descriptor, then sets its type and length in place. The first 16 fields and
  // the deletion byte make 1 + 16 * 254 = 4065, so a length of 31 brings the record to the limit
  // of 4096.
  fits.insert(fits.end(), 32, 0);
  fits[16 * 32 + 11] = 'C';
  fits[16 * 32 + 16] = static_cast<char>(4095 - 16 * 254);  // record length exactly 4096
  EXPECT_EQ(DBF_NEW(Path("fits.dbf").c_str(), 17, fits.data()), 0);
  EXPECT_EQ(DBF_NEW(Path("neg.dbf").c_str(), -1, fits.data()), -6);
  // The buffer holds just 17 descriptors, so a count of 256 has to be refused before the list is
  // walked.
  EXPECT_EQ(DBF_NEW(Path("big.dbf").c_str(), 256, fits.data()), -6);
  // With no fields the list may be null, and the file is the 32-byte header plus 0x0D.
  EXPECT_EQ(DBF_NEW(Path("none.dbf").c_str(), 0, nullptr), 0);
  EXPECT_EQ(Bytes(Path("none.dbf")).size(), 33u);
  EXPECT_EQ(DBF_NEW(Path("nofolder/x.dbf").c_str(), 0, nullptr), -61);
}

TEST_F(DbaseTableTest, AppendedRecordsAreCountedAndEndWithTheEndOfFileByte) {
  const std::string path = Path("add.dbf");
  auto fields = Fields({Field("NAME", 'C', 10)});
  ASSERT_EQ(DBF_NEW(path.c_str(), 1, fields.data()), 0);
  const int fd = DBF_OPEN(path.c_str(), 1);
  ASSERT_GE(fd, 0);
  // DB_ADD is given no length, so each string must fill the whole record of 11 bytes: the deletion
  // byte, a blank or '*', then the 10 characters of NAME.
  const char* records[] = {" first     ", " second    ", "*third     "};
  // The result is the record's number counted from 1, which is also the new record count.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DB_ADD(fd, records[i]), i + 1);
  EXPECT_EQ(DBF_CLOSE(fd), 0);
  const std::vector<unsigned char> b = Bytes(path);
  // Three appends leave a single 0x1A, since each new record starts on the mark left by the one
  // before it.
  ASSERT_EQ(b.size(), 65u + 3 * 11 + 1);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(std::string(b.begin() + 65, b.end() - 1), std::string(" first      second    *third     "));
  EXPECT_EQ(b.back(), 0x1A);

  // A descriptor open for reading only, or none at all, cannot append.
  const int read_only = DBF_OPEN(path.c_str(), 0);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(DB_ADD(read_only, records[0]), -62);
  EXPECT_EQ(DBF_CLOSE(read_only), 0);
  // The same number after its close: it no longer names an open descriptor, and the append reports
  // the same -62.
  EXPECT_EQ(DB_ADD(read_only, records[0]), -62);
  EXPECT_EQ(DBF_CLOSE(-1), 0);
  EXPECT_EQ(Bytes(path), b);
}

// Runs fn in a child process whose writes cannot take a file past `cap`
// bytes (such a write fails instead of raising SIGXFSZ); fn's result, which
// must lie in -128..127.
int UnderFileSizeCap(rlim_t cap, const std::function<int()>& fn) {
  // The limit is set in a child because a lowered hard limit could not be raised again by an
  // unprivileged process. The child shares the parent's open descriptors, so fn can append through
  // one of them and the parent can inspect the file afterwards. A failed expectation inside fn
  // would not count in the parent; only the return value comes back.
  const pid_t child = ::fork();
  if (child < 0) return INT_MIN;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit alike. _exit below then ends the child without running the
    // test program's exit handlers or flushing its copied stdio buffers.
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(static_cast<unsigned char>(fn()));
  }
  int status = 0;
  // INT_MIN lies outside -128..127, so a failed fork or wait, or a child killed by a signal, can't
  // be mistaken for a result of fn.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return INT_MIN;
  // An exit status keeps 8 bits: -62 leaves the child as 194 and becomes -62 again through signed
  // char.
  return static_cast<signed char>(WEXITSTATUS(status));
}

// A record goes where the records the header counts end, which must lie
// within the file: at its end, or before the 0x1A (or anything else) that
// follows the records. A header that counts records the file does not
// hold, or a header longer than the file, is refused with nothing written.
// An append whose writes fail part way (the file-size cap stops them, or a
// write fails) leaves the table byte for byte as it was.
TEST_F(DbaseTableTest, AppendingGoesWhereTheCountedRecordsEndWithinTheFile) {
  const struct {
    const char* name;
    unsigned header_length;
    unsigned record_length;
    // In the first case 2114125826 records of 2 bytes take 4228251652 bytes, which would wrap to a
    // negative number in signed 32-bit arithmetic and seem to end inside the 92-byte file.
    std::uint32_t count;
    std::size_t file_length;
    bool end_mark;  // the file's last byte is 0x1A
    int result;
    // 0 means no cap. With 48 records of 166 bytes the next one starts at 65 + 7968 = 8033 and
    // would end at 8199: a cap of 8192 cuts it short, and one of 8034 lets through just the byte
    // that replaces the 0x1A. A cap of 65 + 3 * 11 = 98 admits the whole record but not the mark
    // after it.
    rlim_t cap = 0;             // the file-size cap the append runs under
    // 0 means no fault. The append writes the record first, the 0x1A second and the header third,
    // so 2 and 3 pick the last two; a change to that order must change these cases.
    int failing_write = 0;      // the write call that fails, from the first
    plat::IoFault fault = plat::IoFault::Fail;
  } cases[] = {
      {"92-byte file counting 2.1 billion records", 4620, 2, 2114125826u, 92, false, -62},
      {"header longer than the file", 200, 10, 0, 100, false, -62},
      {"header one byte past the end", 65, 11, 0, 64, false, -62},
      {"one record counted too many", 65, 11, 3, 65 + 2 * 11 + 1, true, -62},
      {"records end at the end, no 0x1A", 65, 11, 2, 65 + 2 * 11, false, 3},
      {"records end before the 0x1A", 65, 11, 2, 65 + 2 * 11 + 1, true, 3},
      {"empty table without the 0x1A", 65, 11, 0, 65, false, 1},
      {"cap stops the record part way", 65, 166, 48, 8034, true, -62, 8192},
      {"cap stops the record at the 0x1A", 65, 166, 48, 8034, true, -62, 8034},
      {"cap stops the record over bytes after the records", 65, 11, 2, 65 + 2 * 11 + 5, false, -62, 65 + 2 * 11 + 7},
      {"cap stops the 0x1A", 65, 11, 2, 65 + 2 * 11 + 1, true, -62, 65 + 3 * 11},
      {"the 0x1A's write fails", 65, 11, 2, 65 + 2 * 11 + 1, true, -62, 0, 2},
      {"the header's write fails half way", 65, 11, 2, 65 + 2 * 11 + 1, true, -62, 0, 3, plat::IoFault::ShortThenFail},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> b(c.file_length);
    // A repeating alphabet fills the file, so that a byte overwritten or shifted and not put back
    // shows up in the comparison. The header fields the append uses are then set over it; the
    // descriptors stay filler.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>('A' + i % 26);
    b[0] = 3;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(c.count >> (8 * i));
    b[8] = static_cast<unsigned char>(c.header_length);
    b[9] = static_cast<unsigned char>(c.header_length >> 8);
    b[10] = static_cast<unsigned char>(c.record_length);
    b[11] = static_cast<unsigned char>(c.record_length >> 8);
    if (c.end_mark) b.back() = 0x1A;
    const std::string path = Path("append" + std::to_string(n++) + ".dbf");
    WriteBytes(path, b);

    // Opening succeeds even where the header contradicts the file's length, so the refusal has to
    // come from DB_ADD.
    const int fd = DBF_OPEN(path.c_str(), 1);
    ASSERT_GE(fd, 0);
    const std::string record(c.record_length, '*');
    if (c.cap != 0) {
      EXPECT_EQ(UnderFileSizeCap(c.cap, [&] { return DB_ADD(fd, record.c_str()); }), c.result);
    } else if (c.failing_write != 0) {
      // The fault lasts only for this block, so the close and the checks below run with ordinary
      // I/O.
      plat::ScopedIoFault fault(plat::IoDirection::Write, c.failing_write, c.fault, ENOSPC);
      EXPECT_EQ(DB_ADD(fd, record.c_str()), c.result);
      EXPECT_TRUE(fault.fired()) << "the case must reach its fault";
    } else {
      EXPECT_EQ(DB_ADD(fd, record.c_str()), c.result);
    }
    DBF_CLOSE(fd);
    // The length first: a table grown far past its records is not read back.
    const std::size_t length = c.result < 0 ? c.file_length : c.header_length + c.result * c.record_length + 1;
    const std::size_t now = std::filesystem::file_size(path);
    EXPECT_EQ(now, length);
    if (now != length) continue;
    if (c.result < 0) {
      EXPECT_EQ(Bytes(path), b);
      continue;
    }
    // Keeps the bytes up to the end of the counted records, 65 + 2 * 11 = 87 in the usual case,
    // and leaves out the old mark. Besides the count no header byte may change, so the filler in
    // the date bytes must survive the append.
    std::vector<unsigned char> want(b.begin(), b.begin() + c.header_length + c.count * c.record_length);
    want[4] = static_cast<unsigned char>(c.result);
    want.insert(want.end(), record.begin(), record.end());
    want.push_back(0x1A);
    EXPECT_EQ(Bytes(path), want);
  }
}

TEST_F(DbaseTableTest, OpeningTellsMissingShortAndForeignFilesApart) {
  std::vector<unsigned char> header(32, 0);
  header[0] = 3;
  header[8] = 31;  // header length below 32
  WriteBytes(Path("foreign.dbf"), header);
  // Each byte is 3, so the first one is valid and only the length, one short of a header, is at
  // fault.
  WriteBytes(Path("short.dbf"), std::vector<unsigned char>(31, 3));
  // A header length of 33 is accepted though the file has 32 bytes: opening does not compare the
  // two.
  header[8] = 33;
  WriteBytes(Path("empty.dbf"), header);
  EXPECT_EQ(DBF_OPEN(Path("missing.dbf").c_str(), 0), -61);
  EXPECT_EQ(DBF_OPEN(Path("short.dbf").c_str(), 0), -62);
  EXPECT_EQ(DBF_OPEN(Path("foreign.dbf").c_str(), 1), -63);
  const int fd = DBF_OPEN(Path("empty.dbf").c_str(), 0);
  EXPECT_GE(fd, 0);
  DBF_CLOSE(fd);
}

TEST_F(DbaseTableTest, UserFieldsAreThoseBeyondTheSystemFields) {
  // Writes a table without records through the test's own byte writer, so DBF_USER_FIELDS is not
  // checked against DBF_NEW's output. cut takes that many bytes off the end.
  const auto table = [&](const std::string& name, const std::vector<std::string>& names, std::size_t cut = 0) {
    std::vector<std::array<char, 32>> fields;
    for (const std::string& field : names) fields.push_back(Field(field, 'C', 10));
    std::vector<unsigned char> b = dbase_test::Table(fields, {});
    b.resize(b.size() - cut);
    WriteBytes(Path(name), b);
    return Path(name);
  };
  // The result is 0 while each name is a system field and 1 once another is present. Blanks around
  // a name are ignored, but case counts, so ugis_00_a is a user field. A table without fields
  // gives 0.
  const struct {
    std::vector<std::string> names;
    int result;
  } cases[] = {
      {{"UGIS_00_A", "_UGIS_00_"}, 0},
      {{"_UGIS_00_X", "_UGIS_00_", "UGIS_00_A", "UGIS_00_F", "UGIS_00_I", "UGIS_00_O", "_UGIS_00_M", "UGIS_ATT"}, 0},
      {{" UGIS_ATT ", "UGIS_00_O "}, 0},
      {{"UGIS_00_A", "DEPTH"}, 1},
      {{"ugis_00_a"}, 1},
      {{"ZRB_LINK"}, 1},
      {{}, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(DBF_USER_FIELDS(table("u" + std::to_string(n++) + ".dbf", c.names).c_str()), c.result) << n;
  }
  // The whole table has 32 + 2 * 32 + 1 + 1 = 98 bytes; cutting 40 leaves 58, which ends inside
  // the first descriptor.
  EXPECT_EQ(DBF_USER_FIELDS(table("cut.dbf", {"UGIS_00_A", "DEPTH"}, 40).c_str()), -62);
  EXPECT_EQ(DBF_USER_FIELDS(Path("missing.dbf").c_str()), -61);
}

TEST_F(DbaseTableTest, CancelLeavesNoTableBehind) {
  auto fields = Fields({Field("NAME", 'C', 10)});
  // Raised before the call, so DBF_NEW meets the request while it works; TearDown clears it.
  GIS_Escape(1);
  EXPECT_EQ(DBF_NEW(Path("cancel.dbf").c_str(), 1, fields.data()), -2);
  EXPECT_FALSE(std::filesystem::exists(Path("cancel.dbf")));
}

// A write that fails while the table is made (here: the file size limit
// stops it after 40 bytes) is a read or write error, and the half-made
// table is removed.
TEST_F(DbaseTableTest, WriteFailureGivesTheIoCodeAndRemovesTheFile) {
  const std::string path = Path("full.dbf");
  // The finished table would take 32 + 2 * 32 + 1 = 97 bytes, so the cap of 40 lets the header
  // through and stops the write 8 bytes into the first descriptor.
  EXPECT_EQ(UnderFileSizeCap(40,
                             [&] {
                               auto fields = Fields({Field("NAME", 'C', 10), Field("DEPTH", 'N', 8, 2)});
                               return DBF_NEW(path.c_str(), 2, fields.data());
                             }),
            -62);
  EXPECT_FALSE(std::filesystem::exists(path));
}

using vectest::RunCommand;

TEST_F(DbaseTableTest, GdalReadsOurTables) {
  KRV_NEED_TOOL("ogrinfo", "gdal-bin");
  const std::string path = Path("survey.dbf");
  // SEEN and CHECKED are given length 0 and rely on DBF_NEW to set 8 and 1, which makes the record
  // 1 + 12 + 8 + 8 + 1 = 30 bytes.
  auto fields = Fields({Field("NAME", 'C', 12), Field("DEPTH", 'N', 8, 2), Field("SEEN", 'D', 0),
                        Field("CHECKED", 'L', 0)});
  ASSERT_EQ(DBF_NEW(path.c_str(), 4, fields.data()), 0);
  const int fd = DBF_OPEN(path.c_str(), 1);
  ASSERT_GE(fd, 0);
  // Pads the name on the right and the number on the left to their field widths. A name over 12 or
  // a depth over 8 characters would wrap the unsigned padding count and make std::string throw.
  const auto record = [](const std::string& name, const std::string& depth, const char* date, char checked) {
    return " " + name + std::string(12 - name.size(), ' ') + std::string(8 - depth.size(), ' ') + depth + date + checked;
  };
  EXPECT_EQ(DB_ADD(fd, record("Wreck A", "12.50", "20240229", 'T').c_str()), 1);
  EXPECT_EQ(DB_ADD(fd, record("Rock", "-3.00", "19991231", 'F').c_str()), 2);
  DBF_CLOSE(fd);
  // Error output is merged in so that a failed check below prints what ogrinfo complained about.
  const std::string out = RunCommand("ogrinfo -ro -al '" + path + "' 2>&1");
  EXPECT_NE(out.find("Feature Count: 2"), std::string::npos) << out;
  EXPECT_NE(out.find("NAME: String (12.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("DEPTH: Real (8.2)"), std::string::npos) << out;
  // These are ogrinfo's own terms: it shows the 8-byte date with width 10, matching its slashed
  // form, and the logical field as a one-character string.
  EXPECT_NE(out.find("SEEN: Date (10.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("CHECKED: String (1.0)"), std::string::npos) << out;
  EXPECT_NE(out.find("NAME (String) = Wreck A"), std::string::npos) << out;
  EXPECT_NE(out.find("DEPTH (Real) = 12.50"), std::string::npos) << out;
  EXPECT_NE(out.find("SEEN (Date) = 2024/02/29"), std::string::npos) << out;
  EXPECT_NE(out.find("CHECKED (String) = T"), std::string::npos) << out;
  EXPECT_NE(out.find("DEPTH (Real) = -3.00"), std::string::npos) << out;
  EXPECT_NE(out.find("SEEN (Date) = 1999/12/31"), std::string::npos) << out;
  EXPECT_NE(out.find("CHECKED (String) = F"), std::string::npos) << out;
}

}  // namespace
