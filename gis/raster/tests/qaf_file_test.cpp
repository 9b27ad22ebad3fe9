// QAF files: the access class, the georeference and look-up table functions
// and creation. Fixtures are built at literal offsets.
#include "gis/raster/qaf_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "gis/core/escape.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::Bytes;
using kiftest::QafHead;

// Checks reading and writing of QAF files from both sides: files are built byte by byte and read
// through C_QAF, QAF_GEO and QAF_LUT, and what the library writes is read back as raw bytes at
// fixed offsets. The layout relied on is a main header, records up to 3072, then one 4096-byte
// block per channel, then samples with the channels of a cell side by side. Negative results are
// error codes: -6 a bad argument, -121 no such file, -122 data outside the file or a closed
// object, -123 an unaccepted header. Tests share no files on purpose, but the cancel flag set with
// GIS_Escape outlives a call and has to be cleared.
class QafFile : public kiftest::TempDir {};

// A two-channel float file whose samples are 100 x column + 10 x row +
// channel.
Bytes TwoChannelFloats(QafHead& h) {
  // Sets the fields in the caller's header too, so the caller can go on using h for addresses.
  h.n_channels = 2, h.sample_type = -4, h.bytes_per_sample = 4;
  // Five columns by three rows, starting at neither 0 nor 1, so a reader that forgets to subtract
  // the first column or row gets a visibly different value.
  h.first_col = 3, h.last_col = 7, h.first_row = 2, h.last_row = 4;
  // The header has to be complete here, since the file is built from it and QafSampleAt below
  // computes addresses from the same fields.
  Bytes b = kiftest::MakeQaf(h);
  for (int r = h.first_row; r <= h.last_row; ++r)
    for (int c = h.first_col; c <= h.last_col; ++c)
      for (int n = 1; n <= 2; ++n) b.f32(kiftest::QafSampleAt(h, c, r, n), static_cast<float>(100 * c + 10 * r + n));
  return b;
}

// One object is opened again and again without Close, so each Open also has to cope with the state
// the previous one left, whether it succeeded or failed.
TEST_F(QafFile, OpenChecksHeaderAndChannel) {
  QafHead h;
  h.n_channels = 2;
  kiftest::WriteFile(Path("a.qaf"), kiftest::MakeQaf(h));
  C_QAF q;
  EXPECT_EQ(q.Open(Path("a.qaf").c_str(), 2, 0), 0);
  EXPECT_EQ(q.Open(Path("a.qaf").c_str(), 3, 0), -6);
  EXPECT_EQ(q.Open(Path("a.qaf").c_str(), 0, 0), -6);
  EXPECT_EQ(q.Open(Path("missing.qaf").c_str(), 1, 0), -121);
  // 100 bytes end before the layout fields at 220 and beyond, so the header itself cannot be read.
  kiftest::WriteFile(Path("short.qaf"), Bytes(100));
  EXPECT_EQ(q.Open(Path("short.qaf").c_str(), 1, 0), -122);

  // Each row spoils one identifying text by its last character: the version "3.0", the byte order
  // mark "80i86" and the signature "Nevira BIP Image".
  const struct {
    std::size_t at;
    const char* text;
  } wrong[] = {{16, "3.1"}, {24, "80i87"}, {0, "Nevira BIP Imagf"}};
  for (const auto& w : wrong) {
    // Starts from a good file each time, so that a refusal can only come from the one text
    // changed.
    Bytes b = kiftest::MakeQaf(h);
    b.text(w.at, w.text);
    kiftest::WriteFile(Path("w.qaf"), b);
    EXPECT_EQ(q.Open(Path("w.qaf").c_str(), 1, 0), -123) << w.text;
  }
  EXPECT_EQ(q.SetCurrentChannel(1), -6);  // closed after the failed open
}

// The sample values spell out their own address: 432 is column 4, row 3, channel 2. A wrong offset
// therefore shows which coordinate went wrong.
TEST_F(QafFile, GetLinePicksTheCurrentChannelOrReturnsAllChannels) {
  QafHead h;
  const Bytes b = TwoChannelFloats(h);
  kiftest::WriteFile(Path("f.qaf"), b);
  C_QAF q;
  ASSERT_EQ(q.Open(Path("f.qaf").c_str(), 2, 0), 0);

  // The caller's buffer holds exactly count values; a guard follows it.
  std::vector<float> buf(4, -1.0f);
  // Starts at column 4 of row 3 with channel 2 from Open, so the three cells give 432, 532 and
  // 632, picked out of a line where channel 1 lies between them.
  ASSERT_EQ(q.GetLine(4, 3, buf.data(), 3, 0), 0);
  EXPECT_EQ(buf[0], 432.0f);
  EXPECT_EQ(buf[1], 532.0f);
  EXPECT_EQ(buf[2], 632.0f);
  EXPECT_EQ(buf[3], -1.0f);

  // Switches the channel without reopening; the next read gives 3 x 100 + 4 x 10 + 1 = 341.
  ASSERT_EQ(q.SetCurrentChannel(1), 0);
  ASSERT_EQ(q.GetLine(3, 4, buf.data(), 1, 0), 0);
  EXPECT_EQ(buf[0], 341.0f);
  // Left over from the first read: a count of 1 must not touch the second value.
  EXPECT_EQ(buf[1], 532.0f);

  // With the last argument 1 the count still means cells, so 2 cells of 2 channels fill 4 values,
  // channel by channel within each cell. The buffer has to be that much larger; the fifth value is
  // the guard.
  std::vector<float> raw(7, -1.0f);
  ASSERT_EQ(q.GetLine(6, 2, raw.data(), 2, 1), 0);
  const float expect[] = {621, 622, 721, 722, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(raw[i], expect[i]) << i;

  // In turn: a column before the first, a run from column 7 past the last, a row before the first,
  // a row after the last, and an empty run.
  const struct {
    int col, row, count;
  } bad[] = {{2, 3, 1}, {7, 3, 2}, {3, 1, 1}, {3, 5, 1}, {3, 3, 0}};
  for (const auto& c : bad) EXPECT_EQ(q.GetLine(c.col, c.row, buf.data(), c.count, 0), -6) << c.col << c.row;

  // A file cut inside its last row.
  Bytes cut = b;
  // Drops one float, the channel 2 sample of the last cell.
  cut.data().resize(cut.size() - 4);
  kiftest::WriteFile(Path("cut.qaf"), cut);
  // Open succeeds because the header is whole; the missing samples only show when a line is read.
  ASSERT_EQ(q.Open(Path("cut.qaf").c_str(), 1, 0), 0);
  // Refused although channel 1 of column 7 is still there: a cell counts as present only with all
  // its channels. Four cells, up to column 6, can be read.
  EXPECT_EQ(q.GetLine(3, 4, buf.data(), 5, 0), -122);
  EXPECT_EQ(q.GetLine(3, 4, buf.data(), 4, 0), 0);
}

// A small file whose header claims tens of millions of channels: a read of
// a few cells is refused before any buffer is sized for the claimed line.
TEST_F(QafFile, GetLineChecksTheCellsAgainstTheFileFirst) {
  QafHead h;
  Bytes b = kiftest::MakeQaf(h);
  // Keeps the main header but ends before the first channel block at 3072, so no sample lies
  // inside the file.
  b.data().resize(865);
  b.i32(36, 1'000'000);    // last column
  b.i32(48, 30'000'000);   // channels
  // With these claims one cell takes 30,000,000 x 8 = 240 MB, and the 8 cells asked for below take
  // 1.92 GB.
  b.i16(54, 8);            // bytes per sample
  kiftest::WriteFile(Path("claims.qaf"), b);
  C_QAF q;
  ASSERT_EQ(q.Open(Path("claims.qaf").c_str(), 1, 0), 0);
  // Doubles because the header claims 8 bytes per sample; GetLine takes a float pointer whatever
  // the sample type, so the caller sizes the buffer in the file's type.
  std::vector<double> buf(8);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(q.GetLine(1, 1, reinterpret_cast<float*>(buf.data()), 8, 0), -122);
  EXPECT_EQ(q.GetLine(1, 3, reinterpret_cast<float*>(buf.data()), 8, 0), -122);
  // The code -122 would also come back if a huge buffer were filled first and the read then
  // failed; the time limit tells the two apart.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(QafFile, ChannelRecordsAtTheirPlaces) {
  QafHead h;
  h.n_channels = 2;
  Bytes b = kiftest::MakeQaf(h);
  // Channel blocks are counted from 1, so channel 2 starts one block after 3072, at 7168.
  const std::size_t block2 = 3072 + 4096;
  b.text(block2 + 32, "Depth");
  // The table is three planes of 256 shorts, 512 bytes each, from 256 on: red first, blue 1024
  // bytes further. Entry 7 lies 14 bytes into its plane.
  b.i16(block2 + 256 + 2 * 7, 70);           // red 7
  b.i16(block2 + 256 + 1024 + 2 * 9, 90);    // blue 9
  b.u8(block2 + 3328 + 5, 55);               // equalisation record
  // The product records are the last 512 bytes of the block, 3584 to 4095, so this byte shows that
  // the whole record is read.
  b.u8(block2 + 3584 + 511, 66);             // last product byte
  b.text(1280 + 36, "UTM");
  kiftest::WriteFile(Path("r.qaf"), b);

  C_QAF q;
  ASSERT_EQ(q.Open(Path("r.qaf").c_str(), 2, 1), 0);
  tagQAF_HEAD head;
  q.GetMainHeader(&head);
  EXPECT_EQ(head.n_channels, 2);
  EXPECT_EQ(head.data_offset, 3072 + 2 * 4096);
  // Reused for each record and as large as the longest of them, the product and georeference
  // records; each check has to come before the next read overwrites it.
  unsigned char rec[512];
  ASSERT_EQ(q.GetChanHeader(rec), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(rec + 32), "Depth");
  short lut[3][256];
  ASSERT_EQ(q.GetLUT(lut), 0);
  EXPECT_EQ(lut[0][7], 70);
  EXPECT_EQ(lut[2][9], 90);
  ASSERT_EQ(q.GetEqRecord(rec), 0);
  EXPECT_EQ(rec[5], 55);
  ASSERT_EQ(q.GetProductRecords(rec), 0);
  EXPECT_EQ(rec[511], 66);
  // Changes one byte of the records just read, so the rest goes back as it was.
  rec[0] = 12;
  ASSERT_EQ(q.SetProductRecords(rec), 0);
  ASSERT_EQ(q.GetGeoRec(rec), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(rec + 36), "UTM");
  // Closed before the file is read back by other means, so that the change is looked for in the
  // finished file.
  q.Close();
  EXPECT_EQ(kiftest::ReadFile(Path("r.qaf")).get<std::uint8_t>(block2 + 3584), 12);
  EXPECT_EQ(q.GetChanHeader(rec), -122);
}

TEST_F(QafFile, GeoAndLutFunctions) {
  QafHead h;
  h.n_channels = 2;
  // QAF_GEO returns the header's coordinate kind on success, which is why 1 is expected from both
  // the write and the read below.
  h.coord_kind = 1;
  kiftest::WriteFile(Path("g.qaf"), kiftest::MakeQaf(h));
  GEO_REC rec{};
  rec.geo_proj_type = 1;
  rec.geo_zone = 31;
  // The first argument is 1 to write and 0 to read, here and in QAF_LUT.
  EXPECT_EQ(QAF_GEO(1, &rec, Path("g.qaf").c_str()), 1);
  const Bytes b = kiftest::ReadFile(Path("g.qaf"));
  EXPECT_EQ(b.get<std::int32_t>(1280 + 80), 1);
  EXPECT_EQ(b.get<std::int32_t>(1280 + 84), 31);
  GEO_REC back{};
  EXPECT_EQ(QAF_GEO(0, &back, Path("g.qaf").c_str()), 1);
  EXPECT_EQ(back.geo_zone, 31);
  EXPECT_EQ(back.geo_proj_type, 1);

  short lut[3][256];
  // The planes differ by p, so swapped planes are noticed; entry 10 of plane 1 is 255 - 10 + 1 =
  // 246. Values up to 257 also need more than one byte.
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i) lut[p][i] = static_cast<short>(255 - i + p);
  ASSERT_EQ(QAF_LUT(1, 2, lut, Path("g.qaf").c_str()), 0);
  const Bytes l = kiftest::ReadFile(Path("g.qaf"));
  EXPECT_EQ(l.get<std::int16_t>(3072 + 4096 + 256 + 512 + 2 * 10), 246);
  // A table written to the wrong block would leave 255 here, the first entry of plane 0.
  EXPECT_EQ(l.get<std::int16_t>(3072 + 256), 0);  // channel 1 untouched
  short read[3][256] = {};
  ASSERT_EQ(QAF_LUT(0, 2, read, Path("g.qaf").c_str()), 0);
  EXPECT_EQ(std::memcmp(read, lut, sizeof lut), 0);
  EXPECT_EQ(QAF_LUT(0, 3, read, Path("g.qaf").c_str()), -6);

  EXPECT_EQ(QAF_LUT(0, 1, read, Path("none.qaf").c_str()), -121);
  EXPECT_EQ(QAF_GEO(0, &back, Path("none.qaf").c_str()), -121);
  Bytes other = kiftest::MakeQaf(h);
  // Another signature in an otherwise good file: it is refused by both functions even for reading.
  other.text(0, "Kor-V Image");
  kiftest::WriteFile(Path("o.qaf"), other);
  EXPECT_EQ(QAF_GEO(0, &back, Path("o.qaf").c_str()), -123);
  EXPECT_EQ(QAF_LUT(0, 1, read, Path("o.qaf").c_str()), -123);
}

// The block QAF_NEW writes for a channel from the equalisation record `eq`,
// at literal offsets: a fresh channel header naming the quantity and unit
// from the record, the identity look-up table and the record at 3328.
Bytes NewChannelBlock(const unsigned char eq[256]) {
  Bytes b(4096);
  b.u8(128, 255);
  b.f64(144, 1.0);
  b.f64(192, 1.0);
  // Eight bytes from 92 and twenty from 100 of the record are copied as they are, with no
  // terminator added.
  for (int i = 0; i < 8; ++i) b.u8(32 + i, eq[92 + i]);
  for (int i = 0; i < 20; ++i) b.u8(64 + i, eq[100 + i]);
  b.u8(205, eq[222]);
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 256; ++i) b.i16(256 + 512 * p + 2 * i, static_cast<std::int16_t>(i));
  for (int i = 0; i < 256; ++i) b.u8(3328 + i, eq[i]);
  return b;
}

// The records an existing file's header places (channel blocks, their look-up
// tables and product records, the georeference) are written only where they
// lie inside the file, which was made at its full size; a header that places
// one past the end is refused with nothing written. A record ending at the
// end is written, and nothing else is.
TEST_F(QafFile, WritesGoOnlyWhereTheHeaderPlacesThemInsideTheFile) {
  enum Write { kProducts, kLut, kGeo, kBlock };
  QafHead h;
  h.n_channels = 2;
  h.coord_kind = 2;
  // The two channel blocks end at 11264 and 24 bytes of samples follow, 11288 in all.
  const std::size_t full = 3072 + 2 * 4096 + 24;
  const std::size_t block2 = 3072 + 4096;
  const std::size_t block2_end = 3072 + 2 * 4096;
  // The cases come in pairs around the limit. A georeference at 11288 - 511 = 10777 would end at
  // 11289, one byte too far; at 10776 it ends exactly at 11288 and is accepted.
  const struct {
    const char* name;
    Write write;
    std::size_t field;  // offset of the int32 of the header changed (0: none)
    std::int32_t value;
    std::size_t length;  // of the file
    // What success looks like depends on the function: 0 for products and table, the coordinate
    // kind 2 for the georeference, and the file size by its header for QAF_NEW, even when the file
    // has been cut shorter.
    int result;
  } cases[] = {
      {"products of blocks 1 GB apart", kProducts, 232, 1'000'000'000, full, -122},
      {"products ending a byte past the end", kProducts, 0, 0, block2_end - 1, -122},
      {"products ending at the end", kProducts, 0, 0, block2_end, 0},
      {"table of blocks starting past the end", kLut, 228, 0x7FFF0000, full, -122},
      {"table ending a byte past the end", kLut, 0, 0, 3072 + 4096 + 256 + 1536 - 1, -122},
      {"table ending at the end", kLut, 0, 0, 3072 + 4096 + 256 + 1536, 0},
      {"georeference 2 GB out", kGeo, 240, 2'000'000'000, full, -122},
      {"georeference ending a byte past the end", kGeo, 240, static_cast<std::int32_t>(full - 511), full, -122},
      {"georeference ending at the end", kGeo, 240, static_cast<std::int32_t>(full - 512), full, 2},
      {"georeference of a header whose coordinate kind is negative", kGeo, 216, 0xFFFF, full, -123},
      {"block of blocks 100 MB apart", kBlock, 232, 100'000'000, full, -122},
      {"block ending a byte past the end", kBlock, 0, 0, block2_end - 1, -122},
      {"block ending at the end", kBlock, 0, 0, block2_end, static_cast<int>(full)},
      {"block of a header declaring a negative size", kBlock, 224, -100'000, full, -122},
      {"block of a header declaring more than 2 GiB", kBlock, 224, 0x7FFFFFFF, full, -122},
  };
  // Every record is written as the pattern, so that it shows where it lands.
  constexpr unsigned char kPattern = 0x5A;
  // As long as the largest record written, the look-up table of 3 x 256 x 2 bytes; the others use
  // only its start.
  unsigned char record[1536];
  std::memset(record, kPattern, sizeof record);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = kiftest::MakeQaf(h);
    if (c.field != 0) b.i32(c.field, c.value);
    b.data().resize(c.length);
    const std::string path = Path("w.qaf");
    kiftest::WriteFile(path, b);
    int result = 0;
    // Where an accepted write lands and what it writes there.
    std::size_t at = 0;
    Bytes written;
    switch (c.write) {
      // The braces end the life of the C_QAF object before the file is compared below.
      case kProducts: {
        C_QAF q;
        // Open must accept even the headers that place the products outside the file; it is the
        // write that refuses them.
        ASSERT_EQ(q.Open(path.c_str(), 2, 1), 0);
        result = q.SetProductRecords(record);
        at = block2 + 3584;
        written = Bytes(std::vector<std::uint8_t>(512, kPattern));
        break;
      }
      case kLut:
        result = QAF_LUT(1, 2, reinterpret_cast<short(*)[256]>(record), path.c_str());
        at = block2 + 256;
        written = Bytes(std::vector<std::uint8_t>(1536, kPattern));
        break;
      case kGeo:
        result = QAF_GEO(1, reinterpret_cast<GEO_REC*>(record), path.c_str());
        // Follows the offset the case put in the header, else the usual 1280. The accepted case
        // lands at 10776, over the end of channel 2's block, which is harmless to the comparison.
        at = c.field == 240 ? static_cast<std::size_t>(c.value) : 1280;
        written = Bytes(std::vector<std::uint8_t>(512, kPattern));
        break;
      case kBlock: {
        tagQAF_HEAD head{};
        // Describes a single cell, unlike the file. The expected result is still the size by the
        // file's own header, so an existing file's header decides, not this one.
        head.first_col = head.first_row = head.last_col = head.last_row = 1;
        head.n_channels = 2;
        head.sample_type = 1;
        head.cell_x = head.cell_y = 1;
        result = QAF_NEW(path.c_str(), &head, 2, record, nullptr, nullptr, nullptr);
        at = block2;
        written = NewChannelBlock(record);
        break;
      }
    }
    EXPECT_EQ(result, c.result);
    // The length first: a file grown far out is not read back.
    const std::size_t length = std::filesystem::file_size(path);
    EXPECT_EQ(length, c.length);
    if (length != c.length) continue;
    // Stays the unchanged file when the write is refused, so a partial write before the error is
    // caught as well.
    Bytes expected = b;
    if (c.result >= 0) {
      ASSERT_EQ(at + written.size(), c.length) << "an accepted record ends at the end";
      std::copy(written.data().begin(), written.data().end(), expected.data().begin() + static_cast<std::ptrdiff_t>(at));
    }
    EXPECT_TRUE(kiftest::ReadFile(path).data() == expected.data());
  }
}

tagQAF_HEAD NewHead(int channels, int type) {
  tagQAF_HEAD h{};
  // Ten columns and five rows; the first row is 2, so a size taken from last_row alone would come
  // out wrong.
  h.first_col = 1, h.last_col = 10, h.first_row = 2, h.last_row = 6;
  h.n_channels = channels;
  h.sample_type = static_cast<std::int16_t>(type);
  h.cell_x = 2, h.cell_y = 3;
  h.coord_kind = 2;
  return h;
}

TEST_F(QafFile, NewCreatesTheFileAndWritesOneChannelBlockAtATime) {
  tagQAF_HEAD h = NewHead(3, 12);
  unsigned char eq[256], geo[512], comments[1024], extra[256];
  // Each byte holds its own index, so a value found in the file tells where in the record it came
  // from; extra runs backwards to be told from eq.
  for (int i = 0; i < 256; ++i) eq[i] = static_cast<unsigned char>(i), extra[i] = static_cast<unsigned char>(255 - i);
  std::memset(geo, 0x11, sizeof geo);
  std::memset(comments, 'c', sizeof comments);
  const std::string path = Path("n.qaf");
  // Samples start at 3072 + 3 x 4096 = 15360, and 5 rows x 3 channels x 2 bytes x 10 columns add
  // 300, giving 15660.
  const int size = 15360 + 5 * 3 * 2 * 10;
  ASSERT_EQ(QAF_NEW(path.c_str(), &h, 1, eq, geo, comments, extra), size);
  EXPECT_EQ(h.data_offset, 15360);
  // A line holds all channels of a row: 10 columns x 3 channels x 2 bytes. QAF_NEW fills in these
  // fields of the caller's header.
  EXPECT_EQ(h.line_bytes, 60);
  EXPECT_EQ(h.bytes_per_sample, 2);

  Bytes b = kiftest::ReadFile(path);
  ASSERT_EQ(b.size(), static_cast<std::size_t>(size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b.data()[0]), 16), "Nevira BIP Image");
  EXPECT_EQ(b.textAt(16, 8), "3.0");
  EXPECT_EQ(b.textAt(24, 8), "80i86");
  const std::pair<std::size_t, std::int32_t> ints[] = {{220, 15360}, {224, 60}, {228, 3072}, {232, 4096},
                                                       {236, 256},   {240, 1280}, {244, 1792}, {248, 0}};
  for (const auto& [at, v] : ints) EXPECT_EQ(b.get<std::int32_t>(at), v) << at;
  EXPECT_EQ(b.get<std::uint8_t>(256 + 1023), 'c');
  EXPECT_EQ(b.get<std::uint8_t>(1280 + 511), 0x11);
  EXPECT_EQ(b.get<std::uint8_t>(1792), 0);
  EXPECT_EQ(b.get<std::uint8_t>(2048 + 1), 254);
  EXPECT_EQ(b.get<std::uint8_t>(2304), 0);

  // Channel 1's block.
  const std::size_t blk = 3072;
  EXPECT_EQ(b.get<std::uint8_t>(blk + 128), 255);
  EXPECT_EQ(b.get<double>(blk + 136), 0.0);
  EXPECT_EQ(b.get<double>(blk + 144), 1.0);
  EXPECT_EQ(b.get<double>(blk + 184), 0.0);
  EXPECT_EQ(b.get<double>(blk + 192), 1.0);
  // The value is the index in eq: bytes 32 to 39 come from 92 to 99, and byte 40 stays zero.
  EXPECT_EQ(b.get<std::uint8_t>(blk + 32), 92);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 39), 99);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 40), 0);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 64), 100);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 83), 119);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 205), 222);
  EXPECT_EQ(b.get<std::int16_t>(blk + 256 + 512 + 2 * 77), 77);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 3328 + 200), 200);
  EXPECT_EQ(b.get<std::uint8_t>(blk + 3584), 0);
  // Channel 2's block stays empty until it is written.
  EXPECT_EQ(b.get<std::uint8_t>(blk + 4096 + 128), 0);

  tagQAF_HEAD again = NewHead(3, 12);
  // Makes channel 2's block differ from channel 1's, so that writing to the wrong block is seen.
  eq[92] = 42;
  // The file exists now, so channel 2 only adds its block; the null records must leave the
  // georeference and comments of the first call alone.
  ASSERT_EQ(QAF_NEW(path.c_str(), &again, 2, eq, nullptr, nullptr, nullptr), size);
  EXPECT_EQ(again.data_offset, 15360);
  Bytes after = kiftest::ReadFile(path);
  EXPECT_EQ(after.get<std::uint8_t>(blk + 4096 + 128), 255);
  EXPECT_EQ(after.get<std::uint8_t>(blk + 4096 + 32), 42);
  // Everything but channel 2's block is as before.
  for (std::size_t i = blk + 4096; i < blk + 8192; ++i) b.data()[i] = after.data()[i];
  EXPECT_EQ(after.data(), b.data());

  tagQAF_HEAD four = NewHead(3, 12);
  EXPECT_EQ(QAF_NEW(path.c_str(), &four, 3, eq, nullptr, nullptr, nullptr), size);
  Bytes fewer = kiftest::MakeQaf(QafHead{});
  kiftest::WriteFile(Path("one.qaf"), fewer);
  tagQAF_HEAD two = NewHead(2, 1);
  // The header passed in has two channels, but the file has one, and the file's count is what
  // limits the channel.
  EXPECT_EQ(QAF_NEW(Path("one.qaf").c_str(), &two, 2, eq, nullptr, nullptr, nullptr), -6);
  EXPECT_EQ(kiftest::ReadFile(Path("one.qaf")).data(), fewer.data());
}

TEST_F(QafFile, NewRefusesBadHeadersAndRemovesACancelledFile) {
  // Each case spoils one field of a header that is otherwise accepted. The last one asks for 2^30
  // columns by 5 rows, over 5 GB even at one byte per sample, which an int result cannot express.
  const struct {
    const char* what;
    void (*change)(tagQAF_HEAD&);
  } bad[] = {
      {"type 3", [](tagQAF_HEAD& h) { h.sample_type = 3; }},
      {"first column 0", [](tagQAF_HEAD& h) { h.first_col = 0; }},
      {"rows inverted", [](tagQAF_HEAD& h) { h.last_row = 1; }},
      {"no channels", [](tagQAF_HEAD& h) { h.n_channels = 0; }},
      {"cell", [](tagQAF_HEAD& h) { h.cell_y = 0; }},
      {"kind 3", [](tagQAF_HEAD& h) { h.coord_kind = 3; }},
      {"class 3", [](tagQAF_HEAD& h) { h.proj_class = 3; }},
      {"too large", [](tagQAF_HEAD& h) { h.last_col = 1 << 30; }},
  };
  for (const auto& c : bad) {
    tagQAF_HEAD h = NewHead(1, 1);
    c.change(h);
    EXPECT_EQ(QAF_NEW(Path("b.qaf").c_str(), &h, 1, nullptr, nullptr, nullptr, nullptr), -6) << c.what;
    // The header has to be checked before the file is created, or a refused call would leave an
    // empty file behind.
    EXPECT_FALSE(kiftest::Exists(Path("b.qaf"))) << c.what;
  }
  tagQAF_HEAD h = NewHead(1, -8);
  // Channel 2 of a one-channel header is refused; the same header with channel 1 gets as far as
  // creating the file, so type -8 is not the reason.
  EXPECT_EQ(QAF_NEW(Path("b.qaf").c_str(), &h, 2, nullptr, nullptr, nullptr, nullptr), -6);
  EXPECT_EQ(QAF_NEW(Path("no/such/b.qaf").c_str(), &h, 1, nullptr, nullptr, nullptr, nullptr), -120);

  GIS_Escape(1);
  EXPECT_EQ(QAF_NEW(Path("c.qaf").c_str(), &h, 1, nullptr, nullptr, nullptr, nullptr), -2);
  // Cleared before anything else, since the flag would also cancel later calls in the same
  // process.
  GIS_Escape(0);
  EXPECT_FALSE(kiftest::Exists(Path("c.qaf")));
}

}  // namespace
