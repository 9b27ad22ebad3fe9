// The MST reader: every tag and table form, every failure message, and files
// whose offsets and counts do not fit their size.
#include "converter/mst_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/tests/mst_builder.h"
#include "platform/base/msgbox.h"
#include "platform/base/trace.h"

using namespace mst_test;
using sonvert::CloseMstFile;
using sonvert::MstFileInfo;
using sonvert::ReadMstFile;
using sonvert::ReadMstFileTime;

namespace {

// Writes small MST files with the builder, reads them back and compares the filled info structure,
// the recorded message boxes and the trace text with expected values. Many cases take a complete
// file and append one entry, which works because a later directory entry overrides an earlier one
// with the same tag. The fixture gives each test UTC, a temporary folder and a message recorder.
// Loops that count messages clear the recorder before each case.
constexpr UINT kExclamation = MB_OK | MB_ICONEXCLAMATION;

// 2012-03-01 12:34:56 UTC.
constexpr std::int32_t kMarch2012 = 1330605296;

// Consecutive values from `first`, wrapping at 256: eight samples from 100 are 100 to 107.
Bytes Samples(std::size_t n, std::uint8_t first) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// The smallest complete file: 10-byte ping records and both sample tables
// for `pings` pings of 4 one-byte samples.
MstBuilder CompleteFile(int pings = 2, int slots = 0) {
  // These entries stand ahead of those a test appends, so the test's entry wins: with a further
  // kSamples of 0 the reader meets 4 first, then 0, and keeps 0.
  MstBuilder b(slots);
  b.value(kPings, static_cast<std::int16_t>(pings)).value(kSamples, 4).value(kBits, 8);
  b.table(kPing10, Table(std::vector<Bytes>(pings, Ping10({}))));
  // One byte per sample: 2 pings of 4 samples make 8 bytes for each side.
  b.table(kPort, Samples(4 * pings, 0));
  b.table(kStbd, Samples(4 * pings, 100));
  return b;
}

// What is left to compare of a recorded box once its caption and owner have been checked.
struct Message {
  std::string text;
  UINT flags;
};

// Checks caption and owner on the way, so that tests compare only text and flags. The checks are
// not fatal, so the list is complete even when one of them fails.
std::vector<Message> Messages(const plat::RecordingPresenter& p) {
  std::vector<Message> out;
  for (const auto& c : p.calls()) {
    EXPECT_EQ(c.caption, "Veltra MST");
    EXPECT_EQ(c.owner, nullptr);
    out.push_back({c.text, c.flags});
  }
  return out;
}

class MstReaderTest : public ::testing::Test {
 protected:
  // Date records hold local time, so kMarch2012 is the right answer only while the zone is UTC.
  // Tests that need another zone nest their own scope.
  MstReaderTest() : utc_("UTC") {}
  ScopedTimeZone utc_;
  TempDir dir_;
  plat::ScopedRecordingPresenter presenter_;
};

TEST_F(MstReaderTest, ReadsEveryTagAndTableForm) {
  MstBuilder b;
  // The ping count is given twice; the 3 must win over the 7. With 16 bits a sample takes 2 bytes.
  b.value(kCompression, 1).value(kBits, 16).value(kPings, 7).value(kPings, 3).value(kSamples, 4);
  b.value(kRecognised, 99).value(9999, 5).value(257, 77);  // recognised and unknown tags change nothing
  // Months count from 0 and years from 1900, so 1, 2, 112 is 1 March 2012.
  const auto date = b.append(DateRecord(5000, 56, 34, 12, 1, 2, 112));
  b.entry(kDate, date);
  b.table(kPort, Samples(24, 0));  // replaced by the later port table
  // 3 pings of 4 two-byte samples need 24 bytes; a shorter table would lower the ping count the
  // reader reports. append() returns the offset, which is kept for the pointer checks at the end.
  const auto port = b.append(Samples(24, 1));
  const auto stbd = b.append(Samples(24, 50));
  b.entry(kPortB, port).entry(kStbdB, stbd);
  const auto p10 = b.append(Table({Ping10({}), Ping10({}), Ping10({})}));
  const auto p12 = b.append(Table({PingLong(12, {}), PingLong(12, {}), PingLong(12, {})}));
  const auto p44 = b.append(Table({PingLong(44, {}), PingLong(44, {}), PingLong(44, {})}));
  b.entry(kPing10, p10).entry(kPing12, p12).entry(kPing44, p44);
  b.value(kNavCount, 2);
  // Replaced by the table under kNav62b below: both tags fill the same field, and the check
  // against n62 shows which one stayed.
  b.table(kNav62, Table({JunkRecord(62), JunkRecord(62)}));
  const auto n62 = b.append(Table({JunkRecord(62), JunkRecord(62)}));
  const auto n74 = b.append(Table({JunkRecord(74), JunkRecord(74)}));
  const auto n72 = b.append(Table({JunkRecord(72), JunkRecord(72)}));
  const auto n76 = b.append(Table({JunkRecord(76), JunkRecord(76)}));
  const auto n80 = b.append(Table({JunkRecord(80), JunkRecord(80)}));
  b.entry(kNav62b, n62).entry(kNav74, n74).entry(kNav72, n72).entry(kNav76, n76).entry(kNav80, n80);
  b.value(kNoteCount, 1);
  const auto notes = b.append(Note("hello", 0));
  b.entry(kNotes, notes);
  b.value(kDepthCount, 2);
  const auto depth = b.append(Table({JunkRecord(8), JunkRecord(8)}));
  const auto depthAlt = b.append(Table({JunkRecord(12), JunkRecord(12)}));
  b.entry(kDepth, depth).entry(kDepthAlt, depthAlt);
  const Bytes file = b.finish();
  const std::string path = dir_.write("all.mst", file);

  MstFileInfo info;
  ASSERT_TRUE(ReadMstFile(path.c_str(), info));
  EXPECT_TRUE(presenter_.calls().empty());

  // Fatal, because the table checks below compute their expected pointers from the view.
  ASSERT_NE(info.view, nullptr);
  EXPECT_EQ(info.viewSize, file.size());
  EXPECT_EQ(info.directoryOffset, Get32(file.data(), 4));
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(info.bitsPerSample, 16);
  EXPECT_EQ(info.bytesPerSample, 2);
  EXPECT_EQ(info.pingCount, 3);
  EXPECT_EQ(info.samplesPerChannel, 4);
  EXPECT_EQ(info.navigationCount, 2);
  EXPECT_EQ(info.annotationCount, 1);
  EXPECT_EQ(info.depthCount, 2);
  EXPECT_EQ(info.startTick, 5000u);
  EXPECT_EQ(info.startTime, kMarch2012);
  EXPECT_EQ(info.surveyDate.wYear, 2012);
  EXPECT_EQ(info.surveyDate.wMonth, 3);
  // The day of week is left at 0. The record says 3 and the date was a Thursday, which would be 4,
  // so neither the stored nor the calculated day is filled in.
  EXPECT_EQ(info.surveyDate.wDayOfWeek, 0);
  EXPECT_EQ(info.surveyDate.wDay, 1);
  EXPECT_EQ(info.surveyDate.wHour, 12);
  EXPECT_EQ(info.surveyDate.wMinute, 34);
  EXPECT_EQ(info.surveyDate.wSecond, 56);
  EXPECT_EQ(info.surveyDate.wMilliseconds, 0);

  const struct {
    const char* name;
    const std::uint8_t* table;
    std::size_t bytes;
    std::uint32_t offset;
  } tables[] = {
      {"portData", info.portData, info.tableBytes.portData, port},
      {"stbdData", info.stbdData, info.tableBytes.stbdData, stbd},
      {"sonarDataInfo", info.sonarDataInfo, info.tableBytes.sonarDataInfo, p10},
      {"sonarInfo12", info.sonarInfo12, info.tableBytes.sonarInfo12, p12},
      {"sonarInfo44", info.sonarInfo44, info.tableBytes.sonarInfo44, p44},
      {"nav62", info.nav62, info.tableBytes.nav62, n62},
      {"nav74", info.nav74, info.tableBytes.nav74, n74},
      {"nav72", info.nav72, info.tableBytes.nav72, n72},
      {"nav76", info.nav76, info.tableBytes.nav76, n76},
      {"nav80", info.nav80, info.tableBytes.nav80, n80},
      {"annotations", info.annotations, info.tableBytes.annotations, notes},
      {"depthRecords", info.depthRecords, info.tableBytes.depthRecords, depth},
      {"depthAltitudeRecords", info.depthAltitudeRecords, info.tableBytes.depthAltitudeRecords, depthAlt},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.table, info.view + t.offset);
    // A table's byte count runs to the end of the file, not to the next table. It is the most that
    // may be read from there, not the length of the table itself.
    EXPECT_EQ(t.bytes, file.size() - t.offset);
  }
}

TEST_F(MstReaderTest, DateRecordIsLocalTime) {
  const auto file = CompleteFile().table(kDate, DateRecord(77, 56, 34, 12, 1, 2, 112)).finish();
  const std::string path = dir_.write("date.mst", file);
  MstFileInfo info;
  {
    // EST5 lies 5 hours behind UTC without daylight saving, so 12:34:56 local is 17:34:56 UTC,
    // 18000 seconds later. The inner scope restores UTC before the next read.
    ScopedTimeZone eastern("EST5");
    ASSERT_TRUE(ReadMstFile(path.c_str(), info));
    EXPECT_EQ(info.startTime, kMarch2012 + 5 * 3600);
  }
  // Without a date record the date stays zero.
  ASSERT_TRUE(ReadMstFile(dir_.write("nodate.mst", CompleteFile().finish()).c_str(), info));
  // The same info object held the first file's date, so the zeros also show that a new read clears
  // it.
  EXPECT_EQ(info.startTime, 0);
  EXPECT_EQ(info.startTick, 0u);
  EXPECT_EQ(info.surveyDate.wYear, 0);
  EXPECT_EQ(info.surveyDate.wDay, 0);
}

TEST_F(MstReaderTest, BitsPerSampleGiveBytesPerSample) {
  const struct {
    std::int16_t bits;
    // Bits divided by 8, but at least 1: 24 gives 3, while 4 gives 0 and -8 gives -1, both raised
    // to 1.
    int bytes;
  } cases[] = {{6, 1}, {8, 1}, {4, 1}, {16, 2}, {24, 3}, {-8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const auto path = dir_.write("bits.mst", CompleteFile().value(kBits, c.bits).finish());
    MstFileInfo info;
    // The sample tables keep their 8 bytes whatever the width. At 24 bits one ping needs 12, so no
    // whole ping is left, and the read must still succeed.
    ASSERT_TRUE(ReadMstFile(path.c_str(), info));
    EXPECT_EQ(info.bitsPerSample, c.bits);
    EXPECT_EQ(info.bytesPerSample, c.bytes);
  }
}

// Each failing file must give exactly one box, with its exact text and flags.
TEST_F(MstReaderTest, FailuresShowTheirMessages) {
  const std::string prefix = "File doesn't contain all necessary data";
  MstBuilder noSignature = CompleteFile();
  // finish() returns a new copy each time, so damaging one does not touch the builder.
  Bytes badSignature = noSignature.finish();
  badSignature[3] = 'X';
  Bytes zeroInSignature = badSignature;
  // The zero ends the text early, so the message shows "MS", just as for a file of only two bytes.
  zeroInSignature[2] = 0;
  Bytes directoryPastEnd = CompleteFile().finish();
  // Leaves one byte at the directory's offset, too few for the 2-byte entry count. No entry is
  // read, and all three tables are reported missing.
  Put32(directoryPastEnd, 4, static_cast<std::uint32_t>(directoryPastEnd.size()) - 1);

  // A file without a compression tag is readable, but an explicit mode 0 is refused like mode 2.
  // The list of missing tables names SonarDataInfo whenever the 10-byte ping table is absent, even
  // in the "no starboard" case, where a 12-byte table is present and starboard is what stops the
  // read.
  const struct {
    const char* name;
    Bytes bytes;
    std::string text;  // "%s" stands for the path
    UINT flags;
  } cases[] = {
      {"empty", {}, "Can't create file mapping", MB_OK},
      {"signature", badSignature, "Warning: File %s is not MSTL format.  Signature is MSTX", MB_OK},
      {"zero in signature", zeroInSignature, "Warning: File %s is not MSTL format.  Signature is MS", MB_OK},
      {"two bytes", {'M', 'S'}, "Warning: File %s is not MSTL format.  Signature is MS", MB_OK},
      {"compression 2", CompleteFile().value(kCompression, 2).finish(),
       "This file has compression mode 2, which can't be read by this program.", kExclamation},
      {"compression 0", MstBuilder().value(kCompression, 0).finish(),
       "This file has compression mode 0, which can't be read by this program.", kExclamation},
      {"no tables", MstBuilder().value(kPings, 1).finish(),
       prefix + "\nSonarDataInfo = NULL\nPortData = NULL\nStbdData = NULL", kExclamation},
      {"no starboard", MstBuilder().table(kPing12, PingLong(12, {})).table(kPort, Samples(4, 0)).finish(),
       prefix + "\nSonarDataInfo = NULL\nStbdData = NULL", kExclamation},
      {"no port", MstBuilder().table(kPing10, Ping10({})).table(kStbd, Samples(4, 0)).finish(),
       prefix + "\nPortData = NULL", kExclamation},
      {"port past the end", CompleteFile().entry(kPort, 0xFFFFFFF0u).finish(), prefix + "\nPortData = NULL",
       kExclamation},
      {"directory past the end", directoryPastEnd,
       prefix + "\nSonarDataInfo = NULL\nPortData = NULL\nStbdData = NULL", kExclamation},
      {"no samples", CompleteFile().value(kSamples, 0).finish(),
       "This file has 0 samples per channel of 1 bytes, which can't be read by this program.", kExclamation},
      {"negative samples", CompleteFile().value(kSamples, -4).finish(),
       "This file has -4 samples per channel of 1 bytes, which can't be read by this program.", kExclamation},
      {"packet too large", CompleteFile().value(kBits, 512).value(kSamples, 32766).finish(),
       "This file has 32766 samples per channel of 64 bytes, which can't be read by this program.", kExclamation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    presenter_.clear();
    const std::string path = dir_.write("fail.mst", c.bytes);
    std::string text = c.text;
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    MstFileInfo info;
    EXPECT_FALSE(ReadMstFile(path.c_str(), info));
    const auto messages = Messages(presenter_);
    // Fatal, since messages[0] does not exist when no box was shown.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].flags, c.flags);
  }
}

// The closing line is written after failures too, so it marks the end of the read and not its
// success. The first line depends on the signature alone, which is why the compression failure has
// both.
TEST_F(MstReaderTest, ProgressStepsGoToTheTraceOutput) {
  const std::string good = "Got MSTL at start of file.  This is a good thing.\n";
  const std::string done = "read MST file complete.\n";
  Bytes badSignature = CompleteFile().finish();
  badSignature[0] = 'X';
  const struct {
    const char* name;
    Bytes bytes;
    std::string trace;
  } cases[] = {
      {"complete", CompleteFile().finish(), good + done},
      {"compression 2", CompleteFile().value(kCompression, 2).finish(), good + done},
      {"signature", badSignature, done},
      {"empty", {}, done},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.write("t.mst", c.bytes);
    MstFileInfo info;
    // Starts after the test file is written, so it holds only what the read itself traces.
    plat::ScopedTraceCapture capture;
    ReadMstFile(path.c_str(), info);
    EXPECT_EQ(capture.text(), c.trace);
  }
}

// A file that cannot be opened has its own text. An empty file does open and fails one step later,
// at the mapping, with the message tested above.
TEST_F(MstReaderTest, FilesThatCannotBeOpened) {
  for (const std::string& path : {dir_.file("missing.mst"), dir_.file("")}) {
    SCOPED_TRACE(path);
    presenter_.clear();
    MstFileInfo info;
    EXPECT_FALSE(ReadMstFile(path.c_str(), info));
    const auto messages = Messages(presenter_);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Can't create memory mapped file");
    EXPECT_EQ(messages[0].flags, MB_OK);
  }
}

// The upper side of the size limit is the "packet too large" case: one sample more, 2,097,024
// bytes per channel, is refused.
TEST_F(MstReaderTest, LargestPacketThatFitsIsAccepted) {
  // 32765 samples of 64 bytes: 2,096,960 bytes per channel.
  const auto path = dir_.write("big.mst", CompleteFile().value(kBits, 512).value(kSamples, 32765).finish());
  MstFileInfo info;
  ASSERT_TRUE(ReadMstFile(path.c_str(), info));
  EXPECT_EQ(info.pingCount, 0);  // the sample tables hold no whole ping of that size
}

// Entries are applied in directory order, and the refused compression mode ends the loop. The
// tables ahead of it stay set, while the counts behind it never replace the defaults of 1000 pings
// and 512 samples. After a failed read, non-null tables therefore do not mean a usable file.
TEST_F(MstReaderTest, CompressionFailureKeepsEarlierTagsOnly) {
  MstBuilder b;
  b.table(kPort, Samples(8, 0)).table(kStbd, Samples(8, 0)).table(kPing10, Ping10({}));
  b.value(kCompression, 2).value(kPings, 2).value(kSamples, 4).table(kNav62, JunkRecord(62));
  MstFileInfo info;
  EXPECT_FALSE(ReadMstFile(dir_.write("c.mst", b.finish()).c_str(), info));
  EXPECT_NE(info.portData, nullptr);
  EXPECT_NE(info.stbdData, nullptr);
  EXPECT_NE(info.sonarDataInfo, nullptr);
  EXPECT_EQ(info.pingCount, 1000);
  EXPECT_EQ(info.samplesPerChannel, 512);
  EXPECT_EQ(info.nav62, nullptr);
  ASSERT_EQ(presenter_.calls().size(), 1u);
}

// The 12-byte ping table, tag 292, can stand in for the 10-byte one, so its absence is no error
// here.
TEST_F(MstReaderTest, TagTable292AloneIsEnough) {
  MstBuilder b;
  b.value(kPings, 1).value(kSamples, 4).table(kPing12, PingLong(12, {}));
  b.table(kPort, Samples(4, 0)).table(kStbd, Samples(4, 0));
  MstFileInfo info;
  EXPECT_TRUE(ReadMstFile(dir_.write("a.mst", b.finish()).c_str(), info));
  EXPECT_TRUE(presenter_.calls().empty());
}

TEST_F(MstReaderTest, OffsetsAndCountsAreCheckedAgainstTheFileSize) {
  // Directory first, so that cutting the end of the file cuts the last table.
  MstBuilder b(8);
  b.value(kPings, 3).value(kSamples, 4).table(kPing10, Table({Ping10({}), Ping10({}), Ping10({})}));
  b.table(kPort, Samples(12, 0));
  b.value(kNavCount, 2).table(kNav62, Table({JunkRecord(62), JunkRecord(62)}));
  b.table(kStbd, Samples(12, 0));
  Bytes file = b.finish();
  file.resize(file.size() - 5);  // starboard keeps 7 bytes: one whole ping

  MstFileInfo info;
  ASSERT_TRUE(ReadMstFile(dir_.write("cut.mst", file).c_str(), info));
  // The shortest table decides: starboard's 7 bytes hold one whole ping of 4, so the count drops
  // from 3 to 1 for both sides.
  EXPECT_EQ(info.pingCount, 1);
  EXPECT_EQ(info.tableBytes.stbdData, 7u);
  EXPECT_EQ(info.navigationCount, 2);
  // Two records of 62 bytes, the junk byte ahead of the starboard table, and starboard's remaining
  // 7 bytes.
  EXPECT_EQ(info.tableBytes.nav62, 124u + 1 + 7);

  // A table with less than one record before the end is absent; so is one
  // whose offset lies past the end, also when it repeats an earlier tag.
  MstBuilder c = CompleteFile().value(kNavCount, 1).table(kNav62, JunkRecord(62));
  // The offsets below are relative to the final size, so it must be known in advance. The five
  // entries add 12 bytes each to the directory at the end, and no table data.
  const auto size = static_cast<std::uint32_t>(c.finish().size() + 5 * 12);  // with the five entries below
  // 20 bytes are too few for a 74-byte record, and 10 too few for the 22-byte date record. The
  // second kNav62 clears the valid table set by the first instead of leaving it in place.
  c.entry(kNav74, size - 20).entry(kNav62, size + 100).entry(kDate, size - 10);
  c.value(kNoteCount, 1).entry(kNotes, 0xFFFFFFFFu);
  ASSERT_EQ(c.finish().size(), size);
  ASSERT_TRUE(ReadMstFile(dir_.write("past.mst", c.finish()).c_str(), info));
  EXPECT_EQ(info.nav62, nullptr);
  EXPECT_EQ(info.nav74, nullptr);
  EXPECT_EQ(info.annotations, nullptr);
  EXPECT_EQ(info.startTime, 0);

  // Entries counted in the directory but lying past the end are not read.
  ASSERT_TRUE(ReadMstFile(dir_.write("count.mst", CompleteFile().finish(5)).c_str(), info));
  EXPECT_EQ(info.pingCount, 2);

  // The count is a signed 16-bit value: 40000 is a file without pings.
  ASSERT_TRUE(ReadMstFile(dir_.write("neg.mst", CompleteFile().entry(kPings, 40000).finish()).c_str(), info));
  // 40000 - 65536 = -25536. entry() is used because value() takes a signed 16-bit number. The read
  // succeeds without a message, so users of the ping count must expect values below zero.
  EXPECT_LT(info.pingCount, 0);
  EXPECT_TRUE(presenter_.calls().empty());
}

// The info object is not closed between the two reads, so ReadMstFile itself has to drop the first
// file's tables, counts and date.
TEST_F(MstReaderTest, SecondReadSeesNothingOfTheFirstFile) {
  MstBuilder first = CompleteFile();
  first.value(kDepthCount, 1).table(kDepth, JunkRecord(8)).table(kDepthAlt, JunkRecord(12));
  first.value(kNavCount, 1).table(kNav80, JunkRecord(80)).value(kNoteCount, 1).table(kNotes, Note("n", 0));
  first.table(kDate, DateRecord(1, 0, 0, 0, 1, 0, 100)).table(kPing44, PingLong(44, {}));
  MstFileInfo info;
  ASSERT_TRUE(ReadMstFile(dir_.write("1.mst", first.finish()).c_str(), info));
  // Without this the null checks after the second read could pass although the first had set
  // nothing.
  ASSERT_NE(info.depthRecords, nullptr);

  ASSERT_TRUE(ReadMstFile(dir_.write("2.mst", CompleteFile().finish()).c_str(), info));
  EXPECT_EQ(info.depthRecords, nullptr);
  EXPECT_EQ(info.depthAltitudeRecords, nullptr);
  EXPECT_EQ(info.depthCount, 0);
  EXPECT_EQ(info.nav80, nullptr);
  EXPECT_EQ(info.navigationCount, 0);
  EXPECT_EQ(info.annotations, nullptr);
  EXPECT_EQ(info.annotationCount, 0);
  EXPECT_EQ(info.sonarInfo44, nullptr);
  EXPECT_EQ(info.startTime, 0);
  EXPECT_EQ(info.surveyDate.wYear, 0);
}

// The packet buffer and its memory handle are set by the caller and outlive a file, so closing
// must hand them back unchanged.
TEST_F(MstReaderTest, CloseResetsEverythingButThePacketBuffer) {
  std::uint8_t buffer[16];
  int memory = 0;
  MstFileInfo info;
  info.packetBuffer = buffer;
  info.packetMemory = &memory;
  ASSERT_TRUE(ReadMstFile(dir_.write("a.mst", CompleteFile().value(kSamples, 2).finish()).c_str(), info));
  // The table pointers point into the mapped view, so they must be cleared together with it or
  // they would dangle.
  CloseMstFile(info);
  EXPECT_EQ(info.view, nullptr);
  EXPECT_FALSE(info.mapping.isMapped());
  EXPECT_FALSE(info.file.isOpen());
  EXPECT_EQ(info.portData, nullptr);
  EXPECT_EQ(info.sonarDataInfo, nullptr);
  // Reset means the defaults 512, 1000 and 8, not zeros; a read cut short by its compression mode
  // shows the first two as well.
  EXPECT_EQ(info.samplesPerChannel, 512);
  EXPECT_EQ(info.pingCount, 1000);
  EXPECT_EQ(info.bitsPerSample, 8);
  EXPECT_EQ(info.tableBytes.portData, 0u);
  EXPECT_EQ(info.packetBuffer, buffer);
  EXPECT_EQ(info.packetMemory, &memory);
}

// Joins the two 32-bit halves into one count of 100 ns units. The cast comes before the shift,
// because shifting a 32-bit value by 32 is undefined.
std::uint64_t FileTimeValue(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

TEST_F(MstReaderTest, ReadMstFileTime) {
  // Seconds from 1601 to 1970, in 100 ns.
  constexpr std::uint64_t kEpoch1970 = 116444736000000000ull;
  // A recognisable value, neither zero nor a date used here, that shows whether a call wrote to
  // the result.
  const FILETIME untouched{0x1111, 0x2222};
  FILETIME t = untouched;

  // A null result pointer is refused with -1, and no box appears although the file does not exist.
  EXPECT_EQ(ReadMstFileTime("whatever.mst", nullptr), -1);
  EXPECT_TRUE(presenter_.calls().empty());

  // The date's fields as they stand, whatever the local time zone.
  ScopedTimeZone eastern("EST5");
  // Two date records, 1 January 1980 and 1 March 2012: the later entry must win here as well.
  MstBuilder dated = CompleteFile().table(kDate, DateRecord(7, 0, 0, 0, 1, 0, 80));
  dated.table(kDate, DateRecord(9, 56, 34, 12, 1, 2, 112));
  EXPECT_EQ(ReadMstFileTime(dir_.write("d.mst", dated.finish()).c_str(), &t), 0);
  // Seconds times 10,000,000 give 100 ns units. The 5 hours of EST5 are not added, unlike in the
  // start time that ReadMstFile gives.
  EXPECT_EQ(FileTimeValue(t), kEpoch1970 + static_cast<std::uint64_t>(kMarch2012) * 10000000);

  // The return value is 0 in all these cases, so only the unchanged time tells the caller that no
  // date was found. A missing record and 31 February pass silently; a file that is not MST or is
  // empty shows one box.
  const struct {
    const char* name;
    Bytes bytes;
    std::size_t messages;
  } unchanged[] = {
      {"no date record", CompleteFile().finish(), 0},
      {"not a calendar date", CompleteFile().table(kDate, DateRecord(9, 0, 0, 0, 31, 1, 112)).finish(), 0},
      {"other format", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, 1},
      {"empty", Bytes{}, 1},
  };
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.name);
    presenter_.clear();
    t = untouched;
    EXPECT_EQ(ReadMstFileTime(dir_.write("u.mst", c.bytes).c_str(), &t), 0);
    EXPECT_EQ(FileTimeValue(t), FileTimeValue(untouched));
    EXPECT_EQ(presenter_.calls().size(), c.messages);
  }
}

}  // namespace
