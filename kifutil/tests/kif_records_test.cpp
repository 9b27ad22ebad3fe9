// Record I/O, zero-filling, valid ranges and row-segment reads on files
// built byte by byte by the KIF test writer.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gis/raster/tests/kif_bytes.h"
#include "kifutil/kif_records.h"
#include "kifutil/tests/merge_files.h"
#include "platform/base/module.h"
#include "platform/base/msgbox.h"
#include "testing/recording_window.h"

namespace {

using kiftest::Bytes;
using kiftest::Chan;
using kiftest::Head;

using mergetest::Fd;

// The recorder lives as long as the test, so the boxes from its calls add up; a test that counts
// boxes per case has to clear it first. Each test writes its file images into its own temporary
// folder and passes open handles or paths to the functions under test.
class KifRecords : public kiftest::TempDir {
 protected:
  // A second call with the same name rewrites that file. The last test needs this to show through
  // a handle that is already open, so it must stay the same file on disk.
  std::string Write(const Bytes& b, const std::string& name = "a.kif") {
    const std::string path = Path(name);
    kiftest::WriteFile(path, b);
    return path;
  }
  plat::ScopedRecordingPresenter boxes_;
};

// Each byte is 7 more than the one before, modulo 256, so seed 11 gives 11, 18, 25. As 7 is odd,
// no value returns within 256 bytes, and a record read or written a few bytes off its place does
// not match.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

TEST_F(KifRecords, RecordsAreReadAndWrittenAtTheirFixedOffsets) {
  Head h;
  h.n_channels = 3;
  Bytes b = kiftest::MakeFile(h);
  const auto geo = Pattern(512, 11);
  const auto chan3 = Pattern(256, 99);
  std::memcpy(&b.data()[1280], geo.data(), geo.size());
  // Channel headers lie 13,312 bytes apart from 3072 on, so the third one is at 3072 + 2 * 13,312
  // = 29,696.
  std::memcpy(&b.data()[29696], chan3.data(), chan3.size());
  const std::string path = Write(b);
  Fd fd(path);

  std::vector<std::uint8_t> info(1024, 0xEE);
  // The channel index counts from zero here, so 2 is the third channel. The buffer is shared by
  // the three record readers, each with its own slot: file header at 0, GEO_REC at 256, channel
  // header at 768. It therefore needs 1024 bytes whichever record is read.
  ASSERT_EQ(lec_chan_kif(fd.handle(), info.data(), 2), 0);
  EXPECT_TRUE(std::equal(chan3.begin(), chan3.end(), info.begin() + 768));
  EXPECT_EQ(std::count(info.begin(), info.begin() + 768, 0xEE), 768);  // bytes 0..767 untouched

  ASSERT_EQ(lec_georec_kif(fd.handle(), info.data()), 0);
  EXPECT_TRUE(std::equal(geo.begin(), geo.end(), info.begin() + 256));
  ASSERT_EQ(lec_header_kif(fd.handle(), info.data()), 0);
  EXPECT_EQ(std::memcmp(info.data(), b.data().data(), 256), 0);

  // Writes: header at 0, channel index 1 at 3072 + 13,312.
  const auto head = Pattern(256, 3);
  const auto chan2 = Pattern(256, 200);
  // The writers take their bytes from the same slots the readers fill, so the new channel header
  // has to go to 768 and not to the start of the buffer.
  std::memcpy(info.data(), head.data(), 256);
  std::memcpy(info.data() + 768, chan2.data(), 256);
  ASSERT_EQ(ecr_header_kif(fd.handle(), info.data()), 0);
  ASSERT_EQ(write_chan_kif(fd.handle(), info.data(), 1), 0);
  const Bytes after = kiftest::ReadFile(path);
  EXPECT_EQ(std::memcmp(after.data().data(), head.data(), 256), 0);
  EXPECT_EQ(std::memcmp(&after.data()[16384], chan2.data(), 256), 0);
  // Both writes replace bytes in place; a changed length would mean that one of them landed past
  // the end.
  EXPECT_EQ(after.size(), b.size());
  EXPECT_TRUE(boxes_.calls().empty());
}

TEST_F(KifRecords, ShortReadsAndFailedWritesAreReportedOnce) {
  // The GEO_REC takes bytes 1280 to 1791 and the file stops at 1380, so 100 of its 512 bytes can
  // be read. A partial record has to count as a failure.
  Bytes b(1280 + 100);  // the GEO_REC is cut short
  const std::string path = Write(b);
  Fd fd(path);
  std::vector<std::uint8_t> info(1024);
  EXPECT_EQ(lec_georec_kif(fd.handle(), info.data()), -1);
  EXPECT_EQ(lec_chan_kif(fd.handle(), info.data(), 0), -1);  // wholly beyond the end
  // A second, read-only handle on the same file makes the header write fail while the file itself
  // exists and is long enough.
  Fd ro(path, O_RDONLY);
  EXPECT_EQ(ecr_header_kif(ro.handle(), info.data()), -1);
  const auto calls = boxes_.calls();
  // Three failing calls give three boxes in call order: each function shows its own message, so a
  // caller that adds another would report the failure twice.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].text, "Unable to read file");
  EXPECT_EQ(calls[1].text, "Unable to read file");
  EXPECT_EQ(calls[2].text, "Error while writing in file");
  for (const auto& c : calls) {
    EXPECT_EQ(c.caption, "Kifutil functions");
    EXPECT_EQ(c.flags, MB_ICONERROR);
    EXPECT_EQ(c.owner, nullptr);
  }
}

TEST_F(KifRecords, OpenFillsTheBufferOrLeavesNoHandle) {
  HANDLE h = nullptr;
  std::vector<std::uint8_t> info(1024);
  // A file that cannot be opened gives no box, unlike one that opens but cannot be read. The
  // handle starts as null, so finding INVALID_HANDLE_VALUE shows that the function sets it on
  // failure too.
  EXPECT_EQ(open_kif_file(Path("missing.kif").c_str(), info.data(), &h), -1);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(boxes_.calls().empty());

  Head head;
  Bytes b = kiftest::MakeFile(head);
  kiftest::PutChan(b, 1, Chan{.kind_name = "SURFACE", .valid_min = 2, .valid_max = 9});
  b.text(1280 + 36, "Universal Transverse Mercator");
  const std::string path = Write(b);
  ASSERT_EQ(open_kif_file(path.c_str(), info.data(), &h), 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // One call fills all three slots: 256 bytes of file header, 512 of GEO_REC and the 256 of the
  // first channel's header.
  EXPECT_EQ(std::memcmp(info.data(), b.data().data(), 256), 0);
  EXPECT_EQ(std::memcmp(info.data() + 256, &b.data()[1280], 512), 0);
  EXPECT_EQ(std::memcmp(info.data() + 768, &b.data()[3072], 256), 0);
  EXPECT_EQ(kifutil::CloseFileHandle(h), 0);

  // A file cut inside its first channel header: one box, no handle.
  Bytes cut(3072 + 100);
  const std::string cutPath = Write(cut, "cut.kif");
  // The file header and GEO_REC are whole here and 100 bytes of the channel header remain, so the
  // failure comes after the file was opened. The variable still holds the handle closed above, and
  // must be overwritten so that the caller cannot use or close it again.
  EXPECT_EQ(open_kif_file(cutPath.c_str(), info.data(), &h), -1);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(boxes_.calls().size(), 1u);
}

TEST_F(KifRecords, UpdateChanSetsEveryRange) {
  Head head;
  head.n_channels = 3;
  Bytes b = kiftest::MakeFile(head);
  for (int ch = 1; ch <= 3; ++ch) kiftest::PutChan(b, ch, Chan{.title = "t" + std::to_string(ch)});
  const std::string path = Write(b);
  {
    Fd fd(path);
    // No count is passed: the number of channels comes from the file's own header, so both arrays
    // need at least that many entries, in channel order.
    const double mins[] = {1.5, -2, 0};
    const double maxs[] = {10, 20.25, 65535};
    ASSERT_EQ(UpdateChan(fd.handle(), mins, maxs), 0);
  }
  const Bytes after = kiftest::ReadFile(path);
  // Within a channel header the smallest valid value is the double at 192 and the largest the
  // double at 200.
  EXPECT_EQ(after.get<double>(kiftest::ChanAt(1) + 192), 1.5);
  EXPECT_EQ(after.get<double>(kiftest::ChanAt(1) + 200), 10);
  EXPECT_EQ(after.get<double>(kiftest::ChanAt(2) + 192), -2);
  EXPECT_EQ(after.get<double>(kiftest::ChanAt(2) + 200), 20.25);
  EXPECT_EQ(after.get<double>(kiftest::ChanAt(3) + 200), 65535);
  EXPECT_EQ(after.textAt(kiftest::ChanAt(3) + 32, 32), "t3");  // the rest of the header stays
  EXPECT_TRUE(boxes_.calls().empty());
}

// Refused record writes: one box (or none), the file as it was.
TEST_F(KifRecords, RefusedRecordWritesLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    int channels;          // in the header
    std::size_t length;    // the bytes the file holds (0: all)
    bool invalidHandle;
    const char* box;       // "" for none
  };
  // In the last case the file ends at 16,384 + 100 bytes. Channel 1 could be updated before
  // channel 2 proves unreadable, so every channel header has to be checked before the first one is
  // written.
  const Case cases[] = {
      {"no channels", 0, 0, false, "No Data In Image file"},
      {"an invalid handle", 1, 0, true, ""},
      // Channel 1's header is whole, channel 2's is cut: none is written.
      {"channel 2's block past the end", 3, static_cast<std::size_t>(kiftest::ChanAt(2)) + 100, false,
       "Unable to read file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Head head;
    head.n_channels = c.channels;
    Bytes b = kiftest::MakeFile(head);
    for (int ch = 1; ch <= c.channels; ++ch) kiftest::PutChan(b, ch, Chan{.valid_min = 3, .valid_max = 7});
    if (c.length != 0) b.resize(c.length);
    const std::string path = Write(b);
    const auto before = krv_testing::SnapshotFolder(dir_);
    // Boxes from the case before would otherwise be counted in this one.
    boxes_.clear();
    {
      Fd fd(path);
      // These differ from the 3 and 7 stored in the file, so a write to channel 1 alone would
      // already show in the folder comparison. Three entries are enough for the case with the most
      // channels.
      const double v[] = {1, 2, 3};
      EXPECT_EQ(UpdateChan(c.invalidHandle ? INVALID_HANDLE_VALUE : fd.handle(), v, v), -1);
    }
    EXPECT_EQ(mergetest::ChangedFiles(before, krv_testing::SnapshotFolder(dir_)), std::vector<std::string>{});
    const auto calls = boxes_.calls();
    if (*c.box == '\0') {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].text, c.box);
      EXPECT_EQ(calls[0].caption, "Kifutil functions");
    }
  }
}

TEST_F(KifRecords, ZeroFillWritesEveryLineAndMovesTheProgressBar) {
  msgtest::Recorder rec;
  HWND bar = msgtest::CreateRecordingWindow(rec, "progress");
  ASSERT_NE(bar, nullptr);

  Head head;
  head.first_row = 1;
  head.last_row = 11;
  head.n_channels = 3;
  head.first_col = 0;
  head.last_col = 9;
  Bytes b = kiftest::MakeFile(head);
  const std::size_t data = 3072 + 3 * 13312;
  std::fill(b.data().begin() + data, b.data().end(), 0xAB);
  // Five extra bytes with another value stand behind the last line, to catch a fill that runs to
  // the end of the file instead of the end of the declared rows.
  b.resize(b.size() + 5);
  std::fill(b.data().end() - 5, b.data().end(), 0xCD);  // beyond the data area
  const std::string path = Write(b);
  KIF_HEAD kh;
  std::memcpy(&kh, b.data().data(), sizeof kh);
  {
    Fd fd(path);
    ASSERT_EQ(maz_kif(bar, fd.handle(), &kh), 0);
  }
  const Bytes after = kiftest::ReadFile(path);
  // 11 rows of 3 channels make 33 lines of 10 bytes, so 330 bytes become zero.
  EXPECT_EQ(std::count(after.data().begin() + data, after.data().end() - 5, 0), 33 * 10);
  EXPECT_EQ(std::count(after.data().end() - 5, after.data().end(), 0xCD), 5);
  std::vector<WPARAM> positions;
  for (const auto& m : rec.log()) {
    // WM_USER + 2 is PBM_SETPOS, whose wParam is the new position; other messages the window
    // receives are left out.
    if (m.message == WM_USER + 2) positions.push_back(m.wParam);
  }
  // Eleven rows have ten steps between first and last, so each row moves the bar by 10 and the
  // last one reaches 100. Positions go by row, not by channel line, or there would be 33.
  EXPECT_EQ(positions, (std::vector<WPARAM>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  // One row: written, no position. A tiled header writes nothing.
  rec.clear();
  // Only the header in memory is shortened; the file still declares 11 rows. The fill goes by the
  // header it is given, so it clears 1 row * 3 channels * 10 bytes = 30 bytes.
  kh.last_row = kh.first_row;
  std::fill(b.data().begin() + data, b.data().end(), 0xAB);
  kiftest::WriteFile(path, b);
  {
    Fd fd(path);
    ASSERT_EQ(maz_kif(bar, fd.handle(), &kh), 0);
    kh.line_bytes = 0;
    ASSERT_EQ(maz_kif(bar, fd.handle(), &kh), 0);
  }
  const Bytes once = kiftest::ReadFile(path);
  EXPECT_EQ(std::count(once.data().begin() + data, once.data().end(), 0), 30);
  EXPECT_EQ(rec.count(WM_USER + 2), 0u);
  EXPECT_TRUE(boxes_.calls().empty());
  // The window logs into a local recorder, so it has to go before the recorder does.
  DestroyWindow(bar);
}

// ---------------------------------------------------------------------------
// GetLine

struct Headers {
  // GetLine takes both headers from its caller next to the handle, so a test can change these
  // copies without touching the file.
  KIF_HEAD head;
  KIF_CHAN_HEAD chan;
};

// The channel counts from 1 here, as in GetLine, while the record readers and writers count from
// 0.
Headers HeadersOf(const Bytes& b, int channel) {
  Headers h{};
  std::memcpy(&h.head, b.data().data(), sizeof h.head);
  std::memcpy(&h.chan, &b.data()[kiftest::ChanAt(channel)], sizeof h.chan);
  return h;
}

TEST_F(KifRecords, StripLinesAreReadFromTheirChannelAndRow) {
  Head head;
  head.first_col = 5;
  head.last_col = 8;
  head.first_row = 10;
  head.last_row = 12;
  head.n_channels = 2;
  head.data_type = 4;
  head.bytes_per_sample = 2;
  Bytes b = kiftest::MakeFile(head);
  const std::size_t data = kiftest::DataOffset(head);
  // Sample value = channel * 1000 + row * 10 + column offset.
  for (int row = 0; row < 3; ++row)
    for (int ch = 0; ch < 2; ++ch)
      for (int c = 0; c < 4; ++c)
        b.i16(data + ((row * 2 + ch) * 4 + c) * 2, static_cast<std::int16_t>((ch + 1) * 1000 + (10 + row) * 10 + c));
  for (int ch = 1; ch <= 2; ++ch) kiftest::PutChan(b, ch, Chan{.data_type = 4, .bytes_per_sample = 2});
  const std::string path = Write(b);
  Fd fd(path);
  const Headers h = HeadersOf(b, 2);

  std::int16_t out[4] = {-1, -1, -1, -1};
  // Row 11 is the second row, and each row holds channel 1's line, then channel 2's. Column 6 of
  // channel 2 is sample (1 * 2 + 1) * 4 + 1 = 13 of the data area, with the value 2000 + 110 + 1 =
  // 2111. The fourth element shows that no more than the three requested samples are stored.
  ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 2, 6, 11, out, 3), 0);
  EXPECT_EQ(out[0], 2111);
  EXPECT_EQ(out[1], 2112);
  EXPECT_EQ(out[2], 2113);
  EXPECT_EQ(out[3], -1);

  // Past the end of the row, before its start, a bad channel: -6, nothing read.
  std::int16_t untouched[4] = {7, 7, 7, 7};
  // Columns 6 to 9 run one past the last column, 8; the next call starts one before the first, 5;
  // the third asks for channel 3 of 2.
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 6, 10, untouched, 4), -6);
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 4, 10, untouched, 2), -6);
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 3, 5, 10, untouched, 2), -6);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[3], 7);
  // A row beyond the end of the file: -22.
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 5, 13, untouched, 4), -22);
}

TEST_F(KifRecords, StripReadCutShortByTheEndOfTheFileFails) {
  Head head;
  Bytes b = kiftest::MakeFile(head);
  kiftest::PutChan(b, 1, Chan{});
  b.resize(b.size() - 2);  // the last row lacks two samples
  const std::string path = Write(b);
  Fd fd(path);
  const Headers h = HeadersOf(b, 1);
  std::uint8_t out[4];
  // Row 2 is still whole and must be read normally: a file that is too short fails only for the
  // rows it lacks.
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 1, 2, out, 4), 0);
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 1, 3, out, 4), -22);
}

// A tiled file of columns 0..9, rows 0..9, one or two channels; tiles are
// appended by the test.
struct Tiled {
  Head head;
  Bytes bytes;
  // Offset of the tile added last, which AppendTile needs to chain the next one; 0 as long as
  // there is none.
  std::size_t last = 0;

  Tiled(std::int16_t type, std::int16_t size, int channels, double lo, double hi) {
    head.first_col = 0;
    head.last_col = 9;
    head.first_row = 0;
    head.last_row = 9;
    // A line length of 0 is what marks a file as tiled.
    head.line_bytes = 0;
    head.n_channels = channels;
    head.data_type = type;
    head.bytes_per_sample = size;
    bytes = kiftest::MakeFile(head);
    for (int ch = 1; ch <= channels; ++ch)
      kiftest::PutChan(bytes, ch, Chan{.data_type = type, .bytes_per_sample = size, .valid_min = lo, .valid_max = hi});
  }
  // A tile whose samples of channel ch are value(ch, col, row).
  template <typename F>
  std::size_t Add(int fc, int lc, int fr, int lr, F value) {
    const int size = head.bytes_per_sample;
    const int lineBytes = (lc - fc + 1) * size;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(lineBytes * head.n_channels * (lr - fr + 1)));
    for (int r = fr; r <= lr; ++r)
      for (int ch = 1; ch <= head.n_channels; ++ch)
        for (int c = fc; c <= lc; ++c) {
          const double v = value(ch, c, r);
          // Lines are interleaved by channel within each row, as in a strip file, but counted from
          // the tile's own corner. With two channels and columns 0 to 9 of one byte, channel 2 at
          // column 4 of the first row is at (0 * 2 + 1) * 10 + 4 = 14.
          std::uint8_t* at = &data[static_cast<std::size_t>(((r - fr) * head.n_channels + ch - 1) * lineBytes +
                                                            (c - fc) * size)];
          if (size == 1) *at = static_cast<std::uint8_t>(v);
          if (size == 2) {
            const auto s = static_cast<std::int16_t>(v);
            std::memcpy(at, &s, 2);
          }
        }
    last = kiftest::AppendTile(bytes, last, fc, lc, fr, lr, lineBytes, data);
    return last;
  }
};

TEST_F(KifRecords, TiledLinesFillTheBackgroundAndLetLaterInRangeTilesWin) {
  struct Case {
    const char* what;
    std::int16_t type, size;
    int row, firstCol, count;
    std::vector<int> expected;
  };
  // Tiles: A cols 0..4 rows 0..4 = 10 + col; B cols 3..7 rows 2..6 = 50 + col,
  // except col 4, which is 200 (outside the valid range 0..100).
  const std::vector<Case> cases = {
      {"u8, row no tile covers", 1, 1, 8, 0, 4, {0, 0, 0, 0}},
      {"u8, tile A only", 1, 1, 1, 2, 4, {12, 13, 14, 0}},
      {"u8, B over A, out-of-range B keeps A", 1, 1, 3, 2, 7, {12, 53, 14, 55, 56, 57, 0}},
      {"i16, uncovered samples are -32768", 4, 2, 5, 1, 4, {-32768, -32768, 53, -32768}},
  };
  // In row 3, column 4 keeps 14 from tile A because B's 200 is out of range, and column 8 lies in
  // no tile. In row 5 tile A has ended, so the same 200 has nothing beneath it and the background
  // stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tiled t(c.type, c.size, 1, 0, 100);
    t.Add(0, 4, 0, 4, [](int, int col, int) { return 10 + col; });
    t.Add(3, 7, 2, 6, [](int, int col, int) { return col == 4 ? 200 : 50 + col; });
    const std::string path = Write(t.bytes);
    Fd fd(path);
    const Headers h = HeadersOf(t.bytes, 1);
    // 99 appears in no expected result, so a sample that GetLine leaves unwritten, background
    // included, makes the comparison fail.
    std::vector<std::int16_t> wide(static_cast<std::size_t>(c.count), 99);
    std::vector<std::uint8_t> narrow(static_cast<std::size_t>(c.count), 99);
    void* dst = c.size == 1 ? static_cast<void*>(narrow.data()) : static_cast<void*>(wide.data());
    ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, c.firstCol, c.row, dst, c.count), 0);
    std::vector<int> got;
    for (int i = 0; i < c.count; ++i) got.push_back(c.size == 1 ? narrow[i] : wide[i]);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(KifRecords, TiledReadsTakeTheirChannelAndSurviveBrokenChains) {
  Tiled t(1, 1, 2, 0, 255);
  const std::size_t first = t.Add(0, 9, 0, 0, [](int ch, int col, int) { return ch * 10 + col; });
  const std::size_t second = t.Add(0, 9, 0, 0, [](int ch, int col, int) { return ch * 10 + col + 100; });
  // The second record points back at the first: the walk must end there
  // (going round again would bring back the first tile's values).
  t.bytes.i32(second + 24, static_cast<std::int32_t>(first));
  const std::string path = Write(t.bytes);
  Fd fd(path);
  const Headers h = HeadersOf(t.bytes, 2);
  std::uint8_t out[3];
  // Both tiles cover the row, so column 4 of channel 2 is first 24, then 124 from the later tile.
  // Following the link back would store 24 again.
  ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 2, 4, 0, out, 3), 0);
  EXPECT_EQ(out[0], 124);
  EXPECT_EQ(out[1], 125);
  EXPECT_EQ(out[2], 126);

  // A chain whose first record lies beyond the end of the file: -22.
  Bytes noTiles = kiftest::MakeFile(t.head);
  // With no tile appended, the file ends where the first record would begin. That is an error,
  // whereas a row that existing tiles merely miss succeeds and yields background.
  const std::string bare = Write(noTiles, "bare.kif");
  Fd fd2(bare);
  EXPECT_EQ(GetLine(fd2.handle(), h.head, h.chan, 1, 0, 0, out, 3), -22);
  // A tile record whose samples are cut off: -22.
  Bytes cut = t.bytes;
  // The second record keeps its 108 bytes ahead of the samples but only 5 of its 20 sample bytes,
  // and the requested ones start at byte 14. The first tile's values alone must not pass as a
  // result.
  cut.resize(second + 108 + 5);
  const std::string cutPath = Write(cut, "cut.kif");
  Fd fd3(cutPath);
  EXPECT_EQ(GetLine(fd3.handle(), h.head, h.chan, 2, 4, 0, out, 3), -22);
}

// A channel of an unknown type in a file claiming the largest sample size:
// each read ends at once, without sizing anything for the claimed samples.
TEST_F(KifRecords, TiledReadsOfAnUnknownTypeEndAtOnce) {
  Tiled t(1, 1, 1, 0, 255);
  t.Add(0, 9, 0, 0, [](int, int col, int) { return col; });
  t.bytes.i16(54, 32767);                                  // file's sample size
  t.bytes.i16(static_cast<std::size_t>(kiftest::ChanAt(1)) + 128, 99);  // channel type
  const std::string path = Write(t.bytes);
  Fd fd(path);
  const Headers h = HeadersOf(t.bytes, 1);
  std::vector<std::uint8_t> out(100'000, 7);
  const auto start = std::chrono::steady_clock::now();
  // At the claimed size each call would cover 100,000 * 32,767 bytes, over 3 GB, so a hundred
  // calls can meet the limit only if the type is checked first.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 0, 0, out.data(), 100'000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // The result is 0 although not even background was stored, so a caller cannot take 0 as proof
  // that its buffer was filled.
  EXPECT_EQ(out, std::vector<std::uint8_t>(100'000, 7));
}

TEST_F(KifRecords, UnknownChannelTypesAreRefusedBeforeAnythingIsAllocated) {
  Tiled t(1, 1, 1, 0, 100);
  t.Add(0, 4, 0, 4, [](int, int col, int) { return 10 + col; });
  const std::string path = Write(t.bytes);
  Fd fd(path);
  Headers h = HeadersOf(t.bytes, 1);
  // Only the copies in memory are changed here; the file keeps its valid type and its tile.
  h.head.bytes_per_sample = 32767;  // the largest sample size a header can claim
  h.chan.data_type = 99;            // no such type
  // The buffer holds 16 bytes against a million samples requested, so the call must return before
  // it writes anything for a type it does not know.
  std::vector<std::uint8_t> dst(16, 7);
  // 2^20 samples of 32,767 bytes would take 32 GiB of scratch space.
  EXPECT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 0, 0, dst.data(), 1 << 20), 0);
  EXPECT_EQ(dst, std::vector<std::uint8_t>(16, 7));
}

TEST_F(KifRecords, TiledReadsFollowTheFileFromCallToCall) {
  Tiled t(1, 1, 1, 0, 100);
  t.Add(0, 4, 0, 0, [](int, int col, int) { return 10 + col; });
  const std::string path = Write(t.bytes);
  Fd fd(path);
  const Headers h = HeadersOf(t.bytes, 1);
  std::uint8_t out[3];
  ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 3, 0, out, 3), 0);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{13, 14, 0}));
  // A tile appended to the same file is seen by the next call.
  t.Add(5, 9, 0, 0, [](int, int col, int) { return 60 + col; });
  Write(t.bytes);
  // The handle and headers are those of the first call. Column 5 was background then and is now 60
  // + 5 = 65, so GetLine must not keep the tile chain or its end between calls.
  ASSERT_EQ(GetLine(fd.handle(), h.head, h.chan, 1, 3, 0, out, 3), 0);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{13, 14, 65}));
}

}  // namespace
