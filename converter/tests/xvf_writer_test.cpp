// The XVF writer: golden bytes of every record built from the field tables,
// the time, range, frequency, sample, depth, navigation and note rules.
#include "converter/xvf_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "converter/tests/mst_builder.h"
#include "platform/base/msgbox.h"

using namespace mst_test;
using sonvert::BuildXvfFileHeader;
using sonvert::BuildXvfPing;
using sonvert::GetDayOfYear;
using sonvert::MstFileInfo;
using sonvert::ReadMstFile;
using sonvert::WriteXvfNote;
using sonvert::XVF_PING_HEADER;
using sonvert::XvfFile;
using sonvert::XvfWriterState;

namespace {

// 2012-03-01 12:34:56 UTC.
constexpr std::int32_t kMarch2012 = 1330605296;
// Tick of the date record in these tests. A ping's time is the date record's time plus the tick
// difference in milliseconds, so kStartTick + 1234 with a date record of 12:34:56 gives
// 12:34:57.23. It is not 0 because a ping tick of 0 means that the ping has no time.
constexpr std::uint32_t kStartTick = 100000;

std::string Hex(const std::uint8_t* p, std::size_t n) {
  std::string s;
  // Two hex digits, the space and the terminating zero fill the four bytes exactly.
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X ", p[i]);
    s += b;
  }
  return s;
}

// Compares byte by byte and names every differing offset.
void ExpectBytes(const std::uint8_t* actual, const Bytes& expected, const char* what) {
  // The length comes from `expected` alone, so `actual` must point to at least that many bytes.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << what << " differs at offset " << i << "\nactual:   "
                                      << Hex(actual, expected.size()) << "\nexpected: "
                                      << Hex(expected.data(), expected.size());
    // The first mismatch ends the comparison, because its message already holds both dumps in
    // full.
    if (actual[i] != expected[i]) return;
  }
}

// Lays the words out low byte first, whatever the byte order of the host: 0x0102 becomes 02 01.
Bytes Words(const std::vector<std::uint16_t>& words) {
  Bytes b;
  for (std::uint16_t w : words) {
    b.push_back(static_cast<std::uint8_t>(w));
    b.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return b;
}

// A file of pings with one sample per channel and the given 10-byte records.
MstBuilder OneSamplePings(const std::vector<Bytes>& records) {
  // The count is held as an int16 because that is the width the tests give to the ping count
  // field. It also sizes both sample tables: one byte per ping and side.
  const auto n = static_cast<std::int16_t>(records.size());
  MstBuilder b;
  b.value(kPings, n).value(kSamples, 1).table(kPing10, Table(records)).table(kPort, Bytes(n)).table(kStbd, Bytes(n));
  return b;
}

// Offsets of the ping packet.
constexpr std::size_t kPortHeader = 256;

// Keeps one set of reader, writer and packet objects for a whole test, the way a conversion would.
// Call open() first, then build() for each ping; port() and stbd() then look into the packet that
// the last build() left in buffer_. The next build() overwrites it, so check one packet before
// building another.
class XvfWriterTest : public ::testing::Test {
 protected:
  XvfWriterTest() : utc_("UTC"), buffer_(sonvert::kPacketBufferSize) {
    EXPECT_TRUE(xvf_.create(dir_.file("out.xvf")));
  }

  // May be called several times in a test; each call replaces in.mst and reads it into the same
  // info_. The packet buffer belongs to the fixture and info_ only points to it, so it has to be
  // set again after each read. state_ is not touched here.
  void open(const Bytes& file) {
    ASSERT_TRUE(ReadMstFile(dir_.write("in.mst", file).c_str(), info_));
    info_.packetBuffer = buffer_.data();
  }

  // Pass `first` as true for the first ping taken from a newly opened file: that makes the writer
  // drop the previous ping time and the navigation position kept from the last file. The packet
  // length goes to length_.
  const std::uint8_t* build(int ping, bool first, bool timeFromRange = true) {
    const std::uint8_t* p = BuildXvfPing(info_, state_, ping, first, timeFromRange, xvf_, &length_);
    EXPECT_NE(p, nullptr);
    return p;
  }

  // The channel header of the port side of the last packet.
  const std::uint8_t* port() const { return buffer_.data() + kPortHeader; }
  // The starboard header follows the port header and the port samples, so its place depends on the
  // open file. With 4 samples of 2 bytes it is 256 + 64 + 8 = 328.
  const std::uint8_t* stbd() const {
    return buffer_.data() + kPortHeader + 64 + static_cast<std::size_t>(info_.samplesPerChannel * info_.bytesPerSample);
  }

  // Fixes the time zone before any other member is built, so that the expected clock times do not
  // depend on the machine's setting.
  ScopedTimeZone utc_;
  // Declared before xvf_ and therefore destroyed after it: an XvfFile that is still open writes
  // its remaining buffer into this directory when it is destroyed.
  TempDir dir_;
  plat::ScopedRecordingPresenter presenter_;
  std::vector<std::uint8_t> buffer_;
  MstFileInfo info_;
  // Carried from one build() to the next, even across open(). The tests of ping intervals and of
  // navigation depend on this.
  XvfWriterState state_;
  XvfFile xvf_;
  std::uint32_t length_ = 0;
};

TEST_F(XvfWriterTest, FileHeaderGoldenBytes) {
  open(MstBuilder().value(kBits, 16).value(kSamples, 4).value(kPings, 1).table(kPing10, Ping10({}))
           .table(kPort, Bytes(8)).table(kStbd, Bytes(8)).finish());
  // Starts as zeros, so the comparison also demands that every byte not set below is zero.
  Bytes expected(1024, 0);
  Put8(expected, 0, 0x7B);
  Put8(expected, 1, 1);
  PutText(expected, 2, "SONVERT");
  PutText(expected, 10, "223");
  PutText(expected, 18, "MST to XVF");
  Put16(expected, 164, 3);
  Put16(expected, 166, 2);
  for (int c = 0; c < 2; ++c) {
    // The channel blocks are 128 bytes each and start at 256: port at 256, starboard at 384.
    const std::size_t at = 256 + 128 * c;
    Put8(expected, at + 0, static_cast<std::uint8_t>(c + 1));
    Put8(expected, at + 1, static_cast<std::uint8_t>(c));
    Put16(expected, at + 2, 1);
    Put16(expected, at + 6, 2);
    Put32(expected, at + 8, 4);
    PutF32(expected, at + 28, 5.0f);
  }
  std::uint8_t header[1024];
  // Filled with a nonzero pattern first, so that a header byte the builder forgets to clear shows
  // up as a difference.
  std::memset(header, 0xEE, sizeof header);
  EXPECT_EQ(BuildXvfFileHeader(info_, header), 0);
  ExpectBytes(header, expected, "file header");

  // A file without samples per channel announces 1024.
  MstFileInfo none;
  none.samplesPerChannel = 0;
  BuildXvfFileHeader(none, header);
  EXPECT_EQ(Get32(header, 256 + 8), 1024u);
  EXPECT_EQ(Get32(header, 384 + 8), 1024u);
  EXPECT_EQ(Get16(header, 256 + 6), 1);
}

TEST_F(XvfWriterTest, PingPacketGoldenBytes) {
  MstBuilder b;
  b.value(kBits, 16).value(kSamples, 4).value(kPings, 2);
  // The date fields run second, minute, hour, day, then a month counted from 0 and a year counted
  // from 1900: 1, 2, 112 is 1 March 2012.
  b.table(kDate, DateRecord(kStartTick, 56, 34, 12, 1, 2, 112));
  // Range code 0x14 counts only by its low four bits, 4, which is 50 m. The delay is 1 sample, the
  // altitude 2 samples, and frequency code 5 is 900 kHz.
  b.table(kPing12, Table({PingLong(12, {kStartTick + 1234, 0x14, 1, 2, 5}), PingLong(12, {})}));
  Bytes nav = JunkRecord(62);
  Put32(nav, 0, 0);
  // Positions are stored in sixtieths of a degree. The writer divides by 60, so 3000 must come out
  // as 50.0 and -600 as -10.0.
  PutF32(nav, 4, 3000.0f);
  PutF32(nav, 8, -600.0f);
  PutF32(nav, 12, 4.5f);
  PutF32(nav, 16, 123.5f);
  b.value(kNavCount, 1).table(kNav62, nav);
  // Two blocks of four samples, one block per ping. All values differ, so a wrong block, order or
  // byte swap cannot pass.
  const Bytes port = Words({0x0102, 0x0304, 0x0506, 0x0708, 0x1111, 0x2222, 0x3333, 0x4444});
  const Bytes stbd = Words({0x0A0B, 0x0C0D, 0x0E0F, 0x1A1B, 0x5555, 0x6666, 0x7777, 0x8888});
  b.table(kPort, port).table(kStbd, stbd);
  open(b.finish());

  const std::uint8_t* packet = build(0, true);
  ASSERT_EQ(length_, 256u + 2 * (64 + 8));

  Bytes h(256, 0);
  Put16(h, 0, 0xFACE);
  Put16(h, 4, 2);
  // The packet's own total length, 256 + 2 * (64 + 8). Records() below relies on this field to
  // step from one record to the next.
  Put32(h, 10, 400);
  Put16(h, 14, 2012);
  Put8(h, 16, 3);
  Put8(h, 17, 1);
  Put8(h, 18, 12);
  Put8(h, 19, 34);
  Put8(h, 20, 57);
  // 1234 ms after 12:34:56 is 12:34:57.234; the hundredths are cut, not rounded, to 23.
  Put8(h, 21, 23);
  // Day of the year: 31 + 29 + 1, as 2012 is a leap year.
  Put16(h, 22, 61);
  // Ping numbers in the packet count from 1, while BuildXvfPing takes an index from 0.
  Put32(h, 28, 1);
  PutF32(h, 32, 750.0f);
  Put8(h, 148, 12);
  Put8(h, 149, 34);
  Put8(h, 150, 57);
  Put8(h, 151, 23);
  PutF32(h, 152, 4.5f);
  PutF64(h, 160, 50.0);
  PutF64(h, 168, -10.0);
  PutF32(h, 196, 25.0f);  // 2 of 4 samples at 50 m
  PutF32(h, 200, 25.0f);
  PutF32(h, 212, 123.5f);
  ExpectBytes(packet, h, "ping header");

  Bytes ch(64, 0);
  PutF32(ch, 4, 50.0f);
  // The delay in seconds: 1 of 4 samples at 50 m range, divided by 750, is about 0.0167.
  PutF32(ch, 12, static_cast<float>(1.0 / 4 * 50 / 750.0));
  PutF32(ch, 16, static_cast<float>(50 / 750.0));
  PutF32(ch, 20, static_cast<float>(50 / 750.0));
  Put16(ch, 26, 900);
  Put32(ch, 42, 4);
  ExpectBytes(packet + 256, ch, "port channel header");
  ExpectBytes(packet + 320, Words({0x0708, 0x0506, 0x0304, 0x0102}), "port samples");
  // The two channel headers differ in the channel number alone, so the port header is reused with
  // that one field changed.
  Put16(ch, 0, 1);
  ExpectBytes(packet + 328, ch, "starboard channel header");
  ExpectBytes(packet + 392, Words({0x0A0B, 0x0C0D, 0x0E0F, 0x1A1B}), "starboard samples");

  // The second ping takes the second sample blocks.
  packet = build(1, false);
  EXPECT_EQ(Get32(packet, 28), 2u);
  ExpectBytes(packet + 320, Words({0x4444, 0x3333, 0x2222, 0x1111}), "port samples of ping 2");
  ExpectBytes(packet + 392, Words({0x5555, 0x6666, 0x7777, 0x8888}), "starboard samples of ping 2");
}

// Checks that the tick difference is added with its sign and then cut to hundredths. One
// millisecond before 12:34:56.00 is 55.999, which gives 55.99 rather than a negative fraction. The
// 41104000 ms case is 11:25:04, which takes 12:34:56 exactly to midnight and so moves the day and
// the day of year too.
TEST_F(XvfWriterTest, PingTimeFromTick) {
  const struct {
    std::uint32_t tick;
    int year, month, day, hour, minute, second, hundredths, julian;
  } cases[] = {
      {kStartTick, 2012, 3, 1, 12, 34, 56, 0, 61},
      {kStartTick + 1234, 2012, 3, 1, 12, 34, 57, 23, 61},
      {kStartTick + 999, 2012, 3, 1, 12, 34, 56, 99, 61},
      // Before the date record the time still runs forwards.
      {kStartTick - 1, 2012, 3, 1, 12, 34, 55, 99, 61},
      {kStartTick - 500, 2012, 3, 1, 12, 34, 55, 50, 61},
      {kStartTick - 1000, 2012, 3, 1, 12, 34, 55, 0, 61},
      {kStartTick - 1001, 2012, 3, 1, 12, 34, 54, 99, 61},
      {kStartTick + 41104000, 2012, 3, 2, 0, 0, 0, 0, 62},
      {0, 0, 0, 0, 0, 0, 0, 0, 334},  // no time
  };
  std::vector<Bytes> records;
  for (const auto& c : cases) records.push_back(Ping10({c.tick, 4, 0, 0}));
  open(OneSamplePings(records).table(kDate, DateRecord(kStartTick, 56, 34, 12, 1, 2, 112)).finish());
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    const std::uint8_t* h = build(i, i == 0);
    EXPECT_EQ(Get16(h, 14), c.year);
    EXPECT_EQ(h[16], c.month);
    EXPECT_EQ(h[17], c.day);
    EXPECT_EQ(h[18], c.hour);
    EXPECT_EQ(h[19], c.minute);
    EXPECT_EQ(h[20], c.second);
    EXPECT_EQ(h[21], c.hundredths);
    EXPECT_EQ(Get16(h, 22), c.julian);
    // One 32-bit comparison covers four single-byte fields: hour, minute, second and hundredths.
    EXPECT_EQ(Get32(h, 148), Get32(h, 18));  // the fix time repeats the time
  }
}

// Covers the leap rules (2000 has a day 366, 1900 has no 29 February) and months outside 1 to 12,
// which are counted as if 334 days lay before them. So month 0, day 5 gives 339, and month 13, day
// 1 of 2012 gives 334 + 1 plus the leap day, 336.
TEST_F(XvfWriterTest, DayOfYear) {
  const struct {
    int year, month, day, expected;
  } cases[] = {
      {2012, 3, 1, 61}, {2011, 3, 1, 60}, {2012, 2, 29, 60}, {2000, 12, 31, 366}, {1900, 3, 1, 60},
      {2011, 1, 1, 1},  {2011, 12, 31, 365}, {2012, 0, 5, 339}, {2012, 13, 1, 336}, {0, 0, 0, 334},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDayOfYear(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
  }
}

// With timeFromRange off, the duration is the time since the previous ping that had a time. It
// falls back to range / 750 when there is no such ping, when this ping has no time, or when the
// clock time went backwards, as it does across midnight. With timeFromRange on, a range of 0 gives
// 0.04 instead of 0.
TEST_F(XvfWriterTest, TimeDurationFromPingIntervalOrRange) {
  // Date record at 23:59:59.00 on tick kStartTick; ranges 50 m (code 4) and
  // 0 m (code 0).
  const std::uint32_t t = kStartTick;
  const PingFields pings[] = {
      {t, 4, 0, 0},         // 0: 23:59:59.00
      {t + 250, 4, 0, 0},   // 1: .25 later
      {0, 4, 0, 0},         // 2: no time
      {t + 750, 4, 0, 0},   // 3: .5 after ping 1
      {t + 1100, 4, 0, 0},  // 4: 00:00:00.10, across midnight
      {t + 1200, 0, 0, 0},  // 5: range 0
      {t + 1100, 4, 0, 0},  // 6: earlier than ping 5
  };
  std::vector<Bytes> records;
  for (const auto& p : pings) records.push_back(Ping10(p));
  open(OneSamplePings(records).table(kDate, DateRecord(kStartTick, 59, 59, 23, 31, 11, 111)).finish());
  // About 0.0667 s. It differs from every interval in the table, so a step shows which rule was
  // used.
  const float byRange = static_cast<float>(50 / 750.0);
  const struct {
    int ping;
    bool first;
    bool timeFromRange;
    float duration;
  } steps[] = {
      {0, true, false, byRange},  // the first timed ping of a file has no interval
      {1, false, false, 0.25f},   {2, false, false, byRange}, {3, false, false, 0.5f},
      {4, false, false, byRange}, {5, false, false, 0.1f},    {6, false, false, byRange},
      {5, false, true, 0.04f},    {0, false, true, byRange},
      // A new file starts without a previous ping, whatever the last file did.
      {1, true, false, byRange},  {3, false, false, 0.5f},
  };
  // The order of the steps matters, since each one leaves its time in state_ for the next. Ping 2
  // has no time and leaves ping 1 as the previous one, so ping 3 gets 0.75 - 0.25 = 0.5. Ping 4
  // falls back to the range, yet its own time is kept: ping 5 is 0.1 after it.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ping);
    build(s.ping, s.first, s.timeFromRange);
    EXPECT_FLOAT_EQ(GetF32(port(), 16), s.duration);
    EXPECT_EQ(GetF32(port(), 20), GetF32(port(), 16));
    EXPECT_EQ(GetF32(stbd(), 16), GetF32(port(), 16));
  }
}

TEST_F(XvfWriterTest, RangeAndFrequencyCodes) {
  const float ranges[16] = {0, 5, 10, 20, 50, 75, 100, 150, 200, 300, 500, 30, 40, 0, 0, 0};
  const int kHz[16] = {150, 300, 600, 1200, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<Bytes> records;
  for (int i = 0; i < 16; ++i) {
    // The bits above the low four are set on purpose: the range code must be masked before it is
    // used as an index. The delay of 64 samples is one eighth of the range here.
    records.push_back(PingLong(12, {0, static_cast<std::int16_t>(0x7FF0 | i), 64, 0, static_cast<std::uint16_t>(i)}));
  }
  // Ping 16 has no ping record at all: the table ends before it.
  MstBuilder b(8);
  b.value(kPings, 17).value(kSamples, 512).table(kPort, Bytes(17 * 512)).table(kStbd, Bytes(17 * 512));
  b.table(kPing12, Table(records));
  open(b.finish());
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    build(i, i == 0);
    EXPECT_EQ(GetF32(port(), 4), ranges[i]);
    EXPECT_EQ(Get16(port(), 26), kHz[i]);
    EXPECT_EQ(GetF32(port(), 12), static_cast<float>(64.0 / 512 * ranges[i] / 750.0));
    EXPECT_EQ(GetF32(stbd(), 4), ranges[i]);
    EXPECT_EQ(Get16(stbd(), 26), kHz[i]);
  }
  build(16, false);
  // Without a ping record the range falls back to 30 m and the delay to 0.
  EXPECT_EQ(GetF32(port(), 4), 30.0f);
  EXPECT_EQ(GetF32(port(), 12), 0.0f);
}

TEST_F(XvfWriterTest, TenByteRecordWinsOverTwelveOverFortyFour) {
  // The three records carry different range codes, and the two longer ones different frequency
  // codes, so each result tells which record it came from.
  const Bytes p44 = PingLong(44, {0, 1, 0, 0, 2});   // 5 m, 600 kHz
  const Bytes p12 = PingLong(12, {0, 5, 0, 0, 1});   // 75 m, 300 kHz
  const Bytes p10 = Ping10({0, 3, 0, 0});             // 20 m
  const struct {
    const char* name;
    bool with44, with12, with10;
    float range;
    int kHz;
  } cases[] = {
      {"all three", true, true, true, 20, 300},  // a 10-byte record keeps the other's frequency
      {"44 and 10", true, false, true, 20, 600},
      {"44 and 12", true, true, false, 75, 300},
      {"44 alone", true, false, false, 5, 600},
      {"10 alone", false, false, true, 20, 150},  // frequency code 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MstBuilder b;
    b.value(kPings, 1).value(kSamples, 1).table(kPort, Bytes(1)).table(kStbd, Bytes(1));
    if (c.with10) b.table(kPing10, p10);
    if (c.with12) b.table(kPing12, p12);
    if (c.with44) b.table(kPing44, p44);
    open(b.finish());
    build(0, true);
    EXPECT_EQ(GetF32(port(), 4), c.range);
    EXPECT_EQ(Get16(port(), 26), c.kHz);
  }
}

TEST_F(XvfWriterTest, SamplesPortReversedWholeSamples) {
  const struct {
    std::int16_t bits;
    int width;
    int shift;
  } cases[] = {{8, 1, 0}, {6, 1, 2}, {16, 2, 0}, {24, 3, 0}, {32, 4, 0}};
  // 13 is 8 + 4 + 1, so code that handles samples in groups must also finish the odd ones.
  constexpr int kCount = 13;  // whole groups of 4 and 8 samples and a remainder
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::size_t block = static_cast<std::size_t>(kCount * c.width);
    Bytes port(2 * block), stbd(2 * block);
    for (std::size_t i = 0; i < port.size(); ++i) {
      // Six-bit values stay below 64, so that the shift by two still fits a byte; the other widths
      // use patterns that vary from byte to byte.
      port[i] = static_cast<std::uint8_t>(c.bits == 6 ? i % 64 : i * 7 + 1);
      stbd[i] = static_cast<std::uint8_t>(c.bits == 6 ? 63 - i % 64 : i * 5 + 3);
    }
    open(MstBuilder().value(kBits, c.bits).value(kSamples, kCount).value(kPings, 2).table(kPing10, Ping10({}))
             .table(kPort, port).table(kStbd, stbd).finish());
    // Builds the second ping, so the samples must be taken from `block` onwards and not from the
    // start of the table.
    const std::uint8_t* p = build(1, true);
    ASSERT_EQ(length_, 256 + 2 * (64 + block));
    Bytes expectPort(block), expectStbd(block);
    for (int k = 0; k < kCount; ++k) {
      for (int j = 0; j < c.width; ++j) {
        // Port samples come out last first, but the bytes inside a sample keep their order. With
        // 16 bits, output sample 0 is the two bytes at 26 + 12 * 2 = 50.
        expectPort[k * c.width + j] = static_cast<std::uint8_t>(port[block + (kCount - 1 - k) * c.width + j] << c.shift);
        expectStbd[k * c.width + j] = static_cast<std::uint8_t>(stbd[block + k * c.width + j] << c.shift);
      }
    }
    ExpectBytes(p + 320, expectPort, "port");
    ExpectBytes(p + 320 + block + 64, expectStbd, "starboard");
  }
}

TEST_F(XvfWriterTest, SixBitSamplesFillEightBits) {
  Bytes all(64);
  for (int i = 0; i < 64; ++i) all[i] = static_cast<std::uint8_t>(i);
  open(MstBuilder().value(kBits, 6).value(kSamples, 64).value(kPings, 1).table(kPing10, Ping10({}))
           .table(kPort, all).table(kStbd, all).finish());
  const std::uint8_t* p = build(0, true);
  for (int i = 0; i < 64; ++i) {
    // Starboard samples start at 320 + 64 port samples + 64 header bytes = 448. The value 63
    // becomes 252.
    EXPECT_EQ(p[320 + 64 + 64 + i], 4 * i);
    EXPECT_EQ(p[320 + 63 - i], 4 * i);
  }
}

Bytes DepthRecord(std::uint32_t tick, float depth) {
  Bytes r = JunkRecord(8);
  Put32(r, 0, tick);
  PutF32(r, 4, depth);
  return r;
}

Bytes DepthAltitudeRecord(std::uint32_t tick, float depth, float altitude) {
  Bytes r = JunkRecord(12);
  Put32(r, 0, tick);
  PutF32(r, 4, depth);
  PutF32(r, 8, altitude);
  return r;
}

// Depth is interpolated between the records around the tick and held at the first or last value
// outside them. Of two records with the same tick, the first serves the tick itself (2000 gives
// 20) and the second the time after it (3000 lies halfway from 30 to 40, so 35). The altitude is
// subtracted: in the last case 15 - 25 is below zero, and 0 is expected.
TEST_F(XvfWriterTest, FishDepthInterpolatedAtTheTick) {
  const struct {
    std::uint32_t tick;
    std::int16_t altitude;
    float depth;
    float aux;
  } pings[] = {
      {500, 0, 10, 0},   {1000, 0, 10, 0}, {1500, 0, 15, 0}, {2000, 0, 20, 0},
      {3000, 0, 35, 0},  {4000, 0, 40, 0}, {5000, 0, 40, 0},
      {1500, 8, 0, 25},  // the ping record's own altitude: 8 of 16 samples at 50 m
  };
  std::vector<Bytes> records;
  for (const auto& p : pings) records.push_back(Ping10({p.tick, 4, 0, p.altitude}));
  const int n = static_cast<int>(records.size());
  // The depth table is the last of the file and holds fewer records than
  // the count says.
  MstBuilder b(8);
  b.value(kPings, static_cast<std::int16_t>(n)).value(kSamples, 16);
  b.table(kPing10, Table(records)).table(kPort, Bytes(16 * n)).table(kStbd, Bytes(16 * n));
  b.value(kDepthCount, 9);
  b.table(kDepth, Table({DepthRecord(1000, 10), DepthRecord(2000, 20), DepthRecord(2000, 30), DepthRecord(4000, 40)}));
  open(b.finish());
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const std::uint8_t* h = build(i, i == 0);
    EXPECT_FLOAT_EQ(GetF32(h, 192), pings[i].depth);
    EXPECT_EQ(GetF32(h, 196), pings[i].aux);
    EXPECT_EQ(GetF32(h, 200), pings[i].aux);
  }
}

TEST_F(XvfWriterTest, DepthAndAltitudeTableGivesBoth) {
  MstBuilder b;
  b.value(kPings, 2).value(kSamples, 16).table(kPort, Bytes(32)).table(kStbd, Bytes(32));
  b.table(kPing10, Table({Ping10({2000, 4, 0, 0}), Ping10({3500, 4, 0, 0})}));
  b.value(kDepthCount, 2);
  // Used by mistake, this table would give a depth of 1.5 at tick 2000, far from the 53 expected
  // below.
  b.table(kDepth, Table({DepthRecord(1000, 1), DepthRecord(3000, 2)}));  // replaced by the table below
  b.table(kDepthAlt, Table({DepthAltitudeRecord(1000, 50, 5), DepthAltitudeRecord(3000, 70, 9)}));
  open(b.finish());
  const std::uint8_t* h = build(0, true);
  // Tick 2000 lies halfway, so the depth is 60 and the altitude 7, and the field holds the
  // difference.
  EXPECT_FLOAT_EQ(GetF32(h, 192), 60 - 7);
  EXPECT_FLOAT_EQ(GetF32(h, 196), 7);
  EXPECT_FLOAT_EQ(GetF32(h, 200), 7);
  h = build(1, false);
  EXPECT_FLOAT_EQ(GetF32(h, 192), 70 - 9);
  EXPECT_FLOAT_EQ(GetF32(h, 196), 9);
}

// One navigation form: tag, record size and where its fields lie.
struct NavForm {
  const char* name;
  std::uint16_t tag;
  std::size_t size;
  int heading;        // offset of the sensor heading
  int shipHeading;    // offset of the ship heading, or -1
  int altitude;       // offset of the altitude, or -1
  int valueA;         // offset of value A, or -1 (then no flag)
  int flag;           // offset of the int16 flag
  // Put into record 1 only; 0 means that the form is tested without one. 360 itself already counts
  // as out of range.
  float wildHeading;  // a heading that the writer replaces
};

// The writer takes the last navigation record whose tick is not after the ping's, and the first
// record for earlier pings. Its position only moves forwards: after tick 3500 has reached record
// 2, a ping without a time and one at tick 1500 both stay there. Each form is a new file, and its
// first ping starts again at record 0.
TEST_F(XvfWriterTest, NavigationFormsAndCursor) {
  const NavForm forms[] = {
      {"nav62", kNav62, 62, 16, -1, -1, -1, 0, 0},       {"nav62b", kNav62b, 62, 16, -1, -1, -1, 0, 0},
      {"nav74", kNav74, 74, 36, -1, 32, -1, 0, 0},        {"nav72", kNav72, 72, 16, -1, -1, 62, 70, 360.0f},
      {"nav76", kNav76, 76, 28, 16, -1, 66, 74, 400.0f}, {"nav80", kNav80, 80, 28, 16, -1, 66, 74, 400.0f},
  };
  const std::uint32_t navTicks[] = {1000, 2000, 3000};
  const struct {
    std::uint32_t tick;
    int record;
  } pings[] = {{500, 0}, {1000, 0}, {2500, 1}, {3500, 2}, {0, 2}, {1500, 2}};  // never back within a file
  for (const NavForm& f : forms) {
    SCOPED_TRACE(f.name);
    std::vector<Bytes> nav;
    for (int k = 0; k < 3; ++k) {
      Bytes r = JunkRecord(f.size);
      Put32(r, 0, navTicks[k]);
      PutF32(r, 4, 60.0f * (k + 10));
      PutF32(r, 8, -60.0f * (k + 20));
      PutF32(r, 12, 1.5f + k);
      PutF32(r, f.heading, k == 1 && f.wildHeading != 0 ? f.wildHeading : 100.0f + k);
      if (f.shipHeading >= 0) PutF32(r, f.shipHeading, 200.0f + k);
      if (f.altitude >= 0) PutF32(r, f.altitude, 7.0f + k);
      if (f.valueA >= 0) {
        PutF32(r, f.valueA, 300.0f + k);
        PutF32(r, f.valueA + 4, 400.0f + k);
        // 0x100 has a zero low byte, so the flag counts as set only if all 16 bits are read.
        Put16(r, f.flag, k == 1 ? 0 : 0x100);  // only record 1 has A and B invalid
      }
      nav.push_back(r);
    }
    std::vector<Bytes> records;
    for (const auto& p : pings) records.push_back(Ping10({p.tick, 4, 0, 0}));
    const auto n = static_cast<int>(records.size());
    open(OneSamplePings(records).value(kNavCount, 3).table(f.tag, Table(nav)).finish());
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const int k = pings[i].record;
      const std::uint8_t* h = build(i, i == 0);
      EXPECT_EQ(GetF32(h, 152), 1.5f + k);
      EXPECT_EQ(GetF64(h, 160), 60.0 * (k + 10) / 60);
      EXPECT_EQ(GetF64(h, 168), -60.0 * (k + 20) / 60);
      float heading = 100.0f + k;
      // A heading out of range is replaced by the ship heading where the form has one, otherwise
      // by 0.
      if (k == 1 && f.wildHeading != 0) heading = f.shipHeading >= 0 ? 200.0f + k : 0.0f;
      EXPECT_EQ(GetF32(h, 212), heading);
      EXPECT_EQ(GetF32(h, 124), f.shipHeading >= 0 ? 200.0f + k : 0.0f);
      // The pings carry an altitude of 0, so the value comes from the navigation record; of these
      // forms, only nav74 has one.
      EXPECT_EQ(GetF32(h, 196), f.altitude >= 0 ? 7.0f + k : 0.0f);
      EXPECT_EQ(GetF32(h, 200), f.altitude >= 0 ? 7.0f + k : 0.0f);
      const bool flagged = f.valueA >= 0 && k != 1;
      EXPECT_EQ(GetF32(h, 228), flagged ? 300.0f + k : 0.0f);  // DOT = value A
      EXPECT_EQ(GetF32(h, 184), flagged ? 400.0f + k : 0.0f);  // Layback = value B
    }
  }
}

TEST_F(XvfWriterTest, CountsBeyondTheFileEndAreCutToWholeRecords) {
  // Navigation table last: two whole records and part of a third.
  Bytes nav;
  for (int k = 0; k < 3; ++k) {
    Bytes r = JunkRecord(62);
    Put32(r, 0, 1000u * (k + 1));
    PutF32(r, 12, 1.5f + k);
    nav.insert(nav.end(), r.begin(), r.end());
  }
  nav.resize(2 * 62 + 30);
  MstBuilder b(8);
  b.value(kPings, 1).value(kSamples, 1).table(kPing10, Ping10({9999, 4, 0, 0}));
  b.table(kPort, Bytes(1)).table(kStbd, Bytes(1)).value(kNavCount, 5).table(kNav62, nav);
  open(b.finish());
  // The ping's tick is later than all records, so it takes the last one that counts. That is the
  // second, 1.5 + 1; the cut third record would give 3.5.
  EXPECT_EQ(GetF32(build(0, true), 152), 2.5f);

  // Notes last: one whole note and part of another.
  Bytes notes = Note("whole", 0);
  // The second note has 140 of its 142 bytes. Its ping number, at offset 138, is present and names
  // ping 0, so only the length check keeps it out of the output.
  notes.resize(142 + 140, 0);
  Put16(notes, 142 + 138, 0);
  MstBuilder c(8);
  c.value(kPings, 1).value(kSamples, 1).table(kPing10, Ping10({}));
  c.table(kPort, Bytes(1)).table(kStbd, Bytes(1)).value(kNoteCount, 5).table(kNotes, notes);
  open(c.finish());
  build(0, true);
  // Closing writes out the buffer, so the file can be read. The ping packet itself is never
  // written here, so 256 bytes means exactly one note.
  xvf_.close();
  EXPECT_EQ(dir_.read("out.xvf").size(), 256u);
}

// Splits an XVF record stream into (header type, ping number or note text).
std::vector<std::string> Records(const Bytes& file) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at + 256 <= file.size()) {
    const std::uint8_t* r = file.data() + at;
    EXPECT_EQ(Get16(r, 0), 0xFACE);
    // Byte 2 tells a note (1) from a ping (0). The text starts at 56 and must end with a zero
    // byte.
    if (r[2] == 1) out.push_back("note " + std::string(reinterpret_cast<const char*>(r + 56)));
    else out.push_back("ping " + std::to_string(Get32(r, 28)));
    at += Get32(r, 10);
  }
  EXPECT_EQ(at, file.size());
  return out;
}

TEST_F(XvfWriterTest, NotesPrecedeTheirPings) {
  // 138 characters fill the note's text right up to the ping number at offset 138, leaving no room
  // for a terminating zero.
  const std::string longText(138, 'x');
  MstBuilder b;
  b.value(kPings, 9).value(kSamples, 2).table(kPort, Bytes(18)).table(kStbd, Bytes(18));
  b.table(kDate, DateRecord(kStartTick, 56, 34, 12, 1, 2, 112));
  b.table(kPing10, Table(std::vector<Bytes>(9, Ping10({kStartTick + 2000, 4, 0, 0}))));
  b.value(kNoteCount, 6);
  // A note's number is a ping index from 0, so notes at 3 come before "ping 4". Notes are taken in
  // file order: the one for ping 9, which does not exist, is never due and holds back the one
  // after it, although ping 8 does exist.
  b.table(kNotes, Table({Note("first at 3", 3), Note("second at 3", 3), Note(longText, 5, false), Note("at 7", 7),
                         Note("past the last ping", 9), Note("never", 8)}));
  open(b.finish());
  for (int i = 0; i < 9; ++i) {
    std::uint32_t length = 0;
    // BuildXvfPing writes the notes that are due to xvf_ itself and only returns the ping packet.
    // The caller must write that packet afterwards, and this is what puts the notes in front of
    // their ping.
    const std::uint8_t* p = BuildXvfPing(info_, state_, i, i == 0, true, xvf_, &length);
    ASSERT_TRUE(xvf_.write(p, length));
  }
  xvf_.close();
  const Bytes out = dir_.read("out.xvf");
  const std::vector<std::string> expected = {
      "ping 1", "ping 2", "ping 3",  "note first at 3", "note second at 3", "ping 4", "ping 5",
      "note " + longText, "ping 6", "ping 7", "note at 7", "ping 8", "ping 9"};
  EXPECT_EQ(Records(out), expected);
  EXPECT_TRUE(presenter_.calls().empty());

  // The first note, byte by byte.
  Bytes note(256, 0);
  Put16(note, 0, 0xFACE);
  Put8(note, 2, 1);
  Put32(note, 10, 256);
  Put16(note, 14, 2012);
  Put8(note, 16, 3);
  Put8(note, 17, 1);
  Put8(note, 18, 12);
  Put8(note, 19, 34);
  Put8(note, 20, 58);
  PutText(note, 56, "first at 3");
  // Three ping packets of 256 + 2 * (64 + 2) = 388 bytes come before the first note. The note
  // carries the time of its ping, 2000 ms after 12:34:56.
  ExpectBytes(out.data() + 3 * (256 + 2 * (64 + 2)), note, "notes record");
}

// The text starts at 56 in a 256-byte record, which leaves 200 bytes: 199 characters and the
// terminating zero.
TEST_F(XvfWriterTest, NoteTextIsCutTo199Characters) {
  XVF_PING_HEADER h;
  sonvert::InitPingHeader(h);
  ASSERT_EQ(WriteXvfNote(xvf_, std::string(300, 'n'), h), 0);
  xvf_.close();
  const Bytes out = dir_.read("out.xvf");
  ASSERT_EQ(out.size(), 256u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 56)), std::string(199, 'n'));
}

TEST_F(XvfWriterTest, FailedNoteWriteIsReportedAndThePingStillBuilt) {
  open(MstBuilder().value(kPings, 1).value(kSamples, 2).table(kPort, Bytes(2)).table(kStbd, Bytes(2))
           .table(kPing10, Ping10({})).value(kNoteCount, 1).table(kNotes, Note("lost", 0)).finish());
  // Never created, so every write to it fails.
  XvfFile closed;
  std::uint32_t length = 0;
  EXPECT_NE(BuildXvfPing(info_, state_, 0, true, true, closed, &length), nullptr);
  EXPECT_EQ(length, 256u + 2 * 66);
  const auto calls = presenter_.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Can't write XVF Note");
  EXPECT_EQ(calls[0].caption, "Veltra MST");
  EXPECT_EQ(calls[0].flags, MB_OK);
  EXPECT_EQ(calls[0].owner, nullptr);

  XVF_PING_HEADER h;
  sonvert::InitPingHeader(h);
  EXPECT_EQ(WriteXvfNote(closed, "x", h), -1);
}

TEST_F(XvfWriterTest, PingsThatCannotBeBuiltGiveNoPacket) {
  open(MstBuilder().value(kPings, 1).value(kSamples, 2).table(kPort, Bytes(2)).table(kStbd, Bytes(2))
           .table(kPing10, Ping10({})).finish());
  // Starts at a value no packet has, to show that a refused ping sets the length to 0.
  std::uint32_t length = 99;
  EXPECT_EQ(BuildXvfPing(info_, state_, 1, false, true, xvf_, &length), nullptr);  // the file has one ping
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(BuildXvfPing(info_, state_, -1, false, true, xvf_, &length), nullptr);
  // The ping index is valid this time; a missing packet buffer alone is enough to get no packet.
  info_.packetBuffer = nullptr;
  EXPECT_EQ(BuildXvfPing(info_, state_, 0, true, true, xvf_, &length), nullptr);
}

}  // namespace
