// C_KIF cell data: line reads and writes, display values, strips, views and
// the tile chain, against strip and tiled files built at literal offsets and
// against an independent decoder of the tile chain written here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gis/raster/kif_access.h"
#include "gis/raster/src/kif_sample_loops.h"
#include "gis/raster/tests/kif_bytes.h"

namespace {

using kiftest::AppendTile;
using kiftest::Bytes;
using kiftest::Chan;
using kiftest::ChanAt;
using kiftest::DecodeTiledRow;
using kiftest::Head;
using kiftest::ReadFile;
using kiftest::WriteFile;

template <typename T>
std::vector<std::uint8_t> AsBytes(const std::vector<T>& v) {
  std::vector<std::uint8_t> out(v.size() * sizeof(T));
  std::memcpy(out.data(), v.data(), out.size());
  return out;
}

class KifLines : public kiftest::TempDir {
 public:
  // A tiled 8-bit file, columns 1..20, rows 1..10, valid range 1..200.
  Bytes Tiled8() {
    Head h;
    h.first_col = 1, h.last_col = 20, h.first_row = 1, h.last_row = 10, h.line_bytes = 0;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.valid_min = 1, .valid_max = 200});
    return b;
  }
  // Writes the file as another process would, not through this process's
  // file writers, then waits until a reader's kept data are old enough to be
  // checked against the file again.
  static void WriteAsOtherProcess(const std::string& path, const Bytes& b) {
    WriteFile(path, b);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::string Write(const Bytes& b, const std::string& name = "t.ZRB_QIF") {
    const std::string path = Path(name);
    WriteFile(path, b);
    return path;
  }
  // An 8-bit strip file of cells 1 x 1 from map (0, 100), columns and rows
  // from 1, valid range 1..255, cell (c, r) holding value(c, r).
  template <typename Fn>
  std::string UnitGrid(int cols, int rows, Fn value) {
    Head h;
    h.first_col = 1, h.last_col = cols, h.first_row = 1, h.last_row = rows;
    h.origin_x = 0, h.origin_y = 100, h.cell_x = 1, h.cell_y = 1;
    Bytes b = kiftest::MakeFile(h);
    kiftest::PutChan(b, 1, Chan{.valid_min = 1, .valid_max = 255});
    const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) b.u8(data + static_cast<std::size_t>((r - 1) * cols + c - 1), value(c, r));
    return Write(b);
  }
};

// Two overlapping tiles: the later one shows where its samples are valid;
// cells of no tile and invalid samples read as the background.
TEST_F(KifLines, TiledOverlapAndBackground) {
  Bytes b = Tiled8();
  std::vector<std::uint8_t> first(4 * 3, 50);     // columns 3..6, rows 2..4
  std::vector<std::uint8_t> second(4 * 3, 90);    // columns 5..8, rows 3..5
  second[1 * 4 + 1] = 0;                          // column 6, row 4: below the valid range
  second[1 * 4 + 2] = 201;                        // column 7, row 4: above it
  const std::size_t t1 = AppendTile(b, 0, 3, 6, 2, 4, 4, first);
  AppendTile(b, t1, 5, 8, 3, 5, 4, second);
  const std::string path = Write(b);

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  std::vector<std::uint8_t> line(12, 0xEE);
  ASSERT_EQ(k.GetLine(1, 4, reinterpret_cast<char*>(line.data()), 12), 0);
  EXPECT_EQ(line, (std::vector<std::uint8_t>{0, 0, 50, 50, 90, 50, 0, 90, 0, 0, 0, 0}));
  ASSERT_EQ(k.GetLine(1, 9, reinterpret_cast<char*>(line.data()), 12), 0);  // no tile on this row
  EXPECT_EQ(line, std::vector<std::uint8_t>(12, 0));
  ASSERT_EQ(k.GetLine(-3, 2, reinterpret_cast<char*>(line.data()), 8), 0);  // left of the file
  EXPECT_EQ(line[6], 50);
  EXPECT_EQ(line[5], 0);
}

TEST_F(KifLines, TiledSigned16BackgroundAndEmptyChain) {
  Head h;
  h.line_bytes = 0, h.data_type = 4, h.bytes_per_sample = 2;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.data_type = 4, .bytes_per_sample = 2, .valid_min = -100, .valid_max = 100});
  const std::string empty = Write(b, "empty.ZRB_QIF");
  AppendTile(b, 0, 2, 3, 1, 1, 4, AsBytes(std::vector<std::int16_t>{-100, 101}));
  const std::string path = Write(b);

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  std::int16_t line[4];
  ASSERT_EQ(k.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(line[0], -32768);
  EXPECT_EQ(line[1], -100);
  EXPECT_EQ(line[2], -32768);
  EXPECT_EQ(line[3], -32768);

  C_KIF e;
  ASSERT_EQ(e.Open(empty.c_str(), 1, 0, nullptr), 0);
  EXPECT_EQ(e.GetLine(1, 1, reinterpret_cast<char*>(line), 4), -22);
}

// GetLine agrees with the decoder on a multi-channel file of many
// overlapping 16-bit tiles, for every row and runs that reach past the file.
TEST_F(KifLines, TiledReadsAgreeWithAnIndependentDecoder) {
  Head h;
  h.first_col = 1, h.last_col = 300, h.first_row = 1, h.last_row = 700, h.line_bytes = 0;
  h.n_channels = 2, h.data_type = 3, h.bytes_per_sample = 2;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.data_type = 3, .bytes_per_sample = 2, .valid_min = 100, .valid_max = 60000});
  kiftest::PutChan(b, 2, Chan{.data_type = 3, .bytes_per_sample = 2, .valid_min = 0, .valid_max = 65535});
  std::mt19937 rng(7);
  std::size_t prev = 0;
  for (int t = 0; t < 60; ++t) {
    const int fc = 1 + static_cast<int>(rng() % 280), fr = 1 + static_cast<int>(rng() % 650);
    const int lc = std::min(300, fc + static_cast<int>(rng() % 60));
    const int lr = std::min(700, fr + static_cast<int>(rng() % 300));  // some reach over several row bands
    const int width = lc - fc + 1, pad = static_cast<int>(rng() % 3);
    const int line = (width + pad) * 2;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(line * 2 * (lr - fr + 1)));
    for (auto& x : data) x = static_cast<std::uint8_t>(rng());
    prev = AppendTile(b, prev, fc, lc, fr, lr, line, data);
  }
  const std::string path = Write(b);

  for (int channel = 1; channel <= 2; ++channel) {
    C_KIF k;
    ASSERT_EQ(k.Open(path.c_str(), channel, 0, nullptr), 0);
    std::vector<std::uint16_t> got(320);
    for (int row = -2; row <= 703; ++row) {
      ASSERT_EQ(k.GetLine(-9, row, reinterpret_cast<char*>(got.data()), 320), 0);
      ASSERT_EQ(got, DecodeTiledRow<std::uint16_t>(b, channel, -9, row, 320, 0)) << "channel " << channel << " row " << row;
    }
    // Runs in random order move between chunks and push chunks out.
    for (int i = 0; i < 400; ++i) {
      const int row = static_cast<int>(rng() % 700) + 1, col = static_cast<int>(rng() % 300) + 1;
      const int count = 1 + static_cast<int>(rng() % 200);
      got.assign(static_cast<std::size_t>(count), 1);
      ASSERT_EQ(k.GetLine(col, row, reinterpret_cast<char*>(got.data()), count), 0);
      ASSERT_EQ(got, DecodeTiledRow<std::uint16_t>(b, channel, col, row, count, 0)) << row << "," << col << "," << count;
    }
  }
}

// The same for a strip file read through the view, including the inclusive
// ends of the valid range and runs that start left of the view.
TEST_F(KifLines, StripReadsKeepOnlyValidSamples) {
  Head h;
  h.first_col = 5, h.last_col = 9, h.first_row = 2, h.last_row = 3, h.n_channels = 2;
  h.data_type = 2, h.bytes_per_sample = 1;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 2, Chan{.data_type = 2, .bytes_per_sample = 1, .valid_min = -3, .valid_max = 4});
  const std::size_t row3ch2 = static_cast<std::size_t>(kiftest::DataOffset(h)) + (1 * 2 + 1) * 5;
  const std::int8_t values[5] = {-4, -3, 0, 4, 5};
  for (int i = 0; i < 5; ++i) b.i8(row3ch2 + static_cast<std::size_t>(i), values[i]);
  const std::string path = Write(b);

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 2, 0, nullptr), 0);
  std::int8_t line[8];
  ASSERT_EQ(k.GetLine(3, 3, reinterpret_cast<char*>(line), 8), 0);
  EXPECT_EQ(std::vector<std::int8_t>(line, line + 8), (std::vector<std::int8_t>{-128, -128, -128, -3, 0, 4, -128, -128}));

  struct Case {
    int col, row, count;
  };
  for (const Case& c : {Case{5, 1, 5}, Case{5, 4, 5}, Case{10, 2, 3}, Case{1, 2, 4}, Case{5, 2, 0}}) {
    EXPECT_EQ(k.GetLine(c.col, c.row, reinterpret_cast<char*>(line), c.count), -6) << c.col << "," << c.row;
  }
}

TEST_F(KifLines, DisplayValues) {
  Head h;
  h.first_col = 1, h.last_col = 4, h.first_row = 1, h.last_row = 1;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_min = 10, .valid_max = 137});
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  for (const auto& [i, v] : std::vector<std::pair<int, int>>{{0, 9}, {1, 10}, {2, 74}, {3, 137}}) {
    b.u8(data + static_cast<std::size_t>(i), static_cast<std::uint8_t>(v));
  }
  std::string path = Write(b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  unsigned char out[6];
  ASSERT_EQ(k.GetColor(0, 1, out, 6), 0);
  // 254 / 127 = 2 per step: 74 is 64 steps above 10.
  EXPECT_EQ(std::vector<unsigned char>(out, out + 6), (std::vector<unsigned char>{0, 0, 1, 129, 255, 0}));

  // An empty range shows every valid sample as 1.
  b.f64(ChanAt(1) + 192, 74);
  b.f64(ChanAt(1) + 200, 74);
  WriteFile(path, b);
  C_KIF one;
  ASSERT_EQ(one.Open(path.c_str(), 1, 0, nullptr), 0);
  ASSERT_EQ(one.GetColor(1, 1, out, 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0, 0, 1, 0}));

  // Tiled files: the run must lie within the file.
  Bytes t = Tiled8();
  AppendTile(t, 0, 1, 2, 1, 1, 2, {1, 200});
  path = Write(t);
  C_KIF tiled;
  ASSERT_EQ(tiled.Open(path.c_str(), 1, 0, nullptr), 0);
  ASSERT_EQ(tiled.GetColor(1, 1, out, 3), 0);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 3), (std::vector<unsigned char>{1, 255, 0}));
  EXPECT_EQ(tiled.GetColor(0, 1, out, 3), -6);
  EXPECT_EQ(tiled.GetColor(19, 1, out, 3), -6);

  // A range too wide for a finite scale (254 / inf = 0): every valid sample
  // still shows as 1, even where its distance from valid_min is infinite.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Wide {
    double lo, hi;
    double samples[3];
    std::vector<unsigned char> want;
  };
  const Wide wide[] = {
      {-kInf, kInf, {5.0, -kMax, std::nan("")}, {1, 1, 0}},
      {-kMax, kMax, {5.0, kMax, -kMax}, {1, 1, 1}},
      {-kInf, 0.0, {-1.0, 0.0, 1.0}, {1, 1, 0}},
  };
  for (const Wide& c : wide) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    Head hd;
    hd.first_col = 1, hd.last_col = 3, hd.first_row = 1, hd.last_row = 1, hd.data_type = 8, hd.bytes_per_sample = 8;
    Bytes d = kiftest::MakeFile(hd);
    kiftest::PutChan(d, 1, Chan{.data_type = 8, .bytes_per_sample = 8, .valid_min = c.lo, .valid_max = c.hi});
    const std::size_t at = static_cast<std::size_t>(kiftest::DataOffset(hd));
    for (std::size_t i = 0; i < 3; ++i) d.f64(at + 8 * i, c.samples[i]);
    path = Write(d, "wide.ZRB_QIF");
    C_KIF w;
    ASSERT_EQ(w.Open(path.c_str(), 1, 0, nullptr), 0);
    ASSERT_EQ(w.GetColor(1, 1, out, 3), 0);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 3), c.want);
  }
}

// Seismic profile: one trace record per column, samples down the rows.
TEST_F(KifLines, SeismicTraceDisplayValues) {
  Head h;
  h.first_col = 1, h.last_col = 3, h.first_row = 1, h.last_row = 4, h.line_bytes = 0;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.kind_name = "PROFILE SEISMIC", .valid_min = 1, .valid_max = 255});
  std::size_t prev = 0;
  for (int c = 1; c <= 3; ++c) {
    const auto base = static_cast<std::uint8_t>(c * 10);
    prev = AppendTile(b, prev, c, c, 1, 4, 1, {base, static_cast<std::uint8_t>(base + 1),
                                               static_cast<std::uint8_t>(base + 2), static_cast<std::uint8_t>(base + 3)});
  }
  const std::string path = Write(b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  unsigned char out[4];
  ASSERT_EQ(k.GetColor(2, 3, out, 4), 0);  // rows 3..6 of column 2
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{22, 23, 0, 0}));
  EXPECT_EQ(k.GetColor(4, 1, out, 4), -6);
  EXPECT_EQ(k.GetColor(1, 5, out, 4), -6);
}

TEST_F(KifLines, StripCursorsOverAWindow) {
  Head h;
  h.first_col = 1, h.last_col = 40, h.first_row = 1, h.last_row = 5;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_max = 255});
  const std::string path = Write(b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  tagKIF_LIMITS bad{3, 41, 2, 3};
  EXPECT_EQ(k.SetStripLimits(&bad), -6);
  tagKIF_LIMITS w{3, 35, 2, 3};  // 33 columns
  ASSERT_EQ(k.SetStripLimits(&w), 0);
  EXPECT_EQ(k.GetBufPixels(1000), 33);

  char buf[16];
  std::vector<int> counts;
  for (int rc; (rc = k.GetStrip(buf, 16)) != 0;) counts.push_back(rc);
  EXPECT_EQ(counts, (std::vector<int>{16, 16, 1, 16, 16, 1}));
  EXPECT_EQ(k.GetPercentDone(), 50);

  // Writes: a run past the window's last column moves nothing.
  std::memset(buf, 7, sizeof buf);
  ASSERT_EQ(k.SetStrip(buf, 16), 16);
  ASSERT_EQ(k.SetStrip(buf, 16), 16);
  EXPECT_EQ(k.SetStrip(buf, 2), -6);
  ASSERT_EQ(k.SetStrip(buf, 1), 1);
  buf[0] = 9;
  ASSERT_EQ(k.SetStrip(buf, 1), 1);  // next row, first column
  const Bytes f = ReadFile(path);
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  EXPECT_EQ(f.get<std::uint8_t>(data + 40 * 1 + 2), 7);   // row 2, column 3
  EXPECT_EQ(f.get<std::uint8_t>(data + 40 * 1 + 34), 7);  // row 2, column 35
  EXPECT_EQ(f.get<std::uint8_t>(data + 40 * 1 + 35), 0);  // row 2, column 36
  EXPECT_EQ(f.get<std::uint8_t>(data + 40 * 2 + 2), 9);   // row 3, column 3
}

// A window that ends at the largest row and column a header can hold: the
// cursors step past it and stop, reading and writing every cell once.
TEST_F(KifLines, StripCursorsAtTheLargestLimits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  Head h;
  h.first_col = kMax - 3, h.last_col = kMax, h.first_row = kMax - 1, h.last_row = kMax;
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_max = 255});
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  for (std::size_t i = 0; i < 8; ++i) b.u8(data + i, static_cast<std::uint8_t>(10 + i));
  const std::string path = Write(b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);

  char buf[3];
  std::vector<int> counts;
  std::string cells;
  for (int rc, guard = 0; (rc = k.GetStrip(buf, 3)) != 0 && guard < 10; ++guard) {
    counts.push_back(rc);
    if (rc > 0) cells.append(buf, static_cast<std::size_t>(rc));
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 1, 3, 1}));
  EXPECT_EQ(cells, "\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11");
  EXPECT_EQ(k.GetStrip(buf, 3), 0);

  std::memset(buf, 7, sizeof buf);
  counts.clear();
  for (int rc, guard = 0; (rc = k.SetStrip(buf, 3 - static_cast<int>(counts.size() % 2) * 2)) != 0 && guard < 10;
       ++guard) {
    counts.push_back(rc);
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 1, 3, 1}));
  EXPECT_EQ(k.SetStrip(buf, 1), 0);
  const Bytes f = ReadFile(path);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(f.get<std::uint8_t>(data + i), 7) << "cell " << i;
}

TEST_F(KifLines, SetLineWritesOneChannelOfAStripFile) {
  Head h;
  h.first_col = 2, h.last_col = 5, h.first_row = 1, h.last_row = 2, h.n_channels = 2;
  h.data_type = 4, h.bytes_per_sample = 2;
  const std::string path = Write(kiftest::MakeFile(h));
  Bytes b = ReadFile(path);
  kiftest::PutChan(b, 2, Chan{.data_type = 4, .bytes_per_sample = 2, .valid_min = -9, .valid_max = 9});
  WriteFile(path, b);
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 2, 1, nullptr), 0);
  std::int16_t v[2] = {-2, 3};
  ASSERT_EQ(k.SetLine(3, 2, reinterpret_cast<char*>(v), 2), 0);
  const Bytes f = ReadFile(path);
  const std::size_t line = static_cast<std::size_t>(kiftest::DataOffset(h)) + (1 * 2 + 1) * 8;
  EXPECT_EQ(f.get<std::int16_t>(line + 2), -2);
  EXPECT_EQ(f.get<std::int16_t>(line + 4), 3);
  EXPECT_EQ(f.get<std::int16_t>(line - 8 + 2), 0);  // channel 1 untouched

  // Outside the view (rows included) nothing is written.
  for (const auto& [col, row, count] : std::vector<std::tuple<int, int, int>>{{1, 1, 2}, {5, 1, 2}, {2, 0, 1}, {2, 3, 1}}) {
    EXPECT_EQ(k.SetLine(col, row, reinterpret_cast<char*>(v), count), -6) << col << "," << row;
  }
  EXPECT_EQ(ReadFile(path).data(), f.data());

  Bytes t = kiftest::MakeFile(Head{.line_bytes = 0});
  const std::string tiled = Write(t, "tiled.ZRB_QIF");
  C_KIF kt;
  ASSERT_EQ(kt.Open(tiled.c_str(), 1, 1, nullptr), 0);
  EXPECT_EQ(kt.SetLine(1, 1, reinterpret_cast<char*>(v), 1), -6);
}

// A view of cells twice the file's: limits cover the file; reads give the
// file cell under each view cell's centre; writes go to the file cells
// under the view cells, rounding by half a cell.
TEST_F(KifLines, ResampledView) {
  const std::string path = UnitGrid(8, 8, [](int c, int r) { return static_cast<std::uint8_t>(10 * r + c); });
  const std::size_t data = kiftest::ChanAt(2);  // one channel: the data follow its block

  KIF_HEAD view;
  std::memset(&view, 0, sizeof view);
  view.origin_x = 0, view.origin_y = 100, view.cell_x = 2, view.cell_y = 2;
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, &view), 0);
  KIF_HEAD got;
  KIF_HEAD flat = view;
  flat.cell_y = 0;
  EXPECT_EQ(k.SetResolution(&flat), -6);
  ASSERT_EQ(k.SetResolution(&view), 0);
  k.GetMainHeader(&got);
  // Columns: (0 + 1 - 0.5 + 1 - 0) / 2 = 0.75 -> 0; (8 + 0.5 - 1) / 2 = 3.75 -> 3.
  EXPECT_EQ(got.first_col, 0);
  EXPECT_EQ(got.last_col, 3);
  EXPECT_EQ(got.first_row, 0);
  EXPECT_EQ(got.last_row, 3);
  EXPECT_EQ(got.cell_x, 2.0);

  // View column v has its centre at x = 2v: file column trunc(2v + 0.5) = 2v.
  unsigned char line[5];
  ASSERT_EQ(k.GetLine(0, 1, reinterpret_cast<char*>(line), 5), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 5), (std::vector<unsigned char>{0, 22, 24, 26, 0}));
  unsigned char colors[4];
  ASSERT_EQ(k.GetColor(1, 2, colors, 3), 0);
  EXPECT_EQ(colors[0], static_cast<unsigned char>(42 - 1 + 1));  // display of 42 over 1..255: 42

  // Writing view row 2 (centre y = 96): file row 4; from view column 1
  // (centre x = 2): file column 2, three file samples.
  ASSERT_EQ(k.GetBufBytes(2), 2 + 5);
  std::vector<char> buf(static_cast<std::size_t>(k.GetBufBytes(2)), 0);
  buf[0] = 100, buf[1] = 101;
  ASSERT_EQ(k.SetLine(1, 2, buf.data(), 2), 0);
  const Bytes f = ReadFile(path);
  const std::size_t row4 = data + 3 * 8;
  // File column c (centre x = c) takes view column trunc(c / 2 + 0.5);
  // columns past the caller's run take its last sample.
  const std::vector<std::uint8_t> want{41, 100, 101, 101, 101, 101, 47, 48};
  EXPECT_EQ(std::vector<std::uint8_t>(f.data().begin() + static_cast<std::ptrdiff_t>(row4),
                                      f.data().begin() + static_cast<std::ptrdiff_t>(row4 + 8)), want);
}

// Views far finer or far coarser than the file: each view cell still takes
// the file cell under its centre, and nothing is sized by the view's width
// (a view 2^16 times finer than a file of 3000 columns is 2 x 10^8 columns
// wide) or by the file cells that a coarse run passes over.
TEST_F(KifLines, ViewsFarFinerOrCoarserThanTheFile) {
  auto value = [](std::int64_t c) { return static_cast<std::uint8_t>(c % 251 + 1); };
  const std::string path = UnitGrid(3000, 2, [&](int c, int) { return value(c); });

  struct Case {
    const char* what;
    double cell;
    double x;  // map x of the first view cell read
  } cases[] = {
      {"3 times finer", 1.0 / 3, 10},
      {"2^16 times finer", 1.0 / (1 << 16), 1234},
      {"100 times coarser", 100, 0},
      {"1000 times coarser, past the file's end", 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KIF_HEAD view;
    std::memset(&view, 0, sizeof view);
    view.origin_x = 0, view.origin_y = 100, view.cell_x = c.cell, view.cell_y = 1;
    const kiftest::PeakGrowth peak;
    C_KIF k;
    ASSERT_EQ(k.Open(path.c_str(), 1, 0, &view), 0);
    KIF_HEAD limits;
    k.GetMainHeader(&limits);
    const int first = static_cast<int>(std::trunc(c.x / c.cell));
    unsigned char line[40];
    ASSERT_EQ(k.GetLine(first, 1, reinterpret_cast<char*>(line), 40), 0);
    for (int i = 0; i < 40; ++i) {
      const std::int64_t v = first + i;
      const std::int64_t fc = static_cast<std::int64_t>(std::trunc(static_cast<double>(v) * c.cell + 0.5));
      const bool shown = v >= limits.first_col && v <= limits.last_col && fc >= 1 && fc <= 3000;
      EXPECT_EQ(line[i], shown ? value(fc) : 0) << "view column " << v;
    }
    EXPECT_LT(peak.kb(), 64 * 1024);
  }
}

TEST_F(KifLines, ChainRecordsAndAppends) {
  Bytes b = Tiled8();
  const std::string path = Write(b);
  const std::int32_t start = kiftest::DataOffset(Head{});

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  KIF_TILE_HEAD head;
  LONG pos = 0;
  EXPECT_EQ(k.GetNextTileHeader(&head, &pos), -2);
  EXPECT_EQ(pos, start);

  std::vector<char> data(4 * 2, 33);
  KIF_TILE_HEAD t{};
  t.first_col = 1, t.last_col = 4, t.first_row = 1, t.last_row = 2, t.line_bytes = 4;
  ASSERT_EQ(k.UpdateTile(&t, data.data(), 8, true), 0);
  EXPECT_EQ(t.size, 116);
  EXPECT_EQ(t.prev, 0);
  EXPECT_EQ(t.next, start + 116);
  KIF_TILE_HEAD u = t;
  u.first_col = 3, u.last_col = 6;
  ASSERT_EQ(k.UpdateTile(&u, data.data(), 8, true), 0);
  EXPECT_EQ(u.prev, start);
  EXPECT_EQ(u.next, start + 232);

  Bytes f = ReadFile(path);
  ASSERT_EQ(f.size(), static_cast<std::size_t>(start + 232));
  EXPECT_EQ(f.get<std::int32_t>(static_cast<std::size_t>(start) + 116 + 0), 3);
  EXPECT_EQ(f.get<std::int32_t>(static_cast<std::size_t>(start) + 116 + 28), start);
  EXPECT_EQ(f.get<std::int32_t>(static_cast<std::size_t>(start) + 116 + 24), start + 232);

  pos = 0;
  EXPECT_EQ(k.GetNextTileHeader(&head, &pos), 0);
  EXPECT_EQ(pos, start + 116);
  EXPECT_EQ(k.GetNextTileHeader(&head, &pos), 3);
  EXPECT_EQ(head.first_col, 3);

  // In place: the second record's samples are replaced.
  std::vector<char> other(8, 44);
  ASSERT_EQ(k.UpdateTile(&u, other.data(), 8, false), 0);
  std::vector<char> back(8, 0);
  char* p = back.data();
  EXPECT_EQ(k.ReadTileData(start + 116, &head, &p), 3);
  EXPECT_EQ(back, other);
  unsigned char line[6];
  ASSERT_EQ(k.GetLine(1, 1, reinterpret_cast<char*>(line), 6), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 6), (std::vector<unsigned char>{33, 33, 44, 44, 44, 44}));

  // A record that is not in the file is not written.
  KIF_TILE_HEAD stray = u;
  stray.next = u.next + 1000;
  EXPECT_EQ(k.UpdateTile(&stray, other.data(), 8, false), -6);
  stray = u;
  EXPECT_EQ(k.UpdateTile(&stray, other.data(), 9, false), -6);
  EXPECT_EQ(ReadFile(path).size(), static_cast<std::size_t>(start + 232));

  // Strip files have no chain.
  const std::string strip = Write(kiftest::MakeFile(Head{}), "s.ZRB_QIF");
  C_KIF s;
  ASSERT_EQ(s.Open(strip.c_str(), 1, 1, nullptr), 0);
  EXPECT_EQ(s.GetTileHeader(&head), -1);
  pos = 0;
  EXPECT_EQ(s.GetNextTileHeader(&head, &pos), -1);
  EXPECT_EQ(pos, start);
  EXPECT_EQ(s.UpdateTile(&t, data.data(), 8, true), -1);
  EXPECT_EQ(ReadFile(strip).size(), kiftest::MakeFile(Head{}).size());
}

// A reader that has indexed the chain sees records that another descriptor
// appends later, and samples rewritten in place.
TEST_F(KifLines, ReaderSeesWhatAnotherDescriptorWrites) {
  Bytes b = Tiled8();
  AppendTile(b, 0, 1, 2, 1, 1, 2, {5, 6});
  const std::string path = Write(b);

  C_KIF reader, writer;
  ASSERT_EQ(reader.Open(path.c_str(), 1, 0, nullptr), 0);
  ASSERT_EQ(writer.Open(path.c_str(), 1, 1, nullptr), 0);
  unsigned char line[4];
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{5, 6, 0, 0}));

  KIF_TILE_HEAD t{};
  t.first_col = 2, t.last_col = 4, t.first_row = 1, t.last_row = 1, t.line_bytes = 3;
  std::vector<char> data{7, 8, 9};
  ASSERT_EQ(writer.UpdateTile(&t, data.data(), 3, true), 0);
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{5, 7, 8, 9}));

  data = {10, 11, 12};
  ASSERT_EQ(writer.UpdateTile(&t, data.data(), 3, false), 0);
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{5, 10, 11, 12}));

  // Another process's writes are seen once the reader's kept data are a few
  // milliseconds old. A record whose samples are not all written yet is left
  // out until they are.
  Bytes f = ReadFile(path);
  const std::size_t pending = AppendTile(f, f.size() - 111, 1, 1, 1, 1, 1, {99});
  Bytes partial = f;
  partial.resize(pending + 108);
  WriteAsOtherProcess(path, partial);
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(line[0], 5);
  WriteAsOtherProcess(path, f);
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(line[0], 99);
  // Cut off again, the file is indexed anew.
  WriteAsOtherProcess(path, partial);
  ASSERT_EQ(reader.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(line[0], 5);
  f.resize(pending);
  WriteAsOtherProcess(path, f);

  // The last record rewritten larger by another writer, then a new one.
  f = ReadFile(path);
  const std::size_t last = f.size() - 111;
  f.resize(last);
  const std::size_t grown = AppendTile(f, static_cast<std::size_t>(f.get<std::int32_t>(220)), 2, 3, 1, 2, 2, {13, 14, 15, 16});
  ASSERT_EQ(grown, last);
  AppendTile(f, grown, 4, 4, 2, 2, 1, {17});
  WriteAsOtherProcess(path, f);
  ASSERT_EQ(reader.GetLine(1, 2, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{0, 15, 16, 17}));
}

// Strip rows read in order are read ahead; the rows kept must never hide a
// change: a write through this process shows at once, another process's
// write once the kept rows are a few milliseconds old, and a file cut short
// meanwhile gives an error for the rows it lost.
TEST_F(KifLines, StripReadAheadSeesChanges) {
  Head h;
  h.first_col = 1, h.last_col = 100, h.first_row = 1, h.last_row = 4000;  // larger than one read-ahead block
  Bytes b = kiftest::MakeFile(h);
  kiftest::PutChan(b, 1, Chan{.valid_min = 0, .valid_max = 255});
  const std::size_t data = static_cast<std::size_t>(kiftest::DataOffset(h));
  b.resize(data + 100 * 4000);
  std::mt19937 rng(11);
  for (std::size_t i = data; i < b.size(); ++i) b.u8(i, static_cast<std::uint8_t>(rng()));
  const std::string path = Write(b);
  auto row_bytes = [&](const Bytes& f, int row, int col, int count) {
    const auto* p = f.data().data() + data + static_cast<std::size_t>(row - 1) * 100 + static_cast<std::size_t>(col - 1);
    return std::vector<std::uint8_t>(p, p + count);
  };

  C_KIF reader;
  ASSERT_EQ(reader.Open(path.c_str(), 1, 0, nullptr), 0);
  std::vector<std::uint8_t> line(100);
  auto get = [&](int col, int row, int count) {
    line.assign(static_cast<std::size_t>(count), 0xEE);
    return reader.GetLine(col, row, reinterpret_cast<char*>(line.data()), count);
  };
  for (int row = 1; row <= 4000; ++row) {
    ASSERT_EQ(get(1, row, 100), 0);
    ASSERT_EQ(line, row_bytes(b, row, 1, 100)) << "row " << row;
  }
  // Parts of rows in order, and rows out of order.
  for (int row = 1; row <= 3000; row += 7) {
    ASSERT_EQ(get(31, row, 40), 0);
    ASSERT_EQ(line, row_bytes(b, row, 31, 40)) << "row " << row;
  }
  for (int i = 0; i < 200; ++i) {
    const int row = 1 + static_cast<int>(rng() % 4000);
    ASSERT_EQ(get(1, row, 100), 0);
    ASSERT_EQ(line, row_bytes(b, row, 1, 100)) << "row " << row;
  }

  ASSERT_EQ(get(1, 1, 100), 0);
  ASSERT_EQ(get(1, 2, 100), 0);  // rows from 2 on are now kept
  C_KIF writer;
  ASSERT_EQ(writer.Open(path.c_str(), 1, 1, nullptr), 0);
  std::vector<char> fresh(100, 42);
  ASSERT_EQ(writer.SetLine(1, 3, fresh.data(), 100), 0);
  ASSERT_EQ(get(1, 3, 100), 0);
  EXPECT_EQ(line, std::vector<std::uint8_t>(100, 42));

  // Another process rewrites row 5 and cuts the file after row 10.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::vector<std::uint8_t> other(100, 7);
  ASSERT_EQ(::pwrite(fd, other.data(), 100, static_cast<off_t>(data + 4 * 100)), 100);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(data + 10 * 100)), 0);
  ::close(fd);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_EQ(get(1, 4, 100), 0);
  EXPECT_EQ(line, row_bytes(b, 4, 1, 100));
  ASSERT_EQ(get(1, 5, 100), 0);
  EXPECT_EQ(line, other);
  EXPECT_EQ(get(1, 11, 100), -22);
  EXPECT_EQ(line, std::vector<std::uint8_t>(100, 0));  // the background, not stale samples
}

// Strip and tiled reads keep exactly the samples in the valid range, for
// ranges that leave out nothing, only the background value, or more; tiled
// rows are put together from side-by-side tiles and from tiles laid over them.
template <typename T>
void CheckValidRanges(KifLines& fixture, std::int16_t data_type, const std::vector<std::pair<double, double>>& ranges) {
  const T background = std::numeric_limits<T>::min();
  std::mt19937 rng(5);
  std::vector<std::uint8_t> samples(100 * 60);
  for (auto& x : samples) x = static_cast<std::uint8_t>(rng());
  samples[0] = static_cast<std::uint8_t>(std::numeric_limits<T>::min());
  samples[1] = static_cast<std::uint8_t>(std::numeric_limits<T>::max());
  for (const auto& [lo, hi] : ranges) {
    SCOPED_TRACE(::testing::Message() << "type " << data_type << " range " << lo << ".." << hi);
    Head h;
    h.first_col = 1, h.last_col = 100, h.first_row = 1, h.last_row = 60, h.data_type = data_type;
    Bytes strip = kiftest::MakeFile(h);
    kiftest::PutChan(strip, 1, Chan{.data_type = data_type, .bytes_per_sample = 1, .valid_min = lo, .valid_max = hi});
    for (std::size_t i = 0; i < samples.size(); ++i) strip.u8(static_cast<std::size_t>(kiftest::DataOffset(h)) + i, samples[i]);
    h.line_bytes = 0;
    Bytes tiled = kiftest::MakeFile(h);
    kiftest::PutChan(tiled, 1, Chan{.data_type = data_type, .bytes_per_sample = 1, .valid_min = lo, .valid_max = hi});
    std::size_t prev = 0;
    auto tile = [&](int fc, int lc, int fr, int lr) {
      std::vector<std::uint8_t> d;
      for (int r = fr; r <= lr; ++r)
        for (int c = fc; c <= lc; ++c) d.push_back(static_cast<std::uint8_t>(samples[static_cast<std::size_t>((r - 1) * 100 + c - 1)] ^ (fc + fr)));
      prev = AppendTile(tiled, prev, fc, lc, fr, lr, lc - fc + 1, d);
    };
    for (int tr = 0; tr < 3; ++tr)
      for (int tc = 0; tc < 4; ++tc) tile(1 + tc * 25, 25 + tc * 25, 1 + tr * 20, 20 + tr * 20);
    tile(20, 45, 15, 30);  // over four tiles
    tile(1, 9, 1, 60);     // over a column of tiles, left edge
    tile(90, 100, 55, 60);
    const std::string strip_path = fixture.Write(strip, "s.ZRB_QIF");
    const std::string tiled_path = fixture.Write(tiled, "t.ZRB_QIF");

    C_KIF s, t;
    ASSERT_EQ(s.Open(strip_path.c_str(), 1, 0, nullptr), 0);
    ASSERT_EQ(t.Open(tiled_path.c_str(), 1, 0, nullptr), 0);
    std::vector<T> got(110);
    for (int row = 1; row <= 60; ++row) {
      ASSERT_EQ(s.GetLine(1, row, reinterpret_cast<char*>(got.data()), 100), 0);
      for (int c = 1; c <= 100; ++c) {
        const T v = static_cast<T>(samples[static_cast<std::size_t>((row - 1) * 100 + c - 1)]);
        const T want = v >= lo && v <= hi ? v : background;
        ASSERT_EQ(got[static_cast<std::size_t>(c - 1)], want) << "strip row " << row << " col " << c;
      }
      ASSERT_EQ(t.GetLine(-4, row, reinterpret_cast<char*>(got.data()), 110), 0);
      ASSERT_EQ(got, DecodeTiledRow<T>(tiled, 1, -4, row, 110, background)) << "tiled row " << row;
    }
  }
}

TEST_F(KifLines, ReadsKeepOnlyValidSamplesForEveryRange) {
  CheckValidRanges<std::uint8_t>(*this, 1, {{1, 255}, {0, 255}, {2, 255}, {1, 254}, {-5, 300}, {10, 5}});
  CheckValidRanges<std::int8_t>(*this, 2, {{-127, 127}, {-128, 127}, {-126, 127}, {-127, 126}, {0.5, 3.5}});
}

// Damaged chains end instead of looping or reading past the file.
TEST_F(KifLines, DamagedChainsEnd) {
  Bytes b = Tiled8();
  const std::size_t first = AppendTile(b, 0, 1, 2, 1, 1, 2, {5, 6});
  const std::size_t second = AppendTile(b, first, 3, 4, 1, 1, 2, {7, 8});
  b.i32(second + 24, static_cast<std::int32_t>(first));  // points back
  std::string path = Write(b, "loop.ZRB_QIF");
  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 0, nullptr), 0);
  unsigned char line[4];
  ASSERT_EQ(k.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{5, 6, 7, 8}));
  KIF_TILE_HEAD head;
  LONG pos = static_cast<LONG>(second);
  EXPECT_EQ(k.GetNextTileHeader(&head, &pos), 3);

  // A record whose size runs past the end of the file: its samples are
  // not read, and the record before it is the last.
  b.i32(second + 24, static_cast<std::int32_t>(second + 110));
  b.i32(second + 20, 5000);
  path = Write(b, "long.ZRB_QIF");
  C_KIF s;
  ASSERT_EQ(s.Open(path.c_str(), 1, 0, nullptr), 0);
  std::vector<char> room(5000, 0);
  char* p = room.data();
  EXPECT_EQ(s.ReadTileData(static_cast<LONG>(second), &head, &p), -22);
  pos = 0;
  EXPECT_EQ(s.GetNextTileHeader(&head, &pos), 3);
  ASSERT_EQ(s.GetLine(1, 1, reinterpret_cast<char*>(line), 4), 0);
  EXPECT_EQ(std::vector<unsigned char>(line, line + 4), (std::vector<unsigned char>{5, 6, 0, 0}));
}

// Tile offsets are 32-bit: an append that would end past 2 GiB is refused.
TEST_F(KifLines, AppendPast2GiBIsRefused) {
  Bytes b = Tiled8();
  const std::size_t at = b.size();
  AppendTile(b, 0, 1, 1, 1, 1, 1, {1});
  const std::int32_t size = std::numeric_limits<std::int32_t>::max() - 200 - static_cast<std::int32_t>(at);
  b.i32(at + 20, size);
  b.i32(at + 24, static_cast<std::int32_t>(at) + size);
  const std::string path = Write(b);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(at) + size), 0);  // sparse

  C_KIF k;
  ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
  KIF_TILE_HEAD t{};
  t.first_col = 1, t.last_col = 100, t.first_row = 1, t.last_row = 1, t.line_bytes = 100;
  std::vector<char> data(100, 1);
  EXPECT_EQ(k.UpdateTile(&t, data.data(), 100, true), -22);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(at) + size);
  EXPECT_EQ(k.UpdateTile(&t, data.data(), 10, true), 0);  // 118 bytes still fit
}

// A record is appended where the chain ends, which is never past the
// file's end nor inside the channel blocks: a tiled file whose data offset
// lies there gets no record and keeps its length and bytes.
TEST_F(KifLines, AppendsNeverStartPastTheFilesEnd) {
  const Bytes empty = Tiled8();  // no records: the chain starts and ends at the data offset
  const std::int32_t data_offset = empty.get<std::int32_t>(220);
  ASSERT_EQ(empty.size(), static_cast<std::size_t>(data_offset));
  struct Case {
    const char* what;
    std::int32_t data_offset;
    int rc;
  };
  const Case cases[] = {
      {"at the file's end", data_offset, 0},
      {"one byte past the end", data_offset + 1, -22},
      {"inside the channel block", 3072, -22},
      {"near 2 GiB", std::numeric_limits<std::int32_t>::max() - 1000, -22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = empty;
    b.i32(220, c.data_offset);
    const std::string path = Write(b);
    C_KIF k;
    ASSERT_EQ(k.Open(path.c_str(), 1, 1, nullptr), 0);
    KIF_TILE_HEAD t{};
    t.first_col = 1, t.last_col = 4, t.first_row = 1, t.last_row = 1, t.line_bytes = 4;
    std::vector<char> data(4, 1);
    EXPECT_EQ(k.UpdateTile(&t, data.data(), 4, true), c.rc);
    const Bytes after = ReadFile(path);
    if (c.rc == 0) {
      EXPECT_EQ(after.size(), b.size() + 108 + 4);
      EXPECT_EQ(after.get<std::int32_t>(static_cast<std::size_t>(c.data_offset) + 24),
                static_cast<std::int32_t>(after.size()));
    } else {
      EXPECT_EQ(after.data(), b.data());
    }
  }
}

// Both builds of the sample loops, the AVX2 one where the processor has it,
// keep exactly the valid samples, for every type, range and stride.
template <typename T>
void CheckSampleLoops(const kif::samples::SampleOps& ops, const char* level) {
  using kif::samples::Valid;
  constexpr std::size_t kN = 67, kSize = sizeof(T);
  constexpr double kLow = static_cast<double>(std::numeric_limits<T>::lowest());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<T>::max());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Valid ranges[] = {{kLow, kHigh, 0}, {10, 100, 0}, {-3.5, 7.25, 0}, {5, 2, 0},
                          {nan, nan, 0},   {kLow + 1, kHigh, 0}, {-1e300, 1e300, 0}};
  std::mt19937 rng(7);
  std::vector<unsigned char> src(kN * 3 * kSize), old(kN * kSize);
  for (auto& b : src) b = static_cast<unsigned char>(rng() % 4 == 0 ? rng() % 120 : rng());
  for (auto& b : old) b = static_cast<unsigned char>(rng());
  std::vector<unsigned char> bg(kN * kSize);
  ops.fill(bg.data(), kN);
  for (std::size_t stride : {kSize, 3 * kSize}) {
    for (const Valid& r : ranges) {
      SCOPED_TRACE(testing::Message() << level << " size " << kSize << " stride " << stride << " [" << r.lo << ", "
                                      << r.hi << "]");
      std::vector<unsigned char> put(kN * kSize), copied = old;
      for (std::size_t i = 0; i < kN; ++i) {
        const unsigned char* v = &src[i * stride];
        const double x = kif::samples::Load<T>(v);
        const bool valid = x >= r.lo && x <= r.hi;
        std::memcpy(&put[i * kSize], valid ? v : &bg[i * kSize], kSize);
        if (valid) std::memcpy(&copied[i * kSize], v, kSize);
      }
      std::vector<unsigned char> out(kN * kSize);
      ops.put(out.data(), src.data(), kN, stride, r);
      EXPECT_EQ(out, put);
      out = old;
      ops.copy(out.data(), src.data(), kN, stride, r);
      EXPECT_EQ(out, copied);
      if (stride == kSize) {
        out.assign(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(kN * kSize));
        ops.filter(out.data(), kN, r);
        EXPECT_EQ(out, put);
      }
    }
  }
}

template <typename T>
void CheckBothLevels() {
  CheckSampleLoops<T>(kif::samples::kOps<T, kif::samples::Plain>, "baseline");
  if (kif::samples::HasAvx2()) CheckSampleLoops<T>(kif::samples::kOps<T, kif::samples::Avx2>, "avx2");
}

TEST(KifSampleLoops, BothBuildsKeepExactlyTheValidSamples) {
  CheckBothLevels<std::uint8_t>();
  CheckBothLevels<std::int8_t>();
  CheckBothLevels<std::uint16_t>();
  CheckBothLevels<std::int16_t>();
  CheckBothLevels<std::uint32_t>();
  CheckBothLevels<std::int32_t>();
  CheckBothLevels<float>();
  CheckBothLevels<double>();
}

}  // namespace
